// The firmware image items through the Workbench: their exact lines, files
// written only whole and only from sound images, refusals naming the path
// and reason, the exit outcome of a failed verify or a difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "items/image/image_items.h"
#include "algo/image/image_read.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::u16;
using test::u8;

class ImageItems : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("korvex-image-items-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void writeFile(const std::string& p, const std::string& bytes) const
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    Outcome run(Outcome (*fn)(Workbench&), std::initializer_list<std::pair<Field, std::string>> fields)
    {
        for (const auto& [f, text] : fields)
            b.set(f, u16(text));
        return fn(b.wb);
    }
    std::string result() const { return u8(b.result()); }

    std::filesystem::path dir_;
    test::Bench b;
};

// Bootloader-sized pieces at 0x08000000: 8 bytes, a gap, 2 bytes; entry.
const char* kSmallHex =
    ":020000040800F2\r\n"
    ":0400000001020304F2\r\n"
    ":0400040005060708DE\r\n"
    ":02010000AABB98\r\n"
    ":0400000508000123CB\r\n"
    ":00000001FF\r\n";

TEST_F(ImageItems, InfoListsSegmentsGapsEntryAndMap)
{
    writeFile(path("a.hex"), kSmallHex);
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("a.hex")}}), Outcome::Ok);
    EXPECT_EQ(result(),
              "file: " + path("a.hex") + "\r\n"
              "format: Intel HEX, 110 bytes, 6 lines\r\n"
              "records: 00 x3, 01 x1, 04 x1, 05 x1\r\n"
              "segments: 2\r\n"
              "  start       end         length                  CRC-32\r\n"
              "  0x08000000  0x08000007  8           0x8         0x3FCA88C5\r\n"
              "  0x08000100  0x08000101  2           0x2         0x49822C98\r\n"
              "gaps: 1\r\n"
              "  0x08000008  0x080000FF  248         0xF8\r\n"
              "data: 10 bytes (0xA)\r\n"
              "lowest: 0x08000000, highest: 0x08000101\r\n"
              "entry: 0x08000123\r\n"
              "map:\r\n"
              "  0x08000000 |##..............................................| 8\r\n"
              "  0x08000100 |...............................................#| 2\r\n");
    // The window draws the same segments from the item's own list.
    ASSERT_EQ(b.host.maps.size(), 1u);
    EXPECT_EQ(b.host.maps[0].title, u16(path("a.hex")));
    const std::vector<AddressMap::Span>& spans = b.host.maps[0].spans;
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].start, 0x08000000u);
    EXPECT_EQ(spans[0].size, 8u);
    EXPECT_EQ(spans[1].start, 0x08000100u);
    EXPECT_EQ(spans[1].last(), 0x08000101u);
}

TEST_F(ImageItems, InfoListsAHundredOfEachAndMapsThemAll)
{
    // 250 one-byte segments two bytes apart: 250 segments, 249 gaps.
    std::string hex;
    for (unsigned i = 0; i < 250; ++i) {
        const unsigned a = 2 * i, sum = 1 + (a >> 8) + (a & 0xff) + (i & 0xff);
        char rec[32];
        std::snprintf(rec, sizeof rec, ":01%04X00%02X%02X\n", a, i & 0xff, (0x100 - (sum & 0xff)) & 0xff);
        hex += rec;
    }
    writeFile(path("many.hex"), hex + ":00000001FF\n");
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("many.hex")}}), Outcome::Ok) << result();
    const std::string r = result();
    // Each list is cut after its hundredth line; the totals are all of them.
    EXPECT_NE(r.find("segments: 250\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("  0x000000C6  0x000000C6  1           0x1         0x06B9DF6F\r\n  \u2026 and 150 more\r\n"
                     "gaps: 249\r\n"),
              std::string::npos)
        << r;
    EXPECT_NE(
        r.find("  0x000000C7  0x000000C7  1           0x1\r\n  \u2026 and 149 more\r\ndata: 250 bytes (0xFA)\r\n"),
        std::string::npos)
        << r;
    EXPECT_NE(r.find("  0x000000C6 |...................#............................| 1\r\n  \u2026 and 150 more\r\n"),
              std::string::npos)
        << r;
    EXPECT_EQ(r.find("  0x000000C8  0x000000C8"), std::string::npos) << "the 101st segment is not listed";
    EXPECT_NE(r.find("data: 250 bytes (0xFA)\r\nlowest: 0x00000000, highest: 0x000001F2\r\n"), std::string::npos) << r;
    // The window's picture keeps every segment.
    ASSERT_EQ(b.host.maps.size(), 1u);
    EXPECT_EQ(b.host.maps[0].spans.size(), 250u);
    EXPECT_EQ(b.host.maps[0].spans.back().start, 0x1F2u);
}

