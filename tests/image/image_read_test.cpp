// Reading images: the record types of each format, faults each with its line
// and reason, overlaps, records out of order, the data limit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "algo/image/image_read.h"

namespace korvex::image {
namespace {

// Copies the bytes into a string of explicit length, so that zero bytes in the data count in a
// comparison and gtest can print both sides when they differ.
std::string bytesOf(const Image& img, std::size_t seg)
{
    const Segment s = img.segment(seg);
    return std::string(reinterpret_cast<const char*>(s.data), static_cast<std::size_t>(s.size));
}

// Keeps the order of the diagnostics, so that one comparison of the result checks their number,
// order and wording together.
std::vector<std::string> diagnosticTexts(const ReadResult& r)
{
    std::vector<std::string> out;
    for (const Diagnostic& d : r.diagnostics)
        out.push_back(d.text);
    return out;
}

TEST(ImageRead, IntelHexLinearAddressesEntryAndCounts)
{
    // The type 04 record sets the upper 16 address bits to 0x0800, so the data offsets 0x0000,
    // 0x0004 and 0x0100 land at 0x08000000, 0x08000004 and 0x08000100. The first two runs touch
    // and must come out as one segment of eight bytes. A checksum brings the sum of the record's
    // bytes to zero modulo 256: 02+00+00+04+08+00 is 0x0E, and 0x100 - 0x0E is 0xF2.
    const char* text = ":020000040800F2\r\n"
                       ":0400000001020304F2\r\n"
                       ":0400040005060708DE\r\n"
                       "\r\n"
                       ":02010000AABB98\r\n"
                       ":0400000508000123CB\r\n"
                       ":00000001FF\r\n";
    const ReadResult r = readImageText(text);
    ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    EXPECT_EQ(r.format, Format::IntelHex);
    ASSERT_EQ(r.image.segmentCount(), 2u);
    EXPECT_EQ(r.image.segment(0).start, 0x08000000u);
    EXPECT_EQ(bytesOf(r.image, 0), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(r.image.segment(1).start, 0x08000100u);
    EXPECT_EQ(bytesOf(r.image, 1), "\xaa\xbb");
    EXPECT_EQ(r.image.entry, 0x08000123u);
    // The index is the record type: three data records (00), one end record (01), one upper
    // address (04) and one entry address (05).
    EXPECT_EQ(r.recordCounts[0], 3u);
    EXPECT_EQ(r.recordCounts[1], 1u);
    EXPECT_EQ(r.recordCounts[4], 1u);
    EXPECT_EQ(r.recordCounts[5], 1u);
    // The blank line counts too: six records and one empty line.
    EXPECT_EQ(r.lines, 7u);

    // Lower case and LF line ends read the same.
    std::string lowerLf;
    // Dropping each CR leaves bare LF line ends. The cast to unsigned char is needed because
    // std::tolower is undefined for negative values other than EOF.
    for (const char* p = text; *p; ++p)
        if (*p != '\r')
            lowerLf += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    const ReadResult l = readImageText(lowerLf);
    ASSERT_TRUE(l.usable());
    EXPECT_EQ(l.image.segments().size(), 2u);
    EXPECT_EQ(bytesOf(l.image, 0), bytesOf(r.image, 0));
    EXPECT_EQ(l.image.entry, r.image.entry);
}

TEST(ImageRead, IntelHexSegmentAddressingWrapsInsideTheSegment)
{
    // Base 0x10000; four bytes from offset 0xFFFE: two at 0x1FFFE, two wrap to 0x10000.
    const ReadResult r = readImageText(":020000021000EC\n:04FFFE0001020304F5\n:0400000312340010A3\n:00000001FF\n");
    ASSERT_TRUE(r.usable());
    ASSERT_EQ(r.image.segmentCount(), 2u);
    // Segments are sorted by address, so the two wrapped bytes 03 04 come first although they
    // stand last in their record. A reader that went on past the 64 KiB segment would put them at
    // 0x20000 and give a single segment.
    EXPECT_EQ(r.image.segment(0).start, 0x10000u);
    EXPECT_EQ(bytesOf(r.image, 0), "\x03\x04");
    EXPECT_EQ(r.image.segment(1).start, 0x1FFFEu);
    // The segment value 0x1234 is shifted left by four bits before the offset is added, which
    // gives 0x12350.
    EXPECT_EQ(r.image.entry, 0x12340u + 0x0010u);  // CS:IP
    EXPECT_EQ(r.recordCounts[2], 1u);
    EXPECT_EQ(r.recordCounts[3], 1u);
}

TEST(ImageRead, SRecordAllAddressSizesHeaderCountAndStart)
{
    // S1, S2 and S3 carry addresses of two, three and four bytes. The byte count covers address,
    // data and checksum: in the S1 record 06 is 2 + 3 + 1. The checksum is the complement of the
    // low byte of the sum: 06+10+00+01+02+03 is 0x1C, so 0xE3. S5 holds the number of data records
    // before it, here 3, and S7 the entry address.
    const ReadResult r =
        readImageText("S00600004844521B\r\nS1061000010203E3\r\nS206123456040554\r\nS3060800000006EB\r\nS5030003F9\r\n"
                      "S70508000101F0\r\n");
    ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    EXPECT_EQ(r.format, Format::SRecord);
    EXPECT_EQ(r.image.header, "HDR");
    ASSERT_EQ(r.image.segmentCount(), 3u);
    EXPECT_EQ(r.image.segment(0).start, 0x1000u);
    EXPECT_EQ(bytesOf(r.image, 0), "\x01\x02\x03");
    EXPECT_EQ(r.image.segment(1).start, 0x123456u);
    EXPECT_EQ(r.image.segment(2).start, 0x08000000u);
    EXPECT_EQ(r.image.entry, 0x08000101u);
    for (int t : {0, 1, 2, 3, 5, 7})
        EXPECT_EQ(r.recordCounts[t], 1u) << "S" << t;
}

TEST(ImageRead, TiTxtBlocks)
{
    // The line with the leading blank has no address of its own and goes on at 0xF004, so the
    // first block is six bytes long. The reader has to accept the blank as well as the CR LF line
    // ends.
    const ReadResult r = readImageText("@F000\r\n31 40 00 03\r\n B2 40\r\n@FFFE\r\n00 F0\r\nq\r\n");
    ASSERT_TRUE(r.usable());
    EXPECT_EQ(r.format, Format::TiTxt);
    ASSERT_EQ(r.image.segmentCount(), 2u);
    EXPECT_EQ(r.image.segment(0).start, 0xF000u);
    // The length is given because the data holds a zero byte; without it the expected string would
    // end after 31 40.
    EXPECT_EQ(bytesOf(r.image, 0), std::string("\x31\x40\x00\x03\xb2\x40", 6));
    EXPECT_EQ(r.image.segment(1).start, 0xFFFEu);
    // For this format index 0 counts the @address lines and index 1 the lines of data, not the
    // bytes.
    EXPECT_EQ(r.recordCounts[0], 2u);
    EXPECT_EQ(r.recordCounts[1], 3u);
}

TEST(ImageRead, BinaryAtItsBaseAndDetection)
{
    // Raw bytes carry no address, so the caller has to supply both the format and the address of
    // the first byte.
    ReadOptions o;
    o.format = Format::Binary;
    o.binaryBase = 0x08004000;
    const ReadResult r = readImageText(std::string("\x00\x01\x02", 3), o);
    ASSERT_TRUE(r.usable());
    EXPECT_EQ(r.format, Format::Binary);
    EXPECT_EQ(r.image.segment(0).start, 0x08004000u);
    EXPECT_EQ(r.image.dataBytes(), 3u);

    // Raw binary is never found from the content: it is read as such only
    // when asked.
    struct Case {
        // A std::string and not a pointer, since the UTF-16 heads contain zero bytes: FF FE 3A 00
        // 30 00 is the byte order mark and then ":0" in little endian. Read as a C string, that
        // head would end after the colon.
        std::string head;
        Format format;
    } cases[] = {
        {":00000001FF", Format::IntelHex},
        {"\r\n  S0030000FC", Format::SRecord},
        {"@1000\n", Format::TiTxt},
        {"\x7f"
         "ELF",
         Format::Elf},
        {"Sx", Format::Unknown},
        {"", Format::Unknown},
        {"s1061000010203e3\n", Format::SRecord},
        {"\xef\xbb\xbf:00000001FF\n", Format::IntelHex},
        {std::string("\xff\xfe:\0"
                     "0\0",
                     6),
         Format::IntelHex},
        {std::string("\xfe\xff\0S\0"
                     "1",
                     6),
         Format::SRecord},
        // A comment line before the records: the reader refuses that line.
        {"# built 2027-01-03\n:00000001FF\n", Format::IntelHex},
        // TI-TXT data before its first @address: the reader refuses it.
        {"01 02\n@1000\n03\nq\n", Format::TiTxt},
        {"01 02\n", Format::Unknown},
        {"\x1f\x8b\x08\x00:", Format::Unknown},
        {"hello\nworld\n", Format::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectFormat(reinterpret_cast<const std::uint8_t*>(c.head.data()), c.head.size()), c.format)
            << c.head;
    // A forced format wins over the content.
    o.format = Format::Binary;
    // All eleven characters are taken as data, the colon included, where the same text read as
    // Intel HEX holds only an end record.
    EXPECT_EQ(readImageText(":00000001FF", o).image.dataBytes(), 11u);
}

// Little and big endian, 32 and 64 bits: one PT_LOAD at a physical address
// other than its virtual one, with memsz beyond filesz, and a PT_NOTE.
std::string elfFile(bool is64, bool little)
{
    // The size of the ELF header, 64 or 52 bytes. Filling it with zeros means that header fields
    // not written below, such as the machine type, stay zero.
    std::string f(is64 ? 64 : 52, '\0');
    // Writes the low n bytes of v at an offset in the file's byte order and lengthens the file
    // with zeros where needed, so fields can be written before their header exists.
    auto put = [&](std::size_t at, std::uint64_t v, int n) {
        if (f.size() < at + static_cast<std::size_t>(n))
            f.resize(at + static_cast<std::size_t>(n));
        // Byte i of the value, counted from the lowest, goes to place i in little endian and to
        // place n - 1 - i in big endian. The two-byte value 56 becomes 38 00 or 00 38.
        for (int i = 0; i < n; ++i)
            f[at + static_cast<std::size_t>(little ? i : n - 1 - i)] = static_cast<char>(v >> (8 * i));
    };
    // After the magic number come the class (1 for 32 bits, 2 for 64), the byte order (1 little, 2
    // big) and the version. Readers need the first two before they can decode any later field.
    f[0] = 0x7f, f[1] = 'E', f[2] = 'L', f[3] = 'F', f[4] = is64 ? 2 : 1, f[5] = little ? 1 : 2, f[6] = 1;
    const std::size_t phoff = is64 ? 64 : 52, phent = is64 ? 56 : 32;
    // The data follows both program headers directly: at 52 + 2 * 32 = 116 in the 32-bit file, at
    // 64 + 2 * 56 = 176 in the 64-bit one.
    const std::size_t dataAt = phoff + 2 * phent;
    if (is64) {
        // Entry point, program header offset, header entry size and header count. The 64-bit entry
        // and offset are eight bytes wide, which moves the later fields to other places than in
        // the 32-bit branch.
        put(24, 0x08000199, 8), put(32, phoff, 8), put(54, phent, 2), put(56, 2, 2);
    } else {
        put(24, 0x08000199, 4), put(28, phoff, 4), put(42, phent, 2), put(44, 2, 2);
    }
    // Both headers get the same offset, addresses and sizes and differ only in type. The note
    // comes first, so a reader that takes the first header without looking at its type counts or
    // loads the wrong one.
    for (int i = 0; i < 2; ++i) {
        const std::size_t p = phoff + static_cast<std::size_t>(i) * phent;
        const std::uint32_t type = i == 0 ? 4 : 1;  // PT_NOTE, then PT_LOAD
        put(p, type, 4);
        if (is64) {
            // File offset, virtual address, physical address, file size 4 and memory size 16. The
            // offset starts at p + 8 because the 64-bit layout puts the flags at p + 4.
            put(p + 8, dataAt, 8), put(p + 16, 0x20000000, 8), put(p + 24, 0x08000000, 8), put(p + 32, 4, 8),
                put(p + 40, 16, 8);
        } else {
            // The same five values in the 32-bit layout, where the offset follows the type
            // directly and the flags come after the sizes.
            put(p + 4, dataAt, 4), put(p + 8, 0x20000000, 4), put(p + 12, 0x08000000, 4), put(p + 16, 4, 4),
                put(p + 20, 16, 4);
        }
    }
    // The last field written ends eight bytes before the end of its header in both layouts, so the
    // file must be filled up to dataAt before the four data bytes are appended.
    f.resize(dataAt);
    f += "\xde\xad\xbe\xef";
    return f;
}

TEST(ImageRead, ElfLoadSegmentsAtPhysicalAddresses)
{
    // The class and the byte order vary independently, which gives four files that must all read
    // to the same image.
    for (bool is64 : {false, true})
        for (bool little : {true, false}) {
            const ReadResult r = readImageText(elfFile(is64, little));
            ASSERT_TRUE(r.usable()) << is64 << little << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
            EXPECT_EQ(r.format, Format::Elf);
            ASSERT_EQ(r.image.segmentCount(), 1u);
            // This is the physical address, where the bytes lie in flash; the virtual address
            // 0x20000000 must not show up.
            EXPECT_EQ(r.image.segment(0).start, 0x08000000u);
            // Just the four bytes stored in the file. The other 12 of the memory size are zeroed
            // at run time and are not image data.
            EXPECT_EQ(bytesOf(r.image, 0), "\xde\xad\xbe\xef");
            EXPECT_EQ(r.image.entry, 0x08000199u);
            EXPECT_EQ(r.recordCounts[0], 1u);
        }
}

struct FaultCase {
    // Also the last part of the test's name, through the lambda at the end of the suite. It must
    // therefore be unique in the list and hold only letters, digits and underscores, as gtest
    // demands.
    const char* name;
    const char* text;
    const char* diagnostic;
    // Needed where the content alone does not name the format: the data-before-address case has no
    // '@' line at all, so it asks for TI-TXT.
    Format format = Format::Unknown;  // Unknown: found from the content
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FaultCase.
// Without it a failing case would be printed as the raw bytes of the struct, pointers included.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageReadFault : public testing::TestWithParam<FaultCase> {};

// Each fault gives its one line, and the image is not usable.
TEST_P(ImageReadFault, OneLineWithLineNumberAndReason)
{
    ReadOptions o;
    o.format = GetParam().format;
    const ReadResult r = readImageText(GetParam().text, o);
    EXPECT_FALSE(r.usable());
    EXPECT_EQ(r.errors, 1u);
    ASSERT_FALSE(r.diagnostics.empty());
    // Only the first diagnostic is compared, so a note that follows the error, as for a text
    // without an end record, does not fail the case.
    EXPECT_EQ(r.diagnostics.front().text, GetParam().diagnostic);
}

// The texts pin exact numbers, so a change of wording or counting in the reader must be made here
// too. A byte count of 0x05 needs 2 * (1 + 2 + 1 + 5 + 1) = 20 hex digits, the colon not counted.
// Columns start at 1 with the colon itself, which puts the 'G' in column 15. In the overflow case
// the upper half 0xFFFF and offset 0xFFFF give 0xFFFFFFFF, and the second byte has no address
// left.
INSTANTIATE_TEST_SUITE_P(
    Faults, ImageReadFault,
    testing::Values(
        FaultCase{"HexBadChecksum", ":0400000001020304F3\n:00000001FF\n",
                  "line 1: bad checksum: 0xF3 in the record, 0xF2 expected"},
        FaultCase{"HexBadLength", ":0500000001020304F2\n:00000001FF\n",
                  "line 1: bad length: byte count 0x05 needs 20 hex digits, the record has 18"},
        FaultCase{"HexNonHexCharacter", ":0400000001020G04F2\n:00000001FF\n",
                  "line 1: non-hex character 'G' in column 15"},
        FaultCase{"HexOddDigits", ":0400000001020304F\n:00000001FF\n", "line 1: bad length: odd number of hex digits"},
        FaultCase{"HexUnknownRecordType", ":0400000001020304F2\n:00000006FA\n:00000001FF\n",
                  "line 2: unknown record type 06"},
        FaultCase{"HexAddressOverflow", ":02000004FFFFFC\n:02FFFF000102FD\n:00000001FF\n",
                  "line 2: address overflow: 2 bytes at 0xFFFFFFFF pass the last address 0xFFFFFFFF"},
        FaultCase{"HexOverlapThatDiffers", ":0400000001020304F2\n:0400000001020305F1\n:00000001FF\n",
                  "line 2: overlapping data differs at 0x3: 0x04 read before, 0x05 here"},
        FaultCase{"HexNoColon", ":0400000001020304F2\n0400000001020304F2\n",
                  "line 2: a record starts with ':', this line with '0'"},
        FaultCase{"HexRecordAfterEnd", ":00000001FF\n:0400000001020304F2\n",
                  "line 2: record after the end-of-file record"},
        FaultCase{"HexWrongLengthForType", ":0400000401020304EE\n",
                  "line 1: bad length: a type 04 record holds 2 bytes, this one 4"},
        FaultCase{"SRecBadChecksum", "S1061000010203E4\n", "line 1: bad checksum: 0xE4 in the record, 0xE3 expected"},
        FaultCase{"SRecUnknownRecordType", "S1061000010203E3\nS4030000FC\n", "line 2: unknown record type S4"},
        FaultCase{"SRecAddressOverflow", "S105FFFF0102F9\n",
                  "line 1: address overflow: 2 bytes at 0xFFFF pass the last address 0xFFFF"},
        FaultCase{"SRecCountDiffers", "S1061000010203E3\nS5030002FA\n",
                  "line 2: record count 2, but 1 data records come before it"},
        FaultCase{"SRecBadLength", "S1071000010203E3\n",
                  "line 1: bad length: byte count 0x07 needs 16 hex digits, the record has 14"},
        FaultCase{"TiTxtNonHex", "@1000\n01 0x\nq\n", "line 2: non-hex character 'x' in column 5"},
        FaultCase{"TiTxtBadLength", "@1000\n01 023\nq\n", "line 2: bad length: 3 hex digits in column 4, a byte has 2"},
        FaultCase{"TiTxtDataBeforeAddress", "01 02\nq\n", "line 1: data before the first @address", Format::TiTxt},
        FaultCase{"TiTxtAddressOverflow", "@100000000\nq\n",
                  "line 1: address overflow: the address passes 0xFFFFFFFF"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(ImageRead, IdenticalOverlapIsANoteAndAccepted)
{
    const ReadResult r = readImageText(":0400000001020304F2\n:0400000001020304F2\n:00000001FF\n");
    EXPECT_TRUE(r.usable());
    EXPECT_EQ(r.notes, 1u);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_FALSE(r.diagnostics[0].error);
    EXPECT_EQ(r.diagnostics[0].text, "line 2: overlaps data read before at 0x0 with the same bytes (accepted)");
    // The repeated record adds nothing: four bytes, not eight.
    EXPECT_EQ(r.image.dataBytes(), 4u);
}

TEST(ImageRead, RecordsInAnyOrderGiveTheSameImage)
{
    // The runs arrive at 0x4, 0x100 and then 0x0, so the last one must be joined to the front of
    // the first to give the eight bytes in address order.
    const ReadResult a = readImageText(":0400040005060708DE\n:02010000AABB98\n:0400000001020304F2\n:00000001FF\n");
    ASSERT_TRUE(a.usable());
    ASSERT_EQ(a.image.segmentCount(), 2u);
    EXPECT_EQ(a.image.segment(0).start, 0u);
    EXPECT_EQ(bytesOf(a.image, 0), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(a.image.segment(1).start, 0x100u);
}

// The builder keeps no index while records come in address order; one that
// goes back turns it on. Either way the same segments and overlaps come out.
TEST(ImageRead, BuilderInOrderThenBackGivesTheSameSegments)
{
    // The bytes differ from each other, so a run placed at a wrong offset shows up in the contents
    // and not only in the sizes.
    const std::uint8_t d[] = {1, 2, 3, 4};
    ImageBuilder b;
    EXPECT_EQ(b.add(0x10, d, 2).kind, AddOutcome::Added);
    EXPECT_EQ(b.add(0x12, d + 2, 2).kind, AddOutcome::Added);  // grows the run
    EXPECT_EQ(b.add(0x20, d, 1, 1).kind, AddOutcome::Added);
    EXPECT_EQ(b.add(0x21, d, 1, 2).kind, AddOutcome::Added);              // touches, another source
    EXPECT_EQ(b.add(0x12, d + 2, 2).kind, AddOutcome::IdenticalOverlap);  // back: the index is built
    // Address 0x11 already holds 2 and d[0] is 1. The byte read first must stay, which the
    // contents of segment 1 confirm after finish.
    const AddOutcome differ = b.add(0x11, d, 1);
    EXPECT_EQ(differ.kind, AddOutcome::DifferingOverlap);
    EXPECT_EQ(differ.differsAt, 0x11u);
    EXPECT_EQ(b.add(0x0, d, 2).kind, AddOutcome::Added);
    EXPECT_EQ(b.add(0x30, d, 1).kind, AddOutcome::Added);
    const Image img = b.finish();
    ASSERT_EQ(img.segmentCount(), 4u);
    // The runs at 0x20 and 0x21 touch and come out as one segment of two bytes, although they were
    // added with different source numbers.
    const std::uint64_t starts[] = {0x0, 0x10, 0x20, 0x30}, sizes[] = {2, 4, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(img.segment(i).start, starts[i]);
        EXPECT_EQ(img.segment(i).size, sizes[i]);
    }
    EXPECT_EQ(bytesOf(img, 1), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(bytesOf(img, 2), std::string("\x01\x01", 2));
    // A builder is empty after finish and starts in order again.
    EXPECT_EQ(b.add(0x5, d, 1).kind, AddOutcome::Added);
    // 0x5 lies below the addresses added before finish, and the first segment starts there, so
    // nothing of the earlier image is left.
    EXPECT_EQ(b.finish().segment(0).start, 0x5u);
}

TEST(ImageRead, FourGibibyteSpanWithLittleData)
{
    // Two bytes at 0 and two at the very top of the 32-bit space.
    const ReadResult r = readImageText(":020000000102FB\n:02000004FFFFFC\n:02FFFE000304FA\n:00000001FF\n");
    ASSERT_TRUE(r.usable()) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    ASSERT_EQ(r.image.segmentCount(), 2u);
    EXPECT_EQ(r.image.lowest(), 0u);
    // The highest address is that of the last byte itself, not one past it; one past would be
    // 0x100000000 and no longer fit 32 bits.
    EXPECT_EQ(r.image.highest(), 0xFFFFFFFFu);
    EXPECT_EQ(r.image.dataBytes(), 4u);
}

TEST(ImageRead, MoreThanTheDataLimitIsRefusedWhole)
{
    // An ELF whose one PT_LOAD claims 300 MiB: refused before any byte is read.
    std::string f = elfFile(false, true);
    // The ELF header, the first program header and the offset of the file size within the second:
    // byte 100 of the file.
    const std::size_t ph = 52 + 32 + 16;  // the second header's p_filesz
    const std::uint32_t big = 300u << 20;
    std::memcpy(&f[ph], &big, 4);
    const ReadResult r = readImageText(f);
    // The file is only 120 bytes long, yet the expected status is the one for the data limit and
    // not one for a segment that runs past the end of the file.
    EXPECT_EQ(r.status, ReadResult::Status::TooMuchData);
    EXPECT_FALSE(r.usable());
    EXPECT_TRUE(r.image.empty());
}

TEST(ImageRead, MissingEndRecordIsANote)
{
    const ReadResult r = readImageText(":0400000001020304F2\n");
    EXPECT_TRUE(r.usable());
    // The text has no line number in front, since the note is about something absent and not about
    // any one line.
    EXPECT_EQ(diagnosticTexts(r), std::vector<std::string>{"no end-of-file record (type 01)"});
}

TEST(ImageRead, FilesThatCannotBeRead)
{
    // The reason must tell a missing path from one that exists but is a folder; the root folder
    // serves as one that is always there.
    EXPECT_EQ(readImageFile("/nonexistent/dir/x.hex").reason, "file not found");
    EXPECT_EQ(readImageFile("/").reason, "a folder, not a file");
}

}  // namespace
}  // namespace korvex::image

namespace korvex::image {
namespace {

// Damaged copies of sound files in every format: no crash, no read outside
// the input; what is read is either refused or a well-formed image (sorted,
// neither overlapping nor touching segments, the byte count their sum).
TEST(ImageRead, DamagedFilesNeverBreakTheReader)
{
    // The Intel HEX text sets its base with both a type 04 and a type 02 record, so that edits
    // reach both kinds of addressing. The ELF files cover both classes and both byte orders in two
    // samples.
    const std::string sound[] = {
        ":020000040800F2\n:0400000001020304F2\n:0400040005060708DE\n:02010000AABB98\n:0400000508000123CB\n"
        ":020000021000EC\n:04FFFE0001020304F5\n:00000001FF\n",
        "S00600004844521B\nS1061000010203E3\nS206123456040554\nS3060800000006EB\nS5030003F9\nS70508000101F0\n",
        "@F000\n31 40 00 03\n B2 40\n@FFFE\n00 F0\nq\n",
        elfFile(false, true),
        elfFile(true, false),
    };
    // The fixed seed makes the same damaged texts on each run, as std::mt19937 yields a defined
    // sequence, so a failing round can be repeated.
    std::mt19937 rng(0x1a6e);
    for (const std::string& base : sound)
        for (int round = 0; round < 3000; ++round) {
            std::string s = base;
            const int edits = 1 + static_cast<int>(rng() % 4);
            // The check for an empty text is needed inside the loop: a cut at position 0 or the
            // erasure of the last byte can empty it, and the next edit would then divide by zero
            // in rng() % s.size().
            for (int e = 0; e < edits && !s.empty(); ++e) {
                const std::size_t at = rng() % s.size();
                switch (rng() % 4) {
                case 0:
                    s[at] = static_cast<char>(rng());
                    break;
                case 1:
                    s.insert(at, 1, static_cast<char>(rng()));
                    break;
                case 2:
                    s.erase(at, 1);
                    break;
                default:
                    s.resize(at);
                    break;
                }
            }
            // Each damaged text is read once by detection and once by each of the four named
            // readers, so they also meet text of formats that are not theirs. Five samples, 3000
            // rounds and five reads make 75000 reads.
            for (Format f : {Format::Unknown, Format::IntelHex, Format::SRecord, Format::TiTxt, Format::Elf}) {
                ReadOptions o;
                o.format = f;
                const ReadResult r = readImageText(s, o);
                if (!r.usable())
                    continue;
                std::uint64_t sum = 0;
                for (std::size_t i = 0; i < r.image.segmentCount(); ++i) {
                    const Segment seg = r.image.segment(i);
                    ASSERT_GT(seg.size, 0u);
                    if (i > 0) {
                        // Strictly greater, because runs that touch must already have been joined
                        // into one segment.
                        ASSERT_GT(seg.start, r.image.segment(i - 1).end());
                    }
                    sum += seg.size;
                }
                ASSERT_EQ(sum, r.image.dataBytes());
            }
        }
}

}  // namespace
}  // namespace korvex::image
