// 时间换算: one instant read on one scale and shown on all of them, with
// the leap-second count used and the date of the table it came from.
#include <optional>
#include <string>
#include <vector>

#include "algo/timing/time_scales.h"
#include "algo/timing/time_text.h"
#include "items/timing/timing_fields.h"
#include "items/timing/timing_items.h"
#include "platform/time_zone.h"
#include "text/hex_text.h"
#include "text/number.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

using namespace timing;

// Years 1 to 9999, the span ISO 8601 dates are written in without an
// expanded year.
constexpr std::int64_t kFirstPosix = -62135596800;           // 0001-01-01 00:00:00
// The end is exclusive: the range checks refuse posix >= this value, so 253402300799, 9999-12-31
// 23:59:59, is the last second taken.
constexpr std::int64_t kEndPosix = 253402300800;             // 10000-01-01 00:00:00
// Stands in when the reference date field is left empty for gps-week10. The day starts GPS week
// 2048 = 2 * 1024, so the ten-bit count is at 0 there.
constexpr std::int64_t kDefaultReferencePosix = 1554595200;  // 2019-04-07, the second week rollover

// One unit of 0x80 or above refuses the whole text, surrogates included. An empty text gives an
// empty string and not nullopt, and the week reference below tells those two apart.
std::optional<std::string> asciiOf(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x80)
            return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

// The words of a text split at blanks.
std::vector<std::string> words(const std::string& s)
{
    // Runs of blanks count as one separator and blanks at either end are dropped, so no empty word
    // is returned and a blank text gives an empty vector.
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!w.empty())
                out.push_back(std::move(w));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected in it.
            w.clear();
        } else {
            w += c;
        }
    }
    // The last word has no blank after it to push it inside the loop.
    if (!w.empty())
        out.push_back(std::move(w));
    return out;
}

// The part after the decimal point with its trailing zeros cut: 500000000 gives ".5", 1000 gives
// ".000001" and 0 gives no point at all. nanos has to be below 10^9, or the nine-digit field grows
// and the value reads wrong.
std::u16string fraction(std::uint32_t nanos)
{
    if (nanos == 0)
        return u"";
    std::u16string f = formatAscii(".%09u", static_cast<unsigned>(nanos));
    // Ends before the point is reached, because nanos is not 0 here and so one of the digits is
    // not '0'.
    while (f.back() == u'0')
        f.pop_back();
    return f;
}

// For a leap second the caller passes the civil time of 23:59:59 with the flag set, and only the
// printed second becomes 60; the other parts are those of the second before it.
std::u16string civilText(const Civil& c, bool leapSecond = false)
{
    return formatAscii("%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(c.year), c.month, c.day, c.hour,
                       c.minute, leapSecond ? 60 : c.second) +
           fraction(c.nanos);
}

// The sign is split off first because hours and minutes come from the magnitude: -1800 gives
// "-00:30", where the hour alone could not carry the minus.
std::u16string offsetText(std::int32_t seconds)
{
    const char sign = seconds < 0 ? '-' : '+';
    const std::int32_t a = seconds < 0 ? -seconds : seconds;
    std::u16string t = formatAscii("%c%02d:%02d", sign, a / 3600, a / 60 % 60);
    // Old local mean times have offsets that are not whole minutes: 29143 s gives "+08:05:43".
    if (a % 60 != 0)
        t += formatAscii(":%02d", a % 60);
    return t;
}

// Widens char by char without decoding, so it holds for ASCII only; UTF-8 text would come out as
// wrong units.
std::u16string ascii16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// A week and the seconds into it, "2238 345600", "2238 345600.5" or
// "2238 345600000ms" (the millisecond time of week receivers report).
struct WeekAndSeconds {
    std::int64_t week = 0;
    std::int64_t nanos = 0;  // into the week
};
// Needs exactly two words and gives nullopt for anything else, leaving the refusal to the caller,
// who knows the scale. "2238 345600.5" gives week 2238 and 345600500000000 ns.
std::optional<WeekAndSeconds> parseWeek(const std::string& text, std::int64_t maxWeek)
{
    const std::vector<std::string> w = words(text);
    if (w.size() != 2)
        return std::nullopt;
    const std::optional<std::uint64_t> week = parseUnsigned(std::string_view(w[0]));
    // Compared while still unsigned, so a huge number cannot turn negative in the cast and pass.
    if (!week || *week > static_cast<std::uint64_t>(maxWeek))
        return std::nullopt;
    const std::string& tow = w[1];
    std::optional<std::int64_t> nanos;
    // The size test keeps a bare "ms" with no digits out of this branch.
    if (tow.size() > 2 && tow.compare(tow.size() - 2, 2, "ms") == 0) {
        const std::optional<std::uint64_t> ms = parseUnsigned(std::string_view(tow).substr(0, tow.size() - 2));
        // The limit is checked before the multiplication: below 604800000 ms the product stays
        // under 6.048 * 10^14 ns and cannot overflow.
        if (ms && *ms < 1000ULL * kSecondsPerWeek)
            nanos = static_cast<std::int64_t>(*ms) * 1000000;
    } else if (const std::optional<Decimal> d = parseDecimal(tow)) {
        nanos = d->nanos();
    }
    // A full week is refused and not carried into the next one, so the seconds stay below 604800.
    if (!nanos || *nanos >= kSecondsPerWeek * 1000000000LL)
        return std::nullopt;
    return WeekAndSeconds{static_cast<std::int64_t>(*week), *nanos};
}

