// GHASH, NIST SP 800-38D 6.4: the carry-less multiply path and the portable
// constant-time path (ghash.h says how each works).
#include "algo/cipher/ghash.h"

#include <cstring>

#include "platform/cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVEX_GHASH_CLMUL 1
#include "algo/cipher/ghash_clmul.h"
#endif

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

// ---- Portable: multiplication with holes --------------------------------------

// The bits of a 64-bit word in reverse order (bit 0 to bit 63).
inline std::uint64_t reverse64(std::uint64_t x)
{
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    x = ((x >> 4) & 0x0f0f0f0f0f0f0f0full) | ((x & 0x0f0f0f0f0f0f0f0full) << 4);
    return __builtin_bswap64(x);
}

// The low 64 bits of the carry-less product of x and y. Each operand is split
// into four words that keep every fourth bit; the integer product of two of
// them has its terms only in columns of one residue mod 4, at most 15 terms
// a column below bit 60 (16 at bit 60, whose carry leaves the word), so the
// carries stay in the three zero bits above each column and the column's
// own bit is the xor of its terms. Integer multiplication takes the same
// time whatever its operands on the processors this runs on.
inline std::uint64_t clmulLow(std::uint64_t x, std::uint64_t y)
{
    constexpr std::uint64_t m0 = 0x1111111111111111ull, m1 = m0 << 1, m2 = m0 << 2, m3 = m0 << 3;
    const std::uint64_t x0 = x & m0, x1 = x & m1, x2 = x & m2, x3 = x & m3;
    const std::uint64_t y0 = y & m0, y1 = y & m1, y2 = y & m2, y3 = y & m3;
    const std::uint64_t z0 = (x0 * y0) ^ (x1 * y3) ^ (x2 * y2) ^ (x3 * y1);
    const std::uint64_t z1 = (x0 * y1) ^ (x1 * y0) ^ (x2 * y3) ^ (x3 * y2);
    const std::uint64_t z2 = (x0 * y2) ^ (x1 * y1) ^ (x2 * y0) ^ (x3 * y3);
    const std::uint64_t z3 = (x0 * y3) ^ (x1 * y2) ^ (x2 * y1) ^ (x3 * y0);
    return (z0 & m0) | (z1 & m1) | (z2 & m2) | (z3 & m3);
}

// x^128 = x^7 + x^2 + x + 1: a word w at coefficient 128 + 64k folds onto
// the words at 64k (its low part) and 64k + 64 (the 7 bits shifted out).
inline std::uint64_t foldLow(std::uint64_t w)
{
    return w ^ (w << 1) ^ (w << 2) ^ (w << 7);
}
inline std::uint64_t foldHigh(std::uint64_t w)
{
    return (w >> 63) ^ (w >> 62) ^ (w >> 57);
}

// y = (y0 + y1 x^64) * H mod the field polynomial, everything as natural
// polynomials (bit i the coefficient of x^i). The high half of a 64x64
// product is the low half of the product of the reversed operands,
// reversed and shifted by one (reversing a 127-bit product).
inline void multiplyPortable(std::uint64_t& y0, std::uint64_t& y1, const std::uint64_t h[3], const std::uint64_t hr[3])
{
    const std::uint64_t ym = y0 ^ y1;
    const std::uint64_t r0 = reverse64(y0), r1 = reverse64(y1), rm = r0 ^ r1;
    const std::uint64_t lo0 = clmulLow(y0, h[0]), lo1 = clmulLow(y1, h[1]), lom = clmulLow(ym, h[2]);
    const std::uint64_t hi0 = reverse64(clmulLow(r0, hr[0])) >> 1;
    const std::uint64_t hi1 = reverse64(clmulLow(r1, hr[1])) >> 1;
    const std::uint64_t him = reverse64(clmulLow(rm, hr[2])) >> 1;
    // Karatsuba: the middle product less the two outer ones.
    std::uint64_t z0 = lo0;
    std::uint64_t z1 = hi0 ^ lom ^ lo0 ^ lo1;
    std::uint64_t z2 = lo1 ^ him ^ hi0 ^ hi1;
    const std::uint64_t z3 = hi1;
    z1 ^= foldLow(z3);
    z2 ^= foldHigh(z3);
    z0 ^= foldLow(z2);
    z1 ^= foldHigh(z2);
    y0 = z0;
    y1 = z1;
}

void updatePortable(std::uint8_t* y, const std::uint64_t h[3], const std::uint64_t hr[3], const std::uint8_t* data,
                    std::size_t blocks)
{
    // The standard's first byte's top bit is x^0: a big-endian word read
    // and reversed is the natural polynomial of its 64 coefficients.
    std::uint64_t y0 = reverse64(load64(y)), y1 = reverse64(load64(y + 8));
    for (std::size_t i = 0; i < blocks; ++i, data += 16) {
        y0 ^= reverse64(load64(data));
        y1 ^= reverse64(load64(data + 8));
        multiplyPortable(y0, y1, h, hr);
    }
    store64(y, reverse64(y0));
    store64(y + 8, reverse64(y1));
}

// ---- Carry-less multiply ---------------------------------------------------------

#ifdef KORVEX_GHASH_CLMUL
using ghash_clmul::accumulate;
using ghash_clmul::byteSwap;
using ghash_clmul::finish;
using ghash_clmul::karatsubaOf;

