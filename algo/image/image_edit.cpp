/*
 * Parses range and fill texts into rule lists and reworks an image's pieces by cropping, filling
 * gaps, swapping bytes and cutting into parts. Range text goes through words, parseRange and
 * joined, and the sorted, disjoint result is what cropPieces and fillGaps rely on to walk ranges
 * and pieces together in one forward pass. Pieces coming out of the crop, fill and cut point into
 * the same bytes as the pieces given, so the owner of those bytes must outlive them. Addresses are
 * handled as inclusive last addresses where possible, because one past the end can wrap at the top
 * of the 64-bit space.
 */
#include "algo/image/image_edit.h"

#include <algorithm>
#include <iterator>

namespace korvex::image {
namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

// The words of `text` split at separators.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !isSeparator(text[j]))
            ++j;
        // j equals i when the text ended in separators, so no empty word is stored.
        if (j > i)
            out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Sorted, overlapping and touching ranges joined.
std::vector<Range> joined(std::vector<Range> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> out;
    for (const Range& r : ranges) {
        // The UINT64_MAX test comes first because last + 1 would wrap to 0 there. With 0x0-0xFF
        // and 0x100-0x1FF, 0x100 <= 0xFF + 1 holds and the two become 0x0-0x1FF. The max keeps the
        // longer end when r lies inside the range before it.
        if (!out.empty() && (out.back().last == UINT64_MAX || r.first <= out.back().last + 1))
            out.back().last = std::max(out.back().last, r.last);
        else
            out.push_back(r);
    }
    return out;
}

std::optional<std::vector<Range>> rangesOf(const std::vector<std::string_view>& items)
{
    std::vector<Range> ranges;
    for (std::string_view w : items) {
        const auto r = parseRange(w);
        if (!r)
            return std::nullopt;
        ranges.push_back(*r);
    }
    return joined(std::move(ranges));
}

}  // namespace

std::optional<std::vector<Range>> parseRangeList(std::string_view text)
{
    const std::vector<std::string_view> items = words(text);
    if (items.empty())
        return std::nullopt;
    return rangesOf(items);
}

std::optional<std::vector<FillRule>> parseFillRules(std::string_view text)
{
    std::vector<FillRule> rules;
    bool bare = false;  // a rule without ranges
    std::size_t from = 0;
    // The <= gives one more pass when the text is empty or ends in ';'. That pass finds no words
    // and refuses the text, so "0xFF;" is no valid rule list.
    while (from <= text.size()) {
        std::size_t semi = text.find(';', from);
        if (semi == std::string_view::npos)
            semi = text.size();
        const std::vector<std::string_view> items = words(text.substr(from, semi - from));
        from = semi + 1;
        if (items.empty())
            return std::nullopt;
        const auto byte = parseUnsigned(items[0]);
        if (!byte || *byte > 0xff)
            return std::nullopt;
        FillRule rule;
        rule.byte = static_cast<std::uint8_t>(*byte);
        if (items.size() > 1) {
            auto ranges = rangesOf({items.begin() + 1, items.end()});
            if (!ranges)
                return std::nullopt;
            rule.ranges = std::move(*ranges);
        } else {
            bare = true;
        }
        rules.push_back(std::move(rule));
    }
    // Tested after the loop because a bare rule may come before the ones that make it invalid.
    if (bare && rules.size() > 1)
        return std::nullopt;
    return rules;
}

std::vector<Piece> cropPieces(const std::vector<Piece>& pieces, const std::vector<Range>& ranges)
{
    std::vector<Piece> out;
    std::size_t k = 0;
    for (const Piece& p : pieces) {
        // Needs a piece of at least one byte; a size of 0 would put the last address before the
        // start.
        const std::uint64_t last = p.start + p.size - 1;
        // Ranges ending before this piece cannot touch a later one either, so k never goes back.
        // The inner loop uses its own index because one range may reach over several pieces.
        while (k < ranges.size() && ranges[k].last < p.start)
            ++k;
        for (std::size_t r = k; r < ranges.size() && ranges[r].first <= last; ++r) {
            const std::uint64_t a = std::max(p.start, ranges[r].first);
            const std::uint64_t b = std::min(last, ranges[r].last);
            // The copy keeps the fill byte. A fill piece has no data pointer to move, so only its
            // start and size change.
            Piece q = p;
            q.start = a;
            q.size = b - a + 1;
            if (p.data)
                q.data = p.data + (a - p.start);
            out.push_back(q);
        }
    }
    return out;
}

