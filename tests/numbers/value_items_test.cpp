// value-inspect and value-encode: the examples' exact texts, IEEE 754 edge
// cases, published LEB128 vectors, the refusals, and every reading checked
// against Python's struct, float.hex, decimal and datetime on random bytes.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "algo/numbers/ieee.h"
#include "items/numbers/numbers_items.h"
#include "numbers/python_reference.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::u16;
using test::u8;

// Tests the two items that translate between bytes and numbers. inspect and encode each fill a
// bench, run the item, expect success and return the text; reading then picks one labelled line
// out of an inspection. Fixed tables cover known values and edge cases. For random data the
// results are collected as tab-separated rows and passed to a Python script that works out the
// values itself and prints "all agree" or the differences. The layout matters as much as the
// values, since both reading and the table for Python depend on values starting at column 14.
std::string inspect(const std::string& hex, const std::string& offset = "", const std::string& trace = "")
{
    Bench b;
    b.set(Field::InputA, u16(hex));
    b.set(Field::InputB, u16(offset));
    b.set(Field::InputE, u16(trace));
    EXPECT_TRUE(calcValueInspect(b.wb) == Outcome::Ok) << hex;
    return u8(b.result());
}

// The defaults ask for big-endian output, refusal when out of range, and rounding to nearest with
// ties to even. A refusal is reported here with the number and type, and its message is returned
// as the text.
std::string encode(const std::string& number, const std::string& type, const std::string& order = "be",
                   const std::string& saturate = "", const std::string& rounding = "")
{
    Bench b;
    b.set(Field::InputA, u16(number));
    b.set(Field::InputB, u16(type));
    b.set(Field::InputC, u16(order));
    b.set(Field::InputD, u16(saturate));
    b.set(Field::InputE, u16(""));
    b.set(Field::InputF, u16(rounding));
    EXPECT_TRUE(calcValueEncode(b.wb) == Outcome::Ok) << number << " " << type;
    return u8(b.result());
}

// The line of a reading: "f32 be        3.1415927 = ... (normal)" -> the part
// after the label.
std::string reading(const std::string& result, const std::string& label)
{
    std::istringstream in(result);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed, so the carriage return of each CRLF is still there and
        // would spoil exact comparisons.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The label must start the line, be followed by a blank, and have nothing but blanks up to
        // column 14. "f32 be" is 6 characters, so 8 blanks follow. This keeps a shortened label
        // from matching: after "f64" the next text is "be" at column 4, not 14. The size test
        // comes first so that the later indexing stays inside the line.
        if (line.size() > 14 && line.compare(0, label.size(), label) == 0 && line[label.size()] == ' ' &&
            line.find_first_not_of(' ', label.size()) == 14)
            return line.substr(14);
    }
    // No reading has this form, so a missing line makes the comparison fail and names the label in
    // the message.
    return "<no " + label + ">";
}

TEST(ValueInspect, ExampleIsPiAsADouble)
{
    const std::string r = inspect(u8(kInspectExample));
    // 46 characters are the 19 of the heading's words, 23 of hex, the CRLF and the first label,
    // "u8". This fixes both the heading and which reading comes first.
    EXPECT_EQ(r.substr(0, 46), "bytes at offset 0: 40 09 21 fb 54 44 2d 18\r\nu8");
    EXPECT_EQ(reading(r, "f64 be"), "3.141592653589793 = 0x1.921fb54442d18p+1 (normal)");
    EXPECT_EQ(reading(r, "u64 be"), "4614256656552045848 (0x400921fb54442d18)");
    // cdab swaps the 16-bit halves: the first four bytes 40 09 21 fb are read as 21 fb 40 09.
    EXPECT_EQ(reading(r, "u32 cdab"), "570114057 (0x21fb4009)");
    // Narrower types read the first bytes of the data, not the last, so this is 40 09 21 fb taken
    // as a single and has nothing to do with pi.
    EXPECT_EQ(reading(r, "f32 be"), "2.142699 = 0x1.1243f6p+1 (normal)");
    EXPECT_EQ(reading(r, "f16 be"), "2.0175781 = 0x1.024p+1 (normal)");
    // bf16 and f16 read the same two bytes 40 09 with different field widths. Here the exponent
    // has 8 bits and the fraction 7: (1 + 9/128) x 2 = 2.140625. For f16 above, the fraction has
    // 10 bits: (1 + 9/1024) x 2.
    EXPECT_EQ(reading(r, "bf16 be"), "2.140625 = 0x1.12p+1 (normal)");
    EXPECT_EQ(reading(r, "bits"), "01000000 00001001 00100001 11111011 01010100 01000100 00101101 00011000");
    // Digits are counted from 1 over the hex text 400921fb, whose seventh digit is f.
    EXPECT_EQ(reading(r, "bcd"), "(not BCD: digit 7 is above 9)");
    EXPECT_EQ(reading(r, "unix32 be"), "1074340347 = 2004-01-17 11:52:27 UTC");
    // The first byte, 0x40, has its top bit clear, so the number ends there and the other seven
    // bytes are ignored.
    EXPECT_EQ(reading(r, "uleb128"), "64 (1 byte)");
}

