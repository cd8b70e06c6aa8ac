// ELF files as the GNU tools read them: the firmware fixtures (a Cortex-M4
// bootloader and application, one linked with 64 KiB pages, a big-endian
// build, a host ELF64) give through our items exactly what
// arm-none-eabi-objcopy / objcopy give (committed beside them by build.sh),
// and srec_cat's CRC-32 stamp; a relocatable object and damaged section
// headers are refused with one line each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_read.h"
#include "items/image/image_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using namespace image;
using test::u16;
using test::u8;

const std::filesystem::path kFirmware = std::filesystem::path(__FILE__).parent_path() / "firmware";

std::string fileBytes(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Segments with their bytes, to compare two images.
std::vector<std::pair<std::uint64_t, std::string>> segmentsOf(const Image& img)
{
    std::vector<std::pair<std::uint64_t, std::string>> v;
    for (const Segment& s : img.segments())
        v.emplace_back(s.start, std::string(reinterpret_cast<const char*>(s.data), static_cast<std::size_t>(s.size)));
    return v;
}

std::string firstDiagnostic(const ReadResult& r)
{
    return r.diagnostics.empty() ? std::string() : r.diagnostics.front().text;
}

class ElfItems : public testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTestFolder("image-elf"); }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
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

const char* const kFixtures[] = {"boot", "app", "app-64k", "app-be", "host64"};

// objcopy -O binary fills the gaps with 0x00 (our .bin default is 0xFF:
// InputE gives 0x00); -O ihex and -O srec hold the same addresses and bytes
// as ours, whatever the record lengths.
TEST_F(ElfItems, ConversionsEqualObjcopyOnEveryFixture)
{
    for (const std::string name : kFixtures) {
        SCOPED_TRACE(name);
        const std::string elf = (kFirmware / (name + ".elf")).string();
        ASSERT_EQ(run(calcImageConvert,
                      {{Field::InputA, elf}, {Field::InputB, path(name + ".bin")}, {Field::InputE, "0x00"}}),
                  Outcome::Ok)
            << result_;
        EXPECT_EQ(fileBytes(path(name + ".bin")), fileBytes(kFirmware / (name + ".objcopy.bin")));
        for (const char* ext : {".hex", ".srec"}) {
            ASSERT_EQ(run(calcImageConvert, {{Field::InputA, elf}, {Field::InputB, path(name + ext)}}), Outcome::Ok)
                << result_;
            const ReadResult ours = readImageFile(path(name + ext));
            const ReadResult theirs = readImageFile(kFirmware / (name + ".objcopy" + ext));
            ASSERT_TRUE(ours.usable() && theirs.usable()) << ext;
            EXPECT_EQ(segmentsOf(ours.image), segmentsOf(theirs.image)) << ext;
            EXPECT_EQ(ours.image.entry, theirs.image.entry) << ext;
        }
    }
}

// srec_cat app.objcopy.hex -intel -fill 0xFF 0x08004000 0x08005FFC -crop ...
// -crc32-l-e 0x08005FFC (build.sh); the ELF linked with 64 KiB pages gives
// the same stamp, its header bytes below the vector table not being data.
TEST_F(ElfItems, StampEqualsSrecCatOverObjcopysHex)
{
    const ReadResult reference = readImageFile(kFirmware / "app.crc32.srec_cat.hex");
    ASSERT_TRUE(reference.usable());
    for (const char* name : {"app", "app-64k"}) {
        SCOPED_TRACE(name);
        const std::string out = path(std::string(name) + ".crc.hex");
        ASSERT_EQ(run(calcImageChecksum, {{Field::InputA, (kFirmware / (std::string(name) + ".elf")).string()},
                                          {Field::InputB, out},
                                          {Field::InputC, "CRC-32"},
                                          {Field::InputD, "0x08004000-0x08005FFB"},
                                          {Field::InputE, "0xFF"},
                                          {Field::InputF, "0x08005FFC"},
                                          {Field::InputH, "hex"}}),
                  Outcome::Ok)
            << result_;
        EXPECT_NE(result_.find("value: 0xC9A76C53\r\n"), std::string::npos) << result_;
        const ReadResult ours = readImageFile(out);
        ASSERT_TRUE(ours.usable());
        EXPECT_EQ(segmentsOf(ours.image), segmentsOf(reference.image));
    }
}

// The 64 KiB-page application's headers no longer sit over the bootloader.
TEST_F(ElfItems, BootloaderAndApplicationWithLargePagesMerge)
{
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, (kFirmware / "boot.elf").string()},
                                   {Field::InputB, (kFirmware / "app-64k.elf").string()},
                                   {Field::InputE, path("all.hex")}}),
              Outcome::Ok)
        << result_;
    ImageBuilder both;
    for (const char* ref : {"boot.objcopy.hex", "app-64k.objcopy.hex"}) {
        const ReadResult r = readImageFile(kFirmware / ref);
        for (const Segment& s : r.image.segments())
            both.add(s.start, s.data, static_cast<std::size_t>(s.size));
    }
    EXPECT_EQ(segmentsOf(readImageFile(path("all.hex")).image), segmentsOf(both.finish()));
}

TEST_F(ElfItems, RelocatableObjectIsRefusedNotWrittenEmpty)
{
    const std::string obj = (kFirmware / "app.o").string();
    EXPECT_EQ(run(calcImageConvert, {{Field::InputA, obj}, {Field::InputB, path("app.hex")}}), Outcome::Failed);
    EXPECT_EQ(result_, obj +
                           ": ELF header: a relocatable object (ET_REL): its sections have no addresses yet; link it "
                           "first\r\n" +
                           obj + ": 1 error: the image is not used\r\n");
    EXPECT_FALSE(std::filesystem::exists(path("app.hex")));
}