std::vector<Piece> fillGaps(const std::vector<Piece>& pieces, const std::vector<Range>& ranges, std::uint8_t byte)
{
    // The fill pieces first (ranges and pieces both sorted and disjoint),
    // then both lists joined in address order.
    std::vector<Piece> fills;
    std::size_t j = 0;
    for (const Range& r : ranges) {
        // j stops at the first piece that reaches into or past this range and is not moved
        // further, since that piece may also cover part of the next range.
        while (j < pieces.size() && pieces[j].start + (pieces[j].size - 1) < r.first)
            ++j;
        // pos is the first address of the range not yet covered. For range 0x00-0xFF and a piece
        // at 0x40 of 0x20 bytes, the fills are 0x00 with 0x40 bytes and 0x60 with 0xA0 bytes.
        std::uint64_t pos = r.first;
        bool done = false;  // pos passed r.last
        for (std::size_t k = j; k < pieces.size() && pieces[k].start <= r.last; ++k) {
            const std::uint64_t last = pieces[k].start + (pieces[k].size - 1);
            if (pieces[k].start > pos)
                fills.push_back({pos, pieces[k].start - pos, nullptr, byte});
            // Leaving here also avoids last + 1, which would wrap to 0 for a piece ending at the
            // top of the address space.
            if (last >= r.last) {
                done = true;
                break;
            }
            pos = last + 1;
        }
        if (!done)
            fills.push_back({pos, r.last - pos + 1, nullptr, byte});
    }
    std::vector<Piece> out;
    out.reserve(pieces.size() + fills.size());
    std::merge(pieces.begin(), pieces.end(), fills.begin(), fills.end(), std::back_inserter(out),
               [](const Piece& x, const Piece& y) { return x.start < y.start; });
    return out;
}

std::optional<Image> byteSwapped(const Image& image, unsigned width)
{
    if (width != 2 && width != 4 && width != 8)
        return std::nullopt;
    // The width is a power of two, so a ^ mask mirrors the offset inside the word: with width 4,
    // 0x1001 goes to 0x1002. Bytes of a partly held word therefore reach the builder in descending
    // address order.
    const std::uint64_t mask = width - 1;
    ImageBuilder b(image.dataBytes());
    std::vector<std::uint8_t> block;
    for (std::size_t i = 0; i < image.segmentCount(); ++i) {
        const Segment s = image.segment(i);
        std::uint64_t off = 0;  // bytes of the segment done
        // A partly held first word: byte by byte, each to its new place.
        for (; off < s.size && ((s.start + off) & mask) != 0; ++off)
            b.add((s.start + off) ^ mask, s.data + off, 1);
        // Whole words, reversed a block at a time.
        while (s.size - off >= width) {
            // 65536 divides evenly by each allowed width, so a block holds whole words only.
            const std::uint64_t words = std::min<std::uint64_t>((s.size - off) / width, 65536 / width);
            block.resize(static_cast<std::size_t>(words * width));
            const std::uint8_t* src = s.data + off;
            for (std::size_t w = 0; w < words; ++w)
                for (unsigned k = 0; k < width; ++k)
                    block[w * width + k] = src[w * width + (width - 1 - k)];
            b.add(s.start + off, block.data(), block.size());
            off += words * width;
        }
        // A partly held last word.
        for (; off < s.size; ++off)
            b.add((s.start + off) ^ mask, s.data + off, 1);
    }
    Image out = b.finish();
    out.entry = image.entry;
    out.header = image.header;
    return out;
}

std::optional<std::vector<Part>> cutIntoParts(const std::vector<Piece>& pieces, std::uint64_t start, std::uint64_t size,
                                              std::size_t maxParts)
{
    std::vector<Part> parts;
    // Also keeps the division below from dividing by zero.
    if (size == 0)
        return parts;
    for (const Piece& whole : pieces) {
        if (whole.start + whole.size - 1 < start)
            continue;
        Piece p = whole;
        if (p.start < start) {
            const std::uint64_t skip = start - p.start;
            p.start = start;
            p.size -= skip;
            if (p.data)
                p.data += skip;
        }
        while (p.size > 0) {
            // With start 0x1000 and size 0x400, address 0x1900 gives number 2, whose part runs
            // from 0x1800 to 0x1BFF.
            const std::uint64_t number = (p.start - start) / size;
            const std::uint64_t first = start + number * size;
            // The part's last address, or the top of the address space.
            const std::uint64_t last = size - 1 > UINT64_MAX - first ? UINT64_MAX : first + (size - 1);
            // Pieces come in address order, so comparing with the newest part is enough. Parts
            // without data are not created, and the numbers may skip.
            if (parts.empty() || parts.back().number != number) {
                if (parts.size() == maxParts)
                    return std::nullopt;
                parts.push_back({number, {first, last}, {}});
            }
            const std::uint64_t n = std::min(p.size, last - p.start + 1);
            Piece q = p;
            q.size = n;
            parts.back().pieces.push_back(q);
            p.start += n;
            p.size -= n;
            if (p.data)
                p.data += n;
            if (p.size > 0 && p.start == 0)
                break;  // wrapped past 2^64: no more addresses
        }
    }
    return parts;
}

}  // namespace korvex::image
