// Where the image items' output goes and in what form: the format from the
// output's name, an address only on inputs, devices and FIFOs written in
// place, permission bits kept, no temporary left by a killed run, LF line
// ends and 20-bit TI-TXT on request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "algo/image/image_write.h"
#include "items/image/image_items.h"
#include "platform/replace_file.h"
#include "support/test_support.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using test::u16;
using test::u8;
using namespace image;

std::string firmware(const char* name)
{
    return std::string(KORVEX_TEST_DATA_DIR) + "/../image/firmware/" + name;
}

std::string readFile(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string withoutCr(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

class ImageOutput : public testing::Test {
protected:
    void SetUp() override { dir_ = test::makeTestFolder("image-output"); }
    void TearDown() override { test::removeTestFolder(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void writeFile(const std::string& p, const std::string& bytes) const
    {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Runs an item on fresh fields.
    Outcome run(Outcome (*fn)(Workbench&), std::initializer_list<std::pair<Field, std::string>> fields)
    {
        b = std::make_unique<test::Bench>();
        for (const auto& [f, text] : fields)
            b->set(f, u16(text));
        return fn(b->wb);
    }
    std::string result() const { return u8(b->result()); }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::unique_ptr<test::Bench> b;
};

// A .bin gets binary whatever the input was, in every item that writes; a
// format field that contradicts the name is refused in one line naming both.
TEST_F(ImageOutput, TheOutputsNameGivesItsFormat)
{
    // The stamp srec_cat writes over objcopy's HEX (build.sh), as a binary.
    const std::string app = firmware("app.objcopy.hex");
    ASSERT_EQ(
        run(calcImageConvert, {{Field::InputA, firmware("app.crc32.srec_cat.hex")}, {Field::InputB, path("ref.bin")}}),
        Outcome::Ok)
        << result();
    ASSERT_EQ(run(calcImageChecksum, {{Field::InputA, app},
                                      {Field::InputB, path("app_crc.bin")},
                                      {Field::InputC, "CRC-32"},
                                      {Field::InputD, "0x08004000-0x08005FFB"},
                                      {Field::InputE, "0xFF"},
                                      {Field::InputF, "0x08005FFC"}}),
              Outcome::Ok)
        << result();
    EXPECT_NE(result().find("output: " + path("app_crc.bin") + ": binary\r\n"), std::string::npos) << result();
    EXPECT_EQ(readFile(path("app_crc.bin")), readFile(path("ref.bin")));

    // With no name to go by, image-checksum writes the input's format.
    ASSERT_EQ(run(calcImageChecksum, {{Field::InputA, app},
                                      {Field::InputB, path("app_crc.out")},
                                      {Field::InputC, "CRC-32"},
                                      {Field::InputF, "0x08006000"}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(path("app_crc.out")).rfind(":0200000408", 0), 0u);

    const std::string bin = path("x.bin");
    EXPECT_EQ(run(calcImageChecksum, {{Field::InputA, app},
                                      {Field::InputB, bin},
                                      {Field::InputC, "CRC-32"},
                                      {Field::InputF, "0x08006000"},
                                      {Field::InputH, "hex"}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "InputH: the output format hex and the output's name " + bin + " (bin) disagree\r\n");
    EXPECT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, bin}, {Field::InputC, "srec"}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "InputC: the output format srec and the output's name " + bin + " (bin) disagree\r\n");
    EXPECT_EQ(run(calcImageMerge, {{Field::InputA, app}, {Field::InputE, path("x.s19")}, {Field::InputF, "bin"}}),
              Outcome::Failed);
    EXPECT_EQ(result(),
              "InputF: the output format bin and the output's name " + path("x.s19") + " (srec) disagree\r\n");
    EXPECT_FALSE(fs::exists(bin));
    EXPECT_FALSE(fs::exists(path("x.s19")));
}

// "@number" at the end of a path: an existing file of that exact name is
// that file; otherwise an input's load address, and refused on an output.
TEST_F(ImageOutput, AnAddressIsForInputsAndAnExistingNameIsThatFile)
{
    const std::string hex = ":020010000102EB\r\n:00000001FF\r\n";
    writeFile(path("fw@16"), hex);
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("fw@16")}}), Outcome::Ok) << result();
    EXPECT_NE(result().find("format: Intel HEX"), std::string::npos) << result();
    // The address form on that file: its bytes as a binary at 0.
    ASSERT_EQ(run(calcImageInfo, {{Field::InputA, path("fw@16") + "@0"}}), Outcome::Ok) << result();
    EXPECT_NE(result().find("format: binary"), std::string::npos) << result();
    // A file "fw" read at 0x10 as before.
    writeFile(path("fw"), "\x01\x02");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("fw") + "@0x10"}, {Field::InputB, path("fw.hex")}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(path("fw.hex")), ":020010000102EB\r\n:00000001FF\r\n");

    // An output with an address is refused, nothing written.
    const std::string out = path("out.hex") + "@0x100";
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("fw@16")}, {Field::InputB, out}}), Outcome::Failed);
    EXPECT_EQ(result(),
              "InputB: " + out + ": an address is for input files only; put a file name with @ in double quotes\r\n");
    EXPECT_FALSE(fs::exists(path("out.hex")));
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, path("fw@16")}, {Field::InputE, out}}), Outcome::Failed);
    EXPECT_EQ(result(),
              "InputE: " + out + ": an address is for input files only; put a file name with @ in double quotes\r\n");
    // In double quotes, or existing, such a name is the output.
    ASSERT_EQ(run(calcImageConvert,
                  {{Field::InputA, path("fw@16")}, {Field::InputB, "\"" + out + "\""}, {Field::InputC, "hex"}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(out), hex);
    ASSERT_EQ(
        run(calcImageConvert, {{Field::InputA, path("fw") + "@0x10"}, {Field::InputB, out}, {Field::InputC, "hex"}}),
        Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(out), ":020010000102EB\r\n:00000001FF\r\n");
    EXPECT_FALSE(fs::exists(path("out.hex")));
}

// Text outputs with LF line ends when asked: the same records, byte for
// byte, as objcopy's with CR LF (the default).
TEST_F(ImageOutput, LfLineEndsOnRequest)
{
    const std::string app = firmware("app.objcopy.hex");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, path("app.hex")}, {Field::InputC, "lf"}}),
              Outcome::Ok)
        << result();
    const std::string reference = readFile(firmware("app.objcopy.hex"));
    ASSERT_NE(reference.find("\r\n"), std::string::npos);
    EXPECT_EQ(readFile(path("app.hex")), withoutCr(reference));
    ASSERT_EQ(
        run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, path("app.hex")}, {Field::InputC, "HEX, CRLF"}}),
        Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(path("app.hex")), reference);
    ASSERT_EQ(run(calcImageMerge, {{Field::InputA, firmware("boot.objcopy.hex")},
                                   {Field::InputB, firmware("app.objcopy.hex")},
                                   {Field::InputE, path("all.srec")},
                                   {Field::InputF, "srec lf"}}),
              Outcome::Ok)
        << result();
    const std::string merged = readFile(path("all.srec"));
    EXPECT_EQ(merged.find('\r'), std::string::npos);
    EXPECT_EQ(merged.rfind("S0030000FC\nS3", 0), 0u) << merged.substr(0, 40);
    EXPECT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, path("x.hex")}, {Field::InputC, "hex lf2"}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "InputC 输出格式 output format: hex, srec, titxt, bin, c, uf2 or dfu, with lf or wide; uf2 "
                        "with family=RP2040 (or a number) and not-main-flash; dfu with vid=, pid=, bcd= (0x0000 to "
                        "0xFFFF) and per-range, got 'hex lf2'\r\n");
}

