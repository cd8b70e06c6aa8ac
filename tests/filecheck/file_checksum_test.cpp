// The file checks: every value against OpenSSL (digests) and a bit-by-bit
// CRC, on files around the chunk size and a few megabytes, regions at the
// start, middle and end, with any number of worker threads; cancelling;
// every failure line; a file's bytes as hex for a field.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

#include "algo/filecheck/file_checksum.h"
#include "algo/image/image_read.h"
#include "items/filecheck/filecheck_items.h"
#include "platform/read_file.h"
#include "support/test_support.h"
#include "text/file_hex.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using filecheck::ChecksumReport;
using filecheck::ChecksumRequest;
using filecheck::ChecksumStatus;
using filecheck::kChunkSize;
using test::hexOf;
using test::opensslDigestHex;
using test::randomBytes;
using test::u16;
using Bytes = std::vector<std::uint8_t>;

// Reflected 32-bit CRC, init and xorout all ones, one bit at a time.
std::uint32_t bitwiseCrc32(std::uint32_t reflectedPoly, const std::uint8_t* p, std::size_t n)
{
    // Zero bytes give 0, because the final inversion undoes the all-ones start. That matches the
    // 0x00000000 line expected for an empty file further down.
    std::uint32_t r = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        // Reflected form: the byte enters at the low end and bits leave from the right. When the
        // bit shifted out is 1, the polynomial is folded in.
        r ^= p[i];
        for (int k = 0; k < 8; ++k)
            r = (r >> 1) ^ ((r & 1u) ? reflectedPoly : 0u);
    }
    return r ^ 0xffffffffu;
}

// "a1b2" as the items print it: "a1 b2 ".
std::string spacedHex(const std::string& hex)
{
    std::string s;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        s += hex.substr(i, 2) + ' ';
    return s;
}

// A directory of its own for each object, removed with its contents when the object goes out of
// scope. Paths taken from it are valid only while the object lives, so tests declare it before
// using them.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvex-filecheck-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the directory, so it needs a
        // writable buffer, not the constant text of a path.
        dir_ = mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        // The error code versions are used because a destructor must not throw. Owner rights are
        // put back on the directory first, since it cannot be listed or emptied without them.
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) const
    {
        const std::filesystem::path p = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned. Writing the same name again replaces the
        // old content.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// Every value of a report against the references over bytes [off, off+len).
void expectValues(const ChecksumReport& rep, const Bytes& data, std::size_t off, std::size_t len)
{
    // A failed ASSERT leaves this helper only and the calling test goes on. The checks on status
    // and count come first because the lines below index into the values.
    ASSERT_EQ(rep.status, ChecksumStatus::Ok);
    ASSERT_EQ(rep.values.size(), 9u);
    const std::uint8_t* p = data.data() + off;
    EXPECT_EQ(rep.values[0].name, "CRC-32/ISO-HDLC");
    EXPECT_EQ(rep.values[0].crc, bitwiseCrc32(0xedb88320u, p, len));
    EXPECT_EQ(rep.values[1].name, "CRC-32C");
    EXPECT_EQ(rep.values[1].crc, bitwiseCrc32(0x82f63b78u, p, len));
    // The names are the ones OpenSSL knows, listed in the order of the report. The two CRCs occupy
    // places 0 and 1, so digest i is found at 2 + i.
    const char* names[] = {"MD5", "SHA1", "SHA256", "SHA512", "SM3", "SHA3-256", "BLAKE2B-512"};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(hexOf(rep.values[2 + i].digest), opensslDigestHex(names[i], p, len)) << names[i];
}

TEST(FileChecksum, AgreesWithOpenSslAndBitwiseCrcAroundTheChunkSize)
{
    TempDir dir;
    // The sizes sit one byte either side of a chunk, plus nothing at all and a single byte. The
    // last one is 12 chunks of 262144 bytes and 7 bytes more.
    const std::size_t sizes[] = {0, 1, kChunkSize - 1, kChunkSize, kChunkSize + 1, 3 * 1024 * 1024 + 7};
    for (std::size_t size : sizes) {
        const Bytes data = randomBytes(size, static_cast<std::uint32_t>(size));
        ChecksumRequest req;
        req.path = dir.write("f.bin", data);
        // The calling thread alone, one worker, two, and more workers than
        // algorithms all give the same values.
        for (unsigned threads : {1u, 2u, 16u}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", threads " << threads);
            // The one request is reused and only its thread count changes, so differing values for
            // the same file can come only from how the work was shared out.
            req.threads = threads;
            const ChecksumReport rep = filecheck::checksumFile(req);
            EXPECT_EQ(rep.fileSize, size);
            EXPECT_EQ(rep.length, size);
            expectValues(rep, data, 0, size);
        }
    }
}

