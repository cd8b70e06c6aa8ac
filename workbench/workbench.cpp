#include "workbench/workbench.h"

#include <cstring>

namespace korvex {
namespace {

// The first zero code unit at or after `from`, or npos; four units a step,
// as a text written in place may run to megabytes.
std::size_t findZero(const std::u16string& s, std::size_t from)
{
    const char16_t* p = s.data();
    std::size_t i = from;
    // A block holding a zero only ends this loop; the loop below then finds the exact position,
    // and also covers the last units when fewer than four remain. memcpy reads the block without
    // needing alignment.
    for (; i + 4 <= s.size(); i += 4) {
        std::uint64_t v = 0;
        std::memcpy(&v, p + i, sizeof v);
        // Non-zero exactly when one of the four 16-bit lanes is zero.
        if (((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) != 0)
            break;
    }
    for (; i < s.size(); ++i)
        if (p[i] == 0)
            return i;
    return std::u16string::npos;
}

}  // namespace

std::u16string_view fieldName(Field field)
{
    static constexpr std::u16string_view kNames[kFieldCount] = {u"Result", u"InputA", u"InputB", u"InputC", u"InputD",
                                                                u"InputE", u"InputF", u"InputG", u"InputH"};
    return kNames[static_cast<int>(field)];
}

namespace {

std::u16string_view withoutLineEnd(std::u16string_view line)
{
    while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n'))
        line.remove_suffix(1);
    return line;
}

}  // namespace

void Workbench::noteRefusal(std::u16string_view line)
{
    if (refusal_.empty())
        refusal_.assign(withoutLineEnd(line));
}

Outcome refuse(Workbench& wb, std::u16string_view line, Outcome::Status status)
{
    wb.appendResult(line);
    // Of a block of lines, the last one says what came of it.
    std::u16string_view reason = withoutLineEnd(line.substr(0, line.find(u'\0')));
    const std::size_t lineStart = reason.find_last_of(u"\r\n");
    if (lineStart != std::u16string_view::npos)
        reason.remove_prefix(lineStart + 1);
    return Outcome::refused(std::u16string(reason), status);
}

void Workbench::appendRefusal(std::string_view ascii)
{
    std::u16string line(ascii.begin(), ascii.end());
    for (char16_t& c : line)
        c = static_cast<unsigned char>(c);  // Latin-1, as appendResult shows it
    appendRefusal(line);
}

Outcome refuse(Workbench& wb, std::string_view ascii, Outcome::Status status)
{
    std::u16string line(ascii.begin(), ascii.end());
    for (char16_t& c : line)
        c = static_cast<unsigned char>(c);  // Latin-1, as appendResult shows it
    return refuse(wb, line, status);
}

void Workbench::setField(Field f, std::u16string_view text)
{
    if (f == Field::Result && held_)
        held_->clear();
    fields_[static_cast<int>(f)].assign(text);
    if (host_)
        host_->fieldChanged(f);
}

void Workbench::appendResult(std::u16string_view text)
{
    // The text travels as a NUL-terminated string: nothing after a zero
    // code unit arrives.
    if (auto nul = text.find(u'\0'); nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    if (held_) {
        held_->append(text);
        return;
    }

    std::u16string& result = fields_[static_cast<int>(Field::Result)];
    if (result.size() > kResultLimit)
        setField(Field::Result, u"");
    result.append(text);
    if (host_)
        host_->resultAppended(text);
}

void Workbench::holdOutput()
{
    if (!held_)
        held_.emplace();
}

void Workbench::releaseOutput()
{
    if (!held_)
        return;
    std::u16string text = std::move(*held_);
    held_.reset();
    if (!text.empty())
        appendResult(std::u16string_view(text));
}

void Workbench::appendResultInPlace(const std::function<void(std::u16string&)>& write)
{
    // What is held goes first, in the same append; later appends are held
    // again.
    std::u16string pending;
    if (held_)
        pending.swap(*held_);
    std::u16string& result = fields_[static_cast<int>(Field::Result)];
    if (result.size() > kResultLimit)
        setField(Field::Result, u"");
    const std::size_t before = result.size();
    result.append(pending);
    write(result);
    if (const std::size_t nul = findZero(result, before); nul != std::u16string::npos)
        result.resize(nul);
    if (host_)
        host_->resultAppended(std::u16string_view(result).substr(before));
}

void Workbench::appendResult(std::string_view ascii)
{
    std::u16string wide;
    wide.reserve(ascii.size());
    // unsigned char keeps bytes above 0x7f from being sign-extended into other characters.
    for (unsigned char c : ascii)
        wide.push_back(static_cast<char16_t>(c));
    appendResult(std::u16string_view(wide));
}

void Workbench::messageBox(std::u16string_view text)
{
    if (host_)
        host_->messageBox(text);
}

void Workbench::setMenuSelection(int index)
{
    // The host is notified even when the index is unchanged or refused.
    menuSel_ = (index >= 0 && index < static_cast<int>(menu_.size())) ? index : -1;
    notifyLists();
}

void Workbench::setItemSelection(int index)
{
    itemSel_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
    notifyLists();
}

void Workbench::addMenuEntry(std::u16string_view text)
{
    menu_.emplace_back(text);
    notifyLists();
}

void Workbench::addItemEntry(std::u16string_view text)
{
    items_.emplace_back(text);
    notifyLists();
}

void Workbench::clearItemList()
{
    items_.clear();
    // Reset together with the entries and before the notification, so the host never sees a
    // selection pointing into an empty list.
    itemSel_ = -1;
    notifyLists();
}

void Workbench::OnClearInputA()
{
    setField(Field::InputA, u"");
}

void Workbench::notifyLists()
{
    if (host_)
        host_->listsChanged();
}

}  // namespace korvex
