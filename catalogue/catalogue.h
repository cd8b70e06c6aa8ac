// The item table: the categories, their items in Item-list order, and for
// each item its guidance (lines appended to Result, example values written
// into fields when the item is chosen) and the function that runs it. The
// dispatch table of "StartCalc", the lists, the CLI's aliases, the fuzz
// target and the benchmarks are all derived from this one table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/field_decl.h"
#include "workbench/workbench.h"

namespace korvex {

// One value written into a field when the item is chosen.
struct FieldWrite {
    // ExecutablePath: the full path of the running program, a file that
    // exists wherever the tool runs.
    // ExecutableImage: the same as an image item's input: as it is where
    // the program is an ELF file, with "@0x0" (a raw binary at 0) where it
    // is a Windows program, which no image format describes.
    enum class Kind { Literal, LocalTime, CopyOf, ExecutablePath, ExecutableImage };
    Field field;
    Kind kind;
    std::u16string_view text;      // Literal
    Field source = Field::Result;  // CopyOf
};

// The example writes, as rows spell them.
constexpr FieldWrite put(Field f, std::u16string_view text)
{
    return {f, FieldWrite::Kind::Literal, text};
}
constexpr FieldWrite localTime(Field f)
{
    return {f, FieldWrite::Kind::LocalTime, {}};
}
constexpr FieldWrite copyOf(Field f, Field source)
{
    return {f, FieldWrite::Kind::CopyOf, {}, source};
}
constexpr FieldWrite executablePath(Field f)
{
    return {f, FieldWrite::Kind::ExecutablePath, {}};
}
constexpr FieldWrite executableImage(Field f)
{
    return {f, FieldWrite::Kind::ExecutableImage, {}};
}

// One row of the table: one item. Rows are written with designated
// initialisers; what a row leaves out is empty.
struct CatalogueItem {
    std::u16string_view name;  // exactly as in the Item list; names are unique
    std::string_view alias;    // ASCII name for korvex-cli
    // Lines appended to Result when the item is chosen, without their line
    // ends (each gets "\r\n" where the guidance is applied).
    std::vector<std::u16string_view> guidance = {};
    // Values written into fields when the item is chosen, in this order.
    std::vector<FieldWrite> examples = {};
    // nullptr: the item is listed and matched by StartCalc, and does nothing.
    ItemFunction run = nullptr;
    // Every field the item reads or writes, with what it takes
    // (workbench/field_decl.h); Result is never listed.
    std::vector<FieldUse> fields = {};
    // Words the find line also matches the item by, in Chinese and English
    // (what it is for, formats and standards it covers: "modbus", "sha256"),
    // each in lower case. Its name and alias match already: list neither.
    std::vector<std::u16string_view> keywords = {};
    // Fields other than Result that running the item may write (tables,
    // bit traces, keys, signatures, ciphertexts); it leaves every other one.
    // The catalogue adds every field `fields` declares as written.
    std::vector<Field> outputs = {};
    // Items that read files: how many bytes a run would go through with the
    // fields as they are. A front end runs such an item away from its
    // window's thread, with progress and Cancel, when that is more than a
    // few megabytes. nullptr: the item is quick whatever its input.
    std::uint64_t (*workSize)(const Workbench&) = nullptr;
    // The item's output and refusal texts are fixed, byte for byte, by the
    // toolbox's original definition and pinned by tests: change none of
    // them. Items added since print in the house style and may improve.
    bool fixedTexts = false;
};

struct Category {
    std::u16string_view name;
    // Lines appended when the category is chosen, without their line ends.
    std::vector<std::u16string_view> intro = {};
    std::vector<CatalogueItem> items = {};
};

const std::vector<Category>& catalogue();

// nullptr when no item has that name (or alias).
const CatalogueItem* findCatalogueItem(std::u16string_view name);
const CatalogueItem* findCatalogueItemByAlias(std::string_view alias);

// The three lines the window shows in Result at start-up.
extern const std::u16string_view kBannerLines[3];

// The current local time as "%4d-%02d-%02d-%02d-%02d-%02d".
std::u16string localTimeText();

// Lines joined with "\r\n" after each, as guidance and intros reach Result.
std::u16string joinLines(std::span<const std::u16string_view> lines);

// --- dispatch ---------------------------------------------------------------

struct DispatchEntry {
    std::u16string_view name;
    ItemFunction run;         // nullptr: the match ends the dispatch and nothing happens
    bool fixedTexts = false;  // the row's fixedTexts
};

// Derived from the table: every row, in table order. Names are unique and
// compared exactly, so the order only decides what is listed first.
std::span<const DispatchEntry> dispatchTable();

// What running an item by name came to.
enum class RunResult {
    NotFound,  // the name is not in the dispatch table: nothing happened
    NoOp,      // the name matched an entry without an operation
    Ok,        // the item ran and did its work
    Failed,    // the item ran and refused its input or a check failed
    Trouble,   // a comparing item could not judge its inputs (unreadable, faulty)
};
RunResult runItem(Workbench& wb, std::u16string_view itemName);
// The same, with the reason of a refusal in one line (empty when the item
// did its work, or when it gave none).
RunResult runItem(Workbench& wb, std::u16string_view itemName, std::u16string& reason);

// --- list handlers ----------------------------------------------------------

// What the window does on start-up: the three banner lines in Result, the
// categories in Menu, the first category's items in Item, nothing selected.
void startUp(Workbench& wb);
void fillItemList(Workbench& wb, std::u16string_view category);
void OnMenuSelChange(Workbench& wb);
void OnItemSelChange(Workbench& wb);
// "StartCalc": runs the item selected in the Item list; the second form
// also gives what the run came to and, for a refusal, its reason.
void OnStartCalc(Workbench& wb);
RunResult OnStartCalc(Workbench& wb, std::u16string& reason);
// Apply an item's guidance (lines and example writes) by name, as choosing
// it in the Item list does. False when no item has that name.
bool applyGuidance(Workbench& wb, std::u16string_view itemName);

}  // namespace korvex
