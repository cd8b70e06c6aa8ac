// The firmware image items through the Workbench: their exact lines, files
// written only whole and only from sound images, refusals naming the path
// and reason, the exit outcome of a failed verify or a difference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "algo/image/image_read.h"
#include "items/image/image_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::u16;
using test::u8;

// GoogleTest builds a new fixture object for each TEST_F, so no field text or file carries over
// between tests. Within one test, field values do stay from one run to the next, and many tests
// lean on that: a later run lists just the fields that change and inherits the rest. Inserting or
// reordering runs inside a test can therefore change what the later ones check.
class ImageItems : public testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTestFolder("image-items"); }
    // GoogleTest also calls this after a failed ASSERT has left the test body early, so the folder
    // goes away on that path too.
    void TearDown() override { test::removeTestFolder(dir_); }
    // Valid once SetUp has set dir_. The name may carry an @address suffix, but most tests append
    // that to the returned path, so that the file itself is written without it.
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Contents pass as a std::string, so they may hold any byte. A plain literal stops at its
    // first NUL, so contents with zero bytes need a std::string built with an explicit length or
    // count, as the diff tests do with 300 zeros.
    void writeFile(const std::string& p, const std::string& bytes) const
    {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before an item opens it. Binary mode keeps the CR LF pairs and raw
        // bytes as given on platforms that translate text.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Gives an empty string when the file cannot be opened, so a missing output shows up as a
    // content mismatch. Where absence is what matters, the tests ask std::filesystem::exists
    // instead.
    static std::string readFile(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        // The empty braces are a default-constructed iterator, which marks end of stream. A
        // streambuf iterator hands over raw characters without skipping whitespace, so the CR LF
        // endings of text outputs are compared too.
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Sets the listed fields in order, then calls the item on the same workbench. Unlisted fields
    // keep their earlier text, so a field no longer wanted must be passed as "". The Result field
    // is not cleared here: tests that compare the text of a later run empty it themselves first.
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
const char* kSmallHex = ":020000040800F2\r\n"
                        ":0400000001020304F2\r\n"
                        ":0400040005060708DE\r\n"
                        ":02010000AABB98\r\n"
                        ":0400000508000123CB\r\n"
                        ":00000001FF\r\n";

// The type 04 record supplies the upper half 0x0800, so offset 0x0000 becomes 0x08000000. The data
// records at 0x0000 and 0x0004 touch and join into one segment of 8 bytes; the one at 0x0100
// starts a second, leaving 0x08 to 0xFF, 248 bytes, as the gap.
TEST_F(ImageItems, InfoListsSegmentsGapsEntryAndMap)
{
    writeFile(path("a.hex"), kSmallHex);
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("a.hex")}}), Outcome::Ok);
    // The whole text is compared, so spacing and line order are part of the contract. 110 bytes is
    // the file size with its line ends, 17+21+21+17+21+13, while 10 is the data alone. Each map
    // row scales the 258 bytes from lowest to highest address to the same width, so 8 bytes take
    // two marks and the final 2 bytes take one.
    EXPECT_EQ(result(), "file: " + path("a.hex") +
                            "\r\n"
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
    // An ASSERT, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].start, 0x08000000u);
    EXPECT_EQ(spans[0].size, 8u);
    EXPECT_EQ(spans[1].start, 0x08000100u);
    // last() is inclusive: 0x08000100 plus 2 bytes ends at 0x08000101.
    EXPECT_EQ(spans[1].last(), 0x08000101u);
}

TEST_F(ImageItems, InfoListsAHundredOfEachAndMapsThemAll)
{
    // 250 one-byte segments two bytes apart: 250 segments, 249 gaps.
    std::string hex;
    // Segment i holds one byte at address 2*i, so the odd address after it stays empty and
    // neighbours never join. The last is 2*249 = 0x1F2.
    for (unsigned i = 0; i < 250; ++i) {
        // The Intel HEX checksum is the two's complement of the sum of the record's bytes: length
        // 1, both address bytes, type 0 and the data byte. For i = 99 the address is 0xC6 and the
        // sum 1 + 0xC6 + 0x63 = 0x12A, so the checksum is 0x100 - 0x2A = 0xD6.
        const unsigned a = 2 * i, sum = 1 + (a >> 8) + (a & 0xff) + (i & 0xff);
        char rec[32];
        // The last mask turns 0x100 into 0x00 when the low byte of the sum is zero; without it
        // %02X would print three digits. A record takes 14 characters and a NUL, well inside the
        // buffer.
        std::snprintf(rec, sizeof rec, ":01%04X00%02X%02X\n", a, i & 0xff, (0x100 - (sum & 0xff)) & 0xff);
        hex += rec;
    }
    writeFile(path("many.hex"), hex + ":00000001FF\n");
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("many.hex")}}), Outcome::Ok) << result();
    const std::string r = result();
    // Each list is cut after its hundredth line; the totals are all of them.
    EXPECT_NE(r.find("segments: 250\r\n"), std::string::npos) << r;
    // The hundredth segment is i = 99 at 0xC6, which leaves 250 - 100 = 150. The searched text
    // runs from that line through the notice to the next heading, so it pins exactly where the
    // list is cut.
    EXPECT_NE(r.find("  0x000000C6  0x000000C6  1           0x1         0x06B9DF6F\r\n\u2026 and 150 more\r\n"
                     "gaps: 249\r\n"),
              std::string::npos)
        << r;
    // The hundredth gap is the single byte 0xC7 between the segments at 0xC6 and 0xC8. There is
    // one gap fewer than segments, so 249 - 100 = 149 remain.
    EXPECT_NE(r.find("  0x000000C7  0x000000C7  1           0x1\r\n\u2026 and 149 more\r\ndata: 250 bytes (0xFA)\r\n"),
              std::string::npos)
        << r;
    // The map is cut after the same hundredth segment as the list. Its mark sits about two fifths
    // along the row because 0xC6 is byte 198 of the 499 spanned.
    EXPECT_NE(r.find("  0x000000C6 |...................#............................| 1\r\n\u2026 and 150 more\r\n"),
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
    // This run must fail before any map is made, since the check below expects none after all
    // three runs. The conversion and the diff succeed and still add nothing.
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("missing.hex")}}), Outcome::Failed);
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.bin")}}), Outcome::Ok);
    ASSERT_EQ(run(calcImageDiff, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.hex")}}), Outcome::Ok);
    EXPECT_TRUE(b.host.maps.empty());
    // A damaged file is mapped as far as it was read, beside its error lines.
    writeFile(path("bad.hex"), ":0400000001020304F2\n:00000007F9\n:00000001FF\n");
    // InputB and InputC are emptied because the diff left a path in InputB, which this item reads
    // as the input format. Left in place, it would be refused as a format and the file would never
    // be read.
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("bad.hex")}, {Field::InputB, ""}, {Field::InputC, ""}}),
              Outcome::Failed);
    ASSERT_EQ(b.host.maps.size(), 1u) << result();
    ASSERT_EQ(b.host.maps[0].spans.size(), 1u);
    // The four bytes come from the first record. The second has a correct checksum but the unknown
    // type 07, so it is an error that adds no data.
    EXPECT_EQ(b.host.maps[0].spans[0].size, 4u);
}

