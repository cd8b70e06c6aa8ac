#include "items/filecheck/filecheck_items.h"

#include <cinttypes>
#include <optional>
#include <string>

#include "algo/filecheck/file_checksum.h"
#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "text/number.h"

namespace korvex {
namespace {

using filecheck::ChecksumReport;
using filecheck::ChecksumRequest;
using filecheck::ChecksumStatus;

struct Reading {
    ChecksumRequest request;
    std::u16string shownPath;
};

// Reads the four fields; on a refusal appends its line and returns nullopt.
std::optional<Reading> readFields(const Workbench& wb, Workbench* report)
{
    auto refuse = [&](std::u16string_view line) -> std::optional<Reading> {
        if (report)
            report->appendResult(line);
        return std::nullopt;
    };
    Reading r;
    r.shownPath = std::u16string(unquotedPath(wb.field(Field::InputA)));
    if (r.shownPath.empty())
        return refuse(u"InputA: no file path\r\n");
    const std::optional<std::filesystem::path> named = platform::pathFromText(r.shownPath);
    if (!named)
        return refuse(u"InputA: not a usable file path\r\n");
    r.request.path = *named;
    if (!trimBlanks(wb.field(Field::InputB)).empty()) {
        const auto offset = parseUnsigned(wb.field(Field::InputB));
        if (!offset)
            return refuse(u"InputB: offset must be hex with 0x or decimal\r\n");
        r.request.offset = *offset;
    }
    if (!trimBlanks(wb.field(Field::InputC)).empty()) {
        const auto length = parseUnsigned(wb.field(Field::InputC));
        if (!length)
            return refuse(u"InputC: length must be hex with 0x or decimal\r\n");
        r.request.wholeRest = false;
        r.request.length = *length;
    }
    r.request.crcModel = platform::utf16ToUtf8(trimBlanks(wb.field(Field::InputD)));
    return r;
}

std::u16string systemReason(int error)
{
    return platform::utf8ToUtf16(platform::systemErrorText(error));
}

}  // namespace

std::u16string fileCheckFailureLine(std::u16string_view shown, const ChecksumRequest& request,
                                    const ChecksumReport& rep)
{
    const std::u16string path(shown);
    switch (rep.status) {
    case ChecksumStatus::NotFound:
        return platform::refusalLine(platform::OpenRefusal::NotFound, rep.error, path) + u"\r\n";
    case ChecksumStatus::IsFolder:
        return platform::refusalLine(platform::OpenRefusal::Folder, rep.error, path) + u"\r\n";
    case ChecksumStatus::NotRegular:
        return platform::refusalLine(platform::OpenRefusal::NotRegular, rep.error, path) + u"\r\n";
    case ChecksumStatus::NoPermission:
        return platform::refusalLine(platform::OpenRefusal::NoPermission, rep.error, path) + u"\r\n";
    case ChecksumStatus::OpenFailed:
        return platform::refusalLine(platform::OpenRefusal::Failed, rep.error, path) + u"\r\n";
    case ChecksumStatus::RegionBeyondEnd:
        if (request.wholeRest)
            return formatAscii("region beyond the end of the file: offset %" PRIu64 ", file size %" PRIu64 " bytes\r\n",
                               rep.offset, rep.fileSize);
        return formatAscii("region beyond the end of the file: offset %" PRIu64 ", length %" PRIu64
                           ", file size %" PRIu64 " bytes\r\n",
                           rep.offset, request.length, rep.fileSize);
    case ChecksumStatus::ReadFailed:
        return formatAscii("read error at byte %" PRIu64 ": ", rep.failedAt) + systemReason(rep.error) + u"\r\n";
    case ChecksumStatus::EndedEarly:
        return formatAscii("file ended at byte %" PRIu64 " while it was read: it changed meanwhile\r\n", rep.failedAt);
    case ChecksumStatus::UnknownModel:
        return u"InputD: no CRC model named " + platform::utf8ToUtf16(request.crcModel) + u"\r\n";
    case ChecksumStatus::Cancelled:
        return std::u16string(kCancelledLine);
    case ChecksumStatus::Ok:
        break;
    }
    return u"";
}

Outcome calcFileChecksum(Workbench& wb)
{
    const std::optional<Reading> r = readFields(wb, &wb);
    if (!r)
        return Outcome::Failed;
    const ChecksumReport rep = filecheck::checksumFile(
        r->request, [&wb](std::uint64_t done, std::uint64_t total) { return wb.progress(done, total); });
    if (rep.status != ChecksumStatus::Ok) {
        return refuse(wb, fileCheckFailureLine(r->shownPath, r->request, rep));
    }

    std::u16string out = u"file: " + r->shownPath + u"\r\n";
    out += formatAscii("size: %" PRIu64 " bytes (0x%" PRIx64 ")\r\n", rep.fileSize, rep.fileSize);
    out += formatAscii("region: offset %" PRIu64 " (0x%" PRIx64 "), length %" PRIu64 " (0x%" PRIx64 ")\r\n", rep.offset,
                       rep.offset, rep.length, rep.length);
    for (const filecheck::ChecksumValue& v : rep.values) {
        out += widenLatin1(v.name) + u": ";
        if (v.isCrc)
            out += formatAscii("0x%0*" PRIx64, (v.width + 3) / 4, v.crc);
        else
            out += hexRun(v.digest, "%02x ");
        out += u"\r\n";
    }
    wb.appendResult(out);
    return Outcome::Ok;
}

std::uint64_t fileChecksumWorkSize(const Workbench& wb)
{
    const std::optional<Reading> r = readFields(wb, nullptr);
    if (!r)
        return 0;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(r->request.path, ec);
    if (ec)
        return 0;
    // A reported size of 0 says nothing (the files of /proc): the data is
    // read to its end, however long that takes.
    if (size == 0)
        return kUnknownWorkSize;
    if (r->request.offset > size)
        return 0;
    const std::uint64_t rest = size - r->request.offset;
    if (r->request.wholeRest)
        return rest;
    return r->request.length <= rest ? r->request.length : 0;
}

}  // namespace korvex
