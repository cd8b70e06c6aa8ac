// 镜像比较 (image-diff): the ranges where two images differ or only one has data.
#include "items/image/image_items.h"

#include <algorithm>
#include <cinttypes>

#include "algo/image/image.h"
#include "algo/image/image_diff.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image_fields;

}  // namespace

// Loads both images, cuts them to one common selection and walks them side by side, then lists the
// ranges found and gives a verdict.
Outcome calcImageDiff(Workbench& wb)
{
    // As cmp and diff: 1 says the images differ, so an input that cannot be
    // compared (a path, field or file at fault) is trouble, never a difference.
    Report rep(wb);
    const auto a = readPath(rep, Field::InputA, fields::kImageFile);
    if (!a)
        return rep.refusal(Outcome::Trouble);
    const auto b = readPath(rep, Field::InputB, fields::kImageFileB);
    if (!b)
        return rep.refusal(Outcome::Trouble);
    auto selected = readSelection(rep, Field::InputC, fields::kRange, Field::InputD, fields::kDiffFill,
                                  u"0x08000000-0x0803FFFF or 0x08000000+0x40000");
    if (!selected)
        return rep.refusal(Outcome::Trouble);
    // A copy that can be changed, because the range may be set below once both images are known.
    Selection sel = *selected;
    const auto ra = readInput(wb, *a, Format::Unknown, rep);
    if (!ra)
        return rep.refusal(Outcome::Trouble);
    const auto rb = readInput(wb, *b, Format::Unknown, rep);
    if (!rb)
        return rep.refusal(Outcome::Trouble);
    // With a fill and no range, both are filled over the span of the two.
    if (sel.fill && !sel.keep && !(ra->image.empty() && rb->image.empty())) {
        const Image& x = ra->image;
        const Image& y = rb->image;
        // An empty image has no lowest or highest address, so the other one's is taken; the
        // condition above rules out both being empty. Data at 0x1000-0x1FFF and at 0x1800-0x27FF
        // gives 0x1000-0x27FF.
        const std::uint64_t lo = x.empty() ? y.lowest() : y.empty() ? x.lowest() : std::min(x.lowest(), y.lowest());
        const std::uint64_t hi = x.empty() ? y.highest() : y.empty() ? x.highest() : std::max(x.highest(), y.highest());
        sel.keep = Range{lo, hi};
    }
    // The limit caps the ranges that are listed, while the counts go on past it.
    DiffWalk walk(kMaxListedRanges);
    // Both sides get the same selection, so cropping or filling cannot itself make a difference.
    walk.run(selectPieces(ra->image, sel), selectPieces(rb->image, sel));

    rep.add(u"A: " + summary(a->shown, *ra));
    rep.add(u"B: " + summary(b->shown, *rb));
    if (sel.keep)
        rep.add(u"range: " + rangeText(sel.keep->first, sel.keep->last) +
                (sel.fill ? formatAscii(", gaps 0x%02X", *sel.fill) : std::u16string()));
    for (const DiffRange& d : walk.differ) {
        // The end shown is the last byte of the range: 4 bytes from 0x100 read as 0x100-0x103.
        rep.add(u"differ: " + rangeText(d.first, d.first + d.size - 1) + u", " + sizeText(d.size));
        rep.add(u"  A: " + hexRun(d.a) + (d.size > 16 ? u"..." : u""));
        rep.add(u"  B: " + hexRun(d.b) + (d.size > 16 ? u"..." : u""));
    }
    for (const DiffRange& d : walk.onlyA)
        rep.add(u"only in A: " + rangeText(d.first, d.first + d.size - 1) + u", " + sizeText(d.size));
    for (const DiffRange& d : walk.onlyB)
        rep.add(u"only in B: " + rangeText(d.first, d.first + d.size - 1) + u", " + sizeText(d.size));
    // If 250 ranges were counted and 200 listed, the report adds that there are 50 more.
    const std::uint64_t listed = walk.differ.size() + walk.onlyA.size() + walk.onlyB.size();
    const std::uint64_t all = walk.differCount + walk.onlyACount + walk.onlyBCount;
    if (listed < all)
        rep.add(formatAscii("... and %" PRIu64 " more ranges", all - listed));
    // Equality is decided by the counts, not by the lists, which may be cut short.
    if (all == 0) {
        rep.add(formatAscii("equal: %" PRIu64 " bytes compared", walk.compared));
        rep.flush();
        return Outcome::Ok;
    }
    const std::u16string verdict =
        formatAscii("images differ: %" PRIu64 " range%s differ, %" PRIu64 " only in A, %" PRIu64 " only in B",
                    walk.differCount, walk.differCount == 1 ? "" : "s", walk.onlyACount, walk.onlyBCount);
    rep.add(verdict);
    rep.flush();
    // The outcome carries the same sentence as the report, and it is kept apart from Trouble,
    // which the steps above return when no comparison was possible.
    return Outcome::refused(verdict);
}

// Both files are loaded in a comparison, so their sizes are added.
std::uint64_t imageDiffWorkSize(const Workbench& wb)
{
    return fileSizeOf(wb, Field::InputA) + fileSizeOf(wb, Field::InputB);
}

}  // namespace korvex
