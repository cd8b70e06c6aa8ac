// ChaCha20-Poly1305 (RFC 8439). ChaCha20 has two paths that give the same
// bytes: one block at a time on sixteen 32-bit words, and, where the
// processor has AVX2, eight blocks at a time with each state word in one
// 256-bit register (block i in lane i), the key stream put back in block
// order by an 8x8 transposition. Poly1305 keeps the accumulator in radix
// 2^64 (two 64-bit words and a few bits above) and multiplies with 64x64 ->
// 128-bit products; the reduction folds the bits above 2^130 back times 5.
// The AEAD runs ChaCha20 and Poly1305 over the data in chunks that stay in
// the first-level cache.
#include "algo/cipher/chacha20_poly1305.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "platform/cpu_features.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

// ---- ChaCha20 ----------------------------------------------------------------

inline std::uint32_t load32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void store32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint64_t load64(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    return static_cast<std::uint64_t>(load32(p)) | static_cast<std::uint64_t>(load32(p + 4)) << 32;
}

inline void store64(std::uint8_t* p, std::uint64_t v)
{
    store32(p, static_cast<std::uint32_t>(v));
    store32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

using U128 = unsigned __int128;

// One Poly1305 block (2.5.1): a = (a + m + hibit * 2^128) * r mod 2^130 - 5,
// partly reduced; a in radix 2^64 (a2 holds the few bits from 2^128 up).
// (a0 + a1 2^64 + a2 2^128)(r0 + r1 2^64) with 2^128 r1 = 2^130 r1 / 4
// = 5 r1 / 4 = s1 (mod p), r1 being a multiple of 4 once clamped.
inline void polyBlock(std::uint64_t& a0, std::uint64_t& a1, std::uint64_t& a2, std::uint64_t r0, std::uint64_t r1,
                      std::uint64_t s1, const std::uint8_t* m, std::uint64_t hibit)
{
    // The carries through _addcarry_u64 (ADC): GCC spills 128-bit sums.
    unsigned long long x0, x1, lo, hi, t;
    unsigned char c = _addcarry_u64(0, a0, load64(m), &x0);
    c = _addcarry_u64(c, a1, load64(m + 8), &x1);
    const std::uint64_t x2 = a2 + hibit + c;
    const U128 p00 = static_cast<U128>(x0) * r0, p11 = static_cast<U128>(x1) * s1;
    const U128 p01 = static_cast<U128>(x0) * r1, p10 = static_cast<U128>(x1) * r0;
    // d0 = x0 r0 + x1 s1
    unsigned long long d0 = static_cast<std::uint64_t>(p00), d0h = static_cast<std::uint64_t>(p00 >> 64);
    c = _addcarry_u64(0, d0, static_cast<std::uint64_t>(p11), &d0);
    _addcarry_u64(c, d0h, static_cast<std::uint64_t>(p11 >> 64), &d0h);
    // d1 = x0 r1 + x1 r0 + x2 s1 + (d0 >> 64); x2 s1 < 2^64 (x2 < 8, s1 < 2^61)
    lo = static_cast<std::uint64_t>(p01);
    hi = static_cast<std::uint64_t>(p01 >> 64);
    c = _addcarry_u64(0, lo, static_cast<std::uint64_t>(p10), &lo);
    _addcarry_u64(c, hi, static_cast<std::uint64_t>(p10 >> 64), &hi);
    c = _addcarry_u64(0, lo, x2 * s1, &lo);
    _addcarry_u64(c, hi, 0, &hi);
    c = _addcarry_u64(0, lo, d0h, &lo);
    _addcarry_u64(c, hi, 0, &hi);
    // d2 = x2 r0 + (d1 >> 64)
    const std::uint64_t d2 = x2 * r0 + hi;
    // The bits from 2^130 up, times 5, back to the bottom.
    const std::uint64_t fold = (d2 >> 2) + (d2 & ~std::uint64_t{3});
    c = _addcarry_u64(0, d0, fold, &t);
    a0 = t;
    c = _addcarry_u64(c, lo, 0, &t);
    a1 = t;
    a2 = (d2 & 3) + c;
}

inline std::uint32_t rotl32(std::uint32_t v, int n)
{
    return (v << n) | (v >> (32 - n));
}

// The initial state of 2.3: the constants "expand 32-byte k", the key, the
// counter and the nonce.
void initialState(std::uint32_t st[16], const std::uint8_t key[32], std::uint32_t counter, const std::uint8_t nonce[12])
{
    st[0] = 0x61707865u;
    st[1] = 0x3320646eu;
    st[2] = 0x79622d32u;
    st[3] = 0x6b206574u;
    for (std::size_t i = 0; i < 8; ++i)
        st[4 + i] = load32(key + 4 * i);
    st[12] = counter;
    for (std::size_t i = 0; i < 3; ++i)
        st[13 + i] = load32(nonce + 4 * i);
}

// The quarter round of 2.1.
inline void quarterRound(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d)
{
    a += b;
    d = rotl32(d ^ a, 16);
    c += d;
    b = rotl32(b ^ c, 12);
    a += b;
    d = rotl32(d ^ a, 8);
    c += d;
    b = rotl32(b ^ c, 7);
}

void blockPortable(const std::uint32_t st[16], std::uint8_t out[64])
{
    std::uint32_t x[16];
    std::memcpy(x, st, sizeof x);
    for (int i = 0; i < 10; ++i) {
        quarterRound(x[0], x[4], x[8], x[12]);
        quarterRound(x[1], x[5], x[9], x[13]);
        quarterRound(x[2], x[6], x[10], x[14]);
        quarterRound(x[3], x[7], x[11], x[15]);
        quarterRound(x[0], x[5], x[10], x[15]);
        quarterRound(x[1], x[6], x[11], x[12]);
        quarterRound(x[2], x[7], x[8], x[13]);
        quarterRound(x[3], x[4], x[9], x[14]);
    }
    for (std::size_t i = 0; i < 16; ++i)
        store32(out + 4 * i, x[i] + st[i]);
    platform::secureWipe(x, sizeof x);
}

// The key stream of whole blocks from st[12] on, XORed into `in`; advances
// the counter. Portable.
void xorBlocksPortable(std::uint32_t st[16], const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    std::uint8_t ks[64];
    for (std::size_t b = 0; b < blocks; ++b) {
        blockPortable(st, ks);
        for (int i = 0; i < 64; ++i)
            out[64 * b + i] = static_cast<std::uint8_t>(in[64 * b + i] ^ ks[i]);
        ++st[12];
    }
    platform::secureWipe(ks, sizeof ks);
}

// Eight blocks at a time, AVX2: 8 * 64 bytes per group. (Macros, not
// lambdas: a lambda would not share the function's target.)
#define KORVEX_ROTL256(v, n) _mm256_or_si256(_mm256_slli_epi32((v), (n)), _mm256_srli_epi32((v), 32 - (n)))
#define KORVEX_QR8(a, b, c, d)                                                                                         \
    do {                                                                                                               \
        x[(a)] = _mm256_add_epi32(x[(a)], x[(b)]);                                                                     \
        x[(d)] = _mm256_shuffle_epi8(_mm256_xor_si256(x[(d)], x[(a)]), rot16);                                         \
        x[(c)] = _mm256_add_epi32(x[(c)], x[(d)]);                                                                     \
        x[(b)] = KORVEX_ROTL256(_mm256_xor_si256(x[(b)], x[(c)]), 12);                                                 \
        x[(a)] = _mm256_add_epi32(x[(a)], x[(b)]);                                                                     \
        x[(d)] = _mm256_shuffle_epi8(_mm256_xor_si256(x[(d)], x[(a)]), rot8);                                          \
        x[(c)] = _mm256_add_epi32(x[(c)], x[(d)]);                                                                     \
        x[(b)] = KORVEX_ROTL256(_mm256_xor_si256(x[(b)], x[(c)]), 7);                                                  \
    } while (0)

// Poly1305's accumulator and key, for the loop that MACs as it encrypts.
struct PolyRegs {
    std::uint64_t h0, h1, h2, r0, r1, s1;
};

// With kMac, Poly1305 runs over each group's ciphertext while the next
// group's rounds are computed (three blocks per double round, the last two
// after them): the 64-bit multiplier and the vector unit work side by side.
template <bool kMac>
__attribute__((target("avx2"))) void groupsAvx2(std::uint32_t st[16], const std::uint8_t* in, std::uint8_t* out,
                                                std::size_t groups, PolyRegs* mac)
{
    std::uint64_t a0 = 0, a1 = 0, a2 = 0, r0 = 0, r1 = 0, s1 = 0;
    if constexpr (kMac)
        a0 = mac->h0, a1 = mac->h1, a2 = mac->h2, r0 = mac->r0, r1 = mac->r1, s1 = mac->s1;
    const std::uint8_t* sealed = nullptr;  // the group before this one, encrypted
    // Byte shuffles that rotate each 32-bit word left by 16 and by 8.
    const __m256i rot16 = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7, 4, 5,
                                           10, 11, 8, 9, 14, 15, 12, 13);
    const __m256i rot8 = _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14, 3, 0, 1, 2, 7, 4, 5, 6,
                                          11, 8, 9, 10, 15, 12, 13, 14);
    __m256i s[16];
    for (int i = 0; i < 16; ++i)
        s[i] = _mm256_set1_epi32(static_cast<int>(st[i]));
    s[12] = _mm256_add_epi32(s[12], _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i eight = _mm256_set1_epi32(8);
    for (std::size_t g = 0; g < groups; ++g) {
        __m256i x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = s[i];
        for (int r = 0; r < 10; ++r) {
            KORVEX_QR8(0, 4, 8, 12);
            KORVEX_QR8(1, 5, 9, 13);
            KORVEX_QR8(2, 6, 10, 14);
            KORVEX_QR8(3, 7, 11, 15);
            KORVEX_QR8(0, 5, 10, 15);
            KORVEX_QR8(1, 6, 11, 12);
            KORVEX_QR8(2, 7, 8, 13);
            KORVEX_QR8(3, 4, 9, 14);
            if constexpr (kMac)
                if (sealed)
                    for (int k = 0; k < 3; ++k)
                        polyBlock(a0, a1, a2, r0, r1, s1,
                                  sealed + 48 * static_cast<std::size_t>(r) + 16 * static_cast<std::size_t>(k), 1);
        }
        if constexpr (kMac)
            if (sealed) {
                polyBlock(a0, a1, a2, r0, r1, s1, sealed + 480, 1);
                polyBlock(a0, a1, a2, r0, r1, s1, sealed + 496, 1);
            }
        for (int i = 0; i < 16; ++i)
            x[i] = _mm256_add_epi32(x[i], s[i]);
        // Words 0..7 give the first 32 bytes of each block, 8..15 the second.
        for (std::size_t half = 0; half < 2; ++half) {
            const __m256i* w = x + 8 * half;
            const __m256i t0 = _mm256_unpacklo_epi32(w[0], w[1]), t1 = _mm256_unpackhi_epi32(w[0], w[1]);
            const __m256i t2 = _mm256_unpacklo_epi32(w[2], w[3]), t3 = _mm256_unpackhi_epi32(w[2], w[3]);
            const __m256i t4 = _mm256_unpacklo_epi32(w[4], w[5]), t5 = _mm256_unpackhi_epi32(w[4], w[5]);
            const __m256i t6 = _mm256_unpacklo_epi32(w[6], w[7]), t7 = _mm256_unpackhi_epi32(w[6], w[7]);
            const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
            const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
            const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
            const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
            // u0: blocks 0 | 4 (words 0-3), u4: blocks 0 | 4 (words 4-7), and so on.
            const __m256i blocks[8] = {
                _mm256_permute2x128_si256(u0, u4, 0x20), _mm256_permute2x128_si256(u1, u5, 0x20),
                _mm256_permute2x128_si256(u2, u6, 0x20), _mm256_permute2x128_si256(u3, u7, 0x20),
                _mm256_permute2x128_si256(u0, u4, 0x31), _mm256_permute2x128_si256(u1, u5, 0x31),
                _mm256_permute2x128_si256(u2, u6, 0x31), _mm256_permute2x128_si256(u3, u7, 0x31),
            };
            for (int b = 0; b < 8; ++b) {
                const std::size_t at = 64 * static_cast<std::size_t>(b) + 32 * half;
                const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at), _mm256_xor_si256(m, blocks[b]));
            }
        }
        s[12] = _mm256_add_epi32(s[12], eight);
        sealed = out;
        in += 512;
        out += 512;
    }
    st[12] += static_cast<std::uint32_t>(8 * groups);
    if constexpr (kMac) {
        if (sealed)
            for (std::size_t k = 0; k < 32; ++k)
                polyBlock(a0, a1, a2, r0, r1, s1, sealed + 16 * k, 1);
        mac->h0 = a0, mac->h1 = a1, mac->h2 = a2;
    }
    _mm256_zeroupper();
}

