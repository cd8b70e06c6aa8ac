// The checksum and frame items through the Workbench: exact Result texts of
// each row's example and of the key cases, and every refusal. The FCS
// values below were computed again with RFC 1662's bitwise code and
// Python's zlib.crc32.
#include <gtest/gtest.h>

#include <string>

#include "algo/checksum/checksum.h"
#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_codegen.h"
#include "items/checksum/checksum_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::expectRefusals;
using test::FieldText;
using test::RefusalCase;
using test::u8;

// Runs one item function on its own Bench and hands back the result text as UTF-8, so expectations
// can be narrow string literals. The text comes back whatever the outcome was. A test that needs
// to know whether the item returned Outcome::Ok passes ok; the others compare text alone.
std::string runItem(ItemFunction run, std::initializer_list<FieldText> fields, bool* ok = nullptr)
{
    // A fresh Bench for each call keeps a field set in one run from leaking into the next, which
    // matters where a test calls runItem several times with different fields.
    Bench bench;
    for (const FieldText& f : fields)
        bench.set(f.field, f.text);
    // The item has to run before the result is read below, and its outcome is kept apart from the
    // text.
    const bool done = run(bench.wb) == Outcome::Ok;
    if (ok)
        *ok = done;
    return u8(bench.result());
}

// The eight bytes add up to 0x4cc, so SUM-8 keeps cc, its two's complement is 34 and its one's
// complement 33. The 16-bit big-endian word sum drops the carry of 0x2ddf0 and stays ddf0, while
// INTERNET folds it back in (ddf0 + 2 = ddf2) before complementing. The whole text is compared, so
// the order of the rows and their spacing are fixed too.
TEST(ChecksumsItem, EveryChecksumOfRfc1071sExampleWithTheExpectedValueMarked)
{
    // RFC 1071 4.1: the words 0001 f203 f4f5 f6f7 sum to ddf2, so the checksum is 220d.
    EXPECT_EQ(runItem(calcChecksums, {{Field::InputA, u"0001f203f4f5f6f7"}, {Field::InputD, u"0x220d"}}),
              "20个校验和，数据8字节\r\n"
              "SUM-8  8  cc\r\nSUM-8/TWOS  8  34\r\nSUM-8/ONES  8  33\r\n"
              "SUM-16  16  04cc\r\nSUM-16/TWOS  16  fb34\r\nSUM-16/ONES  16  fb33\r\n"
              "SUM-32  32  000004cc\r\nSUM-32/TWOS  32  fffffb34\r\nSUM-32/ONES  32  fffffb33\r\n"
              "WORDSUM-16/BE  16  ddf0\r\nWORDSUM-16/LE  16  f2dc\r\n"
              "WORDSUM-32/BE  32  f4f7e8fa\r\nWORDSUM-32/LE  32  fbe8f6f4\r\n"
              "INTERNET  16  220d  <-- 等于InputD\r\n"
              "FLETCHER-16  16  63d0\r\nFLETCHER-32/LE  32  f3b6f2dd\r\nFLETCHER-32/BE  32  b6f3ddf2\r\n"
              "ADLER-32  32  0f5c04cd\r\nLRC  8  34\r\nXOR  8  f0\r\n"
              "1个校验和与InputD相符\r\n");
    // Byte-reversed matches are marked as such; 0x34 is both SUM-8/TWOS and LRC.
    const std::string swapped =
        runItem(calcChecksums, {{Field::InputA, u"0001f203f4f5f6f7"}, {Field::InputD, u"0x0d22"}});
    // The row still prints the value as computed, 220d; only the marker tells that InputD held the
    // bytes in reverse.
    EXPECT_NE(swapped.find("INTERNET  16  220d  <-- 字节反序后等于InputD\r\n"), std::string::npos);
    // InputD without 0x is read as decimal: 52 is 0x34.
    const std::string lrc = runItem(calcChecksums, {{Field::InputA, u"0001f203f4f5f6f7"}, {Field::InputD, u"52"}});
    EXPECT_NE(lrc.find("SUM-8/TWOS  8  34  <-- 等于InputD\r\n"), std::string::npos);
    // Checking the tail as a whole also proves that the XOR row, f0, carries no marker and that
    // the count is 2.
    EXPECT_TRUE(lrc.ends_with("LRC  8  34  <-- 等于InputD\r\nXOR  8  f0\r\n2个校验和与InputD相符\r\n"));
    // With no match the closing line changes its wording instead of reporting a count of 0.
    const std::string none = runItem(calcChecksums, {{Field::InputA, u"00"}, {Field::InputD, u"7"}});
    EXPECT_TRUE(none.ends_with("XOR  8  00\r\n没有校验和与InputD相符\r\n"));
}

