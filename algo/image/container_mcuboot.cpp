// The MCUboot image checker: header, TLV areas, each TLV's size, the hash.
#include "algo/image/container_mcuboot.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/image/image_read_common.h"

namespace korvex::image {
namespace {

using namespace container_internal;
using read_internal::printf8;

constexpr std::uint32_t kHeaderBytes = 32;
constexpr std::uint16_t kProtectedMagic = 0x6908;
constexpr std::uint16_t kUnprotectedMagic = 0x6907;

constexpr std::uint32_t kFlagEncAes128 = 0x04;
constexpr std::uint32_t kFlagEncAes256 = 0x08;
// run() reports every bit outside this mask as unassigned. It has to hold the same bits as kFlags,
// or a flag would be named and called unassigned at once, or accepted without a name.
constexpr std::uint32_t kAssignedFlags =
    0x00000001 | kFlagEncAes128 | kFlagEncAes256 | 0x10 | 0x20 | 0x100 | 0x200 | 0x400 | 0x800;

struct FlagName {
    std::uint32_t bit;
    const char* name;
};
constexpr FlagName kFlags[] = {{0x001, "PIC"},
                               {0x004, "ENCRYPTED_AES128"},
                               {0x008, "ENCRYPTED_AES256"},
                               {0x010, "NON_BOOTABLE"},
                               {0x020, "RAM_LOAD"},
                               {0x100, "ROM_FIXED"},
                               {0x200, "COMPRESSED_LZMA1"},
                               {0x400, "COMPRESSED_LZMA2"},
                               {0x800, "COMPRESSED_ARM_THUMB_FLT"}};

// Unscoped, so the values compare directly with the 16-bit type read from the file. The three SHA
// types must stay consecutive: checkTlvs uses type - kSha256 as an index from 0 to 2.
enum : std::uint16_t {
    kKeyHash = 0x01,
    kPubKey = 0x02,
    kSha256 = 0x10,
    kSha384 = 0x11,
    kSha512 = 0x12,
    kRsa2048 = 0x20,
    kEcdsa224 = 0x21,
    kEcdsaSig = 0x22,
    kRsa3072 = 0x23,
    kEd25519 = 0x24,
    kSigPure = 0x25,
    kEncRsa2048 = 0x30,
    kEncKw = 0x31,
    kEncEc256 = 0x32,
    kEncX25519 = 0x33,
    kEncX25519Sha512 = 0x34,
    kDependency = 0x40,
    kSecCnt = 0x50,
    kBootRecord = 0x60,
    kDecompSize = 0x70,
    kDecompSha = 0x71,
    kDecompSignature = 0x72,
    kCompDecSize = 0x73,
    kUuidVid = 0x74,
    kUuidCid = 0x75,
};

struct TlvName {
    std::uint16_t type;
    const char* name;
};
// A type left out here still passes through the walk, but is shown as "vendor" or "unknown". The
// names also appear in the hash results and in the errors.
constexpr TlvName kTlvNames[] = {
    {kKeyHash, "KEYHASH"},
    {kPubKey, "PUBKEY"},
    {kSha256, "SHA256"},
    {kSha384, "SHA384"},
    {kSha512, "SHA512"},
    {kRsa2048, "RSA2048_PSS"},
    {kEcdsa224, "ECDSA224"},
    {kEcdsaSig, "ECDSA_SIG"},
    {kRsa3072, "RSA3072_PSS"},
    {kEd25519, "ED25519"},
    {kSigPure, "SIG_PURE"},
    {kEncRsa2048, "ENC_RSA2048"},
    {kEncKw, "ENC_KW"},
    {kEncEc256, "ENC_EC256"},
    {kEncX25519, "ENC_X25519"},
    {kEncX25519Sha512, "ENC_X25519_SHA512"},
    {kDependency, "DEPENDENCY"},
    {kSecCnt, "SEC_CNT"},
    {kBootRecord, "BOOT_RECORD"},
    {kDecompSize, "DECOMP_SIZE"},
    {kDecompSha, "DECOMP_SHA"},
    {kDecompSignature, "DECOMP_SIGNATURE"},
    {kCompDecSize, "COMP_DEC_SIZE"},
    {kUuidVid, "UUID_VID"},
    {kUuidCid, "UUID_CID"},
};

// One record as area() found it, kept for checkTlvs. value points into the file's bytes and is not
// owned; area() has checked that all len bytes lie within the file.
struct Tlv {
    std::uint16_t type;
    std::uint64_t at;  // the record's file offset
    std::uint32_t len;
    const std::uint8_t* value;
    bool isProtected;
};

std::string tlvLabel(std::uint16_t type)
{
    return mcubootTlvName(type) + printf8(" (0x%04X)", type);
}

// Reads 8 bytes, so the caller must have checked them: 01 02 03 00 04 00 00 00 gives 1.2.3+4.
std::string versionText(const std::uint8_t* p)
{
    return printf8("%u.%u.%u+%u", p[0], p[1], le16(p + 2), le32(p + 4));
}

// The empty result also serves as the test for "not a hash TLV" in both passes that look for
// hashes.
std::optional<DigestKind> hashOf(std::uint16_t type)
{
    switch (type) {
    case kSha256:
        return DigestKind::Sha256;
    case kSha384:
        return DigestKind::Sha384;
    case kSha512:
        return DigestKind::Sha512;
    default:
        return std::nullopt;
    }
}

// Works in three stages: run() checks the header and finds the areas, area() walks one area and
// collects its records in tlvs_, and checkTlvs() judges the records of both areas together. A
// broken structure ends the run before the third stage, so no hash is compared on doubtful bounds.
// It serves for one run(), which moves out_ away, and the file's bytes must outlive it.
class Checker {
public:
    explicit Checker(std::span<const std::uint8_t> file) : f_(file.data()), n_(file.size()) {}

