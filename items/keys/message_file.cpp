#include "items/keys/message_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "algo/keys/der_input.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "platform/codepage.h"
#include "platform/read_file.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

// The work announced for a file of unknown length.
constexpr std::uint64_t kUnknownFileWork = 1ull << 30;

}  // namespace

// A file named in InputA is read whole; a reported size of 0 says nothing
// (the files of /proc are read to their end), so it counts as long work.
std::uint64_t messageFileWorkSize(const Workbench& wb)
{
    const std::u16string a = trim(wb.field(Field::InputA));
    keys::Bytes message;
    std::error_code ec;
    if (a.empty() || a.find(u'\n') != std::u16string::npos || keys::parseLooseHex(a, message))
        return 0;
    const auto named = platform::pathFromText(a);
    if (!named)
        return 0;
    const std::filesystem::path& path = *named;
    if (!std::filesystem::is_regular_file(path, ec))
        return 0;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size == 0 ? kUnknownFileWork : static_cast<std::uint64_t>(size);
}

bool digestMessageFile(FieldReader& r, Workbench& wb, keys::RsaHash hash, keys::Bytes& digest, std::uint64_t& size)
{
    const std::u16string a = trim(wb.field(Field::InputA));
    std::error_code ec;
    const auto named = platform::pathFromText(a);
    // Text that names nothing on disk is neither; anything that is there
    // goes to the file opener, which refuses a folder, device or FIFO.
    if (!named || a.find(u'\n') != std::u16string::npos || !std::filesystem::exists(*named, ec)) {
        r.refuse(Field::InputA, fields::kMessageOrFile, u"hex or a file's path", quotedTyped(a));
        return false;
    }
    std::string error;
    const std::uint64_t work = messageFileWorkSize(wb);
    const auto goOn = [&wb, work](std::uint64_t done) { return wb.progress(std::min(done, work), work); };
    switch (keys::rsaDigestFile(hash, *named, digest, size, error, goOn)) {
    case platform::RunEnd::Done:
        return true;
    case platform::RunEnd::Cancelled:
        wb.appendRefusal(kCancelledLine);
        return false;
    case platform::RunEnd::Failed:
        break;
    }
    // The error names the file, in UTF-8.
    wb.appendRefusal(platform::utf8ToUtf16(error) + u"\r\n");
    return false;
}

}  // namespace korvex