TEST_F(ImageItems, InfoShowsEveryErrorAndFails)
{
    writeFile(path("bad.hex"), ":0400000001020304F3\n:0400000001020304F2\n:00000007F9\n:00000001FF\n");
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("bad.hex")}}), Outcome::Failed);
    const std::string r = result();
    EXPECT_NE(r.find("error: line 1: bad checksum: 0xF3 in the record, 0xF2 expected\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("error: line 3: unknown record type 07\r\n"), std::string::npos) << r;
    // The closing line counts the errors, two here, and says what the damage rules out. The other
    // items hold to it: they refuse a damaged image outright.
    EXPECT_NE(r.find("2 errors: the image is not converted, stamped or merged\r\n"), std::string::npos) << r;
}

// No output format is set, so the file name's extension decides it in both runs: .bin gives a flat
// binary, .s19 gives S-records.
TEST_F(ImageItems, ConvertHexToBinaryFillsTheGaps)
{
    writeFile(path("a.hex"), kSmallHex);
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.bin")}}), Outcome::Ok)
        << result();
    const std::string bin = readFile(path("a.bin"));
    // A binary has no addresses, so it runs from the lowest to the highest byte: 0x08000101 -
    // 0x08000000 + 1 = 0x102. The 248 missing bytes in between have to be written as fill.
    ASSERT_EQ(bin.size(), 0x102u);
    // Nine bytes are taken to reach one past the first segment and see that the gap starts with
    // 0xFF, the fill used when none is given.
    EXPECT_EQ(bin.substr(0, 9), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\xff", 9));
    EXPECT_EQ(bin.substr(0x100), "\xaa\xbb");
    EXPECT_EQ(result(), "input: " + path("a.hex") +
                            ": Intel HEX, 2 segments, 10 data bytes\r\n"
                            "output: " +
                            path("a.bin") +
                            ": binary, 258 bytes (0x102) of data, 0x08000000-0x08000101\r\n"
                            "Save OK\r\n");

    // Range, offset and S-record output: the data moved to 0, S1 records.
    ASSERT_EQ(run(calcImageConvert, {{Field::InputB, path("a.s19")},
                                     {Field::InputD, "0x08000000+8"},
                                     {Field::InputF, "-0x08000000"},
                                     {Field::InputG, "4"}}),
              Outcome::Ok)
        << result();
    // The range keeps the first 8 bytes, and 4 bytes a record makes two S1 lines. S5 counts those
    // two. The entry moves with the data, 0x08000123 - 0x08000000 = 0x0123, and lands in S9. Each
    // checksum is the ones' complement of the byte sum: for S9, 03+01+23 = 0x27 gives 0xD8.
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
    // InputA still names the damaged file, so this puts the same input through the checksum item,
    // which must likewise leave no output behind.
    ASSERT_EQ(
        run(calcImageChecksum, {{Field::InputB, path("d2.hex")}, {Field::InputC, "CRC-32"}, {Field::InputF, "0x200"}}),
        Outcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(path("d2.hex")));
}

TEST_F(ImageItems, RefusalsNameThePathAndTheReason)
{
    writeFile(path("a.hex"), kSmallHex);
    // Here a is the input path, b the output path and c the output format; line is the complete
    // result text. An empty c leaves the format to the output's name, which works for x.bin and is
    // refused for a.out.
    struct Case {
        std::string a, b, c;
        std::string line;
    } cases[] = {
        {path("none.hex"), path("x.bin"), "", "file not found: " + path("none.hex") + "\r\n"},
        {path("a.hex"), path("a.hex"), "hex", "InputB: the output is an input file: " + path("a.hex") + "\r\n"},
        {path("a.hex"), path("a.out"), "",
         "InputC 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu (the output's name does not say it), got "
         "nothing\r\n"},
        {path("a.hex"), path("a.bin"), "elf",
         "InputC 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu, with lf or wide; uf2 with family=RP2040 "
         "(or a number) and not-main-flash; dfu with vid=, pid=, bcd= (0x0000 to 0xFFFF) and per-range, got 'elf'\r\n"},
        {path("a.hex"), (dir_ / "no" / "x.bin").string(), "",
         "cannot write " + (dir_ / "no" / "x.bin").string() + ": No such file or directory\r\n"},
        {path("a.hex"), dir_.string(), "bin", "cannot write " + dir_.string() + ": a folder, not a file\r\n"},
    };
    for (const Case& c : cases) {
        b.set(Field::Result, u"");
        // All three fields are set in each round, so no case inherits a value from the one before.
        EXPECT_EQ(run(calcImageConvert, {{Field::InputA, c.a}, {Field::InputB, c.b}, {Field::InputC, c.c}}),
                  Outcome::Failed);
        // Comparing the whole result shows that a refusal prints its one line and nothing else: no
        // summary of the input comes first, even when the input was sound and the output path was
        // at fault.
        EXPECT_EQ(result(), c.line);
    }
}

// A field of the wrong form gets the standard line, the outcome's reason,
// before any file is read or written.
TEST_F(ImageItems, FieldsOfTheWrongFormGetTheStandardLine)
{
    // This test never creates a.hex. Were an item to open its input before checking its fields,
    // the result would be a missing-file message instead of the expected line, so the absence is
    // deliberate and the file should not be added.
    const std::u16string in = u16(path("a.hex"));
    const std::u16string out = u16(path("out.hex"));
    const std::u16string elf = u16(path("out.elf"));
    // Shared by the info and merge cases, because both describe InputA in the same words when it
    // is blank. A field holding just a space counts as nothing.
    const std::u16string_view noImage = u"InputA 镜像文件 image file: a hex, srec, titxt, elf, uf2, dfu or bin file's "
                                        u"path; a raw binary as path@address, "
                                        u"got nothing";
    // These arrays hold field texts of the right form for an item. A case then names the fields
    // that differ from them, so that its refusal can be traced to those alone.
    const test::FieldText info[] = {{Field::InputA, in}};
    const test::RefusalCase infoCases[] = {
        {"info: no path", calcImageInfo, {{Field::InputA, u" "}}, noImage},
        {"info: a format that is none",
         calcImageInfo,
         {{Field::InputB, u"ihex2"}},
         u"InputB 输入格式 input format: hex, srec, titxt, elf, uf2, dfu or bin (empty: found from the contents), got "
         u"'ihex2'"},
        {"info: a base that is no number",
         calcImageInfo,
         {{Field::InputC, u"0x8g"}},
         u"InputC 起始地址 base address: a number (decimal or 0x hex), got '0x8g'"},
    };
    test::expectRefusals(info, infoCases);

    // image-convert, image-byte-swap and image-split: input, output, format.
    const test::FieldText convert[] = {{Field::InputA, in}, {Field::InputB, out}, {Field::InputC, u"hex"}};
    // The two record-length cases show two limits. 0 fails the general range of 1 to 4096,
    // whatever the format; 256 passes that but is too long for Intel HEX, whose length field is
    // one byte, so the range quoted becomes 1 to 255. The split case also replaces InputB, because
    // its output name must contain %d.
    const test::RefusalCase convertCases[] = {
        {"convert: no output",
         calcImageConvert,
         {{Field::InputB, u""}},
         u"InputB 输出文件 output file: the file to write; no @address, got nothing"},
        {"convert: elf is not written",
         calcImageConvert,
         {{Field::InputC, u"elf"}},
         u"InputC 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu, with lf or wide; uf2 with "
         u"family=RP2040 (or a number) and not-main-flash; dfu with vid=, pid=, bcd= (0x0000 to 0xFFFF) and per-range, "
         u"got 'elf'"},
        {"convert: an offset that is no number",
         calcImageConvert,
         {{Field::InputF, u"--0x10"}},
         u"InputF 地址偏移 offset: a signed number like -0x08000000 or 0x100, got '--0x10'"},
        {"convert: a record too long for Intel HEX",
         calcImageConvert,
         {{Field::InputG, u"256"}},
         u"InputG 每条字节数 bytes per record: 1 to 255, got 256"},
        {"convert: an empty record",
         calcImageConvert,
         {{Field::InputG, u"0"}},
         u"InputG 每条字节数 bytes per record: 1 to 4096, got 0"},
        {"convert: an input format that is none",
         calcImageConvert,
         {{Field::InputH, u"bin2"}},
         u"InputH 输入格式 input format: hex, srec, titxt, elf, uf2, dfu or bin (empty: found from the contents), got "
         u"'bin2'"},
        {"byte swap: a word of 3 bytes",
         calcImageByteSwap,
         {{Field::InputF, u"3"}},
         u"InputF 字长 word size: 2, 4, 8, 16, 32 or 64, got 3"},
        {"split: no part size",
         calcImageSplit,
         {{Field::InputB, u"bank_%d.hex"}, {Field::InputF, u""}},
         u"InputF 每部分字节数 part size: at least 1, got nothing"},
    };
    test::expectRefusals(convert, convertCases);

    // Merge takes its output path in InputE; InputB to InputD are further inputs.
    const test::FieldText merge[] = {{Field::InputA, in}, {Field::InputE, out}};
    const test::RefusalCase mergeCases[] = {
        {"merge: an overlap rule that is none",
         calcImageMerge,
         {{Field::InputG, u"first"}},
         u"InputG 重叠 overlaps: empty (refuse differing overlaps) or last (later inputs win), got 'first'"},
        {"merge: no input at all", calcImageMerge, {{Field::InputA, u""}}, noImage},
    };
    test::expectRefusals(merge, mergeCases);

    const test::FieldText checksum[] = {{Field::InputA, in}, {Field::InputC, u"CRC-32"}};
    // A number that parses but is out of range is echoed in decimal, so 0x100 is reported as 256.
    // Text that does not parse is echoed in quotes with a hint on the accepted forms: FF lacks its
    // 0x prefix, and 0x has no digits after it.
    const test::RefusalCase checksumCases[] = {
        {"checksum: no method",
         calcImageChecksum,
         {{Field::InputC, u""}},
         u"InputC 校验算法 method: a CRC model's name, width=... parameters, sum8/16/32 (-neg), sha256 or sm3, "
         u"got nothing"},
        {"checksum: a fill byte past 0xFF",
         calcImageChecksum,
         {{Field::InputE, u"0x100"}},
         u"InputE 填充字节 fill byte: at most 255, got 256"},
        {"checksum: a fill byte that is no number",
         calcImageChecksum,
         {{Field::InputE, u"FF"}},
         u"InputE 填充字节 fill byte: at most 255 (decimal or 0x hex), got 'FF'"},
        {"checksum: an address that is no number",
         calcImageChecksum,
         {{Field::InputF, u"0x"}},
         u"InputF 存放地址 value address: a number (decimal or 0x hex), got '0x'"},
        {"checksum: an elf output",
         calcImageChecksum,
         {{Field::InputB, elf}},
         u"InputH 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu (an elf output is not written), got "
         u"nothing"},
    };
    test::expectRefusals(checksum, checksumCases);

    // image-diff: a field at fault is trouble (exit 2), never a difference.
    const test::FieldText diff[] = {{Field::InputA, in}, {Field::InputB, in}};
    // These cases spell out their outcome, Trouble, which the arrays above leave out. A caller of
    // the diff must be able to tell "could not compare" from "compared and found different".
    const test::RefusalCase diffCases[] = {
        {"diff: no second image",
         calcImageDiff,
         {{Field::InputB, u""}},
         u"InputB 镜像文件B image file B: the second image file's path; a raw binary as path@address, got nothing",
         Outcome::Trouble},
        {"diff: a fill byte past 0xFF",
         calcImageDiff,
         {{Field::InputD, u"256"}},
         u"InputD 填充字节 fill byte: at most 255, got 256",
         Outcome::Trouble},
    };
    test::expectRefusals(diff, diffCases);
    // Both output names used in the cases above are checked at the end: no refusal may have left a
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(path("out.hex")));
    EXPECT_FALSE(std::filesystem::exists(path("out.elf")));
}

// Stamping and verifying go through the same item. With an output path in InputB it computes the
// value, stores it at InputF and writes a new file; with verify in InputG and InputB empty it
// compares the computed value with the stored bytes.
TEST_F(ImageItems, ChecksumStampsVerifiesAndReportsMismatch)
{
    writeFile(path("app.hex"), kSmallHex);
    // CRC-32 of the area 0x08000000..0x080001FB, gaps 0xFF, stored little-endian at its last word.
    ASSERT_EQ(run(calcImageChecksum, {{Field::InputA, path("app.hex")},
                                      {Field::InputB, path("app_crc.hex")},
                                      {Field::InputC, "CRC-32"},
                                      {Field::InputD, "0x08000000-0x080001FB"},
                                      {Field::InputF, "0x080001FC"}}),
              Outcome::Ok)
        << result();
    const std::string r = result();
    // Ranges written with a dash include their last byte, so 0x1FB + 1 = 0x1FC = 508 bytes. The
    // value occupies the four bytes from 0x080001FC, directly after the range, so storing it does
    // not change what is summed.
    EXPECT_NE(r.find("CRC-32/ISO-HDLC over 0x08000000-0x080001FB, 508 bytes (0x1FC), gaps 0xFF\r\n"), std::string::npos)
        << r;
    EXPECT_NE(r.find("Save OK\r\n"), std::string::npos);

    // The stamped file verifies; the unstamped one does not.
    b.set(Field::Result, u"");
    // Method, range and value address are inherited from the stamping run. InputB has to be
    // emptied and InputA switched to the stamped file, or the item would not be checking what was
    // just written.
    EXPECT_EQ(
        run(calcImageChecksum, {{Field::InputA, path("app_crc.hex")}, {Field::InputB, ""}, {Field::InputG, "verify"}}),
        Outcome::Ok)
        << result();
    EXPECT_NE(result().find("\r\nmatch\r\n"), std::string::npos) << result();
    b.set(Field::Result, u"");
    writeFile(path("app_bad.hex"), kSmallHex);
    // The verify option is still set. This file has the same contents as the unstamped app.hex, so
    // nothing lies at the value's address; missing stored bytes count as a mismatch and fail the
    // run.
    EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, path("app_bad.hex")}}), Outcome::Failed);
    EXPECT_NE(result().find("stored: no data at 0x080001FC\r\nmismatch\r\n"), std::string::npos) << result();

    // The stamp agrees with srec_cat's -crc32-l-e over the same range.
    if (std::system("srec_cat -version >/dev/null 2>&1") == 0) {
        // An outside check of the value, run where srec_cat is installed. Its ranges end one past
        // the last byte, hence 0x080001FC here for the range the item writes as ending at
        // 0x080001FB. The fill must come before the CRC so that the gaps enter it as 0xFF.
        const std::string cmd = "srec_cat " + path("app.hex") +
                                " -intel -crop 0x08000000 0x080001FC -fill 0xFF 0x08000000 0x080001FC "
                                "-crc32-l-e 0x080001FC -o " +
                                path("theirs.hex") + " -intel";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // srec_cmp compares addresses and data, not text, so a different record length or line
        // ending in the two files does not matter. It exits with 0 when they agree.
        EXPECT_EQ(
            std::system(("srec_cmp " + path("app_crc.hex") + " -intel " + path("theirs.hex") + " -intel").c_str()), 0);
    }
}