TEST(FileChecksum, RegionsAtTheStartMiddleAndEnd)
{
    TempDir dir;
    const std::size_t size = 2 * kChunkSize + 12345;
    const Bytes data = randomBytes(size, 7);
    // With wholeRest set, the length is ignored and the region runs to the end of the file. An
    // offset equal to the file size is still valid and gives an empty region; one byte more would
    // be refused.
    struct Case {
        std::size_t offset;
        std::size_t length;
        bool wholeRest;
    } cases[] = {
        {0, kChunkSize + 3, false},           // start
        {kChunkSize - 5, kChunkSize, false},  // middle, across chunk borders
        {size - 1000, 1000, false},           // end, exactly
        {size - 999, 0, true},                // offset alone: to the end
        {size, 0, true},                      // empty region at the very end
    };
    ChecksumRequest req;
    req.path = dir.write("image.bin", data);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", length " << c.length);
        // The request is shared by all cases, so offset, length and wholeRest are all assigned
        // each time. A value left from the previous case would select another region.
        req.offset = c.offset;
        req.length = c.length;
        req.wholeRest = c.wholeRest;
        const ChecksumReport rep = filecheck::checksumFile(req);
        const std::size_t len = c.wholeRest ? size - c.offset : c.length;
        EXPECT_EQ(rep.offset, c.offset);
        EXPECT_EQ(rep.length, len);
        expectValues(rep, data, c.offset, len);
    }
}

TEST(FileChecksum, ChosenCatalogueModelComesLast)
{
    TempDir dir;
    const Bytes data = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Check values of the CRC catalogue over "123456789".
    struct Case {
        // What is asked for and what is reported can differ: "crc-32c" is matched regardless of
        // case, as an alias, and comes back under its catalogue name CRC-32/ISCSI.
        const char* asked;
        const char* name;
        int width;
        std::uint64_t check;
    } cases[] = {
        {"crc-32c", "CRC-32/ISCSI", 32, 0xe3069283u},
        {"CRC-16/MODBUS", "CRC-16/MODBUS", 16, 0x4b37u},
        {"CRC-5/USB", "CRC-5/USB", 5, 0x19u},
        {"CRC-64/XZ", "CRC-64/XZ", 64, 0x995dc9bbdf1939faull},
    };
    ChecksumRequest req;
    req.path = dir.write("check.txt", data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        req.crcModel = c.asked;
        const ChecksumReport rep = filecheck::checksumFile(req);
        ASSERT_EQ(rep.status, ChecksumStatus::Ok);
        // Nine standard values and the chosen model after them, at index 9. The first value is
        // checked as well, to show that the choice leaves the standard ones as they were.
        ASSERT_EQ(rep.values.size(), 10u);
        EXPECT_EQ(rep.values[0].crc, 0xcbf43926u);
        EXPECT_EQ(rep.values[9].name, c.name);
        EXPECT_EQ(rep.values[9].width, c.width);
        EXPECT_EQ(rep.values[9].crc, c.check);
    }

    test::Bench b;
    b.set(Field::InputA, test::u16(req.path.string()));
    b.set(Field::InputD, u"CRC-16/MODBUS");
    EXPECT_EQ(calcFileChecksum(b.wb), Outcome::Ok);
    // The item's text has to end with the last standard digest and then the chosen model. The CRC
    // is printed to the model's width, so 16 bits give four digits.
    EXPECT_TRUE(b.result().ends_with(u"BLAKE2b-512: " +
                                     test::u16(spacedHex(opensslDigestHex("BLAKE2B-512", data.data(), 9))) +
                                     u"\r\nCRC-16/MODBUS: 0x4b37\r\n"));
}

