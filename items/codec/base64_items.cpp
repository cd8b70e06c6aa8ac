/*
 * Converts hex input to base64 text and base64 text back to bytes, showing either outcome both as
 * characters and as hex codes. Each direction checks its input, converts into a buffer of fixed
 * capacity and ends in the same display helper. A failed check or conversion returns before that
 * helper, so no partial output is shown.
 */
#include "items/codec/base64_items.h"

#include <vector>

#include "algo/codec/base64.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// Accepts '=' at any position, so this does not check where padding stands. The URL-safe '-' and
// '_' are refused.
bool isBase64Letter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' ||
           c == u'=';
}

// "ascii type show" then "hex type show": the same bytes shown as the
// characters of their codes (byte v as U+00vv) and as "%02x " codes.
Outcome appendBothViews(Workbench& wb, const std::uint8_t* data, std::size_t n)
{
    std::u16string ascii(u"ascii type show\r\n");
    ascii.reserve(ascii.size() + n + 2);
    // Bytes are not decoded as UTF-8: C3 A9 shows as two characters.
    for (std::size_t i = 0; i < n; ++i)
        ascii.push_back(static_cast<char16_t>(data[i]));
    ascii += u"\r\n";
    wb.appendResult(std::u16string_view(ascii));
    wb.appendResult(std::u16string_view(resultSection(u"hex type show\r\n", data, n, "%02x ")));
    return Outcome::Ok;
}

}  // namespace

Outcome calcBase64Cipher(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!strictHexParse(wb, data))
        return Outcome::Failed;

    std::vector<std::uint8_t> text(static_cast<std::size_t>(kBase64CipherCapacity));
    // Goes in as the buffer's capacity and comes back as the number of characters written.
    std::int32_t length = kBase64CipherCapacity;
    if (base64Encode(data.data(), static_cast<std::int32_t>(data.size()), text.data(), length) != 0) {
        return refuse(wb, u"base64Encode error!");
    }
    return appendBothViews(wb, text.data(), static_cast<std::size_t>(length));
}

Outcome calcBase64Decipher(Workbench& wb)
{
    const std::u16string text = removeAll(trim(wb.field(Field::InputA)), {u" ", u"\r", u"\n"});
    // Starting from false for an empty text makes an empty field fail the letter check too.
    bool allLetters = !text.empty();
    for (char16_t c : text)
        allLetters = allLetters && isBase64Letter(c);
    if (!allLetters) {
        return refuse(wb, u"not all base64 letter");
    }
    const std::size_t L = text.size();
    if (L % 4 != 0) {
        return refuse(wb, u"mod 4 not zero");
    }
    // The decoded bytes live in a fixed buffer; a longer text is refused
    // before anything is converted or decoded.
    if (L > static_cast<std::size_t>(kBase64DecipherMaxText)) {
        return refuse(wb, u"base64 text too long!");
    }

    std::vector<std::uint8_t> ansi(L + 1);
    std::int32_t n = 0;
    UnicodeToAscii(ansi.data(), static_cast<std::int32_t>(ansi.size()), text, n);
    // The text is known not to be empty here, so a count of 0 can only mean failure.
    if (n == 0) {
        return refuse(wb, u"UnicodeToAscii error!");
    }

    // The decoder is not told this capacity; the length check above is what keeps it in bounds.
    // The longest text, 13332 characters, gives at most 9999 bytes.
    std::vector<std::uint8_t> decoded(static_cast<std::size_t>(kBase64DecipherCapacity));
    std::int32_t k = 0;
    if (base64Decode(ansi.data(), n, decoded.data(), k)) {
        return refuse(wb, u"base64Decode error!");
    }
    return appendBothViews(wb, decoded.data(), static_cast<std::size_t>(k));
}

}  // namespace korvex
