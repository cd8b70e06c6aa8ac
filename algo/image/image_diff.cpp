/*
 * Compares two piece lists by walking them in step, and sorts their addresses into those held by
 * one side only and those held by both. Both lists must be in address order. run() cuts the pieces
 * where either side starts or ends; only() and differs() join touching stretches into ranges.
 * Counts go on after the lists reach maxListed_.
 */
#include "algo/image/image_diff.h"

#include <algorithm>
#include <cstring>

namespace korvex::image {

void DiffWalk::run(const std::vector<Piece>& pa, const std::vector<Piece>& pb)
{
    std::size_t i = 0, j = 0;
    std::uint64_t ia = 0, jb = 0;  // bytes used of pa[i], pb[j]
    while (i < pa.size() || j < pb.size()) {
        // UINT64_MAX is also a real address, so the have flags, not this value, tell when a list
        // is used up.
        const std::uint64_t ca = i < pa.size() ? pa[i].start + ia : UINT64_MAX;
        const std::uint64_t cb = j < pb.size() ? pb[j].start + jb : UINT64_MAX;
        const bool haveA = i < pa.size(), haveB = j < pb.size();
        if (haveA && (!haveB || ca < cb)) {
            // Stops where B begins: with A at 0x100-0x11F and B from 0x110, 16 bytes go to onlyA
            // and the rest is compared.
            const std::uint64_t n = std::min(pa[i].size - ia, haveB ? cb - ca : UINT64_MAX);
            only(onlyA, onlyACount, ca, n);
            ia += n;
        } else if (haveB && (!haveA || cb < ca)) {
            const std::uint64_t n = std::min(pb[j].size - jb, haveA ? ca - cb : UINT64_MAX);
            only(onlyB, onlyBCount, cb, n);
            jb += n;
        } else {
            const std::uint64_t n = std::min(pa[i].size - ia, pb[j].size - jb);
            compare(pa[i], ia, pb[j], jb, n, ca);
            ia += n;
            jb += n;
        }
        if (i < pa.size() && ia == pa[i].size)
            ++i, ia = 0;
        if (j < pb.size() && jb == pb[j].size)
            ++j, jb = 0;
    }
}

void DiffWalk::only(std::vector<DiffRange>& list, std::uint64_t& count, std::uint64_t at, std::uint64_t n)
{
    // A range of one side continues where the last one ended (A's and
    // B's ranges alternate with compared bytes, so each keeps its end).
    std::uint64_t& end = &list == &onlyA ? endA_ : endB_;
    if (count > 0 && end == at) {
        // Unequal once a range was counted but not listed; growing the last listed one would then
        // be wrong.
        if (list.size() == count)
            list.back().size += n;
        end = at + n;
        return;
    }
    ++count;
    end = at + n;
    if (list.size() < maxListed_)
        list.push_back({at, n, {}, {}});
}

void DiffWalk::compare(const Piece& a, std::uint64_t oa, const Piece& b, std::uint64_t ob, std::uint64_t n,
                       std::uint64_t at)
{
    compared += n;
    std::uint8_t fa[4096], fb[4096];
    for (std::uint64_t done = 0; done < n;) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, sizeof fa));
        const std::uint8_t* pa =
            a.data ? a.data + oa + done : static_cast<const std::uint8_t*>(std::memset(fa, a.fill, k));
        const std::uint8_t* pb =
            b.data ? b.data + ob + done : static_cast<const std::uint8_t*>(std::memset(fb, b.fill, k));
        // Equal blocks are skipped whole; only a differing one is searched byte by byte.
        if (std::memcmp(pa, pb, k) != 0) {
            for (std::size_t x = 0; x < k; ++x)
                if (pa[x] != pb[x])
                    differs(at + done + x, pa[x], pb[x]);
        }
        done += k;
    }
}

void DiffWalk::differs(std::uint64_t address, std::uint8_t va, std::uint8_t vb)
{
    // The run's state is in members, so it continues across blocks and pieces.
    if (open_ && last_ + 1 == address) {
        last_ = address;
        if (!differ.empty() && differ.back().first + differ.back().size == address && listing_) {
            DiffRange& d = differ.back();
            ++d.size;
            // Samples stop at 16 bytes per side while the size keeps growing.
            if (d.a.size() < 16) {
                d.a.push_back(va);
                d.b.push_back(vb);
            }
        }
        return;
    }
    open_ = true;
    last_ = address;
    ++differCount;
    listing_ = differ.size() < maxListed_;
    if (listing_)
        differ.push_back({address, 1, {va}, {vb}});
}

}  // namespace korvex::image
