// 镜像字节交换 (image-byte-swap): the bytes of each 2-, 4- or 8-byte word reversed.
#include "items/image/image_items.h"

#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_edit.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image_fields;

}  // namespace

Outcome calcImageByteSwap(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    const auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    const auto out = readOutput(wb, Field::InputB, Field::InputC, rep);
    if (!out)
        return Outcome::Failed;
    const auto shaping = readShaping(wb, Field::InputD, Field::InputE, rep);
    if (!shaping)
        return Outcome::Failed;
    // The word in bytes, as srec_cat's -byte-swap takes it, or in bits.
    const auto given = parseUnsigned(fieldUtf8(wb, Field::InputF));
    const unsigned width = !given         ? 0
                           : *given == 16 ? 2
                           : *given == 32 ? 4
                           : *given == 64 ? 8
                                          : static_cast<unsigned>(*given);
    if (!given || (width != 2 && width != 4 && width != 8))
        return rep.refuse(u"InputF: word size must be 2, 4 or 8 bytes (16, 32 or 64 bits)");
    if (outputIsAnInput(out->path, {&*in}, Field::InputB, rep))
        return Outcome::Failed;

    const auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return Outcome::Failed;
    const std::optional<Image> swapped = byteSwapped(r->image, width);
    std::optional<std::uint8_t> fillAll;
    auto shaped = shapedPieces(*swapped, *shaping, out->format == Format::Binary, fillAll, rep);
    if (!shaped)
        return Outcome::Failed;
    const std::vector<Piece> pieces = filledAll(std::move(*shaped), *shaping, fillAll, out->format == Format::Binary);
    if (fillTooLarge(pieces, rep))
        return Outcome::Failed;
    if (!writeOutput(out->path, pieces, writeOptionsFor(*swapped, *out, out->path), rep))
        return Outcome::Failed;
    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(formatAscii("byte swap: the bytes of each %u-byte (%u-bit) word reversed", width, 8 * width));
    rep.add(outputLine(u"output: ", out->path, out->format, pieces));
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

}  // namespace korvex