TEST_F(ImageItems, ChecksumValueInsideItsRangeAndOtherRefusals)
{
    writeFile(path("app.hex"), kSmallHex);
    // Here c is the method, d the range, f the value's address and g the options. In the first
    // case 0x1FC lies within 0x000-0x1FF, so storing the value would change its own input. In the
    // last, a length of 0x100000001 is one byte over 4 GiB, and its last address is printed as
    // 0x100000000.
    struct Case {
        std::string c, d, f, g, line;
    } cases[] = {
        {"CRC-32", "0x08000000-0x080001FF", "0x080001FC", "verify",
         "InputF: the value at 0x080001FC would lie inside the range it checks, 0x08000000-0x080001FF\r\n"},
        {"CRC-99", "", "", "", "InputC: no CRC model or checksum named CRC-99\r\n"},
        {"CRC-32", "0x10-0x1", "", "",
         "InputD 地址范围 address range: like 0x08000000-0x0803FFFB or 0x08000000+0x3FFFC, got '0x10-0x1'\r\n"},
        {"CRC-32", "", "0x0", "", "InputB: give an output path to store the value (or verify in InputG)\r\n"},
        {"CRC-32", "", "", "verify", "InputF: verify needs the address where the value is stored\r\n"},
        {"CRC-32", "", "", "lsb", "InputG 选项 options: le, be, verify or word, got 'lsb'\r\n"},
        {"CRC-32", "0x08000000+3", "", "word",
         "a word feed needs a range of whole 32-bit words; this one has 3 bytes\r\n"},
        // Gaps are checked as the fill byte: a range of the whole 64-bit
        // space would never end.
        {"CRC-32", "0x0-0xFFFFFFFFFFFFFFFB", "0xFFFFFFFFFFFFFFFC", "verify",
         "InputD: the range 0x00000000-0xFFFFFFFFFFFFFFFB covers more than 4 GiB; give a smaller address range\r\n"},
        {"CRC-32", "0x0+0x100000001", "0x200000000", "verify",
         "InputD: the range 0x00000000-0x100000000 covers more than 4 GiB; give a smaller address range\r\n"},
    };
    for (const Case& c : cases) {
        b.set(Field::Result, u"");
        // InputB stays empty throughout, which is why an address without verify is refused for
        // want of an output path.
        EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, path("app.hex")},
                                          {Field::InputB, ""},
                                          {Field::InputC, c.c},
                                          {Field::InputD, c.d},
                                          {Field::InputF, c.f},
                                          {Field::InputG, c.g}}),
                  Outcome::Failed)
            << c.line;
        EXPECT_EQ(result(), c.line);
    }
}

