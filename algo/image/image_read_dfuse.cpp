// The DfuSe reader: an 11-byte prefix, bTargets targets (a 274-byte target
// prefix, then its image elements, each an address, a size and the bytes),
// and the 16-byte DFU 1.1 suffix whose CRC covers every byte before it.
// Every count and size from the file is checked against the bytes left
// before the suffix before it is used.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "algo/image/image_container.h"
#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {
namespace {

// Checks the file's frame first, prefix size and suffix, then walks the targets forward and copies
// each element's bytes into the image at the element's own address. One offset runs through the
// whole walk: `walk()` starts it after the prefix, and `target()` moves it over its prefix,
// element headers and bytes. The start of the suffix, set before the other checks, bounds every
// step. Findings go through `r_` into the caller's result, while the listing is gathered on the
// side and handed over at the end. A structural fault ends the walk before the image is finished;
// a wrong CRC or an odd image size does not.
constexpr std::uint64_t kPrefix = 11;
constexpr std::uint64_t kTargetPrefix = 274;
constexpr std::uint64_t kElementHeader = 8;
constexpr std::uint64_t kSuffix = 16;
constexpr std::uint32_t kBcdDfuSe = 0x011A;
// Elements listed in the structure (the counts stay exact).
constexpr std::uint64_t kListedElements = 100;

class DfuSeReader {
public:
    DfuSeReader(Source& src, ReadResult& res, const ReadOptions& o) : src_(src), res_(res), o_(o), r_(res, src.size())
    {}

    // The structure read so far is listed even when a fault stops the walk.
    void run()
    {
        walk();
        // One line stands for the unlisted elements of all targets together: 130 elements give 100
        // lines and "30 more".
        if (elementsListed_ < elements_)
            lines_.push_back(printf8("    ... and %" PRIu64 " more elements", elements_ - elementsListed_));
        // The suffix is checked before the targets but shown after them, so its lines wait in a
        // list of their own.
        lines_.insert(lines_.end(), suffixLines_.begin(), suffixLines_.end());
        res_.container = std::move(lines_);
    }

private:
    void walk()
    {
        const std::uint64_t size = src_.size();
        // Keeps `size - kSuffix` from wrapping and the prefix clear of the suffix. A file of
        // exactly 27 bytes with no targets passes: the walk starts at 11, where the suffix starts
        // too.
        if (size < kPrefix + kSuffix) {
            r_.error(
                0, printf8("DfuSe: the file holds %" PRIu64 " bytes, less than the prefix and the suffix (27)", size));
            return;
        }
        suffixStart_ = size - kSuffix;
        std::uint8_t p[kPrefix];
        if (!readAt(0, p, sizeof p))
            return;
        std::uint8_t s[kSuffix];
        if (!readAt(suffixStart_, s, sizeof s))
            return;
        // The suffix first: without it nothing says where the targets end.
        if (!suffix(s))
            return;
        if (p[5] != 1) {
            r_.error(0, printf8("DfuSe prefix at offset 5: version %u, 1 expected", p[5]));
            return;
        }
        const std::uint32_t imageSize = le(p + 6, 4);
        const unsigned targets = p[10];
        std::string sizeNote;
        // Either way of counting is taken silently: for a 1000-byte file, 984 or 1000. Any other
        // value is a note and not an error, since the walk is bounded by `suffixStart_` and never
        // by this field.
        if (imageSize == size - kSuffix)
            sizeNote = "file length - 16";
        else if (imageSize == size)
            sizeNote = "file length";
        else {
            sizeNote = printf8("neither the file length %" PRIu64 " nor it - 16", size);
            r_.note(0, printf8("DfuSe prefix at offset 6: image size %" PRIu32 ", the file holds %" PRIu64 " bytes",
                               imageSize, size));
        }
        lines_.push_back(printf8("DfuSe: version 1, image size %" PRIu32 " (%s), %u target%s", imageSize,
                                 sizeNote.c_str(), targets, targets == 1 ? "" : "s"));
        std::uint64_t off = kPrefix;
        for (unsigned t = 0; t < targets; ++t) {
            // `target()` returns false on a fault it found itself; the other two tests also end
            // the walk when the builder has stopped for too much data or a read has set the
            // status.
            if (!target(t, off) || r_.stopped() || res_.status != ReadResult::Status::Ok)
                return;
        }
        // The targets must end exactly at the suffix. `target()` never leaves `off` beyond it, so
        // the difference below cannot wrap.
        if (off != suffixStart_) {
            r_.error(0,
                     printf8("DfuSe: %" PRIu64 " bytes at offset 0x%" PRIX64 " between the last target and the suffix",
                             suffixStart_ - off, off));
            return;
        }
        // Reached when every target was walked to its end; an earlier return leaves the counts and
        // the image unset here.
        res_.recordCounts[0] = targets;
        res_.recordCounts[1] = elements_;
        res_.image = r_.builder().finish();
    }

