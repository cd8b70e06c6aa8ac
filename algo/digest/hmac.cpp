// HMAC (RFC 2104), HKDF (RFC 5869) and PBKDF2 (RFC 8018) over mbed TLS's
// streaming digests and our SM3. mbedtls_md_setup / _starts / _update /
// _finish / _clone read the same in mbed TLS 2.28 and 3.x.
#include "algo/digest/hmac.h"

#include <mbedtls/md.h>

#include <cstring>
#include <new>

#include "algo/digest/sha256_compress.h"
#include "algo/digest/sm3.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

// Puts mbed TLS's digests and the SM3 code behind one running hash, and builds keyed MACs, HKDF
// and PBKDF2 on it. A DigestKind selects a row of sizes and, inside HashState, one of the two back
// ends. HmacKey absorbs the padded key once at construction; a MAC then works on copies of the two
// resulting states, so the originals stay ready for the next call. HKDF and PBKDF2 chain such
// MACs, feeding one output into the next. With SHA-256, PBKDF2 leaves that path after the first
// MAC of a block and runs directly on the compression function.
mbedtls_md_type_t mbedType(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Md5: return MBEDTLS_MD_MD5;
    case DigestKind::Sha1: return MBEDTLS_MD_SHA1;
    case DigestKind::Sha224: return MBEDTLS_MD_SHA224;
    case DigestKind::Sha256: return MBEDTLS_MD_SHA256;
    case DigestKind::Sha384: return MBEDTLS_MD_SHA384;
    case DigestKind::Sha512: return MBEDTLS_MD_SHA512;
    // SM3 yields MBEDTLS_MD_NONE; Impl branches on isSm3 first and does not ask for it.
    case DigestKind::Sm3: break;
    }
    return MBEDTLS_MD_NONE;
}

struct Named {
    const char* name;
    DigestKind kind;
    std::size_t bytes;
    std::size_t block;
};

// Names are upper case without a hyphen, the form digestByName folds its input to. A new row must
// keep its digest within kMaxDigestBytes and its block within the 128-byte pads of HmacKey.
constexpr Named kDigests[] = {
    {"MD5", DigestKind::Md5, 16, 64},         {"SHA1", DigestKind::Sha1, 20, 64},
    {"SHA224", DigestKind::Sha224, 28, 64},   {"SHA256", DigestKind::Sha256, 32, 64},
    {"SHA384", DigestKind::Sha384, 48, 128},  {"SHA512", DigestKind::Sha512, 64, 128},
    {"SM3", DigestKind::Sm3, 32, 64},
};

const Named& entry(DigestKind kind)
{
    for (const auto& d : kDigests)
        if (d.kind == kind) return d;
    // Reached only for a value outside the enum, since every enumerator has a row.
    return kDigests[0];
}

}  // namespace

std::optional<DigestKind> digestByName(std::u16string_view name)
{
    std::string folded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        // The hyphen is dropped only right after "SHA": "sha-256" folds to "SHA256", while "SM-3"
        // keeps its hyphen and matches no row.
        if (c == u'-' && folded == "SHA") continue;  // "SHA-256"
        // Must come before the narrowing cast, or U+0153 would turn into 0x53, the letter S.
        if (c > 0x7f) return std::nullopt;
        folded += static_cast<char>(c);
    }
    for (const auto& d : kDigests)
        if (folded == d.name) return d.kind;
    return std::nullopt;
}

const char* digestName(DigestKind kind) { return entry(kind).name; }
std::size_t digestBytes(DigestKind kind) { return entry(kind).bytes; }
std::size_t digestBlockBytes(DigestKind kind) { return entry(kind).block; }

// ---- HashState ------------------------------------------------------------

struct HashState::Impl {
    mbedtls_md_context_t md;
    Sm3State sm3;
    bool isSm3;

