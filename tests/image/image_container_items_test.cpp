// image-info and image-convert on UF2 and DfuSe: the structure above the
// memory map, hex -> uf2 -> bin and elf -> dfu -> hex in one run each, the
// container words of the output format field and their refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "items/image/image_items.h"
#include "support/openssl_command.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::u16;
using test::u8;

// Drives calcImageInfo and calcImageConvert through the fields of a test bench and compares the
// outcome, the result text and the files written. The fixture gives each test its own folder and
// bench: run() sets fields and calls the command, and result() then reads what it reported. The
// conversion tests chain runs, the file written by one being the input of the next, so the order
// of the runs matters. Inputs are the stored files under containers and firmware, or short Intel
// HEX texts written on the spot.
const std::filesystem::path kImageTests = std::filesystem::path(__FILE__).parent_path();

// googletest builds a new fixture for each TEST_F, so the folder and the field values of one test
// do not reach the next. Within one test both persist, which the chained conversions rely on.
class ContainerItems : public testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTestFolder("image-containers"); }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Binary mode keeps CR LF as stored, so the comparisons see the exact bytes. A file that can't
    // be opened gives an empty string, which then fails the size or content check of the caller.
    static std::string readFile(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    Outcome run(Outcome (*fn)(Workbench&), std::initializer_list<std::pair<Field, std::string>> fields)
    {
        // The result is cleared first, so a text found afterwards comes from this run. Fields not
        // in the list keep their value from the run before: a caller that no longer wants its old
        // InputC has to pass an empty one.
        b.set(Field::Result, u"");
        for (const auto& [f, text] : fields)
            b.set(f, u16(text));
        return fn(b.wb);
    }
    std::string result() const { return u8(b.result()); }

    std::filesystem::path dir_;
    test::Bench b;
};

TEST_F(ContainerItems, InfoShowsTheBlocksAboveTheMemoryMap)
{
    const std::string u1 = (kImageTests / "containers" / "u1-rp2040.uf2").string();
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, u1}}), Outcome::Ok) << result();
    // The whole report is compared, line ends included, so a change to its wording or spacing
    // shows up here. The numbers agree with each other: 2 blocks of 512 bytes make the 1024-byte
    // file, and 2 payloads of 256 bytes make the 512 data bytes at 0x10000000-0x100001FF.
    EXPECT_EQ(result(), "file: " + u1 +
                            "\r\n"
                            "format: UF2, 1024 bytes\r\n"
                            "UF2: 2 blocks of 512 bytes, 1 family\r\n"
                            "  family 0xE48BFF56 RP2040 (Raspberry Pi RP2040): 2 of 2 blocks, 0x10000000-0x100001FF, "
                            "0 gaps\r\n"
                            "    block numbers: all once\r\n"
                            "  flags 0x00002000 (family ID): 2 blocks\r\n"
                            "  payload 256 bytes: 2 blocks\r\n"
                            "segments: 1\r\n"
                            "  start       end         length                  CRC-32\r\n"
                            "  0x10000000  0x100001FF  512         0x200       0xB185EF31\r\n"
                            "data: 512 bytes (0x200)\r\n"
                            "lowest: 0x10000000, highest: 0x100001FF\r\n"
                            "entry: none\r\n"
                            "map:\r\n"
                            "  0x10000000 |################################################| 512\r\n");
}

TEST_F(ContainerItems, InfoShowsADamagedSuffixAndFails)
{
    std::string d1 = readFile((kImageTests / "containers" / "d1-two-elements.dfu").string());
    // Offset 300 is data byte 7 of element 0, whose data starts at 293. The structure stays whole
    // and only the CRC stops matching, so the report can still be complete while the outcome is
    // Failed.
    d1[300] = static_cast<char>(d1[300] ^ 1);
    std::ofstream(path("bad.dfu"), std::ios::binary) << d1;
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("bad.dfu")}}), Outcome::Failed);
    const std::string r = result();
    EXPECT_NE(r.find("  CRC 0x03485440 stored, 0x"), std::string::npos) << r;
    // 0x155 is 341, the CRC field 12 bytes into the suffix that starts at 329. The expected text
    // stops after the second 0x, so the computed value is left open.
    EXPECT_NE(r.find("error: DfuSe suffix at offset 0x155: CRC 0x03485440 stored, 0x"), std::string::npos) << r;
    EXPECT_NE(r.find("1 error: the image is not converted, stamped or merged\r\n"), std::string::npos) << r;
}

