// Byte-tool items driven through the Workbench, with exact Result texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "algo/bytes/byte_tools.h"
#include "items/bytes/items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::u16;

// Runs the byte-tool items as the program would: a Bench gets its input fields filled, the item
// runs on its workbench, and Result is compared as a whole. Two tables drive most inputs, one for
// items that read InputA alone and one for the two-pair replacement of calcHexEscape. Separate
// tests cover the bit traces and the size limits, and the last one calls the byte functions
// directly. The tables put this earlier text in Result first, because success replaces it while a
// failure appends to it.
constexpr char16_t kEarlier[] = u"earlier\r\n";

// One row of the table: an item, its input and the exact text expected. Line ends and trailing
// blanks count, as in "fe fc " followed by CR LF.
struct ItemCase {
    const char* name;
    ItemFunction item;
    const char* inputA;  // UTF-8
    const char* result;  // UTF-8, the whole Result after the run
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.name;
}

class ByteItemTest : public ::testing::TestWithParam<ItemCase> {};

// Worked rows: sixteen ff bytes sum to 4080, 0xff0, shown cut to 8, 16 and 32 bits as f0, 0ff0 and
// 00000ff0. For 01 03 00 00 the UBX CK_A is the running sum 1, 4, 4, 4 and CK_B adds up those
// sums: 1, 5, 9, 13, so 04 and 0d.
TEST_P(ByteItemTest, ResultText)
{
    const ItemCase& c = GetParam();
    Bench b;
    // Without earlier text, a failure that wiped Result would look the same as one that kept it.
    b.set(Field::Result, kEarlier);
    b.set(Field::InputA, u16(c.inputA));
    c.item(b.wb);
    EXPECT_EQ(test::u8(b.result()), c.result);
    // Errors are reported in Result too, so the host must receive no message even in the failing
    // rows.
    EXPECT_TRUE(b.host.messages.empty());
}

// Failures keep the earlier Result text and add their lines after it.
const ItemCase kCases[] = {
    {"SumEmpty", calcSum, "", "earlier\r\nreturn len 0\r\n"},
    {"SumOdd", calcSum, "abc", "earlier\r\nmod 2 not zero\r\nreturn len 0\r\n"},
    {"SumFour", calcSum, "01 02 03 04", "累加和 len = 4, 0x4\r\n0x0a\r\n0x000a\r\n0x0000000a\r\n"},
    {"SumSixteenFF", calcSum, "ffffffffffffffffffffffffffffffff",
     "累加和 len = 16, 0x10\r\n0xf0\r\n0x0ff0\r\n0x00000ff0\r\n"},
    {"XorOne", calcXor, "5a", "异或计算 len = 1, 0x1\r\n0x5a\r\n"},
    {"XorTwo", calcXor, "01 03", "异或计算 len = 2, 0x2\r\n0x02\r\n"},
    {"XorEmpty", calcXor, "  ", "earlier\r\nreturn len 0\r\n"},
    {"Ubx", calcUbxChecksum, "01 02", "ublox UBX Checksum\r\nCK_A = 0x03\r\nCK_B = 0x04\r\n"},
    // UBX-NAV-STATUS poll (class 01, id 03, length 0): its published frame
    // B5 62 01 03 00 00 04 0D carries 04 0D.
    {"UbxPoll", calcUbxChecksum, "01 03 00 00", "ublox UBX Checksum\r\nCK_A = 0x04\r\nCK_B = 0x0d\r\n"},
    {"Invert", calcHexInvert, "01 03", "fe fc \r\n"},
    {"ByteBitReverse", calcHexByteBitReverse, "01 03", "80 c0 \r\n"},
    {"StringBitReverse", calcHexStringBitReverse, "80 00", "00 01 \r\n"},
    {"HexToAscii", calcHexToAscii, "31 32 33", "123\r\n"},
    {"HexToAsciiZeroEnds", calcHexToAscii, "31 00 33", "1"},
    {"HexToAsciiHighByte", calcHexToAscii, "e9", "\xc3\xa9\r\n"},  // U+00E9
    {"AsciiToHex", calcAsciiToHex, "A1", "41 31 \r\n"},
    {"AsciiToHexChinese", calcAsciiToHex, "中", "d6 d0 \r\n"},
    {"AsciiToHexUntrimmed", calcAsciiToHex, " a\r\n", "20 61 0d 0a \r\n"},
    {"AsciiToHexEmpty", calcAsciiToHex, "", "earlier\r\nreturn len 0\r\n"},
    {"AddSpace", calcHexAddSpace, "01AB\r\n7f", "01 ab 7f \r\n"},
    {"RemoveSpace", calcHexRemoveSpace, "01 ab", "01ab\r\n"},
    {"AddBackslashX", calcHexAddBackslashX, "01 ab", "\\x01\\xab\r\n"},
    {"AddBackslashXOdd", calcHexAddBackslashX, "01a", "earlier\r\nmod 2 not zero\r\nreturn len 0\r\n"},
    {"ToUpper", calcToUpper, "abc中文xyz", "ABC中文XYZ"},
    {"ToLower", calcToLower, "ABC 123 中文 Ｚ", "abc 123 中文 Ｚ"},
    {"ToUpperEmpty", calcToUpper, "", ""},
    {"HexToBits", calcHexToBits, "0x12, 0x34", "00010010 00110100 "},
    {"HexToBitsLower", calcHexToBits, "0a0A", "00001010 00001010 "},
    {"HexToBitsOdd", calcHexToBits, "123", "earlier\r\nerror data length!"},
    {"HexToBitsEmpty", calcHexToBits, " ", "earlier\r\nerror data length!"},
    {"HexToBitsBadDigit", calcHexToBits, "1G", "earlier\r\nInputA第2个字符'G'不是hex\r\nerr hex data!"},
    {"HexToBitsLines", calcHexToBits, "12\r\n34\n", "00010010 00110100 "},
    // A full-width digit is no hex digit.
    {"HexToBitsWide", calcHexToBits, "1２", "earlier\r\nInputA第2个字符'２'不是hex\r\nerr hex data!"},
};

