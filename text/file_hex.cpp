#include "text/file_hex.h"

#include <cinttypes>
#include <fstream>
#include <system_error>

#include "text/hex_text.h"
#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"

namespace korvex {

FileHex fileAsHex(const std::filesystem::path& path, std::uint64_t capacity)
{
    FileHex out;
    const std::u16string shown = platform::displayPath(path);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        const int e = ec ? ec.value() : ENOENT;
        out.line = (e == EACCES || e == EPERM) ? u"no permission to read: " + shown + u"\r\n"
                                               : u"file not found: " + shown + u"\r\n";
        return out;
    }
    if (std::filesystem::is_directory(st)) {
        out.line = u"a folder, not a file: " + shown + u"\r\n";
        return out;
    }
    if (!std::filesystem::is_regular_file(st)) {
        out.line = u"not a regular file: " + shown + u"\r\n";
        return out;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > capacity) {
        out.line = formatAscii("file too large for a field: %" PRIuMAX " bytes, a field takes at most %" PRIu64
                               " bytes; nothing inserted\r\n",
                               size, capacity);
        return out;
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int e = errno;
        out.line = (e == EACCES || e == EPERM) ? u"no permission to read: " + shown + u"\r\n"
                                               : u"cannot open " + shown + u": " +
                                                     platform::utf8ToUtf16(platform::systemErrorText(e)) + u"\r\n";
        return out;
    }
    // Read at most one byte past the capacity: a file that grew since its
    // size was taken is refused, not cut.
    std::string bytes(static_cast<std::size_t>(capacity) + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.bad()) {
        out.line = u"read error: " + shown + u"\r\n";
        return out;
    }
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > capacity) {
        out.line = formatAscii("file too large for a field: more than %" PRIu64 " bytes; nothing inserted\r\n",
                               capacity);
        return out;
    }
    out.text = hexRun(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "%02X");
    out.ok = true;
    return out;
}

}  // namespace korvex
