// AES-GCM (NIST SP 800-38D) in one pass over the data: each group of counter
// blocks goes through the AES rounds while the carry-less multiplications of
// GHASH run between them on a group of ciphertext, so the AES unit and the
// multiplier work side by side and every byte is read from memory once.
// Encryption hashes the group it wrote on the previous turn; decryption
// hashes the ciphertext it is about to decrypt. Sixteen blocks a group in
// 256-bit registers where the processor has VAES and VPCLMULQDQ, else eight
// in 128-bit ones. The counter steps its last 32 bits only (inc32, 6.2),
// taken little-endian so that a 32-bit vector addition does it, wrapping.
//
// The AES and carry-less multiply instructions take the same time whatever
// their operands; nothing here branches on or indexes by the key or data.
#include <immintrin.h>

#include "algo/cipher/aes_impl.h"
#include "algo/cipher/ghash_clmul.h"
#include "platform/cpu_features.h"
#include "platform/secure_wipe.h"

#define KORVEX_GCM_NARROW __attribute__((target("aes,pclmul,sse4.1,ssse3")))
#define KORVEX_GCM_WIDE __attribute__((target("vaes,vpclmulqdq,avx2,aes,pclmul,sse4.1,ssse3")))

namespace korvex::aes_engine {
namespace {

using namespace ghash_clmul;

// A counter block's bytes with its last four reversed, both ways.
KORVEX_GCM_NARROW inline __m128i flipLow32(__m128i v)
{
    return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 14, 13, 12));
}

KORVEX_GCM_WIDE inline __m256i flipLow32Wide(__m256i v)
{
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 14, 13, 12, 0, 1, 2, 3, 4,
                                                   5, 6, 7, 8, 9, 10, 11, 15, 14, 13, 12));
}

// ---- 256-bit registers: sixteen blocks a group ----------------------------------

template <int Nr>
struct WideState {
    __m256i k[Nr + 1];
    __m256i powers[8], karatsuba[8];
};

// One group: the counters through the rounds and, when `hashed` is set, the
// sixteen blocks there multiplied into y between the rounds (one pair a
// round, Nr - 1 >= 9 rounds for 8 pairs). The keystream is added to `in`
// and written to `out` (the same place, in place; read before written).
template <int Nr, bool Hash>
KORVEX_GCM_WIDE inline void wideGroup(const WideState<Nr>& s, __m256i& counter, __m128i& y, const std::uint8_t* hashed,
                                      std::uint8_t* data)
{
    const __m256i two = _mm256_setr_epi32(0, 0, 0, 2, 0, 0, 0, 2);
    __m256i v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = _mm256_xor_si256(flipLow32Wide(counter), s.k[0]);
        counter = _mm256_add_epi32(counter, two);
    }
    __m256i lo = _mm256_setzero_si256(), mid = lo, hi = lo;
#pragma GCC unroll 16
    for (int r = 1; r < Nr; ++r) {
        for (int i = 0; i < 8; ++i)
            v[i] = _mm256_aesenc_epi128(v[i], s.k[r]);
        if (Hash && r <= 8) {
            const int j = r - 1;
            __m256i x = loadPair(hashed + 32 * j);
            if (j == 0)
                x = withAccumulator(x, y);
            accumulateWide(x, s.powers[j], s.karatsuba[j], lo, mid, hi);
        }
    }
    for (int i = 0; i < 8; ++i) {
        __m256i* q = reinterpret_cast<__m256i*>(data + 32 * i);
        _mm256_storeu_si256(q, _mm256_xor_si256(_mm256_aesenclast_epi128(v[i], s.k[Nr]), _mm256_loadu_si256(q)));
    }
    if (Hash)
        y = finishWide(lo, mid, hi);
}

// GHASH of one group of sixteen without AES (encryption's last group).
template <int Nr>
KORVEX_GCM_WIDE inline void wideHash(const WideState<Nr>& s, __m128i& y, const std::uint8_t* hashed)
{
    __m256i lo = _mm256_setzero_si256(), mid = lo, hi = lo;
    accumulateWide(withAccumulator(loadPair(hashed), y), s.powers[0], s.karatsuba[0], lo, mid, hi);
    for (int j = 1; j < 8; ++j)
        accumulateWide(loadPair(hashed + 32 * j), s.powers[j], s.karatsuba[j], lo, mid, hi);
    y = finishWide(lo, mid, hi);
}

template <int Nr>
KORVEX_GCM_WIDE __attribute__((noinline)) std::size_t wideGcm(const std::uint8_t* rk, const GhashPowers& h,
                                                              std::uint8_t* yBytes, std::uint8_t* counterBytes,
                                                              std::uint8_t* data, std::size_t blocks, bool decrypt)
{
    const std::size_t groups = blocks / 16;
    if (groups == 0)
        return 0;
    WideState<Nr> s;
    for (int r = 0; r <= Nr; ++r)
        s.k[r] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rk + 16 * r)));
    for (int j = 0; j < 8; ++j) {
        s.powers[j] = widePower(h, j);
        s.karatsuba[j] = wideKaratsuba(h, j);
    }
    const __m128i first = flipLow32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counterBytes)));
    __m256i counter = _mm256_add_epi32(_mm256_broadcastsi128_si256(first), _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1));
    __m128i y = loadBlock(yBytes);
    if (decrypt) {
        for (std::size_t g = 0; g < groups; ++g)
            wideGroup<Nr, true>(s, counter, y, data + 256 * g, data + 256 * g);
    } else {
        wideGroup<Nr, false>(s, counter, y, nullptr, data);
        for (std::size_t g = 1; g < groups; ++g)
            wideGroup<Nr, true>(s, counter, y, data + 256 * (g - 1), data + 256 * g);
        wideHash(s, y, data + 256 * (groups - 1));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(yBytes), byteSwap(y));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counterBytes), flipLow32(_mm256_castsi256_si128(counter)));
    platform::secureWipe(&s, sizeof s);
    return 16 * groups;
}