    ContainerCheck run()
    {
        if (n_ < kHeaderBytes) {
            error("header", 0, printf8("the file has %zu bytes, the header takes %u", n_, kHeaderBytes));
            return std::move(out_);
        }
        const std::uint32_t magic = le32(f_);
        // Told apart from a foreign magic so that the error names the old version; none of its
        // fields are read.
        if (magic == kMcubootMagicV1) {
            error("header", 0, "the old v1 magic 0x96F3B83C: images of that version are not read");
            return std::move(out_);
        }
        if (magic != kMcubootMagic) {
            error("header", 0, printf8("magic 0x%08X, 0x96F3B83D expected", magic));
            return std::move(out_);
        }
        const std::uint32_t load = le32(f_ + 4);
        hdr_ = le16(f_ + 8);
        protect_ = le16(f_ + 10);
        img_ = le32(f_ + 12);
        flags_ = le32(f_ + 16);
        // The field may be larger than 32, and the body starts where it says, not after the 32
        // bytes. With 512 and an image size of 1000 the body ends at 1512.
        if (hdr_ < kHeaderBytes) {
            error("header", 8, printf8("ih_hdr_size %u is smaller than the %u-byte header", hdr_, kHeaderBytes));
            return std::move(out_);
        }
        if (hdr_ > n_) {
            error("header", 8, printf8("ih_hdr_size %u passes the end of the file (%zu bytes)", hdr_, n_));
            return std::move(out_);
        }
        // Written as a subtraction so that no sum can overflow; the test above makes sure that
        // hdr_ does not exceed n_.
        if (img_ > n_ - hdr_) {
            error("header", 12,
                  printf8("ih_img_size %u from 0x%X passes the end of the file (%zu bytes)", img_, hdr_, n_));
            return std::move(out_);
        }
        add(printf8("MCUboot image: header %u bytes, body %u bytes at %s, load address 0x%08X", hdr_, img_,
                    offsetText(hdr_).c_str(), load));
        add("  version: " + versionText(f_ + 20));
        std::string names;
        for (const FlagName& fl : kFlags)
            if (flags_ & fl.bit)
                names += (names.empty() ? "" : ", ") + std::string(fl.name);
        add(printf8("  flags: 0x%08X", flags_) + (names.empty() ? "" : " (" + names + ")"));
        if (flags_ & ~kAssignedFlags)
            error("header", 16,
                  printf8("ih_flags 0x%08X has unassigned bits 0x%08X", flags_, flags_ & ~kAssignedFlags));
        if ((flags_ & kFlagEncAes128) && (flags_ & kFlagEncAes256))
            error("header", 16, "ih_flags names both AES-128 and AES-256 encryption");
        if (le32(f_ + 28) != 0)
            error("header", 28, printf8("_pad1 is 0x%08X, not 0", le32(f_ + 28)));

        // Widened before adding, as the image size alone can be close to the 32-bit limit.
        const std::uint64_t bodyEnd = std::uint64_t{hdr_} + img_;
        std::uint64_t next = bodyEnd;
        // A failed area ends the run: without its end, the start of the next area is not known.
        if (protect_ != 0) {
            if (!area(bodyEnd, kProtectedMagic, protect_, true))
                return std::move(out_);
            next = bodyEnd + protect_;
        } else {
            add("  protected TLVs: none");
            // Looked for on purpose, as the call below would otherwise report only a wrong magic
            // at this offset and not the contradiction with the header. The length test comes
            // first so that the two bytes exist.
            if (n_ - bodyEnd >= 2 && le16(f_ + bodyEnd) == kProtectedMagic) {
                error("TLV area", bodyEnd, "a protected TLV area (0x6908) while ih_protect_tlv_size is 0");
                return std::move(out_);
            }
        }
        // The header gives no size for this area, so there is nothing to compare and the area's
        // own total is taken.
        if (!area(next, kUnprotectedMagic, std::nullopt, false))
            return std::move(out_);
        // The hash covers the header, the body and the protected area, but not the unprotected
        // one, where its own record may lie. For a body ending at 1512 and 40 protected bytes it
        // is 1552 bytes, 0 to 1551.
        hashed_ = bodyEnd + protect_;
        add(printf8("  hashed: 0x%08X-0x%08" PRIX64 ", %" PRIu64 " bytes", 0u, hashed_ - 1, hashed_));
        // Called once both areas are in tlvs_, since a record in one can depend on a record in the
        // other.
        checkTlvs();
        // end_ was set last by the unprotected area, so this counts what lies behind both. It is
        // listed, not reported as an error.
        if (end_ < n_)
            add(printf8("  after the TLVs: %" PRIu64 " bytes at %s (free space or the image trailer)", n_ - end_,
                        offsetText(end_).c_str()));
        return std::move(out_);
    }

private:
    void add(std::string line) { out_.lines.push_back(std::move(line)); }
    void error(const char* what, std::uint64_t at, const std::string& why)
    {
        out_.errors.push_back(std::string("MCUboot ") + what + " at file offset " + offsetText(at) + ": " + why);
    }

