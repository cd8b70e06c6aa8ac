/*
 * Holds a sparse memory image as address-sorted segments over one flat byte store, builds such
 * images from records, and cuts them into pieces for output. A builder appends record bytes to an
 * arena and keeps runs that say which addresses they belong to; finish() turns those runs into
 * segments and hands over or re-lays the bytes. While records arrive in ascending order the
 * builder needs no lookup, and the first one that does not switches it to an ordered index until
 * finish(). An image can be patched afterwards, and a patch that meets existing segments goes
 * through a builder again. Segments never overlap, and touching ones are joined, which the lookups
 * count on.
 */
#include "algo/image/image.h"

#include <cstring>
#include <iterator>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace korvex::image {

#if defined(__linux__)
namespace {
// Serves both as the size threshold and, less one, as the rounding mask, so it must stay a power
// of two.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
}
#endif

// --- Image --------------------------------------------------------------------

std::vector<Segment> Image::segments() const
{
    std::vector<Segment> out;
    out.reserve(segs_.size());
    for (std::size_t i = 0; i < segs_.size(); ++i)
        out.push_back(segment(i));
    return out;
}

// Segments do not overlap, so the plain sum counts each held address once.
std::uint64_t Image::dataBytes() const
{
    std::uint64_t n = 0;
    for (const Seg& s : segs_)
        n += s.size;
    return n;
}

// Binary search over the sorted segments. With 0x10-byte segments at 0x100 and 0x200, address
// 0x105 gives 0, 0x180 gives 1 and 0x300 gives 2, which equals segs_.size(), so callers must test
// the index before using it.
std::size_t Image::findSegment(std::uint64_t address) const
{
    // The last segment starting at or before `address`, if it reaches it;
    // else the first one after.
    std::size_t lo = 0, hi = segs_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (segs_[mid].start <= address)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The distance from the start is compared with the size, rather than the address with start +
    // size, so the test involves no sum that could wrap.
    if (lo > 0 && address - segs_[lo - 1].start < segs_[lo - 1].size)
        return lo - 1;
    return lo;
}

std::optional<std::uint8_t> Image::byteAt(std::uint64_t address) const
{
    const std::size_t i = findSegment(address);
    // findSegment() also returns the segment after a gap, so its start has to be checked before
    // the subtraction, which would wrap otherwise.
    if (i < segs_.size() && segs_[i].start <= address && address - segs_[i].start < segs_[i].size)
        return store_[segs_[i].offset + (address - segs_[i].start)];
    return std::nullopt;
}

// Looks at one segment only. That is enough because touching segments are joined: a range running
// past the end of its segment must hit a gap. An empty range counts as covered at any address.
bool Image::covers(std::uint64_t address, std::uint64_t n) const
{
    if (n == 0)
        return true;
    const std::size_t i = findSegment(address);
    return i < segs_.size() && segs_[i].start <= address && address - segs_[i].start < segs_[i].size &&
           n <= segs_[i].size - (address - segs_[i].start);
}

