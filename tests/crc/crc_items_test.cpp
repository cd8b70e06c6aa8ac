// The CRC workbench items through the Workbench: exact Result texts of the
// model list, one model with its C function, the search over sample frames,
// and every refusal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_codegen.h"
#include "items/crc/crc_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::expectRefusals;
using test::FieldText;
using test::RefusalCase;
using test::u16;
using test::u8;

constexpr char16_t kDigits[] = u"313233343536373839";  // "123456789"

// Each call gets a fresh Bench, so no field text carries over from one run to the next and callers
// can compare Result from its first character. The last two inputs default to empty: no expected
// value and no C function.
std::string runModels(const char16_t* a, const char16_t* b, const char16_t* c = u"", const char16_t* d = u"",
                      bool* ok = nullptr)
{
    Bench bench;
    bench.set(Field::InputA, a);
    bench.set(Field::InputB, b);
    bench.set(Field::InputC, c);
    bench.set(Field::InputD, d);
    const bool done = calcCrcModels(bench.wb) == Outcome::Ok;
    if (ok)
        *ok = done;
    return u8(bench.result());
}

TEST(CrcModelsItem, OneModelByNameOrFormerName)
{
    const std::string modbus =
        "CRC-16/MODBUS（别名：MODBUS）\r\n"
        "width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000 check=0x4b37 residue=0x0000\r\n"
        "crc = 0x4b37\r\n";
    EXPECT_EQ(runModels(kDigits, u"crc-16/modbus"), modbus);
    EXPECT_EQ(runModels(kDigits, u" MODBUS "), modbus);
    // Different data, so crc and check differ here. InputC is compared as a number: 0x0a84 matches
    // although a Modbus frame carries these bytes as 84 0a.
    EXPECT_EQ(runModels(u"01 03 00 00 00 01", u"CRC-16/MODBUS", u"0x0a84"),
              "CRC-16/MODBUS（别名：MODBUS）\r\n"
              "width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000 check=0x4b37 residue=0x0000\r\n"
              "crc = 0x0a84\r\n等于InputC\r\n");
    EXPECT_EQ(runModels(kDigits, u"CRC-32C", u"0x12345678"),
              "CRC-32/ISCSI（别名：CRC-32/BASE91-C,CRC-32/CASTAGNOLI,CRC-32/INTERLAKEN,CRC-32C,CRC-32/NVME）\r\n"
              "width=32 poly=0x1edc6f41 init=0xffffffff refin=true refout=true xorout=0xffffffff check=0xe3069283 "
              "residue=0xb798b438\r\n"
              "crc = 0xe3069283\r\n不等于InputC\r\n");
    // The length counts UTF-8 bytes: 15 for the ASCII name and 3 for the full-width parenthesis.
    // Finding that parenthesis shows that aliases follow, without pinning their list.
    EXPECT_EQ(runModels(kDigits, u"x-25").substr(0, 18), "CRC-16/IBM-SDLC（");
    EXPECT_EQ(runModels(kDigits, u"CRC-3/GSM"),
              "CRC-3/GSM\r\nwidth=3 poly=0x3 init=0x0 refin=false refout=false xorout=0x7 check=0x4 residue=0x2\r\n"
              "crc = 0x4\r\n");
}

TEST(CrcModelsItem, WithInputDOneTheCFunctionFollows)
{
    const crc::CatalogueModel* m = crc::findCatalogueModel(std::string_view("CRC-16/MODBUS"));
    ASSERT_NE(m, nullptr);
    const std::string out = runModels(kDigits, u"crc-16/modbus", u"", u"1");
    const std::string head =
        "CRC-16/MODBUS（别名：MODBUS）\r\n"
        "width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000 check=0x4b37 residue=0x0000\r\n"
        "crc = 0x4b37\r\n";
    // The expected function comes from the same generator, so this checks that the item appends it
    // after the crc line with the right name, model, value and line ending; it says nothing about
    // the generated C itself. As the data are the check digits, 0x4b37 is both their CRC and the
    // model's check value.
    EXPECT_EQ(out, head + crc::cFunction("CRC-16/MODBUS", m->model, 0x4b37, "\r\n"));
    // Empty: no function; any other InputD is refused.
    EXPECT_EQ(runModels(kDigits, u"crc-16/modbus", u"", u""), head);
    EXPECT_EQ(runModels(kDigits, u"crc-16/modbus", u"", u"2"),
              "InputD 生成代码 C code: empty (no code) or 1 (C99 function), got '2'\r\n");
}