// ---- 128-bit registers: eight blocks a group ------------------------------------

template <int Nr>
struct NarrowState {
    __m128i k[Nr + 1];
    __m128i powers[8], karatsuba[8];  // H^8..H^1 for the blocks 0..7
};

template <int Nr, bool Hash>
KORVEX_GCM_NARROW inline void narrowGroup(const NarrowState<Nr>& s, __m128i& counter, __m128i& y,
                                          const std::uint8_t* hashed, std::uint8_t* data)
{
    const __m128i one = _mm_setr_epi32(0, 0, 0, 1);
    __m128i v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = _mm_xor_si128(flipLow32(counter), s.k[0]);
        counter = _mm_add_epi32(counter, one);
    }
    __m128i lo = _mm_setzero_si128(), mid = lo, hi = lo;
#pragma GCC unroll 16
    for (int r = 1; r < Nr; ++r) {
        for (int i = 0; i < 8; ++i)
            v[i] = _mm_aesenc_si128(v[i], s.k[r]);
        if (Hash && r <= 8) {
            const int j = r - 1;
            __m128i x = loadBlock(hashed + 16 * j);
            if (j == 0)
                x = _mm_xor_si128(x, y);
            accumulate(x, s.powers[j], s.karatsuba[j], lo, mid, hi);
        }
    }
    for (int i = 0; i < 8; ++i) {
        __m128i* q = reinterpret_cast<__m128i*>(data + 16 * i);
        _mm_storeu_si128(q, _mm_xor_si128(_mm_aesenclast_si128(v[i], s.k[Nr]), _mm_loadu_si128(q)));
    }
    if (Hash)
        y = finish(lo, mid, hi);
}

template <int Nr>
KORVEX_GCM_NARROW inline void narrowHash(const NarrowState<Nr>& s, __m128i& y, const std::uint8_t* hashed)
{
    __m128i lo = _mm_setzero_si128(), mid = lo, hi = lo;
    accumulate(_mm_xor_si128(loadBlock(hashed), y), s.powers[0], s.karatsuba[0], lo, mid, hi);
    for (int j = 1; j < 8; ++j)
        accumulate(loadBlock(hashed + 16 * j), s.powers[j], s.karatsuba[j], lo, mid, hi);
    y = finish(lo, mid, hi);
}

template <int Nr>
KORVEX_GCM_NARROW __attribute__((noinline)) std::size_t narrowGcm(const std::uint8_t* rk, const GhashPowers& h,
                                                                  std::uint8_t* yBytes, std::uint8_t* counterBytes,
                                                                  std::uint8_t* data, std::size_t blocks, bool decrypt)
{
    const std::size_t groups = blocks / 8;
    if (groups == 0)
        return 0;
    NarrowState<Nr> s;
    for (int r = 0; r <= Nr; ++r)
        s.k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rk + 16 * r));
    for (int j = 0; j < 8; ++j) {
        s.powers[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(h.powers[7 - j]));
        s.karatsuba[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(h.karatsuba[7 - j]));
    }
    __m128i counter = flipLow32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counterBytes)));
    __m128i y = loadBlock(yBytes);
    if (decrypt) {
        for (std::size_t g = 0; g < groups; ++g)
            narrowGroup<Nr, true>(s, counter, y, data + 128 * g, data + 128 * g);
    } else {
        narrowGroup<Nr, false>(s, counter, y, nullptr, data);
        for (std::size_t g = 1; g < groups; ++g)
            narrowGroup<Nr, true>(s, counter, y, data + 128 * (g - 1), data + 128 * g);
        narrowHash(s, y, data + 128 * (groups - 1));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(yBytes), byteSwap(y));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counterBytes), flipLow32(counter));
    platform::secureWipe(&s, sizeof s);
    return 8 * groups;
}

template <template <int> class Fn>
std::size_t byRounds(int nr, const std::uint8_t* rk, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                     std::uint8_t* data, std::size_t blocks, bool decrypt)
{
    switch (nr) {
    case 10:
        return Fn<10>::run(rk, h, y, counter, data, blocks, decrypt);
    case 12:
        return Fn<12>::run(rk, h, y, counter, data, blocks, decrypt);
    case 14:
        return Fn<14>::run(rk, h, y, counter, data, blocks, decrypt);
    default:
        return 0;
    }
}

template <int Nr>
struct Wide {
    static std::size_t run(const std::uint8_t* rk, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                           std::uint8_t* data, std::size_t blocks, bool decrypt)
    {
        return wideGcm<Nr>(rk, h, y, counter, data, blocks, decrypt);
    }
};

template <int Nr>
struct Narrow {
    static std::size_t run(const std::uint8_t* rk, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                           std::uint8_t* data, std::size_t blocks, bool decrypt)
    {
        return narrowGcm<Nr>(rk, h, y, counter, data, blocks, decrypt);
    }
};

}  // namespace

std::size_t niGcm(int nr, const std::uint8_t* rk, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                  std::uint8_t* data, std::size_t blocks, bool decrypt)
{
    const platform::CpuFeatures& f = platform::cpuFeatures();
    if (!(f.aesni && f.pclmul && f.sse41 && f.ssse3))
        return 0;
    // Sixteen at a time where the processor can, then a group of eight.
    std::size_t done = 0;
    if (f.vaes && f.vpclmul && f.avx2)
        done = byRounds<Wide>(nr, rk, h, y, counter, data, blocks, decrypt);
    return done + byRounds<Narrow>(nr, rk, h, y, counter, data + 16 * done, blocks - done, decrypt);
}

}  // namespace korvex::aes_engine