TEST_F(ElfItems, InfoShowsTheSectionsBesideTheSegments)
{
    const std::string elf = (kFirmware / "app-64k.elf").string();
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, elf}}), Outcome::Ok) << result_;
    EXPECT_NE(result_.find("records: PT_LOAD x2, sections x4\r\n"
                           "segments: 2\r\n"
                           "  start       end         length                  CRC-32\r\n"
                           "  0x08004000  0x080040AB  172         0xAC        0x45518332\r\n"
                           "  0x08004100  0x08004123  36          0x24        0xF77A1CB3\r\n"
                           "gaps: 1\r\n"
                           "  0x080040AC  0x080040FF  84          0x54\r\n"
                           "sections: 4\r\n"
                           "  name         start       end         length\r\n"
                           "  .isr_vector  0x08004000  0x0800403F  64          0x40\r\n"
                           "  .text        0x08004040  0x080040AB  108         0x6C\r\n"
                           "  .calib       0x08004100  0x0800411F  32          0x20\r\n"
                           "  .data        0x08004120  0x08004123  4           0x4, runs at 0x20000000\r\n"
                           "data: 208 bytes (0xD0)\r\n"),
              std::string::npos)
        << result_;
}

// app.elf (ELF32 little-endian, section headers at 0x2310, 10 of 40 bytes,
// names in section 9) with one field changed.
void put(std::string& f, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        f[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

constexpr std::size_t kShoff = 0x2310;
constexpr std::size_t kSh = 40;

struct Damage {
    const char* name;
    void (*apply)(std::string& f);
    const char* diagnostic;  // the first and only error
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

class ElfDamage : public testing::TestWithParam<Damage> {};

TEST_P(ElfDamage, RefusedWithOneLine)
{
    std::string f = fileBytes(kFirmware / "app.elf");
    ASSERT_EQ(f.size(), 9376u);
    GetParam().apply(f);
    const ReadResult r = readImageText(f);
    EXPECT_EQ(r.status, ReadResult::Status::Ok);
    EXPECT_FALSE(r.usable());
    EXPECT_EQ(r.errors, 1u) << firstDiagnostic(r);
    EXPECT_EQ(firstDiagnostic(r).substr(0, std::strlen(GetParam().diagnostic)), GetParam().diagnostic);
}

INSTANTIATE_TEST_SUITE_P(
    SectionHeaders, ElfDamage,
    testing::Values(
        Damage{"TableOffsetPastTheEnd", [](std::string& f) { put(f, 32, 0x10000, 4); },
               "ELF header: the section headers at file offset 0x10000 pass the end of the file"},
        Damage{"HugeCount", [](std::string& f) { put(f, 48, 0xfff0, 2); },
               "ELF header: 65520 section headers of 40 bytes at file offset 0x2310 pass the end of the file"},
        Damage{"EntrySizeTooSmall", [](std::string& f) { put(f, 46, 20, 2); },
               "ELF header: section header size 20, at least 40 expected"},
        Damage{"CountWithoutTable", [](std::string& f) { put(f, 32, 0, 4); },
               "ELF header: 10 section headers at file offset 0"},
        Damage{"NameTableIndexOutOfRange", [](std::string& f) { put(f, 50, 50, 2); },
               "ELF header: section name table 50, but the file has 10 sections"},
        Damage{"NameTableNotAStringTable", [](std::string& f) { put(f, kShoff + 9 * kSh + 4, 1, 4); },
               "ELF section 9: the section name table is of type 1, not SHT_STRTAB"},
        Damage{"NameOutsideTheNameTable", [](std::string& f) { put(f, kShoff + 1 * kSh, 0x7fff, 4); },
               "ELF section 1: name at 0x7FFF outside the section name table of 79 bytes"},
        Damage{"SectionBytesPastTheEnd", [](std::string& f) { put(f, kShoff + 2 * kSh + 16, 0xffffff00u, 4); },
               "ELF section 2 (.text): its 108 bytes at file offset 0xFFFFFF00 pass the end of the file"},
        // .calib moved onto .text's addresses with other bytes (outside
        // every segment, so at its own address).
        Damage{"OverlappingSections",
               [](std::string& f) {
                   put(f, kShoff + 3 * kSh + 12, 0x08004040, 4);
                   put(f, kShoff + 3 * kSh + 16, 0x2034, 4);
               },
               "ELF section 3 (.calib): overlapping data differs at 0x8004040: "}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Without section headers at all (a stripped loader file), the PT_LOAD
// segments are the image: for the 64 KiB-page build that is the headers
// too, which is why sections come first.
TEST(ElfRead, SegmentsOnlyWithoutSectionHeaders)
{
    std::string f = fileBytes(kFirmware / "app-64k.elf");
    put(f, 32, 0, 4);  // e_shoff
    put(f, 48, 0, 2);  // e_shnum
    put(f, 50, 0, 2);  // e_shstrndx
    const ReadResult r = readImageText(f);
    ASSERT_TRUE(r.usable()) << firstDiagnostic(r);
    EXPECT_EQ(r.recordCounts[0], 2u);
    EXPECT_EQ(r.recordCounts[1], 0u);
    ASSERT_EQ(r.image.segmentCount(), 1u);
    EXPECT_EQ(r.image.lowest(), 0x08000000u);
    EXPECT_EQ(r.image.dataBytes(), 0x4124u);
}

}  // namespace
}  // namespace korvex