TEST(CrcModelsItem, EveryModelGroupedByWidth)
{
    const std::string out = runModels(kDigits, u"", u"0x4b37");
    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // test.
    EXPECT_EQ(out.rfind("CRC RevEng catalogue, 113个模型，数据9字节\r\n--- width 3 ---\r\nCRC-3/GSM  3  4\r\n"
                        "CRC-3/ROHC  3  6\r\n--- width 4 ---\r\n",
                        0),
              0u);
    // Every supported model shows its check value.
    const std::string plain = runModels(kDigits, u"");
    // Uses the run without InputC, whose rows end right after the CRC; a mark before the line end
    // would defeat the search below. Unsupported models are skipped because their row gives a
    // reason in place of a value.
    for (const crc::CatalogueModel& m : crc::catalogueModels()) {
        if (!m.supported)
            continue;
        const std::string line =
            std::string(m.row->name) + "  " + std::to_string(m.row->width) + "  " + std::string(m.row->check);
        EXPECT_NE(plain.find(line + "\r\n"), std::string::npos) << line;
    }
    EXPECT_NE(out.find("CRC-16/MODBUS  16  4b37  <-- 等于InputC\r\n"), std::string::npos);
    EXPECT_NE(out.find("--- width 82 ---\r\nCRC-82/DARC  82  不支持：宽度超过64位\r\n1个模型与InputC相符\r\n"),
              std::string::npos);
    // Counts line ends. Each search resumes two characters on, past the CR LF just found; resuming
    // at the same place would loop forever.
    std::size_t lines = 0;
    for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2))
        ++lines;
    // That is 137 lines. A new catalogue model changes 113, here and in the heading above, and a
    // model of a new width changes 22 as well.
    EXPECT_EQ(lines, 1 + 113 + 22 + 1);  // header, models, the 22 widths, summary
}

TEST(CrcModelsItem, ByteReversedExpectedValueIsMarked)
{
    // 0x374b is 0x4b37 with its two bytes swapped. The mark differs from the one for an equal
    // value, so a reader can tell the two apart.
    const std::string out = runModels(kDigits, u"", u"0x374b");
    EXPECT_NE(out.find("CRC-16/MODBUS  16  4b37  <-- 字节反序后等于InputC\r\n"), std::string::npos);
    EXPECT_NE(runModels(kDigits, u"", u"0xdeadbeefdeadbeef").find("没有模型与InputC相符\r\n"), std::string::npos);
}

// A CRC is hex by nature: "4b37" is 0x4B37, and all-digit "8005" is 0x8005,
// never decimal 8005.
TEST(CrcModelsItem, ExpectedValueIsHexWithOrWithout0x)
{
    const std::string with0x = runModels(kDigits, u"", u"0x4b37");
    EXPECT_EQ(runModels(kDigits, u"", u"4B37"), with0x);
    EXPECT_NE(with0x.find("CRC-16/MODBUS  16  4b37  <-- 等于InputC\r\n"), std::string::npos);
    // Read as decimal, 8005 would be 0x1f45, a different value to look for.
    EXPECT_EQ(runModels(kDigits, u"", u"8005"), runModels(kDigits, u"", u"0x8005"));
}

