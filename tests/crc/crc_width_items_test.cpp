// The CRC items through the Workbench: exact result lines, the tables left in
// InputE / InputF, the parameter checks, and random parameters against the
// reference model.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "algo/crc/crc_methods.h"
#include "crc/crc_reference.h"
#include "items/crc/crc_items.h"
#include "support/test_support.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using test::Bench;
using test::CrcModel;
using test::referenceCrc;
using test::u16;
using test::u8;

constexpr char16_t kDigits[] = u"31 32 33 34 35 36 37 38 39";  // "123456789"
constexpr char16_t kEarlier[] = u"earlier\r\n";

// One run of an item: data, poly and init go to InputA, InputB and InputC. The function pointer
// lets one test body serve the CRC-32, CRC-16 and CRC-8 items.
struct CrcCase {
    const char* name;
    ItemFunction item;
    const char16_t* data;
    const char16_t* poly;
    const char16_t* init;
    const char* appended;  // UTF-8: what follows "earlier\r\n" in Result
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const CrcCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrcItemTest : public ::testing::TestWithParam<CrcCase> {};

TEST_P(CrcItemTest, ResultText)
{
    const CrcCase& c = GetParam();
    Bench b;
    b.set(Field::Result, kEarlier);
    b.set(Field::InputA, c.data);
    b.set(Field::InputB, c.poly);
    b.set(Field::InputC, c.init);
    c.item(b.wb);
    EXPECT_EQ(u8(b.result()), std::string("earlier\r\n") + c.appended);
}

// CRC-32 takes its polynomial in reflected form and shows the register byte-swapped with no final
// xor: for the nine digits the register is 0x340bc6d9, shown as 0xd9c60b34. The last CRC-16 figure
// ignores InputB and InputC and uses 0x1021 from zero, so with start value ffff it stays 31C3
// while the others read 29B1. The CRC-8 pair is the plain and the reflected model of one
// polynomial. Length is judged after blanks and 0x are removed: 0XED B8 83 20 has eight digits and
// passes.
const CrcCase kCases[] = {
    {"Crc32Check", calcCrc32, kDigits, u"0xedb88320", u"0xffffffff", "crc32 = 0xd9c60b34 = 3653634868\r\n"},
    {"Crc32A1A4", calcCrc32, u"A1A2A3A4", u"0xedb88320", u"0xffffffff", "crc32 = 0x565f01a5 = 1449066917\r\n"},
    {"Crc32UpperPrefixSpaces", calcCrc32, kDigits, u"0XED B8 83 20", u"FFFFFFFF",
     "crc32 = 0xd9c60b34 = 3653634868\r\n"},
    {"Crc32EmptyPoly", calcCrc32, kDigits, u"", u"0", "return len 0\r\n"},
    {"Crc32PolyOnlyPrefix", calcCrc32, kDigits, u" 0x ", u"0", "return len 0\r\n"},
    {"Crc32EmptyInit", calcCrc32, kDigits, u"edb88320", u"0x", "return len 0\r\n"},
    {"Crc32LongPoly", calcCrc32, kDigits, u"1edb88320", u"0", "err CRC32 polynomial"},
    {"Crc32LongInit", calcCrc32, kDigits, u"edb88320", u"0x100000000", "err CRC32 polynomial"},
    {"Crc32NoData", calcCrc32, u"", u"edb88320", u"0", "return len 0\r\n"},
    {"Crc32OddData", calcCrc32, u"123", u"edb88320", u"0", "mod 2 not zero\r\nreturn len 0\r\n"},

    {"Crc16Xmodem", calcCrc16, kDigits, u"0x1021", u"0x0000",
     "按位计算结果：31C3\r\n按Byte计算结果：31C3\r\n按Word计算结果：31C3\r\nGC65 FOTA：31C3\r\n"},
    {"Crc16StartFFFF", calcCrc16, kDigits, u"0x1021", u"ffff",
     "按位计算结果：29B1\r\n按Byte计算结果：29B1\r\n按Word计算结果：29B1\r\nGC65 FOTA：31C3\r\n"},
    {"Crc16Poly8005", calcCrc16, kDigits, u"8005", u"0000",
     "按位计算结果：FEE8\r\n按Byte计算结果：FEE8\r\n按Word计算结果：FEE8\r\nGC65 FOTA：31C3\r\n"},
    {"Crc16A1A4", calcCrc16, u"A1A2A3A4", u"1021", u"0",
     "按位计算结果：F27D\r\n按Byte计算结果：F27D\r\n按Word计算结果：F27D\r\nGC65 FOTA：F27D\r\n"},
    {"Crc16FiveDigits", calcCrc16, kDigits, u"0x11021", u"0", "err CRC16 polynomial"},
    {"Crc16LongInit", calcCrc16, kDigits, u"1021", u"fffff", "err CRC16 polynomial"},
    // A CR LF stays and counts toward the length.
    {"Crc16CrLfCounts", calcCrc16, kDigits, u"102\r\n", u"0", "err CRC16 polynomial"},
    // Only the leading hex digits count; "-1" is all ones cut to the width.
    {"Crc16LeadingDigits", calcCrc16, kDigits, u"1021", u"-1",
     "按位计算结果：29B1\r\n按Byte计算结果：29B1\r\n按Word计算结果：29B1\r\nGC65 FOTA：31C3\r\n"},
    {"Crc16NoDigits", calcCrc16, u"00", u"zz", u"0",
     "按位计算结果：0000\r\n按Byte计算结果：0000\r\n按Word计算结果：0000\r\nGC65 FOTA：0000\r\n"},
    // The checks run in the order InputB, InputC, InputA and stop at the
    // first failure: a later bad field adds nothing.
    {"Crc16LongPolyBeforeEmptyInit", calcCrc16, u"123", u"11021", u"", "err CRC16 polynomial"},
    {"Crc16LongInitBeforeOddData", calcCrc16, u"123", u"1021", u"10000", "err CRC16 polynomial"},
    {"Crc16EmptyInitBeforeOddData", calcCrc16, u"123", u"1021", u" 0X ", "return len 0\r\n"},
    // Leading white space and one sign are read as the base-16 conversion
    // reads them; a 0x formed by the removal pass itself is a prefix to it.
    {"Crc16TabAndSign", calcCrc16, kDigits, u"1021", u"\t-1",
     "按位计算结果：29B1\r\n按Byte计算结果：29B1\r\n按Word计算结果：29B1\r\nGC65 FOTA：31C3\r\n"},
    {"Crc16PrefixFormedByRemoval", calcCrc16, u"A1A2A3A4", u"1021", u"00xx0",
     "按位计算结果：F27D\r\n按Byte计算结果：F27D\r\n按Word计算结果：F27D\r\nGC65 FOTA：F27D\r\n"},

    {"Crc8Poly07", calcCrc8, kDigits, u"07", u"00", "crc8 计算结果：0xF4\r\ncrc8 逆序计算结果：0x20\r\n"},
    // Start value ff reads the same reflected: the second line is CRC-8/ROHC.
    {"Crc8StartFF", calcCrc8, kDigits, u"07", u"ff", "crc8 计算结果：0xFB\r\ncrc8 逆序计算结果：0xD0\r\n"},
    {"Crc8Poly31", calcCrc8, kDigits, u"31", u"00", "crc8 计算结果：0xA2\r\ncrc8 逆序计算结果：0xA1\r\n"},
    {"Crc8A1A4", calcCrc8, u"A1A2A3A4", u"0x07", u"0x00", "crc8 计算结果：0x25\r\ncrc8 逆序计算结果：0x76\r\n"},
    {"Crc8WithX8Term", calcCrc8, kDigits, u"107", u"00", "err CRC8 polynomial"},
    {"Crc8EmptyInit", calcCrc8, kDigits, u"07", u"  ", "return len 0\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Items, CrcItemTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrcItems, Crc32Table)
{
    Bench b;
    b.set(Field::InputA, kDigits);
    b.set(Field::InputB, u"0xedb88320");
    b.set(Field::InputC, u"0xffffffff");
    calcCrc32(b.wb);
    const std::u16string& e = b.get(Field::InputE);
    // Each entry is eight hex digits, a comma and a blank, so 256 of them take 2560 characters;
    // the last one keeps its separator.
    EXPECT_EQ(e.size(), 256u * 10);
    // The table depends on the polynomial alone: entry 1 is 77073096 although the start value is
    // all ones.
    EXPECT_EQ(e.substr(0, 30), u"00000000, 77073096, ee0e612c, ");
    EXPECT_EQ(e.substr(e.size() - 10), u"2d02ef8d, ");
}

TEST(CrcItems, Crc16Table)
{
    Bench b;
    b.set(Field::InputA, kDigits);
    b.set(Field::InputB, u"0x1021");
    b.set(Field::InputC, u"0x0000");
    calcCrc16(b.wb);
    const std::u16string& e = b.get(Field::InputE);
    EXPECT_EQ(e.size(), 256u * 6);
    EXPECT_EQ(e.substr(0, 24), u"0000, 1021, 2042, 3063, ");
    std::u16string expected;
    // Renders the built-in 0x1021 table in the item's format, so that all 256 entries are compared
    // and not just the first four. Widening to unsigned matches what %x expects.
    for (std::uint16_t v : crc::kCrc16Table1021)
        expected += formatAscii("%04x, ", unsigned{v});
    EXPECT_EQ(e, expected);
}

TEST(CrcItems, Crc8Tables)
{
    Bench b;
    b.set(Field::InputA, kDigits);
    b.set(Field::InputB, u"07");
    b.set(Field::InputC, u"00");
    calcCrc8(b.wb);
    EXPECT_EQ(b.get(Field::InputE).size(), 256u * 6);
    // InputE holds the plain table and InputF the reflected one. Entry 1 is 0x07 in the first and
    // 0x91 in the second; entry 3 is the xor of entries 1 and 2 in both, 0x07 ^ 0x0e = 0x09 and
    // 0x91 ^ 0xe3 = 0x72.
    EXPECT_EQ(b.get(Field::InputE).substr(0, 24), u"0x00, 0x07, 0x0e, 0x09, ");
    EXPECT_EQ(b.get(Field::InputF).size(), 256u * 6);
    EXPECT_EQ(b.get(Field::InputF).substr(0, 24), u"0x00, 0x91, 0xe3, 0x72, ");
}

// An empty or too long polynomial stops the item before any table is shown:
// Result gets the one line and InputE keeps its text.
TEST(CrcItems, RefusedPolynomialLeavesTable)
{
    struct Case {
        ItemFunction item;
        const char16_t* poly;
        const char16_t* result;
    };
    // A single blank counts as empty, since blanks are removed before the length is taken. 0x107
    // has three digits where CRC-8 takes at most two.
    const Case cases[] = {
        {calcCrc32, u"", u"return len 0\r\n"},
        {calcCrc32, u"0x1edb88320", u"err CRC32 polynomial"},
        {calcCrc16, u" ", u"return len 0\r\n"},
        {calcCrc8, u"0x107", u"err CRC8 polynomial"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.set(Field::InputA, kDigits);
        b.set(Field::InputB, c.poly);
        b.set(Field::InputC, u"0");
        b.set(Field::InputE, u"old E");
        b.set(Field::InputF, u"old F");
        c.item(b.wb);
        EXPECT_EQ(b.result(), c.result) << u8(c.poly);
        EXPECT_EQ(b.get(Field::InputE), u"old E");
        EXPECT_EQ(b.get(Field::InputF), u"old F");
    }
}

// A refused parameter or data leaves the tables of an earlier run in place.
TEST(CrcItems, FailureLeavesTables)
{
    const ItemFunction items[] = {calcCrc32, calcCrc16, calcCrc8};
    for (ItemFunction item : items) {
        Bench b;
        b.set(Field::InputA, u"");
        // 07 and 00 are short enough for all three widths, so the parameters pass and the empty
        // InputA is what stops each item. This reaches the data check, which comes after those of
        // InputB and InputC.
        b.set(Field::InputB, u"07");
        b.set(Field::InputC, u"00");
        b.set(Field::InputE, u"old E");
        b.set(Field::InputF, u"old F");
        item(b.wb);
        EXPECT_EQ(b.result(), u"return len 0\r\n");
        EXPECT_EQ(b.get(Field::InputE), u"old E");
        EXPECT_EQ(b.get(Field::InputF), u"old F");
    }
}

TEST(CrcItems, DataCapacity)
{
    Bench b;
    // 30000 hex digits are 15000 bytes, the most the item takes; 30002 digits, one byte more, are
    // refused below. Zero bytes from start value zero leave the register at zero, so the four
    // results are 0000 at any length.
    b.set(Field::InputA, std::u16string(30000, u'0'));
    b.set(Field::InputB, u"1021");
    b.set(Field::InputC, u"0");
    calcCrc16(b.wb);
    EXPECT_EQ(u8(b.result()),
              "按位计算结果：0000\r\n按Byte计算结果：0000\r\n按Word计算结果：0000\r\nGC65 FOTA：0000\r\n");

    // Cleared because the item appends; otherwise the first run's lines would precede the refusal.
    b.set(Field::Result, u"");
    b.set(Field::InputA, std::u16string(30002, u'0'));
    calcCrc16(b.wb);
    EXPECT_EQ(b.result(), u"maxLen not enough\r\nreturn len 0\r\n");
}

// Unlike in CrcCase, result is the whole text of Result: a success replaces what was there, while
// a failure is added after it.
struct ModbusCase {
    const char* name;
    const char16_t* data;
    const char16_t* result;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const ModbusCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModbusItemTest : public ::testing::TestWithParam<ModbusCase> {};

TEST_P(ModbusItemTest, ResultText)
{
    Bench b;
    b.set(Field::Result, kEarlier);
    b.set(Field::InputA, GetParam().data);
    calcModbusCrc(b.wb);
    EXPECT_EQ(b.result(), GetParam().result);
}

// The CRC is shown as a number: 0a84 for a frame that is sent with 84 0a at its end. Positions in
// the messages count from 1 over the raw text, so in 0x1,0x3 the comma is character 4, prefix
// included. It is refused there because just one digit of the byte came before it; after 0x01 a
// comma is fine.
const ModbusCase kModbusCases[] = {
    {"Frame", u"01 03 00 00 00 01", u"0a84"},
    {"Check", kDigits, u"4b37"},
    {"Prefixed", u"0x01,0x03", u"2140"},
    {"Plain", u"0103", u"2140"},
    {"UpperPrefix", u" 0X01, 0X03 ", u"2140"},
    {"OddDigits", u"123", u"earlier\r\nerror data length!"},
    {"Empty", u"", u"earlier\r\nerror data length!"},
    {"BadDigit", u"1G", u"earlier\r\nInputA第2个字符'G'不是hex\r\nerr hex data!"},
    {"Lines", u"01\r\n03\n", u"2140"},
    {"Tabs", u"01\t03", u"2140"},
    {"SplitByte", u"0x1,0x3", u"earlier\r\nInputA第4个字符','把一个字节分成了两半\r\nerr hex data!"},
};

INSTANTIATE_TEST_SUITE_P(Items, ModbusItemTest, ::testing::ValuesIn(kModbusCases),
                         [](const auto& info) { return std::string(info.param.name); });

// More bytes than a 16-bit count holds: the CRC still covers all of them.
TEST(CrcItems, ModbusBeyond65535Bytes)
{
    std::mt19937 rng(99);
    // 65836 bytes: a count cut to 16 bits would be 300, and the CRC would cover just the first 300
    // bytes.
    std::vector<std::uint8_t> data(65536 + 300);
    for (auto& v : data)
        v = static_cast<std::uint8_t>(rng());
    Bench b;
    b.set(Field::InputA, hexRun(data, "%02x"));
    calcModbusCrc(b.wb);
    const CrcModel modbus{"", 16, 0x8005, 0xffff, true, true, 0, 0};
    EXPECT_EQ(b.result(), formatAscii("%04x", static_cast<unsigned>(referenceCrc(modbus, data.data(), data.size()))));
}

// Random polynomials, start values and data through the items, against the
// reference model.
TEST(CrcItems, RandomAgainstReference)
{
    // The fixed seed makes the rounds the same on each run, so the round number in a failure is
    // enough to find its input again.
    std::mt19937 rng(314159);
    for (int round = 0; round < 60; ++round) {
        // One to 64 bytes, not zero: empty data would end in return len 0 instead of a CRC.
        std::vector<std::uint8_t> data(1 + rng() % 64);
        for (auto& v : data)
            v = static_cast<std::uint8_t>(rng());
        const std::uint32_t p = rng();
        const std::uint32_t i = rng();
        SCOPED_TRACE(::testing::Message() << "round " << round);

        // One Bench serves the three items of a round. InputA stays as set here; Result has to be
        // emptied before the second and third item because they append.
        Bench b;
        b.set(Field::InputA, hexRun(data));
        b.set(Field::InputB, formatAscii("0x%08x", p));
        b.set(Field::InputC, formatAscii("%08X", i));
        calcCrc32(b.wb);
        // The item's polynomial and start value are in the form of a right-shifting register,
        // while the reference takes them unreflected; hence reflect on both, which turns
        // 0xedb88320 into 0x04c11db7. The final xor is zero.
        const CrcModel m32{"", 32, crc::reflect(p, 32), crc::reflect(i, 32), true, true, 0, 0};
        const auto reg = static_cast<std::uint32_t>(referenceCrc(m32, data.data(), data.size()));
        // Swaps the four bytes, as the item shows them: register 0x340bc6d9 becomes 0xd9c60b34.
        const std::uint32_t shown = (reg >> 24) | (reg >> 8 & 0xff00u) | (reg << 8 & 0xff0000u) | (reg << 24);
        EXPECT_EQ(b.result(), formatAscii("crc32 = 0x%08x = %u\r\n", shown, shown));

        const unsigned p16 = p & 0xffffu;
        const unsigned i16 = i & 0xffffu;
        b.set(Field::Result, u"");
        b.set(Field::InputB, formatAscii("%04x", p16));
        b.set(Field::InputC, formatAscii("0x%x", i16));
        calcCrc16(b.wb);
        const CrcModel m16{"", 16, p16, i16, false, false, 0, 0};
        const auto want16 = static_cast<unsigned>(referenceCrc(m16, data.data(), data.size()));
        // The FOTA figure has its own fixed model, independent of this round's polynomial and
        // start value.
        const CrcModel xmodem{"", 16, 0x1021, 0, false, false, 0, 0};
        const auto fota = static_cast<unsigned>(referenceCrc(xmodem, data.data(), data.size()));
        EXPECT_EQ(u8(b.result()),
                  u8(u"按位计算结果：" + formatAscii("%04X", want16) + u"\r\n按Byte计算结果：" +
                     formatAscii("%04X", want16) + u"\r\n按Word计算结果：" + formatAscii("%04X", want16) +
                     u"\r\nGC65 FOTA：" + formatAscii("%04X", fota) + u"\r\n"));

        const unsigned p8 = p & 0xffu;
        const unsigned i8 = i & 0xffu;
        b.set(Field::Result, u"");
        b.set(Field::InputB, formatAscii("%02x", p8));
        b.set(Field::InputC, formatAscii("%02X", i8));
        calcCrc8(b.wb);
        const CrcModel m8{"", 8, p8, i8, false, false, 0, 0};
        // Here the polynomial is given unreflected but the start value is the reflected register's
        // own content, so only the latter is reflected for the reference: start value 01 becomes
        // init 0x80.
        const CrcModel m8r{"", 8, p8, crc::reflect(i8, 8), true, true, 0, 0};
        EXPECT_EQ(u8(b.result()),
                  u8(u"crc8 计算结果：" +
                     formatAscii("0x%02X", static_cast<unsigned>(referenceCrc(m8, data.data(), data.size()))) +
                     u"\r\ncrc8 逆序计算结果：" +
                     formatAscii("0x%02X", static_cast<unsigned>(referenceCrc(m8r, data.data(), data.size()))) +
                     u"\r\n"));
    }
}

}  // namespace
}  // namespace korvex