// The trace is added after the normal result and must not alter it. The two runs also differ in
// that one sets InputD to an empty text and the other leaves it unset; both must give the same
// rows.
TEST(ChecksumsItem, WithInputEOneTheStepsFollow)
{
    // RFC 1071 4.1: the words sum to 2ddf0, folded ddf2.
    const std::string out =
        runItem(calcChecksums, {{Field::InputA, u"0001f203f4f5f6f7"}, {Field::InputD, u""}, {Field::InputE, u"1"}});
    const std::string plain = runItem(calcChecksums, {{Field::InputA, u"0001f203f4f5f6f7"}});
    // This is an ASSERT because the next line cuts off plain.size() characters: substr throws if
    // out is shorter, and with another prefix the remainder would mean nothing.
    ASSERT_TRUE(out.starts_with(plain));
    const std::string steps = out.substr(plain.size());
    EXPECT_TRUE(steps.starts_with("checksum steps:\r\nSUM-8: 8-bit sum of bytes, init 0x00\r\n")) << steps;
    // The intermediate values tie up with the rows above: sum2 0x63 and sum1 0xd0 form
    // FLETCHER-16's 63d0, and Adler's B 0x0f5c and A 0x04cd form 0f5c04cd, where A is the byte sum
    // 0x4cc plus the starting 1.
    for (const char* line :
         {"WORDSUM-32/LE: 32-bit sum of 32-bit little-endian words, init 0x00000000\r\n",
          "INTERNET: Internet checksum (RFC 1071); word sum 0x2ddf0, carries folded 0xddf2, complemented 0x220d\r\n",
          "FLETCHER-16: Fletcher-16 over bytes; sum1 0xd0, sum2 0x63 (mod 255)\r\n",
          "FLETCHER-32/BE: Fletcher-32 over 16-bit big-endian words; sum1 0xddf2, sum2 0xb6f3 (mod 65535)\r\n",
          "ADLER-32: Adler-32 (RFC 1950); A 0x04cd (from 1), B 0x0f5c (mod 65521)\r\n"})
        EXPECT_NE(steps.find(line), std::string::npos) << line;
    EXPECT_TRUE(steps.ends_with("XOR: XOR of bytes, init 0x00\r\n"));
}

// One sample per line: the message in hex, a space, then its check. In the first, the bytes add up
// to 5, and 0x100 - 5 is fb.
const std::u16string kModbusLrcSamples = u"010300000001 fb\r\n1103006b0003 7e\r\n0103020064 96\r\n01050000ff00 fb\r\n"
                                         u"0110000100020400640065 1f";

// Two models fit because they are the same function modulo 256: starting at 0xff is starting at
// -1, and ~(s - 1) equals -s. For a byte sum of 5, 0xff + 5 leaves 04, whose complement is fb, the
// same as the two's complement of 5. More samples could not separate them, so both are expected.
TEST(ChecksumSearchItem, ModbusAsciiLrcIsFoundWithItsCFunction)
{
    using checksum::Final;
    const checksum::Model twos{.kind = checksum::Kind::Sum, .width = 8, .final = Final::Twos};
    // No named checksum has this start value, so the result calls it plain "checksum", and its C
    // function has the same name.
    const checksum::Model ones{.kind = checksum::Kind::Sum, .width = 8, .init = 0xff, .final = Final::Ones};
    // The C functions are generated with CRLF because the result text uses it throughout. With a
    // one-byte check there is no byte order to report, so the lines end without one.
    EXPECT_EQ(runItem(calcChecksumSearch, {{Field::InputA, kModbusLrcSamples}}),
              "5个样本，校验值1字节\r\n校验和：\r\n"
              "SUM-8/TWOS (LRC): 8-bit sum of bytes, init 0x00, two's complement\r\n" +
                  checksum::cFunction("sum_8_twos", twos, "\r\n") +
                  "checksum: 8-bit sum of bytes, init 0xff, one's complement\r\n" +
                  checksum::cFunction("checksum", ones, "\r\n") + "CRC：没有符合的\r\n共2个符合\r\n");
}

