// DES, FIPS 46-3; two-key triple DES, NIST SP 800-67.
//
// Constant time: no table is indexed by data or key. Each output bit of each
// S-box is kept as its 64-entry truth table in one 64-bit word, and the S-box
// is evaluated by rotating that word by the 6-bit S-box input, so the input
// selects a bit through the rotator, never a memory address (a rotation by a
// register amount takes the same time for every amount on x86-64 and AArch64).
// The words are prepared so that the rotated bit lands where the permutation P
// puts it, which makes P free. The block halves are kept rotated left by one
// bit between the initial and final permutations so that the expansion E is
// two rotations per round; the permutations are fixed swap networks and the
// key schedule only moves bits by public positions.
#include "algo/cipher/des.h"

#include <array>
#include <cstring>

#include "algo/cipher/block_modes.h"
#include "platform/cpu_features.h"
#include "platform/secret.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korvex {
namespace {

constexpr std::uint32_t rotl32(std::uint32_t x, int n)
{
    n &= 31;
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}
constexpr std::uint32_t rotr32(std::uint32_t x, int n)
{
    return rotl32(x, 32 - (n & 31));
}

// FIPS 46-3, the selection functions S1..S8, each as four rows of 16.
// clang-format off
constexpr std::uint8_t kSboxes[8][64] = {
    {14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
     0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
     15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
    {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
     3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
     13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
     13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
     1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
    {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
     13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
     3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
    {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
     14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
     11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
    {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
     10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
     4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
    {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
     13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
     6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
    {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
     1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
     2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11},
};
// clang-format on

// FIPS 46-3, the permutation P (1-based bit numbers, bit 1 = most significant).
// clang-format off
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
                                 2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25};
// clang-format on

// FIPS 46-3 PC-1 minus one: 0-based key bit numbers (bit 0 = top bit of byte 0).
// clang-format off
constexpr std::uint8_t kPc1[56] = {56, 48, 40, 32, 24, 16, 8,  0,  57, 49, 41, 33, 25, 17,
                                   9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35,
                                   62, 54, 46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21,
                                   13, 5,  60, 52, 44, 36, 28, 20, 12, 4,  27, 19, 11, 3};
// clang-format on

// Cumulative left rotations of C and D before each round.
constexpr std::uint8_t kTotalRotations[16] = {1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28};

// FIPS 46-3 PC-2 minus one: 0-based positions in C||D.
// clang-format off
constexpr std::uint8_t kPc2[48] = {13, 16, 10, 23, 0,  4,  2,  27, 14, 5,  20, 9,
                                   22, 18, 11, 3,  25, 7,  15, 6,  26, 19, 12, 1,
                                   40, 51, 30, 36, 46, 54, 29, 39, 50, 44, 32, 47,
                                   43, 48, 38, 55, 33, 52, 45, 41, 49, 35, 28, 31};
// clang-format on

// FIPS 46-3, the initial permutation IP (1-based), used here only to check
// the swap network below at compile time.
constexpr std::uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr bool tablesArePermutations()
{
    for (const auto& box : kSboxes) {
        for (int row = 0; row < 4; ++row) {
            unsigned seen = 0;
            for (int col = 0; col < 16; ++col)
                seen |= 1u << box[row * 16 + col];
            if (seen != 0xffffu)
                return false;
        }
    }
    unsigned long long seenP = 0, seenIp = 0;
    for (auto b : kP)
        seenP |= 1ull << (b - 1);
    for (auto b : kIp)
        seenIp |= 1ull << (b - 1);
    return seenP == 0xffffffffull && seenIp == ~0ull;
}
static_assert(tablesArePermutations(), "every S-box row, P and IP must be permutations");

// Expanded DES S-boxes: table k, for a 6-bit input (outer bits select the row,
// inner four the column), is S-box k+1's output put in its four bit positions,
// passed through P and rotated left by one bit. Used at compile time only, to
// build the truth tables below.
using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;
constexpr SpTables makeSpTables()
{
    SpTables sp{};
    for (int k = 0; k < 8; ++k) {
        for (int v = 0; v < 64; ++v) {
            const int row = ((v >> 4) & 2) | (v & 1);
            const int col = (v >> 1) & 0xf;
            const std::uint32_t s = static_cast<std::uint32_t>(kSboxes[k][row * 16 + col]) << (28 - 4 * k);
            std::uint32_t p = 0;
            for (int i = 0; i < 32; ++i) {
                if (s & (0x80000000u >> (kP[i] - 1)))
                    p |= 0x80000000u >> i;
            }
            sp[k][v] = rotl32(p, 1);
        }
    }
    return sp;
}

// Rotation right by the low six bits of n, without a branch for n = 0 (the
// compiler makes it one ROR instruction).
constexpr std::uint64_t rotr64(std::uint64_t x, std::uint32_t n)
{
    return (x >> (n & 63)) | (x << ((64 - n) & 63));
}

// One output bit of one S-box: bit v of the truth table is the bit that
// input v sets at `mask` (a single bit, after P and the rotation by one); the
// table is stored rotated left by that bit's position, so that rotating it
// right by v brings entry v to the position itself.
struct SboxBit {
    std::uint64_t table;
    std::uint32_t mask;
};
using SboxBits = std::array<std::array<SboxBit, 4>, 8>;

constexpr SboxBits makeSboxBits()
{
    const SpTables sp = makeSpTables();
    SboxBits bits{};
    for (int k = 0; k < 8; ++k) {
        int n = 0;
        for (int pos = 0; pos < 32; ++pos) {
            std::uint64_t truth = 0;
            for (int v = 0; v < 64; ++v)
                truth |= static_cast<std::uint64_t>((sp[k][v] >> pos) & 1) << v;
            if (truth == 0)
                continue;
            if (n == 4)
                return {};  // more than four output positions: caught below
            bits[k][n++] = {rotr64(truth, static_cast<std::uint32_t>(64 - pos)), 1u << pos};
        }
    }
    return bits;
}
constexpr SboxBits kSboxBits = makeSboxBits();

// The tables give back the expanded S-boxes for every input.
constexpr bool sboxBitsMatchTables()
{
    const SpTables sp = makeSpTables();
    for (int k = 0; k < 8; ++k) {
        for (std::uint32_t v = 0; v < 64; ++v) {
            std::uint32_t out = 0;
            for (const SboxBit& b : kSboxBits[k])
                out |= static_cast<std::uint32_t>(rotr64(b.table, v)) & b.mask;
            if (out != sp[k][v])
                return false;
        }
    }
    return true;
}
static_assert(sboxBitsMatchTables(), "the S-box truth tables must reproduce FIPS 46-3's S-boxes and P");

// S-box K+1 then P for the 6-bit input in the low bits of v (higher bits are
// ignored by the rotation).
template <int K>
[[gnu::always_inline]] inline std::uint32_t sp(std::uint32_t v)
{
    constexpr const auto& b = kSboxBits[K];
    return (static_cast<std::uint32_t>(rotr64(b[0].table, v)) & b[0].mask) |
           (static_cast<std::uint32_t>(rotr64(b[1].table, v)) & b[1].mask) |
           (static_cast<std::uint32_t>(rotr64(b[2].table, v)) & b[2].mask) |
           (static_cast<std::uint32_t>(rotr64(b[3].table, v)) & b[3].mask);
}

// The round function f(R, K) for the rotated right half; k points at the
// round's two schedule words.
[[gnu::always_inline]] inline std::uint32_t feistel(std::uint32_t right, const std::uint32_t* k)
{
    const std::uint32_t odd = rotr32(right, 4) ^ k[0];
    const std::uint32_t even = right ^ k[1];
    return sp<0>(odd >> 24) | sp<2>(odd >> 16) | sp<4>(odd >> 8) | sp<6>(odd) | sp<1>(even >> 24) | sp<3>(even >> 16) |
           sp<5>(even >> 8) | sp<7>(even);
}

#if defined(__x86_64__)
// The AVX2 form of the same evaluation: VPSRLVQ shifts each 64-bit lane by its
// own count, so one instruction reads output bit j of four S-boxes, each
// truth table at its own S-box input, and VPSLLVQ puts the four bits where P
// sends them (a shift by a register amount takes the same time for every
// amount here too). Lane l of set 0 serves S-box 2l+1 (the group of the first
// schedule word at bit 24 - 8l), of set 1 S-box 2l+2.
struct LaneTables {
    std::uint64_t truth[2][4][4];  // [set][output bit j][lane]
    std::uint64_t position[2][4][4];
};
constexpr LaneTables makeLaneTables()
{
    LaneTables t{};
    for (int set = 0; set < 2; ++set) {
        for (int j = 0; j < 4; ++j) {
            for (int lane = 0; lane < 4; ++lane) {
                const SboxBit& b = kSboxBits[2 * lane + set][j];
                int pos = 0;
                while ((b.mask >> pos) != 1)
                    ++pos;
                t.truth[set][j][lane] = rotr64(b.table, static_cast<std::uint32_t>(pos));
                t.position[set][j][lane] = static_cast<std::uint64_t>(pos);
            }
        }
    }
    return t;
}
alignas(32) constexpr LaneTables kLanes = makeLaneTables();

__attribute__((target("avx2"))) inline __m256i load(const std::uint64_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline std::uint32_t feistelAvx2(std::uint32_t right, const std::uint32_t* k)
{
    const __m256i groupShifts = _mm256_set_epi64x(0, 8, 16, 24);
    const __m256i six = _mm256_set1_epi64x(63);
    const __m256i one = _mm256_set1_epi64x(1);
    const std::uint32_t words[2] = {rotr32(right, 4) ^ k[0], right ^ k[1]};
    __m256i acc = _mm256_setzero_si256();
    for (int set = 0; set < 2; ++set) {
        const __m256i inputs = _mm256_and_si256(
            _mm256_srlv_epi64(_mm256_set1_epi64x(static_cast<long long>(words[set])), groupShifts), six);
        for (int j = 0; j < 4; ++j) {
            const __m256i bit = _mm256_and_si256(_mm256_srlv_epi64(load(kLanes.truth[set][j]), inputs), one);
            acc = _mm256_or_si256(acc, _mm256_sllv_epi64(bit, load(kLanes.position[set][j])));
        }
    }
    __m128i x = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    x = _mm_or_si128(x, _mm_unpackhi_epi64(x, x));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
}
#endif

// The initial permutation as a network of bit-group swaps; it leaves both
// halves rotated left by one bit, ready for the rounds.
constexpr void initialPermutation(std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t work;
    work = ((left >> 4) ^ right) & 0x0f0f0f0fu;
    right ^= work;
    left ^= work << 4;
    work = ((left >> 16) ^ right) & 0x0000ffffu;
    right ^= work;
    left ^= work << 16;
    work = ((right >> 2) ^ left) & 0x33333333u;
    left ^= work;
    right ^= work << 2;
    work = ((right >> 8) ^ left) & 0x00ff00ffu;
    left ^= work;
    right ^= work << 8;
    right = rotl32(right, 1);
    work = (left ^ right) & 0xaaaaaaaau;
    left ^= work;
    right ^= work;
    left = rotl32(left, 1);
}

// The exact inverse of initialPermutation: takes the halves still rotated
// and gives the output halves.
constexpr void finalPermutation(std::uint32_t& left, std::uint32_t& right)
{
    std::uint32_t work;
    left = rotr32(left, 1);
    work = (left ^ right) & 0xaaaaaaaau;
    left ^= work;
    right ^= work;
    right = rotr32(right, 1);
    work = ((right >> 8) ^ left) & 0x00ff00ffu;
    left ^= work;
    right ^= work << 8;
    work = ((right >> 2) ^ left) & 0x33333333u;
    left ^= work;
    right ^= work << 2;
    work = ((left >> 16) ^ right) & 0x0000ffffu;
    right ^= work;
    left ^= work << 16;
    work = ((left >> 4) ^ right) & 0x0f0f0f0fu;
    right ^= work;
    left ^= work << 4;
}

// Checks the swap network against the FIPS 46-3 table for every single-bit input.
constexpr bool initialPermutationMatchesTable()
{
    for (int bit = 0; bit < 64; ++bit) {
        std::uint32_t l = bit < 32 ? 0x80000000u >> bit : 0;
        std::uint32_t r = bit < 32 ? 0 : 0x80000000u >> (bit - 32);
        initialPermutation(l, r);
        // Expected: output bit i (0-based) is input bit kIp[i]-1.
        std::uint32_t el = 0, er = 0;
        for (int i = 0; i < 64; ++i) {
            if (kIp[i] - 1 != bit)
                continue;
            if (i < 32)
                el |= 0x80000000u >> i;
            else
                er |= 0x80000000u >> (i - 32);
        }
        if (l != rotl32(el, 1) || r != rotl32(er, 1))
            return false;
        finalPermutation(l, r);
        const std::uint32_t ol = bit < 32 ? 0x80000000u >> bit : 0;
        const std::uint32_t orr = bit < 32 ? 0 : 0x80000000u >> (bit - 32);
        if (l != ol || r != orr)
            return false;
    }
    return true;
}
static_assert(initialPermutationMatchesTable(), "IP network must match FIPS 46-3");

inline std::uint32_t loadBe32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void storeBe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

inline void blockThrough(const DesSchedule& s, const std::uint8_t* in, std::uint8_t* out)
{
    std::uint32_t b[2] = {loadBe32(in), loadBe32(in + 4)};
    desBlock(b, s);
    storeBe32(out, b[0]);
    storeBe32(out + 4, b[1]);
}

// One schedule as a block function for the loops of block_modes.h.
struct Through {
    const DesSchedule& schedule;
    void operator()(const std::uint8_t* in, std::uint8_t* out) const { blockThrough(schedule, in, out); }
};

}  // namespace

void desSetKey(const std::uint8_t* key, DesDirection direction, DesSchedule& schedule)
{
    // C0 || D0 after PC-1, one bit per entry; the parity bits (the low bit of
    // each key byte) are not among PC-1's sources.
    platform::SecretArray<56> cd;
    for (int j = 0; j < 56; ++j)
        cd[j] = (key[kPc1[j] >> 3] >> (7 - (kPc1[j] & 7))) & 1;

    for (int round = 0; round < 16; ++round) {
        platform::SecretArray<56> rotated;
        const int shift = kTotalRotations[round];
        for (int j = 0; j < 28; ++j) {
            rotated[j] = cd[(j + shift) % 28];
            rotated[28 + j] = cd[28 + (j + shift) % 28];
        }
        // Eight 6-bit groups of the 48-bit round key, group 1 first.
        platform::Secret<std::array<std::uint32_t, 8>> groups;
        for (int g = 0; g < 8; ++g) {
            std::uint32_t v = 0;
            for (int b = 0; b < 6; ++b)
                v = (v << 1) | rotated[kPc2[6 * g + b]];
            groups[g] = v;
        }
        const int slot = direction == DesDirection::Encrypt ? round : 15 - round;
        schedule.words[2 * slot] = (groups[0] << 24) | (groups[2] << 16) | (groups[4] << 8) | groups[6];
        schedule.words[2 * slot + 1] = (groups[1] << 24) | (groups[3] << 16) | (groups[5] << 8) | groups[7];
    }
}

namespace {

template <std::uint32_t (*F)(std::uint32_t, const std::uint32_t*)>
[[gnu::always_inline]] inline void rounds(std::uint32_t block[2], const DesSchedule& schedule)
{
    std::uint32_t left = block[0];
    std::uint32_t right = block[1];
    initialPermutation(left, right);
    const std::uint32_t* k = schedule.words;
    for (int round = 0; round < 8; ++round) {
        left ^= F(right, k);
        right ^= F(left, k + 2);
        k += 4;
    }
    // The last round does not swap: the preoutput is R16 L16.
    finalPermutation(right, left);
    block[0] = right;
    block[1] = left;
}

// Two independent blocks, rounds interleaved: a round's work on one block
// fills the latency of the other's.
template <std::uint32_t (*F)(std::uint32_t, const std::uint32_t*)>
[[gnu::always_inline]] inline void roundsTwo(std::uint32_t a[2], std::uint32_t b[2], const DesSchedule& schedule)
{
    std::uint32_t la = a[0], ra = a[1], lb = b[0], rb = b[1];
    initialPermutation(la, ra);
    initialPermutation(lb, rb);
    const std::uint32_t* k = schedule.words;
    for (int round = 0; round < 8; ++round) {
        la ^= F(ra, k);
        lb ^= F(rb, k);
        ra ^= F(la, k + 2);
        rb ^= F(lb, k + 2);
        k += 4;
    }
    finalPermutation(ra, la);
    finalPermutation(rb, lb);
    a[0] = ra;
    a[1] = la;
    b[0] = rb;
    b[1] = lb;
}

// ECB through `count` schedules in turn (one: DES, three: triple DES), two
// blocks at a time.
template <std::uint32_t (*F)(std::uint32_t, const std::uint32_t*)>
[[gnu::always_inline]] inline void ecbThrough(const DesSchedule* const* schedules, int count, const std::uint8_t* in,
                                              std::size_t blocks, std::uint8_t* out)
{
    std::size_t i = 0;
    for (; i + 2 <= blocks; i += 2) {
        const std::uint8_t* src = in + 8 * i;
        std::uint32_t a[2] = {loadBe32(src), loadBe32(src + 4)};
        std::uint32_t b[2] = {loadBe32(src + 8), loadBe32(src + 12)};
        for (int s = 0; s < count; ++s)
            roundsTwo<F>(a, b, *schedules[s]);
        std::uint8_t* dst = out + 8 * i;
        storeBe32(dst, a[0]);
        storeBe32(dst + 4, a[1]);
        storeBe32(dst + 8, b[0]);
        storeBe32(dst + 12, b[1]);
    }
    if (i < blocks) {
        std::uint32_t a[2] = {loadBe32(in + 8 * i), loadBe32(in + 8 * i + 4)};
        for (int s = 0; s < count; ++s)
            rounds<F>(a, *schedules[s]);
        storeBe32(out + 8 * i, a[0]);
        storeBe32(out + 8 * i + 4, a[1]);
    }
}

void ecbPortable(const DesSchedule* const* schedules, int count, const std::uint8_t* in, std::size_t blocks,
                 std::uint8_t* out)
{
    ecbThrough<feistel>(schedules, count, in, blocks, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void blockAvx2(std::uint32_t block[2], const DesSchedule& schedule)
{
    rounds<feistelAvx2>(block, schedule);
}

__attribute__((target("avx2"))) void ecbAvx2(const DesSchedule* const* schedules, int count, const std::uint8_t* in,
                                             std::size_t blocks, std::uint8_t* out)
{
    ecbThrough<feistelAvx2>(schedules, count, in, blocks, out);
}
#endif

void ecb(const DesSchedule* const* schedules, int count, const std::uint8_t* in, std::size_t blocks, std::uint8_t* out)
{
#if defined(__x86_64__)
    if (platform::cpuFeatures().avx2) {
        ecbAvx2(schedules, count, in, blocks, out);
        return;
    }
#endif
    ecbPortable(schedules, count, in, blocks, out);
}

}  // namespace

void desBlock(std::uint32_t block[2], const DesSchedule& schedule)
{
#if defined(__x86_64__)
    if (platform::cpuFeatures().avx2) {
        blockAvx2(block, schedule);
        return;
    }
#endif
    rounds<feistel>(block, schedule);
}

void desCrypt(const DesSchedule& schedule, const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    const DesSchedule* const schedules[1] = {&schedule};
    ecb(schedules, 1, in, length / 8, out);
}

void des3Crypt(const DesSchedule& first, const DesSchedule& second, const DesSchedule& third, const std::uint8_t* in,
               std::size_t length, std::uint8_t* out)
{
    const DesSchedule* const schedules[3] = {&first, &second, &third};
    ecb(schedules, 3, in, length / 8, out);
}

void desEncrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    platform::Secret<DesSchedule> s;
    desSetKey(key, DesDirection::Encrypt, s);
    desCrypt(s, in, length, out);
}

void desDecrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    platform::Secret<DesSchedule> s;
    desSetKey(key, DesDirection::Decrypt, s);
    desCrypt(s, in, length, out);
}

void des3Encrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    platform::Secret<DesSchedule> k1, k2;
    desSetKey(key + 8, DesDirection::Decrypt, k2);
    desSetKey(key, DesDirection::Encrypt, k1);
    des3Crypt(k1, k2, k1, in, length, out);
}

void des3Decrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out)
{
    platform::Secret<DesSchedule> k1, k2;
    desSetKey(key + 8, DesDirection::Encrypt, k2);
    desSetKey(key, DesDirection::Decrypt, k1);
    des3Crypt(k1, k2, k1, in, length, out);
}

void desCbcMac(const std::uint8_t* key, const std::uint8_t* iv, const std::uint8_t* data, std::size_t length,
               std::uint8_t* mac)
{
    platform::Secret<DesSchedule> k1;
    desSetKey(key, DesDirection::Encrypt, k1);
    modes::cbcMacChain<8>(Through{k1}, iv, data, length / 8, mac);
    blockThrough(k1, mac, mac);
}

void desRetailMac(const std::uint8_t* key, const std::uint8_t* iv, const std::uint8_t* data, std::size_t length,
                  std::uint8_t* mac)
{
    platform::Secret<DesSchedule> k1, k2;
    desSetKey(key, DesDirection::Encrypt, k1);
    desSetKey(key + 8, DesDirection::Decrypt, k2);
    modes::cbcMacChain<8>(Through{k1}, iv, data, length / 8, mac);
    blockThrough(k1, mac, mac);
    blockThrough(k2, mac, mac);
    blockThrough(k1, mac, mac);
}

}  // namespace korvex
