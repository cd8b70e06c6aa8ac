// 时间换算 against published facts (the IERS leap-second list, the GPS,
// BeiDou, Galileo, NTP and FILETIME epochs, receiver documentation), the
// calendar and zone offsets cross-checked against Python 3's datetime and
// zoneinfo (its own tz data, not ICU's), and its refusals.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "algo/timing/time_scales.h"
#include "algo/timing/time_text.h"
#include "items/timing/timing_items.h"
#include "platform/time_zone.h"
#include "support/openssl_command.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::u16;
using test::u8;

std::string convert(std::u16string_view instant, std::u16string_view scale, std::u16string_view zone = u"",
                    std::u16string_view reference = u"")
{
    test::Bench b;
    b.set(Field::InputA, instant);
    b.set(Field::InputB, scale);
    b.set(Field::InputC, zone);
    b.set(Field::InputD, reference);
    b.set(Field::InputE, u"");
    EXPECT_EQ(calcTimeConvert(b.wb).status(), Outcome::Ok) << u8(b.result());
    return u8(b.result());
}

// The first line of the output that starts with `name`, without its "\r\n".
std::string line(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("\r\n" + name) != std::string::npos && text.rfind(name, 0) != 0
                               ? text.find("\r\n" + name) + 2
                               : text.find(name);
    if (at == std::string::npos)
        return "(no " + name + ")";
    return text.substr(at, text.find("\r\n", at) - at);
}

TEST(TimeScales, LeapTableIsTheIersList)
{
    // IERS Bulletin C: TAI - UTC = 10 s from 1972-01-01, 27 leap seconds
    // since, the last at the end of 2016-12-31.
    const auto table = timing::leapTable();
    ASSERT_EQ(table.size(), 28u);
    EXPECT_EQ(table.front().taiMinusUtc, 10);
    EXPECT_EQ(table.back().taiMinusUtc, 37);
    EXPECT_EQ(table.back().posix, 1483228800);  // 2017-01-01
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_EQ(table[i].taiMinusUtc, table[i - 1].taiMinusUtc + 1);
        std::int64_t y = 0;
        int m = 0, d = 0;
        timing::civilFromDays(table[i].posix / 86400, y, m, d);
        EXPECT_TRUE((m == 1 || m == 7) && d == 1 && table[i].posix % 86400 == 0) << i;
    }
    // GPS-UTC: 0 at the GPS epoch (TAI-UTC 19 s on 1980-01-06), 18 s now.
    EXPECT_EQ(timing::taiMinusUtcAt(timing::kGpsEpochPosix) - timing::kTaiMinusGps, 0);
    EXPECT_EQ(timing::taiMinusUtcAt(1700000000) - timing::kTaiMinusGps, 18);
}

TEST(TimeConvert, ExampleIsGpsWeek2238)
{
    // GPS week 2238, TOW 0 = 2022-11-27 00:00:00 GPS time; UTC is 18 s behind.
    EXPECT_EQ(convert(u"2238 0", u"gps", u"Asia/Shanghai"),
              "utc: 2022-11-26 23:59:42Z\r\n"
              "tai: 2022-11-27 00:00:19 TAI, TAI-UTC 37 s\r\n"
              "gps: week 2238, tow 0 s (iTOW 0 ms), GPS-UTC 18 s\r\n"
              "gps week mod 1024: 190, rollover 2\r\n"
              "gst: week 1214, tow 0 s (12-bit week 1214)\r\n"
              "bdt: week 881, sow 604786 s, BDT-UTC 4 s\r\n"
              "unix: 1669507182 s, 1669507182000 ms, 1669507182000000 us\r\n"
              "unix 32-bit: 0x6382A86E, fits int32 (to 2038-01-19 03:14:07Z)\r\n"
              "ntp: era 0, 0xE72D26EE.00000000, 3878495982 s of the era\r\n"
              "filetime: 133139807820000000 (0x01D901F326932B00)\r\n"
              "dos (Asia/Shanghai): date 0x557B, time 0x3F75, 32-bit 0x557B3F75\r\n"
              "local (Asia/Shanghai): 2022-11-27 07:59:42+08:00\r\n"
              "leap seconds: GPS-UTC 18 s, TAI-UTC 37 s; IERS table to 2017-01-01, complete to 2025-12-31 "
              "(IERS Bulletin C 69)\r\n"
              "zones: ICU zone data " +
                  platform::zoneDataVersion() + "\r\n");
}