TEST(ChecksumSearchItem, CrcsAreFoundThroughTheCrcSearch)
{
    // "CRC参数反推"'s Modbus RTU example: no checksum fits, CRC-16/MODBUS does,
    // with the init/xorout pair that the factor (x+1) of 0x8005 makes equal.
    const crc::CatalogueModel* m = crc::findCatalogueModel(std::string_view("CRC-16/MODBUS"));
    // An ASSERT, since m is dereferenced on the next line.
    ASSERT_NE(m, nullptr);
    crc::Model twin = m->model;
    // The init differs from 0xffff by 0x8003, which is the polynomial divided by (x+1). Such a
    // difference passes through any number of message bits unchanged, so it reaches the end as
    // 0x8003, reflected by refout to 0xc001. The xorout below cancels exactly that, and the two
    // constants must therefore change together.
    twin.init = 0x7ffc;
    twin.xorout = 0xc001;
    bool ok = false;
    const std::string out = runItem(
        calcChecksumSearch,
        {{Field::InputA, u"010300000001 840a\r\n1103006b0003 7687\r\n0103020064 b9af\r\n01100001000204000a0102 9230"}},
        &ok);
    EXPECT_TRUE(ok);
    // The search prints the catalogue model under its name and the twin as not catalogued. The
    // samples' checks are low byte first: 840a stands for 0x0a84.
    EXPECT_EQ(
        out, "4个样本，校验值2字节\r\n校验和：没有符合的\r\nCRC：\r\n"
             "CRC-16/MODBUS: width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0000，CRC低字节在前\r\n" +
                 crc::cFunction("CRC-16/MODBUS", m->model, 0x4b37, "\r\n") +
                 "未收录: width=16 poly=0x8005 init=0x7ffc refin=true refout=true xorout=0xc001，CRC低字节在前\r\n" +
                 crc::cFunction("CRC-FOUND", twin, 0x4b37, "\r\n") +
                 "  多项式含因子(x+1)^1：2组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n共2个符合\r\n");
}

// These look for single lines with find, as other models may fit the same samples. For the Adler
// sample 61, A is 1 + 0x61 = 0x62 and B is the same, giving 00620062.
TEST(ChecksumSearchItem, WordSumsAndAdlerFromSamples)
{
    // zlib streams carry Adler-32 big-endian; these are Python's zlib.adler32 values.
    const std::string adler = runItem(calcChecksumSearch, {{Field::InputA, u"57696b6970656469 0e4e0337\r\n"
                                                                           u"57696b697065646961 11e60398\r\n"
                                                                           u"61 00620062"}});
    EXPECT_NE(adler.find("ADLER-32: Adler-32 (RFC 1950)，校验值高字节在前\r\n"), std::string::npos);
    // A 16-bit sum of little-endian words from 0x1d0f, sent low byte first.
    const std::string words = runItem(calcChecksumSearch, {{Field::InputA, u"0102 101f\r\n010203 131f\r\n"
                                                                           u"ffffffff 0d1d"}});
    // Worked through: 01 02 is the word 0x0201, and 0x1d0f + 0x0201 = 0x1f10, sent as 10 1f. The
    // three-byte message pads its last word with zero, 0x0201 + 0x0003, giving 0x1f13. The third
    // adds 0xffff twice, which takes 2 off modulo 0x10000: 0x1d0d.
    EXPECT_NE(words.find("checksum: 16-bit sum of 16-bit little-endian words, init 0x1d0f，校验值低字节在前\r\n"),
              std::string::npos)
        << words;
    // One sample fits any init: said so.
    const std::string one = runItem(calcChecksumSearch, {{Field::InputA, u"0102 10"}});
    EXPECT_NE(one.find("只有1个样本：初始值由它求出，没有验证，再加样本\r\n"), std::string::npos);
}

// Three frames with single 7e flags between them, each closing one frame and opening the next. The
// second contains the escapes 7d 5e and 7d 5d, and the third ends in a wrong check of 00 00.
constexpr char16_t kHdlcStream[] = u"7eff03c02101029d4f7e017d5e7d5d0208137e0a0b0c00007e";

