// The UF2 reader: a file of independent 512-byte blocks, each with its own
// flash address, block number and (when flagged) board family. The flash
// blocks give the image; "not main flash" and file-container blocks are
// counted and listed, not placed. Every block field is checked before use:
// the magics, the flags, the payload size and alignment, the block number
// against the count, the extension tags within the data area.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/image/image_container.h"
#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {
namespace {

constexpr std::size_t kBlock = 512;
constexpr std::uint32_t kMagicStart0 = 0x0A324655u;  // "UF2\n"
constexpr std::uint32_t kMagicStart1 = 0x9E5D5157u;
constexpr std::uint32_t kMagicEnd = 0x0AB16F30u;
constexpr std::uint32_t kNotMainFlash = 0x00000001u;
constexpr std::uint32_t kFileContainer = 0x00001000u;
constexpr std::uint32_t kFamilyPresent = 0x00002000u;
constexpr std::uint32_t kMd5Present = 0x00004000u;
constexpr std::uint32_t kTagsPresent = 0x00008000u;
constexpr std::uint32_t kKnownFlags = kNotMainFlash | kFileContainer | kFamilyPresent | kMd5Present | kTagsPresent;
constexpr std::uint32_t kMaxPayload = 476;
constexpr std::size_t kDataEnd = 508;  // the end magic follows the data area
constexpr std::size_t kMd5Area = 484;  // the MD5 record takes the data area's last 24 bytes
// Numbers listed for each family's missing and repeated blocks, and tags,
// MD5 regions and file names listed for the file (the counts stay exact).
constexpr std::size_t kListed = 8;

struct Family {
    bool hasId = false;
    std::uint32_t id = 0;
    std::uint32_t numBlocks = 0;
    std::uint64_t blocks = 0;
    std::vector<std::uint32_t> numbers;
    std::uint64_t lowest = UINT64_MAX, highest = 0;  // flash blocks' addresses
    std::uint64_t gaps = 0;                          // blocks not right after the one before
    std::uint64_t nextAddress = 0;
    bool placed = false;
};

struct Tag {
    std::uint32_t type;
    std::string value;
};

struct Md5Region {
    std::uint32_t start, length;
    std::uint8_t digest[16];
};

std::string flagNames(std::uint32_t flags)
{
    static const std::pair<std::uint32_t, const char*> kNames[] = {
        {kNotMainFlash, "not main flash"},
        {kFileContainer, "file container"},
        {kFamilyPresent, "family ID"},
        {kMd5Present, "MD5"},
        {kTagsPresent, "tags"},
    };
    std::string s;
    for (const auto& [bit, name] : kNames)
        if (flags & bit)
            s.append(s.empty() ? "" : ", ").append(name);
    if (flags & ~kKnownFlags)
        s.append(s.empty() ? "" : ", ").append(printf8("unknown 0x%08" PRIX32, flags & ~kKnownFlags));
    return s.empty() ? "none" : s;
}

// Text of a tag or file name as shown: printable ASCII kept, else '?', cut.
std::string shownText(const std::uint8_t* p, std::size_t n)
{
    constexpr std::size_t kMax = 64;
    std::string s;
    for (std::size_t i = 0; i < n && i < kMax; ++i)
        s.push_back(p[i] >= 0x20 && p[i] < 0x7f ? static_cast<char>(p[i]) : '?');
    return n > kMax ? s + "..." : s;
}

std::string hexText(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += printf8("%02x", p[i]);
    return s;
}

std::string tagText(const Tag& t)
{
    const auto* v = reinterpret_cast<const std::uint8_t*>(t.value.data());
    const std::size_t n = t.value.size();
    const char* name = t.type == 0x9FC7BC   ? "version"
                       : t.type == 0x650D9D ? "description"
                       : t.type == 0x0BE9F7 ? "page size"
                       : t.type == 0xB46DB0 ? "SHA-2"
                       : t.type == 0xC8A729 ? "device type"
                                            : nullptr;
    std::string s = printf8("  tag 0x%06" PRIX32 " %s: ", t.type, name ? name : "unknown");
    if (t.type == 0x9FC7BC || t.type == 0x650D9D)
        return s + "\"" + shownText(v, n) + "\"";
    if (t.type == 0x0BE9F7 && n == 4)
        return s + printf8("%" PRIu32, le(v, 4));
    if (t.type == 0xC8A729 && (n == 4 || n == 8))
        return s + (n == 4 ? printf8("0x%08" PRIX32, le(v, 4))
                           : printf8("0x%08" PRIX32 "%08" PRIX32, le(v + 4, 4), le(v, 4)));
    return s + hexText(v, std::min<std::size_t>(n, 64)) + printf8(" (%zu bytes)", n);
}

class Uf2Reader {
public:
    Uf2Reader(Source& src, ReadResult& res, const ReadOptions& o) : src_(src), res_(res), o_(o), r_(res, src.size()) {}

