// The Workbench: the nine text fields of the main window, the output channel
// to Result and the Menu/Item list state. The list handlers that fill and
// act on the lists live with the item table (catalogue/).
//
// Field text is UTF-16 and lives here, not in a widget: the 10000-unit rule and
// every "%04X " per code unit count UTF-16 code units, and line breaks in the
// fields are CR LF. Front ends mirror the Workbench through WorkbenchHost.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folders.h"

namespace korvex {

// The line an item appends when its long work was asked to stop.
inline constexpr std::u16string_view kCancelledLine = u"calculation cancelled\r\n";

enum class Field : int { Result, InputA, InputB, InputC, InputD, InputE, InputF, InputG, InputH };
inline constexpr int kFieldCount = 9;
inline constexpr std::array<Field, kFieldCount> kAllFields = {Field::Result, Field::InputA, Field::InputB,
                                                              Field::InputC, Field::InputD, Field::InputE,
                                                              Field::InputF, Field::InputG, Field::InputH};

// "Result", "InputA", ... "InputH".
std::u16string_view fieldName(Field field);

// Address ranges an item laid out besides its text (the segments of a
// firmware image), for a front end that draws them: sorted by address,
// neither overlapping nor touching, none empty.
struct AddressMap {
    struct Span {
        std::uint64_t start = 0;
        std::uint64_t size = 0;
        std::uint64_t last() const { return start + (size - 1); }  // inclusive, so 2^64 - 1 fits
    };
    std::u16string title;  // what the map is of, as the fields name it (a file path)
    std::vector<Span> spans;
};

// What a front end provides. Every callback runs synchronously, inside the
// Workbench call that caused it, in the order the changes happen.
class WorkbenchHost {
public:
    virtual ~WorkbenchHost() = default;
    // A modal message box with an OK button; returns when it is dismissed.
    virtual void messageBox(std::u16string_view text) = 0;
    // `text` was added at the very end of Result (after an emptying by the
    // 10000-unit rule, which is reported as fieldChanged(Result) first).
    virtual void resultAppended(std::u16string_view text) { (void)text; }
    // The whole text of a field was replaced (Result included).
    virtual void fieldChanged(Field field) { (void)field; }
    // The Menu or Item list entries or selection changed.
    virtual void listsChanged() {}
    // An item's map of addresses, once per run of an item that makes one.
    // The window draws it; front ends that show only text ignore it.
    virtual void addressMap(const AddressMap& map) { (void)map; }
    // Long work (a file read in chunks) reports how far it is: `done` of
    // `total` bytes. Returning false asks the item to stop; it then leaves
    // every field as it was and appends one line. Unlike the callbacks
    // above, a front end may run such an item away from its own thread, so
    // this one may be called from another thread than the host's.
    // The one line: kCancelledLine.
    virtual bool progress(std::uint64_t done, std::uint64_t total)
    {
        (void)done;
        (void)total;
        return true;
    }
};

class Workbench {
public:
    // Result is emptied before an append when it already holds more than this
    // many UTF-16 code units.
    static constexpr std::size_t kResultLimit = 10000;

    explicit Workbench(WorkbenchHost* host = nullptr) : host_(host) {}
    void setHost(WorkbenchHost* host) { host_ = host; }
    WorkbenchHost* host() const { return host_; }

    // --- fields -------------------------------------------------------------
    const std::u16string& field(Field f) const
    {
        fieldsRead_.fetch_or(1u << static_cast<int>(f), std::memory_order_relaxed);
        return fields_[static_cast<int>(f)];
    }
    // Which fields were read since the last forgetFieldReads (bit i: field
    // i), so a test can hold each item to the fields its row declares.
    unsigned fieldsRead() const { return fieldsRead_.load(std::memory_order_relaxed); }
    void forgetFieldReads() { fieldsRead_.store(0, std::memory_order_relaxed); }
    // Replaces the whole text of a field.
    void setField(Field f, std::u16string_view text);
    // Empties Result directly (not through the output channel).
    void clearResult() { setField(Field::Result, u""); }

    // The output channel: empties Result first if it holds more than
    // kResultLimit code units, then adds `text` at the very end. The text ends
    // at its first zero code unit, as a NUL-terminated string would.
    void appendResult(std::u16string_view text);
    // Same for a text that `write` adds at the end of the string it is
    // given, which is Result itself: a text of megabytes (the ASN.1 tree of
    // a large file) is written once, into memory Result already holds, and
    // not copied from buffer to buffer. `write` only appends.
    void appendResultInPlace(const std::function<void(std::u16string&)>& write);
    // Same for ASCII text (each byte one code unit; bytes above 0x7f are taken
    // as Latin-1, which is what a "%c" of that byte shows).
    void appendResult(std::string_view ascii);

    // One run's output as one append: between holdOutput() and
    // releaseOutput(), what is appended is kept aside and reaches Result in
    // one append at the release, so the 10000-unit rule empties Result at
    // most once, before the run's text, and never between two parts of it
    // (a long ciphertext and its tag). Emptying Result or setting it drops
    // what was kept, as it would have dropped it from Result. runItem holds
    // the output of every item but the original ones, whose appends keep the
    // rule between them.
    void holdOutput();
    void releaseOutput();