    // One TLV area at `at`; false when its structure is broken (the walk
    // stops there).
    bool area(std::uint64_t at, std::uint16_t magic, std::optional<std::uint32_t> size, bool isProtected)
    {
        const char* what = isProtected ? "protected TLV area" : "unprotected TLV area";
        // The caller passes an offset of at most n_, so the difference does not wrap.
        if (n_ - at < 4) {
            error(what, at, printf8("the file ends where its 0x%04X info header belongs", magic));
            return false;
        }
        const std::uint32_t m = le16(f_ + at), tot = le16(f_ + at + 2);
        if (m != magic) {
            error(what, at, printf8("info magic 0x%04X, 0x%04X expected", m, magic));
            return false;
        }
        // Both numbers include the 4-byte info header. Equality matters to the caller too: it
        // finds the next area from the header's size, not from this total.
        if (size && tot != *size) {
            error(what, at + 2, printf8("it_tlv_tot %u differs from ih_protect_tlv_size %u", tot, *size));
            return false;
        }
        if (tot < 4) {
            error(what, at + 2, printf8("it_tlv_tot %u is smaller than its 4-byte info header", tot));
            return false;
        }
        if (tot > n_ - at) {
            error(what, at + 2, printf8("it_tlv_tot %u passes the end of the file (%zu bytes)", tot, n_));
            return false;
        }
        add(printf8("  %s TLVs: at %s, %u bytes", isProtected ? "protected" : "unprotected", offsetText(at).c_str(),
                    tot));
        const std::uint64_t end = at + tot;
        std::size_t listed = 0, unlisted = 0;
        // p stays at most end, as each record is checked against the bytes left before p moves
        // past it. A total of 4 is an area without records and skips the loop.
        for (std::uint64_t p = at + 4; p < end;) {
            if (end - p < 4) {
                error("TLV", p,
                      printf8("a TLV header of 4 bytes passes the area's end at %s", offsetText(end).c_str()));
                return false;
            }
            const std::uint16_t type = static_cast<std::uint16_t>(le16(f_ + p));
            const std::uint32_t len = le16(f_ + p + 2);
            // The 4 header bytes are known to fit, so the subtraction cannot wrap. With 20 bytes
            // left, a value may have up to 16.
            if (len > end - p - 4) {
                error("TLV", p,
                      printf8("%s: %u bytes pass the area's end at %s", tlvLabel(type).c_str(), len,
                              offsetText(end).c_str()));
                return false;
            }
            // Stored before the limit on lines applies, so records that are not listed are still
            // checked. Of 120 records, 100 are shown and "... and 20 more" stands for the rest.
            tlvs_.push_back({type, p, len, f_ + p + 4, isProtected});
            if (listed < kMaxContainerLines) {
                add(printf8("    %s, %u bytes at %s: ", tlvLabel(type).c_str(), len, offsetText(p).c_str()) +
                    valueText(type, f_ + p + 4, len));
                ++listed;
            } else {
                ++unlisted;
            }
            p += 4 + std::uint64_t{len};
        }
        if (unlisted)
            add(printf8("    ... and %zu more", unlisted));
        // Set only when the whole area was sound, so a later call replaces the end of an earlier
        // one.
        end_ = end;
        return true;
    }