TEST(FileChecksum, ProgressCountsUpAndCancelStops)
{
    TempDir dir;
    const Bytes data = randomBytes(5 * kChunkSize + 17, 3);
    ChecksumRequest req;
    req.path = dir.write("big.bin", data);
    std::vector<std::uint64_t> seen;
    // The callback gets the bytes done and the total, and its result decides whether reading goes
    // on. Five whole chunks and 17 bytes make six calls, the first at one chunk and the last at
    // the full size.
    ChecksumReport rep = filecheck::checksumFile(req, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, data.size());
        seen.push_back(done);
        return true;
    });
    EXPECT_EQ(rep.status, ChecksumStatus::Ok);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.front(), kChunkSize);
    EXPECT_EQ(seen.back(), data.size());

    int calls = 0;
    // The first call returns true and the second false. A count of exactly 2 shows that no report
    // follows the cancelling one, and a cancelled report carries no partial values.
    rep = filecheck::checksumFile(req, [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
    EXPECT_EQ(rep.status, ChecksumStatus::Cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(rep.values.empty());
}

// A source that fails with EIO after some bytes.
class FailingSource : public filecheck::ByteSource {
public:
    explicit FailingSource(std::size_t goodBytes) : left_(goodBytes) {}
    // Follows the source's contract as used here: a positive count for bytes delivered, or -1 with
    // the error number stored. The good bytes are handed out first, so the failure arrives with
    // the read after the last of them, and a read may return less than was asked.
    long long read(std::uint8_t* out, std::size_t n, int& error) override
    {
        if (left_ == 0) {
            error = EIO;
            return -1;
        }
        const std::size_t k = std::min(n, left_);
        std::fill(out, out + k, 0x5a);
        left_ -= k;
        return static_cast<long long>(k);
    }

private:
    std::size_t left_;
};

TEST(FileChecksum, ReadErrorMidwayNamesTheByteAndTheSystemsReason)
{
    for (unsigned threads : {1u, 2u}) {
        FailingSource source(2 * kChunkSize);
        ChecksumRequest req;
        req.threads = threads;
        ChecksumReport rep;
        // The source is passed in directly, so the test fills in the region that would otherwise
        // be worked out from the file. The length of four chunks is more than the source can give,
        // which makes it run into the error.
        rep.offset = 100;
        rep.length = 4 * kChunkSize;
        filecheck::checksumSource(source, req, rep);
        EXPECT_EQ(rep.status, ChecksumStatus::ReadFailed);
        // The position is counted in the file, not in the region: offset 100 plus two chunks of
        // 262144 bytes is 524388, the number in the line below. Changing the chunk size would
        // change that text too.
        EXPECT_EQ(rep.failedAt, 100 + 2 * kChunkSize);
        EXPECT_EQ(fileCheckFailureLine(u"x.bin", req, rep),
                  u"read error at byte 524388: " + u16(std::strerror(EIO)) + u"\r\n");
    }
}

// --- the item ------------------------------------------------------------------

std::u16string pathText(const std::filesystem::path& p)
{
    return u16(p.string());
}

TEST(FileChecksumItem, PrintsPathSizeRegionAndEveryValue)
{
    TempDir dir;
    const Bytes data = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    const std::filesystem::path p = dir.write("check.txt", data);
    test::Bench b;
    // Blanks, a pair of quotation marks and a line end around the path must be stripped, because
    // the expected first line shows the bare path.
    b.set(Field::InputA, u"  \"" + pathText(p) + u"\"\r\n");
    // One number is given in hex and the other in decimal. Together they select bytes 1 to 3 of
    // the file, the text "234", and the printed region shows each number in both forms.
    b.set(Field::InputB, u"0x1");
    b.set(Field::InputC, u"3");
    b.set(Field::InputD, u"CRC-32C");
    EXPECT_EQ(calcFileChecksum(b.wb), Outcome::Ok);
    const std::uint8_t* r = data.data() + 1;
    auto spaced = spacedHex;
    char crc[64];
    std::string expected =
        "file: " + p.string() + "\r\nsize: 9 bytes (0x9)\r\nregion: offset 1 (0x1), length 3 (0x3)\r\n";
    std::snprintf(crc, sizeof crc, "CRC-32/ISO-HDLC: 0x%08x\r\n", bitwiseCrc32(0xedb88320u, r, 3));
    expected += crc;
    std::snprintf(crc, sizeof crc, "CRC-32C: 0x%08x\r\n", bitwiseCrc32(0x82f63b78u, r, 3));
    expected += crc;
    expected += "MD5: " + spaced(opensslDigestHex("MD5", r, 3)) + "\r\n";
    expected += "SHA-1: " + spaced(opensslDigestHex("SHA1", r, 3)) + "\r\n";
    expected += "SHA-256: " + spaced(opensslDigestHex("SHA256", r, 3)) + "\r\n";
    expected += "SHA-512: " + spaced(opensslDigestHex("SHA512", r, 3)) + "\r\n";
    expected += "SM3: " + spaced(opensslDigestHex("SM3", r, 3)) + "\r\n";
    expected += "SHA3-256: " + spaced(opensslDigestHex("SHA3-256", r, 3)) + "\r\n";
    expected += "BLAKE2b-512: " + spaced(opensslDigestHex("BLAKE2B-512", r, 3)) + "\r\n";
    // The chosen model is the same CRC as the second standard line, so its value appears twice,
    // the last time under the catalogue name.
    std::snprintf(crc, sizeof crc, "CRC-32/ISCSI: 0x%08x\r\n", bitwiseCrc32(0x82f63b78u, r, 3));
    expected += crc;
    EXPECT_EQ(test::u8(b.result()), expected);
    // The work size is the length of the region, 3 bytes, not the 9 bytes of the file.
    EXPECT_EQ(fileChecksumWorkSize(b.wb), 3u);
}

// A host that cancels at the first progress report.
struct CancellingHost : test::RecordingHost {
    // Returning false asks the calculation to stop, so it ends at its first report.
    bool progress(std::uint64_t, std::uint64_t) override { return false; }
};

TEST(FileChecksumItem, CancelLeavesTheFieldsAndAppendsOneLine)
{
    TempDir dir;
    const std::filesystem::path p = dir.write("big.bin", randomBytes(3 * kChunkSize, 9));
    CancellingHost host;
    Workbench wb(&host);
    wb.setField(Field::Result, u"before\r\n");
    wb.setField(Field::InputA, pathText(p));
    // A field the checksum does not use, filled so that the test can tell whether a cancelled run
    // disturbs it.
    wb.setField(Field::InputH, u"kept");
    EXPECT_EQ(calcFileChecksum(wb), Outcome::Failed);
    EXPECT_EQ(wb.field(Field::Result), u"before\r\ncalculation cancelled\r\n");
    EXPECT_EQ(wb.field(Field::InputA), pathText(p));
    EXPECT_EQ(wb.field(Field::InputH), u"kept");
}

TEST(FileChecksumItem, EachRefusalIsOneClearLine)
{
    TempDir dir;
    const std::filesystem::path p = dir.write("nine.bin", Bytes(9, 0x11));
    const std::u16string file = pathText(p);
    const std::u16string folder = pathText(dir.path());
    const std::u16string missing = pathText(dir.path() / "missing.bin");
    const std::u16string notFound = u"file not found: " + missing;
    const std::u16string notAFile = u"a folder, not a file: " + folder;
    // A request that would succeed: the nine-byte file, no region and no CRC model. Each case
    // below replaces only the fields it names, so its refusal comes from those.
    const test::FieldText base[] = {
        {Field::InputA, file}, {Field::InputB, u""}, {Field::InputC, u""}, {Field::InputD, u""}};
    // The region cases sit just past the nine bytes: offset 10 lies outside, and offset 8 with
    // length 2 would end at 10. The largest 64-bit number, 18446744073709551615, is still read as
    // a number and refused as a region, while one more is refused as not being a number.
    const test::RefusalCase cases[] = {
        {"no path", calcFileChecksum, {{Field::InputA, u""}}, u"InputA 文件 file: a file's path, got nothing"},
        {"blank path", calcFileChecksum, {{Field::InputA, u" \r\n"}}, u"InputA 文件 file: a file's path, got nothing"},
        {"missing file", calcFileChecksum, {{Field::InputA, missing}}, notFound},
        {"folder", calcFileChecksum, {{Field::InputA, folder}}, notAFile},
        {"device", calcFileChecksum, {{Field::InputA, u"/dev/null"}}, u"not a regular file: /dev/null"},
        {"offset past the end",
         calcFileChecksum,
         {{Field::InputB, u"10"}},
         u"region beyond the end of the file: offset 10, file size 9 bytes"},
        {"region past the end",
         calcFileChecksum,
         {{Field::InputB, u"0x8"}, {Field::InputC, u"2"}},
         u"region beyond the end of the file: offset 8, length 2, file size 9 bytes"},
        {"largest length",
         calcFileChecksum,
         {{Field::InputC, u"0xffffffffffffffff"}},
         u"region beyond the end of the file: offset 0, length 18446744073709551615, file size 9 bytes"},
        {"offset not a number",
         calcFileChecksum,
         {{Field::InputB, u"12a"}},
         u"InputB 偏移 offset: a number (decimal or 0x hex), got '12a'"},
        {"offset 0x alone",
         calcFileChecksum,
         {{Field::InputB, u"0x"}},
         u"InputB 偏移 offset: a number (decimal or 0x hex), got '0x'"},
        {"offset over 64 bits",
         calcFileChecksum,
         {{Field::InputB, u"18446744073709551616"}},
         u"InputB 偏移 offset: a number (decimal or 0x hex), got '18446744073709551616'"},
        {"negative length",
         calcFileChecksum,
         {{Field::InputC, u"-1"}},
         u"InputC 长度 length: a number (decimal or 0x hex), got '-1'"},
        {"unknown CRC model",
         calcFileChecksum,
         {{Field::InputD, u"CRC-99/NONE"}},
         u"InputD CRC模型 CRC model: a CRC model to compute as well, such as CRC-16/MODBUS, may be empty, got "
         u"'CRC-99/NONE'"},
    };
    test::expectRefusals(base, cases);
    // The work size is known for a readable region alone, whatever the CRC model.
    for (const test::RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.what));
        test::Bench b;
        // The base comes first and the case's own fields second, so a field set twice ends with
        // the case's text.
        for (const test::FieldText& f : base)
            b.set(f.field, f.text);
        for (const test::FieldText& f : c.fields)
            b.set(f.field, f.text);
        c.run(b.wb);
        // Both sides are truth values: the size must be 0 exactly when the refusal line does not
        // mention InputD. Only the unknown CRC model mentions it, and there the region itself is
        // readable, so its size is still reported.
        EXPECT_EQ(fileChecksumWorkSize(b.wb) == 0, c.line.find(u"InputD") == std::u16string_view::npos);
    }
}

