/*
 * Converts field text between its stored form, where a line break may be CR, LF or CR LF, and a
 * display form where each break is one paragraph separator. Positions and lengths given to splice
 * count display units, so textOffset walks the stored text to find the matching offsets. diff
 * reduces two display strings to one replaced span, in the same units. Text outside a spliced span
 * keeps its original breaks.
 */
#include "app/field_text.h"

#include <algorithm>

namespace korvex::fieldtext {
namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';
constexpr char16_t kParagraph = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

bool isSingleBreak(char16_t c)
{
    // U+2028 is left out: toDisplay passes it through unchanged, while fromDisplay turns it into
    // CR LF.
    return c == kCr || c == kLf || c == kParagraph || c == kFrameStart || c == kFrameEnd;
}

// Code units of `text` that start at offset i and make one document position.
std::size_t unitLength(std::u16string_view text, std::size_t i)
{
    return (text[i] == kCr && i + 1 < text.size() && text[i + 1] == kLf) ? 2 : 1;
}

}  // namespace

QString toDisplay(std::u16string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); i += unitLength(text, i)) {
        const char16_t c = text[i];
        out.append(QChar(isSingleBreak(c) ? kParagraph : c));
    }
    return out;
}

std::u16string fromDisplay(QStringView display)
{
    std::u16string out;
    out.reserve(static_cast<std::size_t>(display.size()));
    for (qsizetype i = 0; i < display.size(); ++i) {
        const char16_t c = display[i].unicode();
        if (c == kCr && i + 1 < display.size() && display[i + 1].unicode() == kLf)
            ++i;
        if (isSingleBreak(c) || c == kLineSeparator)
            out += u"\r\n";
        else
            out.push_back(c);
    }
    return out;
}

std::size_t textOffset(std::u16string_view text, qsizetype pos)
{
    std::size_t i = 0;
    // A position past the end stops at text.size(), and a negative one gives 0.
    for (qsizetype p = 0; p < pos && i < text.size(); ++p)
        i += unitLength(text, i);
    return i;
}

std::u16string splice(std::u16string_view text, qsizetype pos, qsizetype removed, QStringView inserted)
{
    const std::size_t begin = textOffset(text, pos);
    // Counted from begin: in "a\r\nb", pos 1 and removed 1 give begin 1 and end 3, so CR LF goes
    // as a whole.
    const std::size_t end = begin + textOffset(text.substr(begin), removed);
    std::u16string out;
    // Doubled because every inserted unit may be a break that becomes CR LF.
    out.reserve(text.size() - (end - begin) + static_cast<std::size_t>(inserted.size()) * 2);
    out.append(text.substr(0, begin));
    out.append(fromDisplay(inserted));
    out.append(text.substr(end));
    return out;
}

Edit diff(QStringView before, QStringView after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the suffix off the prefix: "aa" to "aaa" gives {2, 0, 1}.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

QString toMessageText(std::u16string_view text)
{
    QString out = toDisplay(text);
    out.replace(QChar(kParagraph), QChar(kLf));
    return out;
}

}  // namespace korvex::fieldtext
