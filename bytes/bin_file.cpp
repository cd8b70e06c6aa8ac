#include "bytes/bin_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace korvex::bytes {
namespace {

// A name beside the target that no other run uses at the same moment.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt)
{
    static unsigned counter = 0;
    const auto tick = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%llx-%x-%x.tmp", tick, ++counter, attempt);
    std::filesystem::path name = target;
    name += suffix;
    return name;
}

void removeQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

FileWriteStatus replaceFileContents(const std::filesystem::path& target, const std::uint8_t* data, std::size_t n)
{
    std::filesystem::path temp;
    std::FILE* file = nullptr;
    // "x": create exclusively, so an existing file of that name is never
    // opened and truncated.
    for (unsigned attempt = 0; attempt < 16 && !file; ++attempt) {
        temp = temporaryName(target, attempt);
        errno = 0;
#if defined(_WIN32)
        file = _wfopen(temp.c_str(), L"wbx");
#else
        file = std::fopen(temp.c_str(), "wbx");
#endif
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return FileWriteStatus::CreateFailed;

    const bool written = n == 0 || std::fwrite(data, 1, n, file) == n;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        removeQuietly(temp);
        return FileWriteStatus::WriteFailed;
    }
    // The bytes are safely on disk; what fails now is putting the file in
    // place under its name (a directory of that name, a read-only or locked
    // file): the target cannot be created, as a direct create would report.
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        removeQuietly(temp);
        return FileWriteStatus::CreateFailed;
    }
    return FileWriteStatus::Ok;
}

}  // namespace korvex::bytes
