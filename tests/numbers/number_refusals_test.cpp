// The number items' refusals, one table, and byte-swap's results; the
// number parser on long and malformed text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "algo/numbers/ieee.h"
#include "items/numbers/numbers_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::u16;
using test::u8;

// Checks the number items at their limits: which inputs they refuse and with what exact message,
// how byte-swap reorders data in each of its modes, and how the decimal parser behaves on text
// that is too long, malformed or random. The refusals are rows of a table handed to expectRefusals
// along with valid starting fields. The parser is called directly for its limits, then through
// calcValueEncode with random text, where either outcome is accepted as long as the call returns.
TEST(NumberItems, Refusals)
{
    // A valid value-encode input, so each encode case needs to change just the fields it is about.
    // For value-inspect InputB is the offset, where "f32" makes no sense; the trace case therefore
    // clears it.
    const test::FieldText base[] = {{Field::InputA, u"3.3"}, {Field::InputB, u"f32"}, {Field::InputC, u"be"},
                                    {Field::InputD, u""},    {Field::InputE, u""},    {Field::InputF, u""}};
    // Many inputs lie one step outside a range: 70000 aside, -129 for i8, 2^64 for u64 and 1001
    // for the exponent. The largest q15 is 32767/32768 = 0.999969482421875. 0.99999 is below 1,
    // but times 32768 it is 32767.67, which rounds to 32768 and no longer fits, so the range has
    // to be checked after rounding. q12 is refused because its sign bit makes it 13 bits wide.
    const test::RefusalCase cases[] = {
        {"offset past the data",
         calcValueInspect,
         {{Field::InputA, u"0102"}, {Field::InputB, u"2"}},
         u"InputB 偏移 offset: 0 to 1, got 2"},
        {"no bytes", calcValueInspect, {{Field::InputA, u""}}, u"InputA 数据 data: hex bytes, got nothing"},
        {"trace 2",
         calcValueInspect,
         {{Field::InputA, u"01"}, {Field::InputB, u""}, {Field::InputE, u"2"}},
         u"InputE 列出步骤 trace: empty (no trace) or 1 (list the steps), got '2'"},
        {"type u7",
         calcValueEncode,
         {{Field::InputB, u"u7"}},
         u"InputB 类型 type: u8 to u64, i8 to i64, f16, bf16, f32, f64, qN, qM.N or uqM.N of 8, 16, 32 or 64 bits, "
         u"got 'u7'"},
        {"type q12 of 13 bits",
         calcValueEncode,
         {{Field::InputB, u"q12"}},
         u"InputB 类型 type: u8 to u64, i8 to i64, f16, bf16, f32, f64, qN, qM.N or uqM.N of 8, 16, 32 or 64 bits, "
         u"got 'q12'"},
        {"two points",
         calcValueEncode,
         {{Field::InputA, u"3.3.3"}},
         u"InputA 数值 number: decimal digits with at most one '.' and an e exponent within 1000, 0x hex, inf or nan; "
         u"at most 1200 digits, got '3.3.3'"},
        {"exponent 1001",
         calcValueEncode,
         {{Field::InputA, u"1e1001"}},
         u"InputA 数值 number: decimal digits with at most one '.' and an e exponent within 1000, 0x hex, inf or nan; "
         u"at most 1200 digits, got '1e1001'"},
        {"number empty",
         calcValueEncode,
         {{Field::InputA, u""}},
         u"InputA 数值 number: an integer, a decimal (with an e exponent if need be), 0x hex, inf or nan, with an "
         u"optional sign, got nothing"},
        {"fraction for u8",
         calcValueEncode,
         {{Field::InputA, u"1.5"}, {Field::InputB, u"u8"}},
         u"InputA 数值 number: a whole number for u8, got '1.5'"},
        {"inf for i32",
         calcValueEncode,
         {{Field::InputA, u"-inf"}, {Field::InputB, u"i32"}},
         u"InputA 数值 number: a finite number for i32, got '-inf'"},
        {"u16 70000",
         calcValueEncode,
         {{Field::InputA, u"70000"}, {Field::InputB, u"u16"}},
         u"InputA 数值 number: 0 to 65535 for u16, got '70000'"},
        {"i8 -129",
         calcValueEncode,
         {{Field::InputA, u"-129"}, {Field::InputB, u"i8"}},
         u"InputA 数值 number: -128 to 127 for i8, got '-129'"},
        {"u64 2^64",
         calcValueEncode,
         {{Field::InputA, u"18446744073709551616"}, {Field::InputB, u"u64"}},
         u"InputA 数值 number: 0 to 18446744073709551615 for u64, got '18446744073709551616'"},
        {"q15 1",
         calcValueEncode,
         {{Field::InputA, u"1"}, {Field::InputB, u"q15"}},
         u"InputA 数值 number: -1 to 0.999969482421875 for q15, got '1'"},
        {"q15 rounding up to 1",
         calcValueEncode,
         {{Field::InputA, u"0.99999"}, {Field::InputB, u"q15"}},
         u"InputA 数值 number: -1 to 0.999969482421875 for q15, got '0.99999'"},
        {"cdab for u16",
         calcValueEncode,
         {{Field::InputB, u"u16"}, {Field::InputC, u"cdab"}},
         u"InputC 字节序 byte order: be or le for a type of 1 or 2 bytes, got 'cdab'"},
        {"order BE",
         calcValueEncode,
         {{Field::InputC, u"BE"}},
         u"InputC 字节序 byte order: be (big-endian), le (little-endian), cdab (16-bit words swapped) or badc (bytes "
         u"of each 16-bit word swapped), got 'BE'"},
        {"saturate 2",
         calcValueEncode,
         {{Field::InputD, u"2"}},
         u"InputD 超出范围 out of range: empty (refuse) or 1 (saturate), got '2'"},
        {"rounding up",
         calcValueEncode,
         {{Field::InputF, u"up"}},
         u"InputF 舍入 rounding: empty (nearest, ties to even), even (nearest, ties to even) or zero (toward zero), "
         u"got 'up'"},
        {"swap 64 of 6 bytes",
         calcByteSwap,
         {{Field::InputA, u"010203040506"}, {Field::InputB, u"64"}},
         u"InputA 数据 data: a multiple of 8 bytes for 64, got 6"},
        {"cdab of 2 bytes",
         calcByteSwap,
         {{Field::InputA, u"0102"}, {Field::InputB, u"cdab"}},
         u"InputA 数据 data: a multiple of 4 bytes for cdab, got 2"},
        {"swap 8",
         calcByteSwap,
         {{Field::InputA, u"0102"}, {Field::InputB, u"8"}},
         u"InputB 交换方式 swap: 16 (each 16-bit word), 32 (each 32-bit word), 64 (each 64-bit word), cdab (16-bit "
         u"halves of each 32-bit word) or all (the whole), got '8'"},
    };
    test::expectRefusals(base, cases);
}

