// Firmware images: a sparse set of address ranges holding bytes, as Intel HEX,
// Motorola S-record, TI-TXT, ELF and raw binary files describe them.
//
// The bytes live in one store; a segment is a maximal run of consecutive
// addresses (never two segments side by side or overlapping) pointing into
// it, kept sorted by address. Records that arrive in address order, as every
// build tool writes them, are appended to the store as they come and end up
// as the segments without a copy, so an image takes its data bytes plus a
// few words per segment.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/number.h"

namespace korvex::image {

// More data than this is refused whole, never cut.
inline constexpr std::uint64_t kMaxDataBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kAddressSpace32 = std::uint64_t{1} << 32;

struct Segment {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    const std::uint8_t* data = nullptr;
    std::uint64_t end() const { return start + size; }  // one past the last byte
};

class Image {
public:
    std::size_t segmentCount() const { return segs_.size(); }
    Segment segment(std::size_t i) const { return {segs_[i].start, segs_[i].size, store_.data() + segs_[i].offset}; }
    std::vector<Segment> segments() const;
    bool empty() const { return segs_.empty(); }
    std::uint64_t dataBytes() const;
    std::uint64_t lowest() const { return segs_.empty() ? 0 : segs_.front().start; }
    // The last address holding data (inclusive); 0 for an empty image.
    std::uint64_t highest() const { return segs_.empty() ? 0 : segs_.back().start + segs_.back().size - 1; }

    // The byte at `address`, if the image holds one there.
    std::optional<std::uint8_t> byteAt(std::uint64_t address) const;
    // Whether every address of [address, address + n) holds data.
    bool covers(std::uint64_t address, std::uint64_t n) const;

    // Puts `n` bytes at `address`, over what is there and into gaps alike.
    // False (and nothing changed) when the data would pass 2^64 or the limit.
    bool put(std::uint64_t address, const std::uint8_t* data, std::size_t n);

    std::optional<std::uint64_t> entry;  // start / entry address, when the file gives one
    std::string header;                  // S-record S0 data (raw bytes); "" when none

private:
    friend class ImageBuilder;
    struct Seg {
        std::uint64_t start;
        std::size_t offset;
        std::uint64_t size;
    };
    // Index of the segment holding `address`, or of the first one after it.
    std::size_t findSegment(std::uint64_t address) const;

    std::vector<std::uint8_t> store_;
    std::vector<Seg> segs_;
};

// What adding one record's bytes came to.
struct AddOutcome {
    enum Kind { Added, IdenticalOverlap, DifferingOverlap, TooMuchData, AddressOverflow } kind = Added;
    // Overlaps: the first address met that was already held, and for a
    // differing one the first differing address with both bytes.
    std::uint64_t overlapAt = 0;
    std::uint64_t differsAt = 0;
    std::uint8_t held = 0;
    std::uint8_t offered = 0;
    int heldSource = 0;  // the source tag of the bytes already held there
};

// Gathers records in any order into an Image. Bytes already held are never
// changed, unless `lastWins` is set (merging): a differing overlap is then
// taken from the newer record and still reported.
class ImageBuilder {
public:
    // `expectedBytes`: room reserved up front (an upper bound from the file
    // size keeps the store from being copied as it grows; pages not touched
    // cost nothing).
    explicit ImageBuilder(std::uint64_t expectedBytes = 0);

    AddOutcome add(std::uint64_t address, const std::uint8_t* data, std::size_t n, int source = 0,
                   bool lastWins = false);
    std::uint64_t dataBytes() const { return bytes_; }

    // The image; the builder is empty afterwards.
    Image finish();

private:
    struct Run {
        std::uint64_t start;
        std::size_t offset;
        std::uint64_t size;
        int source;
    };
    void place(std::uint64_t address, const std::uint8_t* data, std::size_t n, int source);
    // Leaves the in-order form: every run entered in index_.
    void buildIndex();

    std::vector<std::uint8_t> arena_;
    std::vector<Run> runs_;
    // While every run starts past the end of the one before (records in
    // address order, however sparse), runs_ is its own index and index_
    // stays empty: a million one-byte segments then cost no map nodes.
    bool inOrder_ = true;
    std::map<std::uint64_t, std::size_t> index_;  // run start -> runs_ index, once out of order
    std::size_t cur_ = SIZE_MAX;                  // the run the last bytes went to
    std::uint64_t curLimit_ = 0;                  // start of the run after it
    std::uint64_t bytes_ = 0;
};

// --- address ranges and what to write ----------------------------------------

struct Range {
    std::uint64_t first = 0;
    std::uint64_t last = 0;                                  // inclusive
    std::uint64_t size() const { return last - first + 1; }  // 0 for the full 2^64
};

// A piece of the output: image bytes, or a run of the fill byte.
struct Piece {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    const std::uint8_t* data = nullptr;  // nullptr: `fill` repeated
    std::uint8_t fill = 0xff;
};

struct Selection {
    std::optional<Range> keep;         // only these addresses
    std::optional<std::uint8_t> fill;  // gaps inside `keep` (or the image's span) filled
    std::uint8_t fillByte() const { return fill.value_or(0xff); }
};

// The pieces of `image` under `selection`, in address order. With a fill,
// the gaps between the first and last address (of `keep`, else of the
// image) become fill pieces.
std::vector<Piece> selectPieces(const Image& image, const Selection& selection);

std::uint64_t piecesBytes(const std::vector<Piece>& pieces);

// Calls fn(address, bytes, n) over the pieces, fill expanded, in chunks of at
// most `chunk` bytes. Stops and returns false when fn does.
template <class Fn>
bool forEachChunk(const std::vector<Piece>& pieces, Fn&& fn, std::size_t chunk = 65536);

// "0x08000000-0x0803FFFF" (inclusive) or "0x08000000+0x40000"; numbers in hex
// with 0x or decimal. nullopt for anything else or an empty range.
std::optional<Range> parseRange(std::string_view text);
// The words of a field that lists settings ("srec lf", "width=16,poly=0x8005"):
// the runs between blanks (space, tab) and commas, in order.
std::vector<std::string_view> settingWords(std::string_view text);

// "0x1F", "31", "-0x100", "+16": the fields' one number rule.
using korvex::parseSigned;
using korvex::parseUnsigned;

// --- implementation of the template --------------------------------------------

const std::uint8_t* fillBlock(std::uint8_t fill);  // 65536 bytes of `fill`

template <class Fn>
bool forEachChunk(const std::vector<Piece>& pieces, Fn&& fn, std::size_t chunk)
{
    if (chunk > 65536 || chunk == 0)
        chunk = 65536;
    for (const Piece& p : pieces) {
        const std::uint8_t* block = p.data ? nullptr : fillBlock(p.fill);
        for (std::uint64_t done = 0; done < p.size;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, p.size - done));
            if (!fn(p.start + done, p.data ? p.data + done : block, n))
                return false;
            done += n;
        }
    }
    return true;
}

}  // namespace korvex::image
