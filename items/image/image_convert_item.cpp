// 镜像转换 (image-convert): one image into another format, cropped, filled and moved.
#include "items/image/image_items.h"

#include <cinttypes>
#include <cstdint>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_write.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image_fields;

// Pieces shifted by a signed offset; false when an address would leave
// 0..2^64-1.
bool shifted(std::vector<Piece>& pieces, std::int64_t offset)
{
    for (Piece& p : pieces) {
        if (offset < 0) {
            const std::uint64_t down = 0 - static_cast<std::uint64_t>(offset);
            if (p.start < down)
                return false;
            p.start -= down;
        } else {
            const std::uint64_t up = static_cast<std::uint64_t>(offset);
            if (p.start + p.size - 1 > UINT64_MAX - up)
                return false;
            p.start += up;
        }
    }
    return true;
}

}  // namespace

Outcome calcImageConvert(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    const auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    const auto out = readPath(wb, Field::InputB, why, PathUse::Output);
    if (!out)
        return rep.refuse(why);
    const auto asked = readOutputFormatField(wb, Field::InputC);
    if (!asked || asked->format == Format::Elf)
        return rep.refuse(u"InputC: output format must be hex, srec, titxt, bin or c");
    const auto outFormat = outputFormatFor(*asked, Field::InputC, *out, rep);
    if (!outFormat)
        return Outcome::Failed;
    if (*outFormat == Format::Unknown || *outFormat == Format::Elf)
        return rep.refuse(
            u"InputC: give the output format (hex, srec, titxt, bin or c); the output's name does not say it");
    const auto shaping = readShaping(wb, Field::InputD, Field::InputE, rep);
    if (!shaping)
        return Outcome::Failed;
    std::int64_t offset = 0;
    if (!trimBlanks(wb.field(Field::InputF)).empty()) {
        const auto v = parseSigned(fieldUtf8(wb, Field::InputF));
        if (!v)
            return rep.refuse(u"InputF: address offset must be a signed number, like -0x08000000 or 0x100");
        offset = *v;
    }
    WriteOptions wo;
    wo.format = *outFormat;
    wo.lf = asked->lf;
    wo.wideTiTxt = asked->wideTiTxt;
    if (!trimBlanks(wb.field(Field::InputG)).empty()) {
        const auto v = parseUnsigned(fieldUtf8(wb, Field::InputG));
        if (!v || *v == 0 || *v > maxBytesPerRecord(*outFormat))
            return rep.refuse(
                formatAscii("InputG: data bytes per record must be 1 to %zu", maxBytesPerRecord(*outFormat)));
        wo.bytesPerRecord = static_cast<std::size_t>(*v);
    }
    const auto inFormat = readFormat(wb, Field::InputH);
    if (!inFormat)
        return rep.refuse(u"InputH: input format must be hex, srec, titxt, elf or bin (empty: found from the content)");
    if (outputIsAnInput(*out, {&*in}, Field::InputB, rep))
        return Outcome::Failed;

    const auto r = readInput(wb, *in, *inFormat, rep, Field::InputH);
    if (!r || refusedForNoData(*in, *r, rep))
        return Outcome::Failed;
    std::optional<std::uint8_t> fillAll;
    auto shaped = shapedPieces(r->image, *shaping, *outFormat == Format::Binary, fillAll, rep);
    if (!shaped)
        return Outcome::Failed;
    std::vector<Piece> pieces = filledAll(std::move(*shaped), *shaping, fillAll, *outFormat == Format::Binary);
    if (fillTooLarge(pieces, rep))
        return Outcome::Failed;
    if (!shifted(pieces, offset))
        return rep.refuse(u"InputF: the offset moves data below address 0 or past the top of the address space");
    wo.entry = r->image.entry;
    if (wo.entry && offset != 0)
        wo.entry = *wo.entry + static_cast<std::uint64_t>(offset);
    wo.header = r->image.header;
    wo.arrayName = arrayNameFor(out->path);
    if (!writeOutput(*out, pieces, wo, rep))
        return Outcome::Failed;

    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(outputLine(u"output: ", *out, *outFormat, pieces));
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

std::uint64_t imageConvertWorkSize(const Workbench& wb)
{
    return fileSizeOf(wb, Field::InputA);
}

}  // namespace korvex