// hex -> uf2 (family by name) -> bin, and the flag when asked.
TEST_F(ContainerItems, ConvertHexToUf2AndBackToBinary)
{
    // The type 04 record sets the upper address half to 0x0800, which puts the 16 data bytes at
    // 0x08000000-0x0800000F.
    std::ofstream(path("a.hex"), std::ios::binary) << ":020000040800F2\r\n"
                                                      ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                                                      ":00000001FF\r\n";
    ASSERT_EQ(
        run(calcImageConvert,
            {{Field::InputA, path("a.hex")}, {Field::InputB, path("a.uf2")}, {Field::InputC, "uf2 family=STM32F4"}}),
        Outcome::Ok)
        << result();
    EXPECT_EQ(result(), "input: " + path("a.hex") + ": Intel HEX, 1 segment, 16 data bytes\r\noutput: " +
                            path("a.uf2") + ": UF2, 16 bytes (0x10) of data, 0x08000000-0x0800000F\r\nSave OK\r\n");
    const std::string uf2 = readFile(path("a.uf2"));
    ASSERT_EQ(uf2.size(), 512u);
    // The header fields are little-endian: two magics, flags 0x00002000, target 0x08000000,
    // payload size 0x100, block 0 of 1, then the family number 0x57755A57 that the name STM32F4
    // must give. The explicit length 32 is needed because the literal holds zero bytes, at which a
    // plain C string would end.
    EXPECT_EQ(uf2.substr(0, 32), std::string("UF2\n\x57\x51\x5d\x9e\x00\x20\x00\x00\x00\x00\x00\x08"
                                             "\x00\x01\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x57\x5a\x75\x57",
                                             32));
    // The empty InputC drops the uf2 words of the run before, which would otherwise still be set.
    ASSERT_EQ(
        run(calcImageConvert, {{Field::InputA, path("a.uf2")}, {Field::InputB, path("a.bin")}, {Field::InputC, ""}}),
        Outcome::Ok)
        << result();
    const std::string bin = readFile(path("a.bin"));
    ASSERT_EQ(bin.size(), 256u);  // the whole payload: UF2 writes 256 bytes a block
    EXPECT_EQ(bin.substr(0, 16), std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16));

    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("a.hex")},
                                     {Field::InputB, path("n.uf2")},
                                     {Field::InputC, "uf2 family=0x12345678 not-main-flash"}}),
              Outcome::Ok)
        << result();
    const std::string n = readFile(path("n.uf2"));
    // Flags at offset 8 read 0x00002001: the family bit 0x2000 together with bit 0x1 for
    // not-main-flash. The first conversion, without that word, gave 0x00002000.
    EXPECT_EQ(n.substr(8, 4), std::string("\x01\x20\x00\x00", 4));
    EXPECT_EQ(n.substr(28, 4), "\x78\x56\x34\x12");
}

