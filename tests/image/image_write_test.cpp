// Writing images: the exact records of each format, round trips through our
// own readers, selections with ranges and fill, stamping.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "algo/image/image_read.h"
#include "algo/image/image_write.h"

namespace korvex::image {
namespace {

using namespace std::string_literals;

// Checks the image writers against exact text and through round trips. An ImageBuilder turns
// address and bytes pairs into an Image, selectPieces cuts it to a Selection, and writeImage sends
// the pieces to a sink. Round trips hand the written text to readImageText and compare the
// segments, with random data from a fixed seed. The last tests work directly on pieces, on
// Image::put and on the range and number parsers, without a writer.
Image imageOf(std::initializer_list<std::pair<std::uint64_t, std::string>> parts)
{
    ImageBuilder b;
    for (const auto& [address, bytes] : parts)
        b.add(address, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return b.finish();
}

// A non-empty failure marks the calling test as failed but the text is still returned, because a
// gtest ASSERT cannot stand in a function that returns a value. Tests that expect a refusal call
// writeImage themselves.
std::string written(const Image& img, WriteOptions o, const Selection& sel = {})
{
    StringSink sink;
    const std::string failure = writeImage(sink, selectPieces(img, sel), o);
    EXPECT_EQ(failure, "");
    return sink.text;
}

TEST(ImageWrite, IntelHexExtendedLinearRecordsAt64KiBAndTheEntry)
{
    // Eight bytes reach 0x0800FFFF, so the other eight need a second type 04 record with the upper
    // half 0x0801. Its checksum is the two's complement of the byte sum: 02+00+00+04+08+01 = 0x0F
    // gives F1.
    const Image img = imageOf({{0x0800FFF8, "0123456789ABCDEF"}});
    WriteOptions o;
    o.entry = 0x08000199;
    EXPECT_EQ(written(img, o), ":020000040800F2\r\n"
                               ":08FFF800303132333435363765\r\n"
                               ":020000040801F1\r\n"
                               ":080000003839414243444546F2\r\n"
                               ":040000050800019955\r\n"
                               ":00000001FF\r\n");
}

TEST(ImageWrite, SRecordPicksTheAddressSizeAndKeepsTheHeader)
{
    WriteOptions o;
    o.format = Format::SRecord;
    o.header = "HDR";
    // The address picks the record pair: 0x1000 fits S1 and S9, 0x123456 takes S2 and S8,
    // 0x08000000 takes S3 and S7. The checksum is the ones' complement of the byte sum:
    // 06+10+00+01+02+03 = 0x1C gives E3.
    EXPECT_EQ(written(imageOf({{0x1000, "\x01\x02\x03"}}), o),
              "S00600004844521B\r\nS1061000010203E3\r\nS5030001FB\r\nS9030000FC\r\n");
    o.entry = 0x08000101;
    // An empty header still yields an S0 record, only without data bytes.
    o.header.clear();
    EXPECT_EQ(written(imageOf({{0x08000000, "\x06"}}), o),
              "S0030000FC\r\nS3060800000006EB\r\nS5030001FB\r\nS70508000101F0\r\n");
    // Without an entry the closing record carries address 0.
    o.entry.reset();
    EXPECT_EQ(written(imageOf({{0x123456, "\x04\x05"}}), o),
              "S0030000FC\r\nS206123456040554\r\nS5030001FB\r\nS804000000FB\r\n");
}

TEST(ImageWrite, TiTxtCArrayAndBinary)
{
    // The s suffix keeps the zero bytes: a plain literal would end at the first one, leaving 2
    // bytes of the first block and none of the second.
    const Image img = imageOf({{0xF000, "\x31\x40\x00\x03\xB2"s}, {0xFFFE, "\x00\xF0"s}});
    WriteOptions o;
    o.format = Format::TiTxt;
    o.bytesPerRecord = 4;
    EXPECT_EQ(written(img, o), "@F000\r\n31 40 00 03\r\nB2\r\n@FFFE\r\n00 F0\r\nq\r\n");

    o.format = Format::CArray;
    o.arrayName = "app";
    EXPECT_EQ(written(img, o), "/* 7 bytes in 2 blocks */\r\n#include <stdint.h>\r\n"
                               "\r\n/* address 0x0000F000, length 5 (0x5) bytes */\r\nconst uint8_t app_0[] = {\r\n"
                               "    0x31, 0x40, 0x00, 0x03,\r\n    0xb2\r\n};\r\n"
                               "\r\n/* address 0x0000FFFE, length 2 (0x2) bytes */\r\nconst uint8_t app_1[] = {\r\n"
                               "    0x00, 0xf0\r\n};\r\n");

    o.format = Format::Binary;
    Selection sel;
    // Both ends count, so this is 5 bytes: 0xF003 and 0xF004 come from the first block, 0xF005 to
    // 0xF007 lie in the gap and become 0xEE.
    sel.keep = Range{0xF003, 0xF007};
    sel.fill = 0xEE;
    EXPECT_EQ(written(img, o, sel), std::string("\x03\xB2\xEE\xEE\xEE", 5));
}

TEST(ImageWrite, AddressesBeyondThirtyTwoBitsAreRefused)
{
    const Image img = imageOf({{0x100000000ull, "\x01"}});
    for (Format f : {Format::IntelHex, Format::SRecord, Format::TiTxt}) {
        StringSink sink;
        WriteOptions o;
        o.format = f;
        const std::string failure = writeImage(sink, selectPieces(img, {}), o);
        EXPECT_NE(failure.find("address 0x100000000 is beyond the 32-bit addresses of"), std::string::npos) << failure;
    }
}

// A random sparse image: a few segments of random sizes spread over 4 GiB.
Image randomImage(std::mt19937& rng, int segments, std::uint64_t* entry = nullptr)
{
    ImageBuilder b;
    // The highest start plus 2999 is 0xFFF00BB7, so no segment passes 32 bits. Bytes are drawn as
    // uint32 because the standard does not define uniform_int_distribution for 8-bit types.
    std::uniform_int_distribution<std::uint32_t> addr(0, 0xFFF00000u), len(1, 3000), byte(0, 255);
    for (int i = 0; i < segments; ++i) {
        std::string data(len(rng), '\0');
        for (char& c : data)
            c = static_cast<char>(byte(rng));
        b.add(addr(rng), reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    if (entry)
        *entry = addr(rng);
    return b.finish();
}

void expectSameData(const Image& a, const Image& b)
{
    // An ASSERT leaves only this helper, not the calling test. The counts must match before the
    // loop indexes b, and the sizes before memcmp reads both sides.
    ASSERT_EQ(a.segmentCount(), b.segmentCount());
    for (std::size_t i = 0; i < a.segmentCount(); ++i) {
        EXPECT_EQ(a.segment(i).start, b.segment(i).start);
        ASSERT_EQ(a.segment(i).size, b.segment(i).size);
        EXPECT_EQ(0, std::memcmp(a.segment(i).data, b.segment(i).data, static_cast<std::size_t>(a.segment(i).size)));
    }
}

TEST(ImageWrite, EveryTextFormatReadsBackToTheSameImage)
{
    std::mt19937 rng(25);
    for (Format f : {Format::IntelHex, Format::SRecord, Format::TiTxt})
        for (std::size_t per : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{255}}) {
            std::uint64_t entry = 0;
            const Image img = randomImage(rng, 12, &entry);
            WriteOptions o;
            o.format = f;
            o.bytesPerRecord = per;
            o.entry = entry;
            o.wideTiTxt = true;
            // The reader gets only the text, so the format check below also shows that it
            // recognised the format by itself.
            const ReadResult r = readImageText(written(img, o));
            ASSERT_TRUE(r.usable()) << formatKey(f) << per << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
            EXPECT_EQ(r.format, f);
            expectSameData(img, r.image);
            // TI-TXT has no record for an entry address, so there is nothing to read back.
            if (f != Format::TiTxt) {
                EXPECT_EQ(r.image.entry, entry);
            }
        }
}

TEST(ImageWrite, SelectionsCutAndFill)
{
    const Image img = imageOf({{0x10, "abcd"}, {0x20, "efgh"}});
    Selection sel;
    sel.keep = Range{0x12, 0x21};
    auto pieces = selectPieces(img, sel);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].start, 0x12u);
    EXPECT_EQ(pieces[0].size, 2u);
    EXPECT_EQ(pieces[1].size, 2u);
    sel.fill = 0xFF;
    pieces = selectPieces(img, sel);
    ASSERT_EQ(pieces.size(), 3u);
    // A fill piece has no data pointer, only a start and a size: the gap from 0x14 to 0x1F is 12
    // bytes, and 2+12+2 makes the 16 of the range.
    EXPECT_EQ(pieces[1].data, nullptr);
    EXPECT_EQ(pieces[1].start, 0x14u);
    EXPECT_EQ(pieces[1].size, 12u);
    EXPECT_EQ(piecesBytes(pieces), 0x10u);
    // A range beyond the data is all fill; without fill, nothing.
    sel.keep = Range{0x100, 0x10F};
    EXPECT_EQ(piecesBytes(selectPieces(img, sel)), 16u);
    sel.fill.reset();
    EXPECT_TRUE(selectPieces(img, sel).empty());
}

TEST(ImageWrite, PutStampsInPlaceInAGapAndJoiningNeighbours)
{
    Image img = imageOf({{0x10, "abcd"}, {0x20, "efgh"}});
    const std::uint8_t v[2] = {'X', 'Y'};
    ASSERT_TRUE(img.put(0x11, v, 2));  // inside a segment
    EXPECT_EQ(img.byteAt(0x12), 'Y');
    ASSERT_TRUE(img.put(0x18, v, 2));  // alone in the gap
    EXPECT_EQ(img.segmentCount(), 3u);
    // 0x1E and 0x1F end right before 0x20, so the bytes join that segment, now 2+4 bytes long, and
    // the count stays 3.
    ASSERT_TRUE(img.put(0x1E, v, 2));  // touching the segment at 0x20
    EXPECT_EQ(img.segmentCount(), 3u);
    EXPECT_EQ(img.segment(2).start, 0x1Eu);
    EXPECT_EQ(img.segment(2).size, 6u);
    ASSERT_TRUE(img.put(0x13, v, 2));  // across the end of the first
    EXPECT_EQ(img.segment(0).size, 5u);
    EXPECT_EQ(img.byteAt(0x14), 'Y');
}

TEST(ImageWrite, RangesAndNumbers)
{
    EXPECT_EQ(parseRange("0x08000000-0x0803FFFF")->last, 0x0803FFFFu);
    // The number after + is a length, so the last address is first + length - 1.
    EXPECT_EQ(parseRange(" 0x08000000+0x40000 ")->last, 0x0803FFFFu);
    EXPECT_EQ(parseRange("16+16")->first, 16u);
    // Refused are missing parts, a reversed range, length 0, a last address past 64 bits and a mix
    // of both notations.
    for (const char* bad : {"", "0x10", "0x20-0x10", "0x10+0", "0x10-", "x-1", "0xFFFFFFFFFFFFFFFF+2", "1-2+3"})
        EXPECT_FALSE(parseRange(bad)) << bad;
    EXPECT_EQ(parseSigned("-0x100"), -256);
    EXPECT_EQ(parseSigned("+16"), 16);
    EXPECT_FALSE(parseSigned("--1"));
}

}  // namespace
}  // namespace korvex::image
