// "转UTC时间" against the C library's UTC conversion and its wrap-around
// cases; "hex转bin文件" on real files in a temporary directory.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "algo/bytes/bin_file.h"
#include "algo/bytes/date_time.h"
#include "items/bytes/items.h"
#include "platform/folders.h"
#include "platform/module_dir.h"
#include "support/test_support.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using test::Bench;
using test::u16;
using test::u8;

#if defined(_WIN32)
// The Microsoft C library's names for the same calls.
std::time_t timegm(std::tm* tm)
{
    return _mkgmtime(tm);
}
std::tm* gmtime_r(const std::time_t* t, std::tm* out)
{
    return gmtime_s(out, t) == 0 ? out : nullptr;
}
#endif

// Seconds since the epoch of a UTC calendar time, by the C library.
std::int64_t libraryUtc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::u16string utcLines(std::uint32_t t)
{
    return formatAscii("hex: %x\r\ndec: %d\r\n", t, static_cast<int>(static_cast<std::int32_t>(t)));
}

struct UtcCase {
    const char* name;
    const char* input;
    const char* appended;  // what follows "earlier\r\n"
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const UtcCase& c, std::ostream* os)
{
    *os << c.name;
}

class UtcItemTest : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcItemTest, ResultText)
{
    Bench b;
    b.set(Field::Result, u"earlier\r\n");
    b.set(Field::InputA, u16(GetParam().input));
    calcUtcTime(b.wb);
    EXPECT_EQ(u8(b.result()), std::string("earlier\r\n") + GetParam().appended);
}

const UtcCase kUtcCases[] = {
    {"Example", "2022-08-06-12-30-00", "hex: 62edee48\r\ndec: 1659760200\r\n"},
    {"Epoch", "1970-01-01-08-00-00", "hex: 0\r\ndec: 0\r\n"},
    {"BeforeEpoch", "1970-01-01-00-00-00", "hex: ffff8f80\r\ndec: -28800\r\n"},
    {"LeapDay", "2000-02-29-23-59-59", "hex: 38bbecff\r\ndec: 951839999\r\n"},
    {"SignBit", "2038-01-19-11-14-08", "hex: 80000000\r\ndec: -2147483648\r\n"},
    {"ShortFields", "2022-8-6-1-2-3", "hex: 62ed4d0b\r\ndec: 1659718923\r\n"},
    {"Trimmed", " \t1970-01-01-08-00-00\r\n", "hex: 0\r\ndec: 0\r\n"},
    // Each field is cut to 16 bits: year 65537 is year 1, counted as 1970.
    {"YearCutTo16Bits", "65537-1-1-8-0-0", "hex: 0\r\ndec: 0\r\n"},
    {"NegativeSecond", "1970-01-01-08-00--1", "hex: ffff\r\ndec: 65535\r\n"},
    // Month 0 and 13 count as January with one day less.
    {"MonthZero", "1971-00-01-08-00-00", "hex: 1dfe200\r\ndec: 31449600\r\n"},
    {"MonthThirteen", "1971-13-01-08-00-00", "hex: 1dfe200\r\ndec: 31449600\r\n"},
    // Earlier years count inside 1970; the leap rule is the typed year's.
    {"Year1968", "1968-03-01-08-00-00", "hex: 4f1a00\r\ndec: 5184000\r\n"},
    {"Feb30", "2001-02-30-08-00-00", "hex: 3a9ee280\r\ndec: 983491200\r\n"},
    // 2106-02-07 06:28:16 UTC is 2^32 seconds.
    {"SecondsWrap", "2106-02-07-14-28-16", "hex: 0\r\ndec: 0\r\n"},
    // 2149-06-07 is day 65536, which the 16-bit day count makes day 0.
    {"DaysWrap", "2149-06-07-08-00-00", "hex: 0\r\ndec: 0\r\n"},
    {"TooShort", "2022-08-06", "err len,14~19\r\n"},
    {"TooLong", "2022-08-06-12-30-000", "err len,14~19\r\n"},
    {"Empty", "", "err len,14~19\r\n"},
    // 19 characters, 23 bytes in code page 936.
    {"WideDigits", "２０２２-08-06-12-30-00", "err return len,14~19\r\n"},
    {"OtherSeparators", "2022/08/06 12:30:00", "err time format,YYYY-MM-DD-HH-MM-SS\r\n"},
    {"FiveFields", "2022-08-06-12-30-", "err time format,YYYY-MM-DD-HH-MM-SS\r\n"},
    {"SpaceBeforeDash", "2022 -08-06-12-30-0", "err time format,YYYY-MM-DD-HH-MM-SS\r\n"},
    {"Letters", "abcd-ef-gh-ij-kl-mn", "err time format,YYYY-MM-DD-HH-MM-SS\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UtcItemTest, ::testing::ValuesIn(kUtcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UtcTime, ZeroCodeUnitEndsTheScan)
{
    Bench b;
    b.set(Field::InputA, std::u16string(u"2022-08-06-12-30-00", 19).replace(10, 1, 1, u'\0'));
    calcUtcTime(b.wb);
    EXPECT_EQ(b.result(), u"err time format,YYYY-MM-DD-HH-MM-SS\r\n");
}

// Every day from 1970 to 2105 against the C library.
TEST(UtcTime, EveryDayAgainstLibrary)
{
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int y = 1970; y <= 2105; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= kMonthDays[m - 1] + (m == 2 && isLeapYear(static_cast<std::uint32_t>(y))); ++d)
                ASSERT_EQ(dateTimeToSeconds(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m),
                                            static_cast<std::uint16_t>(d), 23, 59, 58),
                          static_cast<std::uint32_t>(libraryUtc(y, m, d, 23, 59, 58)))
                    << y << "-" << m << "-" << d;
}

