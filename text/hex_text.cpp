/*
 * Cleans up field text, converts it to numbers or code page 936 bytes, and prints bytes and code
 * units as UTF-16. The functions share no state; the clean-up steps return a new string or, for
 * trimBlanks and unquotedPath, a view into the caller's text. Byte runs go through writeHexRun,
 * whether they end in a plain string or in a text that wipes itself. formatAscii formats into
 * narrow bytes first and widens them at the end.
 */
#include "text/hex_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unicode/uchar.h>

#include "platform/codepage.h"
#include "text/hex_digits.h"

namespace korvex {

bool isWideSpace(char16_t c)
{
    // The ASCII white space without a call into ICU: every hex box is
    // scanned a character at a time.
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return u_isUWhiteSpace(c) != 0;
}

std::u16string trim(std::u16string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isWideSpace(text[begin]))
        ++begin;
    // Stops at begin, so a text of nothing but white space ends as an empty string.
    while (end > begin && isWideSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

namespace {

// Narrower than isWideSpace: VT, FF and the Unicode spaces such as U+3000 are not blanks here and
// stay in a path.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

// The result points into the caller's text, which must outlive it.
std::u16string_view trimBlanks(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string_view unquotedPath(std::u16string_view text)
{
    text = trimBlanks(text);
    // The length check keeps a lone quote from serving as both the opening and the closing one.
    // Blanks just inside the quotes go too.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = trimBlanks(text.substr(1, text.size() - 2));
    return text;
}

std::u16string removeAll(std::u16string_view text, std::u16string_view pattern)
{
    // An empty pattern would be found at pos each time without moving it, and the loop would never
    // end.
    if (pattern.empty())
        return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(pattern, pos);
        if (hit == std::u16string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        // The search goes on behind the match and never looks back at what was joined: "aabb"
        // without "ab" gives "ab".
        pos = hit + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::u16string removeAll(std::u16string_view text, std::initializer_list<std::u16string_view> patterns)
{
    std::u16string out(text);
    // The order of the patterns matters, as a later pass can match text that an earlier deletion
    // joined.
    for (std::u16string_view p : patterns)
        out = removeAll(out, p);
    return out;
}

std::u16string removeAllMapped(std::u16string_view text, std::initializer_list<std::u16string_view> patterns,
                               std::vector<std::size_t>& origin)
{
    std::u16string current(text);
    // Starts as the identity map; each pass then drops the same entries from origin as from the
    // text, so both keep one length. "0x1,2" without "0x" and "," leaves "12" with origin 2, 4.
    origin.resize(text.size());
    for (std::size_t i = 0; i < origin.size(); ++i)
        origin[i] = i;
    for (const std::u16string_view pattern : patterns) {
        if (pattern.empty())
            continue;
        std::u16string next;
        std::vector<std::size_t> nextOrigin;
        std::size_t i = 0;
        while (i < current.size()) {
            // Near the end substr gives a shorter piece, which cannot equal the pattern, so no
            // length check is needed.
            if (std::u16string_view(current).substr(i, pattern.size()) == pattern) {
                i += pattern.size();
                continue;
            }
            next += current[i];
            nextOrigin.push_back(origin[i]);
            ++i;
        }
        current.swap(next);
        origin.swap(nextOrigin);
    }
    return current;
}

std::u16string toUpperAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

std::u16string toLowerAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

std::uint32_t wideToUlong16(std::u16string_view piece)
{
    std::size_t i = 0;
    while (i < piece.size() && isWideSpace(piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    // The prefix counts only with a hex digit behind it. In "0xg" the 0 is read as the number and
    // the x ends it.
    if (i + 2 < piece.size() && piece[i] == u'0' && (piece[i + 1] == u'x' || piece[i + 1] == u'X') &&
        hexDigitValue(piece[i + 2]) >= 0)
        i += 2;
    if (i >= piece.size() || hexDigitValue(piece[i]) < 0)
        return 0;
    std::uint32_t value = 0;
    for (; i < piece.size(); ++i) {
        int d = hexDigitValue(piece[i]);
        if (d < 0)
            break;
        // Unsigned arithmetic keeps the low 32 bits: "123456789" gives 0x23456789.
        value = value * 16u + static_cast<std::uint32_t>(d);
    }
    // "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

void UnicodeToAscii(std::uint8_t* out, std::int32_t capacity, std::u16string_view text, std::int32_t& outLength)
{
    const std::size_t need = platform::codePage936Length(text);
    // The sign is tested first, since a negative capacity cast to size_t would look huge. Three
    // bytes of text need a capacity of 4, though outLength then reports 3.
    if (capacity < 0 || need + 1 > static_cast<std::size_t>(capacity))
        return;
    const std::string bytes = platform::toCodePage936(text);
    // The room was checked against the measured length, so a conversion of another length is not
    // copied.
    if (bytes.size() != need)
        return;
    std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = 0;
    outLength = static_cast<std::int32_t>(bytes.size());
}

// The per-byte and per-unit formats are the callers' (one conversion of an
// unsigned value, literals at every call), handed on to snprintf: GCC cannot
// check a format that arrives as a parameter.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif

namespace {

// Adds the run at the end of `out`, growing it once.
template <typename Text>
void writeHexRun(Text& out, const std::uint8_t* data, std::size_t n, const char* perByteFormat)
{
    // The formats nearly every item prints with, without a printf per byte.
    const std::string_view format(perByteFormat);
    const bool lower = format == "%02x" || format == "%02x ";
    const bool upper = format == "%02X" || format == "%02X ";
    if (lower || upper) {
        const char16_t* digits = lower ? u"0123456789abcdef" : u"0123456789ABCDEF";
        // With the trailing space the format is five characters long, without it four.
        const bool spaced = format.size() == 5;
        const std::size_t at = out.size();
        // Sized once, then filled through a pointer, so the count here must match the units
        // written below. 0x4F with "%02X " takes three, "4F ", and the last byte keeps its space
        // as well.
        out.resize(at + n * (spaced ? 3 : 2));
        char16_t* p = out.data() + at;
        for (std::size_t i = 0; i < n; ++i) {
            *p++ = digits[data[i] >> 4];
            *p++ = digits[data[i] & 15];
            if (spaced)
                *p++ = u' ';
        }
        return;
    }
    // Only an estimate: "0x%02x, " prints six characters a byte, and push_back grows the text as
    // needed.
    out.reserve(out.size() + n * 3);
    char piece[32];
    for (std::size_t i = 0; i < n; ++i) {
        int len = std::snprintf(piece, sizeof piece, perByteFormat, static_cast<unsigned>(data[i]));
        // snprintf returns the length it wanted, which can exceed what piece holds, so the copy
        // stops at 31 characters. A negative result adds nothing.
        for (int k = 0; k < len && k < static_cast<int>(sizeof piece) - 1; ++k)
            out.push_back(static_cast<unsigned char>(piece[k]));
    }
}

}  // namespace

std::u16string hexRun(const std::uint8_t* data, std::size_t n, const char* perByteFormat)
{
    std::u16string out;
    writeHexRun(out, data, n, perByteFormat);
    return out;
}

void appendHexRun(platform::SecretText& out, const std::uint8_t* data, std::size_t n, const char* perByteFormat)
{
    writeHexRun(out, data, n, perByteFormat);
}

std::u16string codeUnitRun(std::u16string_view text, const char* perUnitFormat)
{
    std::u16string out;
    // Five units fit the default "%04X ". A surrogate pair prints as its two halves: U+1F600 gives
    // "D83D DE00 ".
    out.reserve(text.size() * 5);
    char piece[32];
    for (char16_t c : text) {
        int len = std::snprintf(piece, sizeof piece, perUnitFormat, static_cast<unsigned>(c));
        for (int k = 0; k < len && k < static_cast<int>(sizeof piece) - 1; ++k)
            out.push_back(static_cast<unsigned char>(piece[k]));
    }
    return out;
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

std::u16string resultSection(std::u16string_view header, const std::uint8_t* data, std::size_t n,
                             const char* perByteFormat)
{
    std::u16string out(header);
    out += hexRun(data, n, perByteFormat);
    out += u"\r\n";
    return out;
}

std::u16string formatAscii(const char* format, ...)
{
    char stackBuf[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass over a long text needs its own copy. Each
    // way out must end that copy.
    va_copy(copy, args);
    int len = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);
    std::string text;
    if (len < 0) {
        va_end(copy);
        return {};
    }
    // len leaves out the terminator: 255 characters still fit the stack buffer, 256 take the
    // second pass.
    if (static_cast<std::size_t>(len) < sizeof stackBuf) {
        text.assign(stackBuf, static_cast<std::size_t>(len));
    } else {
        // One more for the terminator vsnprintf writes, cut off again below.
        text.resize(static_cast<std::size_t>(len) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<std::size_t>(len));
    }
    va_end(copy);
    return widenLatin1(text);
}

std::u16string widenLatin1(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    // Read as unsigned, byte 0xE9 becomes U+00E9; a signed char would be sign-extended to U+FFE9.
    for (unsigned char c : bytes)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

}  // namespace korvex
