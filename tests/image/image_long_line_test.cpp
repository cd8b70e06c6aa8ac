// Lines over the text readers' limit of 65536 characters: one refusal with
// the line's number, whether the line lies inside one read chunk or spans
// two, the lines after it still read, and no record decoded beyond its
// buffer at any length (this file also runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "algo/image/image_read.h"

namespace korvex::image {
namespace {

constexpr std::size_t kLimit = 65536;
// readImageFile takes a file in chunks of kReadChunk bytes.
constexpr std::size_t kChunk = kReadChunk;

std::string tooLong(std::uint64_t line)
{
    return "line " + std::to_string(line) + ": line longer than 65536 characters";
}

struct FormatCase {
    const char* name;
    Format format;
    const char* pad;   // a sound record without data, to fill a file
    const char* good;  // a record of three data bytes
    const char* end;   // the end record
    char lead[3];      // what a long line of the format starts with
    const char* fill;  // and what it repeats
};

const FormatCase kFormats[] = {
    {"IntelHex", Format::IntelHex, ":0000000000", ":03000000010203F7", ":00000001FF", ":", "41"},
    {"SRecord", Format::SRecord, "S1030000FC", "S1061000010203E3", "S9030000FC", "S1", "41"},
    {"TiTxt", Format::TiTxt, "@0000", "01 02 03", "q", "", "41 "},
};

// A line of exactly n characters in the format's shape.
std::string longLine(const FormatCase& f, std::size_t n)
{
    std::string s = f.lead;
    while (s.size() < n)
        s += f.fill;
    s.resize(n);
    return s;
}

std::vector<std::string> diagnosticTexts(const ReadResult& r)
{
    std::vector<std::string> out;
    for (const Diagnostic& d : r.diagnostics)
        out.push_back(d.text);
    return out;
}

class ImageLongLine : public testing::TestWithParam<FormatCase> {
protected:
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    std::filesystem::path writeFile(const std::string& bytes)
    {
        // One name a test and process: ctest runs this file's tests side by side.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "korvex-long-line-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                           std::to_string(static_cast<long>(::getpid())) + ".txt";
        std::replace(name.begin(), name.end(), '/', '_');
        file_ = std::filesystem::path(testing::TempDir()) / name;
        std::ofstream(file_, std::ios::binary) << bytes;
        return file_;
    }

    std::filesystem::path file_;
};

TEST_P(ImageLongLine, InsideOneChunkIsRefusedWithItsNumber)
{
    const FormatCase& f = GetParam();
    const std::string text = std::string(f.pad) + "\n" + longLine(f, 70000) + "\n" + f.good + "\n" + f.end + "\n";
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "memory");
        ReadOptions o;
        o.format = f.format;
        const ReadResult r = fromFile ? readImageFile(writeFile(text), o) : readImageText(text, o);
        ASSERT_EQ(r.status, ReadResult::Status::Ok);
        EXPECT_EQ(diagnosticTexts(r), std::vector<std::string>{tooLong(2)});
        EXPECT_EQ(r.errors, 1u);
        EXPECT_EQ(r.lines, 4u);
        EXPECT_EQ(r.image.dataBytes(), 3u) << "the record after the long line is read";
    }
}

// A file whose long line starts shortly before the first chunk ends: the
// line is refused as a whole, once; a line of exactly the limit (also with a
// "\r\n" end) is not.
TEST_P(ImageLongLine, AcrossTwoChunksIsRefusedWithItsNumber)
{
    const FormatCase& f = GetParam();
    std::string head;
    std::uint64_t lines = 0;
    const std::string pad = std::string(f.pad) + "\n";
    while (head.size() + pad.size() < kChunk - 100) {
        head += pad;
        ++lines;
    }
    while (head.size() < kChunk - 100) {
        head += "\n";
        ++lines;
    }
    const std::string tail = std::string(f.good) + "\n" + f.end + "\n";
    struct Length {
        std::size_t n;
        const char* lineEnd;
        bool refused;
    };
    for (const Length& l : {Length{70000, "\n", true}, Length{kLimit + 1, "\n", true}, Length{kLimit + 1, "\r\n", true},
                            Length{kLimit, "\n", false}, Length{kLimit, "\r\n", false}}) {
        SCOPED_TRACE(std::to_string(l.n) + (l.lineEnd[0] == '\r' ? " CR LF" : " LF"));
        ReadOptions o;
        o.format = f.format;
        const ReadResult r = readImageFile(writeFile(head + longLine(f, l.n) + l.lineEnd + tail), o);
        ASSERT_EQ(r.status, ReadResult::Status::Ok);
        EXPECT_EQ(r.lines, lines + 3);
        const std::vector<std::string> texts = diagnosticTexts(r);
        if (l.refused) {
            EXPECT_EQ(texts, std::vector<std::string>{tooLong(lines + 1)});
        } else {
            // The reader has it and finds it no record, for its own reason.
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].rfind("line " + std::to_string(lines + 1) + ": ", 0), 0u) << texts[0];
            EXPECT_EQ(texts[0].find("longer"), std::string::npos) << texts[0];
        }
        EXPECT_EQ(r.image.dataBytes(), 3u);
    }
}

// Every length up to and over the limit, with either line end and none:
// refused exactly when over the limit, and each decode stays inside its
// buffer (AddressSanitizer reports the first byte written beyond it).
TEST_P(ImageLongLine, EveryLengthUpToAndOverTheLimit)
{
    const FormatCase& f = GetParam();
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n < 2 * kLimit + 100; n += 4099)
        lengths.push_back(n);
    for (std::size_t n = kLimit - 4; n <= kLimit + 4; ++n)
        lengths.push_back(n);
    lengths.push_back(kLimit / 2 * 2 + 2);
    for (const std::size_t n : lengths)
        for (const char* lineEnd : {"\n", "\r\n", ""}) {
            SCOPED_TRACE(std::to_string(n) + " characters, line end " + std::to_string(std::string(lineEnd).size()));
            ReadOptions o;
            o.format = f.format;
            const ReadResult r = readImageText(std::string(f.pad) + "\n" + longLine(f, n) + lineEnd, o);
            const std::vector<std::string> texts = diagnosticTexts(r);
            const bool refused = !texts.empty() && texts[0] == tooLong(2);
            EXPECT_EQ(refused, n > kLimit);
            EXPECT_LE(r.errors, 1u);
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageLongLine, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::image