    void run()
    {
        const std::uint64_t size = src_.size();
        const std::uint64_t whole = size / kBlock;
        if (whole == 0) {
            r_.error(0, printf8("UF2: the file holds %" PRIu64 " bytes, less than one 512-byte block", size));
            return;
        }
        if (size % kBlock)
            r_.error(0, printf8("UF2: %" PRIu64 " bytes after the last whole block at offset 0x%" PRIX64
                                ": a file is whole 512-byte blocks",
                                size % kBlock, whole * kBlock));
        for (std::uint64_t i = 0; i < whole && !r_.stopped(); ++i) {
            std::uint8_t b[kBlock];
            int err = 0;
            const long long got = src_.readAt(i * kBlock, b, kBlock, err);
            if (got != static_cast<long long>(kBlock)) {
                res_.status = ReadResult::Status::OpenFailed;
                res_.reason = printf8("file ended at byte %" PRIu64 " while it was read", i * kBlock);
                return;
            }
            block(i, b);
            if ((i & 1023) == 1023 && o_.progress && !o_.progress((i + 1) * kBlock, size)) {
                res_.status = ReadResult::Status::Cancelled;
                return;
            }
        }
        if (r_.stopped() || res_.status != ReadResult::Status::Ok)
            return;
        res_.image = r_.builder().finish();
        res_.recordCounts[0] = whole;
        structure(whole);
    }

private:
    std::string at(std::uint64_t i) const
    {
        return printf8("UF2 block %" PRIu64 " at offset 0x%" PRIX64 ": ", i, i * kBlock);
    }