// What read() hands to calcTimeConvert. Each note is appended to the output as it stands, so it
// must bring its own line end.
struct Reading {
    Instant t;
    std::vector<std::u16string> notes;  // how the input was taken
    std::u16string dosZone;             // the zone DOS wall time is in ("" for UTC)
};

// The UTC seconds of a wall-clock time in a zone: the offsets in force a
// day before and a day after are the candidates (no zone changes twice in
// two days); none fits in a gap, both in an overlap.
enum class LocalFit { One, Twice, Gap };
// On One and Twice, posix is the earlier fit and other the offset at the later one; on Gap neither
// is written. A zone for which no offset can be had also ends as Gap, since both probes are
// skipped.
LocalFit localToPosix(const std::string& zone, std::int64_t wall, std::int64_t& posix, std::int32_t& other)
{
    std::vector<std::int64_t> fits;
    // wall is used here as if it were UTC. Zone offsets are well under a day, so the probes still
    // lie on either side of the true instant.
    for (std::int64_t probe : {wall - 86400, wall + 86400}) {
        const std::optional<platform::ZoneOffset> o = platform::zoneOffsetAt(zone, probe);
        if (!o)
            continue;
        const std::int64_t candidate = wall - o->total;
        const std::optional<platform::ZoneOffset> at = platform::zoneOffsetAt(zone, candidate);
        // A candidate counts only if its offset is really in force there. Going from -05:00 to
        // -04:00 at 02:00, wall time 02:30 gives 07:30 UTC and 06:30 UTC, where the offsets are
        // -04:00 and -05:00, so both fail. Away from a change both probes give the same candidate,
        // which is kept once.
        if (at && at->total == o->total && (fits.empty() || fits.front() != candidate))
            fits.push_back(candidate);
    }
    if (fits.empty())
        return LocalFit::Gap;
    // With one fit, front and back are the same element, so min and max work for both cases. When
    // clocks go back from -04:00 to -05:00, wall time 01:30 gives 05:30 UTC as posix and -18000 as
    // other.
    posix = std::min(fits.front(), fits.back());
    other = static_cast<std::int32_t>(wall - std::max(fits.front(), fits.back()));
    return fits.size() == 1 ? LocalFit::One : LocalFit::Twice;
}

// The order must match enum Scale: calcTimeConvert casts the index of the matching name straight
// to a Scale.
constexpr std::u16string_view kScaleNames[] = {u"utc", u"unix", u"unix-ms", u"unix-us", u"gps",      u"gps-week10",
                                               u"bdt", u"gst",  u"tai",     u"ntp",     u"filetime", u"dos"};
// Local comes after the named scales and has no entry in kScaleNames; it means the scale field
// held a zone name.
enum Scale { UtcScale, Unix, UnixMs, UnixUs, Gps, GpsWeek10, Bdt, Gst, Tai, Ntp, Filetime, Dos, Local };

// Turns the typed text into an instant on the TAI axis. A failed read has already been refused
// through r_, so callers only pass the failure on.
class Converter {
public:
    // Both are held by reference and must outlive the converter; calcTimeConvert keeps all three
    // on its stack.
    Converter(Workbench& wb, FieldReader& r) : wb_(wb), r_(r) {}

    // zone is used for Local only and showZone for Dos only. After nullopt the caller returns the
    // reader's refusal().
    std::optional<Reading> read(Scale scale, const std::string& zone, const std::string& showZone);

private:
    // The callers in this class drop the returned Outcome, since they return an optional; the
    // outcome is fetched later with r.refusal().
    Outcome refuseInstant(std::u16string_view takes)
    {
        return r_.refuse(Field::InputA, fields::kInstant, takes, typedAsGot(wb_.field(Field::InputA)));
    }
    std::optional<Instant> wallToInstant(const DateTimeText& d, const std::string& zone, Reading& out);