#undef KORVEX_QR8
#undef KORVEX_ROTL256

void xorGroupsAvx2(std::uint32_t st[16], const std::uint8_t* in, std::uint8_t* out, std::size_t groups)
{
    groupsAvx2<false>(st, in, out, groups, nullptr);
}

// From st[12] on: `length` bytes of `in` XOR the key stream into `out`.
void chachaXor(std::uint32_t st[16], const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    const bool avx2 = platform::cpuFeatures().avx2;
    if (avx2 && length >= 512) {
        const std::size_t groups = length / 512;
        xorGroupsAvx2(st, in, out, groups);
        in += 512 * groups;
        out += 512 * groups;
        length -= 512 * groups;
    }
    if (length == 0)
        return;
    std::uint8_t buf[512];
    if (avx2 && length > 128) {
        // The tail through one more group, in a buffer.
        std::memcpy(buf, in, length);
        xorGroupsAvx2(st, buf, buf, 1);
        std::memcpy(out, buf, length);
        st[12] -= static_cast<std::uint32_t>(8 - (length + 63) / 64);
    } else {
        const std::size_t whole = length / 64;
        xorBlocksPortable(st, in, out, whole);
        in += 64 * whole;
        out += 64 * whole;
        const std::size_t rest = length % 64;
        if (rest != 0) {
            std::memcpy(buf, in, rest);
            xorBlocksPortable(st, buf, buf, 1);
            std::memcpy(out, buf, rest);
        }
    }
    platform::secureWipe(buf, sizeof buf);
}