    explicit Impl(DigestKind kind) : isSm3(kind == DigestKind::Sm3)
    {
        // Done for SM3 too, because the destructor calls mbedtls_md_free whatever the kind, and
        // that needs an initialised context.
        mbedtls_md_init(&md);
        // The 0 passed to mbedtls_md_setup requests no HMAC buffers; HmacKey does its own padding
        // on the plain hash.
        if (isSm3) {
            sm3Start(sm3);
        } else {
            // Allocation failure is the only way these fail for a known type.
            if (mbedtls_md_setup(&md, mbedtls_md_info_from_type(mbedType(kind)), 0) != 0) throw std::bad_alloc();
            mbedtls_md_starts(&md);
        }
    }
    ~Impl()
    {
        mbedtls_md_free(&md);  // zeroises the digest context
        platform::secureWipe(&sm3, sizeof sm3);
    }
};

HashState::HashState(DigestKind kind) : kind_(kind), impl_(std::make_unique<Impl>(kind)) {}

// Impl is first built for the same kind, so the assignment finds a matching context and only has
// to copy the state.
HashState::HashState(const HashState& other) : kind_(other.kind_), impl_(std::make_unique<Impl>(other.kind_))
{
    *this = other;
}

HashState& HashState::operator=(const HashState& other)
{
    if (this == &other) return *this;
    // mbedtls_md_clone needs both contexts set up for the same digest, so a change of kind needs a
    // fresh Impl. With equal kinds the existing one is reused, which is the case for every MAC.
    if (kind_ != other.kind_) {
        kind_ = other.kind_;
        impl_ = std::make_unique<Impl>(kind_);
    }
    if (impl_->isSm3)
        impl_->sm3 = other.impl_->sm3;
    else
        mbedtls_md_clone(&impl_->md, &other.impl_->md);
    return *this;
}

HashState::~HashState() = default;

void HashState::update(const std::uint8_t* data, std::size_t length)
{
    // Lets callers pass a null pointer with length 0, as mac does for its two unused parts.
    if (length == 0) return;
    if (impl_->isSm3)
        sm3Feed(impl_->sm3, data, length);
    else
        mbedtls_md_update(&impl_->md, data, length);
}

// For SM3 this also wipes the whole state, initial hash included. HmacKey can still reuse its
// working states because it assigns over them before each MAC.
void HashState::finish(std::uint8_t* digest)
{
    if (impl_->isSm3)
        sm3Finish(impl_->sm3, digest);
    else
        mbedtls_md_finish(&impl_->md, digest);
}

std::size_t HashState::blockBytes() const { return entry(kind_).block; }

// ---- HMAC -----------------------------------------------------------------

HmacKey::HmacKey(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes)
    : kind_(kind), inner_(kind), outer_(kind), workIn_(kind), workOut_(kind)
{
    // K0: the key, or its digest when longer than a block, then zeros.
    const std::size_t block = inner_.blockBytes();
    // Sized for the largest block, that of SHA-384 and SHA-512. The zero fill doubles as the key
    // padding: a 20-byte key under SHA-256 leaves bytes 20 to 63 zero.
    std::uint8_t k0[128] = {};
    // A key of exactly one block is used as it is. A 100-byte key is hashed to 32 bytes under
    // SHA-256 but kept whole under SHA-512, whose block is 128.
    if (keyBytes > block) {
        HashState h(kind);
        h.update(key, keyBytes);
        h.finish(k0);
    } else if (keyBytes != 0) {
        std::memcpy(k0, key, keyBytes);
    }
    std::uint8_t pad[128];
    for (std::size_t i = 0; i < block; ++i) pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x36);
    inner_.update(pad, block);
    for (std::size_t i = 0; i < block; ++i) pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x5c);
    outer_.update(pad, block);
    platform::secureWipe(k0, sizeof k0);
    platform::secureWipe(pad, sizeof pad);
}

// `out` is written only after all three parts have been absorbed, so it may overlap any of them.
// hkdfExpand and pbkdf2 rely on this when they pass one buffer as both input and output.
void HmacKey::mac3(const std::uint8_t* p1, std::size_t n1, const std::uint8_t* p2, std::size_t n2,
                   const std::uint8_t* p3, std::size_t n3, std::uint8_t* out) const
{
    workIn_ = inner_;
    workOut_ = outer_;
    std::uint8_t inner[kMaxDigestBytes];
    workIn_.update(p1, n1);
    workIn_.update(p2, n2);
    workIn_.update(p3, n3);
    workIn_.finish(inner);
    workOut_.update(inner, bytes());
    workOut_.finish(out);
    platform::secureWipe(inner, sizeof inner);
}

