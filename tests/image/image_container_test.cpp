// The UF2 and DfuSe containers: the published-format vectors read with their
// structure, written back byte for byte, every damaged field refused with
// its offset, round trips through the other formats, and each written
// DfuSe file checked by dfu-suffix.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "support/openssl_command.h"

namespace korvex::image {
namespace {

// Checks the image reader and writer on UF2 and DfuSe bytes. Stored vector files pass through
// readBytes() into a ReadResult, whose image, container lines and diagnostics are compared with
// expected values; written() turns an image back into bytes for comparison or another read. The
// damage tests change a few bytes in a fresh copy of a vector and look for the diagnostic with its
// offset, so their tables depend on the exact layout of those files. Round trips, the outside tool
// dfu-suffix, and mutated and large inputs complete the set.
const std::filesystem::path kContainers = std::filesystem::path(__FILE__).parent_path() / "containers";

// Reads the file anew on each call and returns the bytes by value, so a test can damage its copy
// without touching what another case sees.
std::vector<std::uint8_t> vectorFile(const char* name)
{
    return test::readBinaryFile((kContainers / name).string());
}

// Writes the high half of each byte first, as digests are printed: 0xB8 becomes "b8". The digits
// are lower case and must match the expected strings in case too.
std::string sha256Hex(const std::vector<std::uint8_t>& bytes)
{
    const std::vector<std::uint8_t> d = computeDigest(DigestKind::Sha256, bytes);
    std::string s;
    for (const std::uint8_t b : d) {
        static const char kHex[] = "0123456789abcdef";
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

ReadResult readBytes(const std::vector<std::uint8_t>& bytes)
{
    return readImageBytes(bytes.data(), bytes.size());
}

// Puts the severity in front of each text, so that a comparison also fails when an error turns
// into a note or the other way round. Notes are kept in the list, in the order of the diagnostics.
std::vector<std::string> errorTexts(const ReadResult& r)
{
    std::vector<std::string> out;
    for (const Diagnostic& d : r.diagnostics)
        out.push_back((d.error ? "error: " : "note: ") + d.text);
    return out;
}

// Writes the image with an empty Selection and returns the output as bytes. writeImage reports
// failure by a non-empty string. The check is EXPECT and not ASSERT because an ASSERT needs a
// function returning void; after a failure the bytes written so far are still returned.
std::vector<std::uint8_t> written(const Image& img, const WriteOptions& o)
{
    StringSink sink;
    EXPECT_EQ(writeImage(sink, selectPieces(img, Selection{}), o), "");
    return {sink.text.begin(), sink.text.end()};
}

// Overwrites four bytes, lowest first: 3 at offset 24 gives 03 00 00 00 at 24 to 27. There is no
// bounds check, so at + 4 must not pass the size of the vector.
void putLe32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x >> (8 * i));
}

// The vectors are the ones published with the format notes; their SHA-256
// guards the files against an edit.
TEST(ImageContainer, VectorFilesAreThePublishedOnes)
{
    EXPECT_EQ(sha256Hex(vectorFile("u1-rp2040.uf2")),
              "b8cd1ed9bd143eb9e3fd419d3f2afc8e1adb8bf59a83c6f1908e7c2da540ad53");
    EXPECT_EQ(sha256Hex(vectorFile("u2-esp32s3-md5-tags.uf2")),
              "28bdf89c8ce4dfc55154b85ac600518d3508a91f6c03f1b894c74ad1efcdb180");
    EXPECT_EQ(sha256Hex(vectorFile("d1-two-elements.dfu")),
              "407abf2104644bfc6c4da4c893c2f012d8a3fec3e058b753837858f15bd9bd1d");
}

TEST(ImageContainer, Uf2TwoBlocksOfOneFamily)
{
    const ReadResult r = readBytes(vectorFile("u1-rp2040.uf2"));
    ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    EXPECT_EQ(r.format, Format::Uf2);
    // The payloads lie at 0x10000000 and 0x10000100. They touch, so the reader must join them into
    // one segment of 512 bytes.
    ASSERT_EQ(r.image.segmentCount(), 1u);
    const Segment s = r.image.segment(0);
    EXPECT_EQ(s.start, 0x10000000u);
    ASSERT_EQ(s.size, 512u);
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(s.data[i], i);
        // The second payload starts with 0xA5 where the first starts with 0x00. The case of a
        // block given twice further down relies on this difference.
        EXPECT_EQ(s.data[256 + i], 0xA5 ^ i);
    }
    EXPECT_EQ(r.container, (std::vector<std::string>{
                               "UF2: 2 blocks of 512 bytes, 1 family",
                               "  family 0xE48BFF56 RP2040 (Raspberry Pi RP2040): 2 of 2 blocks, "
                               "0x10000000-0x100001FF, 0 gaps",
                               "    block numbers: all once",
                               "  flags 0x00002000 (family ID): 2 blocks",
                               "  payload 256 bytes: 2 blocks",
                           }));
}

TEST(ImageContainer, Uf2Md5AreaAndExtensionTags)
{
    const ReadResult r = readBytes(vectorFile("u2-esp32s3-md5-tags.uf2"));
    ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    ASSERT_EQ(r.image.segmentCount(), 1u);
    EXPECT_EQ(r.image.segment(0).start, 0x00010000u);
    EXPECT_EQ(r.image.segment(0).data[1], 10u);  // (7*1 + 3) mod 256
    EXPECT_EQ(r.container, (std::vector<std::string>{
                               "UF2: 1 block of 512 bytes, 1 family",
                               "  family 0xC47E5767 ESP32S3 (ESP32-S3): 1 of 1 blocks, 0x00010000-0x000100FF, 0 gaps",
                               "    block numbers: all once",
                               "  flags 0x0000E000 (family ID, MD5, tags): 1 block",
                               "  payload 256 bytes: 1 block",
                               "  MD5 region 0x00010000+0x100: d436d767fed83db89eacc70ed6cbd839: match",
                               "  tag 0x9FC7BC version: \"0.1.2\"",
                               "  tag 0x650D9D description: \"ACME Toaster mk3\"",
                           }));

    // A changed payload byte: the MD5 no longer matches (a note: the MD5 is
    // of the device's region, which the file need not fill).
    std::vector<std::uint8_t> v = vectorFile("u2-esp32s3-md5-tags.uf2");
    // Block data starts at offset 32, so this is payload byte 8, inside the region the MD5 covers.
    v[40] ^= 1;
    const ReadResult m = readBytes(v);
    EXPECT_TRUE(m.usable());
    EXPECT_EQ(m.container[5].substr(0, 74),
              "  MD5 region 0x00010000+0x100: d436d767fed83db89eacc70ed6cbd839: mismatch,");
    EXPECT_EQ(errorTexts(m), (std::vector<std::string>{
                                 "note: UF2: the MD5 of region 0x00010000+0x100 does not match the file's bytes"}));
}

TEST(ImageContainer, DfuSeOneTargetTwoElements)
{
    const ReadResult r = readBytes(vectorFile("d1-two-elements.dfu"));
    ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    EXPECT_EQ(r.format, Format::DfuSe);
    // The elements stay two segments, since the first ends at 0x0800000F and the second starts at
    // 0x08004000. Their 16 and 12 data bytes with two 8-byte headers make the 44 bytes of the
    // target.
    ASSERT_EQ(r.image.segmentCount(), 2u);
    EXPECT_EQ(r.image.segment(0).start, 0x08000000u);
    EXPECT_EQ(r.image.segment(0).size, 16u);
    EXPECT_EQ(r.image.segment(0).data[15], 0x2Fu);
    EXPECT_EQ(r.image.segment(1).start, 0x08004000u);
    EXPECT_EQ(std::memcmp(r.image.segment(1).data, "\xDE\xAD\xBE\xEF\x01\x02\x03\x04\x55\xAA\x55\xAA", 12), 0);
    EXPECT_EQ(r.container,
              (std::vector<std::string>{
                  "DfuSe: version 1, image size 329 (file length - 16), 1 target",
                  "  target 0: alternate 0, \"Internal Flash\", 44 bytes, 2 elements",
                  "    element 0: 0x08000000-0x0800000F, 16 bytes (0x10)",
                  "    element 1: 0x08004000-0x0800400B, 12 bytes (0xC)",
                  "  suffix: bcdDevice 0x2200, idProduct 0xDF11, idVendor 0x0483, bcdDFU 0x011A, length 16",
                  "  CRC 0x03485440: match",
              }));
    // The image size that counts the suffix too, as another packer writes it.
    std::vector<std::uint8_t> v = vectorFile("d1-two-elements.dfu");
    // The image size field sits at offset 6, after the 5-byte signature and the version byte. Here
    // it becomes 345, the whole file, instead of 329, the file less its 16-byte suffix.
    putLe32(v, 6, 345);
    const ReadResult withSuffix = readBytes(v);
    EXPECT_EQ(withSuffix.container[0], "DfuSe: version 1, image size 345 (file length), 1 target");
    // The stored CRC was left alone while a byte under it changed, so it no longer matches. The
    // new size itself is accepted as the other convention, which the first line shows.
    EXPECT_EQ(withSuffix.container.back(), "  CRC 0x03485440 stored, 0xBFC91409 computed: mismatch");
}

TEST(ImageContainer, WriterGivesThePublishedBytes)
{
    const ReadResult u1 = readBytes(vectorFile("u1-rp2040.uf2"));
    WriteOptions uo;
    uo.format = Format::Uf2;
    // Only the image goes to the writer, not the container lines. The family here, and the IDs and
    // the target name below, must therefore be given again as options for the bytes to come out
    // the same.
    uo.uf2Family = 0xE48BFF56u;
    EXPECT_EQ(written(u1.image, uo), vectorFile("u1-rp2040.uf2"));

    const ReadResult d1 = readBytes(vectorFile("d1-two-elements.dfu"));
    WriteOptions dfu;
    dfu.format = Format::DfuSe;
    dfu.dfuVendor = 0x0483;
    dfu.dfuProduct = 0xDF11;
    dfu.dfuDevice = 0x2200;
    dfu.dfuTargetName = "Internal Flash";
    EXPECT_EQ(written(d1.image, dfu), vectorFile("d1-two-elements.dfu"));
}

// One row of a damage table: the change made to a copy of a vector and the text the reader must
// give for it. `byte` keeps the change to a single byte where a four-byte write would also hit the
// neighbouring fields. The UF2 test compares the text with the first diagnostic, while the DfuSe
// test looks for it among all of them.
struct Damage {
    const char* what;
    std::size_t at;       // byte offset changed
    std::uint32_t value;  // its new value, u32 little-endian (or one byte when `byte`)
    bool byte;
    const char* diagnostic;  // the first diagnostic
};

// Each block is 512 bytes, so 512 + n is field n of block 1. The fields used are flags at 8,
// target address at 12, payload size at 16, block number at 20, block count at 24 and the end
// magic at 508. The two payload cases break one rule each: 480 is a multiple of 4 but over 476
// (512 less the 32-byte header and the 4-byte end magic), and 254 is small enough but leaves 2
// when divided by 4.
TEST(ImageContainer, EveryDamagedUf2FieldIsRefusedWithItsOffset)
{
    const Damage kCases[] = {
        {"start magic 0", 512, 0x0A324656u, false,
         "UF2 block 1 at offset 0x200: start magic 0A324656 9E5D5157, 0A324655 9E5D5157 expected"},
        {"start magic 1", 516, 0x9E5D5158u, false,
         "UF2 block 1 at offset 0x200: start magic 0A324655 9E5D5158, 0A324655 9E5D5157 expected"},
        {"end magic", 508, 0x0AB16F31u, false,
         "UF2 block 0 at offset 0x0: end magic 0AB16F31, 0AB16F30 expected (a block cut short?)"},
        {"undefined flag", 8, 0x00002010u, false,
         "UF2 block 0 at offset 0x0: flags 0x00002010 set the undefined bits 0x00000010"},
        {"payload too large", 16, 480, false,
         "UF2 block 0 at offset 0x0: payload size 480, a multiple of 4 up to 476 expected"},
        {"payload not a multiple of 4", 16, 254, false,
         "UF2 block 0 at offset 0x0: payload size 254, a multiple of 4 up to 476 expected"},
        {"target misaligned", 512 + 12, 0x10000102u, false,
         "UF2 block 1 at offset 0x200: target address 0x10000102 is not a multiple of 4"},
        {"block number past the count", 512 + 20, 2, false, "UF2 block 1 at offset 0x200: block number 2 of 2 blocks"},
        {"counts disagree", 512 + 24, 3, false,
         "UF2 block 1 at offset 0x200: 3 blocks in all, but the family's first block said 2"},
        {"block given twice", 512 + 20, 0, false,
         "overlapping data differs at 0x10000000: 0x00 read before, 0xA5 here"},
    };
    for (const Damage& c : kCases) {
        std::vector<std::uint8_t> v = vectorFile("u1-rp2040.uf2");
        if (c.byte)
            v[c.at] = static_cast<std::uint8_t>(c.value);
        else
            putLe32(v, c.at, c.value);
        // This case needs two fields changed. The table row sets the block number to 0, and this
        // moves the target address from 0x10000100 to that of block 0, so the payloads collide and
        // differ at their first byte, 0x00 against 0xA5.
        if (std::string(c.what) == "block given twice")
            putLe32(v, 512 + 12, 0x10000000u);  // the second block says it is block 0 at block 0's address
        const ReadResult r = readBytes(v);
        // Damage does not change the status: it shows in the diagnostics and in usable(). A caller
        // that looked at the status alone would take these files as good.
        EXPECT_EQ(r.status, ReadResult::Status::Ok) << c.what;
        EXPECT_FALSE(r.usable()) << c.what;
        // An ASSERT, because the next line reads element 0 of the list.
        ASSERT_FALSE(r.diagnostics.empty()) << c.what;
        EXPECT_EQ(r.diagnostics[0].text, c.diagnostic) << c.what;
    }

    // Missing and repeated numbers are listed and refused.
    std::vector<std::uint8_t> v = vectorFile("u1-rp2040.uf2");
    // Both blocks now say number 0 of 3. The count has to change in both, or the disagreement
    // between them would be reported as well. The addresses stay apart, so no data overlaps and
    // only the numbering is at fault: 0 comes twice, 1 and 2 not at all.
    putLe32(v, 512 + 20, 0);
    putLe32(v, 512 + 24, 3);
    putLe32(v, 24, 3);
    const ReadResult r = readBytes(v);
    EXPECT_EQ(r.container[2], "    missing blocks: 2 (1 2)");
    EXPECT_EQ(r.container[3], "    repeated blocks: 1 (0)");
    EXPECT_EQ(errorTexts(r), (std::vector<std::string>{"error: UF2: 2 of the 3 blocks missing, the first 1",
                                                       "error: UF2: block 0 given more than once"}));

    // A file cut inside a block, and one holding less than a block.
    v = vectorFile("u1-rp2040.uf2");
    // 700 bytes are one whole block and 188 more. The 100 bytes below don't reach even one block,
    // which has its own message.
    v.resize(700);
    EXPECT_EQ(readBytes(v).diagnostics[0].text,
              "UF2: 188 bytes after the last whole block at offset 0x200: a file is whole 512-byte blocks");
    v.resize(100);
    EXPECT_EQ(readBytes(v).diagnostics[0].text, "UF2: the file holds 100 bytes, less than one 512-byte block");
}

// The tags start right after the 256-byte payload, at 32 + 256 = 288. The version tag takes 4 + 5
// bytes, padded to 12, so the description tag starts at 300; its 4 + 16 bytes end at 320. Size 2
// is less than a tag's own 4-byte header. Size 200 would end at 500, past 484, where the 24-byte
// MD5 area in front of the end magic begins.
TEST(ImageContainer, DamagedUf2TagsAreRefused)
{
    const struct {
        std::size_t at;
        std::uint8_t value;
        const char* diagnostic;
    } kCases[] = {
        {288, 2, "UF2 block 0 at offset 0x0: tag 0x9FC7BC at block offset 288: size 2, at least 4 expected"},
        {300, 200,
         "UF2 block 0 at offset 0x0: tag 0x650D9D at block offset 300: size 200, past the end of the data area"},
    };
    for (const auto& c : kCases) {
        std::vector<std::uint8_t> v = vectorFile("u2-esp32s3-md5-tags.uf2");
        v[c.at] = c.value;
        const ReadResult r = readBytes(v);
        ASSERT_FALSE(r.diagnostics.empty());
        EXPECT_EQ(r.diagnostics[0].text, c.diagnostic);
        EXPECT_FALSE(r.usable());
    }
    // No end tag before the MD5 area: fill the room after the tags with a
    // run of 4-byte tags.
    std::vector<std::uint8_t> v = vectorFile("u2-esp32s3-md5-tags.uf2");
    // Starts at 320, where the end tag was, and lays 41 tags without data up to 484. Size 4 means
    // a bare header, and the non-zero type byte adds to the difference from an end tag, which has
    // size and type 0.
    for (std::size_t at = 320; at < 484; at += 4) {
        v[at] = 4;
        v[at + 1] = 1;
    }
    EXPECT_EQ(readBytes(v).diagnostics[0].text,
              "UF2 block 0 at offset 0x0: the tags run to block offset 484 without the end tag");
}

// The layout behind the offsets: an 11-byte prefix with the target count at 10; the target prefix
// from 11, with its size at 277 and element count at 281; element 0 from 285, with its size at
// 289; element 1 from 309; the suffix from 329, with bcdDFU at 335, the signature at 337, the
// length at 340 and the CRC at 341. A target size of 45 ends at 330, one past the start of the
// suffix; 43 ends at 328, one short of what element 1 needs.
TEST(ImageContainer, EveryDamagedDfuSeFieldIsRefusedWithItsOffset)
{
    // Offsets in vector D1: the suffix starts at 329.
    const Damage kCases[] = {
        {"version", 5, 2, true, "DfuSe prefix at offset 5: version 2, 1 expected"},
        {"suffix signature", 337, 'X', true,
         "DfuSe suffix at offset 0x151: signature bytes 58 46 44, \"UFD\" expected"},
        {"suffix length", 340, 17, true, "DfuSe suffix at offset 0x154: length 17, 16 expected"},
        {"bcdDFU", 335, 0x00, true, "DfuSe suffix at offset 0x14F: bcdDFU 0x0100, 0x011A expected"},
        {"CRC", 341, 0x41, true,
         "DfuSe suffix at offset 0x155: CRC 0x03485441 stored, 0x03485440 computed over the file"},
        {"target signature", 11, 't', true, "DfuSe target 0 at offset 0xB: signature \"target\", \"Target\" expected"},
        {"target size past the suffix", 277, 45, true,
         "DfuSe target 0 at offset 0xB: target size 45 passes the suffix at 0x149"},
        {"target size short", 277, 43, true,
         "DfuSe target 0 element 1 at offset 0x135: 12 bytes pass the target's end at 0x148 (target size 43)"},
        {"element size", 289, 0xFF, true,
         "DfuSe target 0 element 0 at offset 0x11D: 255 bytes pass the target's end at 0x149 (target size 44)"},
        {"element count", 281, 3, true,
         "DfuSe target 0 element 2 at offset 0x149: its header passes the target's end at 0x149 (target size 44)"},
        {"element count short", 281, 1, true,
         "DfuSe target 0 at offset 0xB: its elements take 24 bytes, the target size says 44"},
        {"targets", 10, 2, true, "DfuSe target 1 at offset 0x149: its 274-byte prefix passes the suffix at 0x149"},
        {"no targets", 10, 0, true, "DfuSe: 318 bytes at offset 0xB between the last target and the suffix"},
        {"element address", 312, 0xFF, true,
         "DfuSe target 0 element 1 at offset 0x135: 12 bytes at 0xFFFFFFFF pass the last address 0xFFFFFFFF"},
    };
    for (const Damage& c : kCases) {
        std::vector<std::uint8_t> v = vectorFile("d1-two-elements.dfu");
        // One byte is not enough here: 0xFF at offset 312 alone would give 0xFF004000, where 12
        // bytes still fit. The whole address becomes 0xFFFFFFFF, so that the second data byte
        // would already pass the 32-bit range.
        if (std::string(c.what) == "element address")
            putLe32(v, 309, 0xFFFFFFFFu);
        else if (c.byte)
            v[c.at] = static_cast<std::uint8_t>(c.value);
        else
            putLe32(v, c.at, c.value);
        const ReadResult r = readBytes(v);
        EXPECT_EQ(r.status, ReadResult::Status::Ok) << c.what;
        EXPECT_FALSE(r.usable()) << c.what;
        const std::vector<std::string> d = errorTexts(r);
        // Every damage but the CRC's own changes the CRC too: the structure
        // fault is the one asked for.
        EXPECT_NE(std::find(d.begin(), d.end(), std::string("error: ") + c.diagnostic), d.end())
            << c.what << ": " << (d.empty() ? "" : d.front());
    }
    // An image size that is neither convention is a note, not a refusal.
    std::vector<std::uint8_t> v = vectorFile("d1-two-elements.dfu");
    // Neither 329 nor 345. The CRC fails too after this change, so the note is searched for in the
    // list and not expected to be alone.
    putLe32(v, 6, 100);
    const std::vector<std::string> d = errorTexts(readBytes(v));
    EXPECT_NE(std::find(d.begin(), d.end(), "note: DfuSe prefix at offset 6: image size 100, the file holds 345 bytes"),
              d.end());
    // 20 bytes can't hold the 11-byte prefix and the 16-byte suffix together.
    v.resize(20);
    EXPECT_EQ(readBytes(v).diagnostics[0].text,
              "DfuSe: the file holds 20 bytes, less than the prefix and the suffix (27)");
}

// hex -> uf2 -> bin: the UF2 holds the image's bytes at their addresses;
// elf-like sparse data -> dfu -> hex gives the same segments back.
TEST(ImageContainer, RoundTripsThroughTheContainers)
{
    // Two runs of 16 bytes, at 0x10000000 and 0x10000100, with a gap of 240 bytes between them.
    // The text has the form the writer gives by default, CR LF and 16-byte records, because the
    // end of the test compares the written text with it exactly.
    const std::string hex = ":020000041000EA\r\n"
                            ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                            ":10010000F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF77\r\n"
                            ":00000001FF\r\n";
    const ReadResult h = readImageText(hex);
    ASSERT_TRUE(h.usable()) << (h.diagnostics.empty() ? "" : h.diagnostics[0].text);
    WriteOptions uo;
    uo.format = Format::Uf2;
    uo.uf2Family = 0xE48BFF56u;
    const std::vector<std::uint8_t> uf2 = written(h.image, uo);
    // Each run starts on a 256-byte boundary and fills one block of its own: 2 blocks of 512
    // bytes.
    ASSERT_EQ(uf2.size(), 1024u);
    const ReadResult u = readBytes(uf2);
    ASSERT_TRUE(u.usable());
    ASSERT_EQ(u.image.segmentCount(), 1u);  // two 256-byte payloads, touching
    WriteOptions bo;
    bo.format = Format::Binary;
    const std::vector<std::uint8_t> bin = written(u.image, bo);
    ASSERT_EQ(bin.size(), 512u);
    EXPECT_EQ(bin[0x0F], 0x0F);
    EXPECT_EQ(bin[0x10], 0x00);  // past the data of the first 256 bytes: UF2's zeros
    EXPECT_EQ(bin[0x100], 0xF0);

    WriteOptions dfu;
    dfu.format = Format::DfuSe;
    const std::vector<std::uint8_t> file = written(h.image, dfu);
    const ReadResult d = readBytes(file);
    ASSERT_TRUE(d.usable()) << (d.diagnostics.empty() ? "" : d.diagnostics[0].text);
    // DfuSe stores each element at its own length, so the gap survives here, while the UF2 path
    // above filled it with zeros. The counts must agree before the loop indexes both images, and
    // the sizes before memcmp reads them.
    ASSERT_EQ(d.image.segmentCount(), h.image.segmentCount());
    for (std::size_t i = 0; i < d.image.segmentCount(); ++i) {
        EXPECT_EQ(d.image.segment(i).start, h.image.segment(i).start);
        ASSERT_EQ(d.image.segment(i).size, h.image.segment(i).size);
        EXPECT_EQ(std::memcmp(d.image.segment(i).data, h.image.segment(i).data, h.image.segment(i).size), 0);
    }
    WriteOptions back;
    back.format = Format::IntelHex;
    StringSink sink;
    ASSERT_EQ(writeImage(sink, selectPieces(d.image, Selection{}), back), "");
    EXPECT_EQ(sink.text, hex);
}

// Each DfuSe file written is checked by dfu-suffix (Debian's dfu-util).
TEST(ImageContainer, DfuSuffixAcceptsEveryWrittenFile)
{
    if (std::system("command -v dfu-suffix >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dfu-suffix (Debian package dfu-util) is not installed";
    test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const ReadResult d1 = readBytes(vectorFile("d1-two-elements.dfu"));
    const ReadResult u1 = readBytes(vectorFile("u1-rp2040.uf2"));
    // One file to write and the text dfu-suffix must print for it. The image pointers refer to d1
    // and u1, which live until the end of the test. The third case has two ranges that part the
    // elements of d1, one per DfuSe target, while the others leave the target list empty.
    struct Case {
        const Image* image;
        std::uint16_t vid, pid, bcd;
        std::vector<Range> targets;
        const char* expected;
    } cases[] = {
        {&d1.image, 0x0483, 0xDF11, 0x2200, {}, "Product ID:\t0xDF11\nVendor ID:\t0x0483\n"},
        {&u1.image, 0xFFFF, 0xFFFF, 0xFFFF, {}, "Product ID:\t0xFFFF\nVendor ID:\t0xFFFF\n"},
        {&d1.image,
         0x1209,
         0x0001,
         0x0100,
         {{0x08000000, 0x08003FFF}, {0x08004000, 0x08004FFF}},
         "Product ID:\t0x0001\nVendor ID:\t0x1209\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        WriteOptions o;
        o.format = Format::DfuSe;
        o.dfuVendor = c.vid;
        o.dfuProduct = c.pid;
        o.dfuDevice = c.bcd;
        o.dfuTargets = c.targets;
        const std::vector<std::uint8_t> bytes = written(*c.image, o);
        // The counter gives each case its own file name in the scratch folder.
        const std::string file = dir.file("w" + std::to_string(n++) + ".dfu");
        test::writeBinaryFile(file, bytes);
        const std::string out = test::runTool("dfu-suffix -c '" + file + "' 2>&1");
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_NE(out.find("BCD DFU:\t0x011A\n"), std::string::npos) << out;
        EXPECT_TRUE(readBytes(bytes).usable());
    }
    // And it refuses a damaged one, as we do.
    std::vector<std::uint8_t> bad = vectorFile("d1-two-elements.dfu");
    // Changes a data byte of element 0, so the structure still parses and the refusal on both
    // sides comes from the CRC.
    bad[300] ^= 1;
    test::writeBinaryFile(dir.file("bad.dfu"), bad);
    int status = 0;
    // The output is dropped, as only the exit status counts here.
    test::runTool("dfu-suffix -c '" + dir.file("bad.dfu") + "' >/dev/null 2>&1", &status);
    EXPECT_NE(status, 0);
    EXPECT_FALSE(readBytes(bad).usable());
}

// Mutated and long containers: never a crash, the limits kept.
TEST(ImageContainer, MutatedAndLongContainersAreReadSafely)
{
    // The fixed seed makes each run try the same mutations, and the standard defines the output of
    // mt19937, so a failure can be repeated elsewhere.
    std::mt19937 rng(20270104);
    for (const char* name : {"u1-rp2040.uf2", "u2-esp32s3-md5-tags.uf2", "d1-two-elements.dfu"}) {
        const std::vector<std::uint8_t> base = vectorFile(name);
        for (int round = 0; round < 2000; ++round) {
            // Starts from the undamaged bytes each round, so damage does not pile up over the 2000
            // rounds.
            std::vector<std::uint8_t> v = base;
            // One to four writes a round. Two may hit the same byte, and a write may store the
            // value already there, so a round can leave the file as it was.
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < flips; ++k)
                v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
            // About one round in eight also cuts the file, to any length from 0 to its full size.
            // The cut has to follow the writes, which take a remainder by v.size() and would
            // divide by zero on an empty vector.
            if (rng() % 8 == 0)
                v.resize(rng() % (v.size() + 1));
            const ReadResult r = readBytes(v);
            EXPECT_LE(r.diagnostics.size(), kMaxDiagnostics);
        }
    }
    // 8 MiB of UF2 blocks (16384 blocks of 256 bytes), every fourth block
    // damaged: each refused, the rest read.
    Image img;
    std::vector<std::uint8_t> data(std::size_t{4} << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 131);
    ASSERT_TRUE(img.put(0x08000000, data.data(), data.size()));
    WriteOptions uo;
    uo.format = Format::Uf2;
    std::vector<std::uint8_t> uf2 = written(img, uo);
    // 4 MiB in payloads of 256 bytes makes 16384 blocks, and 512 bytes for each block makes 8 MiB.
    ASSERT_EQ(uf2.size(), std::size_t{8} << 20);
    const ReadResult whole = readBytes(uf2);
    ASSERT_TRUE(whole.usable());
    EXPECT_EQ(whole.image.dataBytes(), data.size());
    // Here b counts blocks, and byte 509 lies in the end magic at 508 to 511. Every fourth of
    // 16384 blocks gives 4096 damaged ones.
    for (std::size_t b = 0; b < uf2.size() / 512; b += 4)
        uf2[b * 512 + 509] ^= 0xff;
    const ReadResult damaged = readBytes(uf2);
    EXPECT_EQ(damaged.errors, 4096u + 1u);  // each damaged block, then the missing numbers
    // The error counter goes on past the limit while the stored list stops at it: 4097 errors
    // counted, kMaxDiagnostics texts kept.
    EXPECT_EQ(damaged.diagnostics.size(), kMaxDiagnostics);
}

}  // namespace
}  // namespace korvex::image
