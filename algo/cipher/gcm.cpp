// GCM, NIST SP 800-38D, over any 16-byte block cipher.
//
// GHASH multiplies by H with Shoup's 4-bit tables (sixteen multiples of H and
// a reduction table for the four bits shifted out), blocks read big-endian
// as the standard's bit order asks: bit 0 of the block is the top bit of its
// first byte and the coefficient of x^0.
#include <cstring>

#include "algo/cipher/aead.h"
#include "platform/secret.h"

namespace korvex {
namespace {

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void store64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
}

// The reduction of the four bits shifted out of the low end, by the
// polynomial x^128 + x^7 + x^2 + x + 1 (0xe1 at the top in this bit order).
constexpr std::uint16_t kLast4[16] = {0x0000, 0x1c20, 0x3840, 0x2460, 0x7080, 0x6ca0, 0x48c0, 0x54e0,
                                      0xe100, 0xfd20, 0xd940, 0xc560, 0x9180, 0x8da0, 0xa9c0, 0xb5e0};

struct Ghash {
    // Derived from the key, so wiped when the hash goes.
    platform::Secret<std::array<std::uint64_t, 16>> hh, hl;  // i * H for the 4-bit values i, high and low halves
    platform::SecretArray<16> y;                             // the accumulator
    GcmTrace* trace = nullptr;

    explicit Ghash(const std::uint8_t* h, GcmTrace* t) : trace(t)
    {
        std::uint64_t vh = load64(h), vl = load64(h + 8);
        hh[8] = vh;
        hl[8] = vl;
        // 4, 2, 1 times H: each a multiplication by x (a right shift here).
        for (int i = 4; i > 0; i >>= 1) {
            const std::uint64_t r = (vl & 1) ? 0xe100000000000000ull : 0;
            vl = (vh << 63) | (vl >> 1);
            vh = (vh >> 1) ^ r;
            hh[i] = vh;
            hl[i] = vl;
        }
        for (int i = 2; i <= 8; i *= 2) {
            for (int j = 1; j < i; ++j) {
                hh[i + j] = hh[i] ^ hh[j];
                hl[i + j] = hl[i] ^ hl[j];
            }
        }
    }
    Ghash(const Ghash&) = delete;
    Ghash& operator=(const Ghash&) = delete;

    // y = y * H, four bits at a time from the last byte to the first.
    void multiply()
    {
        std::uint8_t lo = y[15] & 0x0f;
        std::uint64_t zh = hh[lo], zl = hl[lo];
        for (int i = 15; i >= 0; --i) {
            lo = y[i] & 0x0f;
            const std::uint8_t hi = y[i] >> 4;
            if (i != 15) {
                const unsigned rem = static_cast<unsigned>(zl & 0x0f);
                zl = (zh << 60) | (zl >> 4);
                zh = (zh >> 4) ^ (static_cast<std::uint64_t>(kLast4[rem]) << 48);
                zh ^= hh[lo];
                zl ^= hl[lo];
            }
            const unsigned rem = static_cast<unsigned>(zl & 0x0f);
            zl = (zh << 60) | (zl >> 4);
            zh = (zh >> 4) ^ (static_cast<std::uint64_t>(kLast4[rem]) << 48);
            zh ^= hh[hi];
            zl ^= hl[hi];
        }
        store64(y.data(), zh);
        store64(y.data() + 8, zl);
    }

    void block(const std::uint8_t* b)
    {
        modes::xorBlock<16>(y.data(), b);
        multiply();
        if (trace) {
            Block16 kept;
            std::memcpy(kept.data(), y.data(), 16);
            trace->ghash.push_back(kept);
        }
    }

    // Whole blocks, the last one padded with zeros.
    void padded(const std::uint8_t* data, std::size_t length)
    {
        std::size_t off = 0;
        for (; off + 16 <= length; off += 16)
            block(data + off);
        if (off < length) {
            std::uint8_t last[16] = {};
            std::memcpy(last, data + off, length - off);
            block(last);
        }
    }

    // [len(A)]64 || [len(C)]64 in bits.
    void lengths(std::uint64_t aBytes, std::uint64_t cBytes)
    {
        std::uint8_t b[16];
        store64(b, aBytes * 8);
        store64(b + 8, cBytes * 8);
        block(b);
    }
};

inline void increment32(std::uint8_t* counter)
{
    for (int i = 15; i >= 12; --i) {
        if (++counter[i] != 0)
            return;
    }
}

// GCTR from the counter block `icb` with inc32 between blocks (6.5).
void gctr(const BlockCipher& cipher, const std::uint8_t* icb, std::uint8_t* data, std::size_t length)
{
    modes::ctr<16>(cipher, icb, data, length, increment32);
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
        Ghash g(h, nullptr);
        g.padded(iv, ivBytes);
        g.lengths(0, ivBytes);
        std::memcpy(j0, g.y.data(), 16);
    }
}

// S = GHASH(A || C || lengths) and the full tag E(K, J0) xor S (steps 5 and 6).
void fullTag(const BlockCipher& cipher, const std::uint8_t* h, const std::uint8_t* j0, const std::uint8_t* aad,
             std::size_t aadBytes, const std::uint8_t* ciphertext, std::size_t length, std::uint8_t* t, GcmTrace* trace)
{
    if (trace) {
        std::memcpy(trace->h.data(), h, 16);
        std::memcpy(trace->j0.data(), j0, 16);
        trace->ghash.clear();
    }
    Ghash g(h, trace);
    g.padded(aad, aadBytes);
    g.padded(ciphertext, length);
    g.lengths(aadBytes, length);
    std::memcpy(t, g.y.data(), 16);
    if (trace)
        std::memcpy(trace->s.data(), t, 16);
    gctr(cipher, j0, t, 16);
    if (trace)
        std::memcpy(trace->t.data(), t, 16);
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
    gctr(cipher, counter, data, length);
    fullTag(cipher, h.data(), j0, aad, aadBytes, data, length, t.data(), trace);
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
    fullTag(cipher, h.data(), j0, aad, aadBytes, data, length, t.data(), trace);
    const bool match = equalConstantTime(t.data(), tag, tagBytes);
    if (!match)
        return false;
    std::memcpy(counter, j0, 16);
    increment32(counter);
    gctr(cipher, counter, data, length);
    return true;
}

}  // namespace korvex
