// 镜像合并 (image-merge): several images into one, overlaps refused unless the later wins.
#include "items/image/image_items.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_write.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image_fields;

}  // namespace

// Collects the input paths, reads all images into memory, compares them pair by pair, then joins
// them and writes one output. The order of the inputs matters: with InputG's "last" a later one
// wins an overlap, while the entry and the header come from the first input that has one. Nothing
// is written until the fields, the inputs and the overlaps have passed.
Outcome calcImageMerge(Workbench& wb)
{
    Report rep(wb);
    std::vector<InputPath> ins;
    const struct {
        Field field;
        const FieldDecl& decl;
    } boxes[] = {{Field::InputA, fields::kImageFile},
                 {Field::InputB, fields::kMergeInput},
                 {Field::InputC, fields::kMergeInput3}};
    // The order of the boxes becomes the order of the inputs. A blank one is skipped, so any of
    // the three may be left out.
    for (const auto& box : boxes) {
        if (trimBlanks(wb.field(box.field)).empty())
            continue;
        const auto p = readPath(rep, box.field, box.decl);
        if (!p)
            return rep.refusal();
        ins.push_back(*p);
    }
    // InputD takes one path a line, so korvex-cli can merge any number.
    for (std::u16string_view typed : pathLines(wb, Field::InputD)) {
        const auto p = readPath(rep, typed, Field::InputD, fields::kMergeInputs);
        if (!p)
            return rep.refusal();
        ins.push_back(*p);
    }
    // One input at least: InputA's, when none is given.
    if (ins.empty()) {
        // Called for the refusal it leaves in the reader when InputA is blank; its result is not
        // used.
        rep.fields().path(Field::InputA, fields::kImageFile);
        return rep.refusal();
    }
    const auto output = readOutput(rep, Field::InputE, fields::kImageOutput, Field::InputF, fields::kOutputFormat);
    if (!output)
        return rep.refusal();
    const InputPath* out = &output->path;
    const auto* asked = &output->asked;
    const auto* outFormat = &output->format;
    const auto overlapRule = rep.fields().choice(Field::InputG, fields::kLastWins);
    if (!overlapRule)
        return rep.refusal();
    const bool lastWins = *overlapRule == 1;
    // These point into ins, which must not grow after this.
    std::vector<const InputPath*> inPtrs;
    inPtrs.reserve(ins.size());
    for (const InputPath& p : ins)
        inPtrs.push_back(&p);
    // Checked before anything is read or written, since the output would otherwise replace one of
    // its own inputs.
    if (outputIsAnInput(*out, inPtrs, Field::InputE, rep))
        return rep.refusal();

    // Kept parallel to ins: images[k] was read from ins[k], and the messages below pair them by
    // index.
    std::vector<ReadResult> images;
    for (const InputPath& p : ins) {
        auto r = readInput(wb, p, Format::Unknown, rep);
        if (!r || refusedForNoData(p, *r, rep))
            return rep.refusal();
        images.push_back(std::move(*r));
    }
    // Overlaps between every pair, before anything is joined.
    std::vector<std::u16string> overlaps, identical;
    // y starts after x, so a pair is compared once: three inputs give 0-1, 0-2 and 1-2.
    for (std::size_t x = 0; x < images.size(); ++x)
        for (std::size_t y = x + 1; y < images.size(); ++y) {
            const Image& a = images[x].image;
            const Image& b = images[y].image;
            std::size_t i = 0, j = 0;
            // Walks both segment lists side by side, which needs them in ascending order.
            while (i < a.segmentCount() && j < b.segmentCount()) {
                const Segment sa = a.segment(i), sb = b.segment(j);
                // The shared range runs from first up to, not including, end. Segments 0x1000 to
                // 0x11FF and 0x1100 to 0x12FF give first 0x1100 and end 0x1200, so 0x100 bytes are
                // compared, from offset 0x100 in the one and 0 in the other. Segments that only
                // touch give first == end and no overlap.
                const std::uint64_t first = std::max(sa.start, sb.start);
                const std::uint64_t end = std::min(sa.end(), sb.end());
                if (first < end) {
                    // The same bytes in both are no conflict (srec_cat warns
                    // and goes on): noted, and merged once.
                    const bool same = std::memcmp(sa.data + (first - sa.start), sb.data + (first - sb.start),
                                                  static_cast<std::size_t>(end - first)) == 0;
                    (same ? identical : overlaps)
                        .push_back(rangeText(first, end - 1) + u" in both " + ins[x].shown + u" and " + ins[y].shown);
                }
                // The segment that ends first can't meet anything further on; the other may still
                // meet its neighbour's next one. With equal ends j moves on, and i follows in the
                // next round.
                if (sa.end() < sb.end())
                    ++i;
                else
                    ++j;
            }
        }
    // Ranges with equal bytes never stop the merge, only differing ones do.
    if (!overlaps.empty() && !lastWins) {
        std::u16string text;
        for (std::size_t k = 0; k < overlaps.size() && k < kMaxListedRanges; ++k)
            text += line(u"overlap: " + overlaps[k]);
        text += line(u"overlapping inputs: nothing written (InputG last lets later inputs win)");
        wb.noteRefusal(u"overlap: " + overlaps[0]);
        return refuse(wb, text);
    }
    std::uint64_t total = 0;
    for (const ReadResult& r : images)
        total += r.image.dataBytes();
    // The sum counts shared bytes once for each input, so the merged data can't exceed it.
    ImageBuilder builder(std::min(total, kMaxDataBytes));
    for (std::size_t k = 0; k < images.size(); ++k) {
        const Image& img = images[k].image;
        for (std::size_t s = 0; s < img.segmentCount(); ++s) {
            const Segment seg = img.segment(s);
            // TooMuchData is the one outcome to look at: by now any overlap either holds equal
            // bytes or is meant to be overwritten. Inputs are added in order, which is what lets
            // the later one win.
            if (builder.add(seg.start, seg.data, static_cast<std::size_t>(seg.size), static_cast<int>(k), lastWins)
                    .kind == AddOutcome::TooMuchData)
                return rep.refuse(formatAscii("the merged image would hold more than %" PRIu64 " MiB of data: refused",
                                              kMaxDataBytes >> 20));
        }
    }
    Image merged = builder.finish();
    // The first input with an entry or a header supplies it, even when later inputs win overlaps.
    // The two may come from different inputs.
    for (const ReadResult& r : images) {
        if (!merged.entry && r.image.entry)
            merged.entry = r.image.entry;
        if (merged.header.empty() && !r.image.header.empty())
            merged.header = r.image.header;
    }
    Selection sel;
    // A raw binary carries no addresses, so the gaps between segments must be filled for the data
    // to keep its place.
    if (*outFormat == Format::Binary)
        sel.fill = 0xff;
    const std::vector<Piece> pieces = selectPieces(merged, sel);
    // Tested on the pieces, not on the data: two small segments far apart can need a very large
    // fill.
    if (fillTooLarge(pieces, rep))
        return rep.refusal();
    WriteOptions wo;
    wo.format = *outFormat;
    wo.lf = asked->lf;
    wo.wideTiTxt = asked->wideTiTxt;
    applyContainerWords(wo, *asked);
    wo.entry = merged.entry;
    wo.header = merged.header;
    wo.arrayName = arrayNameFor(out->path);
    if (!writeOutput(*out, pieces, wo, rep))
        return rep.refusal();
    // The report is put together after the write has succeeded, so a failed write shows no
    // summary.
    for (std::size_t k = 0; k < ins.size(); ++k)
        rep.add(formatAscii("input %zu: ", k + 1) + summary(ins[k].shown, images[k]));
    for (std::size_t k = 0; k < identical.size() && k < kMaxListedRanges; ++k)
        rep.add(u"overlap with the same bytes (accepted): " + identical[k]);
    // Holds something only when the later input wins; otherwise the run has ended above.
    for (std::size_t k = 0; k < overlaps.size() && k < kMaxListedRanges; ++k)
        rep.add(u"overlap, the later input wins: " + overlaps[k]);
    rep.add(u"output: " + out->shown + u": " + u16(formatName(*outFormat)) +
            formatAscii(", %zu segment%s, ", merged.segmentCount(), merged.segmentCount() == 1 ? "" : "s") +
            sizeText(merged.dataBytes()) + u" of data");
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

// An estimate that reports no errors: in InputD a line that doesn't parse or a file whose size
// can't be read adds nothing.
std::uint64_t imageMergeWorkSize(const Workbench& wb)
{
    std::uint64_t n = fileSizeOf(wb, Field::InputA) + fileSizeOf(wb, Field::InputB) + fileSizeOf(wb, Field::InputC);
    for (std::u16string_view typed : pathLines(wb, Field::InputD)) {
        std::error_code ec;
        if (const auto p = parsePath(typed)) {
            const std::uintmax_t size = std::filesystem::file_size(p->path, ec);
            // On failure file_size returns the largest uintmax_t, which must not get into the sum.
            n += ec ? 0 : size;
        }
    }
    return n;
}

}  // namespace korvex