TEST(ByteSwap, EachMode)
{
    struct Case {
        const char16_t* swap;
        const char* expected;
    };
    // The input is 01 to 08. cdab exchanges the 16-bit halves and keeps the byte order inside
    // them: 01 02 03 04 becomes 03 04 01 02. On eight bytes "64" and "all" give the same bytes, so
    // only their headings tell them apart.
    const Case cases[] = {
        {u"16", "each 16-bit word swapped:\r\n02 01 04 03 06 05 08 07 \r\n"},
        {u"32", "each 32-bit word reversed:\r\n04 03 02 01 08 07 06 05 \r\n"},
        {u"64", "each 64-bit word reversed:\r\n08 07 06 05 04 03 02 01 \r\n"},
        {u"cdab", "16-bit halves of each 32-bit word swapped (cdab):\r\n03 04 01 02 07 08 05 06 \r\n"},
        {u"all", "all bytes reversed:\r\n08 07 06 05 04 03 02 01 \r\n"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.set(Field::InputA, kSwapExample);
        b.set(Field::InputB, c.swap);
        ASSERT_TRUE(calcByteSwap(b.wb) == Outcome::Ok);
        EXPECT_EQ(u8(b.result()), c.expected);
    }
    Bench b;
    // Three bytes fit no word size, yet "all" takes them because it reverses the data as a whole.
    b.set(Field::InputA, u"010203");
    b.set(Field::InputB, u"all");
    ASSERT_TRUE(calcByteSwap(b.wb) == Outcome::Ok);
    EXPECT_EQ(u8(b.result()), "all bytes reversed:\r\n03 02 01 \r\n");
}

// Long and malformed numbers: refused or read, never more.
TEST(NumberParser, LongAndMalformedText)
{
    // The limit is inclusive: 1200 digits are read, and the next line's 1201 are refused.
    EXPECT_TRUE(numbers::parseDecimal(std::string(1200, '9')));
    EXPECT_FALSE(numbers::parseDecimal(std::string(1201, '9')));
    EXPECT_FALSE(numbers::parseDecimal(std::string(20000, '1')));
    // The exponent is too long for a 64-bit integer, so it must be refused without first wrapping
    // round to a value that looks small.
    EXPECT_FALSE(numbers::parseDecimal("1e99999999999999999999999"));
    // The hex form has a length limit as well; its digits do not get round the one for decimals.
    EXPECT_FALSE(numbers::parseDecimal("0x" + std::string(1300, 'f')));
    // Texts that stop too early or go on too long: a sign, point or prefix without digits, an
    // exponent without a number, a second sign, an inner blank, and words that merely begin like
    // inf, infinity or nan.
    for (const char* bad :
         {"", "-", "+", ".", "e5", "1e", "1e+", "1.2.3", "0x", "0xg", "--1", "1 2", "infinit", "nan1"})
        EXPECT_FALSE(numbers::parseDecimal(bad)) << bad;
    // The largest typed numbers round to infinity at once, the smallest to 0.
    const std::string huge = std::string(1200, '9');
    // The value is near 10^2200, far above binary64's largest, about 1.8 x 10^308. The expected
    // bits are an exponent of all ones with a zero fraction, which is positive infinity.
    EXPECT_EQ(numbers::roundToFormat(numbers::kDouble, *numbers::parseDecimal(huge + "e1000")).bits,
              0x7FF0000000000000U);
    // Written with 1002 digits, so it passes the length limit; its value is 10^-2001, far below
    // half the smallest subnormal, and rounds to positive zero.
    EXPECT_EQ(
        numbers::roundToFormat(numbers::kDouble, *numbers::parseDecimal("0." + std::string(1000, '0') + "1e-1000"))
            .bits,
        0U);
    // The seed is fixed and the standard defines mt19937's output, so each run tries the same 2000
    // texts.
    std::mt19937 rng(7);
    // Made of characters that occur in numbers, plus blank and tab, so that many texts get some
    // way into the parser before they go wrong.
    const std::string alphabet = "0123456789.eE+-xXabcdefinINF \t";
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 39, so an empty text can occur too.
        std::string text(rng() % 40, ' ');
        for (char& c : text)
            c = alphabet[rng() % alphabet.size()];
        Bench b;
        b.set(Field::InputA, u16(text));
        // Alternates between a floating-point and a fixed-point type, which round and range-check
        // a parsed number differently.
        b.set(Field::InputB, i % 2 == 0 ? u"f16" : u"q3.12");
        b.set(Field::InputC, u"le");
        const Outcome o = calcValueEncode(b.wb);
        EXPECT_TRUE(o == Outcome::Ok || o == Outcome::Failed) << text;
    }
}

}  // namespace
}  // namespace korvex
