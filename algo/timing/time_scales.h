// Time scales of satellite navigation and of device clocks, one instant in
// each: UTC with its leap seconds, TAI, GPS time (IS-GPS-200), BeiDou time
// (BDS-SIS-ICD), Galileo system time (Galileo OS SIS ICD), Unix time, NTP
// timestamps (RFC 5905), Windows FILETIME and MS-DOS date and time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace korvex::timing {

// Proleptic Gregorian calendar: days since 1970-01-01 and back.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
void civilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);
int daysInMonth(std::int64_t year, int month);

// A date and time of day on some scale, with nanoseconds.
struct Civil {
    std::int64_t year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::uint32_t nanos = 0;
};
// Seconds since 1970-01-01 00:00:00 of the same scale (second 60 counts as
// the next day's first second).
std::int64_t civilToSeconds(const Civil& c);
Civil secondsToCivil(std::int64_t seconds, std::uint32_t nanos);

// One leap-second table entry: from UTC `posix` on, TAI - UTC is `taiMinusUtc`.
struct LeapEntry {
    std::int64_t posix;
    int taiMinusUtc;
};
// The IERS list (Bulletin C), from 1972-01-01 (10 s) to the last leap
// second, inserted at the end of 2016-12-31 (37 s from 2017-01-01).
std::span<const LeapEntry> leapTable();
// The last entry's date, and the end of the span over which the table is
// known to be complete: IERS Bulletin C 69 (January 2025) announced no leap
// second at the end of June 2025, so UTC - TAI stays -37 s to 2025-12-31.
inline constexpr std::string_view kLeapTableDate = "2017-01-01";
inline constexpr std::string_view kLeapTableCheckedTo = "2025-12-31 (IERS Bulletin C 69)";
inline constexpr std::int64_t kLeapTableKnownUntil = 1767225600;  // 2026-01-01 00:00:00 UTC

// Epochs and offsets, as the documents define them.
inline constexpr std::int64_t kGpsEpochPosix = 315964800;           // 1980-01-06 00:00:00 UTC
inline constexpr int kTaiMinusGps = 19;                             // GPS time = TAI - 19 s
inline constexpr std::int64_t kBdtEpochPosix = 1136073600;          // 2006-01-01 00:00:00 UTC
inline constexpr int kTaiMinusBdt = 33;                             // BDT = TAI - 33 s = GPS - 14 s
inline constexpr std::int64_t kBdtWeekInGps = 1356;                 // BDT week 0 = GPS week 1356
inline constexpr std::int64_t kGstWeekInGps = 1024;                 // GST = GPS time, week 0 = GPS week 1024
inline constexpr std::int64_t kNtpEraSeconds = 4294967296;          // 2^32 s; era 1 from 2036-02-07 06:28:16 UTC
inline constexpr std::int64_t kNtpEpochToPosix = 2208988800;        // 1900-01-01 to 1970-01-01
inline constexpr std::int64_t kFiletimeEpochToPosix = 11644473600;  // 1601-01-01 to 1970-01-01
inline constexpr std::int64_t kSecondsPerWeek = 604800;

// An instant: seconds on the TAI scale counted so that they equal Unix
// seconds + (TAI - UTC), and the nanoseconds within the second. Before
// 1972 TAI - UTC was not a whole number of seconds; 10 s is taken there.
struct Instant {
    std::int64_t tai = 0;
    std::uint32_t nanos = 0;
};

// TAI - UTC at UTC `posix` (10 before 1972).
int taiMinusUtcAt(std::int64_t posix);
// The UTC second `posix` (second 60 of a day when `leapSecond`: `posix` is
// then that day's 23:59:59 + 1); empty when no leap second ends that day.
std::optional<Instant> fromUtc(std::int64_t posix, std::uint32_t nanos, bool leapSecond);
// UTC of an instant: Unix seconds and whether it is a leap second (Unix
// seconds are then those of 23:59:59 of its day).
struct Utc {
    std::int64_t posix = 0;
    std::uint32_t nanos = 0;
    bool leapSecond = false;
};
Utc toUtc(const Instant& t);

// Seconds since the GPS epoch on the GPS scale (BDT, GST likewise).
inline std::int64_t gpsSeconds(const Instant& t)
{
    return t.tai - kTaiMinusGps - kGpsEpochPosix;
}
inline Instant fromGpsSeconds(std::int64_t s, std::uint32_t nanos)
{
    return {s + kTaiMinusGps + kGpsEpochPosix, nanos};
}
inline std::int64_t bdtSeconds(const Instant& t)
{
    return t.tai - kTaiMinusBdt - kBdtEpochPosix;
}
inline Instant fromBdtSeconds(std::int64_t s, std::uint32_t nanos)
{
    return {s + kTaiMinusBdt + kBdtEpochPosix, nanos};
}

// Floor division and the remainder that goes with it (0 <= r < d).
std::int64_t floorDiv(std::int64_t a, std::int64_t d);
std::int64_t floorMod(std::int64_t a, std::int64_t d);

// The full GPS week of a 10-bit week number: the first week w with
// w % 1024 == week10 that does not begin before `referenceWeek` begins.
std::int64_t resolveWeek10(std::int64_t week10, std::int64_t referenceWeek);

// MS-DOS date and time words of a wall-clock time (years 1980 to 2107,
// seconds in steps of 2, rounded down); empty outside those years.
struct DosDateTime {
    std::uint16_t date = 0, time = 0;
};
std::optional<DosDateTime> toDos(const Civil& wall);
// Back to a wall-clock time; empty when a field is out of its range.
std::optional<Civil> fromDos(DosDateTime dos);

}  // namespace korvex::timing