TEST(FileChecksumItem, NoPermissionToRead)
{
#if !defined(_WIN32)
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
#endif
    TempDir dir;
    const std::filesystem::path p = dir.write("secret.bin", Bytes(4, 1));
    // Takes the rights from the file alone. The directory keeps its own, so the file can still be
    // deleted at the end.
    std::filesystem::permissions(p, std::filesystem::perms::none);
    test::Bench b;
    b.set(Field::InputA, pathText(p));
    EXPECT_EQ(calcFileChecksum(b.wb), Outcome::Failed);
    EXPECT_EQ(b.result(), u"no permission to read: " + pathText(p) + u"\r\n");
}

TEST(FileChecksumItem, FailureLinesTheFileSystemRarelyGives)
{
    // No file is read here: the report is filled by hand and only its wording is checked. The
    // position appears in the line when reading ended early and not when permission was refused.
    ChecksumRequest req;
    ChecksumReport rep;
    rep.status = ChecksumStatus::NoPermission;
    EXPECT_EQ(fileCheckFailureLine(u"/root/x", req, rep), u"no permission to read: /root/x\r\n");
    rep.status = ChecksumStatus::EndedEarly;
    rep.failedAt = 4096;
    EXPECT_EQ(fileCheckFailureLine(u"x", req, rep),
              u"file ended at byte 4096 while it was read: it changed meanwhile\r\n");
}