    // Each decoded form is tied to its exact length, so v is not read past its end. A record of
    // another length is shown as hex here, and checkTlvs reports the size.
    static std::string valueText(std::uint16_t type, const std::uint8_t* v, std::uint32_t len)
    {
        if ((type == kSecCnt || type == kDecompSize || type == kCompDecSize) && len == 4)
            return printf8("%u", le32(v));
        if (type == kDependency && len == 12)
            return printf8("image %u, at least ", v[0]) + versionText(v + 4);
        if (len == 0)
            return "(empty)";
        return hexBytes(v, len);
    }

    // A wrong size is only reported, not returned; callers that go on to read the value must test
    // t.len themselves.
    void size(const Tlv& t, std::initializer_list<std::uint32_t> allowed)
    {
        if (std::find(allowed.begin(), allowed.end(), t.len) != allowed.end())
            return;
        std::string want;
        for (std::uint32_t a : allowed)
            want += (want.empty() ? "" : " or ") + std::to_string(a);
        error("TLV", t.at, printf8("%s: %u bytes, ", tlvLabel(t.type).c_str(), t.len) + want + " expected");
    }

    // ECDSA signatures are DER SEQUENCE { r, s }, at most 72 bytes for P-256
    // and 104 for P-384; older tools pad them with zeros.
    void ecdsa(const Tlv& t)
    {
        // The length is tested first, as the next two tests read bytes 0 and 1. A second byte of
        // 0x80 or more would be DER's long form of length, not needed within 104 bytes, so the
        // byte is the length itself.
        if (t.len < 8 || t.len > 104 || t.value[0] != 0x30 || t.value[1] >= 0x80 ||
            std::uint32_t{t.value[1]} + 2 > t.len) {
            error("TLV", t.at,
                  printf8("%s: %u bytes that are no DER ECDSA signature", tlvLabel(t.type).c_str(), t.len));
            return;
        }
        // The 2 counts the tag and the length byte: 0x45 gives 69 + 2 = 71 bytes, so in a 72-byte
        // record the last byte must be zero.
        const std::uint32_t der = std::uint32_t{t.value[1]} + 2;
        for (std::uint32_t i = der; i < t.len; ++i)
            if (t.value[i] != 0) {
                error("TLV", t.at,
                      printf8("%s: non-zero bytes after the %u-byte DER signature", tlvLabel(t.type).c_str(), der));
                return;
            }
    }