TEST(FramesItem, HdlcFramesWithFcs16)
{
    // The position after @ is that of the frame's first byte after the flag, counted in the raw
    // stream, while the length counts the payload after unescaping and without the check. Frame 2
    // takes 8 raw bytes, 6 once unescaped, and 4 without its FCS. A frame whose check fails still
    // shows its payload.
    const std::string expected = "hdlc，校验CRC-16/IBM-SDLC（低字节在前）：数据流25字节，3帧，1帧校验错误\r\n"
                                 "帧1 @1 长度6：ff 03 c0 21 01 02 \r\n  CRC-16/IBM-SDLC = 0x4f9d 正确\r\n"
                                 "帧2 @10 长度4：01 7e 7d 02 \r\n  CRC-16/IBM-SDLC = 0x1308 正确\r\n"
                                 "帧3 @19 长度3：0a 0b 0c \r\n  CRC-16/IBM-SDLC 收到0x0000，算得0x9b72 错误\r\n";
    EXPECT_EQ(runItem(calcFrames, {{Field::InputA, kHdlcStream}, {Field::InputB, u"hdlc"}, {Field::InputD, u"FCS-16"}}),
              expected);
    // FCS-16 is hdlc's check when InputD is empty.
    EXPECT_EQ(runItem(calcFrames, {{Field::InputA, kHdlcStream}, {Field::InputB, u"hdlc"}}), expected);
}