TEST_F(ImageItems, OnlyImageInfoThatReadItsFileMakesAMap)
{
    writeFile(path("a.hex"), kSmallHex);
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("missing.hex")}}), Outcome::Failed);
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.bin")}}), Outcome::Ok);
    ASSERT_EQ(run(calcImageDiff, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.hex")}}), Outcome::Ok);
    EXPECT_TRUE(b.host.maps.empty());
    // A damaged file is mapped as far as it was read, beside its error lines.
    writeFile(path("bad.hex"), ":0400000001020304F2\n:00000007F9\n:00000001FF\n");
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("bad.hex")}, {Field::InputB, ""}, {Field::InputC, ""}}),
              Outcome::Failed);
    ASSERT_EQ(b.host.maps.size(), 1u) << result();
    ASSERT_EQ(b.host.maps[0].spans.size(), 1u);
    EXPECT_EQ(b.host.maps[0].spans[0].size, 4u);
}

TEST_F(ImageItems, InfoShowsEveryErrorAndFails)
{
    writeFile(path("bad.hex"), ":0400000001020304F3\n:0400000001020304F2\n:00000007F9\n:00000001FF\n");
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("bad.hex")}}), Outcome::Failed);
    const std::string r = result();
    EXPECT_NE(r.find("error: line 1: bad checksum: 0xF3 in the record, 0xF2 expected\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("error: line 3: unknown record type 07\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("2 errors: the image is not converted, stamped or merged\r\n"), std::string::npos) << r;
}

TEST_F(ImageItems, ConvertHexToBinaryFillsTheGaps)
{
    writeFile(path("a.hex"), kSmallHex);
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.bin")}}), Outcome::Ok)
        << result();
    const std::string bin = readFile(path("a.bin"));
    ASSERT_EQ(bin.size(), 0x102u);
    EXPECT_EQ(bin.substr(0, 9), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\xff", 9));
    EXPECT_EQ(bin.substr(0x100), "\xaa\xbb");
    EXPECT_EQ(result(), "input: " + path("a.hex") + ": Intel HEX, 2 segments, 10 data bytes\r\n"
                        "output: " + path("a.bin") + ": binary, 258 bytes (0x102) of data, 0x08000000-0x08000101\r\n"
                        "Save OK\r\n");

    // Range, offset and S-record output: the data moved to 0, S1 records.
    ASSERT_EQ(run(calcImageConvert, {{Field::InputB, path("a.s19")}, {Field::InputD, "0x08000000+8"},
                                     {Field::InputF, "-0x08000000"}, {Field::InputG, "4"}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(path("a.s19")),
              "S0030000FC\r\nS107000001020304EE\r\nS107000405060708DA\r\nS5030002FA\r\nS9030123D8\r\n");
}

TEST_F(ImageItems, DamagedInputIsRefusedWholeAndNothingIsWritten)
{
    // One bad record in the middle of a file that is otherwise sound.
    writeFile(path("d.hex"), ":0400000001020304F2\n:04000400050607 8DE\n:02010000AABB98\n:00000001FF\n");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("d.hex")}, {Field::InputB, path("d.bin")}}), Outcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(path("d.bin")));
    EXPECT_EQ(result(), path("d.hex") + ": line 2: non-hex character 0x20 in column 16\r\n" + path("d.hex") +
                            ": 1 error: the image is not used\r\n");
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageChecksum, {{Field::InputB, path("d2.hex")}, {Field::InputC, "CRC-32"},
                                      {Field::InputF, "0x200"}}),
              Outcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(path("d2.hex")));
}

