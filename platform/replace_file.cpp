#include "platform/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvex::platform {
namespace {

class RefusalCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "korvex.replace"; }
    std::string message(int code) const override
    {
        switch (static_cast<ReplaceRefusal>(code)) {
        case ReplaceRefusal::FifoWithoutReader:
            return "a FIFO with no reader: start the reader first";
        case ReplaceRefusal::Socket:
            return "a socket, not a file";
        case ReplaceRefusal::BlockDevice:
            return "a block device: not overwritten";
        }
        return "refused";
    }
};

std::error_code fromErrno(int e)
{
    return std::error_code(e, std::generic_category());
}

long processId()
{
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// Our temporaries are "<target name>.korvex-<pid>-<hex>.tmp": the process
// id lets a later run tell one whose writer is gone from one being written.
constexpr std::string_view kTempMark = ".korvex-";
constexpr std::string_view kTempEnd = ".tmp";

// A name beside the target that no other run uses at the same moment.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt)
{
    static unsigned counter = 0;
    const auto tick = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[96];
    std::snprintf(suffix, sizeof suffix, "%s%ld-%llx%x%x%s", kTempMark.data(), processId(), tick, ++counter, attempt,
                  kTempEnd.data());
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

#if !defined(_WIN32)
std::filesystem::path folderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The process id in one of our temporary names of `base`, or 0.
long temporaryOwner(std::string_view name, std::string_view base)
{
    if (name.size() <= base.size() + kTempMark.size() + kTempEnd.size() || !name.starts_with(base) ||
        !name.ends_with(kTempEnd))
        return 0;
    name.remove_prefix(base.size());
    if (!name.starts_with(kTempMark))
        return 0;
    name.remove_prefix(kTempMark.size());
    long pid = 0;
    std::size_t i = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000; ++i)
        pid = pid * 10 + (name[i] - '0');
    return i > 0 && i < name.size() && name[i] == '-' ? pid : 0;
}

// Removes the temporaries of `target` that runs killed before their commit
// left behind (where the file system has no unnamed files, or between the
// link and the rename): ours by name and owner, their process gone.
void removeStaleTemporaries(const std::filesystem::path& target)
{
    const std::string base = target.filename().string();
    if (base.empty())
        return;
    const std::filesystem::path folder = folderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const long pid = temporaryOwner(e->d_name, base);
        if (pid <= 0 || pid == processId())
            continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;  // its writer may still be at work
        ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

// "/dev/stdout", "/dev/fd/3", "/proc/self/fd/3": the descriptor they name,
// else -1. Written through a copy of the descriptor, so output goes where
// the shell's redirection points, at its offset and with its O_APPEND.
int namedDescriptor(const std::filesystem::path& target)
{
    const std::string p = target.lexically_normal().string();
    if (p == "/dev/stdout")
        return 1;
    if (p == "/dev/stderr")
        return 2;
    for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (!p.starts_with(prefix) || p.size() == prefix.size() || p.size() > prefix.size() + 6)
            continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < p.size(); ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            fd = fd * 10 + (p[i] - '0');
        }
        return fd;
    }
    return -1;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the process: it is held back for the write, and one raised by this write
// is taken off again, so that the write fails with EPIPE instead.
ssize_t writeWithoutSigpipe(int fd, const void* p, std::size_t n)
{
    sigset_t pipeOnly, old, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t w = ::write(fd, p, n);
    const int e = errno;
    if (w < 0 && e == EPIPE && !wasPending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = e;
    return w;
}
#endif

}  // namespace

const std::error_category& replaceRefusalCategory()
{
    static const RefusalCategory category;
    return category;
}

std::error_code make_error_code(ReplaceRefusal r)
{
    return std::error_code(static_cast<int>(r), replaceRefusalCategory());
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) {
        closeFile(fd_);
        if (mode_ == Mode::Named)
            removeQuietly(temp_);
    }
}

