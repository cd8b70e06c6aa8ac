// What a file is read as: a format its content shows (a byte order mark and
// UTF-16 text decoded, lower-case S-records), raw binary only when the user
// says so (a .bin name, path@address, the format field), and one refusal
// line for anything else, an empty file and an image without data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "items/image/image_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::u16;
using test::u8;

class ImageDetect : public testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTestFolder("image-detect"); }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string readFile(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    Outcome run(Outcome (*fn)(Workbench&), std::initializer_list<std::pair<Field, std::string>> fields)
    {
        test::Bench fresh;
        for (const auto& [f, text] : fields)
            fresh.set(f, u16(text));
        const Outcome o = fn(fresh.wb);
        result_ = u8(fresh.result());
        return o;
    }
    std::string result_;
    std::filesystem::path dir_;
};

// Two data records at 0x08000000 with a gap, as an editor saves them.
const std::string kHex = ":020000040800F2\r\n:0400000001020304F2\r\n:02000800AABB91\r\n:00000001FF\r\n";
const std::string kHexBin = "\x01\x02\x03\x04\xff\xff\xff\xff\xaa\xbb";

std::string utf16(const std::string& ascii, bool big)
{
    std::string out = big ? "\xfe\xff" : "\xff\xfe";
    for (char c : ascii) {
        out.push_back(big ? '\0' : c);
        out.push_back(big ? c : '\0');
    }
    return out;
}

// The same records however the text is encoded.
TEST_F(ImageDetect, TextInEveryEncodingGivesTheSameImage)
{
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain.hex", kHex},
        {"bom.hex", "\xef\xbb\xbf" + kHex},
        {"utf16le.hex", utf16(kHex, false)},
        {"utf16be.hex", utf16(kHex, true)},
        {"lower.s19", "s00600004844521b\r\ns3090800000001020304e4\r\ns30708000008aabb83\r\ns70508000000f2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = write(c.name, c.bytes);
        ASSERT_EQ(run(calcImageConvert, {{Field::InputA, in}, {Field::InputB, path("out.bin")}}), Outcome::Ok)
            << result_;
        EXPECT_EQ(readFile(path("out.bin")), kHexBin);
    }
}

// Nothing is taken as raw binary from its content: each gets one line, and
// the previous output stays as it was.
TEST_F(ImageDetect, UnrecognisedFilesAreRefusedWithWhatWasSeen)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string lines;  // after the path and ": "
    } cases[] = {
        {"g.hex", std::string("\x1f\x8b\x08\x00\x00\x00", 6),
         "not Intel HEX, S-record, TI-TXT, ELF, UF2, DfuSe, MCUboot or ESP-IDF (starts with bytes 1f 8b: gzip?); a raw "
         "binary is read as "
         "binary "
         "when named .bin, given an address (@PATH@@0x08000000) or the format bin in InputH\r\n"},
        {"r.hex", std::string("\x00\x93\xe1\x05\x7f\x10", 6),
         "not Intel HEX, S-record, TI-TXT, ELF, UF2, DfuSe, MCUboot or ESP-IDF (starts with bytes 00 93 e1 05); a raw "
         "binary is read as "
         "binary "
         "when named .bin, given an address (@PATH@@0x08000000) or the format bin in InputH\r\n"},
        {"notes.txt", "firmware notes for the next build\nsee the wiki\n",
         "not Intel HEX, S-record, TI-TXT, ELF, UF2, DfuSe, MCUboot or ESP-IDF (starts with text \"firmware notes for "
         "the n...\"); a raw "
         "binary "
         "is read as binary when named .bin, given an address (@PATH@@0x08000000) or the format bin in InputH\r\n"},
        {"empty.hex", "", "empty file\r\n"},
        {"blank.hex", " \r\n\r\n\t\r\n", "blank file: no records\r\n"},
        // A comment line before the records is found as Intel HEX and
        // refused at its line.
        {"comment.hex", "# app 1.2\r\n" + kHex,
         "line 1: a record starts with ':', this line with '#'\r\n@PATH@: 1 error: the image is not used\r\n"},
        {"ti.txt", "01 02\n@1000\n03 04\nq\n",
         "line 1: data before the first @address\r\n@PATH@: 1 error: the image is not used\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = write(c.name, c.bytes);
        std::ofstream(path("out.bin"), std::ios::binary) << "previous";
        ASSERT_EQ(run(calcImageConvert, {{Field::InputA, in}, {Field::InputB, path("out.bin")}}), Outcome::Failed);
        std::string want = in + ": " + c.lines;
        for (std::size_t at; (at = want.find("@PATH@")) != std::string::npos;)
            want.replace(at, 6, in);
        EXPECT_EQ(result_, want);
        EXPECT_EQ(readFile(path("out.bin")), "previous");
    }
    // Items without an input format field say the two other ways.
    const std::string g = path("g.hex");
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, g}, {Field::InputE, path("m.hex")}}), Outcome::Failed);
    EXPECT_EQ(result_, g +
                           ": not Intel HEX, S-record, TI-TXT, ELF, UF2, DfuSe, MCUboot or ESP-IDF (starts with bytes "
                           "1f 8b: gzip?); a raw binary is "
                           "read as binary when named .bin or given an address (" +
                           g + "@0x08000000)\r\n");
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, g}}), Outcome::Failed);
    EXPECT_NE(result_.find("or the format bin in InputB\r\n"), std::string::npos) << result_;
}

