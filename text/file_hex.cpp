#include "text/file_hex.h"

#include <cinttypes>

#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "platform/read_only_file.h"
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
        return refusal(
            formatAscii("file too large for a field: more than %" PRIu64 " bytes; nothing inserted\r\n", capacity));
    FileHex out;
    out.text = hexRun(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "%02X");
    out.ok = true;
    return out;
}

}  // namespace

FileHex fileAsHex(const std::filesystem::path& path, std::uint64_t capacity)
{
    const std::u16string shown = platform::displayPath(path);
    platform::ReadOnlyFile file(path);
    if (!file.isOpen())
        return refusal(platform::refusalLine(file.refusal(), file.error(), shown) + u"\r\n");
    if (file.size() > capacity)
        return refusal(tooLargeLine(file.size(), capacity));

    // To the end of the data, whatever size was reported (files of /proc
    // report 0), but at most one byte past the capacity: a file that grew
    // since its size was taken is refused, not cut.
    std::string bytes(static_cast<std::size_t>(capacity) + 1, '\0');
    int error = 0;
    const long long have = file.read(bytes.data(), bytes.size(), error);
    if (have < 0)
        return refusal(u"read error: " + shown + u"\r\n");
    bytes.resize(static_cast<std::size_t>(have));
    return fromBytes(bytes, capacity);
}

}  // namespace korvex
