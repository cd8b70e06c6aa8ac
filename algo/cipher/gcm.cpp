// GCM, NIST SP 800-38D, over any 16-byte block cipher.
//
// GHASH is ghash.h's: carry-less multiply where the processor has it, else
// constant-time integer multiplications, never a table indexed by H. Where
// the cipher offers GCM's one-pass loop (BlockCipher::gcm: AES on AES-NI
// with carry-less multiply) the whole blocks are encrypted and hashed in
// one pass over memory, and only the rest takes the two passes; a trace
// always takes the two passes, block by block.
#include <cstring>

#include "algo/cipher/aead.h"
#include "algo/cipher/ghash.h"
#include "platform/secret.h"

namespace korvex {
namespace {

inline void store64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
}

// GHASH over A, C and the length block (ghash.h), keeping the accumulator
// after each block when a trace is asked for: block by block then, else the
// whole blocks in one call (several blocks share each reduction).
struct GhashRun {
    Ghash g;
    GcmTrace* trace = nullptr;

    GhashRun(const std::uint8_t* h, GcmTrace* t) : g(h), trace(t) {}

    void blocks(const std::uint8_t* b, std::size_t n)
    {
        if (!trace) {
            g.update(b, n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            g.update(b + 16 * i, 1);
            Block16 kept;
            g.value(kept.data());
            trace->ghash.push_back(kept);
        }
    }

    // Whole blocks, the last one padded with zeros.
    void padded(const std::uint8_t* data, std::size_t length)
    {
        const std::size_t whole = length / 16;
        blocks(data, whole);
        if (whole * 16 < length) {
            std::uint8_t last[16] = {};
            std::memcpy(last, data + whole * 16, length - whole * 16);
            blocks(last, 1);
            platform::secureWipe(last, sizeof last);
        }
    }

    // [len(A)]64 || [len(C)]64 in bits.
    void lengths(std::uint64_t aBytes, std::uint64_t cBytes)
    {
        std::uint8_t b[16];
        store64(b, aBytes * 8);
        store64(b + 8, cBytes * 8);
        blocks(b, 1);
    }

    void value(std::uint8_t* out) const { g.value(out); }
};

// inc32 (6.2), without a branch on the counter (see modes::ctrIncrement).
inline void increment32(std::uint8_t* counter)
{
    modes::ctrIncrement<4>(counter + 12);
}

// GCTR from the counter block `icb` with inc32 between blocks (6.5), many
// blocks at a time where the cipher offers it.
void gctr(const BlockCipher& cipher, const std::uint8_t* icb, std::uint8_t* data, std::size_t length)
{
    modes::ctrLow32(cipher, icb, data, length);
}

// H = E(K, 0^128) and the pre-counter block J0 (7.1 steps 1 and 2).
void subkeyAndJ0(const BlockCipher& cipher, const std::uint8_t* iv, std::size_t ivBytes, std::uint8_t* h,
                 std::uint8_t* j0)
{
    std::memset(h, 0, 16);
    cipher(h, h);
    if (ivBytes == 12) {
        std::memcpy(j0, iv, 12);
        j0[12] = j0[13] = j0[14] = 0;
        j0[15] = 1;
    } else {
        // GHASH(IV || 0^(s+64) || [len(IV)]64); not part of the listed accumulator.
        GhashRun g(h, nullptr);
        g.padded(iv, ivBytes);
        g.lengths(0, ivBytes);
        g.value(j0);
    }
}

// Step 5's GHASH over A (g made over H and the trace); then the caller's
// ciphertext, then finishTag.
void startTag(GhashRun& g, const std::uint8_t* h, const std::uint8_t* j0, const std::uint8_t* aad, std::size_t aadBytes)
{
    if (g.trace) {
        std::memcpy(g.trace->h.data(), h, 16);
        std::memcpy(g.trace->j0.data(), j0, 16);
        g.trace->ghash.clear();
    }
    g.padded(aad, aadBytes);
}

// S = GHASH(A || C || lengths) with the lengths block, and the full tag
// E(K, J0) xor S (steps 5 and 6).
void finishTag(const BlockCipher& cipher, GhashRun& g, const std::uint8_t* j0, std::size_t aadBytes, std::size_t length,
               std::uint8_t* t, GcmTrace* trace)
{
    g.lengths(aadBytes, length);
    g.value(t);
    if (trace)
        std::memcpy(trace->s.data(), t, 16);
    gctr(cipher, j0, t, 16);
    if (trace)
        std::memcpy(trace->t.data(), t, 16);
}

// The whole blocks of `data` that the cipher's one-pass loop takes (CTR from
// `counter`, advanced, and GHASH of the ciphertext into g): none with a
// trace, for a cipher without the loop, or on the portable GHASH.
std::size_t onePass(const BlockCipher& cipher, GhashRun& g, std::uint8_t* counter, std::uint8_t* data,
                    std::size_t length, bool decrypt)
{
    const GhashPowers* key = g.g.carrylessKey();
    if (g.trace || !cipher.gcm || !key)
        return 0;
    return cipher.gcm(cipher.key, *key, g.g.accumulator(), counter, data, length / 16, decrypt);
}

bool usable(std::size_t ivBytes, std::size_t tagBytes)
{
    return ivBytes != 0 && tagBytes >= kGcmMinTagBytes && tagBytes <= kGcmMaxTagBytes;
}

}  // namespace

bool gcmEncrypt(const BlockCipher& cipher, const std::uint8_t* iv, std::size_t ivBytes, const std::uint8_t* aad,
                std::size_t aadBytes, std::uint8_t* data, std::size_t length, std::uint8_t* tag, std::size_t tagBytes,
                GcmTrace* trace)
{
    if (!usable(ivBytes, tagBytes))
        return false;
    SecretBlock16 h, t;  // from the key
    std::uint8_t j0[16], counter[16];
    subkeyAndJ0(cipher, iv, ivBytes, h.data(), j0);
    std::memcpy(counter, j0, 16);
    increment32(counter);
    GhashRun g(h.data(), trace);
    startTag(g, h.data(), j0, aad, aadBytes);
    const std::size_t done = 16 * onePass(cipher, g, counter, data, length, false);
    gctr(cipher, counter, data + done, length - done);
    g.padded(data + done, length - done);
    finishTag(cipher, g, j0, aadBytes, length, t.data(), trace);
    std::memcpy(tag, t.data(), tagBytes);  // MSB_t
    return true;
}

bool gcmDecrypt(const BlockCipher& cipher, const std::uint8_t* iv, std::size_t ivBytes, const std::uint8_t* aad,
                std::size_t aadBytes, std::uint8_t* data, std::size_t length, const std::uint8_t* tag,
                std::size_t tagBytes, GcmTrace* trace)
{
    if (!usable(ivBytes, tagBytes))
        return false;
    SecretBlock16 h, t;  // from the key
    std::uint8_t j0[16], counter[16];
    subkeyAndJ0(cipher, iv, ivBytes, h.data(), j0);
    std::memcpy(counter, j0, 16);
    increment32(counter);
    // The one-pass loop hashes the ciphertext as it decrypts it; the rest is
    // hashed first and decrypted only once the tag matched.
    GhashRun g(h.data(), trace);
    startTag(g, h.data(), j0, aad, aadBytes);
    const std::size_t done = 16 * onePass(cipher, g, counter, data, length, true);
    g.padded(data + done, length - done);
    finishTag(cipher, g, j0, aadBytes, length, t.data(), trace);
    const bool match = equalConstantTime(t.data(), tag, tagBytes);
    if (!match) {
        // CTR once more gives the ciphertext back: the data as it was, no
        // plaintext of a forgery left behind.
        if (done) {
            std::memcpy(counter, j0, 16);
            increment32(counter);
            gctr(cipher, counter, data, done);
        }
        return false;
    }
    gctr(cipher, counter, data + done, length - done);
    return true;
}

}  // namespace korvex