TEST_F(ImageItems, ChecksumSumsAndWordFeed)
{
    // The four bytes add up to 0x12+0x34+0x56+0x78 = 0x114, the base of the sum checks below. The
    // second file holds the same bytes reversed, for the word-feed comparison.
    writeFile(path("w.bin"), std::string("\x12\x34\x56\x78", 4));
    writeFile(path("r.bin"), std::string("\x78\x56\x34\x12", 4));
    // Runs the checksum item on one file and cuts the "value: ..." part out of the result, without
    // its line end. If there is none, it returns the whole result, so a failed comparison shows
    // the item's own message. The range and address are emptied so that the whole file is summed
    // and nothing is stored.
    auto value = [&](const std::string& file, const char* method, const char* options) {
        b.set(Field::Result, u"");
        run(calcImageChecksum, {{Field::InputA, file},
                                {Field::InputB, ""},
                                {Field::InputC, method},
                                {Field::InputD, ""},
                                {Field::InputF, ""},
                                {Field::InputG, options}});
        const std::string r = result();
        const std::size_t at = r.find("value: ");
        return at == std::string::npos ? r : r.substr(at, r.find("\r\n", at) - at);
    };
    // Words fed last byte first: the same as the reversed bytes.
    EXPECT_EQ(value(path("w.bin"), "CRC-32/MPEG-2", "word"), value(path("r.bin"), "CRC-32/MPEG-2", ""));
    // From the sum 0x114, sum8 keeps the low byte 0x14 and sum16 prints 0x0114. The -neg forms are
    // the two's complement at the same width: 0x100 - 0x14 = 0xEC, and 0x100000000 - 0x114 =
    // 0xFFFFFEEC.
    EXPECT_EQ(value(path("w.bin"), "sum8", ""), "value: 0x14");
    EXPECT_EQ(value(path("w.bin"), "sum8-neg", ""), "value: 0xEC");
    EXPECT_EQ(value(path("w.bin"), "sum16", ""), "value: 0x0114");
    EXPECT_EQ(value(path("w.bin"), "sum32-neg", ""), "value: 0xFFFFFEEC");
    // A model spelled out by its parameters must give the same value as the same model looked up
    // by name.
    EXPECT_EQ(value(path("w.bin"), "width=16 poly=0x8005 init=0xffff refin=true refout=true xorout=0x0", ""),
              value(path("w.bin"), "CRC-16/MODBUS", ""));
    // The digests are compared with OpenSSL's over the same four bytes, so the expected value does
    // not come from the code under test. Unlike sums, they print without a 0x prefix.
    EXPECT_EQ(value(path("w.bin"), "sha256", ""),
              "value: " + test::opensslDigestHex("SHA256", test::bytesFromHex("12345678")));
    EXPECT_EQ(value(path("w.bin"), "sm3", ""),
              "value: " + test::opensslDigestHex("SM3", test::bytesFromHex("12345678")));
}

