/*
 * Computes the checksums of a file, or of a region of it, and writes them as a text report. One
 * routine turns the four input fields into a request: the calculation runs it on the real
 * workbench so that refusals show, while the size estimate runs it on a scratch copy so that they
 * do not. The calculation hands the request to checksumFile and turns what comes back into either
 * the full report or a single failure line chosen by its status.
 */
#include "items/filecheck/filecheck_items.h"

#include <cinttypes>
#include <optional>
#include <string>

#include "algo/filecheck/file_checksum.h"
#include "items/filecheck/filecheck_fields.h"
#include "platform/codepage.h"
#include "platform/module_dir.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

using filecheck::ChecksumReport;
using filecheck::ChecksumRequest;
using filecheck::ChecksumStatus;

// The request as the checksum code takes it, plus the unquoted path as text, which the report and
// the failure lines show.
struct Reading {
    ChecksumRequest request;
    std::u16string shownPath;
};

// Reads the four fields through `r`; nullopt after its refusal line.
std::optional<Reading> readFields(FieldReader& r, const Workbench& wb)
{
    Reading q;
    const std::optional<std::u16string> typed = r.path(Field::InputA, fields::kInputFile);
    if (!typed)
        return std::nullopt;
    q.shownPath = std::u16string(unquotedPath(*typed));
    const std::optional<std::filesystem::path> named = platform::pathFromText(q.shownPath);
    // Emptiness is tested on the unquoted text, while the refusal shows what was typed.
    if (q.shownPath.empty() || !named) {
        r.refuse(Field::InputA, fields::kInputFile, u"a usable file path", typedAsGot(*typed));
        return std::nullopt;
    }
    q.request.path = *named;
    const std::optional<std::uint64_t> offset = r.number(Field::InputB, fields::kFileOffset);
    if (!offset)
        return std::nullopt;
    q.request.offset = *offset;
    // Empty: to the end of the file.
    if (!trimBlanks(wb.field(Field::InputC)).empty()) {
        const std::optional<std::uint64_t> length = r.number(Field::InputC, fields::kFileLength);
        if (!length)
            return std::nullopt;
        // wholeRest, not length, tells an empty field from a typed one, so a typed 0 would stay a
        // length of 0 and not mean the rest of the file.
        q.request.wholeRest = false;
        q.request.length = *length;
    }
    const std::optional<std::u16string> model = r.text(Field::InputD, fields::kExtraCrcModel);
    q.request.crcModel = platform::utf16ToUtf8(trimBlanks(*model));
    return q;
}

// The same reading on a scratch copy of the fields, which appends nothing:
// for weighing the work before it runs.
std::optional<Reading> readFieldsQuietly(const Workbench& wb)
{
    // Copies just the fields readFields looks at; a field added there must be added to this list
    // too, or the estimate would miss it.
    Workbench scratch;
    for (const Field f : {Field::InputA, Field::InputB, Field::InputC, Field::InputD})
        scratch.setField(f, wb.field(f));
    FieldReader r(scratch);
    return readFields(r, scratch);
}

std::u16string systemReason(int error)
{
    return platform::utf8ToUtf16(platform::systemErrorText(error));
}

}  // namespace

// Ok gives an empty string. The switch has no default, so a compiler that warns about unhandled
// enumerators can point at a status added later.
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
        // With the length left empty, request.length carries nothing the user gave, so only the
        // offset and the file size are printed.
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
        // calcFileChecksum answers this status itself, with the field's rule, before it would get
        // here.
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
    FieldReader reader(wb);
    const std::optional<Reading> r = readFields(reader, wb);
    if (!r)
        return reader.refusal();
    // The host's answer to each progress report goes back to the checksum code, which is how a run
    // can be stopped and end as Cancelled.
    const ChecksumReport rep = filecheck::checksumFile(
        r->request, [&wb](std::uint64_t done, std::uint64_t total) { return wb.progress(done, total); });
    // The model name is looked up only during the checksum call, so this field is refused later
    // than the others, though in the same form.
    if (rep.status == ChecksumStatus::UnknownModel) {
        const std::string_view takes = fields::kExtraCrcModel.ruleEn;
        return reader.refuse(Field::InputD, fields::kExtraCrcModel, std::u16string(takes.begin(), takes.end()),
                             typedAsGot(wb.field(Field::InputD)));
    }
    if (rep.status != ChecksumStatus::Ok) {
        return refuse(wb, fileCheckFailureLine(r->shownPath, r->request, rep));
    }

    // Built in full before the one append, so the result never holds part of a report.
    std::u16string out = u"file: " + r->shownPath + u"\r\n";
    out += formatAscii("size: %" PRIu64 " bytes (0x%" PRIx64 ")\r\n", rep.fileSize, rep.fileSize);
    out += formatAscii("region: offset %" PRIu64 " (0x%" PRIx64 "), length %" PRIu64 " (0x%" PRIx64 ")\r\n", rep.offset,
                       rep.offset, rep.length, rep.length);
    for (const filecheck::ChecksumValue& v : rep.values) {
        out += widenLatin1(v.name) + u": ";
        // The CRC's width in bits is rounded up to whole hex digits, with leading zeros kept: 16
        // bits give (16 + 3) / 4 = 4 digits, and 15 bits give 4 as well.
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
    const std::optional<Reading> r = readFieldsQuietly(wb);
    if (!r)
        return 0;
    // The error_code overload does not throw for a missing file; that counts as no work here, and
    // the calculation reports the fault when it runs.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(r->request.path, ec);
    if (ec)
        return 0;
    // A reported size of 0 says nothing (the files of /proc): the data is
    // read to its end, however long that takes.
    if (size == 0)
        return kUnknownWorkSize;
    // Must come before the subtraction, which is unsigned and would wrap for an offset past the
    // end. An offset equal to the size is let through and leaves a rest of 0.
    if (r->request.offset > size)
        return 0;
    const std::uint64_t rest = size - r->request.offset;
    if (r->request.wholeRest)
        return rest;
    // Comparing with the rest avoids adding offset and length, which could overflow. For size 100
    // and offset 40 the rest is 60: a length of 60 weighs 60, a length of 61 weighs 0.
    return r->request.length <= rest ? r->request.length : 0;
}

}  // namespace korvex