// The row's name becomes part of the test name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Items, ByteItemTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The input is turned round as one string of 16 bits, so the leading 1 of 80 00 ends up as the
// last bit of 00 01. The traces show one byte a line, highest bit first.
TEST(ByteItems, BitTracesOfStringReverse)
{
    Bench b;
    b.set(Field::InputA, u"80 00");
    calcHexStringBitReverse(b.wb);
    EXPECT_EQ(b.result(), u"00 01 \r\n");
    EXPECT_EQ(b.get(Field::InputB), u"input bits:\r\n1 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0\r\n");
    EXPECT_EQ(b.get(Field::InputC), u"output bits:\r\n0 0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 1\r\n");
}

// Here the bytes stay in place and each is mirrored on its own: 01 becomes 80 and 03 becomes c0.
TEST(ByteItems, BitTracesOfByteReverse)
{
    Bench b;
    b.set(Field::InputA, u"01 03");
    calcHexByteBitReverse(b.wb);
    EXPECT_EQ(b.get(Field::InputB), u"input bits:\r\n0 0 0 0 0 0 0 1\r\n0 0 0 0 0 0 1 1\r\n");
    EXPECT_EQ(b.get(Field::InputC), u"output bits:\r\n1 0 0 0 0 0 0 0\r\n1 1 0 0 0 0 0 0\r\n");
}

// InputA is left empty, so the item fails on its data. The trace fields may be overwritten only
// after the data has been read successfully.
TEST(ByteItems, FailedBitReverseLeavesTraceFields)
{
    Bench b;
    b.set(Field::InputB, u"keep B");
    b.set(Field::InputC, u"keep C");
    calcHexStringBitReverse(b.wb);
    EXPECT_EQ(b.result(), u"return len 0\r\n");
    EXPECT_EQ(b.get(Field::InputB), u"keep B");
    EXPECT_EQ(b.get(Field::InputC), u"keep C");
}