// --- a file as hex for a field ---------------------------------------------------

TEST(FileHex, BytesBecomeHexUpToTheCapacity)
{
    TempDir dir;
    // The digits are upper case with nothing between them, unlike the spaced lower-case form the
    // digests are printed in.
    EXPECT_EQ(fileAsHex(dir.write("a.bin", {0x00, 0xa1, 0xff})).text, u"00A1FF");
    const FileHex empty = fileAsHex(dir.write("e.bin", {}));
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, u"");

    const Bytes full = randomBytes(kFieldHexCapacity, 1);
    const FileHex atCapacity = fileAsHex(dir.write("full.bin", full));
    ASSERT_TRUE(atCapacity.ok);
    EXPECT_EQ(atCapacity.text.size(), 2 * full.size());

    // One byte over the limit refuses the whole file. The text stays empty rather than being cut
    // to the first 20000 bytes, so a field cannot receive a shortened copy unnoticed.
    Bytes over = full;
    over.push_back(0);
    const FileHex tooLarge = fileAsHex(dir.write("over.bin", over));
    EXPECT_FALSE(tooLarge.ok);
    EXPECT_EQ(tooLarge.text, u"");
    EXPECT_EQ(tooLarge.line,
              u"file too large for a field: 20001 bytes, a field takes at most 20000 bytes; nothing inserted\r\n");

    const std::u16string missing = pathText(dir.path() / "none");
    EXPECT_EQ(fileAsHex(dir.path() / "none").line, u"file not found: " + missing + u"\r\n");
    EXPECT_EQ(fileAsHex(dir.path()).line, u"a folder, not a file: " + pathText(dir.path()) + u"\r\n");
}