    Workbench& wb_;
    FieldReader& r_;
};

// Shared by typed local times and DOS words. A time that occurs twice is accepted with a note
// naming the second offset, while one in a gap is refused.
std::optional<Instant> Converter::wallToInstant(const DateTimeText& d, const std::string& zone, Reading& out)
{
    const std::int64_t wall = civilToSeconds(d.civil);
    std::int64_t posix = 0;
    std::int32_t other = 0;
    switch (localToPosix(zone, wall, posix, other)) {
    case LocalFit::Gap:
        refuseInstant(ascii16("a local time that exists in " + zone + " (clocks were put forward over it)"));
        return std::nullopt;
    case LocalFit::Twice:
        out.notes.push_back(ascii16("local time " + zone + ": the time occurs twice, the first taken; ") +
                            u"the second is at offset " + offsetText(other) + u"\r\n");
        break;
    case LocalFit::One:
        break;
    }
    // The fraction is carried over unchanged because TAI and UTC differ by whole seconds here.
    return Instant{posix + taiMinusUtcAt(posix), d.civil.nanos};
}

// Each case parses its own notation, refuses what it cannot take and ends with a TAI instant. The
// limits on week and era are loose, so the caller still checks the year range on the result.
std::optional<Reading> Converter::read(Scale scale, const std::string& zone, const std::string& showZone)
{
    Reading out;
    const std::optional<std::string> typed = asciiOf(wb_.field(Field::InputA));
    if (!typed) {
        refuseInstant(u"ASCII text");
        return std::nullopt;
    }
    const std::string& s = *typed;
    switch (scale) {
    case UtcScale:
    case Local:
    case Tai: {
        std::optional<DateTimeText> d = parseDateTime(s);
        if (!d) {
            refuseInstant(u"a date and time YYYY-MM-DD hh:mm:ss, then Z, an offset or a zone name");
            return std::nullopt;
        }
        // Refuses three things: a zone in the text when the scale field already fixes one, second
        // 60 at an offset or in a named zone, and second 60 in TAI, which has no leap seconds.
        if ((scale != UtcScale && d->zone != DateTimeText::Zone::None) ||
            (d->civil.second == 60 && d->zone != DateTimeText::Zone::None && d->zone != DateTimeText::Zone::Utc) ||
            (scale == Tai && d->civil.second == 60)) {
            refuseInstant(scale == UtcScale ? u"second 60 only in UTC" : u"a date and time without offset or zone");
            return std::nullopt;
        }
        if (scale == Tai) {
            // The typed TAI digits are the axis itself, so the leap-second table is not consulted.
            out.t = Instant{civilToSeconds(d->civil), d->civil.nanos};
            return out;
        }
        // Puts the zone from the scale field where a typed zone name would be, so both forms share
        // the path below.
        if (scale == Local) {
            d->zone = DateTimeText::Zone::Name;
            d->zoneName = zone;
        }
        if (d->zone == DateTimeText::Zone::Name) {
            const std::optional<std::string> name = platform::zoneName(d->zoneName);
            if (!name) {
                refuseInstant(u"a zone name of the zone data, e.g. Asia/Shanghai");
                return std::nullopt;
            }
            const std::optional<Instant> t = wallToInstant(*d, *name, out);
            if (!t)
                return std::nullopt;
            out.t = *t;
            return out;
        }
        // 08:00:00 at +08:00 becomes 00:00:00 UTC: the offset is what local time is ahead by, so
        // it is subtracted.
        const std::int64_t posix = civilToSeconds(d->civil) - d->offsetSeconds;
        if (d->civil.second == 60) {
            // With the leap flag set, an empty result means no leap second was inserted there,
            // which is an input error and has to be tested.
            const std::optional<Instant> t = fromUtc(posix, d->civil.nanos, true);
            if (!t) {
                refuseInstant(u"second 60 only where a leap second was inserted");
                return std::nullopt;
            }
            out.t = *t;
            return out;
        }
        // Dereferenced without a test, here and in the cases below: this relies on fromUtc giving
        // a value whenever the leap flag is false.
        out.t = *fromUtc(posix, d->civil.nanos, false);
        return out;
    }
    case Unix:
    case UnixMs:
    case UnixUs: {
        const std::optional<std::int64_t> v = parseSigned(std::string_view(s));
        if (!v) {
            refuseInstant(u"a whole number, may be negative");
            return std::nullopt;
        }
        const std::int64_t per = scale == Unix ? 1 : scale == UnixMs ? 1000 : 1000000;
        // Floor division keeps the fraction positive for times before 1970: -1 ms gives posix -1
        // and 999000000 ns, where plain division would give second 0 and a negative rest.
        const std::int64_t posix = floorDiv(*v, per);
        const auto nanos = static_cast<std::uint32_t>(floorMod(*v, per) * (1000000000 / per));
        // Checked before fromUtc, since any int64 can be typed and adding the TAI offset near its
        // end would overflow.
        if (posix < kFirstPosix || posix >= kEndPosix) {
            refuseInstant(u"a time from year 1 to 9999");
            return std::nullopt;
        }
        out.t = *fromUtc(posix, nanos, false);
        return out;
    }
    case Gps:
    case GpsWeek10:
    case Bdt:
    case Gst: {
        // The cap of 500000 keeps the later products far from overflow but reaches past year 9999;
        // the check in calcTimeConvert catches the rest.
        const std::optional<WeekAndSeconds> w = parseWeek(s, scale == GpsWeek10 ? 1023 : 500000);
        if (!w) {
            refuseInstant(scale == GpsWeek10 ? u"week 0 to 1023, a space, then seconds into the week (or ms)"
                                             : u"a week, a space, then seconds into the week (or ms)");
            return std::nullopt;
        }
        std::int64_t week = w->week;
        if (scale == GpsWeek10) {
            const std::optional<std::string> ref = asciiOf(wb_.field(Field::InputD));
            std::int64_t refPosix = kDefaultReferencePosix;
            // Three cases: a typed date is parsed, an empty field keeps the default, and text that
            // is not ASCII is refused in the last branch.
            if (ref && !ref->empty()) {
                // The field holds a date alone, so midnight is added to make it a date and time
                // for the parser.
                const std::optional<DateTimeText> d = parseDateTime(*ref + " 00:00");
                if (!d || d->civil.year < 1980) {
                    r_.refuse(Field::InputD, fields::kWeekReference, u"a date YYYY-MM-DD from 1980 on",
                              typedAsGot(wb_.field(Field::InputD)));
                    return std::nullopt;
                }
                refPosix = civilToSeconds(d->civil);
            } else if (!ref) {
                r_.refuse(Field::InputD, fields::kWeekReference, u"a date YYYY-MM-DD from 1980 on",
                          typedAsGot(wb_.field(Field::InputD)));
                return std::nullopt;
            }
            // The default reference gives (1554595200 - 315964800) / 604800 = 2048.
            const std::int64_t refWeek = floorDiv(refPosix - kGpsEpochPosix, kSecondsPerWeek);
            week = resolveWeek10(w->week, refWeek);
            // The choice of rollover rests on the reference date, so the note shows both weeks.
            // Week 5 with reference week 2048 is taken as 2053 = 2048 + 5.
            out.notes.push_back(formatAscii("gps week %lld mod 1024 taken as week %lld (not before the reference "
                                            "week %lld)\r\n",
                                            static_cast<long long>(w->week), static_cast<long long>(week),
                                            static_cast<long long>(refWeek)));
        }
        // Galileo weeks start at the same instants as GPS weeks, so shifting the week number is
        // enough and the time of week stays.
        if (scale == Gst)
            week += kGstWeekInGps;
        const std::int64_t seconds = week * kSecondsPerWeek + w->nanos / 1000000000;
        const auto nanos = static_cast<std::uint32_t>(w->nanos % 1000000000);
        // BDT has its own epoch and offset to TAI. GST, once shifted, goes through the GPS
        // conversion.
        out.t = scale == Bdt ? fromBdtSeconds(seconds, nanos) : fromGpsSeconds(seconds, nanos);
        return out;
    }
    case Ntp: {
        // "0x" and more than 8 hex digits: the 64-bit timestamp (seconds,
        // fraction of 2^32); otherwise the seconds, with a decimal fraction.
        // A second word is the era (RFC 5905, 2^32 s each).
        const std::vector<std::string> w = words(s);
        // Starts at 0 so that a single word means era 0. A second word replaces it, and one that
        // does not parse leaves it empty and is refused.
        std::optional<std::uint64_t> era = 0;
        if (w.size() == 2)
            era = parseUnsigned(std::string_view(w[1]));
        if (w.empty() || w.size() > 2 || !era || *era > 60) {
            refuseInstant(u"an NTP timestamp (0x and 16 hex digits, or seconds), then an era 0 to 60");
            return std::nullopt;
        }
        std::int64_t seconds = 0, nanos = 0;
        const std::string& v = w[0];
        // "0x" and eight digits are ten characters, so a longer word is the 64-bit form; up to ten
        // characters the hex value is whole seconds.
        if (v.size() > 10 && (v[1] == 'x' || v[1] == 'X')) {
            const std::optional<std::uint64_t> ts = parseUnsigned(std::string_view(v));
            if (!ts) {
                refuseInstant(u"an NTP timestamp (0x and 16 hex digits, or seconds), then an era 0 to 60");
                return std::nullopt;
            }
            seconds = static_cast<std::int64_t>(*ts >> 32);
            // Adding 2^31 before the shift rounds to the nearest nanosecond: 0x80000000 gives
            // 500000000. The largest product is about 4.3 * 10^18 and fits 64 bits.
            nanos = static_cast<std::int64_t>(((*ts & 0xFFFFFFFFULL) * 1000000000ULL + 0x80000000ULL) >> 32);
        } else {
            std::optional<std::int64_t> n;
            if (const std::optional<std::uint64_t> hexOrInt = parseUnsigned(std::string_view(v)))
                n = *hexOrInt <= 0xFFFFFFFFULL
                        ? std::optional<std::int64_t>(static_cast<std::int64_t>(*hexOrInt) * 1000000000)
                        : std::nullopt;
            else if (const std::optional<Decimal> d = parseDecimal(v))
                n = d->nanos();
            if (!n || *n >= kNtpEraSeconds * 1000000000) {
                refuseInstant(u"an NTP timestamp (0x and 16 hex digits, or seconds below 2^32), then an era");
                return std::nullopt;
            }
            seconds = *n / 1000000000;
            nanos = *n % 1000000000;
        }
        // A fraction of 0xFFFFFFFF rounds up to a full 10^9 ns, which has to be carried into the
        // seconds to keep nanos below 10^9.
        if (nanos == 1000000000) {
            nanos = 0;
            ++seconds;
        }
        // Era 1 with 0 seconds gives 4294967296 - 2208988800 = 2085978496, which is 2036-02-07
        // 06:28:16 UTC.
        const std::int64_t posix = seconds + static_cast<std::int64_t>(*era) * kNtpEraSeconds - kNtpEpochToPosix;
        out.t = *fromUtc(posix, static_cast<std::uint32_t>(nanos), false);
        return out;
    }
    case Filetime: {
        const std::optional<std::uint64_t> v = parseUnsigned(std::string_view(s));
        // Divides first and compares unsigned, so the full 64-bit range can be typed and the cast
        // below sees only small values.
        if (!v || *v / 10000000 >= static_cast<std::uint64_t>(kEndPosix + kFiletimeEpochToPosix)) {
            refuseInstant(u"100 ns intervals since 1601-01-01, decimal or 0x hex, to year 9999");
            return std::nullopt;
        }
        const auto posix = static_cast<std::int64_t>(*v / 10000000) - kFiletimeEpochToPosix;
        // The rest is 0 to 9999999 intervals of 100 ns. 116444736000000000 gives posix 0 and no
        // rest.
        out.t = *fromUtc(posix, static_cast<std::uint32_t>(*v % 10000000 * 100), false);
        return out;
    }
    case Dos: {
        const std::vector<std::string> w = words(s);
        std::optional<DosDateTime> dos;
        if (w.size() == 2) {
            const std::optional<std::uint64_t> d = parseUnsigned(std::string_view(w[0]));
            const std::optional<std::uint64_t> t = parseUnsigned(std::string_view(w[1]));
            if (d && t && *d <= 0xFFFF && *t <= 0xFFFF)
                dos = DosDateTime{static_cast<std::uint16_t>(*d), static_cast<std::uint16_t>(*t)};
        } else if (w.size() == 1) {
            // The date is the high word: 0x4E876000 splits into 0x4E87, 2019-04-07, and 0x6000,
            // 12:00:00.
            if (const std::optional<std::uint64_t> v = parseUnsigned(std::string_view(w[0])); v && *v <= 0xFFFFFFFF)
                dos = DosDateTime{static_cast<std::uint16_t>(*v >> 16), static_cast<std::uint16_t>(*v)};
        }
        const std::optional<Civil> wall = dos ? fromDos(*dos) : std::nullopt;
        if (!wall) {
            refuseInstant(u"a DOS date and time word (0xDDDD 0xTTTT), or both as one 32-bit value, a valid date");
            return std::nullopt;
        }
        // A DOS stamp carries no zone, so it is read as wall time in the zone chosen for display,
        // or as UTC if none is chosen.
        if (showZone.empty()) {
            out.t = *fromUtc(civilToSeconds(*wall), 0, false);
            return out;
        }
        // wallToInstant reads only the civil part, so the zone members can stay at their defaults.
        DateTimeText d;
        d.civil = *wall;
        const std::optional<Instant> t = wallToInstant(d, showZone, out);
        if (!t)
            return std::nullopt;
        out.t = *t;
        return out;
    }
    }
    // Each Scale value has a case that returns, so this is reached only by a value outside the
    // enum.
    return std::nullopt;
}