// ---- Poly1305 ------------------------------------------------------------------

struct Poly1305 {
    std::uint64_t r0, r1, s1;  // s1 = 5 * r1 / 4 (r1 is a multiple of 4 once clamped)
    std::uint64_t h0 = 0, h1 = 0, h2 = 0;
    std::uint64_t pad0, pad1;  // s of r || s
    ChaChaPolyTrace* trace = nullptr;

    explicit Poly1305(const std::uint8_t key[32])
    {
        // The clamp of 2.5: r &= 0x0ffffffc0ffffffc0ffffffc0fffffff.
        r0 = load64(key) & 0x0ffffffc0fffffffull;
        r1 = load64(key + 8) & 0x0ffffffc0ffffffcull;
        s1 = r1 + (r1 >> 2);
        pad0 = load64(key + 16);
        pad1 = load64(key + 24);
    }
    ~Poly1305() { platform::secureWipe(this, sizeof *this); }
    Poly1305(const Poly1305&) = delete;
    Poly1305& operator=(const Poly1305&) = delete;

    void blocks(const std::uint8_t* m, std::size_t count, std::uint64_t hibit)
    {
        std::uint64_t a0 = h0, a1 = h1, a2 = h2;
        for (std::size_t i = 0; i < count; ++i, m += 16)
            polyBlock(a0, a1, a2, r0, r1, s1, m, hibit);
        h0 = a0, h1 = a1, h2 = a2;
    }

