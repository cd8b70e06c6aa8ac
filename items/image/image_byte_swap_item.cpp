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

// The fields are read and the output path is compared with the input before the image is loaded,
// so a bad field costs no file reading. The swap comes before cropping and filling, so the kept
// ranges and fills apply to bytes already swapped.
Outcome calcImageByteSwap(Workbench& wb)
{
    Report rep(wb);
    const auto in = readPath(rep, Field::InputA, fields::kImageFile);
    if (!in)
        return rep.refusal();
    const auto out = readOutput(rep, Field::InputB, fields::kImageOutput, Field::InputC, fields::kOutputFormat);
    if (!out)
        return rep.refusal();
    const auto shaping = readShaping(rep, Field::InputD, fields::kKeepRanges, Field::InputE, fields::kFills);
    if (!shaping)
        return rep.refusal();
    // The word in bytes, as srec_cat's -byte-swap takes it, or in bits.
    const auto given = rep.fields().number(Field::InputF, fields::kWordSize);
    if (!given)
        return rep.refusal();
    // 16, 32 and 64 are bits and become 2, 4 and 8 bytes; other numbers are taken as bytes. So 8
    // means an 8-byte word, not an 8-bit one.
    const unsigned width = *given == 16 ? 2 : *given == 32 ? 4 : *given == 64 ? 8 : static_cast<unsigned>(*given);
    if (outputIsAnInput(out->path, {&*in}, Field::InputB, rep))
        return rep.refusal();

    const auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return rep.refusal();
    const std::optional<Image> swapped = byteSwapped(r->image, width);
    std::optional<std::uint8_t> fillAll;
    // fillAll goes in empty here and is handed to filledAll afterwards, so these two calls cannot
    // change places.
    auto shaped = shapedPieces(*swapped, *shaping, out->format == Format::Binary, fillAll, rep);
    if (!shaped)
        return rep.refusal();
    const std::vector<Piece> pieces = filledAll(std::move(*shaped), *shaping, fillAll, out->format == Format::Binary);
    if (fillTooLarge(pieces, rep))
        return rep.refusal();
    if (!writeOutput(out->path, pieces, writeOptionsFor(*swapped, *out, out->path), rep))
        return rep.refusal();
    // The summary starts only after the write succeeded, so it never describes a file that could
    // not be written.
    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(formatAscii("byte swap: the bytes of each %u-byte (%u-bit) word reversed", width, 8 * width));
    rep.add(outputLine(u"output: ", out->path, out->format, pieces));
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

}  // namespace korvex