// Raw binary when the user says so: a .bin name (at 0), an address, the
// format field; the content is then not looked at.
TEST_F(ImageDetect, BinaryWhenTheUserSaysSo)
{
    const std::string bin = write("fw.BIN", kHex.substr(0, 6));
    const std::string dat = write("fw.dat", kHex.substr(0, 6));
    struct Case {
        std::initializer_list<std::pair<Field, std::string>> fields;
        const char* input;
    } cases[] = {
        {{{Field::InputA, bin}}, "0x00000000"},
        {{{Field::InputA, dat + "@0x08004000"}}, "0x08004000"},
        {{{Field::InputA, dat}, {Field::InputH, "bin"}}, "0x00000000"},
    };
    for (const Case& c : cases) {
        test::Bench fresh;
        for (const auto& [f, text] : c.fields)
            fresh.set(f, u16(text));
        fresh.set(Field::InputB, u16(path("out.hex")));
        ASSERT_EQ(calcImageConvert(fresh.wb), Outcome::Ok) << u8(fresh.result());
        const std::string r = u8(fresh.result());
        EXPECT_NE(r.find(": binary, 1 segment, 6 data bytes\r\n"), std::string::npos) << r;
        EXPECT_NE(r.find(std::string(", ") + c.input + "-"), std::string::npos) << r;
    }
}

// A file that holds records but no data: nothing to convert, stamp or merge;
// image-info shows it.
TEST_F(ImageDetect, AnImageWithoutDataIsRefusedByTheItemsThatWrite)
{
    const std::string e = write("e.hex", ":00000001FF\r\n");
    const std::string none = e + ": the image holds no data\r\n";
    EXPECT_EQ(run(calcImageConvert, {{Field::InputA, e}, {Field::InputB, path("o.bin")}}), Outcome::Failed);
    EXPECT_EQ(result_, none);
    EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, e}, {Field::InputC, "CRC-32"}, {Field::InputD, "0x0-0xF"}}),
              Outcome::Failed);
    EXPECT_EQ(result_, none);
    const std::string a = write("a.hex", kHex);
    EXPECT_EQ(run(calcImageMerge, {{Field::InputA, a}, {Field::InputB, e}, {Field::InputE, path("m.hex")}}),
              Outcome::Failed);
    EXPECT_EQ(result_, none);
    EXPECT_FALSE(std::filesystem::exists(path("o.bin")) || std::filesystem::exists(path("m.hex")));
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, e}}), Outcome::Ok);
    EXPECT_NE(result_.find("segments: 0\r\nno data\r\n"), std::string::npos) << result_;
}

}  // namespace
}  // namespace korvex
