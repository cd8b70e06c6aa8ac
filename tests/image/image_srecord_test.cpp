// Our image readers and writers beside an independent implementation,
// Debian's srecord tools (srec_cat, srec_cmp): each reads what the other
// wrote to the same data, the CRC-32 stamped by srec_cat's -crc32-l-e is the
// one we compute over the same range, binary outputs are byte-identical.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "algo/image/image_checksum.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "support/test_support.h"

namespace korvex::image {
namespace {

// The shell command runs once per process and its answer is kept in the static. A status other
// than zero, as the shell gives for an unknown command, counts as not installed.
bool haveSrecord()
{
    static const bool have = std::system("srec_cat -version >/dev/null 2>&1") == 0;
    return have;
}

class SRecordOracle : public testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before the folder is made. gtest still calls TearDown after
        // it, so removeTestFolder then gets an empty path.
        if (!haveSrecord())
            GTEST_SKIP() << "srec_cat is not installed (scripts/setup.sh installs it)";
        dir_ = test::makeTestFolder("image");
    }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Returns the status from std::system, where the tests take 0 as success. Error output is
    // dropped, so a failing test shows only the status.
    static int run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }
    // Binary mode keeps the bytes as they are. The stream is a temporary, closed at the end of the
    // statement, so a command started next finds the whole file.
    void writeFile(const std::string& p, const std::string& bytes) const
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::filesystem::path dir_;
};