// IEEE 754 edge cases in every width: the class, the shortest decimal (f16
// and bf16 as the same value in f32: their own shortest text would show
// f16 7bff, 65504, as 65500) and the hex significand.
TEST(ValueInspect, FloatEdgeCases)
{
    struct Case {
        const char* hex;
        const char* label;
        const char* expected;
    };
    // The NaN rows show how the payload is formed: it is the fraction without its top bit, the one
    // that marks a quiet NaN. 7e00 has that bit alone, so the payload is 0; ffa00005 has fraction
    // 0x200005 with the bit 0x400000 clear, so it is signalling and keeps the whole fraction. In
    // hex, subnormals keep the format's smallest exponent and a leading 0: f16 0001 is
    // 0x0.004p-14, which is 2^-10 x 2^-14 = 2^-24.
    const Case cases[] = {
        {"0000", "f16 be", "0 = 0x0p+0 (zero)"},
        {"8000", "f16 be", "-0 = -0x0p+0 (zero)"},
        {"0001", "f16 be", "5.9604645e-8 = 0x0.004p-14 (subnormal)"},
        {"7bff", "f16 be", "65504 = 0x1.ffcp+15 (normal)"},
        {"7c00", "f16 be", "inf (infinity)"},
        {"fc00", "f16 be", "-inf (infinity)"},
        {"7e00", "f16 be", "nan (quiet NaN, payload 0x0)"},
        {"7c01", "f16 be", "nan (signalling NaN, payload 0x1)"},
        {"0080", "bf16 be", "1.1754944e-38 = 0x1.00p-126 (normal)"},
        {"00000001", "f32 be", "1e-45 = 0x0.000002p-126 (subnormal)"},
        {"7f7fffff", "f32 be", "3.4028235e38 = 0x1.fffffep+127 (normal)"},
        {"ffa00005", "f32 be", "-nan (signalling NaN, payload 0x200005)"},
        {"0000000000000001", "f64 be", "5e-324 = 0x0.0000000000001p-1022 (subnormal)"},
        {"7fefffffffffffff", "f64 be", "1.7976931348623157e308 = 0x1.fffffffffffffp+1023 (normal)"},
        {"7ff8000000000001", "f64 be", "nan (quiet NaN, payload 0x1)"},
        {"0000000000000080", "f64 be", "6.3e-322 = 0x0.0000000000080p-1022 (subnormal)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reading(inspect(c.hex), c.label), c.expected) << c.hex;
}

// The trace: the decomposition of every float reading, the exact value in
// full (binary32's smallest subnormal is 2^-149).
TEST(ValueInspect, TraceDecomposesEachFloat)
{
    // One input serves two cases: read big-endian, 00000001 is the smallest subnormal; read
    // little-endian it is 01000000, a normal number.
    const std::string r = inspect("00000001", "", "1");
    // An exponent field of 0 does not mean 2^(0 - 127): subnormals use 1 - 127 = -126 and drop the
    // implicit leading 1. The last of the 23 fraction bits then gives 2^-23 x 2^-126 = 2^-149.
    EXPECT_NE(r.find("f32 be 00000001:\r\n"
                     "  sign 0 (+)\r\n"
                     "  exponent 00000000 = 0, subnormal: 2^(1 - 127) = 2^-126\r\n"
                     "  significand 0.00000000000000000000001 (no implicit 1)\r\n"
                     "  value +0.00000000000000000000001b x 2^-126\r\n"
                     "  exact 0.00000000000000000000000000000000000000000000140129846432481707092372958328991613128"
                     "026194187651577175706828388979108268586060148663818836212158203125\r\n"),
              std::string::npos)
        << r;
    // Here the field is 2, so the ordinary rule applies: 2 - 127 = -125, with the leading 1 put
    // back.
    EXPECT_NE(r.find("f32 le 01000000:\r\n"
                     "  sign 0 (+)\r\n"
                     "  exponent 00000010 = 2, unbiased 2 - 127 = -125\r\n"
                     "  significand 1.00000000000000000000000 (the leading 1 implicit)\r\n"
                     "  value +1.00000000000000000000000b x 2^-125\r\n"),
              std::string::npos)
        << r;
    // Without the flag the steps must be left out, since reading and the Python table expect
    // nothing but labelled readings after the heading.
    EXPECT_EQ(inspect("00000001").find("ieee 754 steps"), std::string::npos);
}

// DWARF 5's LEB128 examples (section 7.6, figures 3 and 4) and the limits.
TEST(ValueInspect, Leb128Vectors)
{
    struct Case {
        const char* hex;
        const char* uleb;
        const char* sleb;
    };
    // Each byte gives 7 bits, lowest first: e5 8e 26 is 0x65 + (0x0e << 7) + (0x26 << 14) =
    // 624485. In the signed form bit 6 of the last byte is the sign, so 7f is 127 - 128 = -1. Nine
    // bytes fill 63 bits, which leaves one bit for the tenth: 01 is the most an unsigned number
    // can have there, 7f works for a signed one as pure sign extension, and 02 fits neither.
    const Case cases[] = {
        {"02", "2 (1 byte)", "2 (1 byte)"},
        {"7f", "127 (1 byte)", "-1 (1 byte)"},
        {"8001", "128 (2 bytes)", "128 (2 bytes)"},
        {"8101", "129 (2 bytes)", "129 (2 bytes)"},
        {"807f", "16256 (2 bytes)", "-128 (2 bytes)"},
        {"e58e26", "624485 (3 bytes)", "624485 (3 bytes)"},
        {"c0bb78", "1973696 (3 bytes)", "-123456 (3 bytes)"},
        {"ffffffffffffffffff01", "18446744073709551615 (10 bytes)", "(beyond 64 bits)"},
        {"ffffffffffffffffff7f", "(beyond 64 bits)", "-1 (10 bytes)"},
        {"ffffffffffffffffff02", "(beyond 64 bits)", "(beyond 64 bits)"},
        {"8080", "(unterminated: every byte has its top bit set)", "(unterminated: every byte has its top bit set)"},
    };
    for (const Case& c : cases) {
        const std::string r = inspect(c.hex);
        EXPECT_EQ(reading(r, "uleb128"), c.uleb) << c.hex;
        EXPECT_EQ(reading(r, "sleb128"), c.sleb) << c.hex;
    }
    // From the offset to the end of the data, past the 8 bytes shown.
    EXPECT_EQ(reading(inspect("00808080808080808001", "1"), "uleb128"), "72057594037927936 (9 bytes)");
}

// The DOS time 0x6DAF splits into 5, 6 and 5 bits: 13, 45 and 15, where seconds count in twos and
// 15 means 30. The date 0x58B1 splits into 7, 4 and 5 bits: 44 years after 1980, month 5, day 17.
TEST(ValueInspect, TimesAndBcd)
{
    // 2024-05-17 13:45:30 as a DOS time word 0x6DAF and date word 0x58B1,
    // little-endian; 0x12345678 as BCD.
    EXPECT_EQ(reading(inspect("af6db158"), "dos le"), "2024-05-17 13:45:30");
    // All zeros mean month 0 and day 0, which no calendar has, so the item must say so instead of
    // showing a made-up date.
    EXPECT_EQ(reading(inspect("00000000"), "dos le"), "(no valid date and time)");
    EXPECT_EQ(reading(inspect("12345678"), "bcd"), "12345678");
    EXPECT_EQ(reading(inspect("7fffffff"), "unix32 be"), "2147483647 = 2038-01-19 03:14:07 UTC");
    // The bytes are 0x80000000 when read little-endian. The time is signed, so this is the
    // earliest 32-bit moment and lies before 1970.
    EXPECT_EQ(reading(inspect("00000080"), "unix32 le"), "-2147483648 = 1901-12-13 20:45:52 UTC");
    // 1601-01-01 and the FILETIME of the Unix epoch, 116444736000000000.
    EXPECT_EQ(reading(inspect("0000000000000000"), "filetime le"), "1601-01-01 00:00:00.0000000 UTC");
    // FILETIME counts units of 100 ns, so this is 11644473600 seconds from 1601 to 1970; the seven
    // decimals are those units within a second.
    EXPECT_EQ(reading(inspect("00803ed5deb19d01"), "filetime le"), "1970-01-01 00:00:00.0000000 UTC");
}

// Every reading of random bytes (and of bytes built to be special floats)
// against Python's own decoding.
TEST(ValueInspect, EveryReadingAgreesWithPython)
{
    // A fixed seed, so the same 300 inputs are made in each run and a reported difference can be
    // looked up again.
    std::mt19937 rng(20240517);
    std::vector<std::string> inputs;
    // One input in three gets its first 12 bits overwritten. 7ff sets the exponent field to all
    // ones in the big-endian reading of all four float formats, giving NaNs or infinities; 800
    // sets the sign with a zero exponent, giving negative subnormals or zero. Plain random bits
    // would seldom reach these in f64.
    for (int i = 0; i < 300; ++i) {
        std::string hex;
        for (int j = 0; j < 8; ++j) {
            // Two hex digits and the terminating zero that snprintf writes.
            char b[3];
            std::snprintf(b, sizeof b, "%02x", static_cast<unsigned>(rng() & 0xFF));
            hex += b;
        }
        // Every third input: an exponent field of all ones or zeros.
        if (i % 3 == 1)
            hex.replace(0, 3, i % 2 == 0 ? "7ff" : "800");
        inputs.push_back(hex);
    }
    std::string table;
    for (const std::string& hex : inputs) {
        const std::string r = inspect(hex);
        std::istringstream in(r);
        std::string line;
        // Takes off the heading with the offset and bytes, which is no reading and would be an
        // unknown label to the script.
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Cuts at the column where values start; the script strips the blanks from the label.
            // substr(14) throws on a line shorter than 14 characters, so each line after the
            // heading must reach that column.
            table += hex + "\t" + line.substr(0, 14) + "\t" + line.substr(14) + "\n";
        }
    }
    // Python decodes the bytes on its own and compares whole texts, except for finite floats.
    // There the printed hex must equal the value, sign included, and the printed decimal must pack
    // back to the same bytes, so a different but equally valid decimal would pass. bf16 has no
    // struct code: its two bytes are widened to a single with two zero bytes, and its decimal is
    // not packed back. An unknown label leaves want at None, so a new reading fails until a branch
    // is added. More than 5000 rows are required.
    const std::string script = R"PY(
import struct, sys, math, datetime
bad = []
def be_bytes(wire, order):
    n = len(wire)
    if order == 'be': letters = 'abcdefgh'[:n]
    elif order == 'le': letters = 'abcdefgh'[:n][::-1]
    else: letters = order
    return bytes(wire[letters.index(ch)] for ch in 'abcdefgh'[:n])
def cls(v, bits, fmt_bits, min_normal):
    if math.isnan(v):
        quiet = bits >> (fmt_bits - 1) & 1
        return 'quiet NaN' if quiet else 'signalling NaN'
    if math.isinf(v): return 'infinity'
    if v == 0: return 'zero'
    return 'subnormal' if abs(v) < min_normal else 'normal'
FORMATS = {'f16': ('>e', 10, 2.0**-14), 'bf16': (None, 7, 2.0**-126), 'f32': ('>f', 23, 2.0**-126),
           'f64': ('>d', 52, 2.0**-1022)}
def date(seconds):
    try:
        return (datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)).strftime('%Y-%m-%d %H:%M:%S')
    except OverflowError:
        return None
def leb(data, signed):
    value = shift = 0
    for i, b in enumerate(data):
        value |= (b & 0x7f) << shift
        shift += 7
        if not b & 0x80:
            if signed and b & 0x40: value -= 1 << shift
            ok = (-(1 << 63) <= value < (1 << 63)) if signed else value < (1 << 64)
            return '%d (%d byte%s)' % (value, i + 1, '' if i == 0 else 's') if ok else '(beyond 64 bits)'
    return '(unterminated: every byte has its top bit set)'
rows = 0
for row in sys.stdin:
    rows += 1
    hexs, label, got = row.rstrip('\n').split('\t')
    label = label.strip()
    wire = bytes.fromhex(hexs)
    parts = label.split(' ')
    kind = parts[0]
    order = parts[1] if len(parts) > 1 else 'be'
    want = None
    if kind[0] in 'ui' and kind[1:].isdigit():
        n = int(kind[1:]) // 8
        b = be_bytes(wire[:n], order)
        v = int.from_bytes(b, 'big', signed=kind[0] == 'i')
        want = str(v) if kind[0] == 'i' else '%d (0x%s)' % (v, b.hex())
    elif kind in FORMATS:
        fmt, frac, min_normal = FORMATS[kind]
        n = 2 if kind in ('f16', 'bf16') else int(kind[1:]) // 8
        b = be_bytes(wire[:n], order)
        v = struct.unpack(fmt, b)[0] if fmt else struct.unpack('>f', b + b'\0\0')[0]
        bits = int.from_bytes(b, 'big')
        c = cls(v, bits, frac, min_normal)
        if c.endswith('NaN'):
            payload = bits & ((1 << (frac - 1)) - 1)
            sign = '-' if bits >> (8 * n - 1) else ''
            want = '%snan (%s, payload 0x%x)' % (sign, c, payload)
        elif c == 'infinity':
            want = ('-inf' if v < 0 else 'inf') + ' (infinity)'
        else:
            shortest, rest = got.split(' = ')
            hexf = rest.split(' (')[0]
            ok = float.fromhex(hexf) == v and math.copysign(1, float.fromhex(hexf)) == math.copysign(1, v)
            ok = ok and rest.endswith('(' + c + ')')
            if fmt and ok:
                ok = struct.pack(fmt, float(shortest)) == b
            want = got if ok else 'value %r %s' % (v, c)
    elif kind in ('unix32', 'unix64'):
        n = 4 if kind == 'unix32' else 8
        v = int.from_bytes(be_bytes(wire[:n], order), 'big', signed=True)
        d = date(v)
        want = '%d = %s' % (v, d + ' UTC' if d and 1 <= int(d[:4]) else '(no date in the years 1 to 9999)')
    elif kind == 'filetime':
        t = int.from_bytes(wire[:8], 'little')
        d = date(t // 10**7 - 11644473600)
        want = d + '.%07d UTC' % (t % 10**7) if d else '(no date in the years 1 to 9999)'
    elif kind == 'dos':
        tm = int.from_bytes(wire[0:2], 'little'); dt = int.from_bytes(wire[2:4], 'little')
        try:
            want = datetime.datetime(1980 + (dt >> 9), dt >> 5 & 15, dt & 31, tm >> 11, tm >> 5 & 63,
                                     2 * (tm & 31)).strftime('%Y-%m-%d %H:%M:%S')
        except ValueError:
            want = '(no valid date and time)'
    elif kind == 'bcd':
        h = wire.hex()
        bad_digit = [i for i, ch in enumerate(h) if ch not in '0123456789']
        want = h if not bad_digit else '(not BCD: digit %d is above 9)' % (bad_digit[0] + 1)
    elif kind == 'bits':
        want = ' '.join(format(x, '08b') for x in wire)
    elif kind in ('uleb128', 'sleb128'):
        want = leb(wire, kind == 'sleb128')
    if want != got:
        bad.append('%s %s: got %r, want %r' % (hexs, label, got, want))
print('\n'.join(bad[:20]) if bad else 'all agree' if rows > 5000 else 'only %d rows' % rows)
)PY";
    EXPECT_EQ(test::runPython(script, table), "all agree\n");
}

