// The carry-less multiply pieces of GHASH (NIST SP 800-38D 6.4) shared by
// ghash.cpp and AES-GCM's one-pass loop (aes_gcm.cpp): blocks held with their
// bytes reversed, products in three Karatsuba parts, one reduction for many
// blocks (the aggregated reduction of Gueron and Kounavis, "Intel Carry-Less
// Multiplication Instruction and its Usage for Computing the GCM Mode",
// 2010). Inline only; each caller compiles them under its own target.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "algo/cipher/ghash.h"

#define KORVEX_CLMUL_TARGET __attribute__((target("pclmul,ssse3,sse4.1")))
// The 256-bit forms: two blocks per register (VPCLMULQDQ).
#define KORVEX_CLMUL_WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,ssse3,sse4.1")))

namespace korvex::ghash_clmul {

// Blocks are held with their bytes reversed, so that the register read as a
// 128-bit integer has x^0 at bit 127. The product of two such values is the
// reflected product shifted right by one bit; shifting it left by one and
// reducing it with shifts (the 2010 paper's Algorithm 5) gives the result in
// the same form.
KORVEX_CLMUL_TARGET inline __m128i byteSwap(__m128i v)
{
    return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// <hi:lo>, a 256-bit carry-less product, shifted left by one and reduced
// modulo x^128 + x^7 + x^2 + x + 1 in the reflected form.
KORVEX_CLMUL_TARGET inline __m128i reduce(__m128i lo, __m128i hi)
{
    __m128i c0 = _mm_srli_epi32(lo, 31);
    __m128i c1 = _mm_srli_epi32(hi, 31);
    lo = _mm_slli_epi32(lo, 1);
    hi = _mm_slli_epi32(hi, 1);
    const __m128i across = _mm_srli_si128(c0, 12);
    c1 = _mm_slli_si128(c1, 4);
    c0 = _mm_slli_si128(c0, 4);
    lo = _mm_or_si128(lo, c0);
    hi = _mm_or_si128(_mm_or_si128(hi, c1), across);

    __m128i a = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi32(lo, 31), _mm_slli_epi32(lo, 30)), _mm_slli_epi32(lo, 25));
    const __m128i b = _mm_srli_si128(a, 4);
    a = _mm_slli_si128(a, 12);
    lo = _mm_xor_si128(lo, a);
    __m128i d = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(lo, 1), _mm_srli_epi32(lo, 2)), _mm_srli_epi32(lo, 7));
    d = _mm_xor_si128(d, b);
    lo = _mm_xor_si128(lo, d);
    return _mm_xor_si128(hi, lo);
}

// The three Karatsuba products of x and a power (with its halves' xor k),
// added into lo, mid and hi.
KORVEX_CLMUL_TARGET inline void accumulate(__m128i x, __m128i power, __m128i k, __m128i& lo, __m128i& mid, __m128i& hi)
{
    lo = _mm_xor_si128(lo, _mm_clmulepi64_si128(x, power, 0x00));
    hi = _mm_xor_si128(hi, _mm_clmulepi64_si128(x, power, 0x11));
    const __m128i xk = _mm_xor_si128(x, _mm_shuffle_epi32(x, 0x4e));
    mid = _mm_xor_si128(mid, _mm_clmulepi64_si128(xk, k, 0x00));
}

KORVEX_CLMUL_TARGET inline __m128i finish(__m128i lo, __m128i mid, __m128i hi)
{
    mid = _mm_xor_si128(mid, _mm_xor_si128(lo, hi));
    lo = _mm_xor_si128(lo, _mm_slli_si128(mid, 8));
    hi = _mm_xor_si128(hi, _mm_srli_si128(mid, 8));
    return reduce(lo, hi);
}

KORVEX_CLMUL_TARGET inline __m128i karatsubaOf(__m128i p)
{
    return _mm_xor_si128(p, _mm_shuffle_epi32(p, 0x4e));
}

KORVEX_CLMUL_TARGET inline __m128i loadBlock(const std::uint8_t* p)
{
    return byteSwap(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// ---- 256 bits: two blocks per register ---------------------------------------

KORVEX_CLMUL_WIDE_TARGET inline __m256i byteSwapWide(__m256i v)
{
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                                             10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_shuffle_epi8(v, reverse);
}

KORVEX_CLMUL_WIDE_TARGET inline __m256i loadPair(const std::uint8_t* p)
{
    return byteSwapWide(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

KORVEX_CLMUL_WIDE_TARGET inline void accumulateWide(__m256i x, __m256i power, __m256i k, __m256i& lo, __m256i& mid,
                                                    __m256i& hi)
{
    lo = _mm256_xor_si256(lo, _mm256_clmulepi64_epi128(x, power, 0x00));
    hi = _mm256_xor_si256(hi, _mm256_clmulepi64_epi128(x, power, 0x11));
    const __m256i xk = _mm256_xor_si256(x, _mm256_shuffle_epi32(x, 0x4e));
    mid = _mm256_xor_si256(mid, _mm256_clmulepi64_epi128(xk, k, 0x00));
}

KORVEX_CLMUL_WIDE_TARGET inline __m128i foldLanes(__m256i v)
{
    return _mm_xor_si128(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// The two lanes' sums added, then reduced once.
KORVEX_CLMUL_WIDE_TARGET inline __m128i finishWide(__m256i lo, __m256i mid, __m256i hi)
{
    return finish(foldLanes(lo), foldLanes(mid), foldLanes(hi));
}

// The pair j (0..7) of H^16..H^1 for the blocks 2j and 2j + 1 of a group of
// sixteen, and its Karatsuba halves.
KORVEX_CLMUL_WIDE_TARGET inline __m256i widePower(const GhashPowers& p, int j)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.descending[2 * j]));
}
KORVEX_CLMUL_WIDE_TARGET inline __m256i wideKaratsuba(const GhashPowers& p, int j)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.descendingKaratsuba[2 * j]));
}

// The first pair of a group with the accumulator y added into its first block.
KORVEX_CLMUL_WIDE_TARGET inline __m256i withAccumulator(__m256i pair, __m128i y)
{
    return _mm256_xor_si256(pair, _mm256_zextsi128_si256(y));
}

}  // namespace korvex::ghash_clmul
