/*
 * Turns a field's hex text into bytes and words the refusal when the text breaks the rule. The
 * order is scan, make room for half the digit count, then pack: packHexText walks the same text
 * again but reports no fault. A fault's index goes to hexFaultLine, where characterAt turns it
 * into a place a person can count to.
 */
#include "text/hex_digits.h"

#include <cstdio>

#include "text/hex_text.h"

namespace korvex {

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

namespace {

// Walks the text by the rule, handing each digit to `digit`; the scan and
// the packing share it, so they can never disagree on what a byte is.
template <typename Digit>
HexScan walkHexText(std::u16string_view text, Digit&& digit)
{
    HexScan scan;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (isWideSpace(c))
            continue;
        const bool atByteStart = scan.digits % 2 == 0;
        if (c == u',') {
            // "12,34" passes, while "1,2" stops at index 1 with a byte half read.
            if (!atByteStart)
                return {HexFault::SplitByte, i, 0};
            continue;
        }
        const int v = hexDigitValue(c);
        if (v < 0)
            return {HexFault::NotHex, i, 0};
        // "0x" before a byte; an x that follows no byte start is refused.
        if (atByteStart && c == u'0' && i + 2 < n && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
            hexDigitValue(text[i + 2]) >= 0) {
            // Steps over the 0, and the loop's own increment over the x, so "0x41" gives just 4
            // and 1. In a bare "0x" the 0 is a digit and the x is refused.
            ++i;
            continue;
        }
        digit(v);
        ++scan.digits;
    }
    return scan;
}

bool isUnseen(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0xad || (c >= 0x200b && c <= 0x200f) ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2064) || c == 0xfeff || (c >= 0xd800 && c <= 0xdfff);
}

}  // namespace

HexScan scanHexText(std::u16string_view text)
{
    return walkHexText(text, [](int) {});
}

void packHexText(std::u16string_view text, std::uint8_t* out)
{
    std::size_t k = 0;
    walkHexText(text, [&](int v) {
        // The first digit assigns the whole byte, so out need not be cleared: "4F" writes 0x40,
        // then 0x4F.
        if (k % 2 == 0)
            out[k / 2] = static_cast<std::uint8_t>(v << 4);
        else
            out[k / 2] = static_cast<std::uint8_t>(out[k / 2] | v);
        ++k;
    });
}

CharacterAt characterAt(std::u16string_view typed, std::size_t index)
{
    CharacterAt at;
    // The low half of a pair is not counted: for the units A, D83D, DE00, x and index 3 the
    // position is 3.
    for (std::size_t i = 0; i < index && i < typed.size(); ++i)
        if (!(typed[i] >= 0xdc00 && typed[i] <= 0xdfff && i > 0 && typed[i - 1] >= 0xd800 && typed[i - 1] <= 0xdbff))
            ++at.position;
    // An index past the end gives 0, shown as U+0000, so substr is never called out of range.
    const char16_t c = index < typed.size() ? typed[index] : 0;
    const bool pair = c >= 0xd800 && c <= 0xdbff && index + 1 < typed.size() && typed[index + 1] >= 0xdc00 &&
                      typed[index + 1] <= 0xdfff;
    if (!pair && isUnseen(c)) {
        at.shown = formatAscii("U+%04X", static_cast<unsigned>(c));
    } else {
        at.shown.push_back(u'\'');
        at.shown.append(typed.substr(index, pair ? 2 : 1));
        at.shown.push_back(u'\'');
    }
    return at;
}

std::u16string hexFaultLine(std::u16string_view fieldName, std::u16string_view typed, std::size_t index, HexFault fault)
{
    const CharacterAt at = characterAt(typed, index);
    std::u16string line(fieldName);
    line += u"第";
    line += formatAscii("%zu", at.position);
    line += u"个字符";
    line += at.shown;
    line += fault == HexFault::SplitByte ? u"把一个字节分成了两半\r\n" : u"不是hex\r\n";
    return line;
}

}  // namespace korvex
