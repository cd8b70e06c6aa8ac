// HKDF (RFC 5869) and PBKDF2 (RFC 8018) over HmacKey; PBKDF2-HMAC-SHA-256
// runs its iterations straight on the SHA-256 compression function.
#include "algo/digest/kdf.h"

#include <array>
#include <cstring>
#include <memory>

#include "algo/digest/hmac.h"
#include "algo/digest/sha256_compress.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"

namespace korvex {

// ---- HKDF -----------------------------------------------------------------

void hkdfExtract(DigestKind kind, const std::uint8_t* salt, std::size_t saltBytes, const std::uint8_t* ikm,
                 std::size_t ikmBytes, std::uint8_t* prk)
{
    // An empty salt, whose pointer may be null, is swapped for digestBytes(kind) zero bytes from
    // this buffer, so hmac below gets a real pointer and a non-zero length.
    const std::uint8_t zeros[kMaxDigestBytes] = {};
    if (saltBytes == 0) {
        salt = zeros;
        saltBytes = digestBytes(kind);
    }
    hmac(kind, salt, saltBytes, ikm, ikmBytes, prk);
}

// Chains MACs under one key: each block covers the block before it, the info and a one-byte
// counter, and the last block is cut to fit. With a 32-byte digest and length 42 it makes two
// blocks and copies 32 and then 10 bytes.
bool hkdfExpand(DigestKind kind, const std::uint8_t* prk, std::size_t prkBytes, const std::uint8_t* info,
                std::size_t infoBytes, std::uint8_t* okm, std::size_t length,
                std::vector<std::vector<std::uint8_t>>* blocks)
{
    // The counter is a single byte that starts at 1, so 255 blocks is the most it can number
    // without wrapping. A refused length returns before okm is written.
    if (length == 0 || length > hkdfMaxOutput(kind))
        return false;
    const HmacKey key(kind, prk, prkBytes);
    const std::size_t h = key.bytes();
    platform::SecretArray<kMaxDigestBytes> t;
    std::size_t tBytes = 0;  // T(0) is empty
    for (std::size_t off = 0, i = 1; off < length; off += h, ++i) {
        const std::uint8_t counter = static_cast<std::uint8_t>(i);
        // t is both the previous block and the destination, so this relies on mac3 taking in all
        // its parts before it writes. On the first pass tBytes is 0 and the message is just info
        // and the counter.
        key.mac3(t.data(), tBytes, info, infoBytes, &counter, 1, t.data());
        tBytes = h;
        if (blocks)
            blocks->emplace_back(t.data(), t.data() + h);
        std::memcpy(okm + off, t.data(), length - off < h ? length - off : h);
    }
    return true;
}

// ---- PBKDF2 ---------------------------------------------------------------

namespace {

// Writes the eight state words big-endian, the byte order in which SHA-256 both emits its digest
// and reads its message words.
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
    Sha256Iteration(const std::uint8_t* key, std::size_t keyBytes)
    {
        // K0 is always 64 bytes: an 80-byte key becomes its 32-byte digest and 32 zeros, a 10-byte
        // key is followed by 54 zeros. Only the front is written here, so the buffer has to start
        // zeroed.
        platform::SecretArray<64> k0;
        if (keyBytes > 64)
            computeDigest(DigestKind::Sha256, key, keyBytes, k0.data());
        else if (keyBytes != 0)
            std::memcpy(k0.data(), key, keyBytes);
        platform::SecretArray<64> pad;
        for (int i = 0; i < 64; ++i)
            pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x36);
        std::memcpy(inner_.data(), kSha256InitialHash, sizeof kSha256InitialHash);
        sha256Compress(inner_.data(), pad.data());
        for (int i = 0; i < 64; ++i)
            pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x5c);
        std::memcpy(outer_.data(), kSha256InitialHash, sizeof kSha256InitialHash);
        sha256Compress(outer_.data(), pad.data());
        // Bytes 32 to 63 are the same for the inner and the outer message, and next() overwrites
        // only bytes 0 to 31, so the padding is set once here.
        block_[32] = 0x80;
        // 768 is 0x0300, so byte 62 takes 0x03 and byte 63 stays zero.
        block_[62] = 0x03;  // 768 bits
    }
    Sha256Iteration(const Sha256Iteration&) = delete;
    Sha256Iteration& operator=(const Sha256Iteration&) = delete;

    // u = HMAC(K, u) for a 32-byte u.
    void next(std::uint8_t* u)
    {
        std::memcpy(block_.data(), u, 32);
        std::memcpy(state_.data(), inner_.data(), sizeof kSha256InitialHash);
        sha256Compress(state_.data(), block_.data());
        // The inner digest replaces U in the same block, which is then already padded for the
        // outer compression.
        storeState(state_.data(), block_.data());
        std::memcpy(state_.data(), outer_.data(), sizeof kSha256InitialHash);
        sha256Compress(state_.data(), block_.data());
        storeState(state_.data(), u);
    }