// MSP430 tools read 16- and 20-bit TI-TXT addresses: a Cortex-M image at
// 0x08000000 is refused unless "wide" asks for it.
TEST_F(ImageOutput, TiTxtPastTwentyBitsOnlyWhenAsked)
{
    const std::string app = firmware("app.objcopy.hex");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, path("app.txt")}}), Outcome::Failed);
    EXPECT_NE(result().find("cannot write " + path("app.txt") + ": address 0x80" /* the image's highest */),
              std::string::npos)
        << result();
    EXPECT_NE(result().find(" is beyond the 20-bit addresses MSP430 tools read from TI-TXT (titxt wide writes it)\r\n"),
              std::string::npos)
        << result();
    EXPECT_FALSE(fs::exists(path("app.txt")));
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, path("app.txt")}, {Field::InputC, "wide"}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(path("app.txt")).rfind("@8004000\r\n", 0), 0u);

    // The last 20-bit address is written, the next refused.
    writeFile(path("top.bin"), "\xAA\xBB");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("top.bin") + "@0xFFFFE"}, {Field::InputB, path("top.txt")}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(readFile(path("top.txt")), "@FFFFE\r\nAA BB\r\nq\r\n");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, path("top.bin") + "@0xFFFFF"}, {Field::InputB, path("top.txt")}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "cannot write " + path("top.txt") +
                            ": address 0x100000 is beyond the 20-bit addresses MSP430 tools read from TI-TXT (titxt "
                            "wide writes it)\r\n");
}

