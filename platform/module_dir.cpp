#include "platform/module_dir.h"

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__linux__)
#include <unistd.h>
#endif

#include "platform/codepage.h"

namespace korvex::platform {

// The executable's own path, read in full (no fixed-size buffer that would
// cut a long path and point at the wrong directory).
std::filesystem::path executablePath()
{
#if defined(_WIN32)
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        // A truncated result returns the full buffer size, so only a smaller count proves that the
        // path is complete; otherwise the buffer doubles and the call is repeated.
        if (n < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__APPLE__)
    std::uint32_t size = 0;
    // This call fails for lack of room, but stores the needed size in `size`.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1);
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    return std::filesystem::path(std::string(buffer.data()));
#elif defined(__linux__)
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink() cuts silently and adds no terminator, so a count equal to the buffer size may
        // be a cut path. A path of 256 bytes fills the first buffer and is read again with 512.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n)));
        buffer.resize(buffer.size() * 2);
    }
#else
    // No way known here to ask for the executable's path: unknown.
    return {};
#endif
}

std::filesystem::path moduleDirectoryPath()
{
    const std::filesystem::path::string_type full = executablePath().native();
#if defined(_WIN32)
    const auto cut = full.find_last_of(L"\\/");
#else
    const auto cut = full.find_last_of('/');
#endif
    if (cut == std::filesystem::path::string_type::npos)
        return {};
    return std::filesystem::path(full.substr(0, cut));
}

std::u16string moduleDirectory()
{
    return displayPath(moduleDirectoryPath());
}

std::u16string displayPath(const std::filesystem::path& path)
{
#if defined(_WIN32)
    // wchar_t is 16 bits wide here, so copying unit by unit loses nothing.
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
#else
    return utf8ToUtf16(path.native());
#endif
}

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
#if defined(_WIN32)
    const std::u16string wide = utf8ToUtf16(utf8);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
#else
    return std::filesystem::path(std::string(utf8));
#endif
}

}  // namespace korvex::platform
