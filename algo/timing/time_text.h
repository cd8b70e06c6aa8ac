// The strict readers of what the timing items take as text: decimal
// numbers with a fraction ("87.5", "345600.25"), quantities with a unit
// ("20ms", "1.5us", "50Hz") and ISO 8601 dates and times
// ("2022-11-27T00:00:00Z", "2024-03-31 03:30:00+02:00",
// "2022-11-27 08:00 Asia/Shanghai"). Each takes the whole text or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "algo/timing/time_scales.h"

namespace korvex::timing {

// A non-negative decimal: `digits` / 10^`scale`, at most 18 significant
// digits and 18 after the point.
struct Decimal {
    std::uint64_t digits = 0;
    int scale = 0;
    double value() const;
    // Rounded to nanoseconds (for seconds); empty beyond 2^63 ns.
    std::optional<std::int64_t> nanos() const;
};
std::optional<Decimal> parseDecimal(std::string_view text);

// A period or a frequency: "20ms", "1.5 us", "2s", "50Hz", "1.2kHz", "8MHz".
struct PeriodOrFrequency {
    Decimal number;
    bool frequency = false;
    int exponent = 0;  // of ten: ms -3, us -6, ns -9, kHz 3, MHz 6
    double seconds() const;
};
std::optional<PeriodOrFrequency> parsePeriodOrFrequency(std::string_view text);

// An ISO 8601 date and time: "YYYY-MM-DD", 'T' or a space, "hh:mm" or
// "hh:mm:ss" with an optional fraction of up to 9 digits, then nothing,
// "Z", an offset (+08:00, +0800, +08, -05:30) or a space and a zone name.
// Second 60 is taken (a leap second, checked later against the table).
struct DateTimeText {
    Civil civil;
    enum class Zone { None, Utc, Offset, Name } zone = Zone::None;
    int offsetSeconds = 0;
    std::string zoneName;
};
std::optional<DateTimeText> parseDateTime(std::string_view text);

}  // namespace korvex::timing