TEST(ValueEncode, ExampleIsThreePointThreeAsASingle)
{
    // The error is the stored value minus the typed one, so it is negative when rounding went
    // down. The neighbours differ by one in the last byte, 32 and 34 around 33, and show that 3.3
    // lies between the chosen value and the one above.
    EXPECT_EQ(encode("3.3", "f32"), "f32 be: 40 53 33 33\r\n"
                                    "nearest 3.3 = 0x1.a66666p+1 (normal)\r\n"
                                    "error -0.0000000476837158203125 (nearest - typed)\r\n"
                                    "exact 3.2999999523162841796875\r\n"
                                    "below 3.299999713897705078125 (40 53 33 32)\r\n"
                                    "above 3.30000019073486328125 (40 53 33 34)\r\n");
}

// The first line of each: the bytes. Ties go to the even significand;
// binary16's overflow threshold 65520 rounds to infinity.
TEST(ValueEncode, RoundsToNearestEvenAndOverflowsToInfinity)
{
    struct Case {
        const char* number;
        const char* type;
        const char* order;
        const char* first;
    };
    // Near 2048 f16 values are 2 apart: 2049 lies midway between 2048 and 2050 and goes down to
    // 6800, while 2051 goes up to 2052, 6802, as the even significand wins. Pairs one digit apart
    // straddle a tie, as with 65519.999 and 65520. For fixed point the number is scaled first:
    // q1.14 stores 1.5 x 16384 = 24576, 0x6000. One-byte types show no byte order, and the type
    // I64 is read in either case.
    const Case cases[] = {
        {"65504", "f16", "be", "f16 be: 7b ff"},
        {"65519.999", "f16", "be", "f16 be: 7b ff"},
        {"65520", "f16", "be", "f16 be: 7c 00"},
        {"-1e6", "f16", "le", "f16 le: 00 fc"},
        {"2049", "f16", "be", "f16 be: 68 00"},
        {"2051", "f16", "be", "f16 be: 68 02"},
        {"0.0000000298023223876953125", "f16", "be", "f16 be: 00 00"},  // 2^-25, half the smallest
        {"0.0000000298023223876953126", "f16", "be", "f16 be: 00 01"},
        {"0.0000000894069671630859375", "f16", "be", "f16 be: 00 02"},  // 1.5 x 2^-24: to even
        {"16777217", "f32", "be", "f32 be: 4b 80 00 00"},
        {"16777219", "f32", "be", "f32 be: 4b 80 00 02"},
        {"3.4028235677973366e38", "f32", "be", "f32 be: 7f 7f ff ff"},
        {"3.4028235677973367e38", "f32", "be", "f32 be: 7f 80 00 00"},
        {"1e-46", "f32", "be", "f32 be: 00 00 00 00"},
        {"-0", "f64", "be", "f64 be: 80 00 00 00 00 00 00 00"},
        {"4.9406564584124654e-324", "f64", "le", "f64 le: 01 00 00 00 00 00 00 00"},
        {"2.4703282292062328e-324", "f64", "be", "f64 be: 00 00 00 00 00 00 00 01"},
        {"2.4703282292062327e-324", "f64", "be", "f64 be: 00 00 00 00 00 00 00 00"},
        {"1.7976931348623158e308", "f64", "be", "f64 be: 7f ef ff ff ff ff ff ff"},
        {"1e309", "f64", "be", "f64 be: 7f f0 00 00 00 00 00 00"},
        {"inf", "f32", "be", "f32 be: 7f 80 00 00"},
        {"-Infinity", "f32", "cdab", "f32 cdab: 00 00 ff 80"},
        {"nan", "bf16", "be", "bf16 be: 7f c0"},
        {"-nan", "f16", "be", "f16 be: fe 00"},
        {"3.14159", "bf16", "be", "bf16 be: 40 49"},
        {"0x10", "f32", "be", "f32 be: 41 80 00 00"},
        {"1.5E+2", "f32", "badc", "f32 badc: 16 43 00 00"},
        {"255", "u8", "be", "u8: ff"},
        {"-1", "i16", "le", "i16 le: ff ff"},
        {"0x11223344", "u32", "cdab", "u32 cdab: 33 44 11 22"},
        {"0x11223344", "u32", "badc", "u32 badc: 22 11 44 33"},
        {"0xFFFFFFFFFFFFFFFF", "u64", "be", "u64 be: ff ff ff ff ff ff ff ff"},
        {"-9223372036854775808", "I64", "be", "i64 be: 80 00 00 00 00 00 00 00"},
        {"1e3", "u16", "be", "u16 be: 03 e8"},
        {"0.5", "q15", "be", "q15 be: 40 00"},
        {"-1", "q15", "be", "q15 be: 80 00"},
        {"1.5", "q1.14", "be", "q1.14 be: 60 00"},
        {"255.99609375", "uq8.8", "be", "uq8.8 be: ff ff"},
        {"0.00390625", "q7", "be", "q7: 00"},  // half an LSB: to even, 0
        {"0.01171875", "q7", "be", "q7: 02"},  // 1.5 LSB: to even, 2
        {"-0.7", "q31", "le", "q31 le: 66 66 66 a6"},
    };
    for (const Case& c : cases) {
        // The text up to the first carriage return is the type, order and bytes; the lines on
        // error and neighbours are tested elsewhere.
        const std::string r = encode(c.number, c.type, c.order);
        EXPECT_EQ(r.substr(0, r.find('\r')), c.first) << c.number << " " << c.type;
    }
    // 1.5 units are cut to 1 where the table above rounds them to 2. The line is still labelled
    // "nearest", whatever the rounding mode.
    EXPECT_EQ(encode("0.01171875", "q7", "be", "", "zero"), "q7: 01\r\nnearest 0.0078125 (1 / 2^7)\r\n"
                                                            "error -0.00390625 (nearest - typed)\r\n");
    // The negative counterpart shows that the cut goes toward zero and not downward: -1.5 units
    // become -1, stored as ff, and not -2.
    EXPECT_EQ(encode("-0.01171875", "q7", "be", "", "zero"), "q7: ff\r\nnearest -0.0078125 (-1 / 2^7)\r\n"
                                                             "error 0.00390625 (nearest - typed)\r\n");
}