TEST_F(ImageItems, DiffListsDifferingRangesAndOnlyOneSide)
{
    writeFile(path("a.hex"), kSmallHex);
    writeFile(path("same.bin@0x08000000"), "");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.hex")}}), Outcome::Ok);
    EXPECT_NE(result().find("equal: 10 bytes compared\r\n"), std::string::npos) << result();

    // As a binary at 0x08000000: one byte changed, the gap filled, one byte short.
    std::string bin(0x101, '\xff');
    // The last of these eight bytes is 0x09 where the hex file has 0x08, which makes the one
    // differing byte at 0x08000007.
    bin.replace(0, 8, "\x01\x02\x03\x04\x05\x06\x07\x09");
    // Offset 0x100 matches the hex file's 0xAA. The string ends there, so the 0xBB at 0x08000101
    // has no counterpart and appears as only in A.
    bin[0x100] = '\xaa';
    writeFile(path("b.bin"), bin);
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputB, path("b.bin") + "@0x08000000"}}), Outcome::Failed);
    // Without a fill byte, an address held by one side alone is listed as such, not as a
    // difference. The binary covers the hex file's gap, so 0x08 to 0xFF, 248 bytes, is only in B.
    // The differing ranges come first, then those only in A, then those only in B.
    EXPECT_EQ(result(), "A: " + path("a.hex") +
                            ": Intel HEX, 2 segments, 10 data bytes\r\n"
                            "B: " +
                            path("b.bin") +
                            ": binary, 1 segment, 257 data bytes\r\n"
                            "differ: 0x08000007-0x08000007, 1 bytes (0x1)\r\n"
                            "  A: 08 \r\n"
                            "  B: 09 \r\n"
                            "only in A: 0x08000101-0x08000101, 1 bytes (0x1)\r\n"
                            "only in B: 0x08000008-0x080000FF, 248 bytes (0xF8)\r\n"
                            "images differ: 1 range differ, 1 only in A, 1 only in B\r\n");
    // With a fill of 0xFF the gap compares equal.
    b.set(Field::Result, u"");
    // The fill stands in for missing bytes on both sides. The gap now matches B's 0xFF bytes, but
    // B's absent last byte also reads as 0xFF against 0xBB in A, so it turns from "only in A" into
    // a second differing range.
    ASSERT_EQ(run(calcImageDiff, {{Field::InputD, "0xFF"}}), Outcome::Failed);
    EXPECT_NE(result().find("images differ: 2 ranges differ, 0 only in A, 0 only in B\r\n"), std::string::npos)
        << result();
}

TEST_F(ImageItems, DiffTellsAnInputItCannotJudgeFromADifference)
{
    writeFile(path("a.hex"), kSmallHex);
    writeFile(path("bad.hex"), ":0400000001020304F3\n:00000001FF\n");
    // The damaged file is tried on both sides, because a fault in either input must give Trouble.
    // The rest are a missing file, an empty path and a range whose end lies before its start.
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
    // The result still holds the text of the last case, the reversed range, so this check depends
    // on that case staying last.
    EXPECT_EQ(result(),
              "InputC 地址范围 address range: like 0x08000000-0x0803FFFF or 0x08000000+0x40000, got '0x100-0x10'\r\n");
}

