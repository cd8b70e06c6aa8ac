/*
 * Parses decimal numbers, periods or frequencies with a unit, and date-times with an optional
 * zone. Each parser trims the text, reads it from left to right and returns an empty optional at
 * the first thing it does not accept, so no partial result gets out. The small helpers share a
 * cursor that moves only when they succeed. Decimals stay as integer digits plus a scale, which
 * lets nanos() work without floating point.
 */
#include "algo/timing/time_text.h"

#include <cmath>

namespace korvex::timing {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Exactly `n` digits at `pos`, advancing it.
std::optional<int> fixedDigits(std::string_view s, std::size_t& pos, std::size_t n)
{
    // pos must not exceed s.size(), or this unsigned difference wraps.
    if (s.size() - pos < n)
        return std::nullopt;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isDigit(s[pos + i]))
            return std::nullopt;
        v = v * 10 + (s[pos + i] - '0');
    }
    pos += n;
    return v;
}

bool expect(std::string_view s, std::size_t& pos, char c)
{
    // A mismatch leaves pos alone, so a caller can try one separator after another or treat it as
    // optional.
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool zoneNameChar(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '_' || c == '-' ||
           c == '+';
}

}  // namespace

double Decimal::value() const
{
    return static_cast<double>(digits) / std::pow(10.0, scale);
}

std::optional<std::int64_t> Decimal::nanos() const
{
    // 18 digits, the most parseDecimal takes, times 10^9 overflow 64 bits but fit in 128.
    unsigned __int128 v = digits;
    int s = scale;
    for (; s < 9; ++s)
        v *= 10;
    for (; s > 9; --s)
        v = (v + (s == 10 ? 5 : 0)) / 10;
    if (v > static_cast<unsigned __int128>(INT64_MAX))
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<Decimal> parseDecimal(std::string_view text)
{
    const std::string_view s = trimmed(text);
    Decimal d;
    int significant = 0;
    bool point = false, any = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A point needs a digit before it, so ".5" is refused; a second point falls through to the
        // digit test and fails there.
        if (c == '.' && !point && any) {
            point = true;
            if (i + 1 == s.size())
                return std::nullopt;  // "12." is not taken
            continue;
        }
        if (!isDigit(c))
            return std::nullopt;
        any = true;
        // Leading zeros do not count as significant, so "000.5" uses one digit of the 18.
        if (d.digits != 0 || c != '0')
            ++significant;
        // 18 digits fit in 64 bits. The scale has its own limit because zeros after the point add
        // decimals without adding significant digits.
        if (significant > 18 || (point && d.scale == 18))
            return std::nullopt;
        d.digits = d.digits * 10 + static_cast<std::uint64_t>(c - '0');
        if (point)
            ++d.scale;
    }
    if (!any)
        return std::nullopt;
    return d;
}

double PeriodOrFrequency::seconds() const
{
    const double v = number.value() * std::pow(10.0, exponent);
    // v must not be 0 for a frequency; parsePeriodOrFrequency refuses zero. 100 kHz gives 1 /
    // 100000 s.
    return frequency ? 1.0 / v : v;
}

std::optional<PeriodOrFrequency> parsePeriodOrFrequency(std::string_view text)
{
    const std::string_view s = trimmed(text);
    std::size_t end = 0;
    // Takes digits and points without judging them: "1.2.3 ms" is split here and refused by
    // parseDecimal.
    while (end < s.size() && (isDigit(s[end]) || s[end] == '.'))
        ++end;
    struct Unit {
        std::string_view name;
        bool frequency;
        int exponent;
    };
    static constexpr Unit kUnits[] = {{"s", false, 0},  {"ms", false, -3}, {"us", false, -6}, {"ns", false, -9},
                                      {"Hz", true, 0},  {"kHz", true, 3},  {"MHz", true, 6},  {"hz", true, 0},
                                      {"khz", true, 3}, {"mhz", true, 6}};
    // A bare number leaves an empty unit, which matches no entry and is refused.
    const std::string_view unit = trimmed(s.substr(end));
    for (const Unit& u : kUnits) {
        if (u.name != unit)
            continue;
        const std::optional<Decimal> number = parseDecimal(s.substr(0, end));
        if (!number || number->digits == 0)
            return std::nullopt;
        return PeriodOrFrequency{*number, u.frequency, u.exponent};
    }
    return std::nullopt;
}

