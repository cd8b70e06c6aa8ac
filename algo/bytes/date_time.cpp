/*
 * Turns calendar fields into a second count and reads such fields from text. The two steps share
 * no state: the scan yields signed 32-bit values and a count, while the conversion takes 16-bit
 * fields, so a caller joining them narrows the values.
 */
#include "algo/bytes/date_time.h"

namespace korvex {

bool isLeapYear(std::uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint32_t dateTimeToSeconds(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                                std::uint16_t minute, std::uint16_t second)
{
    // Cumulative days before each month of a common year.
    static constexpr std::uint16_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

    std::uint32_t days = static_cast<std::uint32_t>(day) - 1u;
    for (std::uint32_t y = 1970; y < year; ++y)
        days += isLeapYear(y) ? 366u : 365u;
    // The leap day counts only from March on: 1 March 2000 adds 59 + 1 days, 1 February 2000 just
    // 31.
    if (month >= 1 && month <= 12)
        days += kDaysBefore[month - 1] + (month > 2 && isLeapYear(year) ? 1u : 0u);
    else
        days -= 1u;
    // Brings wrapped values into range as well: month 13 with day 1 of 1970 gives 0 - 1, which
    // becomes 65535.
    days &= 0xffffu;
    return ((days * 24u + hour) * 60u + minute) * 60u + second;
}

namespace {

bool isScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int scanDateTimeFields(std::string_view text, std::array<std::int32_t, 6>& fields)
{
    // The bytes reach the scan as a zero-terminated string.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t pos = 0;
    int count = 0;
    while (count < 6) {
        if (count > 0) {
            // No white space is skipped before a separator, so "2024 -5" stops after one field,
            // while "2024--5" reads 2024 and -5.
            if (pos >= text.size() || text[pos] != '-')
                break;
            ++pos;
        }
        while (pos < text.size() && isScanSpace(text[pos]))
            ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negative = text[pos] == '-';
            ++pos;
        }
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
            break;
        std::uint32_t value = 0;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
            value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
        // Negating in unsigned arithmetic avoids signed overflow.
        fields[static_cast<std::size_t>(count)] = static_cast<std::int32_t>(negative ? 0u - value : value);
        ++count;
    }
    return count;
}

}  // namespace korvex