// Writes over whatever is held and returns false, with the image unchanged, when the range
// overflows or the data limit would be passed. It may reallocate or replace store_, so pointers to
// held bytes taken earlier do not outlast it.
bool Image::put(std::uint64_t address, const std::uint8_t* data, std::size_t n)
{
    if (n == 0)
        return true;
    // Keeps address + n representable for the sums below. A range ending exactly at 2^64 is
    // refused too, so the byte at UINT64_MAX cannot be written.
    if (n > UINT64_MAX - address)
        return false;
    const std::size_t i = findSegment(address);
    if (covers(address, n)) {
        std::memcpy(store_.data() + segs_[i].offset + (address - segs_[i].start), data, n);
        return true;
    }
    // A new segment may stand alone only if it touches neither neighbour, hence the strict
    // comparisons. With a segment at 0x100 of 0x10 bytes, a write at 0x111 stands alone, while one
    // at 0x110 must be joined to it.
    const std::uint64_t end = address + n;
    const bool touchesBefore = i > 0 && segs_[i - 1].start + segs_[i - 1].size == address;
    const bool inGap = i == segs_.size() || segs_[i].start > end;
    const bool afterPrevious = i == 0 || segs_[i - 1].start + segs_[i - 1].size < address;
    if (inGap && afterPrevious && !touchesBefore) {
        // A stamp in free space: a segment of its own, nothing moves.
        if (dataBytes() + n > kMaxDataBytes)
            return false;
        // The bytes go to the end of the store whatever their address, so store offsets need not
        // rise with addresses; only segs_ stays sorted.
        const std::size_t offset = store_.size();
        store_.insert(store_.end(), data, data + n);
        segs_.insert(segs_.begin() + static_cast<std::ptrdiff_t>(i), Seg{address, offset, n});
        return true;
    }
    // It joins or covers neighbours: gather everything again.
    ImageBuilder b(dataBytes() + n);
    // The held segments go in first, so that the new bytes, added last with lastWins set, replace
    // them where they overlap.
    for (std::size_t k = 0; k < segs_.size(); ++k)
        b.add(segs_[k].start, store_.data() + segs_[k].offset, static_cast<std::size_t>(segs_[k].size));
    if (b.add(address, data, n, 0, true).kind == AddOutcome::TooMuchData)
        return false;
    Image rebuilt = b.finish();
    // Both members are swapped in only after the add succeeded, because the offsets in segs_ mean
    // nothing without the store they were built for.
    store_ = std::move(rebuilt.store_);
    segs_ = std::move(rebuilt.segs_);
    return true;
}

// --- ImageBuilder ---------------------------------------------------------------

