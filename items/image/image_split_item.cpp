// 镜像拆分 (image-split): one image cut into parts of a size, one file each.
#include "items/image/image_items.h"

#include <algorithm>
#include <cinttypes>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_edit.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image_fields;

// More parts than this are refused: a part size far too small for the image.
constexpr std::size_t kMaxParts = 1024;

}  // namespace

Outcome calcImageSplit(Workbench& wb)
{
    Report rep(wb);
    FieldReader& reader = rep.fields();
    const auto in = readPath(rep, Field::InputA, fields::kImageFile);
    if (!in)
        return rep.refusal();
    const auto out = readOutput(rep, Field::InputB, fields::kSplitOutput, Field::InputC, fields::kOutputFormat);
    if (!out)
        return rep.refusal();
    // The part's number takes the place of the one %d in the name.
    const std::u16string& pattern = out->path.shown;
    const std::size_t mark = pattern.find(u"%d");
    if (mark == std::u16string::npos || pattern.find(u'%', mark + 2) != std::u16string::npos ||
        pattern.find(u'%') != mark)
        return reader.refuse(Field::InputB, fields::kSplitOutput,
                             u"a file name with one %d where the part's number goes, like bank_%d.bin",
                             quotedTyped(pattern.substr(pattern.find_last_of(u"/\\") + 1)));
    const auto shaping = readShaping(rep, Field::InputD, fields::kKeepRanges, Field::InputE, fields::kFills);
    if (!shaping)
        return rep.refusal();
    const auto size = reader.number(Field::InputF, fields::kPartSize);
    if (!size)
        return reader.refusal();

    const auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return rep.refusal();
    std::optional<std::uint8_t> fillAll;
    const auto shaped = shapedPieces(r->image, *shaping, out->format == Format::Binary, fillAll, rep);
    if (!shaped)
        return rep.refusal();
    // Parts are counted from the first kept address, else the lowest.
    const std::uint64_t start = shaping->keep     ? shaping->keep->front().first
                                : shaped->empty() ? 0
                                                  : shaped->front().start;
    const auto parts = cutIntoParts(*shaped, start, *size, kMaxParts);
    if (!parts)
        return rep.refuse(
            formatAscii("InputF: the image would make more than %zu parts with data: give a larger size", kMaxParts));
    if (parts->empty())
        return rep.refuse(u"the kept ranges hold no data to split");

    // Every name is checked before the first part is written.
    std::vector<InputPath> names;
    for (const Part& part : *parts) {
        const std::u16string name =
            pattern.substr(0, mark) + u16(std::to_string(part.number)) + pattern.substr(mark + 2);
        auto p = readPath(rep, name, Field::InputB, fields::kSplitOutput, PathUse::Output);
        if (!p)
            return rep.refusal();
        if (outputIsAnInput(*p, {&*in}, Field::InputB, rep))
            return rep.refusal();
        names.push_back(std::move(*p));
    }
    std::vector<std::u16string> lines;
    for (std::size_t k = 0; k < parts->size(); ++k) {
        const Part& part = (*parts)[k];
        std::vector<Piece> pieces = part.pieces;
        // Filled, a part covers what it keeps of the kept ranges; without
        // them it begins at its own first address (a bank's start, where
        // the file is flashed) and ends at its last byte of data.
        if (fillAll) {
            std::vector<Range> span;
            if (shaping->keep) {
                for (const Range& kept : *shaping->keep)
                    if (kept.first <= part.range.last && kept.last >= part.range.first)
                        span.push_back({std::max(kept.first, part.range.first), std::min(kept.last, part.range.last)});
            } else {
                span.push_back({part.range.first, pieces.back().start + (pieces.back().size - 1)});
            }
            pieces = fillGaps(pieces, span, *fillAll);
            if (out->format == Format::Binary)
                pieces = fillGaps(pieces, spanOf(pieces), *fillAll);
        }
        if (fillTooLarge(pieces, rep))
            return rep.refusal();
        if (!writeOutput(names[k], pieces, writeOptionsFor(r->image, *out, names[k]), rep))
            return rep.refusal();
        lines.push_back(outputLine(formatAscii("part %" PRIu64 ": ", part.number), names[k], out->format, pieces));
    }
    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(u"parts of " + sizeText(*size) + u" from " + hexAddress(start) +
            formatAscii(": %zu with data", parts->size()));
    for (const std::u16string& l : lines)
        rep.add(l);
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

}  // namespace korvex
