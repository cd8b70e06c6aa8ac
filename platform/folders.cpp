#include "platform/folders.h"

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace korvex::platform {
namespace {

#if defined(_WIN32)
constexpr wchar_t kToolFolder[] = L"Korvex";

// Windows file names compare without regard to case.
bool sameName(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}
#else
constexpr char kToolFolder[] = "korvex";

bool sameName(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return a == b;
}
#endif

#if !defined(_WIN32)
// An absolute path from the environment; a relative one is ignored, as the
// XDG base directory rules ask.
std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return std::filesystem::path(value);
}

std::filesystem::path homeDirectory()
{
    std::filesystem::path home = absoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    // No usable HOME (a service, a stripped environment): the account's own.
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir);
    return {};
}
#endif

// `path` equals `base` or lies below it; both are canonical.
bool within(const std::filesystem::path& path, const std::filesystem::path& base)
{
    if (base.empty())
        return false;
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty())
            continue;  // a trailing separator
        if (p == path.end() || !sameName(*p, *b))
            return false;
    }
    return true;
}

}  // namespace

std::filesystem::path userDataDirectory()
{
#if defined(_WIN32)
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local && *local)
        return std::filesystem::path(local) / kToolFolder;
    // No LOCALAPPDATA in the environment (a stripped one): the account's own.
    PWSTR known = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &known) == S_OK && known)
        folder = std::filesystem::path(known) / kToolFolder;
    CoTaskMemFree(known);
    return folder;
#elif defined(__APPLE__)
    const std::filesystem::path home = homeDirectory();
    if (home.empty())
        return {};
    return home / "Library" / "Application Support" / kToolFolder;
#else
    const std::filesystem::path data = absoluteFromEnvironment("XDG_DATA_HOME");
    if (!data.empty())
        return data / kToolFolder;
    const std::filesystem::path home = homeDirectory();
    if (home.empty())
        return {};
    return home / ".local" / "share" / kToolFolder;
#endif
}

bool isSystemDirectory(const std::filesystem::path& directory)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(directory, ec);
    const std::filesystem::path& p = ec ? directory : real;
    if (p.has_root_path() && p.relative_path().empty())
        return true;  // the root of a file system (or of a drive)
#if defined(_WIN32)
    for (const wchar_t* name : {L"SystemRoot", L"windir", L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        const wchar_t* value = _wgetenv(name);
        if (value && *value && within(p, std::filesystem::weakly_canonical(value, ec)))
            return true;
    }
    return false;
#else
    static constexpr std::array<std::string_view, 5> kSystem = {"/usr", "/bin", "/sbin", "/opt", "/etc"};
    for (std::string_view s : kSystem)
        if (within(p, std::filesystem::path(s)))
            return true;
#if defined(__APPLE__)
    for (std::string_view s : {"/System", "/Library", "/Applications"})
        if (within(p, std::filesystem::path(s)))
            return true;
#endif
    return false;
#endif
}

bool isWritableDirectory(const std::filesystem::path& directory)
{
    if (directory.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec))
        return false;
#if defined(_WIN32)
    // The read-only attribute says nothing about a folder's access list:
    // create a file there and let it go on close.
    static unsigned counter = 0;
    const std::wstring probe = (directory / (L".korvex-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                             std::to_wstring(++counter) + L".tmp"))
                                   .native();
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
#else
    // Creating a file needs write and search permission; a read-only file
    // system refuses even the superuser.
    return access(directory.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace korvex::platform
