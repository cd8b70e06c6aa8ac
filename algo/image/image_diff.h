// The comparison of two images: their pieces walked side by side in address
// order, giving the ranges whose bytes differ and those only one side holds.
// A fill piece compares as its fill byte repeated, so two images selected
// with the same fill compare over their gaps too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "algo/image/image.h"

namespace korvex::image {

struct DiffRange {
    std::uint64_t first = 0, size = 0;
    std::vector<std::uint8_t> a, b;  // first 16 bytes of each side
};

// Walks two piece lists in address order. The first `maxListed` ranges of
// each kind are kept; the counts take them all.
class DiffWalk {
public:
    explicit DiffWalk(std::size_t maxListed) : maxListed_(maxListed) {}

    std::vector<DiffRange> differ, onlyA, onlyB;
    std::uint64_t differCount = 0, onlyACount = 0, onlyBCount = 0, compared = 0;

    void run(const std::vector<Piece>& pa, const std::vector<Piece>& pb);

private:
    void only(std::vector<DiffRange>& list, std::uint64_t& count, std::uint64_t at, std::uint64_t n);
    void compare(const Piece& a, std::uint64_t oa, const Piece& b, std::uint64_t ob, std::uint64_t n, std::uint64_t at);
    void differs(std::uint64_t address, std::uint8_t va, std::uint8_t vb);

    std::size_t maxListed_;
    bool open_ = false, listing_ = false;
    std::uint64_t last_ = 0;
    std::uint64_t endA_ = 0, endB_ = 0;
};

}  // namespace korvex::image