// elf -> dfu -> hex: the ELF's sections as elements; dfu-suffix checks the file.
TEST_F(ContainerItems, ConvertElfToDfuAndBackToHex)
{
    const std::string elf = (kImageTests / "firmware" / "app.elf").string();
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, elf},
                                     {Field::InputB, path("app.dfu")},
                                     {Field::InputC, "dfu vid=0x0483 pid=0xDF11 bcd=0x2200"}}),
              Outcome::Ok)
        << result();
    ASSERT_EQ(run(calcImageConvert,
                  {{Field::InputA, path("app.dfu")}, {Field::InputB, path("app.hex")}, {Field::InputC, ""}}),
              Outcome::Ok)
        << result();
    // The same records as the linker's own hex, less the entry record: DfuSe
    // carries no entry address.
    std::string expected = readFile((kImageTests / "firmware" / "app.objcopy.hex").string());
    // Record type 05 holds the entry address. The assertion below must come before the erase,
    // since std::string::erase throws when its position is npos. The erase count takes in the line
    // feed, so no blank line stays behind.
    const std::size_t entry = expected.find(":04000005");
    ASSERT_NE(entry, std::string::npos);
    expected.erase(entry, expected.find('\n', entry) + 1 - entry);
    EXPECT_EQ(readFile(path("app.hex")), expected);
    // The shell returns 0 when the tool is found. The skip stands after the HEX comparison, so
    // that part of the test runs even where the tool is not installed.
    if (std::system("command -v dfu-suffix >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dfu-suffix (Debian package dfu-util) is not installed";
    const std::string out = test::runTool("dfu-suffix -c '" + path("app.dfu") + "' 2>&1");
    EXPECT_NE(out.find("BCD device:\t0x2200\nProduct ID:\t0xDF11\nVendor ID:\t0x0483\nBCD DFU:\t0x011A\n"),
              std::string::npos)
        << out;
}

TEST_F(ContainerItems, ContainerWordsOfTheWrongFormOrFormatAreRefused)
{
    // A well-formed input of four bytes, checksum included (04+01+02+03+04 is 0x0E, its complement
    // F2), so the refusals come from the format words and not from the file.
    std::ofstream(path("a.hex"), std::ios::binary) << ":0400000001020304F2\r\n:00000001FF\r\n";
    const std::u16string in = u16(path("a.hex")), uf2 = u16(path("o.uf2")), dfu = u16(path("o.dfu")),
                         hex = u16(path("o.hex"));
    const test::FieldText base[] = {{Field::InputA, in}, {Field::InputB, uf2}};
    // The common start of the answers to a word that can't be taken at all. Each of the three
    // texts below adds the InputC text as given. The two numbers are the first values out of
    // range: 0x100000000 needs 33 bits and 0x10000 needs 17.
    const std::u16string_view formats =
        u"InputC 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu, with lf or wide; uf2 with "
        u"family=RP2040 (or a number) and not-main-flash; dfu with vid=, pid=, bcd= (0x0000 to 0xFFFF) and per-range, ";
    const std::u16string unknownFamily = std::u16string(formats) + u"got 'uf2 family=RP9999'";
    const std::u16string bigFamily = std::u16string(formats) + u"got 'uf2 family=0x100000000'";
    const std::u16string bigVid = std::u16string(formats) + u"got 'dfu vid=0x10000'";
    // Each case lists only the fields that differ from base. The last three words are well formed
    // but don't suit the output, so they get a message of their own. In the hex case InputC names
    // no format, and the hex in the message goes with the o.hex file name in InputB.
    const test::RefusalCase cases[] = {
        {"a family not in the list", calcImageConvert, {{Field::InputC, u"uf2 family=RP9999"}}, unknownFamily},
        {"a family past 32 bits", calcImageConvert, {{Field::InputC, u"uf2 family=0x100000000"}}, bigFamily},
        {"a VID past 16 bits", calcImageConvert, {{Field::InputB, dfu}, {Field::InputC, u"dfu vid=0x10000"}}, bigVid},
        {"uf2 words on a hex output",
         calcImageConvert,
         {{Field::InputB, hex}, {Field::InputC, u"family=RP2040"}},
         u"InputC: family= and not-main-flash are for uf2 output, not hex"},
        {"dfu words on a uf2 output",
         calcImageConvert,
         {{Field::InputC, u"uf2 vid=0x0483"}},
         u"InputC: vid=, pid=, bcd= and per-range are for dfu output, not uf2"},
        {"per-range without ranges",
         calcImageConvert,
         {{Field::InputB, dfu}, {Field::InputC, u"dfu per-range"}},
         u"InputC: per-range makes a DfuSe target of each range in InputD, and InputD is empty"},
    };
    test::expectRefusals(base, cases);
    // A refusal must come before the output is opened: not even an empty file may be left at the
    // path.
    EXPECT_FALSE(std::filesystem::exists(path("o.uf2")));
    EXPECT_FALSE(std::filesystem::exists(path("o.dfu")));
}

}  // namespace
}  // namespace korvex