TEST_F(ImageItems, RefusalsNameThePathAndTheReason)
{
    writeFile(path("a.hex"), kSmallHex);
    struct Case {
        std::string a, b, c;
        std::string line;
    } cases[] = {
        {path("none.hex"), path("x.bin"), "", "file not found: " + path("none.hex") + "\r\n"},
        {path("a.hex"), path("a.hex"), "hex", "InputB: the output is an input file: " + path("a.hex") + "\r\n"},
        {path("a.hex"), path("a.out"), "", "InputC: give the output format (hex, srec, titxt, bin or c); the output's name does not say it\r\n"},
        {path("a.hex"), path("a.bin"), "elf", "InputC: output format must be hex, srec, titxt, bin or c\r\n"},
        {path("a.hex"), (dir_ / "no" / "x.bin").string(), "",
         "cannot write " + (dir_ / "no" / "x.bin").string() + ": No such file or directory\r\n"},
        {path("a.hex"), dir_.string(), "bin", "cannot write " + dir_.string() + ": a folder, not a file\r\n"},
    };
    for (const Case& c : cases) {
        b.set(Field::Result, u"");
        EXPECT_EQ(run(calcImageConvert, {{Field::InputA, c.a}, {Field::InputB, c.b}, {Field::InputC, c.c}}),
                  Outcome::Failed);
        EXPECT_EQ(result(), c.line);
    }
}

TEST_F(ImageItems, ChecksumStampsVerifiesAndReportsMismatch)
{
    writeFile(path("app.hex"), kSmallHex);
    // CRC-32 of the area 0x08000000..0x080001FB, gaps 0xFF, stored little-endian at its last word.
    ASSERT_EQ(run(calcImageChecksum, {{Field::InputA, path("app.hex")}, {Field::InputB, path("app_crc.hex")},
                                      {Field::InputC, "CRC-32"}, {Field::InputD, "0x08000000-0x080001FB"},
                                      {Field::InputF, "0x080001FC"}}),
              Outcome::Ok)
        << result();
    const std::string r = result();
    EXPECT_NE(r.find("CRC-32/ISO-HDLC over 0x08000000-0x080001FB, 508 bytes (0x1FC), gaps 0xFF\r\n"), std::string::npos)
        << r;
    EXPECT_NE(r.find("Save OK\r\n"), std::string::npos);

    // The stamped file verifies; the unstamped one does not.
    b.set(Field::Result, u"");
    EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, path("app_crc.hex")}, {Field::InputB, ""}, {Field::InputG, "verify"}}),
              Outcome::Ok)
        << result();
    EXPECT_NE(result().find("\r\nmatch\r\n"), std::string::npos) << result();
    b.set(Field::Result, u"");
    writeFile(path("app_bad.hex"), kSmallHex);
    EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, path("app_bad.hex")}}), Outcome::Failed);
    EXPECT_NE(result().find("stored: no data at 0x080001FC\r\nmismatch\r\n"), std::string::npos) << result();

    // The stamp agrees with srec_cat's -crc32-l-e over the same range.
    if (std::system("srec_cat -version >/dev/null 2>&1") == 0) {
        const std::string cmd = "srec_cat " + path("app.hex") +
                                " -intel -crop 0x08000000 0x080001FC -fill 0xFF 0x08000000 0x080001FC "
                                "-crc32-l-e 0x080001FC -o " + path("theirs.hex") + " -intel";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(std::system(("srec_cmp " + path("app_crc.hex") + " -intel " + path("theirs.hex") + " -intel").c_str()),
                  0);
    }
}