TEST(ValueEncode, NeighboursInfinityAndSaturation)
{
    // An infinite result has no exact line and no finite error, and no neighbour above it. The one
    // below is the largest finite f16.
    EXPECT_EQ(encode("65520", "f16"), "f16 be: 7c 00\r\n"
                                      "nearest inf (infinity)\r\n"
                                      "error: beyond the largest finite f16, rounded to infinity\r\n"
                                      "below 65504 (7b ff)\r\n");
    // The neighbours of zero lie on both sides of the sign change: going down from 00 00 leads to
    // 80 01, the smallest negative subnormal, and not to negative zero.
    EXPECT_EQ(encode("0", "f16"), "f16 be: 00 00\r\n"
                                  "nearest 0 = 0x0p+0 (zero)\r\n"
                                  "error 0 (exact)\r\n"
                                  "exact 0\r\n"
                                  "below -0.000000059604644775390625 (80 01)\r\n"
                                  "above 0.000000059604644775390625 (00 01)\r\n");
    // A typed infinity is not an overflow, so there is no error line, unlike 65520 above. Negative
    // infinity has a neighbour above it alone.
    EXPECT_EQ(
        encode("-inf", "bf16"),
        "bf16 be: ff 80\r\nnearest -inf (infinity)\r\nabove -338953138925153547590470800371487866880 (ff 7f)\r\n");
    // NaN has no place in the order of numbers, so neither error nor neighbours are given.
    EXPECT_EQ(encode("nan", "f32", "le"), "f32 le: 00 00 c0 7f\r\nnearest nan (quiet NaN, payload 0x0)\r\n");
    // With saturation on, the nearest limit replaces the refusal and the second line says so.
    // Integer types add no nearest or error lines.
    EXPECT_EQ(encode("70000", "u16", "le", "1"),
              "u16 le: ff ff\r\nsaturated: 70000 is above 65535, the largest u16\r\n");
    EXPECT_EQ(encode("-129", "i8", "be", "1"), "i8: 80\r\nsaturated: -129 is below -128, the smallest i8\r\n");
    // The error counts from the typed number, not from the limit: 32767/32768 - 1 = -1/32768 =
    // -0.000030517578125.
    EXPECT_EQ(encode("1", "q15", "be", "1"), "q15 be: 7f ff\r\n"
                                             "saturated: 1 is above 0.999969482421875, the largest q15\r\n"
                                             "nearest 0.999969482421875 (32767 / 2^15)\r\n"
                                             "error -0.000030517578125 (nearest - typed)\r\n");
    // An unsigned format saturates at 0 from below, so the error is 0 - (-5) = 5.
    EXPECT_EQ(encode("-5", "uq16", "be", "1"), "uq16 be: 00 00\r\n"
                                               "saturated: -5 is below 0, the smallest uq16\r\n"
                                               "nearest 0 (0 / 2^16)\r\n"
                                               "error 5 (nearest - typed)\r\n");
}

