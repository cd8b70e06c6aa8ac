#include "platform/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvex::platform {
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

int closeFile(int fd)
{
#if defined(_WIN32)
    return _close(fd);
#else
    return ::close(fd);
#endif
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) {
        closeFile(fd_);
        removeQuietly(temp_);
    }
}

int ReplacingFile::open(const std::filesystem::path& target)
{
    target_ = target;
    // Exclusive create: an existing file of that name is never opened and
    // truncated.
    for (unsigned attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = temporaryName(target, attempt);
#if defined(_WIN32)
        fd_ = _wopen(temp_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    return fd_ < 0 ? errno : 0;
}

int ReplacingFile::write(const void* p, std::size_t n)
{
    if (fd_ < 0 && error_ == 0)
        error_ = EBADF;
    const auto* bytes = static_cast<const char*>(p);
    for (std::size_t done = 0; done < n && error_ == 0;) {
#if defined(_WIN32)
        const int w = _write(fd_, bytes + done, static_cast<unsigned>(std::min<std::size_t>(n - done, 1u << 30)));
#else
        const ssize_t w = ::write(fd_, bytes + done, n - done);
#endif
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else if (w < 0 && errno != EINTR)
            error_ = errno;
        else if (w == 0)
            error_ = EIO;
    }
    return error_;
}

ReplacingFile::Outcome ReplacingFile::commit()
{
    auto failed = [](Stage stage, int error) {
        return Outcome{stage, std::error_code(error, std::generic_category())};
    };
    if (fd_ < 0)
        return failed(Stage::Write, error_ ? error_ : EBADF);
    // The bytes reach the disk before the name points at them: after a
    // power cut the target is the old file or the new one.
#if defined(_WIN32)
    if (error_ == 0 && _commit(fd_) != 0)
        error_ = errno;
#else
    if (error_ == 0 && ::fsync(fd_) != 0)
        error_ = errno;
#endif
    if (closeFile(fd_) != 0 && error_ == 0)
        error_ = errno;
    fd_ = -1;
    if (error_ != 0) {
        removeQuietly(temp_);
        return failed(Stage::Write, error_);
    }
    // What fails now is putting the file in place under its name (a folder
    // of that name): the target cannot be created, as a direct create would
    // report.
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
        removeQuietly(temp_);
        return {Stage::Rename, ec};
    }
#if !defined(_WIN32)
    // The rename itself is on disk once the folder is synced. File systems
    // that cannot sync a folder say EINVAL; their rename is as safe as it
    // gets, as it is where the folder cannot be opened to sync.
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty())
        folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        const int r = ::fsync(dir);
        const int e = errno;
        ::close(dir);
        if (r != 0 && e != EINVAL)
            return failed(Stage::Write, e);
    }
#endif
    return {};
}

}  // namespace korvex::platform