KORVEX_CLMUL_TARGET __m128i multiplyClmul(__m128i a, __m128i b)
{
    __m128i lo = _mm_setzero_si128(), mid = lo, hi = lo;
    accumulate(a, b, karatsubaOf(b), lo, mid, hi);
    return finish(lo, mid, hi);
}

// H^1..H^16: the first eight in rising order, all sixteen in falling order.
KORVEX_CLMUL_TARGET void powersClmul(const std::uint8_t* h, GhashPowers& out)
{
    const __m128i h1 = byteSwap(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)));
    __m128i p = h1;
    for (int i = 0; i < 16; ++i) {
        if (i < 8) {
            _mm_store_si128(reinterpret_cast<__m128i*>(out.powers[i]), p);
            _mm_store_si128(reinterpret_cast<__m128i*>(out.karatsuba[i]), karatsubaOf(p));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(out.descending[15 - i]), p);
        _mm_store_si128(reinterpret_cast<__m128i*>(out.descendingKaratsuba[15 - i]), karatsubaOf(p));
        p = multiplyClmul(p, h1);
    }
}

// Y = (...((Y xor X1) H xor X2) H ... xor Xn) H, eight blocks at a time as
// (Y xor X1) H^8 xor X2 H^7 xor ... xor X8 H with one reduction.
KORVEX_CLMUL_TARGET void updateClmul(std::uint8_t* yBytes, const GhashPowers& key, const std::uint8_t* data,
                                     std::size_t blocks)
{
    const auto power = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(key.powers[i])); };
    const auto kar = [&](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(key.karatsuba[i])); };
    const auto block = [&](std::size_t i) {
        return byteSwap(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)));
    };
    __m128i y = byteSwap(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yBytes)));
    for (; blocks >= 8; blocks -= 8, data += 128) {
        __m128i lo = _mm_setzero_si128(), mid = lo, hi = lo;
        accumulate(_mm_xor_si128(y, block(0)), power(7), kar(7), lo, mid, hi);
        for (int i = 1; i < 8; ++i)
            accumulate(block(static_cast<std::size_t>(i)), power(7 - i), kar(7 - i), lo, mid, hi);
        y = finish(lo, mid, hi);
    }
    if (blocks) {
        // The rest (1 to 7) the same way with the lower powers.
        const int n = static_cast<int>(blocks);
        __m128i lo = _mm_setzero_si128(), mid = lo, hi = lo;
        accumulate(_mm_xor_si128(y, block(0)), power(n - 1), kar(n - 1), lo, mid, hi);
        for (int i = 1; i < n; ++i)
            accumulate(block(static_cast<std::size_t>(i)), power(n - 1 - i), kar(n - 1 - i), lo, mid, hi);
        y = finish(lo, mid, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(yBytes), byteSwap(y));
}

// Sixteen blocks at a time in 256-bit registers, two blocks each: (Y xor X1)
// H^16 xor X2 H^15 xor ... xor X16 H, one reduction for the sixteen. Returns
// the blocks done (a multiple of 16); the caller does the rest.
KORVEX_CLMUL_WIDE_TARGET std::size_t updateWide(std::uint8_t* yBytes, const GhashPowers& key, const std::uint8_t* data,
                                                std::size_t blocks)
{
    using namespace ghash_clmul;
    __m256i powers[8], karatsuba[8];
    for (int j = 0; j < 8; ++j) {
        powers[j] = widePower(key, j);
        karatsuba[j] = wideKaratsuba(key, j);
    }
    __m128i y = loadBlock(yBytes);
    std::size_t done = 0;
    for (; done + 16 <= blocks; done += 16, data += 256) {
        __m256i lo = _mm256_setzero_si256(), mid = lo, hi = lo;
        accumulateWide(withAccumulator(loadPair(data), y), powers[0], karatsuba[0], lo, mid, hi);
        for (int j = 1; j < 8; ++j)
            accumulateWide(loadPair(data + 32 * j), powers[j], karatsuba[j], lo, mid, hi);
        y = finishWide(lo, mid, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(yBytes), byteSwap(y));
    return done;
}
#endif

}  // namespace

Ghash::Ghash(const std::uint8_t* h)
{
    key_.h[0] = reverse64(load64(h));
    key_.h[1] = reverse64(load64(h + 8));
    key_.h[2] = key_.h[0] ^ key_.h[1];
    for (int i = 0; i < 3; ++i)
        key_.hr[i] = reverse64(key_.h[i]);
    key_.carryless = false;
#ifdef KORVEX_GHASH_CLMUL
    const platform::CpuFeatures& cpu = platform::cpuFeatures();
    if (cpu.pclmul && cpu.ssse3 && cpu.sse41) {
        powersClmul(h, key_.clmul);
        key_.carryless = true;
    }
#endif
}

void Ghash::update(const std::uint8_t* data, std::size_t blocks)
{
    if (blocks == 0)
        return;
#ifdef KORVEX_GHASH_CLMUL
    const platform::CpuFeatures& cpu = platform::cpuFeatures();
    if (key_.carryless && cpu.pclmul) {
        if (blocks >= 16 && cpu.vpclmul && cpu.avx2) {
            const std::size_t done = updateWide(y_.data(), key_.clmul, data, blocks);
            data += 16 * done;
            blocks -= done;
        }
        if (blocks)
            updateClmul(y_.data(), key_.clmul, data, blocks);
        return;
    }
#endif
    updatePortable(y_.data(), key_.h, key_.hr, data, blocks);
}

void Ghash::value(std::uint8_t* out) const
{
    std::memcpy(out, y_.data(), 16);
}

}  // namespace korvex