TEST_F(ImageItems, DiffListsAHundredRangesAndCountsTheRest)
{
    // Every other byte of 300 differs: 150 ranges, 100 listed.
    std::string a(300, '\0'), b2(300, '\0');
    // Setting the even offsets leaves an equal byte between any two changed ones, so the
    // differences cannot join: 150 ranges of one byte, the hundredth at 2*99 = 0xC6.
    for (std::size_t i = 0; i < b2.size(); i += 2)
        b2[i] = 1;
    writeFile(path("a.bin"), a);
    // Four bytes past the end of the first file, at 300 = 0x12C to 0x12F, add a range that exists
    // only in B.
    writeFile(path("b.bin"), b2 + "tail");
    ASSERT_EQ(run(calcImageDiff, {{Field::InputA, path("a.bin")}, {Field::InputB, path("b.bin")}}), Outcome::Failed);
    const std::string r = result();
    EXPECT_NE(r.find("differ: 0x000000C6-0x000000C6, 1 bytes (0x1)\r\n"), std::string::npos);  // the 100th
    EXPECT_EQ(r.find("differ: 0x000000C8"), std::string::npos) << "only 100 listed";
    // The range only in B is still listed although a hundred differing ranges come before it, so
    // it does not fall under their limit. The notice counts the 150 - 100 = 50 left out, and the
    // totals line covers them all.
    EXPECT_NE(r.find("only in B: 0x0000012C-0x0000012F, 4 bytes (0x4)\r\n... and 50 more ranges\r\n"
                     "images differ: 150 ranges differ, 0 only in A, 1 only in B\r\n"),
              std::string::npos)
        << r;
}

TEST_F(ImageItems, MergeBootloaderAndApplicationBinary)
{
    writeFile(path("boot.hex"), kSmallHex);
    writeFile(path("app.bin"), "APPLICATION");
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, path("boot.hex")},
                                   {Field::InputB, path("app.bin") + "@0x08004000"},
                                   {Field::InputE, path("all.hex")}}),
              Outcome::Ok)
        << result();
    // The output is read back with the image reader, so the check covers the file's contents and
    // not just the item's report.
    const image::ReadResult r = image::readImageFile(path("all.hex"));
    ASSERT_TRUE(r.usable());
    // Two segments come from the bootloader and one from the application, which lies far enough
    // away not to join them.
    ASSERT_EQ(r.image.segmentCount(), 3u);
    EXPECT_EQ(r.image.segment(2).start, 0x08004000u);
    // A raw binary carries no entry address, so the bootloader's entry has to survive the merge.
    EXPECT_EQ(r.image.entry, 0x08000123u);

    // Overlap: refused naming both, unless the later input wins.
    writeFile(path("patch.bin"), "\xEE");
    b.set(Field::Result, u"");
    // InputA and InputB are inherited, so the patch in InputC is a third input. It puts 0xEE where
    // the bootloader has 0x03, and differing bytes at one address are refused by default.
    ASSERT_EQ(run(calcImageMerge, {{Field::InputC, path("patch.bin") + "@0x08000002"}, {Field::InputE, path("p.hex")}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "overlap: 0x08000002-0x08000002 in both " + path("boot.hex") + " and " + path("patch.bin") +
                            "\r\noverlapping inputs: nothing written (InputG last lets later inputs win)\r\n");
    EXPECT_FALSE(std::filesystem::exists(path("p.hex")));
    b.set(Field::Result, u"");
    // Only the overlap rule changes. The output is still p.hex, which the refused run did not
    // create, so the patched byte read below must come from this run.
    ASSERT_EQ(run(calcImageMerge, {{Field::InputG, "last"}}), Outcome::Ok) << result();
    EXPECT_EQ(image::readImageFile(path("p.hex")).image.byteAt(0x08000002), 0xEE);
}

TEST_F(ImageItems, MergeAnyNumberOfInputsAndIdenticalOverlapsWithANote)
{
    writeFile(path("boot.hex"), kSmallHex);
    writeFile(path("a.bin"), "AA");
    writeFile(path("b.bin"), "BB");
    writeFile(path("c.bin"), "CC");
    writeFile(path("same.bin"), "\x03\x04");  // the bytes boot.hex holds at 0x08000002
    // InputD: one path a line, CR LF or LF, blank lines skipped.
    const std::string more =
        path("b.bin") + "@0x08002000\r\n\r\n" + path("c.bin") + "@0x08003000\n" + path("same.bin") + "@0x08000002\n";
    // The unused fields are passed as empty strings to show that gaps in the list of inputs are
    // fine: with InputC blank, the first line of InputD becomes input 3.
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, path("boot.hex")},
                                   {Field::InputB, path("a.bin") + "@0x08001000"},
                                   {Field::InputC, ""},
                                   {Field::InputD, more},
                                   {Field::InputE, path("all.hex")},
                                   {Field::InputF, ""},
                                   {Field::InputG, ""}}),
              Outcome::Ok)
        << result();
    // The inputs hold 10 + 4*2 = 18 bytes, but two of them repeat bytes the bootloader already
    // has, so 16 are written. same.bin falls inside an existing segment, which leaves the
    // bootloader's two and one each for a, b and c: five.
    EXPECT_EQ(result(), "input 1: " + path("boot.hex") +
                            ": Intel HEX, 2 segments, 10 data bytes\r\n"
                            "input 2: " +
                            path("a.bin") +
                            ": binary, 1 segment, 2 data bytes\r\n"
                            "input 3: " +
                            path("b.bin") +
                            ": binary, 1 segment, 2 data bytes\r\n"
                            "input 4: " +
                            path("c.bin") +
                            ": binary, 1 segment, 2 data bytes\r\n"
                            "input 5: " +
                            path("same.bin") +
                            ": binary, 1 segment, 2 data bytes\r\n"
                            "overlap with the same bytes (accepted): 0x08000002-0x08000003 in both " +
                            path("boot.hex") + " and " + path("same.bin") +
                            "\r\n"
                            "output: " +
                            path("all.hex") +
                            ": Intel HEX, 5 segments, 16 bytes (0x10) of data\r\n"
                            "Save OK\r\n");
    const image::ReadResult r = image::readImageFile(path("all.hex"));
    ASSERT_TRUE(r.usable());
    EXPECT_EQ(r.image.byteAt(0x08003001), 'C');
    EXPECT_EQ(r.image.byteAt(0x08000002), 0x03);
    // The window's work size counts every line's file.
    EXPECT_EQ(imageMergeWorkSize(b.wb), 110u + 2 + 2 + 2 + 2);
    // A differing byte is still refused, naming both inputs.
    writeFile(path("same.bin"), "\x03\x05");
    b.set(Field::Result, u"");
    // No fields are passed: everything is inherited, and just the contents of same.bin have
    // changed. Its first byte still agrees and its second does not, yet the message names the
    // whole overlap from 0x02 to 0x03.
    ASSERT_EQ(run(calcImageMerge, {}), Outcome::Failed);
    EXPECT_EQ(result(), "overlap: 0x08000002-0x08000003 in both " + path("boot.hex") + " and " + path("same.bin") +
                            "\r\noverlapping inputs: nothing written (InputG last lets later inputs win)\r\n");
    // A bad line of InputD is named as InputD's.
    b.set(Field::Result, u"");
    // The second line is a pair of quotes around nothing, so it is not a blank line to skip but a
    // path that is empty. The message quotes that line alone, not the whole field.
    ASSERT_EQ(run(calcImageMerge, {{Field::InputD, path("b.bin") + "\n\"\"\n"}}), Outcome::Failed);
    EXPECT_EQ(result(), "InputD 镜像文件 image files: image files to merge, one path a line, any number, may be empty, "
                        "got '\"\"'\r\n");
}