    // All `n` bytes or failure: a short read sets the status and reason rather than adding a
    // diagnostic, so callers just return.
    bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n)
    {
        int err = 0;
        if (src_.readAt(offset, out, n, err) != static_cast<long long>(n)) {
            res_.status = ReadResult::Status::OpenFailed;
            res_.reason = printf8("file ended at byte %" PRIu64 " while it was read", offset);
            return false;
        }
        return true;
    }

    // Refuses the file on a wrong signature, length or version. A CRC mismatch counts as an error
    // but still returns true.
    bool suffix(const std::uint8_t* s)
    {
        const std::uint64_t at = suffixStart_;
        if (std::memcmp(s + 8, "UFD", 3) != 0) {
            r_.error(0,
                     printf8("DfuSe suffix at offset 0x%" PRIX64 ": signature bytes %02x %02x %02x, \"UFD\" expected",
                             at + 8, s[8], s[9], s[10]));
            return false;
        }
        if (s[11] != kSuffix) {
            r_.error(0, printf8("DfuSe suffix at offset 0x%" PRIX64 ": length %u, 16 expected", at + 11, s[11]));
            return false;
        }
        const std::uint32_t bcdDfu = le(s + 6, 2);
        if (bcdDfu != kBcdDfuSe) {
            r_.error(0, printf8("DfuSe suffix at offset 0x%" PRIX64 ": bcdDFU 0x%04" PRIX32 ", 0x011A expected", at + 6,
                                bcdDfu));
            return false;
        }
        // The CRC over every byte before the stored one.
        std::uint32_t crc = kDfuCrcStart;
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(src_.size(), kReadChunk)));
        // Twelve of the suffix's 16 bytes are covered too: a 1000-byte file is summed over bytes 0
        // to 995, and the stored CRC sits at 996.
        const std::uint64_t covered = src_.size() - 4;
        for (std::uint64_t done = 0; done < covered;) {
            const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), covered - done));
            if (!readAt(done, buf.data(), k))
                return false;
            crc = dfuCrcUpdate(crc, buf.data(), k);
            done += k;
        }
        const std::uint32_t stored = le(s + 12, 4);
        suffixLines_.push_back(printf8("  suffix: bcdDevice 0x%04" PRIX32 ", idProduct 0x%04" PRIX32
                                       ", idVendor 0x%04" PRIX32 ", bcdDFU 0x%04" PRIX32 ", length 16",
                                       le(s, 2), le(s + 2, 2), le(s + 4, 2), bcdDfu));
        if (stored == crc) {
            suffixLines_.push_back(printf8("  CRC 0x%08" PRIX32 ": match", stored));
        } else {
            suffixLines_.push_back(
                printf8("  CRC 0x%08" PRIX32 " stored, 0x%08" PRIX32 " computed: mismatch", stored, crc));
            r_.error(0, printf8("DfuSe suffix at offset 0x%" PRIX64 ": CRC 0x%08" PRIX32 " stored, 0x%08" PRIX32
                                " computed over the file",
                                at + 12, stored, crc));
            // The structure is still read and shown.
        }
        return true;
    }

    // Takes `off` at the target's prefix and leaves it just past the last element on success;
    // after false it may stand anywhere inside the target. Throughout, `off <= end <=
    // suffixStart_` holds, which keeps the unsigned subtractions from wrapping.
    bool target(unsigned t, std::uint64_t& off)
    {
        const std::string where = printf8("DfuSe target %u at offset 0x%" PRIX64 ": ", t, off);
        if (suffixStart_ - off < kTargetPrefix) {
            r_.error(0, where + printf8("its 274-byte prefix passes the suffix at 0x%" PRIX64, suffixStart_));
            return false;
        }
        std::uint8_t h[kTargetPrefix];
        if (!readAt(off, h, sizeof h))
            return false;
        if (std::memcmp(h, "Target", 6) != 0) {
            r_.error(0, where + "signature \"" + shown(h, 6) + "\", \"Target\" expected");
            return false;
        }
        const unsigned alternate = h[6];
        const bool named = le(h + 7, 4) != 0;
        const std::uint32_t targetSize = le(h + 266, 4), count = le(h + 270, 4);
        off += kTargetPrefix;
        // The size counts the elements without the 274-byte prefix, so it is compared after `off`
        // has moved past that.
        if (targetSize > suffixStart_ - off) {
            r_.error(0, where + printf8("target size %" PRIu32 " passes the suffix at 0x%" PRIX64, targetSize,
                                        suffixStart_));
            return false;
        }
        std::string l = printf8("  target %u: alternate %u, ", t, alternate);
        if (named) {
            // The name field is 255 bytes, 11 to 265, right before the size at 266. A name that
            // fills it has no terminator, so the search is bounded.
            const auto* nul = static_cast<const std::uint8_t*>(std::memchr(h + 11, 0, 255));
            l += '"';
            l += shown(h + 11, nul ? static_cast<std::size_t>(nul - (h + 11)) : 255);
            l += '"';
        } else {
            l += "no name";
        }
        l += printf8(", %" PRIu32 " bytes, %" PRIu32 " element%s", targetSize, count, count == 1 ? "" : "s");
        lines_.push_back(l);
        const std::uint64_t end = off + targetSize;
        // `count` comes from the file and may be huge, but each round needs 8 more bytes before
        // `end`, so the loop stops with an error once a header no longer fits.
        for (std::uint32_t e = 0; e < count; ++e) {
            const std::string ew = printf8("DfuSe target %u element %" PRIu32 " at offset 0x%" PRIX64 ": ", t, e, off);
            if (end - off < kElementHeader) {
                r_.error(0,
                         ew + printf8("its header passes the target's end at 0x%" PRIX64 " (target size %" PRIu32 ")",
                                      end, targetSize));
                return false;
            }
            std::uint8_t eh[kElementHeader];
            if (!readAt(off, eh, sizeof eh))
                return false;
            const std::uint32_t address = le(eh, 4), n = le(eh + 4, 4);
            off += kElementHeader;
            if (n > end - off) {
                r_.error(0, ew + printf8("%" PRIu32 " bytes pass the target's end at 0x%" PRIX64
                                         " (target size %" PRIu32 ")",
                                         n, end, targetSize));
                return false;
            }
            // Added in 64 bits, since a 32-bit sum could wrap. 0x10 bytes at 0xFFFFFFF0 end
            // exactly at the limit and pass; 0x11 do not.
            if (std::uint64_t{address} + n > kAddressSpace32) {
                r_.error(0, ew + printf8("%" PRIu32 " bytes at 0x%08" PRIX32 " pass the last address 0xFFFFFFFF", n,
                                         address));
                return false;
            }
            ++elements_;
            if (elementsListed_ < kListedElements) {
                ++elementsListed_;
                // An empty element has no last address: at address 0, `address + n - 1` would
                // wrap.
                lines_.push_back(n ? printf8("    element %" PRIu32 ": 0x%08" PRIX32 "-0x%08" PRIX64 ", %" PRIu32
                                             " bytes (0x%" PRIX32 ")",
                                             e, address, std::uint64_t{address} + n - 1, n, n)
                                   : printf8("    element %" PRIu32 ": 0x%08" PRIX32 ", no bytes", e, address));
            }
            if (!copyBytes(src_, off, n, address, r_, res_, o_, progress_, kAddressSpace32))
                return false;
            off += n;
        }
        // Catches a count too small for the size: with a target size of 40 and one element of 12
        // bytes, 8 + 12 = 20 bytes are used and 20 are left over.
        if (off != end) {
            r_.error(0, where + printf8("its elements take %" PRIu64 " bytes, the target size says %" PRIu32,
                                        off - (end - targetSize), targetSize));
            return false;
        }
        return true;
    }

    // Makes file bytes fit for a message: anything but printable ASCII becomes '?', and a 70-byte
    // name shows 64 characters and "...".
    static std::string shown(const std::uint8_t* p, std::size_t n)
    {
        constexpr std::size_t kMax = 64;
        std::string s;
        for (std::size_t i = 0; i < n && i < kMax; ++i)
            s.push_back(p[i] >= 0x20 && p[i] < 0x7f ? static_cast<char>(p[i]) : '?');
        return n > kMax ? s + "..." : s;
    }

    Source& src_;
    ReadResult& res_;
    const ReadOptions& o_;
    // Used for its diagnostics and builder; this format has no text lines to feed it. It writes
    // into the same result as `res_`.
    NoLines r_;
    std::uint64_t suffixStart_ = 0;
    // `progress_` lives here so that it carries on from one element's copy to the next.
    std::uint64_t elements_ = 0, elementsListed_ = 0, progress_ = 0;
    std::vector<std::string> lines_, suffixLines_;
};

}  // namespace

void readDfuSe(Source& src, ReadResult& res, const ReadOptions& o)
{
    DfuSeReader(src, res, o).run();
}

}  // namespace korvex::image::read_internal
