// The ESP-IDF app image checker: header, segments, checksum, SHA-256, the
// application description and the signature sector's blocks.
#include "algo/image/container_esp.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"
#include "algo/digest/digest.h"
#include "algo/image/image_read_common.h"

namespace korvex::image {
namespace {

using namespace container_internal;
using read_internal::printf8;

constexpr std::size_t kHeaderBytes = 24;
constexpr unsigned kMaxSegments = 16;
constexpr std::uint32_t kChecksumSeed = 0xEF;
constexpr std::size_t kShaBytes = 32;
constexpr std::uint64_t kAppDescAt = 0x20;
constexpr std::size_t kAppDescBytes = 256;
constexpr std::uint32_t kAppDescMagic = 0xABCD5432u;
constexpr std::uint64_t kSectorBytes = 4096;
constexpr std::uint64_t kBlockBytes = 1216;
constexpr std::uint64_t kBlockCrcAt = 1196;
constexpr unsigned kMaxBlocks = 3;

struct Chip {
    std::uint16_t id;
    const char* name;
};
// The IDs have gaps, so espChipName searches this table instead of indexing it. frequencyText
// tests the same IDs as bare numbers: a chip added only here is named correctly but gets the
// 80/40/26/20 MHz row there.
constexpr Chip kChips[] = {{0, "ESP32"},      {2, "ESP32-S2"},  {5, "ESP32-C3"},   {9, "ESP32-S3"},   {12, "ESP32-C2"},
                           {13, "ESP32-C6"},  {16, "ESP32-H2"}, {18, "ESP32-P4"},  {20, "ESP32-C61"}, {23, "ESP32-C5"},
                           {25, "ESP32-H21"}, {28, "ESP32-H4"}, {31, "ESP32-E22"}, {32, "ESP32-S31"}};

// Indexed by header byte 2, so the order is the encoding: 0 is QIO, 5 is SLOW_READ. The bound of 5
// is written out again in run() and looksLikeEspImage and has to follow any change of length.
const char* const kModes[] = {"QIO", "QOUT", "DIO", "DOUT", "FAST_READ", "SLOW_READ"};

// The flash clock of a frequency code: the codes are dividers, so the MHz
// depend on the chip's flash clock.
std::string frequencyText(std::uint16_t chip, unsigned code)
{
    struct Row {
        unsigned f, c0, c1, c2;  // MHz for codes 0xF, 0x0, 0x1, 0x2; 0: none
    };
    // The default row also serves chip IDs that are not in kChips. The same code thus reads
    // differently per chip: 0xF is 80 MHz for chip 0, 60 MHz for chip 12 and 48 MHz for chip 16.
    Row row{80, 40, 26, 20};
    if (chip == 12)
        row = {60, 30, 20, 15};
    else if (chip == 16 || chip == 25 || chip == 28)
        row = {48, 24, 16, 12};
    else if (chip == 20 || chip == 23 || chip == 32)
        row = {80, 40, 0, 20};
    else if (chip == 13)
        row = {0, 0, 0, 20};
    unsigned mhz = 0;
    if (code == 0xF)
        mhz = row.f;
    else if (code == 0)
        mhz = row.c0;
    else if (code == 1)
        mhz = row.c1;
    else if (code == 2)
        mhz = row.c2;
    // For this chip code 0 does not settle the clock, so its row holds 0 there and both candidates
    // are named. This has to come before the general return, which would print the bare code.
    if (chip == 13 && code == 0)
        return "80 or 40 MHz (code 0x0)";
    // mhz is 0 when the row has no clock for the code, as for code 1 on chip 20, or when the code
    // is none of the four. The raw code is then shown alone.
    return mhz ? printf8("%u MHz (code 0x%X)", mhz, code) : printf8("code 0x%X", code);
}

// The minor part takes the last two decimal digits: 301 gives v3.1 and 99 gives v0.99.
std::string revisionText(std::uint32_t full)
{
    return printf8("v%u.%u", full / 100, full % 100);
}

// A NUL-terminated text field as shown: printable ASCII, '?' for the rest.
std::string textField(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    // The length is tested before the byte, so a field filled to its end without a NUL stops at n
    // instead of running into the next one.
    for (std::size_t i = 0; i < n && p[i]; ++i)
        s.push_back(p[i] >= 0x20 && p[i] < 0x7f ? static_cast<char>(p[i]) : '?');
    return "\"" + s + "\"";
}

// Walks the image from front to back, each part located by the end of the one before. Faults go to
// out_.errors, and those that leave the next offset unknown end the walk with what was collected
// so far. It serves for one run(), which moves out_ away, and it only borrows the file's bytes,
// which must outlive it.
class Checker {
public:
    explicit Checker(std::span<const std::uint8_t> file) : f_(file.data()), n_(file.size()) {}