TEST_F(ImageItems, ConvertKeepsSeveralRangesAndFillsSeveral)
{
    writeFile(path("a.hex"), kSmallHex);
    // 0x08000002..3 and 0x08000100, gaps of the second range filled 0xEE.
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("a.hex")},
                                     {Field::InputB, path("a.bin")},
                                     {Field::InputD, "0x08000002+2, 0x08000100-0x08000103"},
                                     {Field::InputE, "0xEE 0x08000100-0x08000103"}}),
              Outcome::Ok)
        << result();
    // The binary's other gap gets the default 0xFF.
    EXPECT_EQ(readFile(path("a.bin")), std::string("\x03\x04") + std::string(0xFC, '\xff') + "\xAA\xBB\xEE\xEE");
    EXPECT_NE(
        result().find("output: " + path("a.bin") + ": binary, 258 bytes (0x102) of data, 0x08000002-0x08000103\r\n"),
        std::string::npos)
        << result();
    // The full range covers 2^64 bytes, one more than a 64-bit integer can hold, yet the message
    // must print the true total. Starting at 0x08000000 takes 134217728 off it. In the last case a
    // fill byte without ranges is followed by another entry, which is refused because a bare byte
    // must stand alone.
    const struct {
        const char* range;
        const char* fill;
        const char* line;
    } refused[] = {
        {"0x10-0x20, 0x30", "",
         "InputD 地址范围 address ranges: like 0x08000000-0x0803FFFF or 0x08000000+0x40000, several separated by "
         "commas, got '0x10-0x20, 0x30'\r\n"},
        {"", "0x100",
         "InputE 填充 fill: a fill byte 0x00 to 0xFF, alone or followed by the ranges it fills, like 0xFF "
         "0x08000000-0x0800FFFF; 0x00 0x08020000+0x100, got '0x100'\r\n"},
        // Filled, the whole address space is 2^64 bytes: refused, not written for ever.
        {"0x0-0xFFFFFFFFFFFFFFFF", "0xFF",
         "the output would hold 18446744073709551616 bytes with its gaps filled, more than 256 MiB: give a smaller "
         "address range\r\n"},
        {"0x08000000-0xFFFFFFFFFFFFFFFF", "0xFF",
         "the output would hold 18446744073575333888 bytes with its gaps filled, more than 256 MiB: give a smaller "
         "address range\r\n"},
        {"", "0xFF; 0x00 0x0-0xF",
         "InputE 填充 fill: a fill byte 0x00 to 0xFF, alone or followed by the ranges it fills, like 0xFF "
         "0x08000000-0x0800FFFF; 0x00 0x08020000+0x100, got '0xFF; 0x00 0x0-0xF'\r\n"},
    };
    for (const auto& c : refused) {
        b.set(Field::Result, u"");
        // InputA and InputB are inherited from the successful run, so the refusals come from the
        // range and fill alone.
        EXPECT_EQ(run(calcImageConvert, {{Field::InputD, c.range}, {Field::InputE, c.fill}}), Outcome::Failed);
        EXPECT_EQ(result(), c.line);
    }
}

TEST_F(ImageItems, ByteSwapMovesEachByteWithinItsWord)
{
    writeFile(path("w.bin"), "\x01\x02\x03\x04\x05\x06");
    // The start address 0x1001 is odd on purpose. Words are aligned to multiples of their size in
    // the address space, not to the start of the data, so the six bytes fall into two incomplete
    // words at 0x1000 and 0x1004.
    ASSERT_EQ(run(calcImageByteSwap, {{Field::InputA, path("w.bin") + "@0x1001"},
                                      {Field::InputB, path("w.hex")},
                                      {Field::InputC, ""},
                                      {Field::InputD, ""},
                                      {Field::InputE, ""},
                                      {Field::InputF, "4"}}),
              Outcome::Ok)
        << result();
    // The range spans eight addresses for six bytes of data. After the swap, the places with no
    // byte are 0x1003 and 0x1004, in the middle, and the Intel HEX output leaves them out.
    EXPECT_EQ(result(), "input: " + path("w.bin") +
                            ": binary, 1 segment, 6 data bytes\r\n"
                            "byte swap: the bytes of each 4-byte (32-bit) word reversed\r\n"
                            "output: " +
                            path("w.hex") +
                            ": Intel HEX, 6 bytes (0x6) of data, 0x00001000-0x00001007\r\n"
                            "Save OK\r\n");
    // 0x1001..0x1003 go to 0x1002..0x1000, 0x1004..0x1006 to 0x1007..0x1005.
    const image::ReadResult r = image::readImageFile(path("w.hex"));
    ASSERT_TRUE(r.usable());
    // The hole at 0x1003 and 0x1004 splits what was one segment into two of three bytes.
    ASSERT_EQ(r.image.segmentCount(), 2u);
    EXPECT_EQ(r.image.segment(0).start, 0x1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.image.segment(0).data), 3), "\x03\x02\x01");
    EXPECT_EQ(r.image.segment(1).start, 0x1005u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.image.segment(1).data), 3), "\x06\x05\x04");
    // 64 bits is 8 bytes: all six in one word, 0x1001 and 0x1006 trade places.
    b.set(Field::Result, u"");
    // Sizes 2, 4 and 8 count bytes, while 16, 32 and 64 count bits. The word is now 0x1000 to
    // 0x1007, and mirroring within it maps 0x1001 to 0x1006 onto itself, so the output has no hole
    // and is simply the input reversed.
    ASSERT_EQ(run(calcImageByteSwap, {{Field::InputB, path("s.bin")}, {Field::InputF, "64"}}), Outcome::Ok);
    EXPECT_EQ(readFile(path("s.bin")), "\x06\x05\x04\x03\x02\x01");
    const struct {
        const char* width;
        const char* got;
    } widths[] = {{"", "nothing"}, {"3", "3"}, {"1", "1"}};
    for (const auto& w : widths) {
        b.set(Field::Result, u"");
        EXPECT_EQ(run(calcImageByteSwap, {{Field::InputF, w.width}}), Outcome::Failed);
        EXPECT_EQ(result(), std::string("InputF 字长 word size: 2, 4, 8, 16, 32 or 64, got ") + w.got + "\r\n");
    }
    b.set(Field::Result, u"");
    // The number is 2^64 + 2. Parsed with wraparound in 64 bits it would become 2, a valid word
    // size, so it must be refused as unreadable, with the text echoed as typed.
    EXPECT_EQ(run(calcImageByteSwap, {{Field::InputF, "0x10000000000000002"}}), Outcome::Failed);
    EXPECT_EQ(result(),
              "InputF 字长 word size: 2, 4, 8, 16, 32 or 64 (decimal or 0x hex), got '0x10000000000000002'\r\n");
}