std::error_code ReplacingFile::open(const std::filesystem::path& target)
{
    target_ = target;
#if defined(_WIN32)
    for (unsigned attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = temporaryName(target, attempt);
        fd_ = _wopen(temp_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        return fromErrno(errno);
    mode_ = Mode::Named;
    return {};
#else
    if (const int named = namedDescriptor(target); named >= 0) {
        fd_ = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0)
            return fromErrno(errno);
        struct stat st {};
        pipe_ = ::fstat(fd_, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
        mode_ = Mode::InPlace;
        return {};
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return fromErrno(EISDIR);
        if (S_ISSOCK(st.st_mode))
            return ReplaceRefusal::Socket;
        if (S_ISBLK(st.st_mode))
            return ReplaceRefusal::BlockDevice;
        // Opened without waiting: a FIFO with no reader fails at once
        // (ENXIO) instead of blocking the run forever, as a serial port
        // would wait for its carrier; the writes then wait as usual.
        const bool fifo = S_ISFIFO(st.st_mode);
        fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            return fifo && errno == ENXIO ? make_error_code(ReplaceRefusal::FifoWithoutReader) : fromErrno(errno);
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        pipe_ = fifo;
        mode_ = Mode::InPlace;
        return {};
    }
    removeStaleTemporaries(target);
    // The replacement keeps the permission bits of the file it replaces (a
    // new file gets 0666 less the umask).
    const mode_t keep = exists ? (st.st_mode & 0777) : 0;
#if defined(O_TMPFILE)
    // The link into the folder goes through /proc/self/fd (or AT_EMPTY_PATH,
    // which needs privilege): without /proc an unnamed file could not be
    // given its name, so a named temporary is used from the start.
    if (::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0) {
        fd_ = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            mode_ = Mode::Unnamed;
    }
#endif
    // Exclusive create: an existing file of that name is never opened and
    // truncated.
    for (unsigned attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = temporaryName(target, attempt);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            mode_ = Mode::Named;
        else if (errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        return fromErrno(errno);
    if (exists)
        ::fchmod(fd_, keep);
    return {};
#endif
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
        const ssize_t w =
            pipe_ ? writeWithoutSigpipe(fd_, bytes + done, n - done) : ::write(fd_, bytes + done, n - done);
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
    if (mode_ == Mode::InPlace) {
        // A device or pipe has nothing to sync or rename: what was written
        // is where it goes.
        if (closeFile(fd_) != 0 && error_ == 0 && errno != EINTR)
            error_ = errno;
        fd_ = -1;
        mode_ = Mode::Closed;
        return error_ ? failed(Stage::Write, error_) : Outcome{};
    }
    // The bytes reach the disk before the name points at them: after a
    // power cut the target is the old file or the new one.
#if defined(_WIN32)
    if (error_ == 0 && _commit(fd_) != 0)
        error_ = errno;
#else
    if (error_ == 0 && ::fsync(fd_) != 0)
        error_ = errno;
    if (mode_ == Mode::Unnamed) {
        Outcome done = error_ ? failed(Stage::Write, error_) : commitUnnamed();
        closeFile(fd_);
        fd_ = -1;
        mode_ = Mode::Closed;
        if (done.failed != Stage::Done)
            return done;
    } else
#endif
    {
        if (closeFile(fd_) != 0 && error_ == 0)
            error_ = errno;
        fd_ = -1;
        mode_ = Mode::Closed;
        if (error_ != 0) {
            removeQuietly(temp_);
            return failed(Stage::Write, error_);
        }
        // What fails now is putting the file in place under its name (a
        // folder of that name): the target cannot be created, as a direct
        // create would report.
        std::error_code ec;
        std::filesystem::rename(temp_, target_, ec);
        if (ec) {
            removeQuietly(temp_);
            return {Stage::Rename, ec};
        }
    }
#if !defined(_WIN32)
    // The rename itself is on disk once the folder is synced. File systems
    // that cannot sync a folder say EINVAL; their rename is as safe as it
    // gets, as it is where the folder cannot be opened to sync.
    const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

#if defined(_WIN32)
ReplacingFile::Outcome ReplacingFile::commitUnnamed()
{
    return {Stage::Rename, std::error_code(ENOSYS, std::generic_category())};
}
#else
// Gives the synced unnamed file its name: linked in as the target where
// there is none yet (one step, nothing left over), else linked under a
// temporary name and renamed over the target.
ReplacingFile::Outcome ReplacingFile::commitUnnamed()
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_);
    auto link = [&](const std::filesystem::path& name) {
        if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        int e = errno;
#if defined(AT_EMPTY_PATH)
        if (e == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (e == ENOENT)
            e = errno;
#endif
        return e;
    };
    // Where the link is refused (/proc hidden from the process, a policy
    // on links), the bytes are copied to a named temporary instead.
    auto copy = [&]() {
        int out = -1;
        for (unsigned attempt = 0; attempt < 16 && out < 0; ++attempt) {
            temp_ = temporaryName(target_, attempt);
            out = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (out < 0 && errno != EEXIST)
                break;
        }
        if (out < 0)
            return errno;
        struct stat mode {};
        if (::fstat(fd_, &mode) == 0)
            ::fchmod(out, mode.st_mode & 0777);
        int e = 0;
        char buffer[1 << 16];
        for (off_t at = 0; e == 0;) {
            const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                e = n < 0 ? errno : 0;
                break;
            }
            for (ssize_t done = 0; done < n && e == 0;) {
                const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
                if (w > 0)
                    done += w;
                else if (w < 0 && errno != EINTR)
                    e = errno;
            }
            at += n;
        }
        if (e == 0 && ::fsync(out) != 0)
            e = errno;
        if (::close(out) != 0 && e == 0)
            e = errno;
        if (e != 0)
            removeQuietly(temp_);
        return e;
    };
    struct stat st {};
    int e = ::lstat(target_.c_str(), &st) == 0 ? EEXIST : link(target_);
    if (e == 0)
        return {};
    if (e == EEXIST) {
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            temp_ = temporaryName(target_, attempt);
            e = link(temp_);
            if (e != EEXIST)
                break;
        }
    }
    if (e != 0)
        e = copy();
    if (e != 0)
        return {Stage::Write, std::error_code(e, std::generic_category())};
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
        removeQuietly(temp_);
        return {Stage::Rename, ec};
    }
    return {};
}
#endif

}  // namespace korvex::platform