std::optional<DateTimeText> parseDateTime(std::string_view text)
{
    const std::string_view s = trimmed(text);
    DateTimeText out;
    Civil& c = out.civil;
    std::size_t pos = 0;
    std::optional<int> year, month, day, hour, minute;
    // The order of the || terms is the order of reading, since each call advances pos for the
    // next.
    if (!(year = fixedDigits(s, pos, 4)) || !expect(s, pos, '-') || !(month = fixedDigits(s, pos, 2)) ||
        !expect(s, pos, '-') || !(day = fixedDigits(s, pos, 2)))
        return std::nullopt;
    if (!expect(s, pos, 'T') && !expect(s, pos, ' '))
        return std::nullopt;
    if (!(hour = fixedDigits(s, pos, 2)) || !expect(s, pos, ':') || !(minute = fixedDigits(s, pos, 2)))
        return std::nullopt;
    c.year = *year;
    c.month = *month;
    c.day = *day;
    c.hour = *hour;
    c.minute = *minute;
    if (expect(s, pos, ':')) {
        const std::optional<int> second = fixedDigits(s, pos, 2);
        if (!second)
            return std::nullopt;
        c.second = *second;
        if (expect(s, pos, '.') || expect(s, pos, ',')) {
            int n = 0;
            std::uint32_t frac = 0;
            while (pos < s.size() && isDigit(s[pos])) {
                // A tenth fraction digit is refused, not rounded; nine digits fit in 32 bits.
                if (++n > 9)
                    return std::nullopt;
                frac = frac * 10 + static_cast<std::uint32_t>(s[pos++] - '0');
            }
            if (n == 0)
                return std::nullopt;
            // Pads to nanoseconds: ".5" has n = 1 and becomes 500000000.
            for (; n < 9; ++n)
                frac *= 10;
            c.nanos = frac;
        }
    }
    // The month test must come before daysInMonth, which indexes a table with it. Second 60 passes
    // only at 23:59; whether a leap second ended that day is not checked here.
    if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > daysInMonth(c.year, c.month) || c.hour > 23 ||
        c.minute > 59 || c.second > 60 || (c.second == 60 && (c.hour != 23 || c.minute != 59)))
        return std::nullopt;
    if (pos == s.size())
        return out;
    if (s[pos] == 'Z' && pos + 1 == s.size()) {
        out.zone = DateTimeText::Zone::Utc;
        return out;
    }
    if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos++] == '-' ? -1 : 1;
        const std::optional<int> hh = fixedDigits(s, pos, 2);
        std::optional<int> mm = 0;
        if (!hh)
            return std::nullopt;
        if (pos < s.size()) {
            // The result is ignored on purpose, which makes the colon optional: "+05:30", "+0530"
            // and "+05" pass, while "+05:" fails on the missing digits.
            expect(s, pos, ':');
            mm = fixedDigits(s, pos, 2);
        }
        if (!mm || pos != s.size() || *hh > 18 || *mm > 59)
            return std::nullopt;
        out.zone = DateTimeText::Zone::Offset;
        // The sign covers hours and minutes together: "-03:30" gives -12600.
        out.offsetSeconds = sign * (*hh * 3600 + *mm * 60);
        return out;
    }
    if (s[pos] != ' ')
        return std::nullopt;
    const std::string_view name = trimmed(s.substr(pos));
    if (name.empty() || name.size() > 64)
        return std::nullopt;
    // Checks the characters only; a name that no zone database knows still passes.
    for (char ch : name)
        if (!zoneNameChar(ch))
            return std::nullopt;
    // The comparison is case-sensitive, so "utc" is returned as a zone name.
    if (name == "Z" || name == "UTC") {
        out.zone = DateTimeText::Zone::Utc;
        return out;
    }
    out.zone = DateTimeText::Zone::Name;
    out.zoneName = std::string(name);
    return out;
}

}  // namespace korvex::timing