// Random binary64 values, written out exactly by Python's decimal, rounded
// to each format: the bytes as struct packs them, the exact value and the
// error as decimal computes them, the neighbours as math.nextafter gives them.
TEST(ValueEncode, AgreesWithPythonStructAndDecimal)
{
    // The exponents reach below the smallest subnormal of each format, so results include
    // subnormals and zeros; the upper ends stay well inside the range. Format 'f' writes the
    // binary64 value in full without an exponent. The longest have about 1075 digits, within the
    // parser's limit of 1200. The seed makes the list repeatable.
    const std::string generate = R"PY(
import random, struct, decimal
random.seed(38)
for i in range(400):
    fmt = ['f16', 'f32', 'f64'][i % 3]
    span = {'f16': 30, 'f32': 160, 'f64': 1100}[fmt]
    x = random.uniform(1, 2) * 2.0 ** random.randint(-span, span // 8 if fmt == 'f64' else span // 4)
    if i % 7 == 0: x = -x
    print(fmt, format(decimal.Decimal(x), 'f'))
)PY";
    const std::string cases = test::runPython(generate);
    std::istringstream in(cases);
    std::string fmt, number, table;
    // Reads pairs of format and number. If Python printed nothing the loop does not run, and the
    // empty table then fails the script's row count.
    while (in >> fmt >> number) {
        // Little-endian, to match the '<' codes with which the script packs its values.
        const std::string r = encode(number, fmt, "le");
        std::string flat;
        // Puts a result of several lines into one row: each CRLF becomes " |", which the script
        // splits on again. The tabs between the columns stay unambiguous that way.
        for (char c : r)
            flat += c == '\r' ? ' ' : c == '\n' ? '|' : c;
        table += fmt + "\t" + number + "\t" + flat + "\n";
    }
    // The precision of 3000 digits is needed for the error: decimal subtraction rounds to the
    // context, by default 28 digits, and the exact difference can have far more. struct.pack
    // raises OverflowError where the item gives infinity, so that case is packed as infinity.
    // Neighbours are checked for f64 alone, because nextafter steps through binary64 values.
    // Exactly 400 rows must arrive, the number the generator makes.
    const std::string check = R"PY(
import struct, sys, math, decimal
decimal.getcontext().prec = 3000
def plain(d):
    s = format(d, 'f')
    if '.' in s: s = s.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s
FMT = {'f16': '<e', 'f32': '<f', 'f64': '<d'}
bad = []
rows = 0
for row in sys.stdin:
    rows += 1
    fmt, number, got = row.rstrip('\n').split('	')
    lines = dict((l.split(' ', 1) + [''])[:2] for l in got.split(' |') if l)
    x = float(number)  # exact: the number is a binary64 value written out
    try:
        b = struct.pack(FMT[fmt], x)
    except OverflowError:
        b = struct.pack(FMT[fmt], math.copysign(math.inf, x))
    want_first = fmt + ' le: ' + ' '.join('%02x' % c for c in b)
    v = struct.unpack(FMT[fmt], b)[0]
    ok = got.startswith(want_first + ' |')
    if not math.isinf(v):
        ok = ok and lines.get('exact') == (plain(decimal.Decimal(v)) if v != 0 else '-0' if math.copysign(1, v) < 0 else '0')
        err = decimal.Decimal(v) - decimal.Decimal(number)
        ok = ok and lines.get('error') == ('0 (exact)' if err == 0 else plain(err) + ' (nearest - typed)')
        if fmt == 'f64':
            for side, to in (('below', -math.inf), ('above', math.inf)):
                n = math.nextafter(v, to)
                want = plain(decimal.Decimal(n)) if not math.isinf(n) else ('inf' if n > 0 else '-inf')
                ok = ok and lines.get(side, '').startswith(want + ' (')
    if not ok:
        bad.append('%s %s: %s (want %s)' % (fmt, number, got, want_first))
print('\n'.join(bad[:10]) if bad else 'all agree' if rows == 400 else 'only %d rows' % rows)
)PY";
    // Any difference, missing row or script error changes the output, and the test log then shows
    // up to ten of the differing rows.
    EXPECT_EQ(test::runPython(check, table), "all agree\n");
}

}  // namespace
}  // namespace korvex