void HmacKey::mac(const std::uint8_t* message, std::size_t length, std::uint8_t* out) const
{
    mac3(message, length, nullptr, 0, nullptr, 0, out);
}

// Computes the pad states anew on each call; for several messages under one key, keep an HmacKey
// instead.
void hmac(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* message,
          std::size_t length, std::uint8_t* out)
{
    HmacKey(kind, key, keyBytes).mac(message, length, out);
}

// ---- HKDF -----------------------------------------------------------------

void hkdfExtract(DigestKind kind, const std::uint8_t* salt, std::size_t saltBytes, const std::uint8_t* ikm,
                 std::size_t ikmBytes, std::uint8_t* prk)
{
    const std::uint8_t zeros[kMaxDigestBytes] = {};
    // An empty key would give the same PRK, since HmacKey fills it with zeros up to the block
    // anyway.
    if (saltBytes == 0) {
        salt = zeros;
        saltBytes = digestBytes(kind);
    }
    hmac(kind, salt, saltBytes, ikm, ikmBytes, prk);
}

bool hkdfExpand(DigestKind kind, const std::uint8_t* prk, std::size_t prkBytes, const std::uint8_t* info,
                std::size_t infoBytes, std::uint8_t* okm, std::size_t length,
                std::vector<std::vector<std::uint8_t>>* blocks)
{
    // The upper limit keeps i within 1..255, so the one-byte counter below cannot wrap and repeat
    // a block.
    if (length == 0 || length > hkdfMaxOutput(kind)) return false;
    const HmacKey key(kind, prk, prkBytes);
    const std::size_t h = key.bytes();
    std::uint8_t t[kMaxDigestBytes];
    std::size_t tBytes = 0;  // T(0) is empty
    // With SHA-256 and length 42 this runs twice: 32 bytes at offset 0, then the first 10 bytes of
    // T(2) at offset 32.
    for (std::size_t off = 0, i = 1; off < length; off += h, ++i) {
        const std::uint8_t counter = static_cast<std::uint8_t>(i);
        key.mac3(t, tBytes, info, infoBytes, &counter, 1, t);
        tBytes = h;
        // Records the full T(i), even where only part of the last one goes into okm.
        if (blocks) blocks->emplace_back(t, t + h);
        std::memcpy(okm + off, t, length - off < h ? length - off : h);
    }
    platform::secureWipe(t, sizeof t);
    return true;
}

// ---- PBKDF2 ---------------------------------------------------------------

namespace {

inline void storeState(const std::uint32_t* state, std::uint8_t* out)
{
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<std::uint8_t>(state[i] >> 24);
        out[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
        out[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
        out[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
    }
}

// HMAC-SHA-256 of 32-byte messages straight on the compression function:
// the states after K0 ^ ipad and K0 ^ opad, and one padded block per side
// (32 bytes, 0x80, zeros, the length 64 + 32 bytes = 768 bits).
class Sha256Iteration {
public:
    // Takes the key through the same steps as HmacKey, but keeps bare chaining values instead of
    // digest contexts.
    Sha256Iteration(const std::uint8_t* key, std::size_t keyBytes)
    {
        std::uint8_t k0[64] = {};
        if (keyBytes > 64)
            mbedtls_md(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), key, keyBytes, k0);
        else if (keyBytes != 0)
            std::memcpy(k0, key, keyBytes);
        std::uint8_t pad[64];
        for (int i = 0; i < 64; ++i) pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x36);
        std::memcpy(inner_, kSha256InitialHash, sizeof inner_);
        sha256Compress(inner_, pad);
        for (int i = 0; i < 64; ++i) pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x5c);
        std::memcpy(outer_, kSha256InitialHash, sizeof outer_);
        sha256Compress(outer_, pad);
        platform::secureWipe(k0, sizeof k0);
        platform::secureWipe(pad, sizeof pad);
        // Bytes 32 to 63 are set here once; next() rewrites only the first 32.
        std::memset(block_, 0, sizeof block_);
        block_[32] = 0x80;
        // 768 is 0x300, so in the big-endian length at bytes 56 to 63 the 0x03 falls on byte 62
        // and byte 63 stays zero.
        block_[62] = 0x03;  // 768 bits
    }
    ~Sha256Iteration()
    {
        platform::secureWipe(inner_, sizeof inner_);
        platform::secureWipe(outer_, sizeof outer_);
        platform::secureWipe(block_, sizeof block_);
    }
    Sha256Iteration(const Sha256Iteration&) = delete;
    Sha256Iteration& operator=(const Sha256Iteration&) = delete;