TEST_F(ImageItems, ChecksumValueInsideItsRangeAndOtherRefusals)
{
    writeFile(path("app.hex"), kSmallHex);
    struct Case {
        std::string c, d, f, g, line;
    } cases[] = {
        {"CRC-32", "0x08000000-0x080001FF", "0x080001FC", "verify",
         "InputF: the value at 0x080001FC would lie inside the range it checks, 0x08000000-0x080001FF\r\n"},
        {"CRC-99", "", "", "", "InputC: no CRC model or checksum named CRC-99\r\n"},
        {"CRC-32", "0x10-0x1", "", "", "InputD: address range must be like 0x08000000-0x0803FFFB or 0x08000000+0x3FFFC\r\n"},
        {"CRC-32", "", "0x0", "", "InputB: give an output path to store the value (or verify in InputG)\r\n"},
        {"CRC-32", "", "", "verify", "InputF: verify needs the address where the value is stored\r\n"},
        {"CRC-32", "", "", "lsb", "InputG: options are le, be, verify and word\r\n"},
        {"CRC-32", "0x08000000+3", "", "word", "a word feed needs a range of whole 32-bit words; this one has 3 bytes\r\n"},
    };
    for (const Case& c : cases) {
        b.set(Field::Result, u"");
        EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, path("app.hex")}, {Field::InputB, ""}, {Field::InputC, c.c},
                                          {Field::InputD, c.d}, {Field::InputF, c.f}, {Field::InputG, c.g}}),
                  Outcome::Failed)
            << c.line;
        EXPECT_EQ(result(), c.line);
    }
}

TEST_F(ImageItems, ChecksumSumsAndWordFeed)
{
    writeFile(path("w.bin"), std::string("\x12\x34\x56\x78", 4));
    writeFile(path("r.bin"), std::string("\x78\x56\x34\x12", 4));
    auto value = [&](const std::string& file, const char* method, const char* options) {
        b.set(Field::Result, u"");
        run(calcImageChecksum, {{Field::InputA, file}, {Field::InputB, ""}, {Field::InputC, method}, {Field::InputD, ""},
                                {Field::InputF, ""}, {Field::InputG, options}});
        const std::string r = result();
        const std::size_t at = r.find("value: ");
        return at == std::string::npos ? r : r.substr(at, r.find("\r\n", at) - at);
    };
    // Words fed last byte first: the same as the reversed bytes.
    EXPECT_EQ(value(path("w.bin"), "CRC-32/MPEG-2", "word"), value(path("r.bin"), "CRC-32/MPEG-2", ""));
    EXPECT_EQ(value(path("w.bin"), "sum8", ""), "value: 0x14");
    EXPECT_EQ(value(path("w.bin"), "sum8-neg", ""), "value: 0xEC");
    EXPECT_EQ(value(path("w.bin"), "sum16", ""), "value: 0x0114");
    EXPECT_EQ(value(path("w.bin"), "sum32-neg", ""), "value: 0xFFFFFEEC");
    EXPECT_EQ(value(path("w.bin"), "width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0", ""),
              value(path("w.bin"), "CRC-16/MODBUS", ""));
    EXPECT_EQ(value(path("w.bin"), "sha256", ""),
              "value: " + test::opensslDigestHex("SHA256", test::bytesFromHex("12345678")));
    EXPECT_EQ(value(path("w.bin"), "sm3", ""), "value: " + test::opensslDigestHex("SM3", test::bytesFromHex("12345678")));
}

TEST_F(ImageItems, DiffListsDifferingRangesAndOnlyOneSide)
{
    writeFile(path("a.hex"), kSmallHex);
    writeFile(path("same.bin@0x08000000"), "");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.hex")}}), Outcome::Ok);
    EXPECT_NE(result().find("equal: 10 bytes compared\r\n"), std::string::npos) << result();

    // As a binary at 0x08000000: one byte changed, the gap filled, one byte short.
    std::string bin(0x101, '\xff');
    bin.replace(0, 8, "\x01\x02\x03\x04\x05\x06\x07\x09");
    bin[0x100] = '\xaa';
    writeFile(path("b.bin"), bin);
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputB, path("b.bin") + "@0x08000000"}}), Outcome::Failed);
    EXPECT_EQ(result(), "A: " + path("a.hex") + ": Intel HEX, 2 segments, 10 data bytes\r\n"
                        "B: " + path("b.bin") + ": binary, 1 segment, 257 data bytes\r\n"
                        "differ: 0x08000007-0x08000007, 1 bytes (0x1)\r\n"
                        "  A: 08 \r\n"
                        "  B: 09 \r\n"
                        "only in A: 0x08000101-0x08000101, 1 bytes (0x1)\r\n"
                        "only in B: 0x08000008-0x080000FF, 248 bytes (0xF8)\r\n"
                        "images differ: 1 range differ, 1 only in A, 1 only in B\r\n");
    // With a fill of 0xFF the gap compares equal.
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputD, "0xFF"}}), Outcome::Failed);
    EXPECT_NE(result().find("images differ: 2 ranges differ, 0 only in A, 0 only in B\r\n"), std::string::npos) << result();
}

