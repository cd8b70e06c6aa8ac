// Text conversions the system relies on: code page 936 (the ANSI code page
// the tool's examples are written in) and UTF-8, to and from UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace korvex::platform {

// UTF-16 to code page 936 bytes. Characters the code page cannot represent,
// lone surrogates included, become '?' (0x3f), as the system's default
// character does.
std::string toCodePage936(std::u16string_view text);

// Number of code page 936 bytes `text` needs, without converting it.
std::size_t codePage936Length(std::u16string_view text);

// Code page 936 bytes to UTF-16 (every byte counts, zeros included). Bytes
// that form no character of the code page become the converter's replacement
// characters (U+FFFD for an illegal or incomplete sequence, U+001A for an
// unassigned single byte); 0x80 is the euro sign.
std::u16string fromCodePage936(std::string_view bytes);

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace korvex::platform