    // h mod 2^130 - 5, fully: h - p when that is not negative, by mask.
    void reduced(std::uint64_t& f0, std::uint64_t& f1, std::uint64_t& f2) const
    {
        U128 t = static_cast<U128>(h0) + 5;
        const std::uint64_t g0 = static_cast<std::uint64_t>(t);
        t = static_cast<U128>(h1) + static_cast<std::uint64_t>(t >> 64);
        const std::uint64_t g1 = static_cast<std::uint64_t>(t);
        const std::uint64_t g2 = h2 + static_cast<std::uint64_t>(t >> 64);
        const std::uint64_t use = 0 - (g2 >> 2);  // all ones when h + 5 >= 2^130
        f0 = (h0 & ~use) | (g0 & use);
        f1 = (h1 & ~use) | (g1 & use);
        f2 = (h2 & ~use) | ((g2 - 4) & use);
    }

    void noteBlock(const std::uint8_t* block)
    {
        Poly1305Block b;
        std::memcpy(b.data(), block, 16);
        trace->blocks.push_back(b);
        std::uint64_t f0, f1, f2;
        reduced(f0, f1, f2);
        Poly1305Accumulator a{};
        store64(a.data(), f0);
        store64(a.data() + 8, f1);
        a[16] = static_cast<std::uint8_t>(f2);
        trace->accumulators.push_back(a);
    }

