#include "algo/timing/time_scales.h"

#include <array>

namespace korvex::timing {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years
// of 146097 days, years counted from March so that February ends them).
constexpr std::int64_t civilDays(std::int64_t y, int m, int d)
{
    // January and February count as the end of the previous year, so a leap day is the last day of
    // its year.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero; subtracting 399 first makes it round down, so year -1 falls
    // in era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // (153 * mp + 2) / 5 gives the days before month mp counted from March: 0, 31, 61 and so on.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01, so 1970-01-01 itself yields 0.
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t midnight(std::int64_t y, int m, int d)
{
    return civilDays(y, m, d) * 86400;
}

// TAI - UTC from each date on, IERS Bulletin C (last entry: the leap second
// at the end of 2016-12-31). Every entry after the first is one inserted
// leap second, the last second of the day before its date.
constexpr std::array<LeapEntry, 28> kLeapSeconds = {{
    {midnight(1972, 1, 1), 10}, {midnight(1972, 7, 1), 11}, {midnight(1973, 1, 1), 12}, {midnight(1974, 1, 1), 13},
    {midnight(1975, 1, 1), 14}, {midnight(1976, 1, 1), 15}, {midnight(1977, 1, 1), 16}, {midnight(1978, 1, 1), 17},
    {midnight(1979, 1, 1), 18}, {midnight(1980, 1, 1), 19}, {midnight(1981, 7, 1), 20}, {midnight(1982, 7, 1), 21},
    {midnight(1983, 7, 1), 22}, {midnight(1985, 7, 1), 23}, {midnight(1988, 1, 1), 24}, {midnight(1990, 1, 1), 25},
    {midnight(1991, 1, 1), 26}, {midnight(1992, 7, 1), 27}, {midnight(1993, 7, 1), 28}, {midnight(1994, 7, 1), 29},
    {midnight(1996, 1, 1), 30}, {midnight(1997, 7, 1), 31}, {midnight(1999, 1, 1), 32}, {midnight(2006, 1, 1), 33},
    {midnight(2009, 1, 1), 34}, {midnight(2012, 7, 1), 35}, {midnight(2015, 7, 1), 36}, {midnight(2017, 1, 1), 37},
}};
// Appending a leap second breaks this assertion on purpose of the check: update it together with
// the header's table date.
static_assert(kLeapSeconds.back().posix == 1483228800);
static_assert(midnight(1980, 1, 6) == kGpsEpochPosix && midnight(2006, 1, 1) == kBdtEpochPosix);
static_assert(midnight(2026, 1, 1) == kLeapTableKnownUntil);

}  // namespace

std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    return civilDays(year, month, day);
}

void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, the plain
    // quotient would be 400; corrected it is 145999 / 365 = 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be at least 1, or the index goes negative; fromDos tests the month before it
    // calls this.
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

std::int64_t civilToSeconds(const Civil& c)
{
    return civilDays(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

Civil secondsToCivil(std::int64_t seconds, std::uint32_t nanos)
{
    Civil c;
    // Rounding down keeps rest within 0 to 86399 before 1970 too: -1 becomes day -1 and 86399, or
    // 1969-12-31 23:59:59.
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t rest = seconds - days * 86400;
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    c.nanos = nanos;
    return c;
}

std::span<const LeapEntry> leapTable()
{
    return kLeapSeconds;
}

int taiMinusUtcAt(std::int64_t posix)
{
    int offset = kLeapSeconds.front().taiMinusUtc;
    for (const LeapEntry& e : kLeapSeconds)
        if (posix >= e.posix)
            offset = e.taiMinusUtc;
    return offset;
}

std::optional<Instant> fromUtc(std::int64_t posix, std::uint32_t nanos, bool leapSecond)
{
    if (!leapSecond)
        return Instant{posix + taiMinusUtcAt(posix), nanos};
    // A leap second still has the offset in force before its entry. The one ending 2016 has posix
    // 1483228800 and TAI 1483228836; the midnight after it has the same posix but offset 37, so
    // 1483228837.
    for (std::size_t i = 1; i < kLeapSeconds.size(); ++i)
        if (kLeapSeconds[i].posix == posix)
            return Instant{posix + kLeapSeconds[i - 1].taiMinusUtc, nanos};
    return std::nullopt;
}

Utc toUtc(const Instant& t)
{
    // Entry i (i >= 1) inserts the TAI second [posix_i + offset_i - 1,
    // posix_i + offset_i) as 23:59:60 of the day before posix_i.
    int offset = kLeapSeconds.front().taiMinusUtc;
    for (std::size_t i = 1; i < kLeapSeconds.size(); ++i) {
        const std::int64_t start = kLeapSeconds[i].posix + kLeapSeconds[i].taiMinusUtc;
        // This returns the posix of 23:59:59, while fromUtc expects one more for the same leap
        // second, so add 1 before converting back.
        if (t.tai == start - 1)
            return {kLeapSeconds[i].posix - 1, t.nanos, true};
        if (t.tai >= start)
            offset = kLeapSeconds[i].taiMinusUtc;
    }
    return {t.tai - offset, t.nanos, false};
}

std::int64_t floorDiv(std::int64_t a, std::int64_t d)
{
    // Truncation and floor differ only for a remainder with operands of opposite sign: -7 / 2
    // gives -3, corrected to -4.
    const std::int64_t q = a / d;
    return (a % d != 0 && (a < 0) != (d < 0)) ? q - 1 : q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t d)
{
    return a - floorDiv(a, d) * d;
}

std::int64_t resolveWeek10(std::int64_t week10, std::int64_t referenceWeek)
{
    // week10 must lie in 0 to 1023. With reference 2300 the base is 2048: week10 252 gives 2300,
    // while 100 gives 2148, which is too early and becomes 3172.
    const std::int64_t base = referenceWeek - floorMod(referenceWeek, 1024);
    const std::int64_t week = base + week10;
    return week < referenceWeek ? week + 1024 : week;
}

std::optional<DosDateTime> toDos(const Civil& wall)
{
    if (wall.year < 1980 || wall.year > 2107)
        return std::nullopt;
    DosDateTime d;
    // Seven bits of year reach 1980 + 127 = 2107. 2024-05-17 packs to 44 << 9 | 5 << 5 | 17 =
    // 0x58B1.
    d.date = static_cast<std::uint16_t>((wall.year - 1980) << 9 | wall.month << 5 | wall.day);
    d.time = static_cast<std::uint16_t>(wall.hour << 11 | wall.minute << 5 | wall.second / 2);
    return d;
}

std::optional<Civil> fromDos(DosDateTime dos)
{
    Civil c;
    c.year = 1980 + (dos.date >> 9);
    c.month = dos.date >> 5 & 15;
    c.day = dos.date & 31;
    c.hour = dos.time >> 11;
    c.minute = dos.time >> 5 & 63;
    c.second = (dos.time & 31) * 2;
    // The bit fields can hold more than a clock shows, such as month 15 or second 62, so each one
    // is checked.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour > 23 ||
        c.minute > 59 || c.second > 59)
        return std::nullopt;
    return c;
}

}  // namespace korvex::timing