    void block(std::uint64_t i, const std::uint8_t* b)
    {
        if (le(b, 4) != kMagicStart0 || le(b + 4, 4) != kMagicStart1) {
            r_.error(0, at(i) + printf8("start magic %08" PRIX32 " %08" PRIX32 ", 0A324655 9E5D5157 expected", le(b, 4),
                                        le(b + 4, 4)));
            return;
        }
        if (le(b + kDataEnd, 4) != kMagicEnd) {
            r_.error(0, at(i) + printf8("end magic %08" PRIX32 ", 0AB16F30 expected (a block cut short?)",
                                        le(b + kDataEnd, 4)));
            return;
        }
        const std::uint32_t flags = le(b + 8, 4), target = le(b + 12, 4), payload = le(b + 16, 4);
        const std::uint32_t blockNo = le(b + 20, 4), numBlocks = le(b + 24, 4), word28 = le(b + 28, 4);
        if (flags & ~kKnownFlags) {
            r_.error(0, at(i) + printf8("flags 0x%08" PRIX32 " set the undefined bits 0x%08" PRIX32, flags,
                                        flags & ~kKnownFlags));
            return;
        }
        if (payload > kMaxPayload || payload % 4) {
            r_.error(0, at(i) + printf8("payload size %" PRIu32 ", a multiple of 4 up to 476 expected", payload));
            return;
        }
        if (blockNo >= numBlocks) {
            r_.error(0, at(i) + printf8("block number %" PRIu32 " of %" PRIu32 " blocks", blockNo, numBlocks));
            return;
        }
        ++flagCounts_[flags];
        ++payloadCounts_[payload];
        const std::uint64_t key = flags & kFamilyPresent ? word28 : std::uint64_t{1} << 32;
        Family& fam = families_[key];
        if (fam.blocks == 0) {
            fam.hasId = (flags & kFamilyPresent) != 0;
            fam.id = word28;
            fam.numBlocks = numBlocks;
        } else if (fam.numBlocks != numBlocks) {
            r_.error(0, at(i) + printf8("%" PRIu32 " blocks in all, but the family's first block said %" PRIu32,
                                        numBlocks, fam.numBlocks));
        }
        ++fam.blocks;
        fam.numbers.push_back(blockNo);

        std::size_t areaEnd = kDataEnd;
        if (flags & kMd5Present) {
            areaEnd = kMd5Area;
            if (32 + std::size_t{payload} > kMd5Area) {
                r_.error(
                    0, at(i) + printf8("payload size %" PRIu32 " runs into the MD5 area at block offset 484", payload));
                return;
            }
            md5(b + kMd5Area);
        }
        if ((flags & kTagsPresent) && !tags(i, b, 32 + payload, areaEnd))
            return;
        if (flags & kFileContainer) {
            // The name follows the payload, NUL-terminated inside the data area.
            ++fileBlocks_;
            const std::uint8_t* name = b + 32 + payload;
            const std::size_t room = kDataEnd - 32 - payload;
            const auto* nul = static_cast<const std::uint8_t*>(std::memchr(name, 0, room));
            const std::string shown = shownText(name, nul ? static_cast<std::size_t>(nul - name) : room);
            if (std::find(files_.begin(), files_.end(), shown) == files_.end() && files_.size() < kListed)
                files_.push_back(shown);
            return;
        }
        if (flags & kNotMainFlash) {
            ++notFlash_;
            return;
        }
        if (target % 4) {
            r_.error(0, at(i) + printf8("target address 0x%08" PRIX32 " is not a multiple of 4", target));
            return;
        }
        if (payload == 0)
            return;
        if (fam.placed && target != fam.nextAddress)
            ++fam.gaps;
        fam.placed = true;
        fam.nextAddress = std::uint64_t{target} + payload;
        fam.lowest = std::min<std::uint64_t>(fam.lowest, target);
        fam.highest = std::max<std::uint64_t>(fam.highest, fam.nextAddress - 1);
        r_.data(target, b + 32, payload, 0, kAddressSpace32);
    }

    // The extension tags from block offset `pos` (a multiple of 4) to the
    // zero tag, none past `end`.
    bool tags(std::uint64_t i, const std::uint8_t* b, std::size_t pos, std::size_t end)
    {
        while (true) {
            if (pos + 4 > end) {
                r_.error(0, at(i) + printf8("the tags run to block offset %zu without the end tag", pos));
                return false;
            }
            const std::size_t n = b[pos];
            const std::uint32_t type = le(b + pos + 1, 3);
            if (n == 0 && type == 0)
                return true;
            if (n < 4 || pos + n > end) {
                r_.error(0, at(i) + printf8("tag 0x%06" PRIX32 " at block offset %zu: size %zu, %s", type, pos, n,
                                            n < 4 ? "at least 4 expected" : "past the end of the data area"));
                return false;
            }
            Tag t{type, std::string(reinterpret_cast<const char*>(b + pos + 4), n - 4)};
            const bool seen = std::any_of(tags_.begin(), tags_.end(),
                                          [&](const Tag& x) { return x.type == t.type && x.value == t.value; });
            if (!seen) {
                if (tags_.size() < kListed)
                    tags_.push_back(std::move(t));
                else
                    ++moreTags_;
            }
            pos += (n + 3) & ~std::size_t{3};
        }
    }