TEST(CrcModelsItem, Refusals)
{
    const FieldText base[] = {{Field::InputA, kDigits}, {Field::InputB, u"crc-16/modbus"}};
    // A case lists only the fields it changes from the base. Positions in the messages count from
    // 1 and include blanks: in 31 3g the g is character 5. The 0x is not counted as digits:
    // 0x11112222333344445 has 17, one more than 64 bits hold. One case empties InputB too, so a
    // bad InputC is refused for the whole list as well as for a single model.
    const RefusalCase cases[] = {
        {"no data", calcCrcModels, {{Field::InputA, u""}}, u"InputA 数据 data: hex bytes, got nothing"},
        {"odd data",
         calcCrcModels,
         {{Field::InputA, u"123"}},
         u"InputA 数据 data: whole bytes of hex, got 3 hex digits"},
        {"data not hex", calcCrcModels, {{Field::InputA, u"31 3g"}}, u"InputA 数据 data: hex, got 'g' (character 5)"},
        {"unknown model",
         calcCrcModels,
         {{Field::InputB, u"CRC-16/NONE"}},
         u"InputB 模型 model: a CRC model's name or alias, any case, empty for every model, got 'CRC-16/NONE'"},
        {"model not ASCII",
         calcCrcModels,
         {{Field::InputB, u"云"}},
         u"InputB 模型 model: a CRC model's name or alias, any case, empty for every model, got '云'"},
        {"expected not a number",
         calcCrcModels,
         {{Field::InputB, u""}, {Field::InputC, u"0x4b3g"}},
         u"InputC 期望值 expected CRC: hex, at most 16 digits, 0x optional, got '0x4b3g'"},
        {"expected with a blank inside",
         calcCrcModels,
         {{Field::InputC, u"4b 37"}},
         u"InputC 期望值 expected CRC: hex, at most 16 digits, 0x optional, got '4b 37'"},
        {"expected over 64 bits",
         calcCrcModels,
         {{Field::InputC, u"0x11112222333344445"}},
         u"InputC 期望值 expected CRC: hex, at most 16 digits, 0x optional, got '0x11112222333344445'"},
        {"code switch",
         calcCrcModels,
         {{Field::InputD, u"yes"}},
         u"InputD 生成代码 C code: empty (no code) or 1 (C99 function), got 'yes'"},
        // A model this tool does not compute: its lines, the last one the reason.
        {"unsupported width",
         calcCrcModels,
         {{Field::InputB, u"CRC-82/DARC"}, {Field::InputD, u"1"}},
         u"不支持：宽度82位，本工具计算1~64位的CRC",
         Outcome::Failed,
         false},
    };
    expectRefusals(base, cases);
    // InputD asks for code, yet neither a crc line nor a C function appears. The parameters are
    // still shown in full: 82 bits need 21 hex digits, too many for a 64-bit integer, and the line
    // ends at check with no residue.
    EXPECT_EQ(runModels(kDigits, u"CRC-82/DARC", u"", u"1"),
              "CRC-82/DARC\r\nwidth=82 poly=0x0308c0111011401440411 init=0x000000000000000000000 refin=true "
              "refout=true xorout=0x000000000000000000000 check=0x09ea83f625023801fd612\r\n"
              "不支持：宽度82位，本工具计算1~64位的CRC\r\n");
}