    void checkTlvs()
    {
        const bool aes256 = flags_ & kFlagEncAes256;
        const bool aes128 = flags_ & kFlagEncAes128;
        // a is the size with an AES-128 key, b with an AES-256 key, 16 bytes more in each call
        // below. Without either flag both are accepted; with both flags, already an error in
        // run(), AES-128 decides.
        auto enc = [&](const Tlv& t, std::uint32_t a, std::uint32_t b) {
            if (aes128)
                size(t, {a});
            else if (aes256)
                size(t, {b});
            else
                size(t, {a, b});
        };
        // A pass of its own, since the key hash may come before the image hash in the file. Only a
        // hash of the right size counts, and with several the last one sets the size expected of
        // the key hash.
        std::optional<std::size_t> hashBytes;
        bool pure = false;
        for (const Tlv& t : tlvs_) {
            if (const auto k = hashOf(t.type)) {
                size(t, {static_cast<std::uint32_t>(digestBytes(*k))});
                if (t.len == digestBytes(*k))
                    hashBytes = t.len;
            }
            pure = pure || t.type == kSigPure;
        }
        for (const Tlv& t : tlvs_) {
            switch (t.type) {
            case kKeyHash:
                if (hashBytes)
                    size(t, {static_cast<std::uint32_t>(*hashBytes)});
                else
                    size(t, {32, 48, 64});
                break;
            case kRsa2048:
            case kEncRsa2048:
                size(t, {256});
                break;
            case kRsa3072:
                size(t, {384});
                break;
            case kEcdsaSig:
                ecdsa(t);
                break;
            case kEd25519:
                size(t, {64});
                break;
            case kSigPure:
                // The value is read only when the length is 1, as an empty record has no byte to
                // look at.
                size(t, {1});
                if (t.len == 1 && t.value[0] != 1)
                    error("TLV", t.at, printf8("SIG_PURE (0x0025): value 0x%02X, 0x01 expected", t.value[0]));
                break;
            case kEncKw:
                enc(t, 24, 40);
                break;
            case kEncEc256:
                enc(t, 113, 129);
                break;
            case kEncX25519:
                enc(t, 80, 96);
                break;
            case kEncX25519Sha512:
                enc(t, 112, 128);
                break;
            case kDependency:
                size(t, {12});
                break;
            case kSecCnt:
            case kDecompSize:
            case kCompDecSize:
                size(t, {4});
                break;
            case kDecompSha:
                size(t, {32, 48, 64});
                break;
            case kUuidVid:
            case kUuidCid:
                size(t, {16});
                break;
            // Types without a case, such as BOOT_RECORD, PUBKEY or vendor ones, are listed but
            // their size is not judged.
            default:
                break;
            }
        }
        bool anyHash = false;
        const bool encrypted = flags_ & (kFlagEncAes128 | kFlagEncAes256);
        // The first TLV of each hash is the one a bootloader checks.
        bool seen[3] = {};
        for (const Tlv& t : tlvs_) {
            const auto k = hashOf(t.type);
            // hashOf is tested first, which keeps the index into seen between 0 and 2. The length
            // must match before the comparison below, and a record of the wrong size does not use
            // up its type's place.
            if (!k || t.len != digestBytes(*k) || seen[t.type - kSha256])
                continue;
            seen[t.type - kSha256] = true;
            anyHash = true;
            const std::string name = mcubootTlvName(t.type);
            // Counted as a hash that is present, though it cannot be compared without the
            // plaintext; neither match nor error is reported.
            if (encrypted) {
                add("  " + name + ": not checked: the body is encrypted and the hash covers its plaintext");
                continue;
            }
            std::uint8_t d[kMaxDigestBytes];
            computeDigest(*k, f_, static_cast<std::size_t>(hashed_), d);
            if (std::memcmp(d, t.value, t.len) == 0) {
                add("  " + name + ": match");
            } else {
                add("  " + name + ": mismatch, computed " + hexBytes(d, t.len));
                error("TLV", t.at, name + " does not match the image: computed " + hexBytes(d, t.len));
            }
        }
        // A SIG_PURE record of any value lifts the need for a hash. Otherwise a hash of the wrong
        // size counts as none, so it brings this error besides the one about its size. The offset
        // given is the start of the unprotected area.
        if (!anyHash && !pure)
            error("unprotected TLV area", hashed_,
                  "no SHA256, SHA384 or SHA512 TLV: an image is not booted without its hash");
    }

    const std::uint8_t* f_;
    std::size_t n_;
    std::uint32_t hdr_ = 0, protect_ = 0, img_ = 0, flags_ = 0;
    std::uint64_t hashed_ = 0, end_ = 0;
    std::vector<Tlv> tlvs_;
    ContainerCheck out_;
};

}  // namespace

// Takes the v1 magic as well, so that such a file reaches run() and gets the error that names its
// version.
bool looksLikeMcuboot(const std::uint8_t* head, std::size_t n)
{
    if (n < 4)
        return false;
    const std::uint32_t m = le32(head);
    return m == kMcubootMagic || m == kMcubootMagicV1;
}

// The table goes first, then the low byte alone decides: 0x00A0 and 0x12A5 are both "vendor",
// 0x0035 is "unknown". 0xFFFF is kept out of the vendor range.
std::string mcubootTlvName(std::uint16_t type)
{
    for (const TlvName& t : kTlvNames)
        if (t.type == type)
            return t.name;
    if ((type & 0xff) >= 0xa0 && type != 0xffff)
        return "vendor";
    return "unknown";
}

ContainerCheck checkMcuboot(std::span<const std::uint8_t> file)
{
    return Checker(file).run();
}

}  // namespace korvex::image