TEST_F(ImageItems, SplitWritesEachPartWithDataUnderItsNumber)
{
    writeFile(path("a.hex"), kSmallHex);
    // With no range given, parts are counted from the lowest address. At 0x80 bytes each, part 0
    // is 0x00 to 0x7F, part 1 is 0x80 to 0xFF and part 2 starts at 0x100.
    ASSERT_EQ(run(calcImageSplit, {{Field::InputA, path("a.hex")},
                                   {Field::InputB, path("bank_%d.bin")},
                                   {Field::InputC, ""},
                                   {Field::InputD, ""},
                                   {Field::InputE, ""},
                                   {Field::InputF, "0x80"}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(result(), "input: " + path("a.hex") +
                            ": Intel HEX, 2 segments, 10 data bytes\r\n"
                            "parts of 128 bytes (0x80) from 0x08000000: 2 with data\r\n"
                            "part 0: " +
                            path("bank_0.bin") +
                            ": binary, 8 bytes (0x8) of data, 0x08000000-0x08000007\r\n"
                            "part 2: " +
                            path("bank_2.bin") +
                            ": binary, 2 bytes (0x2) of data, 0x08000100-0x08000101\r\n"
                            "Save OK\r\n");
    EXPECT_EQ(readFile(path("bank_0.bin")), "\x01\x02\x03\x04\x05\x06\x07\x08");
    EXPECT_EQ(readFile(path("bank_2.bin")), "\xAA\xBB");
    // Part 1 lies wholly in the gap, so it is not written, and the part after it keeps number 2. A
    // file's number thus tells its address: start + number * size.
    EXPECT_FALSE(std::filesystem::exists(path("bank_1.bin")));
    // Kept from 0x08000004 and filled: a part covers its share of the range
    // (the second, 0x08000104-0x08000203, holds no data and is not written).
    b.set(Field::Result, u"");
    ASSERT_EQ(run(calcImageSplit, {{Field::InputB, path("p%d.hex")},
                                   {Field::InputD, "0x08000004-0x080001FF"},
                                   {Field::InputE, "0x00"},
                                   {Field::InputF, "0x100"}}),
              Outcome::Ok)
        << result();
    // Parts now count from the start of the kept range, so part 0 is 0x08000004 to 0x08000103 and
    // takes in the 0xAA 0xBB at 0x100. The fill completes a part that has data to its full 256
    // bytes but does not bring an empty part into being.
    EXPECT_NE(result().find("parts of 256 bytes (0x100) from 0x08000004: 1 with data\r\n"
                            "part 0: " +
                            path("p0.hex") +
                            ": Intel HEX, 256 bytes (0x100) of data, 0x08000004-0x08000103\r\n"
                            "Save OK\r\n"),
              std::string::npos)
        << result();
    EXPECT_FALSE(std::filesystem::exists(path("p1.hex")));
    const image::ReadResult p0 = image::readImageFile(path("p0.hex"));
    // One byte of original data past the old gap and one filled byte inside it show that the fill
    // went around the data and not over it.
    EXPECT_EQ(p0.image.byteAt(0x08000100), 0xAA);
    EXPECT_EQ(p0.image.byteAt(0x08000010), 0x00);
    // The entry address is kept in the part although it lies outside the part's own addresses.
    EXPECT_EQ(p0.image.entry, 0x08000123u);

    // With a part size of 1, this makes 1025 parts with data, one more than the limit of 1024.
    writeFile(path("big.bin"), std::string(1025, 'x'));
    // The name must hold exactly one %d: none would send all parts to the same file, and two are
    // refused as well. These messages quote the file name without its folder. An .elf name is
    // refused because elf is not a format that can be written.
    const struct {
        std::string in, name, size, line;
    } refused[] = {
        {path("a.hex"), path("bank.bin"), "0x80",
         "InputB 输出文件名 output names: a file name with one %d where the part's number goes, like bank_%d.bin, "
         "got 'bank.bin'\r\n"},
        {path("a.hex"), path("bank_%d_%d.bin"), "0x80",
         "InputB 输出文件名 output names: a file name with one %d where the part's number goes, like bank_%d.bin, "
         "got 'bank_%d_%d.bin'\r\n"},
        {path("a.hex"), path("bank_%d.bin"), "0", "InputF 每部分字节数 part size: at least 1, got 0\r\n"},
        {path("big.bin"), path("bank_%d.bin"), "1",
         "InputF: the image would make more than 1024 parts with data: give a larger size\r\n"},
        {path("a.hex"), path("bank_%d.elf"), "0x80",
         "InputC 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu (the output's name does not say it), got "
         "nothing\r\n"},
    };
    for (const auto& c : refused) {
        b.set(Field::Result, u"");
        // InputC is not passed and is still empty from the first run, so the output format has to
        // come from the name in each case.
        EXPECT_EQ(run(calcImageSplit, {{Field::InputA, c.in},
                                       {Field::InputB, c.name},
                                       {Field::InputD, ""},
                                       {Field::InputE, ""},
                                       {Field::InputF, c.size}}),
                  Outcome::Failed);
        EXPECT_EQ(result(), c.line);
    }
}

}  // namespace
}  // namespace korvex