// Every text format's LF form is its CR LF form without the CRs.
TEST(ImageWriteLineEnds, LfIsCrLfWithoutTheCr)
{
    ImageBuilder builder;
    const std::uint8_t data[40] = {1, 2, 3, 4, 5};
    builder.add(0x1000, data, sizeof data);
    builder.add(0x2000, data, 3);
    const Image img = builder.finish();
    for (Format f : {Format::IntelHex, Format::SRecord, Format::TiTxt, Format::CArray}) {
        WriteOptions o;
        o.format = f;
        o.entry = 0x1000;
        StringSink crlf, lf;
        ASSERT_EQ(writeImage(crlf, selectPieces(img, {}), o), "");
        o.lf = true;
        ASSERT_EQ(writeImage(lf, selectPieces(img, {}), o), "");
        EXPECT_NE(crlf.text.find("\r\n"), std::string::npos);
        EXPECT_EQ(lf.text, withoutCr(crlf.text)) << formatKey(f);
    }
}

#if !defined(_WIN32)

// A FIFO, a socket or a device is never replaced by a regular file.
TEST_F(ImageOutput, FifosSocketsAndDevicesAreWrittenInPlaceOrRefused)
{
    const std::string app = firmware("boot.objcopy.hex");
    const std::string reference = readFile(firmware("boot.objcopy.bin"));
    const std::string fifo = path("flasher.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No reader: refused at once rather than waiting for one.
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, fifo}, {Field::InputC, "hex"}}),
              Outcome::Failed);
    EXPECT_EQ(result(), "cannot write " + fifo + ": a FIFO with no reader: start the reader first\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A reader gets the records through the FIFO.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(run(calcImageConvert,
                  {{Field::InputA, app}, {Field::InputB, fifo}, {Field::InputC, "bin"}, {Field::InputE, "0x00"}}),
              Outcome::Ok)
        << result();
    std::string got(1 << 16, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    ASSERT_GT(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, reference);
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string sock = path("s");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (sock.size() < sizeof addr.sun_path) {
        sock.copy(addr.sun_path, sock.size());
        ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, sock}, {Field::InputC, "bin"}}),
                  Outcome::Failed);
        EXPECT_EQ(result(), "cannot write " + sock + ": a socket, not a file\r\n");
        ASSERT_EQ(::lstat(sock.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
    }
    ::close(s);

    // A null device of our own (where this process may make one) takes the
    // bytes and stays a device.
    const std::string null = path("null");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_EQ(run(calcImageConvert, {{Field::InputA, app}, {Field::InputB, null}, {Field::InputC, "bin"}}),
                  Outcome::Ok)
            << result();
        ASSERT_EQ(::lstat(null.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // Nothing else was made beside them.
    for (const std::string& name : entries())
        EXPECT_TRUE(name == "flasher.fifo" || name == "null" || name == "s") << name;
}

// /dev/fd/N (and so /dev/stdout) writes through that descriptor: at its
// offset, appending where it appends; a pipe's closed reader is EPIPE, not
// the end of the process.
TEST_F(ImageOutput, DescriptorNamesWriteThroughTheDescriptor)
{
    const std::string app = firmware("boot.objcopy.hex");
    const int log = ::open(path("log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(log, 0);
    ASSERT_EQ(::write(log, "head\n", 5), 5);
    const std::string name = "/dev/fd/" + std::to_string(log);
    ASSERT_EQ(run(calcImageConvert,
                  {{Field::InputA, app}, {Field::InputB, name}, {Field::InputC, "bin"}, {Field::InputE, "0x00"}}),
              Outcome::Ok)
        << result();
    ::close(log);
    EXPECT_EQ(readFile(path("log")), "head\n" + readFile(firmware("boot.objcopy.bin")));

    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]);
    ASSERT_EQ(
        run(calcImageConvert,
            {{Field::InputA, app}, {Field::InputB, "/proc/self/fd/" + std::to_string(p[1])}, {Field::InputC, "hex"}}),
        Outcome::Failed);
    ::close(p[1]);
    EXPECT_EQ(result(), "cannot write /proc/self/fd/" + std::to_string(p[1]) + ": Broken pipe\r\n");
}

// A replaced file keeps its permission bits whatever the umask.
TEST_F(ImageOutput, AReplacedFileKeepsItsPermissionBits)
{
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
        writeFile(path("app.bin"), "old");
        ASSERT_EQ(::chmod(path("app.bin").c_str(), mode), 0);
        ASSERT_EQ(run(calcImageConvert, {{Field::InputA, firmware("app.objcopy.hex")},
                                         {Field::InputB, path("app.bin")},
                                         {Field::InputE, "0x00"}}),
                  Outcome::Ok)
            << result();
        EXPECT_EQ(readFile(path("app.bin")), readFile(firmware("app.objcopy.bin")));
        struct stat st {};
        ASSERT_EQ(::stat(path("app.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
}

// A process id that no process has: a child's, once it is reaped.
pid_t deadProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A run killed before its commit leaves nothing beside the target: the new
// file has no name until it is complete, and where it had one (a file
// system without unnamed files) the next run removes it.
TEST_F(ImageOutput, AKilledRunLeavesNoTemporaryFile)
{
    writeFile(path("app.hex"), "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ReplacingFile f;
        if (f.open(path("app.hex")) || f.write("new", 3) != 0)
            ::_exit(1);
        ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(readFile(path("app.hex")), "old");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, firmware("app.objcopy.hex")}, {Field::InputB, path("app.hex")}}),
              Outcome::Ok)
        << result();
    EXPECT_EQ(entries(), std::vector<std::string>{"app.hex"});
    EXPECT_EQ(readFile(path("app.hex")), readFile(firmware("app.objcopy.hex")));
}

// Only our own temporaries of the same target whose writer has gone are
// removed: not a live run's, not another target's, not a file of the user's.
TEST_F(ImageOutput, StaleTemporariesOfTheTargetAreRemoved)
{
    const std::string dead = std::to_string(deadProcessId());
    const std::string live = std::to_string(::getppid());
    const std::vector<std::string> kept = {
        "app.bin",                                // the target
        "app.bin.korvex-" + live + "-1a2b.tmp",   // a run still at work
        "app.bin.tmp",                            // the user's
        "app.bin.korvex-x-1.tmp",                 // not our pattern
        "boot.bin.korvex-" + dead + "-1a2b.tmp",  // another target's
    };
    for (const std::string& name : kept)
        writeFile(path(name), "x");
    writeFile(path("app.bin.korvex-" + dead + "-5f.tmp"), "x");
    ASSERT_EQ(run(calcImageConvert, {{Field::InputA, firmware("app.objcopy.hex")}, {Field::InputB, path("app.bin")}}),
              Outcome::Ok)
        << result();
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

#endif

}  // namespace
}  // namespace korvex