    ContainerCheck run()
    {
        // The header fields below, up to byte 23, are read at fixed offsets with no further test;
        // this one keeps them inside the file.
        if (n_ < kHeaderBytes) {
            error("header", 0, printf8("the file has %zu bytes, the header takes %zu", n_, kHeaderBytes));
            return std::move(out_);
        }
        if (f_[0] != kEspImageMagic) {
            error("header", 0, printf8("magic 0x%02X, 0xE9 expected", f_[0]));
            return std::move(out_);
        }
        const unsigned count = f_[1];
        const std::uint16_t chip = static_cast<std::uint16_t>(le16(f_ + 12));
        // Stays null for an ID not in the table, as the test further down turns that null into an
        // error; the word "unknown" is put in only for the line shown.
        const char* chipName = espChipName(chip);
        add(printf8("ESP-IDF app image: chip %s (ID %u), %u segment%s, entry 0x%08X", chipName ? chipName : "unknown",
                    chip, count, count == 1 ? "" : "s", le32(f_ + 4)));
        const char* mode = f_[2] < 6 ? kModes[f_[2]] : "unknown";
        // Byte 3 holds two codes: the high nibble is the power of two of the size in MB, the low
        // one the clock. 0x2F is 4 MB and code 0xF, so 80 MHz on chip 0.
        add(printf8("  flash: %s, %u MB, ", mode, 1u << (f_[3] >> 4)) + frequencyText(chip, f_[3] & 15u));
        // Both fields start at odd offsets; le16 puts them together from single bytes, so
        // alignment does not matter.
        const std::uint32_t minRev = le16(f_ + 15), maxRev = le16(f_ + 17);
        add("  chip revision: " + revisionText(minRev) + " to " + revisionText(maxRev) +
            printf8(" (legacy minimum %u)", f_[14]));
        add(printf8("  WP pin: 0x%02X, pin drive: %02x %02x %02x", f_[8], f_[9], f_[10], f_[11]));
        // Cleared only by the segment count and the hash flag, on which the layout after the
        // header depends. The other header faults are reported and the walk goes on, so one run
        // can list several of them.
        bool ok = true;
        if (count == 0 || count > kMaxSegments) {
            error("header", 1, printf8("segment_count %u, 1 to %u expected", count, kMaxSegments));
            ok = false;
        }
        if (f_[2] > 5)
            error("header", 2, printf8("spi_mode %u is no flash mode", f_[2]));
        if ((f_[3] >> 4) > 7)
            error("header", 3, printf8("flash size code %u is no size", f_[3] >> 4));
        if (!chipName)
            error("header", 12, printf8("chip_id %u is no known chip", chip));
        if (minRev > maxRev)
            error("header", 15, printf8("min_chip_rev_full %u is above max_chip_rev_full %u", minRev, maxRev));
        if (le32(f_ + 19) != 0)
            error("header", 19, printf8("reserved bytes 19-22 are 0x%08X, not 0", le32(f_ + 19)));
        if (f_[23] > 1) {
            error("header", 23, printf8("hash_appended %u, 0 or 1 expected", f_[23]));
            ok = false;
        }
        if (!ok)
            return std::move(out_);

        // p never passes n_: every advance is checked against the bytes left first. That is why n_
        // - p can be taken unsigned without wrapping.
        std::uint64_t p = kHeaderBytes;
        // Runs on across all segments without a reset. Only bytes are XORed into it, so it stays
        // below 256 and can be compared with the single stored byte.
        std::uint32_t sum = kChecksumSeed;
        std::uint64_t firstData = 0, firstLen = 0;
        for (unsigned k = 0; k < count; ++k) {
            const std::string what = printf8("segment %u", k);
            if (n_ - p < 8) {
                error(what.c_str(), p, "its 8-byte header passes the end of the file");
                return std::move(out_);
            }
            const std::uint32_t addr = le32(f_ + p), len = le32(f_ + p + 4);
            // The 8 header bytes are known to fit here, so the subtraction cannot wrap. In a
            // 100-byte file with p at 24, data_len may be at most 68. Adding to p instead would
            // need care with the width of len.
            if (len > n_ - p - 8) {
                error(what.c_str(), p + 4, printf8("data_len %u passes the end of the file (%zu bytes)", len, n_));
                return std::move(out_);
            }
            add(printf8("  segment %u: 0x%08X, %u bytes at %s", k, addr, len, offsetText(p + 8).c_str()));
            if (len % 4)
                out_.notes.push_back("ESP-IDF " + what + " at file offset " + offsetText(p + 4) +
                                     printf8(": data_len %u is not a multiple of 4", len));
            // Kept for appDescription, which needs to know that its 256 bytes lie within this
            // segment's data.
            if (k == 0) {
                firstData = p + 8;
                firstLen = len;
            }
            for (std::uint64_t i = p + 8; i < p + 8 + len; ++i)
                sum ^= f_[i];
            p += 8 + std::uint64_t{len};
        }
        // Zero padding to the last byte of a 16-byte line, then the checksum.
        const std::uint64_t at = p | 15u;
        // With one 4-byte segment, p is 24 + 8 + 4 = 36 and the checksum sits at 47. When p is
        // already a multiple of 16, such as 48, a whole further line is taken and it sits at 63.
        if (at >= n_) {
            error("checksum", at, printf8("the file ends (%zu bytes) before the checksum byte", n_));
            return std::move(out_);
        }
        if (f_[at] == sum) {
            add(printf8("  checksum: 0x%02X at %s, match", f_[at], offsetText(at).c_str()));
        } else {
            add(printf8("  checksum: 0x%02X at %s, mismatch, computed 0x%02X", f_[at], offsetText(at).c_str(), sum));
            error("checksum", at, printf8("0x%02X does not match the segments' data: computed 0x%02X", f_[at], sum));
        }
        // A wrong checksum does not stop the walk, since the position of what follows does not
        // depend on its value.
        std::uint64_t end = at + 1;
        if (f_[23] == 1) {
            if (n_ - end < kShaBytes) {
                error("SHA-256", end, "the file ends inside the appended SHA-256");
                return std::move(out_);
            }
            std::uint8_t d[kShaBytes];
            // The digest covers the checksum byte too: with the checksum at 47 it takes 48 bytes
            // and is stored at 48. Here end is both the length hashed and the offset of the stored
            // value, so it moves on only after the comparison.
            computeDigest(DigestKind::Sha256, f_, static_cast<std::size_t>(end), d);
            if (std::memcmp(d, f_ + end, kShaBytes) == 0) {
                add("  SHA-256: " + hexBytes(f_ + end, kShaBytes) + " at " + offsetText(end) + ", match");
            } else {
                add("  SHA-256: " + hexBytes(f_ + end, kShaBytes) + " at " + offsetText(end) + ", mismatch, computed " +
                    hexBytes(d, kShaBytes));
                error("SHA-256", end, "does not match bytes 0 to the checksum: computed " + hexBytes(d, kShaBytes));
            }
            end += kShaBytes;
        } else {
            add("  SHA-256: none appended");
        }
        appDescription(firstData, firstLen);
        signatureSector(end);
        return std::move(out_);
    }

private:
    void add(std::string line) { out_.lines.push_back(std::move(line)); }
    void error(const char* what, std::uint64_t at, const std::string& why)
    {
        out_.errors.push_back(std::string("ESP-IDF ") + what + " at file offset " + offsetText(at) + ": " + why);
    }