// One search run. The one-letter members go into the input fields of the same letter, ok tells
// whether the outcome must be Outcome::Ok, and result is the UTF-8 text expected after what Result
// held before.
struct SearchCase {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    const char16_t* c;
    const char16_t* f;
    const char16_t* g;
    bool ok;
    const char* result;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrcSearchItemTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(CrcSearchItemTest, ResultText)
{
    const SearchCase& c = GetParam();
    Bench b;
    // Earlier text in Result proves that the item appends, on success and on failure alike.
    b.set(Field::Result, u"earlier\r\n");
    b.set(Field::InputA, c.a);
    // Left empty, the width range follows from the CRC's length in the samples: 840a has two bytes
    // and gives 9 to 16, 4038394a has four and gives 25 to 32, and 88 has one and gives 3 to 8.
    b.set(Field::InputB, c.b);
    // A known polynomial lets fewer samples do: the same two samples of different length fail in
    // TooFewForTheGenerator and succeed in GeneratorGiven, where 0x8005 is set.
    b.set(Field::InputC, c.c);
    b.set(Field::InputF, c.f);
    // The Modbus samples carry 0x0a84 as 84 0a, low byte first, so asking for big leaves no
    // fitting model in WrongByteOrderGiven.
    b.set(Field::InputG, c.g);
    EXPECT_EQ(calcCrcSearch(b.wb) == Outcome::Ok, c.ok);
    EXPECT_EQ(u8(b.result()), std::string("earlier\r\n") + c.result);
}

// Modbus RTU frames: two requests of six bytes, a five-byte response and an
// eleven-byte write; each with its CRC as sent.
#define FRAMES(c1, c2, c3, c4)                                                                                         \
    u"010300000001 " c1 "\r\n1103006b0003 " c2 "\r\n0103020064 " c3 "\r\n01100001000204000a0102 " c4

// With a factor x+1 in the generator one nonzero register value survives a zero-bit step. For poly
// 0x07 it is 0xfd: shifted left it is 0x1fa, and 0x1fa ^ 0x107 = 0xfd. Xored into both init and
// xorout it cancels at any length, hence the second pair 0xfd/0xfd beside 0x00/0x00. With equal
// lengths alone, each of the 65536 init values of width 16 has a fitting xorout: one pair is
// listed and 65535 are counted. One of the 16 open bits is that factor's, which leaves 15 for a
// sample of another length to settle.
const SearchCase kSearchCases[] = {
    {"Modbus", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"", u"", u"", u"", true,
     "4个样本，长度(字节)：6 6 5 11，宽度9~16\r\n"
     "CRC-16/MODBUS: width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000，CRC低字节在前\r\n"
     "未收录: width=16 poly=0x8005 init=0x7ffc refin=true refout=true xorout=0xc001，CRC低字节在前\r\n"
     "  多项式含因子(x+1)^1：2组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n"
     "共列出2组参数\r\n"},
    {"Crc32", FRAMES(u"4038394a", u"367f63e3", u"6c00aca0", u"2a3dc703"), u"", u"", u"", u"", true,
     "4个样本，长度(字节)：6 6 5 11，宽度25~32\r\n"
     "CRC-32/ISO-HDLC: width=32 poly=0x04c11db7 init=0xffffffff refin=true refout=true xorout=0xffffffff，"
     "CRC低字节在前\r\n"
     "共列出1组参数\r\n"},
    {"Smbus", FRAMES(u"88", u"31", u"b5", u"df"), u"", u"", u"", u"", true,
     "4个样本，长度(字节)：6 6 5 11，宽度3~8\r\n"
     "CRC-8/SMBUS: width=8 poly=0x07 init=0x00 refin=false refout=false xorout=0x00\r\n"
     "未收录: width=8 poly=0x07 init=0xfd refin=false refout=false xorout=0xfd\r\n"
     "  多项式含因子(x+1)^1：2组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n"
     "共列出2组参数\r\n"},
    {"Contradictory", FRAMES(u"840b", u"7687", u"b9af", u"9230"), u"16", u"", u"", u"", false,
     "4个样本，长度(字节)：6 6 5 11，宽度16\r\n"
     "no CRC of width 16 fits\r\n"},
    {"ContradictoryAnyWidth", FRAMES(u"840b", u"7687", u"b9af", u"9230"), u"", u"", u"", u"", false,
     "4个样本，长度(字节)：6 6 5 11，宽度9~16\r\n"
     "no CRC of width 9 to 16 fits\r\n"},
    {"WrongByteOrderGiven", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"16", u"", u"both", u"big", false,
     "4个样本，长度(字节)：6 6 5 11，宽度16\r\n"
     "no CRC of width 16 fits\r\n"},
    {"TooFewForTheGenerator", u"010300000001 840a\r\n0103020064 b9af", u"", u"", u"", u"", false,
     "2个样本，长度(字节)：6 5，宽度9~16\r\n"
     "样本不足以求多项式：需要两个等长的样本，或三种不同长度的样本（或在InputC给出多项式）\r\n"},
    {"GeneratorGiven", u"010300000001 840a\r\n0103020064 b9af", u"16", u"0x8005", u"both", u"little", true,
     "2个样本，长度(字节)：6 5，宽度16\r\n"
     "CRC-16/MODBUS: width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000，CRC低字节在前\r\n"
     "未收录: width=16 poly=0x8005 init=0x7ffc refin=true refout=true xorout=0xc001，CRC低字节在前\r\n"
     "  多项式含因子(x+1)^1：2组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n"
     "共列出2组参数\r\n"},
    {"EqualLengthsOnly", u"010300000001 840a\r\n1103006b0003 7687\r\n010300010001 d5ca", u"16", u"", u"both", u"little",
     true,
     "3个样本，长度(字节)：6 6 6，宽度16\r\n"
     "CRC-16/MODBUS: width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000，CRC低字节在前\r\n"
     "  同一多项式还有65535组init/xorout也符合，未列出\r\n"
     "  init和xorout有15位样本没有确定：样本都一样长，再加一个不同长度的样本\r\n"
     "  多项式含因子(x+1)^1：2组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n"
     "共列出1组参数\r\n"},
    {"NoSamples", u" \r\n\r\n", u"", u"", u"", u"", false, "return len 0\r\n"},
    {"NoGap", u"010300000001840a", u"", u"", u"", u"", false, "InputA第1行：应为：消息hex 空格 CRC hex\r\n"},
    {"OddMessage", u"010300000001 840a\r\n\r\n0103000 840a", u"", u"", u"", u"", false,
     "InputA第3行：消息不是整字节的hex\r\n"},
    {"CrcNotHex", u"010300000001 84x0", u"", u"", u"", u"", false, "InputA第1行：CRC应为1~16位hex\r\n"},
    {"CrcSizesDiffer", u"010300000001 840a\r\n0103020064 af", u"", u"", u"", u"", false,
     "InputA第2行：CRC字节数与第一个样本不同\r\n"},
    {"BadWidth", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"65", u"", u"", u"", false,
     "InputB 宽度 width: 1 to 64, got 65\r\n"},
    {"WidthTooSmallForCrc", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"8", u"", u"", u"", false,
     "CRC有2字节，宽度8的CRC只有1字节\r\n"},
    {"BadPoly", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"", u"80g5", u"", u"", false,
     "InputC 多项式 polynomial: hex, at most 16 digits, 0x optional, got '80g5'\r\n"},
    {"BadReflection", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"", u"", u"yes", u"", false,
     "InputF 反射 reflection: empty (try all), in (input reflected), out (output reflected), both (both reflected) "
     "or none (neither reflected), got 'yes'\r\n"},
    {"BadByteOrder", FRAMES(u"840a", u"7687", u"b9af", u"9230"), u"", u"", u"", u"lsb", false,
     "InputG 字节序 CRC byte order: empty (try both), big (most significant byte first) or little (least "
     "significant byte first), got 'lsb'\r\n"},
};

// The case's name becomes part of the test name, so GoogleTest needs it to be unique and made of
// ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CrcSearchItemTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Xoring two samples of equal length cancels init and xorout and leaves a multiple of the
// generator. Here that difference is zero, which any generator divides, so three samples count for
// no more than one.
TEST(CrcSearchItem, IdenticalSamplesSayNothing)
{
    Bench b;
    b.set(Field::InputA, u"010300000001 840a\r\n010300000001 840a\r\n010300000001 840a");
    EXPECT_EQ(calcCrcSearch(b.wb), Outcome::Failed);
    EXPECT_EQ(u8(b.result()),
              "3个样本，长度(字节)：6 6 6，宽度9~16\r\n"
              "样本不足以求多项式：需要两个等长的样本，或三种不同长度的样本（或在InputC给出多项式）\r\n");
}

// Two long samples of one length leave a known multiple too large to list
// its divisors; the item says so instead of working for seconds.
TEST(CrcSearchItem, TwoLongSamplesAreTooLoose)
{
    Bench b;
    std::u16string a;
    // Bytes a5 and 5a differ by ff throughout, so the difference of the two samples is more than
    // 2400 bits long. The second line has no CR LF, which the item must accept.
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < 300; ++i)
            a += line == 0 ? u"a5" : u"5a";
        a += line == 0 ? u" 1234\r\n" : u" 4321";
    }
    b.set(Field::InputA, a);
    b.set(Field::InputB, u"16");
    EXPECT_EQ(calcCrcSearch(b.wb), Outcome::Failed);
    EXPECT_EQ(u8(b.result()), "2个样本，长度(字节)：300 300，宽度16\r\n"
                              "样本太少而太长，多项式的候选无法一一列出：再加一个与已有样本等长的样本\r\n");
}

TEST(CrcSearchItem, TooManySampleLines)
{
    Bench b;
    std::u16string a;
    // One line more than the 64 accepted. The lines are also identical, yet the refusal is about
    // their number and comes without the heading that lists sample lengths.
    for (int i = 0; i < 65; ++i)
        a += u"0102 03\r\n";
    b.set(Field::InputA, a);
    EXPECT_EQ(calcCrcSearch(b.wb), Outcome::Failed);
    EXPECT_EQ(u8(b.result()), "样本太多：最多64行\r\n");
}

}  // namespace
}  // namespace korvex
