// Calendar fields to seconds since 1970-01-01 00:00:00, the way the time
// item counts them: 16-bit fields and a 16-bit day count, seconds modulo 2^32.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvex {

// Gregorian leap-year rule: divisible by 4 and not by 100, or by 400.
bool isLeapYear(std::uint32_t year);

// Days before `month` plus the earlier years from 1970 (years up to 1970 add
// nothing) plus day - 1, kept modulo 65536; a month outside 1..12 counts -1.
// Day, hour, minute and second are not range-checked: 30 February is
// 2 March, hour 25 the next day. The result wraps modulo 2^32.
std::uint32_t dateTimeToSeconds(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                                std::uint16_t minute, std::uint16_t second);

// Reads up to six decimal integers as the scan format "%d-%d-%d-%d-%d-%d"
// does (white space and one sign before each number, the separators matched
// exactly, reading ending at the first byte that does not fit or at a zero
// byte). Returns how many were read; the rest of `fields` is left as it was.
// Digits beyond 32 bits wrap.
int scanDateTimeFields(std::string_view text, std::array<std::int32_t, 6>& fields);

}  // namespace korvex
