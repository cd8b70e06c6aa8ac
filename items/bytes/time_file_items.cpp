// "转UTC时间": a Beijing date and time typed as YYYY-MM-DD-HH-MM-SS to the
// seconds since 1970-01-01 00:00:00 UTC; "hex转bin文件": hex text written
// as raw bytes to Bin.bin, beside the executable or in the user's data folder.
#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "algo/bytes/bin_file.h"
#include "algo/bytes/date_time.h"
#include "items/bytes/items.h"
#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

constexpr std::size_t kMinTimeLength = 14;  // 2022-8-6-1-2-3
constexpr std::size_t kMaxTimeLength = 19;  // 2022-08-06-12-30-00
constexpr std::int32_t kTimeTextCapacity = 50;
constexpr std::uint32_t kBeijingOffset = 8 * 3600;  // UTC+8

constexpr char kBinFileName[] = "Bin.bin";

}  // namespace

Outcome calcUtcTime(Workbench& wb)
{
    const std::u16string text = trim(wb.field(Field::InputA));
    if (text.size() < kMinTimeLength || text.size() > kMaxTimeLength) {
        return refuse(wb, u"err len,14~19\r\n");
    }
    std::array<std::uint8_t, kTimeTextCapacity> ansi{};
    std::int32_t n = 0;
    UnicodeToAscii(ansi.data(), kTimeTextCapacity, text, n);
    if (n < static_cast<std::int32_t>(kMinTimeLength) || n > static_cast<std::int32_t>(kMaxTimeLength)) {
        return refuse(wb, u"err return len,14~19\r\n");
    }
    // All six fields must be read: a field the scan did not reach has no
    // value to compute with.
    std::array<std::int32_t, 6> f{};
    const std::string_view bytes(reinterpret_cast<const char*>(ansi.data()), static_cast<std::size_t>(n));
    if (scanDateTimeFields(bytes, f) < 6) {
        return refuse(wb, u"err time format,YYYY-MM-DD-HH-MM-SS\r\n");
    }
    auto low16 = [](std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xffffu); };
    const std::uint32_t t =
        dateTimeToSeconds(low16(f[0]), low16(f[1]), low16(f[2]), low16(f[3]), low16(f[4]), low16(f[5])) -
        kBeijingOffset;
    wb.appendResult(formatAscii("hex: %x\r\ndec: %d\r\n", t, static_cast<int>(static_cast<std::int32_t>(t))));
    return Outcome::Ok;
}

namespace {

// "\r\nCreate file failed!\r\n" or "\r\nWrite file failed!\r\n", then a line
// with the path and the system's reason.
void reportFailure(Workbench& wb, std::u16string_view what, const std::filesystem::path& path,
                   const std::string& reason)
{
    wb.appendResult(std::u16string(what) + platform::displayPath(path) + u": " + platform::utf8ToUtf16(reason) +
                    u"\r\n");
}

constexpr char16_t kCreateFailed[] = u"\r\nCreate file failed!\r\n";
constexpr char16_t kWriteFailed[] = u"\r\nWrite file failed!\r\n";

Outcome saveBinFile(Workbench& wb, const std::vector<std::uint8_t>& data, const bytes::BinDirectory& directory)
{
    if (directory.path.empty()) {
        // Neither the executable's folder nor a home is known: a bare name
        // would land wherever the process happens to stand.
        return refuse(wb, std::u16string(kCreateFailed) + u"Bin.bin: no folder to write it in (HOME is not set)\r\n");
    }
    // Directory, the platform's separator, the file name.
    std::filesystem::path path = directory.path;
    path += std::filesystem::path::preferred_separator;
    path += kBinFileName;
    if (directory.createWhenMissing) {
        std::error_code ec;
        std::filesystem::create_directories(directory.path, ec);
        if (ec) {
            reportFailure(wb, kCreateFailed, path, ec.message());
            return Outcome::Failed;
        }
    }
    const bytes::FileWriteResult written = bytes::replaceFileContents(path, data.data(), data.size());
    switch (written.status) {
    case bytes::FileWriteStatus::Ok:
        wb.appendResult(u"Save OK\r\n" + platform::displayPath(path) + u"\r\n");
        return Outcome::Ok;
    case bytes::FileWriteStatus::CreateFailed:
        reportFailure(wb, kCreateFailed, path, written.error.message());
        break;
    case bytes::FileWriteStatus::WriteFailed:
        reportFailure(wb, kWriteFailed, path, written.error.message());
        break;
    }
    return Outcome::Failed;
}

}  // namespace

Outcome calcHexToBinFile(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!strictHexParse(wb, data))
        return Outcome::Failed;
    return saveBinFile(wb, data, wb.binFolder() ? *wb.binFolder() : bytes::binFileDirectory());
}

}  // namespace korvex
