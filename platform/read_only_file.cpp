#include "platform/read_only_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "platform/read_file.h"

namespace korvex::platform {
namespace {

bool missing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

bool denied(int error)
{
    return error == EACCES || error == EPERM;
}

// What a failed open says of the file, from its errno alone.
OpenRefusal refusalOf(int error)
{
    return missing(error) ? OpenRefusal::NotFound : denied(error) ? OpenRefusal::NoPermission : OpenRefusal::Failed;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
{
#if defined(_WIN32)
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        error_ = errno;
        // Windows refuses to open a folder with "access denied".
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            refusal_ = OpenRefusal::Folder;
        else
            refusal_ = refusalOf(error_);
        return;
    }
    fd_ = fd;
    struct _stat64 st {};
    if (_fstat64(fd_, &st) != 0) {
        error_ = errno;
        close();
        refusal_ = OpenRefusal::Failed;
        return;
    }
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        close();
        refusal_ = (st.st_mode & _S_IFMT) == _S_IFDIR ? OpenRefusal::Folder : OpenRefusal::NotRegular;
        return;
    }
#else
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error_ = errno;
        // A socket, or a device without its driver, cannot be opened at
        // all: the name still says what it is.
        struct stat named {};
        if (!missing(error_) && !denied(error_) && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
            refusal_ = S_ISDIR(named.st_mode) ? OpenRefusal::Folder : OpenRefusal::NotRegular;
        else
            refusal_ = refusalOf(error_);
        return;
    }
    fd_ = fd;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        close();
        refusal_ = OpenRefusal::Failed;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        close();
        refusal_ = S_ISDIR(st.st_mode) ? OpenRefusal::Folder : OpenRefusal::NotRegular;
        return;
    }
    // A regular file: reads may block on slow storage as reads do.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error_ = errno;
        close();
        refusal_ = OpenRefusal::Failed;
        return;
    }
#endif
    size_ = static_cast<std::uint64_t>(st.st_size);
    refusal_ = OpenRefusal::None;
}

ReadOnlyFile::~ReadOnlyFile()
{
    close();
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), refusal_(other.refusal_), error_(other.error_)
{}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        refusal_ = other.refusal_;
        error_ = other.error_;
    }
    return *this;
}

void ReadOnlyFile::close()
{
    if (fd_ < 0)
        return;
#if defined(_WIN32)
    _close(fd_);
#else
    ::close(fd_);
#endif
    fd_ = -1;
}

long long ReadOnlyFile::read(void* out, std::size_t n, int& error)
{
    if (fd_ < 0) {
        error = EBADF;
        return -1;
    }
    return readFully(fd_, out, n, error);
}

long long ReadOnlyFile::readAt(std::uint64_t offset, void* out, std::size_t n, int& error)
{
    if (fd_ < 0) {
        error = EBADF;
        return -1;
    }
    return readFullyAt(fd_, offset, out, n, error);
}

int ReadOnlyFile::seek(std::uint64_t offset)
{
    if (fd_ < 0)
        return EBADF;
#if defined(_WIN32)
    return _lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0 ? errno : 0;
#else
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
#endif
}

std::string refusalReason(OpenRefusal refusal, int error)
{
    switch (refusal) {
    case OpenRefusal::NotFound:
        return "file not found";
    case OpenRefusal::NoPermission:
        return "no permission to read";
    case OpenRefusal::Folder:
        return "a folder, not a file";
    case OpenRefusal::NotRegular:
        return "not a regular file";
    case OpenRefusal::Failed:
        return systemErrorText(error);
    case OpenRefusal::None:
        break;
    }
    return "";
}

std::u16string refusalLine(OpenRefusal refusal, int error, std::u16string_view shownPath)
{
    const std::u16string reason = utf8ToUtf16(refusalReason(refusal, error));
    if (refusal == OpenRefusal::Failed)
        return u"cannot open " + std::u16string(shownPath) + u": " + reason;
    return reason + u": " + std::u16string(shownPath);
}

}  // namespace korvex::platform