    void md5(const std::uint8_t* area)
    {
        Md5Region m{le(area, 4), le(area + 4, 4), {}};
        std::memcpy(m.digest, area + 8, 16);
        const bool seen = std::any_of(md5_.begin(), md5_.end(), [&](const Md5Region& x) {
            return x.start == m.start && x.length == m.length && std::memcmp(x.digest, m.digest, 16) == 0;
        });
        if (!seen) {
            if (md5_.size() < kListed)
                md5_.push_back(m);
            else
                ++moreMd5_;
        }
    }

    // The numbers of 0..count-1 that `sorted` lacks and those it holds more
    // than once (the first kListed of each; the totals exact).
    static void tally(const std::vector<std::uint32_t>& sorted, std::uint32_t count, std::uint64_t& missing,
                      std::vector<std::uint32_t>& missingListed, std::uint64_t& repeated,
                      std::vector<std::uint32_t>& repeatedListed)
    {
        std::uint64_t expect = 0;
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            if (k > 0 && sorted[k] == sorted[k - 1]) {
                ++repeated;
                if (repeatedListed.size() < kListed)
                    repeatedListed.push_back(sorted[k]);
                continue;
            }
            for (; expect < sorted[k]; ++expect) {
                if (missingListed.size() >= kListed) {
                    missing += sorted[k] - expect;
                    expect = sorted[k];
                    break;
                }
                ++missing;
                missingListed.push_back(static_cast<std::uint32_t>(expect));
            }
            expect = std::uint64_t{sorted[k]} + 1;
        }
        for (; expect < count; ++expect) {
            if (missingListed.size() >= kListed) {
                missing += count - expect;
                break;
            }
            ++missing;
            missingListed.push_back(static_cast<std::uint32_t>(expect));
        }
    }

    static std::string listed(const std::vector<std::uint32_t>& v, std::uint64_t total)
    {
        std::string s;
        for (const std::uint32_t n : v)
            s += printf8(s.empty() ? "%" PRIu32 : " %" PRIu32, n);
        return total > v.size() ? s + " ..." : s;
    }

