#include "text/file_hex.h"

#include <cerrno>
#include <cinttypes>
#include <fstream>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

FileHex refusal(std::u16string line)
{
    FileHex out;
    out.line = std::move(line);
    return out;
}

std::u16string tooLargeLine(std::uintmax_t size, std::uint64_t capacity)
{
    return formatAscii("file too large for a field: %" PRIuMAX " bytes, a field takes at most %" PRIu64
                       " bytes; nothing inserted\r\n",
                       size, capacity);
}

FileHex fromBytes(const std::string& bytes, std::uint64_t capacity)
{
    if (bytes.size() > capacity)
        return refusal(formatAscii("file too large for a field: more than %" PRIu64 " bytes; nothing inserted\r\n",
                                   capacity));
    FileHex out;
    out.text = hexRun(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "%02X");
    out.ok = true;
    return out;
}

}  // namespace

FileHex fileAsHex(const std::filesystem::path& path, std::uint64_t capacity)
{
    const std::u16string shown = platform::displayPath(path);
    auto notFound = [&](int e) {
        return refusal((e == EACCES || e == EPERM) ? u"no permission to read: " + shown + u"\r\n"
                                                   : u"file not found: " + shown + u"\r\n");
    };
    auto cannotOpen = [&](int e) {
        return refusal((e == EACCES || e == EPERM) ? u"no permission to read: " + shown + u"\r\n"
                                                   : u"cannot open " + shown + u": " +
                                                         platform::utf8ToUtf16(platform::systemErrorText(e)) + u"\r\n");
    };
#if defined(_WIN32)
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st))
        return notFound(ec ? ec.value() : ENOENT);
    if (std::filesystem::is_directory(st))
        return refusal(u"a folder, not a file: " + shown + u"\r\n");
    if (!std::filesystem::is_regular_file(st))
        return refusal(u"not a regular file: " + shown + u"\r\n");
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > capacity)
        return refusal(tooLargeLine(size, capacity));
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return cannotOpen(errno);
    // At most one byte past the capacity: a file that grew since its size
    // was taken is refused, not cut.
    std::string bytes(static_cast<std::size_t>(capacity) + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.bad())
        return refusal(u"read error: " + shown + u"\r\n");
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return fromBytes(bytes, capacity);
#else
    // A look at the name first, so that a device is not even opened.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return notFound(errno);
    auto kindLine = [&](mode_t mode) -> std::u16string {
        if (S_ISDIR(mode))
            return u"a folder, not a file: " + shown + u"\r\n";
        if (!S_ISREG(mode))
            return u"not a regular file: " + shown + u"\r\n";
        return {};
    };
    if (std::u16string line = kindLine(named.st_mode); !line.empty())
        return refusal(std::move(line));
    if (static_cast<std::uintmax_t>(named.st_size) > capacity)
        return refusal(tooLargeLine(static_cast<std::uintmax_t>(named.st_size), capacity));

    // The name may stand for something else by now (a FIFO put in its
    // place): the open does not wait for a writer (O_NONBLOCK) nor take a
    // terminal (O_NOCTTY), and what counts is what was opened.
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return cannotOpen(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return refusal(u"read error: " + shown + u"\r\n");
    if (std::u16string line = kindLine(opened.st_mode); !line.empty())
        return refusal(std::move(line));
    if (static_cast<std::uintmax_t>(opened.st_size) > capacity)
        return refusal(tooLargeLine(static_cast<std::uintmax_t>(opened.st_size), capacity));

    // To the end of the data, whatever size was reported (files of /proc
    // report 0), but at most one byte past the capacity: a file that grew
    // since its size was taken is refused, not cut.
    std::string bytes(static_cast<std::size_t>(capacity) + 1, '\0');
    int error = 0;
    const long long have = platform::readFully(fd, bytes.data(), bytes.size(), error);
    if (have < 0)
        return refusal(u"read error: " + shown + u"\r\n");
    bytes.resize(static_cast<std::size_t>(have));
    return fromBytes(bytes, capacity);
#endif
}

}  // namespace korvex