// Data capacity 15000 bytes: exactly 15000 is accepted, one more refused.
TEST(ByteItems, DataCapacity)
{
    Bench b;
    // Two digits make a byte, so this is 15000 bytes of ff. Their sum is 15000 * 255 = 3825000, or
    // 0x3a5d68, which is long enough to give three different cut values.
    b.set(Field::InputA, std::u16string(30000, u'f'));
    calcSum(b.wb);
    EXPECT_EQ(b.result(), u"累加和 len = 15000, 0x3a98\r\n0x68\r\n0x5d68\r\n0x003a5d68\r\n");

    // A failure appends, so the text of the first run has to be cleared to compare the message
    // alone.
    b.set(Field::Result, u"");
    b.set(Field::InputA, std::u16string(30002, u'f'));
    calcSum(b.wb);
    EXPECT_EQ(b.result(), u"maxLen not enough\r\nreturn len 0\r\n");
}

// The text and its terminating zero must fit 15000 bytes.
TEST(ByteItems, AsciiToHexCapacity)
{
    Bench b;
    b.set(Field::InputA, std::u16string(14999, u'a'));
    calcAsciiToHex(b.wb);
    // Each character becomes two digits and a blank, and CR LF closes the line: 14999 * 3 + 2.
    EXPECT_EQ(b.result().size(), 14999u * 3 + 2);

    b.set(Field::Result, u"");
    // The limit counts encoded bytes, not characters: each of these takes two, d6 d0, and the
    // terminating zero makes 15001.
    b.set(Field::InputA, std::u16string(7500, u'中'));  // 15000 bytes
    calcAsciiToHex(b.wb);
    EXPECT_EQ(b.result(), u"return len 0\r\n");
}

// 40000 digits are 20000 bytes, more than the 15000 that calcSum takes, and must be converted in
// full.
TEST(ByteItems, HexToBitsHasNoLengthLimit)
{
    Bench b;
    b.set(Field::InputA, std::u16string(40000, u'A'));
    calcHexToBits(b.wb);
    std::u16string expected;
    for (int i = 0; i < 20000; ++i)
        expected += u"10101010 ";
    EXPECT_EQ(b.result(), expected);
}