    void structure(std::uint64_t whole)
    {
        std::vector<std::string>& c = res_.container;
        c.push_back(printf8("UF2: %" PRIu64 " block%s of 512 bytes, %zu famil%s", whole, whole == 1 ? "" : "s",
                            families_.size(), families_.size() == 1 ? "y" : "ies"));
        std::size_t shown = 0;
        for (auto& [key, fam] : families_) {
            if (shown++ == kListed) {
                c.push_back(printf8("  ... and %zu more families", families_.size() - kListed));
                break;
            }
            std::sort(fam.numbers.begin(), fam.numbers.end());
            std::uint64_t missing = 0, repeated = 0;
            std::vector<std::uint32_t> missingListed, repeatedListed;
            tally(fam.numbers, fam.numBlocks, missing, missingListed, repeated, repeatedListed);
            std::string l = "  ";
            if (!fam.hasId) {
                l += "no family ID";
            } else {
                const Uf2Family* known = uf2FamilyById(fam.id);
                l += printf8("family 0x%08" PRIX32, fam.id) +
                     (known ? printf8(" %s (%s)", known->name, known->chip) : std::string(" (not in the family list)"));
            }
            l += printf8(": %" PRIu64 " of %" PRIu32 " blocks", fam.blocks, fam.numBlocks);
            if (fam.placed)
                l += printf8(", 0x%08" PRIX64 "-0x%08" PRIX64 ", %" PRIu64 " gap%s", fam.lowest, fam.highest, fam.gaps,
                             fam.gaps == 1 ? "" : "s");
            c.push_back(l);
            if (missing == 0 && repeated == 0)
                c.push_back("    block numbers: all once");
            if (missing) {
                c.push_back(printf8("    missing blocks: %" PRIu64 " (", missing) + listed(missingListed, missing) +
                            ")");
                r_.error(0, printf8("UF2: %" PRIu64 " of the %" PRIu32 " blocks missing, the first %" PRIu32, missing,
                                    fam.numBlocks, missingListed.front()));
            }
            if (repeated) {
                c.push_back(printf8("    repeated blocks: %" PRIu64 " (", repeated) + listed(repeatedListed, repeated) +
                            ")");
                r_.error(0, printf8("UF2: block %" PRIu32 " given more than once", repeatedListed.front()));
            }
        }
        for (const auto& [flags, n] : flagCounts_)
            c.push_back(printf8("  flags 0x%08" PRIX32 " (%s): %" PRIu64 " block%s", flags, flagNames(flags).c_str(), n,
                                n == 1 ? "" : "s"));
        for (const auto& [payload, n] : payloadCounts_)
            c.push_back(printf8("  payload %" PRIu32 " bytes: %" PRIu64 " block%s", payload, n, n == 1 ? "" : "s"));
        if (notFlash_)
            c.push_back(printf8("  not main flash: %" PRIu64 " block%s, not in the image", notFlash_,
                                notFlash_ == 1 ? "" : "s"));
        if (fileBlocks_) {
            std::string names;
            for (const std::string& f : files_)
                names.append(names.empty() ? " \"" : ", \"").append(f).append("\"");
            c.push_back(printf8("  file container: %" PRIu64 " block%s, not in the image;", fileBlocks_,
                                fileBlocks_ == 1 ? "" : "s") +
                        names);
        }
        for (const Md5Region& m : md5_)
            c.push_back(md5Line(m));
        if (moreMd5_)
            c.push_back(printf8("  ... and %" PRIu64 " more MD5 regions", moreMd5_));
        for (const Tag& t : tags_)
            c.push_back(tagText(t));
        if (moreTags_)
            c.push_back(printf8("  ... and %" PRIu64 " more tags", moreTags_));
    }

    // The MD5 is of the device's flash region, which the file need not
    // cover whole; it is checked where the image holds every byte of it.
    std::string md5Line(const Md5Region& m)
    {
        std::string l =
            printf8("  MD5 region 0x%08" PRIX32 "+0x%" PRIX32 ": ", m.start, m.length) + hexText(m.digest, 16);
        const Image& img = res_.image;
        if (m.length == 0 || !img.covers(m.start, m.length))
            return l + ", not all in the file: not checked";
        for (std::size_t k = 0; k < img.segmentCount(); ++k) {
            const Segment s = img.segment(k);
            if (s.start <= m.start && m.start + std::uint64_t{m.length} <= s.end()) {
                std::uint8_t d[16];
                computeDigest(DigestKind::Md5, s.data + (m.start - s.start), m.length, d);
                if (std::memcmp(d, m.digest, 16) == 0)
                    return l + ": match";
                r_.note(0,
                        printf8("UF2: the MD5 of region 0x%08" PRIX32 "+0x%" PRIX32 " does not match the file's bytes",
                                m.start, m.length));
                return l + ": mismatch, the file's bytes give " + hexText(d, 16);
            }
        }
        return l + ", not all in the file: not checked";
    }

    Source& src_;
    ReadResult& res_;
    const ReadOptions& o_;
    NoLines r_;
    std::map<std::uint64_t, Family> families_;
    std::map<std::uint32_t, std::uint64_t> flagCounts_, payloadCounts_;
    std::uint64_t notFlash_ = 0, fileBlocks_ = 0, moreTags_ = 0, moreMd5_ = 0;
    std::vector<std::string> files_;
    std::vector<Tag> tags_;
    std::vector<Md5Region> md5_;
};

}  // namespace

void readUf2(Source& src, ReadResult& res, const ReadOptions& o)
{
    Uf2Reader(src, res, o).run();
}

}  // namespace korvex::image::read_internal