    // A message box through the host; without a host the text is dropped.
    void messageBox(std::u16string_view text);
    // A message box that refuses the run's input: shown, and noted as the
    // run's reason.
    void refusalBox(std::u16string_view text)
    {
        noteRefusal(text);
        messageBox(text);
    }
    // An address map through the host (the text in Result stays as it is).
    void showAddressMap(const AddressMap& map)
    {
        if (host_)
            host_->addressMap(map);
    }
    // Progress of long work through the host; false when the host asks the
    // item to stop. Without a host the work always goes on.
    bool progress(std::uint64_t done, std::uint64_t total) { return host_ ? host_->progress(done, total) : true; }

    // --- the reason of a refusal ---------------------------------------------
    // The first reason a run found to refuse its input, as one line without
    // its line end ("InputB第32个字符'x'不是hex", "bad.hex: line 5: bad
    // checksum ..."), for front ends that report a refusal in one line: the
    // lines an item appends after it (its own length line, a count of
    // errors, "the image is not used") only follow from it. The first note
    // of a run is kept; runItem forgets it before each run.
    void noteRefusal(std::u16string_view line);
    // A refusal line of the item's own: appended to Result and noted.
    void appendRefusal(std::u16string_view line)
    {
        noteRefusal(line.substr(0, line.find(u'\0')));
        appendResult(line);
    }
    void appendRefusal(std::string_view ascii);
    const std::u16string& refusal() const { return refusal_; }
    void forgetRefusal() { refusal_.clear(); }

    // --- lists --------------------------------------------------------------
    const std::vector<std::u16string>& menuEntries() const { return menu_; }
    const std::vector<std::u16string>& itemEntries() const { return items_; }
    int menuSelection() const { return menuSel_; }  // -1: nothing selected
    int itemSelection() const { return itemSel_; }
    // Select an entry (out of range: no selection) without running a handler;
    // a front end calls the matching On...SelChange afterwards, as the list
    // control would notify its owner.
    void setMenuSelection(int index);
    void setItemSelection(int index);
    void addMenuEntry(std::u16string_view text);
    void addItemEntry(std::u16string_view text);
    void clearItemList();

    // "clear inputA": empties InputA; no other field changes.
    void OnClearInputA();

    // Where "hex转bin文件" writes Bin.bin, when a front end chooses it
    // (korvex-cli's --bin-dir); unset, the item chooses for itself.
    using BinFolder = platform::OutputFolder;
    void setBinFolder(std::optional<BinFolder> folder) { binFolder_ = std::move(folder); }
    const std::optional<BinFolder>& binFolder() const { return binFolder_; }

private:
    void notifyLists();

    WorkbenchHost* host_ = nullptr;
    std::array<std::u16string, kFieldCount> fields_;
    std::u16string refusal_;
    std::optional<std::u16string> held_;  // the output kept aside, while held
    // Atomic: a front end may read fields on its own thread while an item
    // runs on another.
    mutable std::atomic<unsigned> fieldsRead_ = 0;
    std::vector<std::u16string> menu_;
    std::vector<std::u16string> items_;
    int menuSel_ = -1;
    int itemSel_ = -1;
    std::optional<BinFolder> binFolder_;
};

// What an item reports back besides its text: whether it did its work, or
// refused its input / found a check failing, and then why, in one line
// without its line end (the first reason the run found: "InputB 密钥 key:
// 16, 24 or 32 bytes, got 15"). Front ends may ignore it; korvex-cli turns
// it into its exit status and its line on stderr, the window into its
// status. Items that compare, as cmp and diff do, tell a negative answer
// (Failed) from an input they could not judge (Trouble: unreadable or
// faulty), so a script can too.
//
// Outcome::Ok, Outcome::Failed and Outcome::Trouble are outcomes without a
// reason; refused() and trouble() give one.
class Outcome {
public:
    // Unscoped, so that Outcome::Ok names a status (GCC 12 cannot take a
    // `using enum` here in every template).
    enum Status { Ok, Failed, Trouble };

    Outcome(Status status = Status::Ok) : status_(status) {}  // NOLINT(google-explicit-constructor)
    static Outcome refused(std::u16string reason, Status status = Failed) { return {status, std::move(reason)}; }

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Ok; }
    const std::u16string& reason() const { return reason_; }
    // The same status with `reason`, where it has none yet.
    Outcome& orBecause(std::u16string_view reason)
    {
        if (status_ != Status::Ok && reason_.empty())
            reason_ = reason;
        return *this;
    }

    friend bool operator==(const Outcome& a, Status s) { return a.status_ == s; }
    friend bool operator==(const Outcome& a, const Outcome& b) { return a.status_ == b.status_; }

private:
    Outcome(Status status, std::u16string reason) : status_(status), reason_(std::move(reason)) {}
    Status status_;
    std::u16string reason_;
};

// The refusal an item's own line gives: `line` (with its line end, if any)
// appended to Result, the outcome Failed (or `status`) with that line as its
// reason.
Outcome refuse(Workbench& wb, std::u16string_view line, Outcome::Status status = Outcome::Failed);
Outcome refuse(Workbench& wb, std::string_view ascii, Outcome::Status status = Outcome::Failed);

// The type of every item operation.
using ItemFunction = Outcome (*)(Workbench&);

}  // namespace korvex