// One replacement run. All texts are hex; pair one goes to InputB and InputC, pair two to InputD
// and InputE.
struct EscapeCase {
    const char* name;
    const char16_t* data;
    // An empty find text switches its pair off.
    const char16_t* find1;
    // An empty replacement deletes what was found.
    const char16_t* replace1;
    const char16_t* find2;
    const char16_t* replace2;
    const char16_t* result;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HexEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// The data is scanned once from the left, trying pair one before pair two at each position. In
// "Stuff", 7d gives 7d 01, then 7e gives 7d 02, and 11 is copied. Replacement bytes go straight to
// the output and are not searched again, so aa replaced by aa aa does not grow further.
TEST_P(HexEscapeTest, ResultText)
{
    const EscapeCase& c = GetParam();
    Bench b;
    b.set(Field::Result, kEarlier);
    b.set(Field::InputA, c.data);
    b.set(Field::InputB, c.find1);
    b.set(Field::InputC, c.replace1);
    b.set(Field::InputD, c.find2);
    b.set(Field::InputE, c.replace2);
    calcHexEscape(b.wb);
    EXPECT_EQ(b.result(), c.result);
}

const EscapeCase kEscapeCases[] = {
    {"Unstuff", u"7d 01 7d 02 11", u"7d 01", u"7d", u"7d 02", u"7e", u"7d 7e 11 \r\n"},
    {"Stuff", u"7d 7e 11", u"7d", u"7d 01", u"7e", u"7d 02", u"7d 01 7d 02 11 \r\n"},
    {"LoneTrailing7d", u"11 7d", u"7d 01", u"7d", u"7d 02", u"7e", u"11 7d \r\n"},
    {"OnlyPairTwo", u"7d 02 7d 01", u"", u"", u"7d 02", u"7e", u"7e 7d 01 \r\n"},
    // Behind a match of find 2 the scan goes on at once, whatever find 1 is.
    {"AfterFindTwo", u"02 aa bb", u"aa bb cc", u"00", u"02", u"ff", u"ff aa bb \r\n"},
    {"FindOneFirst", u"aa bb", u"aa", u"01", u"aa bb", u"02", u"01 bb \r\n"},
    {"EmptyReplacementDeletes", u"aa bb aa", u"aa", u"", u"", u"", u"bb \r\n"},
    {"AllDeleted", u"aa aa", u"aa", u"", u"", u"", u"\r\n"},
    {"ReplacementNotRescanned", u"aa", u"aa", u"aa aa", u"aa aa", u"ff", u"aa aa \r\n"},
    {"NoPatterns", u"aa", u"", u"", u"", u"", u"earlier\r\nno content need replace\r\n"},
    {"OddPatternCountsEmpty", u"aa", u"a", u"00", u"", u"",
     u"earlier\r\nmod 2 not zero\r\nno content need replace\r\n"},
    {"OddPatternOtherPairRuns", u"aa bb", u"abc", u"", u"bb", u"cc", u"aa cc \r\n"},
    {"NoData", u"", u"aa", u"bb", u"", u"", u"earlier\r\nreturn len 0\r\n"},
};

// An odd number of digits disables only its own pair: with "abc" in pair one, pair two still turns
// aa bb into aa cc. If no pair is left, the run fails.
INSTANTIATE_TEST_SUITE_P(Cases, HexEscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexEscape, DataCapacityIs10000)
{
    Bench b;
    // 20002 digits are 10001 bytes, one over this item's limit, which is lower than that of
    // calcSum.
    b.set(Field::InputA, std::u16string(20002, u'1'));
    b.set(Field::InputB, u"11");
    calcHexEscape(b.wb);
    EXPECT_EQ(b.result(), u"maxLen not enough\r\nreturn len 0\r\n");
}

TEST(HexEscape, PatternCapacityIs1000)
{
    Bench b;
    b.set(Field::InputA, u"11");
    // 1001 bytes, one too many for a pattern. Pair one then counts as empty, and the run succeeds
    // with pair two alone, giving 22.
    b.set(Field::InputB, std::u16string(2002, u'1'));
    b.set(Field::InputD, u"11");
    b.set(Field::InputE, u"22");
    calcHexEscape(b.wb);
    EXPECT_EQ(b.result(), u"22 \r\n");
}

// Growth up to exactly 10000 output bytes is fine; one byte more is refused
// as a whole and Result keeps what it held.
TEST(HexEscape, OutputOverCapacityIsRefused)
{
    Bench b;
    b.set(Field::Result, kEarlier);
    b.set(Field::InputA, std::u16string(10000, u'a'));  // 5000 bytes aa
    b.set(Field::InputB, u"aa");
    b.set(Field::InputC, u"aa bb");
    calcHexEscape(b.wb);
    // 5000 bytes each become two, exactly 10000, printed as three characters apiece plus CR LF.
    ASSERT_EQ(b.result().size(), 10000u * 3 + 2);
    EXPECT_EQ(b.result().substr(0, 6), u"aa bb ");

    // The successful run replaced Result, so the earlier text is put back to show that the refusal
    // keeps it.
    b.set(Field::Result, kEarlier);
    // The added cc matches no pattern and is copied as it is, which makes 10001 output bytes.
    b.set(Field::InputA, std::u16string(10000, u'a') + u"cc");
    calcHexEscape(b.wb);
    EXPECT_EQ(b.result(), u"earlier\r\nreplace result over 10000 bytes, not replaced\r\n");
}

// Worked values: 80 + 01 + ff is 0x180, so the sum is not cut to a byte. Reversing the bit string
// swaps the byte order as well as the bits, giving ff 80 01, while reversing each byte gives 01 80
// ff.
TEST(ByteTools, PureFunctions)
{
    const std::vector<std::uint8_t> data = test::bytesFromHex("80 01 ff");
    EXPECT_EQ(bytes::sum32(data), 0x180u);
    EXPECT_EQ(bytes::xor8(data), 0x7e);
    EXPECT_EQ(test::hexOf(bytes::reverseBitString(data)), "ff8001");
    EXPECT_EQ(test::hexOf(bytes::reverseBitsEachByte(data)), "0180ff");
    EXPECT_EQ(test::hexOf(bytes::invertBytes(data)), "7ffe00");
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        EXPECT_EQ(bytes::reverseBits(bytes::reverseBits(b)), b);
    }
    // Reversing twice would also give the value back if the function did nothing, so one known
    // result is checked too.
    EXPECT_EQ(bytes::reverseBits(0x03), 0xc0);
}

}  // namespace
}  // namespace korvex
