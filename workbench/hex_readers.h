// The hex readers items use on their fields: they parse, and report a bad
// text with their own line in Result.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/field_capacity.h"
#include "text/hex_text.h"
#include "workbench/workbench.h"

namespace korvex {

// Tolerant hex parse. Trims, removes " " then "\r\n", and converts each pair
// of the remaining characters as a base-16 unsigned-long conversion would
// (leading white space and one sign accepted, reading stops at the first
// non-hex digit, so "7z" -> 0x07, "z7" -> 0x00, "-1" -> 0xff).
// An odd length appends "mod 2 not zero\r\n"; more than `capacity` bytes
// appends "maxLen not enough\r\n"; both leave outLength 0. An empty text gives
// outLength 0 and no message. `out` must hold `capacity` bytes. False when
// one of the two messages was appended.
bool hexStringToBytes(Workbench& wb, std::u16string text, std::uint8_t* out, std::int32_t capacity,
                      std::int32_t& outLength);

// Strict parse of InputA: trim, the given removal passes, upper-casing, then
// the ANSI bytes must be an even, non-zero number of hex digits. On failure it
// appends "error data length!" or "err hex data!" (no line end) and returns
// false.
bool strictHexParse(Workbench& wb, std::initializer_list<std::u16string_view> removals, std::vector<std::uint8_t>& out);

}  // namespace korvex