    void appDescription(std::uint64_t data, std::uint64_t len)
    {
        // The first segment's data starts at 24 + 8 = 0x20. The length test has to precede the
        // magic, because it is what proves that the 256 bytes read below are in the file.
        if (data != kAppDescAt || len < kAppDescBytes || le32(f_ + kAppDescAt) != kAppDescMagic) {
            add("  app description: none (no 0xABCD5432 at 0x00000020)");
            return;
        }
        const std::uint8_t* d = f_ + kAppDescAt;
        add("  app description: project " + textField(d + 48, 32) + ", version " + textField(d + 16, 32) + ", IDF " +
            textField(d + 112, 32) + ", built " + textField(d + 96, 16) + " " + textField(d + 80, 16) +
            printf8(", secure version %u", le32(d + 4)));
        add("  app ELF SHA-256: " + hexBytes(d + 144, 32));
        add("  eFuse block revision: " + revisionText(le16(d + 176)) + " to " + revisionText(le16(d + 178)) +
            printf8(", MMU page 2^%u", d[180]));
    }

    // A signature sector fills the last 4 KiB of the file, on a 4 KiB
    // boundary, its first block starting with 0xE7.
    void signatureSector(std::uint64_t end)
    {
        // The caller has checked that end is at most n_, so the difference below is not negative.
        if (end == n_)
            return;
        const std::uint64_t rest = n_ - end;
        // The first test also guarantees n_ >= 4096, which the other two rely on. A 12288-byte
        // file passes the second with its sector at 8192; anything that fails a test is listed as
        // plain trailing bytes, not as an error.
        if (rest < kSectorBytes || (n_ - kSectorBytes) % kSectorBytes || f_[n_ - kSectorBytes] != 0xE7) {
            add(printf8("  after the image: %" PRIu64 " bytes at %s", rest, offsetText(end).c_str()));
            return;
        }
        const std::uint64_t sector = n_ - kSectorBytes;
        if (sector > end)
            add(printf8("  padding: %" PRIu64 " bytes at %s", sector - end, offsetText(end).c_str()));
        add("  signature sector at " + offsetText(sector) + ", signed content 0x00000000-" + offsetText(sector - 1));
        const crc::CatalogueModel* crc32 = crc::findCatalogueModel("CRC-32/ISO-HDLC");
        const crc::Engine engine(crc32->model);
        // Blocks start at 0, 1216 and 2432 in the sector, and the third ends at 3648, so reads
        // stay within the 4096 bytes. The first slot without 0xE7 ends the list.
        for (unsigned b = 0; b < kMaxBlocks; ++b) {
            const std::uint64_t at = sector + b * kBlockBytes;
            const std::uint8_t* k = f_ + at;
            if (k[0] != 0xE7)
                break;
            const std::string what = printf8("signature block %u", b);
            std::string kind;
            DigestKind dk = DigestKind::Sha256;
            // The curve byte of version 3 comes right after the digest, which starts at byte 4: at
            // 36 after 32 bytes of SHA-256, at 52 after 48 bytes of SHA-384. The SHA type must
            // therefore be known before the curve is read.
            if (k[1] == 2) {
                kind = "RSA-3072";
            } else if (k[1] == 3 && k[2] == 0 && (k[36] == 1 || k[36] == 2)) {
                kind = k[36] == 1 ? "ECDSA P-192" : "ECDSA P-256";
            } else if (k[1] == 3 && k[2] == 1 && k[52] == 3) {
                kind = "ECDSA P-384";
                dk = DigestKind::Sha384;
            } else {
                add(printf8("    block %u: version %u, SHA type %u: not known", b, k[1], k[2]));
                error(what.c_str(), at + 1, printf8("version %u with SHA type %u is no known block", k[1], k[2]));
                // The slot size is fixed, so the next block can still be found after one of
                // unknown kind.
                continue;
            }
            const std::uint32_t stored = le32(k + kBlockCrcAt);
            const auto crc = static_cast<std::uint32_t>(engine.compute(k, kBlockCrcAt));
            std::uint8_t d[kMaxDigestBytes];
            // Hashes everything before the sector, padding included. It is done anew for each
            // block, since the kind of digest can differ from one to the next.
            computeDigest(dk, f_, static_cast<std::size_t>(sector), d);
            const std::size_t db = digestBytes(dk);
            const bool crcOk = crc == stored, digestOk = std::memcmp(d, k + 4, db) == 0;
            add(printf8("    block %u: %s, CRC-32 0x%08X %s, %s digest %s", b, kind.c_str(), stored,
                        crcOk ? "match" : "mismatch", digestShownName(dk), digestOk ? "match" : "mismatch"));
            if (!crcOk)
                error(what.c_str(), at + kBlockCrcAt,
                      printf8("CRC-32 0x%08X does not match bytes 0-1195: computed 0x%08X", stored, crc));
            if (!digestOk)
                error(what.c_str(), at + 4,
                      std::string(digestShownName(dk)) + " does not match the signed content: computed " +
                          hexBytes(d, db));
        }
    }

    const std::uint8_t* f_;
    std::size_t n_;
    ContainerCheck out_;
};

}  // namespace

// Bytes 0 to 3 decide, yet a whole header is asked for, because run() would reject anything
// shorter at once.
bool looksLikeEspImage(const std::uint8_t* head, std::size_t n)
{
    return n >= kHeaderBytes && head[0] == kEspImageMagic && head[2] <= 5 && (head[3] >> 4) <= 7;
}

// The name is a string literal, so the pointer stays valid and is not to be freed.
const char* espChipName(std::uint16_t id)
{
    for (const Chip& c : kChips)
        if (c.id == id)
            return c.name;
    return nullptr;
}

ContainerCheck checkEspImage(std::span<const std::uint8_t> file)
{
    return Checker(file).run();
}

}  // namespace korvex::image