ImageBuilder::ImageBuilder(std::uint64_t expectedBytes)
{
    // The estimate only sizes the reservation and is capped at the data limit, so an inflated one
    // cannot ask for more. If it is too low, the arena simply grows.
    arena_.reserve(static_cast<std::size_t>(std::min(expectedBytes, kMaxDataBytes)));
#if defined(__linux__)
    // The store of a large image is filled front to back once: in 2 MiB
    // pages it takes one page fault where 4 KiB pages take 512 (and each
    // fault is dear in a virtual machine). Only the pages touched are used.
    if (arena_.capacity() >= kHugePage) {
        // The start is rounded up and the end down, so that the advice covers whole huge pages
        // inside the buffer: one spanning 1 MiB to 6 MiB yields 2 MiB to 6 MiB. The result is
        // ignored, since this only affects speed.
        const auto first = (reinterpret_cast<std::uintptr_t>(arena_.data()) + kHugePage - 1) & ~(kHugePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(arena_.data()) + arena_.capacity()) & ~(kHugePage - 1);
        if (end > first)
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the page bounds are rounded as integers, as madvise wants them
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#endif
}

// Appends bytes for a range the caller has found to be free and within the data limit; the index
// must already be built. It grows the preceding run or starts a new one, then leaves cur_ and
// curLimit_ set so that add() can continue that run without a lookup.
void ImageBuilder::place(std::uint64_t address, const std::uint8_t* data, std::size_t n, int source)
{
    auto next = index_.lower_bound(address);
    std::size_t target = SIZE_MAX;
    if (next != index_.begin()) {
        const std::size_t p = std::prev(next)->second;
        const Run& r = runs_[p];
        // A run is one contiguous stretch of the arena, so it can grow only while its bytes are
        // the arena's last. A change of source also starts a new run, since overlaps are reported
        // by the source of the run.
        if (r.start + r.size == address && r.offset + r.size == arena_.size() && r.source == source)
            target = p;
    }
    if (target == SIZE_MAX) {
        target = runs_.size();
        runs_.push_back(Run{address, arena_.size(), 0, source});
        next = index_.emplace_hint(next, address, target);
        ++next;
    }
    arena_.insert(arena_.end(), data, data + n);
    runs_[target].size += n;
    bytes_ += n;
    cur_ = target;
    // The next run's start bounds how far this run may grow before a record needs the overlap
    // check.
    curLimit_ = next == index_.end() ? UINT64_MAX : next->first;
}

// Tries three routes, cheapest first: appending past every run, continuing the current run, and
// the full overlap search. TooMuchData and AddressOverflow leave the held bytes as they were. In
// the other cases the new bytes are stored, and overlapped ones are replaced only with lastWins;
// the outcome reports the overlap either way.
AddOutcome ImageBuilder::add(std::uint64_t address, const std::uint8_t* data, std::size_t n, int source, bool lastWins)
{
    AddOutcome out;
    if (n == 0)
        return out;
    if (n > UINT64_MAX - address) {
        out.kind = AddOutcome::AddressOverflow;
        return out;
    }
    // In address order, past every run: a new run (or the last one grown)
    // with nothing to look up.
    if (inOrder_ && (runs_.empty() || address >= runs_.back().start + runs_.back().size)) {
        if (bytes_ + n > kMaxDataBytes) {
            out.kind = AddOutcome::TooMuchData;
            return out;
        }
        if (runs_.empty() || runs_.back().start + runs_.back().size != address ||
            runs_.back().offset + runs_.back().size != arena_.size() || runs_.back().source != source)
            runs_.push_back(Run{address, arena_.size(), 0, source});
        arena_.insert(arena_.end(), data, data + n);
        runs_.back().size += n;
        bytes_ += n;
        cur_ = runs_.size() - 1;
        curLimit_ = UINT64_MAX;
        return out;
    }
    // From here on runs_ may fall out of address order, so the search below needs the index.
    if (inOrder_)
        buildIndex();
    // The common case: the next record of the run being read.
    if (cur_ != SIZE_MAX) {
        Run& r = runs_[cur_];
        // The address equals the run's end, which never lies past curLimit_, so the subtraction
        // cannot wrap.
        if (address == r.start + r.size && n <= curLimit_ - address && r.offset + r.size == arena_.size() &&
            r.source == source) {
            if (bytes_ + n > kMaxDataBytes) {
                out.kind = AddOutcome::TooMuchData;
                return out;
            }
            arena_.insert(arena_.end(), data, data + n);
            r.size += n;
            bytes_ += n;
            return out;
        }
    }

    const std::uint64_t end = address + n;
    // The runs that meet [address, end), in address order.
    auto first = index_.upper_bound(address);
    if (first != index_.begin()) {
        auto p = std::prev(first);
        if (runs_[p->second].start + runs_[p->second].size > address)
            first = p;
    }
    // First pass: what overlaps, and how many bytes are new.
    std::uint64_t fresh = 0;
    std::uint64_t pos = address;
    bool differs = false;
    for (auto it = first; pos < end;) {
        const Run* r = it == index_.end() ? nullptr : &runs_[it->second];
        if (r && r->start <= pos) {
            const std::uint64_t stop = std::min(end, r->start + r->size);
            // overlapAt keeps the first overlapping address, while heldSource moves on to the run
            // with the first difference if one is found.
            if (out.kind == AddOutcome::Added) {
                out.kind = AddOutcome::IdenticalOverlap;
                out.overlapAt = pos;
                out.heldSource = r->source;
            }
            if (!differs) {
                const std::uint8_t* held = arena_.data() + r->offset + (pos - r->start);
                const std::uint8_t* offered = data + (pos - address);
                const std::size_t len = static_cast<std::size_t>(stop - pos);
                if (std::memcmp(held, offered, len) != 0) {
                    std::size_t k = 0;
                    // Needs no bound, because memcmp has just shown that a byte within len
                    // differs.
                    while (held[k] == offered[k])
                        ++k;
                    differs = true;
                    out.kind = AddOutcome::DifferingOverlap;
                    out.differsAt = pos + k;
                    out.held = held[k];
                    out.offered = offered[k];
                    out.heldSource = r->source;
                }
            }
            pos = stop;
            ++it;
        } else {
            const std::uint64_t stop = r ? std::min(end, r->start) : end;
            fresh += stop - pos;
            pos = stop;
        }
    }
    if (bytes_ + fresh > kMaxDataBytes) {
        out.kind = AddOutcome::TooMuchData;
        return out;
    }
    // Second pass: new bytes placed, held ones kept (or replaced when the
    // newer source wins).
    pos = address;
    for (auto it = first; pos < end;) {
        const std::size_t ri = it == index_.end() ? SIZE_MAX : it->second;
        if (ri != SIZE_MAX && runs_[ri].start <= pos) {
            const std::uint64_t stop = std::min(end, runs_[ri].start + runs_[ri].size);
            // Only the bytes are replaced; the run keeps its original source.
            if (lastWins)
                std::memcpy(arena_.data() + runs_[ri].offset + (pos - runs_[ri].start), data + (pos - address),
                            static_cast<std::size_t>(stop - pos));
            pos = stop;
            ++it;
        } else {
            const std::uint64_t stop = ri != SIZE_MAX ? std::min(end, runs_[ri].start) : end;
            place(pos, data + (pos - address), static_cast<std::size_t>(stop - pos), source);
            // place() may have added a run before `it`; `it` still names the
            // next held run.
            pos = stop;
        }
    }
    return out;
}

// Runs are still in ascending order here, so each one belongs at the end of the map and the hint
// avoids a search. It must run once per build, before the first out-of-order record is placed.
void ImageBuilder::buildIndex()
{
    for (std::size_t k = 0; k < runs_.size(); ++k)
        index_.emplace_hint(index_.end(), runs_[k].start, k);
    inOrder_ = false;
}

// Moves the collected data out and resets the builder to its empty, in-order state, so it can be
// used again. Runs split only by source are joined, as segments carry no source.
Image ImageBuilder::finish()
{
    Image img;
    if (inOrder_) {
        // runs_ is in address order and its bytes lie in the arena in that
        // order: the runs are the segments (joined where they touch).
        img.segs_.reserve(runs_.size());
        for (const Run& r : runs_) {
            if (!img.segs_.empty() && img.segs_.back().start + img.segs_.back().size == r.start &&
                img.segs_.back().offset + img.segs_.back().size == r.offset)
                img.segs_.back().size += r.size;
            else
                img.segs_.push_back({r.start, r.offset, r.size});
        }
        img.store_ = std::move(arena_);
        std::vector<Run>().swap(runs_);
        arena_ = {};
        cur_ = SIZE_MAX;
        bytes_ = 0;
        return img;
    }
    std::vector<const Run*> order;
    order.reserve(index_.size());
    for (const auto& [start, idx] : index_)
        order.push_back(&runs_[idx]);
    // The arena can be kept if every pair of runs that touch by address also touch in the arena;
    // runs with a gap between them may lie anywhere. Adding 16 bytes at 0x100 and then 16 at 0x0F0
    // fails this, since the lower run sits at offset 16 and the upper at 0.
    bool inPlace = true;
    for (std::size_t k = 1; k < order.size() && inPlace; ++k)
        if (order[k - 1]->start + order[k - 1]->size == order[k]->start &&
            order[k - 1]->offset + order[k - 1]->size != order[k]->offset)
            inPlace = false;
    if (inPlace) {
        for (const Run* r : order) {
            if (!img.segs_.empty() && img.segs_.back().start + img.segs_.back().size == r->start)
                img.segs_.back().size += r->size;
            else
                img.segs_.push_back({r->start, r->offset, r->size});
        }
        img.store_ = std::move(arena_);
    } else {
        // Records came out of order: lay the bytes out again in address order.
        img.store_.reserve(static_cast<std::size_t>(bytes_));
        for (const Run* r : order) {
            if (!img.segs_.empty() && img.segs_.back().start + img.segs_.back().size == r->start)
                img.segs_.back().size += r->size;
            else
                img.segs_.push_back({r->start, img.store_.size(), r->size});
            img.store_.insert(img.store_.end(), arena_.data() + r->offset, arena_.data() + r->offset + r->size);
        }
        // Swapping with an empty vector releases the memory, which clear() would not do.
        std::vector<std::uint8_t>().swap(arena_);
    }
    // The pointers in order refer to runs_, so it can be dropped only now.
    std::vector<Run>().swap(runs_);
    index_.clear();
    inOrder_ = true;
    cur_ = SIZE_MAX;
    bytes_ = 0;
    return img;
}

// --- selections -------------------------------------------------------------------

std::vector<Piece> selectPieces(const Image& image, const Selection& sel)
{
    // Returns pieces in address order, clipped to the kept range or else to the image's own
    // extent. With fill on, gaps become pieces with null data: keeping 0x100 to 0x1FF around a
    // segment 0x120 to 0x13F gives a fill of 0x20, the 0x20 data bytes and a fill of 0xC0. Data
    // pieces point to the image's bytes and copy nothing.
    std::vector<Piece> out;
    if (!sel.keep && image.empty())
        return out;
    const std::uint64_t lo = sel.keep ? sel.keep->first : image.lowest();
    const std::uint64_t hi = sel.keep ? sel.keep->last : image.highest();
    std::uint64_t pos = lo;
    bool done = false;  // pos passed hi (or 2^64)
    for (std::size_t i = 0; i < image.segmentCount() && !done; ++i) {
        const Segment s = image.segment(i);
        // Ends are inclusive throughout, so a range reaching the top address can be expressed
        // without wrapping.
        const std::uint64_t last = s.start + s.size - 1;
        if (last < lo)
            continue;
        if (s.start > hi)
            break;
        const std::uint64_t a = std::max(s.start, lo);
        const std::uint64_t b = std::min(last, hi);
        if (sel.fill && a > pos)
            out.push_back({pos, a - pos, nullptr, sel.fillByte()});
        out.push_back({a, b - a + 1, s.data + (a - s.start), 0});
        // Stopping at hi avoids computing b + 1, which would wrap to 0 when hi is UINT64_MAX and
        // bring on a false trailing fill.
        if (b == hi)
            done = true;
        else
            pos = b + 1;
    }
    if (sel.fill && !done && pos <= hi) {
        // hi - pos + 1 is 0 only for the whole 2^64 range, which no file asks.
        out.push_back({pos, hi - pos + 1, nullptr, sel.fillByte()});
    }
    return out;
}

std::uint64_t piecesBytes(const std::vector<Piece>& pieces)
{
    std::uint64_t n = 0;
    for (const Piece& p : pieces)
        n += p.size;
    return n;
}

// Returns 65536 bytes of the fill value from a buffer kept per thread. A later call on the same
// thread with another value overwrites it, so use the block before asking for a different one.
const std::uint8_t* fillBlock(std::uint8_t fill)
{
    static thread_local std::uint8_t block[65536];
    // An int, so that -1 matches no byte value and the first call always fills the block.
    static thread_local int current = -1;
    if (current != fill) {
        std::memset(block, fill, sizeof block);
        current = fill;
    }
    return block;
}

// --- numbers and ranges -------------------------------------------------------------

namespace {

std::string_view trimmedAscii(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

}  // namespace

// The words are views into the given text, which must outlive them. Runs of separators yield no
// empty words, so "a, b" gives two; line breaks do not separate.
std::vector<std::string_view> settingWords(std::string_view text)
{
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separator(text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !separator(text[j]))
            ++j;
        if (j > i)
            words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// Accepts "first+length" or "first-last", the latter inclusive: "16+16" and "16-31" both give 16
// to 31. Text with both signs or neither is rejected, as are a zero length and a last address
// below the first.
std::optional<Range> parseRange(std::string_view text)
{
    text = trimmedAscii(text);
    const std::size_t plus = text.find('+');
    const std::size_t dash = text.find('-');
    if (plus != std::string_view::npos && dash == std::string_view::npos) {
        const auto first = parseUnsigned(text.substr(0, plus));
        const auto length = parseUnsigned(text.substr(plus + 1));
        // Checking length - 1 lets a range end exactly at UINT64_MAX; the zero test must come
        // first, or the subtraction would wrap.
        if (!first || !length || *length == 0 || *length - 1 > UINT64_MAX - *first)
            return std::nullopt;
        return Range{*first, *first + (*length - 1)};
    }
    if (dash != std::string_view::npos && plus == std::string_view::npos) {
        const auto first = parseUnsigned(text.substr(0, dash));
        const auto last = parseUnsigned(text.substr(dash + 1));
        if (!first || !last || *last < *first)
            return std::nullopt;
        return Range{*first, *last};
    }
    return std::nullopt;
}

}  // namespace korvex::image
