/*
 * Interprets raw bytes as ordered integers, calendar times, packed decimal digits and LEB128
 * numbers. Reading, writing and naming a byte order all go through sourceIndex, so the three agree
 * with one another. fileTimeText reduces its count to seconds and hands them to utcText, which
 * takes the date from civilFromDays. Both LEB128 readers share one loop that differs only in its
 * handling of the sign.
 */
#include "algo/numbers/readings.h"

#include <cstdio>

namespace korvex::numbers {
namespace {

// Gives the place on the wire of value byte i, counted from the most significant. The two swapped
// orders need an even n, otherwise the index leaves the buffer. With n = 4, bytes 0 to 3 go to 2,
// 3, 0, 1 when word swapped and to 1, 0, 3, 2 when byte swapped.
std::size_t sourceIndex(std::size_t i, std::size_t n, ByteOrder order)
{
    switch (order) {
    case ByteOrder::Big:
        return i;
    case ByteOrder::Little:
        return n - 1 - i;
    case ByteOrder::WordSwapped:
        return 2 * (n / 2 - 1 - i / 2) + i % 2;
    case ByteOrder::ByteSwapped:
        return i ^ 1U;
    }
    return i;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (the era method:
// 400-year cycles of 146097 days).
Civil civilFromDays(std::int64_t z)
{
    // Moves day 0 to 0000-03-01. Years then start in March, so the leap day comes last and does
    // not disturb the month arithmetic.
    z += 719468;
    // Division truncates towards zero, so negative days are lowered first to obtain the floor.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    // Day 0 yields y = 1969 and m = 1, which is 1970-01-01.
    return {m <= 2 ? y + 1 : y, m, d};
}

}  // namespace

std::string orderLetters(ByteOrder order, std::size_t n)
{
    // sourceIndex maps a value byte to its place on the wire; the name
    // lists, for each place on the wire, the value byte found there.
    std::string wire(n, '?');
    // For n = 4 the names are "abcd" big, "dcba" little, "cdab" word swapped and "badc" byte
    // swapped.
    for (std::size_t i = 0; i < n; ++i)
        wire[sourceIndex(i, n, order)] = static_cast<char>('a' + i);
    return wire;
}

// n may be at most 8; further bytes would push the leading ones out of v.
std::uint64_t readOrdered(const std::uint8_t* bytes, std::size_t n, ByteOrder order)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = (v << 8) | bytes[sourceIndex(i, n, order)];
    return v;
}

void writeOrdered(std::uint64_t value, std::uint8_t* bytes, std::size_t n, ByteOrder order)
{
    // Stores the low n bytes of value. n must not exceed 8, as a shift of 64 or more is undefined.
    for (std::size_t i = 0; i < n; ++i)
        bytes[sourceIndex(i, n, order)] = static_cast<std::uint8_t>(value >> (8 * (n - 1 - i)));
}

std::optional<std::string> utcText(std::int64_t seconds)
{
    // Years 1 to 9999 only: 0001-01-01 00:00:00 to 9999-12-31 23:59:59.
    if (seconds < -62135596800LL || seconds > 253402300799LL)
        return std::nullopt;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // The remainder of a negative count is negative. Second -1 becomes day -1 with 86399 seconds,
    // that is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const Civil c = civilFromDays(days);
    if (c.year < 1 || c.year > 9999)
        return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(c.year), c.month,
                  c.day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return std::string(buf);
}

std::optional<std::string> fileTimeText(std::uint64_t ticks)
{
    // 11644473600 seconds from 1601-01-01 to 1970-01-01.
    const auto seconds = static_cast<std::int64_t>(ticks / 10000000U) - 11644473600LL;
    std::optional<std::string> text = utcText(seconds);
    if (!text)
        return std::nullopt;
    char frac[16];
    std::snprintf(frac, sizeof frac, ".%07u", static_cast<unsigned>(ticks % 10000000U));
    return *text + frac;
}

std::optional<std::string> dosTimeText(std::uint16_t time, std::uint16_t date)
{
    // Seven bits of year reach from 1980 to 2107. A zero date has month 0 and is refused below.
    const unsigned year = 1980U + (date >> 9), month = (date >> 5) & 15U, day = date & 31U;
    // Seconds are stored halved, so the field values 30 and 31 give 60 and 62 and are refused.
    const unsigned hour = time >> 11, minute = (time >> 5) & 63U, second = 2U * (time & 31U);
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", year, month, day, hour, minute, second);
    return std::string(buf);
}

// Reads the high nibble of each byte first. On failure bad holds the nibble's index from 0: bytes
// 0x12 0x3A give 3.
std::optional<std::string> packedBcd(const std::uint8_t* bytes, std::size_t n, std::size_t& bad)
{
    std::string digits;
    for (std::size_t i = 0; i < 2 * n; ++i) {
        const unsigned nibble = i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 15U;
        if (nibble > 9) {
            bad = i;
            return std::nullopt;
        }
        digits += static_cast<char>('0' + nibble);
    }
    return digits;
}

namespace {

// Seven bits per byte, lowest group first: E5 8E 26 unsigned is 101 + 14 x 128 + 38 x 16384 =
// 624485. On failure value may hold a partial result, so status has to be checked first.
Leb128 readLeb128(const std::uint8_t* bytes, std::size_t n, bool isSigned)
{
    Leb128 r;
    unsigned shift = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned low = bytes[i] & 0x7FU;
        if (shift == 63) {
            // The tenth byte holds bit 63 only (and, signed, its copies).
            const bool fits = isSigned ? (low == 0 || low == 0x7F) : low <= 1;
            if (!fits) {
                r.status = Leb128::Status::TooWide;
                return r;
            }
        } else if (shift > 63) {
            r.status = Leb128::Status::TooWide;
            return r;
        }
        r.value |= std::uint64_t{low} << shift;
        shift += 7;
        if ((bytes[i] & 0x80U) == 0) {
            r.length = i + 1;
            // Bit 6 of the last byte is the sign and is copied upwards: 0x7F alone becomes -1.
            // After ten bytes shift is 70, so there is nothing left to fill and the shift would be
            // undefined.
            if (isSigned && shift < 64 && (low & 0x40U) != 0)
                r.value |= ~std::uint64_t{0} << shift;
            return r;
        }
    }
    // The input ended while the continuation bit was still set, or n was 0.
    r.status = Leb128::Status::Unterminated;
    return r;
}

}  // namespace

Leb128 readUleb128(const std::uint8_t* bytes, std::size_t n)
{
    return readLeb128(bytes, n, false);
}

Leb128 readSleb128(const std::uint8_t* bytes, std::size_t n)
{
    return readLeb128(bytes, n, true);
}

}  // namespace korvex::numbers