// Random typed Beijing times through the item.
TEST(UtcTime, RandomTimesThroughItem)
{
    std::mt19937 rng(1659760200);
    for (int round = 0; round < 500; ++round) {
        // Any second from 1970-01-01 to the end of 2105, UTC.
        const std::int64_t utc = static_cast<std::int64_t>(rng() % 4291747200u) + (rng() % 2);
        const std::time_t beijing = static_cast<std::time_t>(utc + 28800);
        std::tm tm{};
        gmtime_r(&beijing, &tm);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
        Bench b;
        b.set(Field::InputA, u16(text));
        calcUtcTime(b.wb);
        ASSERT_EQ(b.result(), utcLines(static_cast<std::uint32_t>(utc))) << text;
    }
}

TEST(UtcTime, ScanCountsFields)
{
    std::array<std::int32_t, 6> f{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(scanDateTimeFields("2022-08-06", f), 3);
    EXPECT_EQ(f[0], 2022);
    EXPECT_EQ(f[2], 6);
    EXPECT_EQ(f[3], 9);
    EXPECT_EQ(scanDateTimeFields(" +1- 2-\t-3-4-5-6", f), 6);
    EXPECT_EQ(f[1], 2);
    EXPECT_EQ(f[2], -3);
    EXPECT_EQ(scanDateTimeFields("", f), 0);
    EXPECT_EQ(scanDateTimeFields("4294967297-1", f), 2);
    EXPECT_EQ(f[0], 1);
}

#if !defined(_WIN32)
// POSIX folders, permissions and limits; tests/bytes/bin_file_windows_test.cpp
// holds the Windows forms.
// --- hex转bin文件 --------------------------------------------------------------

class BinFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("korvex-bin-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }

    std::vector<std::uint8_t> fileBytes(const fs::path& p) const
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::u16string saved() const { return u"Save OK\r\n" + u16((dir_ / "Bin.bin").string()) + u"\r\n"; }
    // The existing text, then the path and the system's reason.
    static std::u16string failure(const char* what, const fs::path& path, const char* reason)
    {
        return u16(std::string("\r\n") + what + "\r\n" + path.string() + ": " + reason + "\r\n");
    }
    void run(std::u16string_view text, const fs::path& directory)
    {
        b_.set(Field::InputA, text);
        b_.wb.setBinFolder(Workbench::BinFolder{directory});
        calcHexToBinFile(b_.wb);
    }

    fs::path dir_;
    Bench b_;
};

TEST_F(BinFileTest, WritesBytes)
{
    run(u"01 02 0a ff", dir_);
    EXPECT_EQ(b_.result(), saved());
    EXPECT_EQ(test::hexOf(fileBytes(dir_ / "Bin.bin")), "01020aff");
    EXPECT_EQ(entries(), std::vector<std::string>{"Bin.bin"});
}

TEST_F(BinFileTest, ReplacesExistingFile)
{
    run(u"00112233445566778899", dir_);
    run(u"AbCd", dir_);
    EXPECT_EQ(b_.result(), saved() + saved());
    EXPECT_EQ(test::hexOf(fileBytes(dir_ / "Bin.bin")), "abcd");
    EXPECT_EQ(entries(), std::vector<std::string>{"Bin.bin"});
}

// A Bin.bin that is a FIFO or a device is written into, never replaced by a
// regular file; a replaced Bin.bin keeps its permission bits.
TEST_F(BinFileTest, BinBinKeepsItsModeAndAFifoStaysAFifo)
{
    run(u"01", dir_);
    ASSERT_EQ(::chmod((dir_ / "Bin.bin").c_str(), 0600), 0);
    run(u"0203", dir_);
    EXPECT_EQ(test::hexOf(fileBytes(dir_ / "Bin.bin")), "0203");
    EXPECT_EQ(fs::status(dir_ / "Bin.bin").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    fs::remove(dir_ / "Bin.bin");
    ASSERT_EQ(::mkfifo((dir_ / "Bin.bin").c_str(), 0600), 0);
    run(u"0405", dir_);
    EXPECT_EQ(b_.result(),
              saved() + saved() +
                  failure("Create file failed!", dir_ / "Bin.bin", "a FIFO with no reader: start the reader first"));
    const int reader = ::open((dir_ / "Bin.bin").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    run(u"0607", dir_);
    unsigned char got[4] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 2);
    ::close(reader);
    EXPECT_EQ(got[0], 0x06);
    EXPECT_EQ(got[1], 0x07);
    EXPECT_TRUE(fs::is_fifo(dir_ / "Bin.bin"));
    EXPECT_EQ(entries(), std::vector<std::string>{"Bin.bin"});
}

TEST_F(BinFileTest, RefusedData)
{
    struct Case {
        const char16_t* text;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"0x0g", u"InputA第4个字符'g'不是hex\r\nerr hex data!"},
        {u"-1", u"InputA第1个字符'-'不是hex\r\nerr hex data!"},
        {u"01,2", u"error data length!"},
        {u"", u"error data length!"},
        {u"012", u"error data length!"},
    };
    for (const Case& c : cases) {
        b_.set(Field::Result, u"");
        run(c.text, dir_);
        EXPECT_EQ(b_.result(), c.result) << u8(c.text);
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(BinFileTest, MissingDirectory)
{
    run(u"01", dir_ / "absent");
    EXPECT_EQ(b_.result(), failure("Create file failed!", dir_ / "absent" / "Bin.bin", "No such file or directory"));
    EXPECT_TRUE(entries().empty());
}

TEST_F(BinFileTest, DirectoryIsAFile)
{
    std::ofstream(dir_ / "plain") << "x";
    run(u"01", dir_ / "plain");
    EXPECT_EQ(b_.result(), failure("Create file failed!", dir_ / "plain" / "Bin.bin", "Not a directory"));
    EXPECT_EQ(entries(), std::vector<std::string>{"plain"});
}

TEST_F(BinFileTest, UnwritableDirectory)
{
    run(u"0102", dir_);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    run(u"ffff", dir_);
    EXPECT_EQ(b_.result(), saved() + failure("Create file failed!", dir_ / "Bin.bin", "Permission denied"));
    EXPECT_EQ(test::hexOf(fileBytes(dir_ / "Bin.bin")), "0102");
}

// A directory named Bin.bin: the file cannot be created under that name, so
// the message is the one for a failed create. The directory stays as it was
// and no temporary file is left behind.
TEST_F(BinFileTest, BinBinIsADirectory)
{
    fs::create_directory(dir_ / "Bin.bin");
    run(u"0102", dir_);
    EXPECT_EQ(b_.result(), failure("Create file failed!", dir_ / "Bin.bin", "Is a directory"));
    EXPECT_TRUE(fs::is_directory(dir_ / "Bin.bin"));
    EXPECT_EQ(entries(), std::vector<std::string>{"Bin.bin"});
}

// A short write (the file size limit of the process) leaves the earlier
// Bin.bin whole and says so.
TEST_F(BinFileTest, ShortWriteKeepsOldFile)
{
    run(u"0102", dir_);
    const std::vector<std::uint8_t> big(4096, 0x5a);
    const std::u16string text = hexRun(big, "%02x");

    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    run(text, dir_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(b_.result(), this->saved() + failure("Write file failed!", dir_ / "Bin.bin", "File too large"));
    EXPECT_EQ(test::hexOf(fileBytes(dir_ / "Bin.bin")), "0102");
    EXPECT_EQ(entries(), std::vector<std::string>{"Bin.bin"});
}

TEST(BinFile, ReplaceFileContentsStatus)
{
    const fs::path dir = fs::temp_directory_path() / ("korvex-replace-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(bytes::replaceFileContents(dir / "f.bin", data, 3).status, bytes::FileWriteStatus::Ok);
    EXPECT_EQ(fs::file_size(dir / "f.bin"), 3u);
    const bytes::FileWriteResult missing = bytes::replaceFileContents(dir / "none" / "f.bin", data, 3);
    EXPECT_EQ(missing.status, bytes::FileWriteStatus::CreateFailed);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
    fs::remove_all(dir);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Beside the executable only when that folder is known, writable and not a
// system folder; the superuser, who may write anywhere, gets the same answer.
TEST_F(BinFileTest, FolderChoice)
{
    const fs::path data = dir_ / "data";
    std::ofstream(dir_ / "plain") << "x";
    fs::create_directory_symlink("/usr/bin", dir_ / "tools");
    struct Case {
        fs::path executableDirectory;
        bool beside;
    };
    const Case cases[] = {
        {dir_, true},
        {dir_ / "plain" / "sub", false},  // cannot exist: counts as unwritable
        {dir_ / "absent", false},
        {{}, false},  // unknown: no /proc, or no path at all
        {"/", false},
        {"/usr/bin", false},
        {"/usr/local/bin", false},
        {"/etc", false},
        {dir_ / "tools", false},  // a link into /usr/bin
    };
    for (const Case& c : cases) {
        const bytes::BinDirectory got = bytes::chooseBinDirectory(c.executableDirectory, data);
        EXPECT_EQ(got.path, c.beside ? c.executableDirectory : data) << c.executableDirectory;
        EXPECT_EQ(got.createWhenMissing, !c.beside) << c.executableDirectory;
    }
    fs::create_directory(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) {
        EXPECT_EQ(bytes::chooseBinDirectory(dir_ / "locked", data).path, data);
    }
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST(BinFile, UserDataDirectory)
{
    ScopedEnvironment home("HOME", "/home/someone");
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(platform::userDataDirectory(), fs::path("/srv/data/korvex"));
    }
    {
        ScopedEnvironment xdg("XDG_DATA_HOME", "relative/data");  // ignored, as the XDG rules say
        EXPECT_EQ(platform::userDataDirectory(), fs::path("/home/someone/.local/share/korvex"));
    }
    ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(platform::userDataDirectory(), fs::path("/home/someone/.local/share/korvex"));
}

// The item in the user's data folder, made on first use.
TEST_F(BinFileTest, WritesInDataFolder)
{
    ScopedEnvironment xdg("XDG_DATA_HOME", (dir_ / "xdg").c_str());
    const bytes::BinDirectory use = bytes::chooseBinDirectory({}, platform::userDataDirectory());
    b_.wb.setBinFolder(Workbench::BinFolder{use.path, use.createWhenMissing});
    b_.set(Field::InputA, u"c0 ff ee");
    EXPECT_EQ(calcHexToBinFile(b_.wb), Outcome::Ok);
    const fs::path file = dir_ / "xdg" / "korvex" / "Bin.bin";
    EXPECT_EQ(b_.result(), u"Save OK\r\n" + u16(file.string()) + u"\r\n");
    EXPECT_EQ(test::hexOf(fileBytes(file)), "c0ffee");
}

TEST_F(BinFileTest, DataFolderCannotBeMade)
{
    std::ofstream(dir_ / "plain") << "x";
    ScopedEnvironment xdg("XDG_DATA_HOME", (dir_ / "plain").c_str());
    const bytes::BinDirectory use = bytes::chooseBinDirectory({}, platform::userDataDirectory());
    b_.wb.setBinFolder(Workbench::BinFolder{use.path, use.createWhenMissing});
    b_.set(Field::InputA, u"01");
    EXPECT_EQ(calcHexToBinFile(b_.wb), Outcome::Failed);
    EXPECT_EQ(b_.result(), failure("Create file failed!", dir_ / "plain" / "korvex" / "Bin.bin", "Not a directory"));
}

// No executable folder and no home: nothing is written, least of all a bare
// Bin.bin in the current or the root folder.
TEST_F(BinFileTest, NoFolderAtAll)
{
    b_.wb.setBinFolder(Workbench::BinFolder{{}, true});
    b_.set(Field::InputA, u"01");
    EXPECT_EQ(calcHexToBinFile(b_.wb), Outcome::Failed);
    EXPECT_EQ(b_.result(), u"\r\nCreate file failed!\r\nBin.bin: no folder to write it in (HOME is not set)\r\n");
    EXPECT_FALSE(fs::exists("Bin.bin"));
}

// The item itself writes beside the running executable, whose folder in the
// build tree is writable and no system folder.
TEST(BinFile, ItemUsesModuleDirectory)
{
    const fs::path exeDir = fs::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(platform::moduleDirectoryPath(), fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(fs::canonical(platform::moduleDirectoryPath()), exeDir);
    EXPECT_EQ(platform::moduleDirectory(), u16(platform::moduleDirectoryPath().string()));

    const fs::path target = platform::moduleDirectoryPath() / "Bin.bin";
    std::error_code ec;
    const bool existed = fs::exists(target, ec);
    if (existed)
        GTEST_SKIP() << "a Bin.bin already lies beside the test executable";
    if (::access(platform::moduleDirectoryPath().c_str(), W_OK) != 0)
        GTEST_SKIP() << "the executable's directory is not writable";
    Bench b;
    b.set(Field::InputA, u"c0 ff ee");
    EXPECT_EQ(bytes::binFileDirectory().path, platform::moduleDirectoryPath());
    calcHexToBinFile(b.wb);
    EXPECT_EQ(b.result(), u"Save OK\r\n" + platform::moduleDirectory() + u"/Bin.bin\r\n");
    EXPECT_EQ(fs::file_size(target, ec), 3u);
    fs::remove(target, ec);
}

#endif  // !_WIN32

}  // namespace
}  // namespace korvex