private:
    // The keyed states, the block of the running U and the working state:
    // all wipe themselves when the iteration ends.
    platform::Secret<std::array<std::uint32_t, 8>> inner_, outer_, state_;
    platform::SecretArray<64> block_;
};

}  // namespace

// Each output block is the XOR of its chain U1, U2 and so on, where every U after the first is the
// MAC of the one before. Blocks are independent of each other and differ only in the index that is
// hashed after the salt.
platform::RunEnd pbkdf2(DigestKind kind, const std::uint8_t* password, std::size_t passwordBytes,
                        const std::uint8_t* salt, std::size_t saltBytes, std::uint32_t iterations, std::uint8_t* dk,
                        std::size_t length, Pbkdf2Trace* trace,
                        const std::function<bool(std::uint64_t, std::uint64_t)>& progress)
{
    if (iterations == 0 || length == 0)
        return platform::RunEnd::Failed;
    const HmacKey key(kind, password, passwordBytes);
    const std::size_t h = key.bytes();
    // Rounds up, so a partial last block counts: 40 bytes with a 32-byte digest give (40 + 31) /
    // 32 = 2 blocks.
    const std::uint64_t blockCount = (length + h - 1) / h;
    const std::uint64_t total = blockCount * iterations;
    // Every U_j is a MAC under the one HmacKey, whose states after the pads
    // were computed once: one compression each side per iteration.
    std::unique_ptr<Sha256Iteration> fast;
    if (kind == DigestKind::Sha256)
        fast = std::make_unique<Sha256Iteration>(password, passwordBytes);
    platform::SecretArray<kMaxDigestBytes> uBuffer, tBuffer;
    std::uint8_t* const u = uBuffer.data();
    std::uint8_t* const t = tBuffer.data();
    std::uint64_t done = 0;
    bool stopped = false;
    for (std::uint64_t i = 1; i <= blockCount && !stopped; ++i) {
        const std::uint8_t index[4] = {static_cast<std::uint8_t>(i >> 24), static_cast<std::uint8_t>(i >> 16),
                                       static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        // U1 covers the salt and the big-endian block index, a message of any length, so it goes
        // through HmacKey even for SHA-256; the fast path takes 32-byte messages only.
        key.mac3(salt, saltBytes, index, 4, nullptr, 0, u);  // U1
        std::memcpy(t, u, h);
        if (trace && i == 1)
            trace->u1.assign(u, u + h);
        for (std::uint32_t j = 2; j <= iterations; ++j) {
            if (fast)
                fast->next(u);
            else
                key.mac(u, h, u);
            if (trace && i == 1 && j == 2)
                trace->u2.assign(u, u + h);
            for (std::size_t b = 0; b < h; ++b)
                t[b] ^= u[b];
            // Asks once every 16384 iterations, to keep the callback out of the hot loop: 100000
            // iterations give six calls per block.
            if ((j & 0x3fff) == 0 && progress && !progress(done + j, total)) {
                stopped = true;
                break;
            }
        }
        done += iterations;
        const std::size_t off = static_cast<std::size_t>((i - 1) * h);
        // The last block may be cut: for 40 bytes with a 32-byte digest, block 2 lands at offset
        // 32 and gives 8 bytes. After a stop this copies an unfinished block, which the wipe below
        // removes.
        std::memcpy(dk + off, t, length - off < h ? length - off : h);
    }
    if (stopped) {
        platform::secureWipe(dk, length);
        return platform::RunEnd::Cancelled;
    }
    // The key is complete by now, so the answer to this closing report is ignored.
    if (progress)
        progress(total, total);
    return platform::RunEnd::Done;
}

}  // namespace korvex