TEST(TimeConvert, PublishedEpochsAndOffsets)
{
    struct Case {
        std::u16string_view instant, scale;
        std::string name, expected;
    } cases[] = {
        // GPS epoch; BeiDou week 0 = GPS week 1356 + 14 s; GST week 0 = GPS week 1024.
        {u"1980-01-06T00:00:00Z", u"utc", "gps:", "gps: week 0, tow 0 s (iTOW 0 ms), GPS-UTC 0 s"},
        {u"2006-01-01T00:00:00Z", u"utc", "gps:", "gps: week 1356, tow 14 s (iTOW 14000 ms), GPS-UTC 14 s"},
        {u"2006-01-01T00:00:00Z", u"utc", "bdt:", "bdt: week 0, sow 0 s, BDT-UTC 0 s"},
        {u"0 0", u"bdt", "gps:", "gps: week 1356, tow 14 s (iTOW 14000 ms), GPS-UTC 14 s"},
        {u"0 0", u"gst", "utc:", "utc: 1999-08-21 23:59:47Z"},
        {u"1024 0", u"gps", "gst:", "gst: week 0, tow 0 s (12-bit week 0)"},
        // NTP era 0 from 1900-01-01, era 1 from 2036-02-07 06:28:16 UTC (RFC 5905).
        {u"0x0000000000000000", u"ntp", "utc:", "utc: 1900-01-01 00:00:00Z"},
        {u"0 1", u"ntp", "utc:", "utc: 2036-02-07 06:28:16Z"},
        {u"2036-02-07T06:28:15Z", u"utc", "ntp:", "ntp: era 0, 0xFFFFFFFF.00000000, 4294967295 s of the era"},
        {u"0xE72D26EE80000000", u"ntp", "unix:", "unix: 1669507182 s, 1669507182500 ms, 1669507182500000 us"},
        // FILETIME: 100 ns since 1601-01-01; Unix 0 is 116444736000000000.
        {u"0", u"filetime", "utc:", "utc: 1601-01-01 00:00:00Z"},
        {u"0", u"unix", "filetime:", "filetime: 116444736000000000 (0x019DB1DED53E8000)"},
        // The leap second at the end of 2016 and either side of it.
        {u"2016-12-31T23:59:59Z", u"utc", "tai:", "tai: 2017-01-01 00:00:35 TAI, TAI-UTC 36 s"},
        {u"2016-12-31T23:59:60Z", u"utc", "utc:", "utc: 2016-12-31 23:59:60Z (a leap second)"},
        {u"2016-12-31T23:59:60Z", u"utc", "tai:", "tai: 2017-01-01 00:00:36 TAI, TAI-UTC 36 s"},
        {u"2017-01-01 00:00:37", u"tai", "utc:", "utc: 2017-01-01 00:00:00Z"},
        // The first 10-bit rollover (1999-08-22) and the second (2019-04-07).
        {u"0 0", u"gps-week10", "gps:", "gps: week 2048, tow 0 s (iTOW 0 ms), GPS-UTC 18 s"},
        {u"2019-04-06T23:59:42Z", u"utc", "gps week", "gps week mod 1024: 0, rollover 2"},
        // u-blox iTOW in ms, a fractional TOW.
        {u"2238 345600000ms", u"gps", "utc:", "utc: 2022-11-30 23:59:42Z"},
        {u"2238 0.25", u"gps", "unix:", "unix: 1669507182 s, 1669507182250 ms, 1669507182250000 us"},
        // DOS: 2022-11-27 07:59:42 = date 0x557B, time 0x3F75.
        {u"0x557B 0x3F75", u"dos", "utc:", "utc: 2022-11-27 07:59:42Z"},
        {u"1979-12-31T23:59:59Z", u"utc", "dos", "dos (utc): only 1980 to 2107"},
        {u"2147483648", u"unix", "unix 32-bit",
         "unix 32-bit: 0x80000000, uint32 only (int32 ends 2038-01-19 03:14:07Z)"},
        {u"-1", u"unix-ms", "utc:", "utc: 1969-12-31 23:59:59.999Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(convert(c.instant, c.scale), c.name), c.expected) << u8(c.instant) << " " << u8(c.scale);
    EXPECT_NE(convert(u"2026-01-01T00:00:00Z", u"utc").find("leap seconds after 2025-12-31 are not known"),
              std::string::npos);
    EXPECT_EQ(line(convert(u"190 0", u"gps-week10", u"", u"1999-01-01"), "gps:"),
              "gps: week 1214, tow 0 s (iTOW 0 ms), GPS-UTC 13 s");
}

TEST(TimeConvert, CalendarMatchesPython)
{
    // Unix seconds across the whole year range, written by Python's
    // datetime and as FILETIME and NTP by its integer arithmetic.
    const long long samples[] = {-62135596800LL,
                                 -11644473600LL,
                                 -2208988800LL,
                                 -1,
                                 0,
                                 951782400,  // 2000-02-29
                                 1234567890,
                                 2147483647,
                                 4102444800LL,
                                 253402300799LL};
    for (long long s : samples) {
        const std::string py = test::runTool("python3 -c \"import datetime as d; s=" + std::to_string(s) +
                                             "; t=d.datetime(1970,1,1)+d.timedelta(seconds=s); n=s+2208988800; "
                                             "print(t.isoformat(' '), (s+11644473600)*10**7, n//2**32, n%2**32)\"");
        const std::string out = convert(u16(std::to_string(s)), u"unix");
        std::istringstream in(py);
        std::string date, time, filetime, era, ntp;
        in >> date >> time >> filetime >> era >> ntp;
        EXPECT_EQ(line(out, "utc:"), "utc: " + date + " " + time + "Z") << s;
        if (s >= -11644473600LL) {
            EXPECT_EQ(line(out, "filetime:").substr(0, 10 + filetime.size()), "filetime: " + filetime) << s;
        }
        EXPECT_NE(line(out, "ntp:").find("ntp: era " + era + ","), std::string::npos) << s;
        EXPECT_NE(line(out, "ntp:").find(", " + ntp + " s of the era"), std::string::npos) << s;
    }
}

TEST(TimeConvert, ZoneOffsetsMatchPythonAcrossDaylightSaving)
{
    // Either side of the spring and autumn changes in Berlin and New York,
    // and a zone without daylight saving.
    struct Case {
        std::u16string_view utc, zone;
    } cases[] = {{u"2024-03-31T00:59:59Z", u"Europe/Berlin"},    {u"2024-03-31T01:00:00Z", u"Europe/Berlin"},
                 {u"2024-10-27T00:59:59Z", u"Europe/Berlin"},    {u"2024-10-27T01:00:00Z", u"Europe/Berlin"},
                 {u"2024-03-10T06:59:59Z", u"America/New_York"}, {u"2024-03-10T07:00:00Z", u"America/New_York"},
                 {u"2024-11-03T05:59:59Z", u"America/New_York"}, {u"2024-11-03T06:00:00Z", u"America/New_York"},
                 {u"1991-09-15T00:00:00Z", u"Asia/Shanghai"},    {u"2024-06-01T12:00:00Z", u"Asia/Kolkata"}};
    for (const Case& c : cases) {
        const std::string py =
            test::runTool("python3 -c \"import datetime as d, zoneinfo as z; t=d.datetime.fromisoformat('" +
                          u8(c.utc).substr(0, 19) + "+00:00').astimezone(z.ZoneInfo('" + u8(c.zone) +
                          "')); print(t.strftime('%Y-%m-%d %H:%M:%S') + t.isoformat()[19:])\"");
        const std::string expected = "local (" + u8(c.zone) + "): " + py.substr(0, py.find('\n'));
        const std::string got = line(convert(c.utc, u"utc", c.zone), "local (");
        EXPECT_EQ(got.substr(0, expected.size()), expected) << u8(c.utc);
    }
    // Local time in: a time that occurs twice takes the first, one that
    // the clocks skip is refused.
    EXPECT_EQ(line(convert(u"2024-10-27 02:30:00", u"Europe/Berlin"), "utc:"), "utc: 2024-10-27 00:30:00Z");
    EXPECT_NE(convert(u"2024-10-27 02:30:00", u"Europe/Berlin").find("the second is at offset +01:00"),
              std::string::npos);
    EXPECT_EQ(line(convert(u"2024-03-31 03:30:00+02:00", u"utc"), "utc:"), "utc: 2024-03-31 01:30:00Z");
    EXPECT_EQ(line(convert(u"2022-11-27 08:00 asia/shanghai", u"utc"), "utc:"), "utc: 2022-11-27 00:00:00Z");
}

TEST(TimeConvert, Refusals)
{
    const test::FieldText base[] = {{Field::InputA, u"2238 0"},
                                    {Field::InputB, u"gps"},
                                    {Field::InputC, u""},
                                    {Field::InputD, u""},
                                    {Field::InputE, u""}};
    const test::RefusalCase cases[] = {
        {"no instant",
         calcTimeConvert,
         {{Field::InputA, u""}},
         u"InputA 时刻 instant: the instant on InputB's scale: 2022-11-27T00:00:00Z, 1669507182, 2238 0, got nothing"},
        {"unknown scale",
         calcTimeConvert,
         {{Field::InputB, u"glonass"}},
         u"InputB 时间尺度 time scale: utc, unix, unix-ms, unix-us, gps, gps-week10, bdt, gst, tai, ntp, filetime, dos "
         u"or a zone name such as Asia/Shanghai, got 'glonass'"},
        {"unknown zone",
         calcTimeConvert,
         {{Field::InputC, u"Mars/Olympus"}},
         u"InputC 显示时区 zone: a zone name of the zone data, e.g. Asia/Shanghai, got 'Mars/Olympus'"},
        {"tow beyond a week",
         calcTimeConvert,
         {{Field::InputA, u"2238 604800"}},
         u"InputA 时刻 instant: a week, a space, then seconds into the week (or ms), got '2238 604800'"},
        {"week10 beyond 1023",
         calcTimeConvert,
         {{Field::InputA, u"1024 0"}, {Field::InputB, u"gps-week10"}},
         u"InputA 时刻 instant: week 0 to 1023, a space, then seconds into the week (or ms), got '1024 0'"},
        {"bad reference",
         calcTimeConvert,
         {{Field::InputA, u"1 0"}, {Field::InputB, u"gps-week10"}, {Field::InputD, u"1970-01-01"}},
         u"InputD 参考日期 reference date: a date YYYY-MM-DD from 1980 on, got '1970-01-01'"},
        {"30 February",
         calcTimeConvert,
         {{Field::InputA, u"2023-02-30T00:00:00Z"}, {Field::InputB, u"utc"}},
         u"InputA 时刻 instant: a date and time YYYY-MM-DD hh:mm:ss, then Z, an offset or a zone name, got "
         u"'2023-02-30T00:00:00Z'"},
        {"no leap second then",
         calcTimeConvert,
         {{Field::InputA, u"2017-12-31T23:59:60Z"}, {Field::InputB, u"utc"}},
         u"InputA 时刻 instant: second 60 only where a leap second was inserted, got '2017-12-31T23:59:60Z'"},
        {"skipped local time",
         calcTimeConvert,
         {{Field::InputA, u"2024-03-31 02:30:00"}, {Field::InputB, u"Europe/Berlin"}},
         u"InputA 时刻 instant: a local time that exists in Europe/Berlin (clocks were put forward over it), got "
         u"'2024-03-31 02:30:00'"},
        {"unix beyond 9999",
         calcTimeConvert,
         {{Field::InputA, u"253402300800"}, {Field::InputB, u"unix"}},
         u"InputA 时刻 instant: a time from year 1 to 9999, got '253402300800'"},
        {"dos month 13",
         calcTimeConvert,
         {{Field::InputA, u"0x55BB 0"}, {Field::InputB, u"dos"}},
         u"InputA 时刻 instant: a DOS date and time word (0xDDDD 0xTTTT), or both as one 32-bit value, a valid "
         u"date, got '0x55BB 0'"},
    };
    test::expectRefusals(base, cases);
}

TEST(TimeText, LongAndMalformedInputsAreRefusedOrRead)
{
    // Every prefix and a few mutations of real inputs, and texts as long
    // as a field holds: no crash, and what is read is within range.
    const std::string samples[] = {"2022-11-27T00:00:00.123456789+08:00", "2024-10-27 02:30:00 Europe/Berlin",
                                   "345600.000000001", "1.5us", "2.5MHz"};
    for (const std::string& s : samples)
        for (std::size_t n = 0; n <= s.size(); ++n) {
            const std::string p = s.substr(0, n);
            if (const auto d = timing::parseDateTime(p)) {
                EXPECT_TRUE(d->civil.month >= 1 && d->civil.month <= 12 && d->civil.nanos < 1000000000) << p;
            }
            timing::parseDecimal(p);
            timing::parsePeriodOrFrequency(p);
        }
    std::string mutated = samples[0];
    for (std::size_t i = 0; i < 4000; ++i) {
        mutated[i % mutated.size()] = static_cast<char>("09:-+.TZ /x"[i * 7 % 11]);
        timing::parseDateTime(mutated);
    }
    EXPECT_FALSE(timing::parseDecimal(std::string(10000, '9')));
    EXPECT_FALSE(timing::parseDateTime("2022-11-27 00:00 " + std::string(10000, 'A')));
    EXPECT_FALSE(timing::parsePeriodOrFrequency(std::string(10000, '1') + "ms"));
    for (std::u16string_view scale : {u"utc", u"gps", u"ntp", u"dos", u"Europe/Berlin", u"filetime"}) {
        test::Bench b;
        b.set(Field::InputA, std::u16string(10000, u'7'));
        b.set(Field::InputB, scale);
        EXPECT_EQ(calcTimeConvert(b.wb).status(), Outcome::Failed) << u8(scale);
    }
}

}  // namespace
}  // namespace korvex
