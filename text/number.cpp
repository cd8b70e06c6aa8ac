/*
 * Reads numbers from field text, giving nullopt for whatever does not fit the rule. The narrow and
 * wide overloads share templates: signedOf takes off the sign and leaves the magnitude to
 * unsignedOf, then checks the signed range. parseHexNumber goes its own way, since its digits are
 * hex even without a prefix.
 */
#include "text/number.h"

#include <string>

#include "text/hex_digits.h"

namespace korvex {
namespace {

template <typename Char>
bool blank(Char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Char>
std::basic_string_view<Char> trimmed(std::basic_string_view<Char> t)
{
    while (!t.empty() && blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && blank(t.back()))
        t.remove_suffix(1);
    return t;
}

template <typename Char>
std::optional<std::uint64_t> unsignedOf(std::basic_string_view<Char> text)
{
    text = trimmed(text);
    unsigned base = 10;
    // A bare "0x" is too short for the prefix, stays decimal and is refused at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (const Char c : text) {
        const int digit = hexDigitValue(static_cast<char16_t>(c));
        // Hex letters have a digit value too, so the base check is what refuses "12a" as decimal.
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return std::nullopt;
        const auto d = static_cast<unsigned>(digit);
        // Tested before multiplying, as the product could wrap unseen. With 1844674407370955161
        // read so far, a 5 still fits and a 6 does not.
        if (v > (UINT64_MAX - d) / base)
            return std::nullopt;
        v = v * base + d;
    }
    return v;
}

template <typename Char>
std::optional<std::int64_t> signedOf(std::basic_string_view<Char> text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto v = unsignedOf(text);
    if (!v)
        return std::nullopt;
    if (negative) {
        // The negative side reaches one further, to 2^63, which is INT64_MIN. Negating while still
        // unsigned avoids signed overflow.
        if (*v > std::uint64_t{1} << 63)
            return std::nullopt;
        return static_cast<std::int64_t>(0 - *v);
    }
    if (*v > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return static_cast<std::int64_t>(*v);
}

}  // namespace

std::optional<std::uint64_t> parseHexNumber(std::u16string_view text)
{
    text = trimmed(text);
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text.remove_prefix(2);
    // Sixteen digits of four bits fill 64, so the shift below loses nothing. Leading zeros count
    // towards the sixteen.
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    for (const char16_t c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        v = v << 4 | static_cast<unsigned>(digit);
    }
    return v;
}

std::optional<std::uint64_t> parseUnsigned(std::u16string_view text)
{
    return unsignedOf(text);
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    return unsignedOf(text);
}

std::optional<std::int64_t> parseSigned(std::u16string_view text)
{
    return signedOf(text);
}

std::optional<std::int64_t> parseSigned(std::string_view text)
{
    return signedOf(text);
}

}  // namespace korvex