    // The AEAD's input (2.8): whole 16-byte blocks, the last one padded
    // with zeros, each with the bit 2^128.
    void padded(const std::uint8_t* m, std::size_t length)
    {
        const std::size_t whole = length / 16;
        if (trace) {
            for (std::size_t i = 0; i < whole; ++i) {
                blocks(m + 16 * i, 1, 1);
                noteBlock(m + 16 * i);
            }
        } else {
            blocks(m, whole, 1);
        }
        if (length % 16 != 0) {
            std::uint8_t last[16] = {};
            std::memcpy(last, m + 16 * whole, length % 16);
            blocks(last, 1, 1);
            if (trace)
                noteBlock(last);
            platform::secureWipe(last, sizeof last);
        }
    }

    // h + s mod 2^128 (2.5).
    void finish(std::uint8_t tag[16]) const
    {
        std::uint64_t f0, f1, f2;
        reduced(f0, f1, f2);
        const U128 t = static_cast<U128>(f0) + pad0;
        store64(tag, static_cast<std::uint64_t>(t));
        store64(tag + 8, f1 + pad1 + static_cast<std::uint64_t>(t >> 64));
    }
};

// ---- the AEAD --------------------------------------------------------------------

constexpr std::size_t kChunk = 4096;  // a multiple of 64 and of 16

void lengthsBlock(std::uint8_t block[16], std::size_t aadBytes, std::size_t length)
{
    store64(block, static_cast<std::uint64_t>(aadBytes));
    store64(block + 8, static_cast<std::uint64_t>(length));
}

// The one-time key (2.6) into `mac`, the state at block 1 into `st`.
void start(const std::uint8_t key[32], const std::uint8_t nonce[12], std::uint32_t st[16], std::uint8_t polyKey[32],
           ChaChaPolyTrace* trace)
{
    initialState(st, key, 0, nonce);
    std::uint8_t block0[64];
    blockPortable(st, block0);
    std::memcpy(polyKey, block0, 32);
    platform::secureWipe(block0, sizeof block0);
    st[12] = 1;
    if (trace) {
        std::memcpy(trace->polyKey.data(), polyKey, 32);
        trace->blocks.clear();
        trace->accumulators.clear();
    }
}

void macTail(Poly1305& mac, std::size_t aadBytes, std::size_t length)
{
    std::uint8_t lengths[16];
    lengthsBlock(lengths, aadBytes, length);
    mac.blocks(lengths, 1, 1);
    if (mac.trace)
        mac.noteBlock(lengths);
}

}  // namespace

void chacha20Block(const std::uint8_t key[32], std::uint32_t counter, const std::uint8_t nonce[12],
                   std::uint8_t out[64])
{
    std::uint32_t st[16];
    initialState(st, key, counter, nonce);
    blockPortable(st, out);
    platform::secureWipe(st, sizeof st);
}

void chacha20Xor(const std::uint8_t key[32], std::uint32_t counter, const std::uint8_t nonce[12],
                 const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    std::uint32_t st[16];
    initialState(st, key, counter, nonce);
    chachaXor(st, in, out, length);
    platform::secureWipe(st, sizeof st);
}

