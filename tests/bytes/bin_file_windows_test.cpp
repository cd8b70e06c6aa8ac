// "hex转bin文件" and Bin.bin's folder on Windows: beside the executable when
// that folder is writable and not under Program Files or the Windows folder,
// else %LOCALAPPDATA%\Korvex; names in any script (wide-character calls).
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "algo/bytes/bin_file.h"
#include "items/bytes/items.h"
#include "platform/folders.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"
#include "support/test_support.h"
#include "text/file_hex.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
using test::Bench;

std::wstring environment(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name)
    {
        if (const wchar_t* old = _wgetenv(name))
            old_ = old;
        _wputenv_s(name, value ? value : L"");
    }
    ~ScopedEnvironment() { _wputenv_s(name_, old_ ? old_->c_str() : L""); }

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

class WindowsBinFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               (L"korvex 固件-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                fs::path(::testing::UnitTest::GetInstance()->current_test_info()->name()).wstring());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string fileBytes(const fs::path& p) const
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

// Program Files and the Windows folder are never written, whatever the case
// of the name; a plain writable folder (with a Chinese name) is.
TEST_F(WindowsBinFileTest, FolderChoice)
{
    const fs::path data = dir_ / "data";
    const fs::path programs = environment(L"ProgramFiles");
    const fs::path windows = environment(L"SystemRoot");
    ASSERT_FALSE(programs.empty());
    ASSERT_FALSE(windows.empty());
    std::wstring shouting = (programs / "Korvex").wstring();
    CharUpperW(shouting.data());
    struct Case {
        fs::path executableDirectory;
        bool beside;
    };
    const Case cases[] = {
        {dir_, true},
        {dir_ / "absent", false},
        {{}, false},
        {programs / "Korvex", false},
        {fs::path(shouting), false},
        {windows / "System32", false},
        {windows, false},
        {fs::path(L"C:\\"), false},
    };
    for (const Case& c : cases) {
        const bytes::BinDirectory got = bytes::chooseBinDirectory(c.executableDirectory, data);
        EXPECT_EQ(got.path, c.beside ? c.executableDirectory : data) << c.executableDirectory;
        EXPECT_EQ(got.createWhenMissing, !c.beside) << c.executableDirectory;
    }
    EXPECT_TRUE(platform::isWritableDirectory(dir_));
    EXPECT_TRUE(fs::is_empty(dir_)) << "the write check leaves nothing behind";
}

TEST(WindowsBinFile, UserDataDirectory)
{
    {
        ScopedEnvironment local(L"LOCALAPPDATA", L"D:\\Users\\someone\\AppData\\Local");
        EXPECT_EQ(platform::userDataDirectory(), fs::path(L"D:\\Users\\someone\\AppData\\Local\\Korvex"));
    }
    // Without the variable, the account's own folder.
    ScopedEnvironment none(L"LOCALAPPDATA", nullptr);
    const fs::path fallback = platform::userDataDirectory();
    EXPECT_EQ(fallback.filename(), fs::path(L"Korvex"));
    EXPECT_TRUE(fallback.is_absolute()) << fallback;
}

// The item writes Bin.bin in the folder it was given, made on first use,
// and shows the path with Windows separators.
TEST_F(WindowsBinFileTest, WritesInChineseFolder)
{
    const fs::path folder = dir_ / L"数据 目录";
    Bench b;
    b.wb.setBinFolder(Workbench::BinFolder{folder, true});
    b.set(Field::InputA, u"c0 ff ee");
    EXPECT_EQ(calcHexToBinFile(b.wb), Outcome::Ok);
    const fs::path file = folder / "Bin.bin";
    EXPECT_EQ(b.result(), u"Save OK\r\n" + platform::displayPath(file) + u"\r\n");
    EXPECT_EQ(fileBytes(file), "\xc0\xff\xee");
}

// Files with Chinese names are read through the wide-character calls.
TEST_F(WindowsBinFileTest, ReadsChineseFileNames)
{
    const fs::path file = dir_ / L"固件.bin";
    std::ofstream(file, std::ios::binary) << std::string("\x01\x02\xff", 3);
    const platform::FileRead read = platform::readRegularFile(file, 16);
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(read.bytes, std::string("\x01\x02\xff", 3));
    const FileHex hex = fileAsHex(file);
    ASSERT_TRUE(hex.ok);
    EXPECT_EQ(platform::pathFromUtf8(reinterpret_cast<const char*>(file.u8string().c_str())), file);
    const platform::FileRead folder = platform::readRegularFile(dir_, 16);
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.reason, "a folder, not a file");
}

// The running test program's own folder (the build tree) is writable and no
// system folder: Bin.bin goes beside it.
TEST(WindowsBinFile, ItemUsesModuleDirectory)
{
    wchar_t own[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(platform::moduleDirectoryPath(), fs::path(std::wstring(own, n)).parent_path());
    EXPECT_EQ(bytes::binFileDirectory().path, platform::moduleDirectoryPath());
}

}  // namespace
}  // namespace korvex
#endif
