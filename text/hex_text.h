// Hex text as pure text functions: the ANSI (code page 936) conversion, the
// clean-up steps applied before parsing, and the output formats of byte runs.
// The readers that take their text from the fields and report through Result
// are in workbench/hex_readers.h; the one hex rule is text/hex_digits.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace korvex {

// White space as the wide-character classification sees it (tab, LF, VT, FF,
// CR, space, and the Unicode white-space characters such as U+3000).
bool isWideSpace(char16_t c);

// Removes white space at both ends; white space inside stays.
std::u16string trim(std::u16string_view text);

// Removes the blanks (space, tab, CR, LF) at both ends: what surrounds a file
// path or a number typed or pasted into a field.
std::u16string_view trimBlanks(std::u16string_view text);

// A path as typed or pasted: surrounding blanks and one pair of double
// quotes (as a file manager's "copy as path" gives) are not part of it.
std::u16string_view unquotedPath(std::u16string_view text);

// One left-to-right removal pass: every non-overlapping occurrence of
// `pattern` is deleted; an occurrence formed by joining the two sides of a
// deletion stays.
std::u16string removeAll(std::u16string_view text, std::u16string_view pattern);
// Several passes, each applied to the result of the previous one.
std::u16string removeAll(std::u16string_view text, std::initializer_list<std::u16string_view> patterns);

// Removal passes as removeAll applies them, keeping for each code unit left
// its index in `text`.
std::u16string removeAllMapped(std::u16string_view text, std::initializer_list<std::u16string_view> patterns,
                               std::vector<std::size_t>& origin);

// ASCII letters only; no locale is ever consulted.
std::u16string toUpperAscii(std::u16string_view text);
std::u16string toLowerAscii(std::u16string_view text);

// A base-16 unsigned-long conversion of a short piece of text, as the C
// library does it: leading white space, one optional sign, an optional 0x
// prefix, then hex digits up to the first character that is not one. No
// digits at all gives 0; a minus sign negates modulo 2^32.
std::uint32_t wideToUlong16(std::u16string_view piece);

// Wide text to code page 936 bytes, followed by one 0 byte. When the bytes and
// the terminator do not fit `capacity`, nothing is written, outLength
// included (callers preset it to 0).
void UnicodeToAscii(std::uint8_t* out, std::int32_t capacity, std::u16string_view text, std::int32_t& outLength);

// One printf-style format per byte ("%02x ", "%02X ", "%02x", "0x%02x, ",
// "\\x%02x", ...), pieces joined with nothing between them.
std::u16string hexRun(const std::uint8_t* data, std::size_t n, const char* perByteFormat = "%02x ");
inline std::u16string hexRun(const std::vector<std::uint8_t>& data, const char* perByteFormat = "%02x ")
{
    return hexRun(data.data(), data.size(), perByteFormat);
}

// The same run added at the end of a text that wipes itself, for bytes that
// are key material: no copy of their digits is left in freed memory.
void appendHexRun(platform::SecretText& out, const std::uint8_t* data, std::size_t n,
                  const char* perByteFormat = "%02x ");
inline platform::SecretText secretHexRun(const std::uint8_t* data, std::size_t n, const char* perByteFormat = "%02x ")
{
    platform::SecretText out;
    appendHexRun(out, data, n, perByteFormat);
    return out;
}

// "%04X " (or another format) per UTF-16 code unit.
std::u16string codeUnitRun(std::u16string_view text, const char* perUnitFormat = "%04X ");

// A result section: header line, hex run, "\r\n" -- sent with one append.
std::u16string resultSection(std::u16string_view header, const std::uint8_t* data, std::size_t n,
                             const char* perByteFormat = "%02x ");

// printf into UTF-16 (the format and its output must be ASCII).
#if defined(__MINGW32__)
// MinGW's "printf" checks the Microsoft C library's formats; the build uses
// its C99 printf family (__USE_MINGW_ANSI_STDIO), as on glibc.
#define KORVEX_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define KORVEX_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define KORVEX_PRINTF_FORMAT(f, a)
#endif
std::u16string formatAscii(const char* format, ...) KORVEX_PRINTF_FORMAT(1, 2);

// ASCII/Latin-1 bytes to UTF-16, one code unit per byte.
std::u16string widenLatin1(std::string_view bytes);

}  // namespace korvex