TEST(FramesItem, OtherFramingsChecksAndBrokenFrames)
{
    // The initializer_list only refers to its elements. They live as long as the cases array
    // because each Case is brace-initialised in place; Cases built elsewhere and copied in would
    // be left with dangling lists.
    struct Case {
        std::initializer_list<FieldText> fields;
        std::string_view result;
    };
    // Broken pieces are counted as frames, including the stray ff skipped before the start byte,
    // and decoding goes on after them. Two delimiters in a row give no empty frame: c0 c0 between
    // the SLIP frames and 7e7e at the end add nothing. InputC governs both the length field and
    // the check, so with be the length 00 06 is read as 6, but the check 84 0a becomes 0x840a and
    // fails.
    const Case cases[] = {
        {{{Field::InputA, u"0311220233 00 0211"}, {Field::InputB, u"cobs"}},
         "cobs：数据流8字节，2帧，1帧损坏\r\n帧1 @0 长度4：11 22 00 33 \r\n帧2 @6 "
         "错误：数据流结束，没有结束的0x00\r\n"},
        {{{Field::InputA, u"c00102dbdcc3c0 c001db41c0"}, {Field::InputB, u"slip"}, {Field::InputD, u"sum-8"}},
         "slip，校验SUM-8：数据流12字节，2帧，1帧损坏\r\n帧1 @1 长度3：01 02 c0 \r\n  SUM-8 = 0xc3 正确\r\n"
         "帧2 @8 错误：转义符0xdb后是0x41，应为0xdc或0xdd\r\n"},
        {{{Field::InputA, u"7e 01 7d 7e 7e 02 7e"}, {Field::InputB, u"hdlc"}},
         "hdlc，校验CRC-16/IBM-SDLC（低字节在前）：数据流7字节，2帧，2帧损坏\r\n帧1 @1 错误：7d "
         "7e：发送方中止了这一帧\r\n"
         "帧2 @5 错误：帧只有1字节，不够2字节的校验\r\n"},
        // CRC-16/MODBUS of 01 03 00 00 00 01 is 0x0a84, sent low byte first.
        {{{Field::InputA, u"ffaa06010300000001840aaa01"},
          {Field::InputB, u"length"},
          {Field::InputD, u"CRC-16/MODBUS"},
          {Field::InputE, u"0xaa"}},
         "length，校验CRC-16/MODBUS（低字节在前）：数据流13字节，3帧，2帧损坏\r\n帧1 @0 "
         "错误：不是帧头0xaa，跳过1字节\r\n"
         "帧2 @1 长度6：01 03 00 00 00 01 \r\n  CRC-16/MODBUS = 0x0a84 正确\r\n"
         "帧3 @11 错误：数据流结束，不够长度字段所说的字节\r\n"},
        {{{Field::InputA, u"aa0006010300000001840a"},
          {Field::InputB, u"length"},
          {Field::InputC, u"be"},
          {Field::InputD, u"modbus"},
          {Field::InputE, u"170"},
          {Field::InputF, u"2"}},
         "length，校验CRC-16/MODBUS（高字节在前）：数据流11字节，1帧，1帧校验错误\r\n"
         "帧1 @0 长度6：01 03 00 00 00 01 \r\n  CRC-16/MODBUS 收到0x840a，算得0x0a84 错误\r\n"},
        {{{Field::InputA, u"7e7e"}, {Field::InputB, u"hdlc"}, {Field::InputD, u"fcs-32"}},
         "hdlc，校验CRC-32/ISO-HDLC（低字节在前）：数据流2字节，0帧\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runItem(calcFrames, c.fields), c.result);
}

TEST(FramesItem, WithInputGOneEachFramesReceivedBytesFollow)
{
    // The received bytes are shown as they stood in the stream, with COBS code bytes and the
    // closing 00, and for the broken frame as well.
    EXPECT_EQ(
        runItem(calcFrames, {{Field::InputA, u"0311220233000211"}, {Field::InputB, u"cobs"}, {Field::InputG, u"1"}}),
        "cobs：数据流8字节，2帧，1帧损坏\r\n帧1 @0 长度4：11 22 00 33 \r\n  收到：03 11 22 02 33 00 \r\n"
        "帧2 @6 错误：数据流结束，没有结束的0x00\r\n  收到：02 11 \r\n");
    // When encoding, the trace shows the stage before stuffing, where the check is already
    // appended. Escaping 7e and 7d adds two bytes to those seven, and the two flags bring the
    // frame to 11.
    EXPECT_EQ(
        runItem(calcFrameEncode, {{Field::InputA, u"ff037e7d01"}, {Field::InputB, u"hdlc"}, {Field::InputG, u"1"}}),
        "hdlc，校验CRC-16/IBM-SDLC = 0xde16（低字节在前），帧11字节：\r\n7e ff 03 7d 5e 7d 5d 01 16 de 7e \r\n"
        "转义前（数据 + 校验）：\r\nff 03 7e 7d 01 16 de \r\n");
}

TEST(FrameEncodeItem, StuffedFramesWithTheirCheck)
{
    struct Case {
        std::initializer_list<FieldText> fields;
        std::string_view result;
    };
    // An empty payload is accepted here and gives just the two SLIP delimiters. In the length case
    // the field holds 6, the payload alone without the 4 check bytes, and InputC's le applies to
    // field and check alike: 1 + 2 + 6 + 4 = 13 bytes.
    const Case cases[] = {
        {{{Field::InputA, u"ff037e7d01"}, {Field::InputB, u"hdlc"}, {Field::InputD, u"FCS-16"}},
         "hdlc，校验CRC-16/IBM-SDLC = 0xde16（低字节在前），帧11字节：\r\n7e ff 03 7d 5e 7d 5d 01 16 de 7e \r\n"},
        // zlib.crc32(b"\x00") is 0xd202ef8d.
        {{{Field::InputA, u"00"}, {Field::InputB, u"hdlc"}, {Field::InputD, u"fcs-32"}},
         "hdlc，校验CRC-32/ISO-HDLC = 0xd202ef8d（低字节在前），帧7字节：\r\n7e 00 8d ef 02 d2 7e \r\n"},
        {{{Field::InputA, u"11220033"}, {Field::InputB, u"cobs"}}, "cobs，帧6字节：\r\n03 11 22 02 33 00 \r\n"},
        {{{Field::InputA, u"c0db"}, {Field::InputB, u"slip"}, {Field::InputD, u"LRC"}},
         "slip，校验LRC = 0x65，帧7字节：\r\nc0 db dc db dd 65 c0 \r\n"},
        {{{Field::InputA, u""}, {Field::InputB, u"slip"}}, "slip，帧2字节：\r\nc0 c0 \r\n"},
        {{{Field::InputA, u"010300000001"},
          {Field::InputB, u"length"},
          {Field::InputC, u"le"},
          {Field::InputD, u"adler-32"},
          {Field::InputE, u"0x55"},
          {Field::InputF, u"2"}},
         "length，校验ADLER-32 = 0x001c0006（低字节在前），帧13字节：\r\n55 06 00 01 03 00 00 00 01 06 00 1c 00 \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runItem(calcFrameEncode, c.fields), c.result);
}

// Wrong input must be refused with a text naming the field, what it accepts and what it got.
TEST(ChecksumItems, Refusals)
{
    // Valid starting values, so that a case needs to list only the fields it changes and the
    // refusal comes from those.
    const FieldText base[] = {{Field::InputA, u"0102"}, {Field::InputB, u"cobs"}, {Field::InputC, u""},
                              {Field::InputD, u""},     {Field::InputE, u""},     {Field::InputF, u""},
                              {Field::InputG, u""}};
    // 512 hex digits are 256 bytes, one more than a one-byte length field can express.
    const std::u16string longPayload(512, u'0');
    // Some cases set extra fields to get past another refusal: the length-bytes case gives a start
    // byte, since length framing without one is refused. CRC-82/DARC and CRC-99 get different
    // texts, one for a known model that is too wide and one for an unknown name. Samples that
    // nothing fits are valid input, so that case expects Outcome::Failed explicitly.
    const RefusalCase cases[] = {
        {"checksums: bad hex",
         calcChecksums,
         {{Field::InputA, u"0g"}},
         u"InputA 数据 data: hex, got 'g' (character 2)"},
        {"checksums: no data", calcChecksums, {{Field::InputA, u""}}, u"InputA 数据 data: hex bytes, got nothing"},
        {"checksums: expected too large",
         calcChecksums,
         {{Field::InputD, u"0x100000000"}},
         u"InputD 期望值 expected value: at most 4294967295, got 4294967296"},
        {"checksums: expected not a number",
         calcChecksums,
         {{Field::InputD, u"zz"}},
         u"InputD 期望值 expected value: at most 4294967295 (decimal or 0x hex), got 'zz'"},
        {"search: not a sample", calcChecksumSearch, {{Field::InputA, u"zz 01"}}, u"InputA第1行：消息不是整字节的hex"},
        {"search: checks of two sizes",
         calcChecksumSearch,
         {{Field::InputA, u"01 01\r\n02 0203"}},
         u"InputA第2行：CRC字节数与第一个样本不同"},
        {"search: no sample", calcChecksumSearch, {{Field::InputA, u"\r\n"}}, u"return len 0"},
        {"search: nothing fits",
         calcChecksumSearch,
         {{Field::InputA, u"0102 10\r\n0304 20\r\n0506 70"}},
         u"没有校验和或CRC符合样本",
         Outcome::Failed,
         false},
        {"frames: framing",
         calcFrames,
         {{Field::InputB, u"x"}},
         u"InputB 分帧 framing: cobs (COBS), slip (SLIP), hdlc (0x7E/0x7D stuffing) or length (start byte and "
         u"length), got 'x'"},
        {"frames: byte order",
         calcFrames,
         {{Field::InputC, u"x"}},
         u"InputC 字节序 byte order: empty (as the check is usually sent), le (least significant byte first) or be "
         u"(most significant byte first), got 'x'"},
        {"frames: unknown check",
         calcFrames,
         {{Field::InputD, u"CRC-99"}},
         u"InputD 校验 check: a CRC model, FCS-16, FCS-32 or a checksum, got 'CRC-99'"},
        {"frames: CRC too wide",
         calcFrames,
         {{Field::InputD, u"CRC-82/DARC"}},
         u"InputD 校验 check: a CRC of 1 to 64 bits, got 'CRC-82/DARC'"},
        {"frames: no start byte",
         calcFrames,
         {{Field::InputB, u"length"}},
         u"InputE 帧头 start byte: 0 to 255 for length framing, got nothing"},
        {"frames: start byte too large",
         calcFrames,
         {{Field::InputB, u"length"}, {Field::InputE, u"256"}},
         u"InputE 帧头 start byte: at most 255, got 256"},
        {"frames: length bytes",
         calcFrames,
         {{Field::InputB, u"length"}, {Field::InputE, u"1"}, {Field::InputF, u"3"}},
         u"InputF 长度字段 length bytes: 1 or 2, got 3"},
        {"frames: no stream", calcFrames, {{Field::InputA, u""}}, u"InputA 数据流 stream: hex bytes, got nothing"},
        {"encode: payload longer than the length field",
         calcFrameEncode,
         {{Field::InputA, longPayload}, {Field::InputB, u"length"}, {Field::InputE, u"1"}},
         u"InputA 数据 payload: at most 255 bytes with a 1-byte length, got 256 bytes"},
        {"checksums: trace switch",
         calcChecksums,
         {{Field::InputE, u"2"}},
         u"InputE 列出步骤 trace: empty (no trace) or 1 (list the steps), got '2'"},
        {"frames: trace switch",
         calcFrames,
         {{Field::InputG, u"x"}},
         u"InputG 列出步骤 trace: empty (no trace) or 1 (list the steps), got 'x'"},
        {"encode: unknown check",
         calcFrameEncode,
         {{Field::InputD, u"SUM-7"}},
         u"InputD 校验 check: a CRC model, FCS-16, FCS-32 or a checksum, got 'SUM-7'"},
    };
    expectRefusals(base, cases);
}

}  // namespace
}  // namespace korvex