// seconds counts from the epoch of the named scale, and the callers test for times before it
// first. The fraction follows the whole seconds directly, as in "tow 345600.5 s".
std::u16string weekLine(const char* name, std::int64_t seconds, std::uint32_t nanos, const char* sowName)
{
    const std::int64_t week = floorDiv(seconds, kSecondsPerWeek), sow = floorMod(seconds, kSecondsPerWeek);
    return formatAscii("%s: week %lld, %s %lld", name, static_cast<long long>(week), sowName,
                       static_cast<long long>(sow)) +
           fraction(nanos) + u" s";
}

}  // namespace

// Resolves the fields, has the converter make one TAI instant and derives each output line from
// it, so the lines agree whatever scale was typed. The result is replaced only after the last
// possible refusal.
Outcome calcTimeConvert(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::u16string> scaleText, showText;
    std::optional<std::size_t> trace;
    // The fields are read in order and the first failure stops the chain, so its refusal is the
    // one returned. The instant is only checked here; its text is fetched again in read().
    if (!r.text(Field::InputA, fields::kInstant) || !(scaleText = r.text(Field::InputB, fields::kTimeScale)) ||
        !(showText = r.text(Field::InputC, fields::kShowZone)) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)))
        return r.refusal();
    Scale scale = UtcScale;
    std::string zone;
    if (!scaleText->empty()) {
        // Local doubles as "no name matched". The match is exact, so "UTC" in capitals goes on to
        // the zone lookup.
        scale = Local;
        for (std::size_t i = 0; i < std::size(kScaleNames); ++i)
            if (*scaleText == kScaleNames[i])
                scale = static_cast<Scale>(i);
        if (scale == Local) {
            const std::optional<std::string> typed = asciiOf(*scaleText);
            const std::optional<std::string> name = typed ? platform::zoneName(*typed) : std::nullopt;
            if (!name)
                return r.refuse(Field::InputB, fields::kTimeScale,
                                u"utc, unix, unix-ms, unix-us, gps, gps-week10, bdt, gst, tai, ntp, filetime, dos "
                                u"or a zone name such as Asia/Shanghai",
                                typedAsGot(*scaleText));
            zone = *name;
        }
    }
    std::string showZone;
    if (!showText->empty()) {
        const std::optional<std::string> typed = asciiOf(*showText);
        const std::optional<std::string> name = typed ? platform::zoneName(*typed) : std::nullopt;
        if (!name)
            return r.refuse(Field::InputC, fields::kShowZone, u"a zone name of the zone data, e.g. Asia/Shanghai",
                            typedAsGot(*showText));
        showZone = *name;
    }
    Converter conv(wb, r);
    std::optional<Reading> reading = conv.read(scale, zone, showZone);
    if (!reading)
        return r.refusal();
    const Instant t = reading->t;
    const Utc u = toUtc(t);
    // Covers what the parsers let through: GPS week 500000 lies 302400000000 s after its epoch,
    // which is beyond year 9999. It also bounds the products below.
    if (u.posix < kFirstPosix || u.posix >= kEndPosix)
        return r.refuse(Field::InputA, fields::kInstant, u"a time from year 1 to 9999",
                        typedAsGot(wb.field(Field::InputA)));
    // Within a leap second posix stays at 23:59:59 while TAI has moved on by one. For 2016-12-31
    // 23:59:60, 1483228836 - 1483228799 is 37, and less 1 it is the 36 s then in force.
    const int taiUtc = u.leapSecond ? static_cast<int>(t.tai - u.posix - 1) : static_cast<int>(t.tai - u.posix);

    std::u16string text;
    text += u"utc: " + civilText(secondsToCivil(u.posix, u.nanos), u.leapSecond) + u"Z";
    text += u.leapSecond ? u" (a leap second)\r\n" : u"\r\n";
    text += u"tai: " + civilText(secondsToCivil(t.tai, t.nanos)) + formatAscii(" TAI, TAI-UTC %d s\r\n", taiUtc);
    const std::int64_t gps = gpsSeconds(t);
    // The Galileo epoch is later than the GPS one, so this branch needs no gst line.
    if (gps < 0) {
        text += u"gps: before the GPS epoch 1980-01-06 00:00:00 UTC\r\n";
    } else {
        const std::int64_t week = gps / kSecondsPerWeek;
        // iTOW is cut to whole milliseconds: 345600.5 s gives 345600500. With TAI-UTC at 37 s,
        // GPS-UTC is 37 - 19 = 18.
        text += weekLine("gps", gps, t.nanos, "tow") +
                formatAscii(" (iTOW %lld ms), GPS-UTC %d s\r\n",
                            static_cast<long long>((gps % kSecondsPerWeek) * 1000 + t.nanos / 1000000),
                            taiUtc - kTaiMinusGps);
        // Week 2286 gives 238 and rollover 2, since 2 * 1024 + 238 = 2286.
        text += formatAscii("gps week mod 1024: %lld, rollover %lld\r\n", static_cast<long long>(week % 1024),
                            static_cast<long long>(week / 1024));
        const std::int64_t gstWeek = week - kGstWeekInGps;
        if (gstWeek < 0)
            text += u"gst: before the Galileo epoch 1999-08-22 00:00:00 GST\r\n";
        else
            text += weekLine("gst", gps - kGstWeekInGps * kSecondsPerWeek, t.nanos, "tow") +
                    formatAscii(" (12-bit week %lld)\r\n", static_cast<long long>(gstWeek % 4096));
    }
    const std::int64_t bdt = bdtSeconds(t);
    if (bdt < 0)
        text += u"bdt: before the BeiDou epoch 2006-01-01 00:00:00 UTC\r\n";
    else
        text += weekLine("bdt", bdt, t.nanos, "sow") + formatAscii(", BDT-UTC %d s\r\n", taiUtc - kTaiMinusBdt);
    // nanos counts upward even before 1970, so the sums hold there too: posix -1 with 999000000 ns
    // gives -1000 + 999 = -1 ms. Up to year 9999 the microseconds stay near 2.5 * 10^17.
    text += formatAscii("unix: %lld s, %lld ms, %lld us", static_cast<long long>(u.posix),
                        static_cast<long long>(u.posix) * 1000 + u.nanos / 1000000,
                        static_cast<long long>(u.posix) * 1000000 + u.nanos / 1000);
    text += u.leapSecond ? u" (Unix time repeats 23:59:59 over a leap second)\r\n" : u"\r\n";
    // Negative times are shown as their two's complement, so -1 prints as 0xFFFFFFFF. The next
    // branch takes 2147483648 to 4294967295, which fit only unsigned.
    if (u.posix >= INT32_MIN && u.posix <= INT32_MAX)
        text += formatAscii("unix 32-bit: 0x%08X, fits int32 (to 2038-01-19 03:14:07Z)\r\n",
                            static_cast<unsigned>(static_cast<std::uint32_t>(u.posix)));
    else if (u.posix >= 0 && u.posix <= UINT32_MAX)
        text += formatAscii("unix 32-bit: 0x%08X, uint32 only (int32 ends 2038-01-19 03:14:07Z)\r\n",
                            static_cast<unsigned>(u.posix));
    else
        text += u"unix 32-bit: beyond 32 bits\r\n";
    const std::int64_t ntp = u.posix + kNtpEpochToPosix;
    // Rounded down, yet the typed form reads back to the same nanosecond: 1 ns gives fraction 4,
    // which is 0.93 ns and rounds to 1 on input.
    const auto ntpFraction = static_cast<std::uint32_t>((static_cast<std::uint64_t>(u.nanos) << 32) / 1000000000);
    text += formatAscii("ntp: era %lld, 0x%08X.%08X, %lld s of the era\r\n",
                        static_cast<long long>(floorDiv(ntp, kNtpEraSeconds)),
                        static_cast<unsigned>(floorMod(ntp, kNtpEraSeconds)), static_cast<unsigned>(ntpFraction),
                        static_cast<long long>(floorMod(ntp, kNtpEraSeconds)));
    const std::int64_t ft = u.posix + kFiletimeEpochToPosix;
    if (ft < 0)
        text += u"filetime: before 1601-01-01\r\n";
    else {
        // Rounded down to 100 ns. Up to year 9999 the value stays near 2.7 * 10^18, within 64
        // bits.
        const auto v = static_cast<std::uint64_t>(ft) * 10000000 + u.nanos / 100;
        text += formatAscii("filetime: %llu (0x%016llX)\r\n", static_cast<unsigned long long>(v),
                            static_cast<unsigned long long>(v));
    }
    std::int32_t showOffset = 0, showDst = 0;
    if (!showZone.empty()) {
        // If the zone yields no offset, a default ZoneOffset is used, so the conversion goes on
        // without a refusal.
        const platform::ZoneOffset o = platform::zoneOffsetAt(showZone, u.posix).value_or(platform::ZoneOffset{});
        showOffset = o.total;
        showDst = o.dst;
    }
    // Used by both the dos and the local line; without a chosen zone the offset is 0 and it is
    // plain UTC.
    const Civil wall = secondsToCivil(u.posix + showOffset, u.nanos);
    const std::u16string where = showZone.empty() ? u"utc" : ascii16(showZone);
    if (const std::optional<DosDateTime> dos = toDos(wall))
        text +=
            u"dos (" + where +
            formatAscii("): date 0x%04X, time 0x%04X, 32-bit 0x%04X%04X", dos->date, dos->time, dos->date, dos->time) +
            (wall.second % 2 != 0 || wall.nanos != 0 ? u" (2 s steps, rounded down)\r\n" : u"\r\n");
    else
        text += u"dos (" + where + u"): only 1980 to 2107\r\n";
    // The leap flag is passed on, so the leap second at the end of 2016 shows in Shanghai as
    // 2017-01-01 07:59:60+08:00.
    if (!showZone.empty())
        text += u"local (" + where + u"): " + civilText(wall, u.leapSecond) + offsetText(showOffset) +
                (showDst != 0 ? u", daylight saving\r\n" : u"\r\n");
    for (const std::u16string& note : reading->notes)
        text += note;
    // The temporary strings give %s a terminated text and live until the whole call is done, so
    // the pointers stay valid.
    text += formatAscii("leap seconds: GPS-UTC %d s, TAI-UTC %d s; IERS table to %s, complete to %s\r\n",
                        taiUtc - kTaiMinusGps, taiUtc, std::string(kLeapTableDate).c_str(),
                        std::string(kLeapTableCheckedTo).c_str());
    // The date in the message is written out by hand and has to be changed together with
    // kLeapTableKnownUntil.
    if (u.posix >= kLeapTableKnownUntil)
        text += u"leap seconds after 2025-12-31 are not known: none counted after it\r\n";
    // front() needs a table with at least one row, and the earliest row has to come first.
    if (u.posix < leapTable().front().posix)
        text += u"before 1972 TAI-UTC was not a whole number of seconds: 10 s taken\r\n";
    if (!showZone.empty() || scale == Local || !zone.empty())
        text += ascii16("zones: ICU zone data " + platform::zoneDataVersion()) + u"\r\n";
    // The trace choice comes back as an index, and index 1 turns the steps on.
    if (*trace == 1) {
        text += u"steps:\r\n";
        text += formatAscii("tai = utc + %d s (leap-second table)\r\n", taiUtc);
        text += formatAscii("gps = tai - %d s, counted from 1980-01-06 00:00:00 UTC, %lld s a week\r\n", kTaiMinusGps,
                            static_cast<long long>(kSecondsPerWeek));
        text += formatAscii("gst = gps, its week 0 is gps week %lld\r\n", static_cast<long long>(kGstWeekInGps));
        // The 14 is a literal for kTaiMinusBdt - kTaiMinusGps = 33 - 19 and does not follow if
        // either constant changes.
        text += formatAscii("bdt = tai - %d s = gps - 14 s, counted from 2006-01-01 00:00:00 UTC (gps week %lld)\r\n",
                            kTaiMinusBdt, static_cast<long long>(kBdtWeekInGps));
        text += formatAscii("unix = utc seconds since 1970-01-01, leap seconds not counted\r\n");
        text += formatAscii("ntp = unix + %lld, era = seconds / 2^32 (RFC 5905)\r\n",
                            static_cast<long long>(kNtpEpochToPosix));
        text += formatAscii("filetime = (unix + %lld) * 10^7\r\n", static_cast<long long>(kFiletimeEpochToPosix));
    }
    // Cleared only now, so a refusal above returns before the previous result is touched.
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

}  // namespace korvex