void poly1305(const std::uint8_t key[32], const std::uint8_t* message, std::size_t length, std::uint8_t tag[16])
{
    Poly1305 mac(key);
    mac.blocks(message, length / 16, 1);
    if (length % 16 != 0) {
        // The last short block with its 0x01 byte after it, no bit 2^128.
        std::uint8_t last[16] = {};
        std::memcpy(last, message + length - length % 16, length % 16);
        last[length % 16] = 1;
        mac.blocks(last, 1, 0);
        platform::secureWipe(last, sizeof last);
    }
    mac.finish(tag);
}

bool chacha20Poly1305Encrypt(const std::uint8_t key[32], const std::uint8_t nonce[12], const std::uint8_t* aad,
                             std::size_t aadBytes, std::uint8_t* data, std::size_t length, std::uint8_t tag[16],
                             ChaChaPolyTrace* trace)
{
    if (static_cast<std::uint64_t>(length) > kChaChaPolyMaxBytes)
        return false;
    std::uint32_t st[16];
    std::uint8_t polyKey[32];
    start(key, nonce, st, polyKey, trace);
    Poly1305 mac(polyKey);
    mac.trace = trace;
    mac.padded(aad, aadBytes);
    std::size_t done = 0;
    if (!trace && platform::cpuFeatures().avx2 && length >= 512) {
        PolyRegs regs{mac.h0, mac.h1, mac.h2, mac.r0, mac.r1, mac.s1};
        const std::size_t groups = length / 512;
        groupsAvx2<true>(st, data, data, groups, &regs);
        mac.h0 = regs.h0, mac.h1 = regs.h1, mac.h2 = regs.h2;
        platform::secureWipe(&regs, sizeof regs);
        done = 512 * groups;
    }
    for (; done < length; done += kChunk) {
        const std::size_t n = length - done < kChunk ? length - done : kChunk;
        chachaXor(st, data + done, data + done, n);
        mac.padded(data + done, n);
    }
    macTail(mac, aadBytes, length);
    mac.finish(tag);
    platform::secureWipe(st, sizeof st);
    platform::secureWipe(polyKey, sizeof polyKey);
    return true;
}

bool chacha20Poly1305Decrypt(const std::uint8_t key[32], const std::uint8_t nonce[12], const std::uint8_t* aad,
                             std::size_t aadBytes, std::uint8_t* data, std::size_t length, const std::uint8_t tag[16],
                             ChaChaPolyTrace* trace)
{
    if (static_cast<std::uint64_t>(length) > kChaChaPolyMaxBytes)
        return false;
    std::uint32_t st[16];
    std::uint8_t polyKey[32];
    start(key, nonce, st, polyKey, trace);
    Poly1305 mac(polyKey);
    mac.trace = trace;
    mac.padded(aad, aadBytes);
    mac.padded(data, length);
    macTail(mac, aadBytes, length);
    std::uint8_t expected[16];
    mac.finish(expected);
    // Constant time over all 16 bytes: the differences ORed together, and a
    // mask of all ones for a match (diff - 1 borrows only from 0).
    unsigned diff = 0;
    for (int i = 0; i < 16; ++i)
        diff |= static_cast<unsigned>(expected[i] ^ tag[i]);
    const unsigned match = (diff - 1) >> 8 & 1;
    const auto mask = static_cast<std::uint8_t>(0 - match);
    platform::secureWipe(expected, sizeof expected);
    platform::secureWipe(polyKey, sizeof polyKey);
    // The key stream is made and applied through the mask whatever the
    // verdict: no branch on it here, and a wrong tag leaves every byte as it was.
    std::uint8_t ks[kChunk];
    for (std::size_t done = 0; done < length; done += kChunk) {
        const std::size_t n = length - done < kChunk ? length - done : kChunk;
        std::memset(ks, 0, n);
        chachaXor(st, ks, ks, n);
        for (std::size_t i = 0; i < n; ++i)
            data[done + i] = static_cast<std::uint8_t>(data[done + i] ^ (ks[i] & mask));
    }
    platform::secureWipe(ks, sizeof ks);
    const bool ok = match != 0;
    if (trace && !ok) {
        trace->blocks.clear();
        trace->accumulators.clear();
    }
    platform::secureWipe(st, sizeof st);
    return ok;
}

}  // namespace korvex
