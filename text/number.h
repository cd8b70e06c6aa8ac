// The one rule by which a field gives a number: decimal digits, or "0x" (or
// "0X") and hex digits; blanks (space, tab, CR, LF) around it are ignored;
// nothing else is taken, and a value beyond 64 bits is no number. A signed
// number may have one '-' or '+' in front.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvex {

std::optional<std::uint64_t> parseUnsigned(std::u16string_view text);
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
std::optional<std::int64_t> parseSigned(std::u16string_view text);
std::optional<std::int64_t> parseSigned(std::string_view text);

// A number that is hex by nature (a CRC polynomial, a register value): hex
// digits, at most 16 of them, with or without "0x" in front; blanks around
// it are ignored. "8005" is 0x8005 here, never decimal 8005.
std::optional<std::uint64_t> parseHexNumber(std::u16string_view text);

}  // namespace korvex
