/*
 * Reads files in two ways: a whole regular file by path under a size limit, or a requested number
 * of bytes from a descriptor the caller has already opened. The descriptor reads share one loop
 * and differ only in the system call they pass to it. The whole-file read checks the kind of file
 * first and enforces the limit again while bytes arrive, since a reported size can be out of date.
 * Errors come back as a reason text or an errno value.
 */
#include "platform/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#if defined(_WIN32)
#include <fstream>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvex::platform {

std::string systemErrorText(int error)
{
    return std::generic_category().message(error);
}

namespace {

// The loop of readFully / readFullyAt: `part` reads at most `want` bytes at
// `done` bytes into the request.
template <typename Part>
long long readLoop(std::uint8_t* out, std::size_t n, int& error, Part part)
{
    std::size_t done = 0;
    while (done < n) {
        // A single read may deliver less than asked, so the rest is requested again. With n = 10
        // and a first result of 4, the next call asks for 6 bytes at out + 4.
        const long long r = part(out + done, n - done, done);
        if (r < 0) {
            // `done` has not moved, so the retry repeats the same request.
            if (errno == EINTR)
                continue;
            // `error` is written only on this path; after a successful call it still holds
            // whatever the caller put there.
            error = errno;
            return -1;
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(done);
}

#if defined(_WIN32)
// _read() returns its count as an int, so one call must stay within that range. The cap is 1 GiB,
// and readLoop() fetches the remainder: 3 GiB takes at least three rounds.
unsigned windowsChunk(std::size_t want)
{
    return static_cast<unsigned>(std::min<std::size_t>(want, std::size_t{1} << 30));
}
#endif

}  // namespace

long long readFully(int fd, void* out, std::size_t n, int& error)
{
    return readLoop(static_cast<std::uint8_t*>(out), n, error,
                    [fd](std::uint8_t* to, std::size_t want, std::size_t) -> long long {
#if defined(_WIN32)
                        return _read(fd, to, windowsChunk(want));
#else
                        return ::read(fd, to, want);
#endif
                    });
}

long long readFullyAt(int fd, std::uint64_t offset, void* out, std::size_t n, int& error)
{
    return readLoop(static_cast<std::uint8_t*>(out), n, error,
                    [fd, offset](std::uint8_t* to, std::size_t want, std::size_t done) -> long long {
#if defined(_WIN32)
                        // Every round seeks anew to the offset plus what has been read, for
                        // example 100 + 40 = 140. A failed seek returns -1 and takes the same
                        // errno path in readLoop() as a failed read.
                        if (_lseeki64(fd, static_cast<long long>(offset + done), SEEK_SET) < 0)
                            return -1;
                        return _read(fd, to, windowsChunk(want));
#else
                        return ::pread(fd, to, want, static_cast<off_t>(offset + done));
#endif
                    });
}
namespace {

// `ok` stays false and `bytes` empty, so contents read before a failure are never handed out.
FileRead failure(std::string reason)
{
    FileRead r;
    r.reason = std::move(reason);
    return r;
}

std::string systemReason(int error)
{
    return std::generic_category().message(error);
}

}  // namespace

std::string overLimitReason(std::size_t limit)
{
    std::string text = "larger than the limit of " + std::to_string(limit) + " bytes";
    // The MiB form appears only for whole multiples: 67108864 adds "(64 MiB)", while 1000000 is
    // given in bytes alone.
    if (limit % (1024 * 1024) == 0)
        text += " (" + std::to_string(limit / (1024 * 1024)) + " MiB)";
    return text;
}

namespace {

#if !defined(_WIN32)
// Why a file of this type is refused; empty for a regular file.
std::string kindReason(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "a folder, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe), not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    return "not a regular file";
}
#endif

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit)
{
#if defined(_WIN32)
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec)
        return failure(ec.message());
    if (std::filesystem::is_directory(status))
        return failure("a folder, not a regular file");
    if (!std::filesystem::is_regular_file(status))
        return failure("not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failure(systemReason(errno));
    FileRead r;
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last, short read sets the stream's fail state but still delivers gcount() bytes, so
        // they are appended before the loop condition is tested again.
        r.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (r.bytes.size() > limit)
            return failure(overLimitReason(limit));
    }
    // Reaching the end also sets the fail bit, so only bad() marks a real read error.
    if (in.bad())
        return failure("read error");
    r.ok = true;
    return r;
#else
    // Look first, so that a device or FIFO is not even opened; then check
    // the opened file again, since the name may have changed in between.
    struct stat before {};
    // stat() follows links, so a link is judged by the file it leads to.
    if (stat(path.c_str(), &before) != 0)
        return failure(systemReason(errno));
    if (std::string kind = kindReason(before.st_mode); !kind.empty())
        return failure(kind);
    if (static_cast<std::uintmax_t>(before.st_size) > limit)
        return failure(overLimitReason(limit));

    // O_NONBLOCK keeps the open from waiting for a writer if the name has become a FIFO since the
    // first check, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(systemReason(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    struct stat opened {};
    if (fstat(fd, &opened) != 0)
        return failure(systemReason(errno));
    if (std::string kind = kindReason(opened.st_mode); !kind.empty())
        return failure(kind);

    FileRead r;
    // The spare byte lets an unchanged file finish without growing the buffer: 100 bytes go into
    // 101, and the next read returns 0.
    r.bytes.resize(static_cast<std::size_t>(opened.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == r.bytes.size()) {
            if (have > limit)
                return failure(overLimitReason(limit));
            // Since `have` is at most `limit` here, the buffer always grows, and read() is never
            // asked for zero bytes, which would look like the end of the file. Stopping at limit +
            // 1 leaves one byte to prove an excess: with a limit of 1000, a full buffer of 101
            // would grow to 4298 but is held to 1001.
            r.bytes.resize(std::min(limit + 1, have * 2 + 4096));
        }
        const ssize_t n = read(fd, r.bytes.data() + have, r.bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure(systemReason(errno));
        }
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    // The check in the loop runs only when the buffer is full. A buffer sized from a larger second
    // stat can end up holding more than the limit without filling.
    if (have > limit)
        return failure(overLimitReason(limit));
    // Drops the unused tail, so that the size is the number of bytes read.
    r.bytes.resize(have);
    r.ok = true;
    return r;
#endif
}

std::optional<std::filesystem::path> pathFromText(std::u16string_view text)
{
    try {
        return std::filesystem::path(text);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace korvex::platform
