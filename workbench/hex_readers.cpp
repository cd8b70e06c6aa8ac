/*
 * Reads hex text into bytes in two ways and reports refused input in Result. hexStringToBytes
 * takes any text and fills a caller's buffer, reading doubtful pairs as far as they go;
 * strictHexParse reads InputA, refuses the whole text at the first character that is not a digit,
 * and sizes its own vector.
 */
#include "workbench/hex_readers.h"

namespace korvex {

bool hexStringToBytes(Workbench& wb, std::u16string text, std::uint8_t* out, std::int32_t capacity,
                      std::int32_t& outLength)
{
    outLength = 0;
    // Only spaces and whole "\r\n" pairs go. A tab or a lone "\n" inside the text stays and counts
    // towards the length.
    text = removeAll(trim(text), {u" ", u"\r\n"});
    const std::size_t length = text.size();
    if (length % 2 != 0) {
        wb.appendResult(u"mod 2 not zero\r\n");
        return false;
    }
    const std::size_t n = length / 2;
    if (n > static_cast<std::size_t>(capacity < 0 ? 0 : capacity)) {
        wb.appendResult(u"maxLen not enough\r\n");
        return false;
    }
    // The mask keeps the low byte of a negated value: "-f" gives 0xfffffff1 and is stored as 0xf1.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(wideToUlong16(std::u16string_view(text).substr(2 * i, 2)) & 0xffu);
    outLength = static_cast<std::int32_t>(n);
    return true;
}

bool strictHexParse(Workbench& wb, std::initializer_list<std::u16string_view> removals,
                    std::vector<std::uint8_t>& out)
{
    out.clear();
    std::u16string text = toUpperAscii(removeAll(trim(wb.field(Field::InputA)), removals));
    const std::size_t length = text.size();
    if (length == 0 || length % 2 != 0) {
        wb.appendResult(u"error data length!");
        return false;
    }
    // A code unit takes at most two bytes in code page 936, so this always leaves room for the
    // terminator.
    std::vector<std::uint8_t> ansi(2 * length + 2);
    std::int32_t n = 0;
    UnicodeToAscii(ansi.data(), static_cast<std::int32_t>(ansi.size()), text, n);
    // The byte count can be odd although the character count was even: a digit followed by one
    // Chinese character is two units but three bytes.
    if (n == 0 || n % 2 != 0) {
        wb.appendResult(u"error data length!");
        return false;
    }
    std::vector<std::uint8_t> nibbles(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint8_t c = ansi[static_cast<std::size_t>(i)];
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        if (v < 0) {
            wb.appendResult(u"err hex data!");
            return false;
        }
        nibbles[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    // Filled only once every digit has passed, so out is empty after any failure. "4F" becomes
    // nibbles 4 and 15, then 0x4f.
    out.resize(static_cast<std::size_t>(n / 2));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>((nibbles[2 * i] << 4) | (nibbles[2 * i + 1] & 0x0f));
    return true;
}

}  // namespace korvex
