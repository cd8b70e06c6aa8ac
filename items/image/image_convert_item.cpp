// 镜像转换 (image-convert): one image into another format, cropped, filled and moved.
#include "items/image/image_items.h"

#include <cinttypes>
#include <cstdint>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_write.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"

namespace korvex {
namespace {

using namespace image_fields;

// Pieces shifted by a signed offset; false when an address would leave
// 0..2^64-1.
bool shifted(std::vector<Piece>& pieces, std::int64_t offset)
{
    // Moves the pieces in place. When one of them fails, those before it have already moved, so
    // the list must not be used after false.
    for (Piece& p : pieces) {
        if (offset < 0) {
            // Negated as unsigned because the most negative int64 has no positive counterpart;
            // this way it gives 2^63 without overflow.
            const std::uint64_t down = 0 - static_cast<std::uint64_t>(offset);
            if (p.start < down)
                return false;
            p.start -= down;
        } else {
            const std::uint64_t up = static_cast<std::uint64_t>(offset);
            // Tests the piece's last byte, not the address after it, so data may end exactly at
            // the top. Eight bytes at UINT64_MAX - 15 end at UINT64_MAX - 8 and may move up by 8,
            // not by 9. A size of 0 would break the sum.
            if (p.start + p.size - 1 > UINT64_MAX - up)
                return false;
            p.start += up;
        }
    }
    return true;
}

}  // namespace

// Write options are gathered in two stages: those from the fields before the image is loaded, so
// that bad input is refused early, and the entry, header and array name afterwards.
Outcome calcImageConvert(Workbench& wb)
{
    Report rep(wb);
    FieldReader& reader = rep.fields();
    const auto in = readPath(rep, Field::InputA, fields::kImageFile);
    if (!in)
        return rep.refusal();
    const auto output = readOutput(rep, Field::InputB, fields::kImageOutput, Field::InputC, fields::kOutputFormat);
    if (!output)
        return rep.refusal();
    const InputPath& out = output->path;
    const Format outFormat = output->format;
    const auto shaping = readShaping(rep, Field::InputD, fields::kKeepRanges, Field::InputE, fields::kFills);
    if (!shaping)
        return rep.refusal();
    std::int64_t offset = 0;
    if (!trimBlanks(wb.field(Field::InputF)).empty()) {
        const auto v = parseSigned(wb.field(Field::InputF));
        if (!v)
            return reader.refuse(Field::InputF, fields::kOffset, u"a signed number like -0x08000000 or 0x100",
                                 quotedTyped(wb.field(Field::InputF)));
        offset = *v;
    }
    WriteOptions wo;
    wo.format = outFormat;
    wo.lf = output->asked.lf;
    wo.wideTiTxt = output->asked.wideTiTxt;
    applyContainerWords(wo, output->asked);
    // DfuSe: a target for each range kept, when asked.
    if (output->asked.dfuPerRange) {
        if (!shaping->keep)
            return rep.refuse(u"InputC: per-range makes a DfuSe target of each range in InputD, and InputD is empty");
        wo.dfuTargets = *shaping->keep;
    }
    // Empty: the format's own default.
    const auto perRecord = reader.number(Field::InputG, fields::kRecordBytes);
    if (!perRecord)
        return reader.refusal();
    // Only the upper limit is tested here because it depends on the output format, which the
    // field's own declaration cannot know.
    if (*perRecord > maxBytesPerRecord(outFormat))
        return reader.refuse(Field::InputG, fields::kRecordBytes,
                             limitsText({.min = 1, .max = maxBytesPerRecord(outFormat)}, ""),
                             u16(std::to_string(*perRecord)));
    wo.bytesPerRecord = static_cast<std::size_t>(*perRecord);
    const auto inFormat = readFormat(rep, Field::InputH, fields::kInputFormat);
    if (!inFormat)
        return rep.refusal();
    if (outputIsAnInput(out, {&*in}, Field::InputB, rep))
        return rep.refusal();

    const auto r = readInput(wb, *in, *inFormat, rep, Field::InputH);
    if (!r || refusedForNoData(*in, *r, rep))
        return rep.refusal();
    std::optional<std::uint8_t> fillAll;
    // Cropping and filling work on the input's addresses, and the offset is applied last. Keeping
    // 0x08000000-0x080000FF with an offset of -0x08000000 therefore writes 0x0-0xFF.
    auto shaped = shapedPieces(r->image, *shaping, outFormat == Format::Binary, fillAll, rep);
    if (!shaped)
        return rep.refusal();
    std::vector<Piece> pieces = filledAll(std::move(*shaped), *shaping, fillAll, outFormat == Format::Binary);
    if (fillTooLarge(pieces, rep))
        return rep.refusal();
    if (!shifted(pieces, offset))
        return rep.refuse(u"InputF: the offset moves data below address 0 or past the top of the address space");
    wo.entry = r->image.entry;
    // The entry point moves with the data. Adding a negative offset as unsigned wraps round to a
    // subtraction: 0x08000100 with -0x08000000 gives 0x100.
    if (wo.entry && offset != 0)
        wo.entry = *wo.entry + static_cast<std::uint64_t>(offset);
    wo.header = r->image.header;
    wo.arrayName = arrayNameFor(out.path);
    if (!writeOutput(out, pieces, wo, rep))
        return rep.refusal();

    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(outputLine(u"output: ", out, outFormat, pieces));
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

// The input file's size stands for the work; cropping and filling are not weighed.
std::uint64_t imageConvertWorkSize(const Workbench& wb)
{
    return fileSizeOf(wb, Field::InputA);
}

}  // namespace korvex