TEST_F(ImageItems, DiffTellsAnInputItCannotJudgeFromADifference)
{
    writeFile(path("a.hex"), kSmallHex);
    writeFile(path("bad.hex"), ":0400000001020304F3\n:00000001FF\n");
    const struct {
        std::string a, b, range;
    } cases[] = {
        {path("a.hex"), path("bad.hex"), ""},         {path("bad.hex"), path("a.hex"), ""},
        {path("a.hex"), path("missing.hex"), ""},     {path("a.hex"), "", ""},
        {path("a.hex"), path("a.hex"), "0x100-0x10"},
    };
    for (const auto& c : cases) {
        b.set(Field::Result, u"");
        EXPECT_EQ(run(calcImageDiff, {{Field::InputA, c.a}, {Field::InputB, c.b}, {Field::InputC, c.range}}),
                  Outcome::Trouble)
            << c.a << " " << c.b << " " << c.range << "\n"
            << result();
    }
    EXPECT_EQ(result(), "InputC: address range must be like 0x08000000-0x0803FFFF or 0x08000000+0x40000\r\n");
}

TEST_F(ImageItems, DiffListsAHundredRangesAndCountsTheRest)
{
    // Every other byte of 300 differs: 150 ranges, 100 listed.
    std::string a(300, '\0'), b2(300, '\0');
    for (std::size_t i = 0; i < b2.size(); i += 2)
        b2[i] = 1;
    writeFile(path("a.bin"), a);
    writeFile(path("b.bin"), b2 + "tail");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputA, path("a.bin")}, {Field::InputB, path("b.bin")}}), Outcome::Failed);
    const std::string r = result();
    EXPECT_NE(r.find("differ: 0x000000C6-0x000000C6, 1 bytes (0x1)\r\n"), std::string::npos);  // the 100th
    EXPECT_EQ(r.find("differ: 0x000000C8"), std::string::npos) << "only 100 listed";
    EXPECT_NE(r.find("only in B: 0x0000012C-0x0000012F, 4 bytes (0x4)\r\n... and 50 more ranges\r\n"
                     "images differ: 150 ranges differ, 0 only in A, 1 only in B\r\n"),
              std::string::npos)
        << r;
}

TEST_F(ImageItems, MergeBootloaderAndApplicationBinary)
{
    writeFile(path("boot.hex"), kSmallHex);
    writeFile(path("app.bin"), "APPLICATION");
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, path("boot.hex")}, {Field::InputB, path("app.bin") + "@0x08004000"},
                                   {Field::InputE, path("all.hex")}}),
              Outcome::Ok)
        << result();
    const image::ReadResult r = image::readImageFile(path("all.hex"));
    ASSERT_TRUE(r.usable());
    ASSERT_EQ(r.image.segmentCount(), 3u);
    EXPECT_EQ(r.image.segment(2).start, 0x08004000u);
    EXPECT_EQ(r.image.entry, 0x08000123u);

    // Overlap: refused naming both, unless the later input wins.
    writeFile(path("patch.bin"), "\xEE");
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageMerge, {{Field::InputC, path("patch.bin") + "@0x08000002"}, {Field::InputE, path("p.hex")}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "overlap: 0x08000002-0x08000002 in both " + path("boot.hex") + " and " + path("patch.bin") +
                            "\r\noverlapping inputs: nothing written (InputG last lets later inputs win)\r\n");
    EXPECT_FALSE(std::filesystem::exists(path("p.hex")));
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageMerge, {{Field::InputG, "last"}}), Outcome::Ok) << result();
    EXPECT_EQ(image::readImageFile(path("p.hex")).image.byteAt(0x08000002), 0xEE);
}

}  // namespace
}  // namespace korvex
