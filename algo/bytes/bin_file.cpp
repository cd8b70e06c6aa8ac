#include "algo/bytes/bin_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/folders.h"
#include "platform/module_dir.h"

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

FileWriteResult failed(FileWriteStatus status, int error)
{
    return {status, std::error_code(error, std::generic_category())};
}

}  // namespace

#if defined(_WIN32)

FileWriteResult replaceFileContents(const std::filesystem::path& target, const std::uint8_t* data, std::size_t n)
{
    std::filesystem::path temp;
    std::FILE* file = nullptr;
    // "x": create exclusively, so an existing file of that name is never
    // opened and truncated.
    for (unsigned attempt = 0; attempt < 16 && !file; ++attempt) {
        temp = temporaryName(target, attempt);
        errno = 0;
        file = _wfopen(temp.c_str(), L"wbx");
        if (!file && errno != EEXIST)
            break;
    }
    if (!file)
        return failed(FileWriteStatus::CreateFailed, errno);
    errno = 0;
    const bool written = n == 0 || std::fwrite(data, 1, n, file) == n;
    const bool synced = written && std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !synced || !closed) {
        removeQuietly(temp);
        return failed(FileWriteStatus::WriteFailed, error ? error : EIO);
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        removeQuietly(temp);
        return {FileWriteStatus::CreateFailed, ec};
    }
    return {};
}

#else

FileWriteResult replaceFileContents(const std::filesystem::path& target, const std::uint8_t* data, std::size_t n)
{
    std::filesystem::path temp;
    int fd = -1;
    // O_EXCL: an existing file of that name is never opened and truncated.
    for (unsigned attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporaryName(target, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(FileWriteStatus::CreateFailed, errno);

    int error = 0;
    for (std::size_t done = 0; done < n && error == 0;) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else if (w < 0 && errno != EINTR)
            error = errno;
        else if (w == 0)
            error = EIO;
    }
    // The bytes reach the disk before the name points at them: after a
    // power cut Bin.bin is the old file or the new one, never empty.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        removeQuietly(temp);
        return failed(FileWriteStatus::WriteFailed, error);
    }
    // What fails now is putting the file in place under its name (a folder
    // of that name): the target cannot be created, as a direct create would
    // report.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        removeQuietly(temp);
        return failed(FileWriteStatus::CreateFailed, error);
    }
    // The rename itself is on disk once the folder is synced. File systems
    // that cannot sync a folder say EINVAL; their rename is as safe as it gets.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return failed(FileWriteStatus::WriteFailed, errno);
    if (::fsync(dir) != 0 && errno != EINVAL)
        error = errno;
    ::close(dir);
    if (error != 0)
        return failed(FileWriteStatus::WriteFailed, error);
    return {};
}

#endif

BinDirectory chooseBinDirectory(const std::filesystem::path& executableDirectory,
                                const std::filesystem::path& userDataDirectory)
{
    if (platform::isWritableDirectory(executableDirectory) && !platform::isSystemDirectory(executableDirectory))
        return {executableDirectory, false};
    return {userDataDirectory, true};
}

BinDirectory binFileDirectory()
{
    return chooseBinDirectory(platform::moduleDirectoryPath(), platform::userDataDirectory());
}

}  // namespace korvex::bytes
