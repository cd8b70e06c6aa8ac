#include "platform/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/read_only_file.h"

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

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit)
{
    ReadOnlyFile file(path);
    if (!file.isOpen())
        return failure(refusalReason(file.refusal(), file.error()));
    if (file.size() > limit)
        return failure(overLimitReason(limit));

    // To the end of the data, whatever size was reported (the files of /proc
    // report 0), and never more than one byte past the limit: a file that
    // grows while it is read is refused, not cut.
    FileRead r;
    r.bytes.resize(static_cast<std::size_t>(file.size()) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == r.bytes.size()) {
            if (have > limit)
                return failure(overLimitReason(limit));
            r.bytes.resize(std::min(limit + 1, have * 2 + 4096));
        }
        int error = 0;
        const long long n = file.read(r.bytes.data() + have, r.bytes.size() - have, error);
        if (n < 0)
            return failure(systemReason(error));
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    if (have > limit)
        return failure(overLimitReason(limit));
    r.bytes.resize(have);
    r.ok = true;
    return r;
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