// --- files as they are: pipes put in a file's place, files of no reported size --

#if defined(__linux__)

// Runs `body` in a child process and expects it to end with status 0 within
// `seconds`: a child that hangs is killed and the test fails, so the suite
// itself never hangs.
void expectEndsInChild(int (*body)(const std::filesystem::path&), const std::filesystem::path& dir, int seconds)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit with the body's result as its status. A normal exit would
    // also run the test program's exit handlers and write out buffers copied from the parent a
    // second time.
    if (pid == 0)
        ::_exit(body(dir));
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // With WNOHANG the call returns 0 while the child is still running, so the loop looks again
    // every 10 milliseconds until the child ends or the deadline passes.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // The child is killed and then waited for without a limit, which collects it so that no
        // zombie remains. FAIL then returns from the function, and the checks on the exit status
        // are not reached.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "a read of a path that became a FIFO hung";
        }
        ::usleep(10 * 1000);
    }
    // The exit status has a meaning only for a child that ended by itself, so this has to be
    // checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unexpected result, see the child's output";
}

// The path "swapped" names a regular file and a FIFO by turns, replaced
// atomically (a symbolic link renamed over it) as fast as a thread can,
// while every reader of user-named files reads it. Each read must give the
// file's bytes or refuse a FIFO; a reader that looked at the name and then
// opened it blocking would sooner or later wait forever for a writer.
int readWhileSwapped(const std::filesystem::path& dir)
{
    const std::filesystem::path regular = dir / "regular.bin", fifo = dir / "fifo", swapped = dir / "swapped",
                                link = dir / "link";
    std::ofstream(regular, std::ios::binary) << "\x01\x02\x03";
    // The swapped name starts as a link to the regular file, so it exists before the first read. A
    // failed set-up returns 10, apart from 1 to 4, which tell which reader gave a wrong result.
    if (::mkfifo(fifo.c_str(), 0600) != 0 || ::symlink(regular.c_str(), swapped.c_str()) != 0)
        return 10;
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // Each turn removes any link left from a failed turn, makes a new one and renames it over
        // the swapped name. The rename replaces the old link in one step, so readers do not meet a
        // moment when the name is missing.
        for (bool toFifo = true; !stop; toFifo = !toFifo) {
            ::unlink(link.c_str());
            if (::symlink((toFifo ? fifo : regular).c_str(), link.c_str()) == 0)
                ::rename(link.c_str(), swapped.c_str());
        }
    });
    // The refusal names the path the user gave, not the FIFO that the link happens to point to.
    const std::u16string notRegular = u"not a regular file: " + u16(swapped.string()) + u"\r\n";
    int bad = 0;
    for (int i = 0; i < 20000 && bad == 0; ++i) {
        const FileHex hex = fileAsHex(swapped);
        // There are two acceptable outcomes: success with exactly the three bytes, or the one
        // refusal line. Any other text, an empty result or a partial read included, counts as bad
        // and ends the loop.
        if (hex.ok ? hex.text != u"010203" : hex.line != notRegular) {
            std::fprintf(stderr, "fileAsHex: %s\n", test::u8(hex.ok ? hex.text : hex.line).c_str());
            bad = 1;
        }
        // The three readers below run in every eighth round, up to 2500 times in all, while the
        // hex reader above runs in each round.
        if (i % 8 != 0)
            continue;
        ChecksumRequest req;
        req.path = swapped;
        const ChecksumReport rep = filecheck::checksumFile(req);
        if (rep.status != ChecksumStatus::Ok && rep.status != ChecksumStatus::NotRegular) {
            std::fprintf(stderr, "checksumFile: status %d\n", static_cast<int>(rep.status));
            bad = 2;
        }
        const platform::FileRead read = platform::readRegularFile(swapped, 100);
        // As with the hex reader, success needs the exact content and failure needs the exact
        // reason. The 100 passed to the read leaves ample room for three bytes.
        if (read.ok ? read.bytes != "\x01\x02\x03" : read.reason != "not a regular file") {
            std::fprintf(stderr, "readRegularFile: %s\n", read.reason.c_str());
            bad = 3;
        }
        // Raw bytes: the content shows no image format.
        image::ReadOptions raw;
        raw.format = image::Format::Binary;
        const image::ReadResult img = image::readImageFile(swapped, raw);
        if (img.status == image::ReadResult::Status::Ok ? img.image.dataBytes() != 3
                                                        : img.refusal != platform::OpenRefusal::NotRegular) {
            std::fprintf(stderr, "readImageFile: %s\n", img.reason.c_str());
            bad = 4;
        }
    }
    // The flag has to be set before the join, since the thread loops until it sees it. The join
    // has to come before the return, because destroying a running std::thread terminates the
    // program.
    stop = true;
    swapper.join();
    return bad;
}