    // u = HMAC(K, u) for a 32-byte u.
    void next(std::uint8_t* u)
    {
        std::uint32_t s[8];
        std::memcpy(block_, u, 32);
        std::memcpy(s, inner_, sizeof s);
        sha256Compress(s, block_);
        // The inner digest takes the place of u in the block. The padding behind it still fits,
        // because the outer hash also covers one 64-byte pad and 32 bytes.
        storeState(s, block_);
        std::memcpy(s, outer_, sizeof s);
        sha256Compress(s, block_);
        storeState(s, u);
        platform::secureWipe(s, sizeof s);
    }

private:
    std::uint32_t inner_[8], outer_[8];
    std::uint8_t block_[64];
};

}  // namespace

bool pbkdf2(DigestKind kind, const std::uint8_t* password, std::size_t passwordBytes, const std::uint8_t* salt,
            std::size_t saltBytes, std::uint32_t iterations, std::uint8_t* dk, std::size_t length,
            Pbkdf2Trace* trace, const std::function<bool(std::uint64_t, std::uint64_t)>& progress)
{
    if (iterations == 0 || length == 0) return false;
    const HmacKey key(kind, password, passwordBytes);
    const std::size_t h = key.bytes();
    // Rounds up: 40 bytes with SHA-256 give (40 + 31) / 32 = 2 blocks.
    const std::uint64_t blockCount = (length + h - 1) / h;
    const std::uint64_t total = blockCount * iterations;
    // Every U_j is a MAC under the one HmacKey, whose states after the pads
    // were computed once: one compression each side per iteration.
    std::unique_ptr<Sha256Iteration> fast;
    // Gives the same U values as key.mac on 32-byte inputs, without the copying and dispatch of
    // HashState.
    if (kind == DigestKind::Sha256) fast = std::make_unique<Sha256Iteration>(password, passwordBytes);
    std::uint8_t u[kMaxDigestBytes], t[kMaxDigestBytes];
    std::uint64_t done = 0;
    bool stopped = false;
    for (std::uint64_t i = 1; i <= blockCount && !stopped; ++i) {
        // The block index enters the first MAC as four big-endian bytes, counted from 1.
        const std::uint8_t index[4] = {static_cast<std::uint8_t>(i >> 24), static_cast<std::uint8_t>(i >> 16),
                                       static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        key.mac3(salt, saltBytes, index, 4, nullptr, 0, u);  // U1
        // T starts as U1, which is why the loop below begins at 2; with one iteration T is U1
        // itself.
        std::memcpy(t, u, h);
        if (trace && i == 1) trace->u1.assign(u, u + h);
        for (std::uint32_t j = 2; j <= iterations; ++j) {
            if (fast)
                fast->next(u);
            else
                key.mac(u, h, u);
            if (trace && i == 1 && j == 2) trace->u2.assign(u, u + h);
            for (std::size_t b = 0; b < h; ++b) t[b] ^= u[b];
            // Asked every 16384 iterations within a block. For 20000 iterations and two blocks the
            // reports are 16384, 36384 and finally 40000, all out of 40000.
            if ((j & 0x3fff) == 0 && progress && !progress(done + j, total)) {
                stopped = true;
                // Leaves only the inner loop; `stopped` then ends the outer one.
                break;
            }
        }
        done += iterations;
        const std::size_t off = static_cast<std::size_t>((i - 1) * h);
        std::memcpy(dk + off, t, length - off < h ? length - off : h);
    }
    platform::secureWipe(u, sizeof u);
    platform::secureWipe(t, sizeof t);
    if (stopped) {
        // Clears blocks finished earlier as well as the partial one just copied, so a stopped run
        // leaves no usable key bytes.
        platform::secureWipe(dk, length);
        return false;
    }
    // The work is complete here, so the callback's answer is ignored.
    if (progress) progress(total, total);
    return true;
}

}  // namespace korvex
