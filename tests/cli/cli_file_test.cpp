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

// Runs cliMain in process on string streams and checks the exit status and both outputs for
// commands that take files. writeFile puts the input into the test temporary directory, and each
// test removes what it wrote. Status 0 means the item did its work, 1 that the item reported a
// failure, and 2 that the command line was refused.
struct CliFileRun {
    int status;
    std::string out, err;
};

CliFileRun cli(std::vector<std::string> args)
{
    // The program name goes in before the pointers are collected; inserting it later would leave
    // argv pointing at moved strings.
    args.insert(args.begin(), "korvex-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = cliMain(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    // Binary mode keeps CR LF as written, and the temporary stream closes at the end of the
    // statement, so the file is complete before cli reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string sha256Spaced(const std::string& bytes)
{
    std::uint8_t d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
    std::string s;
    // Two digits, a space and the terminator.
    char buf[4];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%02x ", d[i]);
        s += buf;
    }
    return s;
}

TEST(CliFiles, BinOptionFeedsAFilesBytesToAnyItem)
{
    // The length is explicit because the leading zero byte would otherwise end the string at once.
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
    // One byte over the limit of 20000.
    const std::string path = writeFile("korvex_cli_big.bin", std::string(20001, 'x'));
    CliFileRun r = cli({"sha256", "--A-bin", path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "korvex-cli: --A-bin: file too large for a field: 20001 bytes, a field takes at most 20000 bytes; "
              "nothing inserted (try --help)\n");
    std::filesystem::remove(path);

    r = cli({"sha256", "--B-bin", ::testing::TempDir() + "korvex_no_such_file"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "korvex-cli: --B-bin: file not found: " + ::testing::TempDir() +
                         "korvex_no_such_file (try --help)\n");
}

TEST(CliFiles, FileChecksumByAlias)
{
    const std::string path = writeFile("korvex_cli_check.txt", "123456789");
    CliFileRun r = cli({"file-checksum", "--A", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("CRC-32/ISO-HDLC: 0xcbf43926\r\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SHA-256: " + sha256Spaced("123456789") + "\r\n"), std::string::npos) << r.out;
    // stderr is no terminal here: no progress figures.
    EXPECT_EQ(r.err, "");

    // Offset 9 is the end of the nine-byte file, so even one byte from there lies outside. The
    // options themselves are valid, hence status 1 and not 2.
    r = cli({"file-checksum", "--A", path, "--B", "9", "--C", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "region beyond the end of the file: offset 9, length 1, file size 9 bytes\r\n");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace korvex