TEST(FilesAsTheyAre, APathThatBecomesAFifoIsRefusedNeverWaitedOn)
{
    TempDir dir;
    // A FIFO named outright: one line, at once.
    const std::filesystem::path fifo = dir.path() / "named-fifo";
    // Nothing opens this FIFO for writing, so a plain blocking open for reading would wait without
    // end. This call runs in the test process itself, outside the time limit used for the child
    // below.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(fileAsHex(fifo).line, u"not a regular file: " + pathText(fifo) + u"\r\n");
    // And one that takes the file's place between the look and the open.
    expectEndsInChild(readWhileSwapped, dir.path(), 30);
}

// The contents of a file as a plain read to its end gives them.
Bytes readToEnd(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// /proc/version: reported as 0 bytes, the same text on every read.
const std::filesystem::path kUnsized = "/proc/version";

TEST(FilesAsTheyAre, AFileReportedAsEmptyIsReadToTheEndOfItsData)
{
    std::error_code ec;
    // The test needs a file that exists and reports 0 bytes. If the file is missing, the size call
    // sets the error code and the test is skipped as well.
    if (std::filesystem::file_size(kUnsized, ec) != 0 || ec)
        GTEST_SKIP() << "no file of /proc that reports no size";
    const Bytes data = readToEnd(kUnsized);
    // The regions below use fixed offsets, the furthest of them ending at byte 7, so the text has
    // to be longer than that.
    ASSERT_GT(data.size(), 10u);

    ChecksumRequest req;
    req.path = kUnsized;
    std::vector<std::uint64_t> seen;
    ChecksumReport rep = filecheck::checksumFile(req, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, 0u);  // not known beforehand: the bytes read are shown
        seen.push_back(done);
        return true;
    });
    // The reported size is the number of bytes actually read, not the 0 given by the file system.
    EXPECT_EQ(rep.fileSize, data.size());
    EXPECT_EQ(rep.length, data.size());
    expectValues(rep, data, 0, data.size());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), data.size());

    // Regions are found by reading as well; one past the end is refused with
    // the size the read found.
    struct Case {
        // The two refused regions miss by one byte: an offset one past the end, and a region from
        // byte 1 with the length of the whole file. An empty region exactly at the end is still
        // accepted.
        std::uint64_t offset, length;
        bool wholeRest;
        ChecksumStatus status;
    } cases[] = {
        {3, 0, true, ChecksumStatus::Ok},
        {2, 5, false, ChecksumStatus::Ok},
        {data.size(), 0, false, ChecksumStatus::Ok},
        {data.size() + 1, 0, true, ChecksumStatus::RegionBeyondEnd},
        {1, data.size(), false, ChecksumStatus::RegionBeyondEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", length " << c.length);
        req.offset = c.offset;
        req.length = c.length;
        req.wholeRest = c.wholeRest;
        rep = filecheck::checksumFile(req);
        ASSERT_EQ(rep.status, c.status);
        // The size is filled in for refused regions too, since the failure line needs it.
        EXPECT_EQ(rep.fileSize, data.size());
        if (c.status == ChecksumStatus::Ok)
            expectValues(rep, data, c.offset, c.wholeRest ? data.size() - c.offset : c.length);
    }
    req.offset = data.size() + 1;
    // The request still holds the length of the last case. With wholeRest set that length is not
    // used, and the failure line leaves it out.
    req.wholeRest = true;
    EXPECT_EQ(fileCheckFailureLine(u"/proc/version", req, filecheck::checksumFile(req)),
              formatAscii("region beyond the end of the file: offset %zu, file size %zu bytes\r\n", data.size() + 1,
                          data.size()));

    // "Insert file as hex…" and --A-bin read it all too.
    std::string hex = test::hexOf(data);
    // hexOf gives lower-case digits and a field gets upper-case ones. The cast to unsigned char is
    // what toupper requires of a plain char.
    for (char& ch : hex)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(fileAsHex(kUnsized).text, u16(hex));
}