// Gives at most the number of segments asked for: runs that touch or overlap can leave fewer, and
// the outcome of add is not looked at, so a collision is no failure.
Image randomImage(std::mt19937& rng, std::uint32_t lowest, std::uint32_t highest, int segments)
{
    ImageBuilder b;
    // Subtracting 4096 keeps the longest run inside the range: it ends at highest - 1 at the
    // latest. Bytes are drawn as 32-bit numbers because the standard does not allow this
    // distribution for character types.
    std::uniform_int_distribution<std::uint32_t> addr(lowest, highest - 4096), len(1, 4096), byte(0, 255);
    for (int i = 0; i < segments; ++i) {
        std::string data(len(rng), '\0');
        for (char& c : data)
            c = static_cast<char>(byte(rng));
        b.add(addr(rng), reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    return b.finish();
}

// An empty selection stands for the whole image. writeImage reports a failure as text, so the
// empty string means that all was written.
std::string written(const Image& img, Format f, const Selection& sel = {})
{
    StringSink sink;
    WriteOptions o;
    o.format = f;
    o.entry = img.entry;
    o.wideTiTxt = true;  // the images span the 32-bit space srec_cat's TI-TXT takes
    EXPECT_EQ(writeImage(sink, selectPieces(img, sel), o), "");
    return sink.text;
}

// The sizes are asserted before memcmp so that it cannot read past the shorter segment. An ASSERT
// leaves only this helper; the calling test goes on.
void expectSameData(const Image& a, const Image& b)
{
    ASSERT_EQ(a.segmentCount(), b.segmentCount());
    for (std::size_t i = 0; i < a.segmentCount(); ++i) {
        EXPECT_EQ(a.segment(i).start, b.segment(i).start);
        ASSERT_EQ(a.segment(i).size, b.segment(i).size);
        EXPECT_EQ(0, std::memcmp(a.segment(i).data, b.segment(i).data, static_cast<std::size_t>(a.segment(i).size)));
    }
}

struct Pair {
    Format ours;
    const char* ourOption;
    const char* theirOption;  // the format srec_cat writes back
};

TEST_F(SRecordOracle, EachSideReadsWhatTheOtherWrote)
{
    std::mt19937 rng(2025);
    // In each row srec_cat writes back another format than it was given, so one round checks a
    // writer of ours and a different reader. The last row is there to have our TI-TXT reader read
    // a foreign file.
    const Pair pairs[] = {
        {Format::IntelHex, "-intel", "-motorola"},
        {Format::SRecord, "-motorola", "-intel"},
        {Format::TiTxt, "-ti-txt", "-intel"},
        {Format::IntelHex, "-intel", "-ti-txt"},
    };
    for (const Pair& p : pairs)
        for (int round = 0; round < 3; ++round) {
            // Sparse over the whole 32-bit space, and dense in one flash bank.
            Image img =
                round == 0 ? randomImage(rng, 0, 0xFFFFFFFFu, 20) : randomImage(rng, 0x08000000u, 0x08040000u, 40);
            // TI-TXT has no record for an entry address, so the image keeps none for that format.
            if (p.ours != Format::TiTxt)
                img.entry = 0x08000199;
            const std::string ours = path("ours"), theirs = path("theirs");
            writeFile(ours, written(img, p.ours));
            ASSERT_EQ(run("srec_cat " + ours + " " + p.ourOption + " -o " + theirs + " " + p.theirOption), 0)
                << formatKey(p.ours);
            // srec_cat reads ours as it reads its own output.
            EXPECT_EQ(run("srec_cmp " + ours + " " + p.ourOption + " " + theirs + " " + p.theirOption), 0);
            const ReadResult r = readImageFile(theirs);
            ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
            expectSameData(img, r.image);
        }
}

TEST_F(SRecordOracle, Crc32StampAgreesWithCrc32LittleEndian)
{
    std::mt19937 rng(7);
    std::string why;
    const auto method = parseChecksumMethod("CRC-32", why);
    ASSERT_TRUE(method) << why;
    for (int round = 0; round < 4; ++round) {
        const Image img = randomImage(rng, 0x08000000u, 0x08010000u, 1 + round * 5);
        // The application area 0x08000000..0x0800FFFB, the CRC in its last word.
        const std::string in = path("in.hex"), out = path("out.hex");
        writeFile(in, written(img, Format::IntelHex));
        // The end addresses of -crop and -fill are exclusive: data stops at 0x0800FFFB and the
        // stamp takes the four bytes from 0x0800FFFC. The crop must come first, since a random run
        // can reach into that last word.
        ASSERT_EQ(run("srec_cat " + in + " -intel -crop 0x08000000 0x0800FFFC -fill 0xFF 0x08000000 0x0800FFFC " +
                      "-crc32-l-e 0x0800FFFC -o " + out + " -intel"),
                  0);
        const ReadResult r = readImageFile(out);
        ASSERT_TRUE(r.usable());
        std::string stamped;
        for (std::uint64_t a = 0x0800FFFC; a < 0x08010000; ++a)
            stamped += static_cast<char>(r.image.byteAt(a).value_or(0));

        Selection sel;
        // This range includes its last address, so 0x0800FFFB here matches 0x0800FFFC in the
        // command. The fill must also cover what lies before the first and after the last run, or
        // the two sums would cover different bytes.
        sel.keep = Range{0x08000000, 0x0800FFFB};
        sel.fill = 0xFF;
        const auto value = computeChecksum(*method, selectPieces(img, sel), Feed::Bytes, why);
        ASSERT_TRUE(value);
        // The argument has to give the lowest byte first, as -crc32-l-e stores it.
        const std::vector<std::uint8_t> ours = value->bytes(true);
        EXPECT_EQ(stamped, std::string(ours.begin(), ours.end())) << value->text();
    }
}

TEST_F(SRecordOracle, BinaryOutputsAreByteIdentical)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 3; ++round) {
        const Image img = randomImage(rng, 0x08000000u, 0x08020000u, 6 + round);
        const std::string in = path("in.hex"), out = path("out.bin");
        writeFile(in, written(img, Format::IntelHex));
        // highest() is the last byte's own address, while srec_cat wants the end one past it.
        const std::uint64_t lo = img.lowest(), end = img.highest() + 1;
        char cmd[512];
        // The negative offset moves the lowest byte to address 0. Otherwise srec_cat would place
        // it at its full address in the file, behind more than 128 MiB of padding.
        std::snprintf(cmd, sizeof cmd, "srec_cat %s -intel -fill 0xFF 0x%llx 0x%llx -offset -0x%llx -o %s -binary",
                      in.c_str(), static_cast<unsigned long long>(lo), static_cast<unsigned long long>(end),
                      static_cast<unsigned long long>(lo), out.c_str());
        ASSERT_EQ(run(cmd), 0);
        // No range is given, only the fill byte, so our output runs from the lowest to the highest
        // byte with the gaps set to 0xFF, the same span as the command's.
        EXPECT_EQ(written(img, Format::Binary, Selection{std::nullopt, std::uint8_t{0xFF}}), readFile(out));
    }
}

}  // namespace
}  // namespace korvex::image
