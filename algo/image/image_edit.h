// Edits of an image's pieces on the way to an output: several address ranges
// kept, several ranges' gaps filled, bytes swapped within 16/32/64-bit words,
// and the cut into parts of one size.
//
// Pieces in and out are in address order and never overlap, as selectPieces
// gives them; nothing here copies image bytes except the byte swap, whose
// result is a new image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "algo/image/image.h"

namespace korvex::image {

// Ranges separated by commas or blanks, each as parseRange takes it:
// "0x08000000-0x08003FFF, 0x08010000+0x100". Sorted, with overlapping or
// touching ranges joined; nullopt when any item is no range or none is given.
std::optional<std::vector<Range>> parseRangeList(std::string_view text);

// A fill: the byte, and the ranges whose gaps it fills (none: wherever the
// item fills by default).
struct FillRule {
    std::uint8_t byte = 0xff;
    std::vector<Range> ranges;
};
// "0xFF", "0xFF 0x08000000-0x0800FFFF 0x08020000+0x100", several rules
// separated by ';' ("0xFF 0x0-0xFFF; 0x00 0x2000+0x100"). A rule without
// ranges is allowed alone only. nullopt for anything else.
std::optional<std::vector<FillRule>> parseFillRules(std::string_view text);

// The parts of `pieces` inside the ranges (sorted, disjoint).
std::vector<Piece> cropPieces(const std::vector<Piece>& pieces, const std::vector<Range>& ranges);

// `pieces` with every gap inside the ranges (sorted, disjoint) filled with
// `byte`; what is already there (data or an earlier fill) stays.
std::vector<Piece> fillGaps(const std::vector<Piece>& pieces, const std::vector<Range>& ranges, std::uint8_t byte);

// The image with the bytes of each aligned `width`-byte word (2, 4 or 8)
// reversed: the byte at address a moves to a ^ (width - 1), so a word
// partly held moves its bytes and keeps its gaps. The entry address and
// header are kept. nullopt for a width that is none of these.
std::optional<Image> byteSwapped(const Image& image, unsigned width);

// One part of a cut into equal sizes: its number (counted from `start`),
// first and last address, and the pieces holding its data.
struct Part {
    std::uint64_t number = 0;
    Range range;
    std::vector<Piece> pieces;
};
// The parts of `pieces` that hold data, each `size` bytes from `start` on
// (data below `start` is in no part). More than `maxParts` parts with data:
// nullopt.
std::optional<std::vector<Part>> cutIntoParts(const std::vector<Piece>& pieces, std::uint64_t start, std::uint64_t size,
                                              std::size_t maxParts);

}  // namespace korvex::image