TEST(FilesAsTheyAre, TheItemNeverShowsTheDigestsOfNothingForAFileWithContent)
{
    if (!std::filesystem::exists("/proc/self/status"))
        GTEST_SKIP() << "no /proc";
    test::Bench b;
    b.set(Field::InputA, u"/proc/self/status");
    // Read to its end, so run away from a window's thread like a large file.
    EXPECT_EQ(fileChecksumWorkSize(b.wb), kUnknownWorkSize);
    ASSERT_EQ(calcFileChecksum(b.wb), Outcome::Ok);
    const std::string out = test::u8(b.result());
    // This file's text can change from one read to the next, so no fixed digest can be expected.
    // The test looks instead for signs of an empty read: a size of 0, or the SHA-256 of no bytes.
    EXPECT_EQ(out.find("size: 0 bytes"), std::string::npos) << out;
    EXPECT_EQ(out.find(spacedHex(opensslDigestHex("SHA256", nullptr, 0))), std::string::npos) << out;
    EXPECT_NE(out.find("region: offset 0 (0x0), length "), std::string::npos) << out;

    // A file that is empty indeed still gives the values of no bytes.
    TempDir dir;
    const std::filesystem::path empty = dir.write("empty.bin", {});
    // Clears the first run's output, so the search below looks only at what the empty file
    // produces.
    b.set(Field::Result, u"");
    b.set(Field::InputA, pathText(empty));
    ASSERT_EQ(calcFileChecksum(b.wb), Outcome::Ok);
    EXPECT_TRUE(b.result().find(u"size: 0 bytes (0x0)\r\nregion: offset 0 (0x0), length 0 (0x0)\r\n"
                                u"CRC-32/ISO-HDLC: 0x00000000\r\n") != std::u16string::npos);
}

#endif  // __linux__

}  // namespace
}  // namespace korvex
