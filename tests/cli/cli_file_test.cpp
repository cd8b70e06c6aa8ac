// korvex-cli over files: "--A-bin" puts a file's bytes into a field as hex,
// refusing files over a field's capacity; file-checksum by its alias.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_main.h"
#include "support/test_support.h"

namespace korvex {
namespace {

// Runs korvex-cli in process and compares its exit status, stdout and stderr with expected text.
// The tests write their input files to the temporary directory, pass the paths through cli(),
// which hands cliMain string streams in place of the real ones, and then check the returned run.
// Expected digests are computed separately with OpenSSL, so they don't depend on the program's own
// hashing.
struct CliFileRun {
    int status;
    std::string out, err;
};

CliFileRun cli(std::vector<std::string> args)
{
    args.insert(args.begin(), "korvex-cli");
    std::vector<const char*> argv;
    // argv borrows the characters of args, so the program name must be inserted before this loop:
    // a later insertion could move the strings and leave dangling pointers.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = cliMain(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    // Binary mode keeps "\r\n" and other bytes unchanged on Windows. The temporary stream is
    // destroyed at the end of the statement, so the file is flushed and closed before its path is
    // used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string sha256Spaced(const std::string& bytes)
{
    std::uint8_t d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
    std::string s;
    // Room for two hex digits, a space and the terminating NUL: byte 0x0a becomes "0a ". The space
    // also follows the last byte, and the expected outputs include it.
    char buf[4];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x ", d[i]);
        s += buf;
    }
    return s;
}

TEST(CliFiles, BinOptionFeedsAFilesBytesToAnyItem)
{
    // The explicit length is needed because the first byte is NUL; without it the string would be
    // empty.
    const std::string bytes("\x00\x01\xfe\xff\r\n", 6);
    const std::string path = writeFile("korvex_cli_bin.bin", bytes);
    CliFileRun r = cli({"sha256", "--A-bin", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "digest:\r\n" + sha256Spaced(bytes) + "\r\n");

    r = cli({"--json", "hex-add-space", "--H-bin", path});
    EXPECT_NE(r.out.find("\"InputH\": \"0001FEFF0D0A\""), std::string::npos) << r.out;
    std::filesystem::remove(path);
}

TEST(CliFiles, BinOptionRefusesWhatAFieldCannotTake)
{
    // One byte over the 20000-byte limit, the smallest size that must be refused.
    const std::string path = writeFile("korvex_cli_big.bin", std::string(20001, 'x'));
    CliFileRun r = cli({"sha256", "--A-bin", path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "korvex-cli: --A-bin: file too large for a field: 20001 bytes, a field takes at most 20000 bytes; "
                     "nothing inserted (try --help)\n");
    std::filesystem::remove(path);

    r = cli({"sha256", "--B-bin", ::testing::TempDir() + "korvex_no_such_file"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "korvex-cli: --B-bin: file not found: " + ::testing::TempDir() + "korvex_no_such_file (try --help)\n");
}

TEST(CliFiles, FileChecksumByAlias)
{
    // "123456789" is the customary CRC check input, for which CRC-32/ISO-HDLC gives 0xcbf43926.
    const std::string path = writeFile("korvex_cli_check.txt", "123456789");
    CliFileRun r = cli({"file-checksum", "--A", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("CRC-32/ISO-HDLC: 0xcbf43926\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SHA-256: " + sha256Spaced("123456789") + "\r\n"), std::string::npos) << r.out;
    // stderr is no terminal here: no progress figures.
    EXPECT_EQ(r.err, "");

    // The file's bytes have offsets 0 to 8, so one byte at offset 9 is the first region past the
    // end. The item reports this as its own failure: status 1, with the reason on stdout.
    r = cli({"file-checksum", "--A", path, "--B", "9", "--C", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "region beyond the end of the file: offset 9, length 1, file size 9 bytes\r\n");
    std::filesystem::remove(path);
}

// image-diff answers as cmp does: 0 equal, 1 different, 2 when an input
// cannot be compared, with the reason as the one stderr line.
TEST(CliFiles, ImageDiffExitStatusTellsDifferenceFromTrouble)
{
    const std::string a = writeFile("diff-a.bin", "ABCD");
    const std::string b = writeFile("diff-b.bin", "ABCE");
    // The first record's bytes before the checksum sum to 0x0E (04+01+02+03+04), whose two's
    // complement is 0xF2; the F3 stored here is off by one.
    const std::string bad = writeFile("diff-bad.hex", ":0400000001020304F3\n:00000001FF\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"--A", a, "--B", a}, 0, ""},
        {{"--A", a, "--B", b}, 1, "korvex-cli: image-diff: images differ: 1 range differ, 0 only in A, 0 only in B\n"},
        {{"--A", a, "--B", bad},
         2,
         "korvex-cli: image-diff: " + bad + ": line 1: bad checksum: 0xF3 in the record, 0xF2 expected\n"},
        {{"--A", a, "--B", a + ".missing"}, 2, ""},
        {{"--A", a, "--B", b, "--C", "0x10-"},
         2,
         "korvex-cli: image-diff: InputC 地址范围 address range: like 0x08000000-0x0803FFFF or 0x08000000+0x40000, "
         "got '0x10-'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"image-diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliFileRun r = cli(args);
        EXPECT_EQ(r.status, c.status) << c.args[3] << "\n" << r.out;
        // An empty err isn't an expectation of silence: with status 2 just the message prefix is
        // checked, and with status 0 stderr isn't checked.
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err);
        } else if (c.status == 2) {
            EXPECT_NE(r.err.find("korvex-cli: image-diff: "), std::string::npos) << r.err;
        }
    }
    // --json names the outcome as the exit status does.
    const CliFileRun j = cli({"--json", "image-diff", "--A", a, "--B", bad});
    EXPECT_EQ(j.status, 2);
    // The closing brace in the search text also requires outcome to be the last member of its
    // object.
    EXPECT_NE(j.out.find("\"outcome\": \"trouble\"}"), std::string::npos) << j.out;
}

}  // namespace
}  // namespace korvex
