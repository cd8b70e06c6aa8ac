// SM4 through the AES unit: the S-box as an affine map, AESENCLAST with a
// zero round key (its ShiftRows undone beforehand by a byte shuffle) and a
// second affine map (sm4_sbox.h), the affine maps as two 16-entry PSHUFB
// lookups on the nibbles. Four blocks per 128-bit vector, one 32-bit lane
// each, after a 4x4 transpose of words; eight per 256-bit vector with VAES.
// AESENCLAST and PSHUFB take the same time whatever the bytes.
#if defined(__x86_64__)

#include <immintrin.h>

#include "algo/cipher/sm4_paths.h"
#include "algo/cipher/sm4_sbox.h"
#include "platform/secure_wipe.h"

namespace korvex::sm4detail {
namespace {

#define KORVEX_SM4_NI __attribute__((target("aes,ssse3,sse4.1")))
#define KORVEX_SM4_VAES __attribute__((target("aes,ssse3,sse4.1,avx2,vaes")))

// Byte shuffles: InvShiftRows (FIPS 197, 5.3.1) so that AESENCLAST's
// ShiftRows puts every byte back; the byte swap of each 32-bit word (SM4 is
// big-endian); rotations of each word left by 8, 16 and 24 bits.
// clang-format off
alignas(16) constexpr std::uint8_t kInvShiftRows[16] = {0, 13, 10, 7, 4, 1, 14, 11, 8, 5, 2, 15, 12, 9, 6, 3};
alignas(16) constexpr std::uint8_t kSwap32[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
alignas(16) constexpr std::uint8_t kRot8[16] = {3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14};
alignas(16) constexpr std::uint8_t kRot16[16] = {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13};
alignas(16) constexpr std::uint8_t kRot24[16] = {1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12};
// clang-format on

KORVEX_SM4_NI inline __m128i load(const std::uint8_t* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// The constants of one 128-bit path, loaded once per call.
struct Consts128 {
    __m128i inLo, inHi, outLo, outHi, invShiftRows, rot8, rot16, rot24, nibble;
};

KORVEX_SM4_NI Consts128 consts128()
{
    return {load(kInLo), load(kInHi),  load(kOutLo), load(kOutHi),       load(kInvShiftRows),
            load(kRot8), load(kRot16), load(kRot24), _mm_set1_epi8(0x0f)};
}

KORVEX_SM4_NI inline __m128i sbox(const Consts128& c, __m128i x)
{
    __m128i y = _mm_xor_si128(_mm_shuffle_epi8(c.inLo, _mm_and_si128(x, c.nibble)),
                              _mm_shuffle_epi8(c.inHi, _mm_and_si128(_mm_srli_epi16(x, 4), c.nibble)));
    y = _mm_aesenclast_si128(_mm_shuffle_epi8(y, c.invShiftRows), _mm_setzero_si128());
    return _mm_xor_si128(_mm_shuffle_epi8(c.outLo, _mm_and_si128(y, c.nibble)),
                         _mm_shuffle_epi8(c.outHi, _mm_and_si128(_mm_srli_epi16(y, 4), c.nibble)));
}

// T(a) = L(tau(a)), L(B) = B ^ (B <<< 24) ^ ((B ^ (B <<< 8) ^ (B <<< 16)) <<< 2).
KORVEX_SM4_NI inline __m128i roundT(const Consts128& c, __m128i a)
{
    const __m128i b = sbox(c, a);
    const __m128i t = _mm_xor_si128(_mm_xor_si128(b, _mm_shuffle_epi8(b, c.rot8)), _mm_shuffle_epi8(b, c.rot16));
    return _mm_xor_si128(_mm_xor_si128(b, _mm_shuffle_epi8(b, c.rot24)),
                         _mm_or_si128(_mm_slli_epi32(t, 2), _mm_srli_epi32(t, 30)));
}

// Words of four blocks <-> four vectors of one word each.
KORVEX_SM4_NI inline void transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpacklo_epi32(c, d);
    const __m128i t2 = _mm_unpackhi_epi32(a, b), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t1);
    b = _mm_unpackhi_epi64(t0, t1);
    c = _mm_unpacklo_epi64(t2, t3);
    d = _mm_unpackhi_epi64(t2, t3);
}

// Four blocks (fewer at the end: the rest of the vectors is zero).
KORVEX_SM4_NI void crypt4(const Consts128& c, const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t n)
{
    __m128i v[4];
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = i < n ? _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)), load(kSwap32))
                     : _mm_setzero_si128();
    transpose(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 32; i += 4) {
        v[0] = _mm_xor_si128(
            v[0], roundT(c, _mm_xor_si128(_mm_xor_si128(v[1], v[2]), _mm_xor_si128(v[3], _mm_set1_epi32(int(rk[i]))))));
        v[1] = _mm_xor_si128(v[1], roundT(c, _mm_xor_si128(_mm_xor_si128(v[2], v[3]),
                                                           _mm_xor_si128(v[0], _mm_set1_epi32(int(rk[i + 1]))))));
        v[2] = _mm_xor_si128(v[2], roundT(c, _mm_xor_si128(_mm_xor_si128(v[3], v[0]),
                                                           _mm_xor_si128(v[1], _mm_set1_epi32(int(rk[i + 2]))))));
        v[3] = _mm_xor_si128(v[3], roundT(c, _mm_xor_si128(_mm_xor_si128(v[0], v[1]),
                                                           _mm_xor_si128(v[2], _mm_set1_epi32(int(rk[i + 3]))))));
    }
    transpose(v[3], v[2], v[1], v[0]);  // the output is X35 X34 X33 X32
    const __m128i order[4] = {v[3], v[2], v[1], v[0]};
    for (std::size_t i = 0; i < n; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), _mm_shuffle_epi8(order[i], load(kSwap32)));
}

// One block alone (CBC encryption, CBC-MAC: each block waits for the one
// before), where the time is the length of the chain of dependent
// instructions, shortened three ways:
// - Each word Xi is broadcast to all four 32-bit lanes: the four columns of
//   the AES state are then equal and AESENCLAST's ShiftRows moves nothing.
// - The words are kept as Yi = M(Xi), M the linear part of the S-box's input
//   map (Min x + cin = M x + cin, bytewise). As M is linear, the S-box input
//   Min(X1 ^ X2 ^ X3 ^ rk) + cin = Y1 ^ Y2 ^ Y3 ^ (M rk + cin) goes straight
//   into AESENCLAST.
// - What follows AESENCLAST, M(L(Mout z + cout)), is bytewise tables and byte
//   rotations: with B = Mout z + cout and C = B <<< 2,
//   M L(B) = P ^ (P <<< 24) ^ D ^ (D <<< 8) ^ (D <<< 16), P = M B, and
//   D = M C = U ^ (V <<< 8), U = M((B << 2) & ff), V = M(B >> 6) on each byte,
//   so P, U and V are three nibble lookups of z side by side.
// The tables are public constants, only the shuffles' indices are secret.
constexpr std::uint8_t affineIn(unsigned x)
{
    return static_cast<std::uint8_t>(kInLo[x & 15] ^ kInHi[x >> 4]);
}
constexpr std::uint8_t linearIn(unsigned x)
{
    return static_cast<std::uint8_t>(affineIn(x) ^ affineIn(0));
}
constexpr std::uint8_t affineOut(unsigned z)
{
    return static_cast<std::uint8_t>(kOutLo[z & 15] ^ kOutHi[z >> 4]);
}
constexpr std::uint8_t inverseLinearIn(unsigned v)
{
    for (unsigned u = 0; u < 256; ++u)
        if (linearIn(u) == v)
            return static_cast<std::uint8_t>(u);
    return 0;
}

// An affine byte map f as f(x) = lo[x & 15] ^ hi[x >> 4].
struct NibbleTables {
    std::uint8_t lo[16];
    std::uint8_t hi[16];
};

template <class F>
constexpr NibbleTables splitByNibble(F f)
{
    NibbleTables t{};
    for (unsigned i = 0; i < 16; ++i) {
        t.lo[i] = f(i);
        t.hi[i] = static_cast<std::uint8_t>(f(i << 4) ^ f(0));
    }
    return t;
}

alignas(16) constexpr NibbleTables kToDomain = splitByNibble([](unsigned x) { return linearIn(x); });
alignas(16) constexpr NibbleTables kFromDomain = splitByNibble([](unsigned y) { return inverseLinearIn(y); });
alignas(16) constexpr NibbleTables kTabP = splitByNibble([](unsigned z) { return linearIn(affineOut(z)); });
alignas(16) constexpr NibbleTables kTabU = splitByNibble([](unsigned z) {
    return linearIn(static_cast<std::uint8_t>(affineOut(z) << 2));
});
alignas(16) constexpr NibbleTables kTabV = splitByNibble([](unsigned z) { return linearIn(affineOut(z) >> 6); });
static_assert(linearIn(inverseLinearIn(0x5a)) == 0x5a && inverseLinearIn(linearIn(0xc3)) == 0xc3);

struct Consts1 {
    __m128i toLo, toHi, fromLo, fromHi, pLo, pHi, uLo, uHi, vLo, vHi, rot8, rot16, rot24, swap32, nibble;
};

KORVEX_SM4_NI Consts1 consts1()
{
    return {load(kToDomain.lo), load(kToDomain.hi), load(kFromDomain.lo), load(kFromDomain.hi), load(kTabP.lo),
            load(kTabP.hi),     load(kTabU.lo),     load(kTabU.hi),       load(kTabV.lo),       load(kTabV.hi),
            load(kRot8),        load(kRot16),       load(kRot24),         load(kSwap32),        _mm_set1_epi8(0x0f)};
}

KORVEX_SM4_NI inline __m128i lookup(__m128i lo, __m128i hi, __m128i xl, __m128i xh)
{
    return _mm_xor_si128(_mm_shuffle_epi8(lo, xl), _mm_shuffle_epi8(hi, xh));
}

KORVEX_SM4_NI inline __m128i lookup(const Consts1& c, __m128i lo, __m128i hi, __m128i x)
{
    return lookup(lo, hi, _mm_and_si128(x, c.nibble), _mm_and_si128(_mm_srli_epi16(x, 4), c.nibble));
}

// y0 ^ M T(X1 ^ X2 ^ X3 ^ rk) from the Yi and the round key M rk + cin.
KORVEX_SM4_NI inline __m128i round1(const Consts1& c, __m128i y0, __m128i y1, __m128i y2, __m128i y3, __m128i rk)
{
    const __m128i z =
        _mm_aesenclast_si128(_mm_xor_si128(_mm_xor_si128(_mm_xor_si128(y1, y2), rk), y3), _mm_setzero_si128());
    const __m128i zl = _mm_and_si128(z, c.nibble), zh = _mm_and_si128(_mm_srli_epi16(z, 4), c.nibble);
    const __m128i pv = lookup(c.pLo, c.pHi, zl, zh);
    const __m128i d =
        _mm_xor_si128(lookup(c.uLo, c.uHi, zl, zh), _mm_shuffle_epi8(lookup(c.vLo, c.vHi, zl, zh), c.rot8));
    const __m128i early = _mm_xor_si128(_mm_xor_si128(y0, pv), _mm_xor_si128(_mm_shuffle_epi8(pv, c.rot24), d));
    return _mm_xor_si128(early, _mm_xor_si128(_mm_shuffle_epi8(d, c.rot8), _mm_shuffle_epi8(d, c.rot16)));
}

// The block in `v` (bytes as loaded) through the 32 rounds.
KORVEX_SM4_NI inline __m128i crypt1(const Consts1& c, const __m128i* rk, __m128i v)
{
    v = lookup(c, c.toLo, c.toHi, _mm_shuffle_epi8(v, c.swap32));
    __m128i y0 = _mm_shuffle_epi32(v, 0x00), y1 = _mm_shuffle_epi32(v, 0x55);
    __m128i y2 = _mm_shuffle_epi32(v, 0xaa), y3 = _mm_shuffle_epi32(v, 0xff);
    for (int i = 0; i < 32; i += 4) {
        y0 = round1(c, y0, y1, y2, y3, rk[i]);
        y1 = round1(c, y1, y2, y3, y0, rk[i + 1]);
        y2 = round1(c, y2, y3, y0, y1, rk[i + 2]);
        y3 = round1(c, y3, y0, y1, y2, rk[i + 3]);
    }
    // The output is X35 X34 X33 X32: lane 0 from y3, 1 from y2, 2 from y1, 3 from y0.
    const __m128i hi = _mm_blend_epi16(y1, y0, 0xc0);  // lanes 2, 3
    const __m128i lo = _mm_blend_epi16(y3, y2, 0x0c);  // lanes 0, 1
    return _mm_shuffle_epi8(lookup(c, c.fromLo, c.fromHi, _mm_blend_epi16(lo, hi, 0xf0)), c.swap32);
}

// The round keys as M rk + cin, broadcast, once per call; wiped on the way
// out.
struct DomainKeys {
    KORVEX_SM4_NI DomainKeys(const Consts1& c, const std::uint32_t* rk)
    {
        const __m128i cin = _mm_set1_epi8(static_cast<char>(affineIn(0)));
        for (int i = 0; i < 32; ++i)
            k[i] = _mm_xor_si128(lookup(c, c.toLo, c.toHi, _mm_set1_epi32(static_cast<int>(rk[i]))), cin);
    }
    ~DomainKeys() { platform::secureWipe(k, sizeof k); }
    DomainKeys(const DomainKeys&) = delete;
    DomainKeys& operator=(const DomainKeys&) = delete;
    __m128i k[32];
};

// The 256-bit path: each 128-bit half is the path above (VPSHUFB and
// VAESENCLAST work per half), sixteen blocks per step in two sets of eight.
struct Consts256 {
    __m256i inLo, inHi, outLo, outHi, invShiftRows, rot8, rot16, rot24, swap32, nibble;
};

KORVEX_SM4_VAES inline __m256i bcast(const std::uint8_t* p)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

KORVEX_SM4_VAES inline __m256i sbox(const Consts256& c, __m256i x)
{
    __m256i y = _mm256_xor_si256(_mm256_shuffle_epi8(c.inLo, _mm256_and_si256(x, c.nibble)),
                                 _mm256_shuffle_epi8(c.inHi, _mm256_and_si256(_mm256_srli_epi16(x, 4), c.nibble)));
    y = _mm256_aesenclast_epi128(_mm256_shuffle_epi8(y, c.invShiftRows), _mm256_setzero_si256());
    return _mm256_xor_si256(_mm256_shuffle_epi8(c.outLo, _mm256_and_si256(y, c.nibble)),
                            _mm256_shuffle_epi8(c.outHi, _mm256_and_si256(_mm256_srli_epi16(y, 4), c.nibble)));
}

KORVEX_SM4_VAES inline __m256i roundT(const Consts256& c, __m256i a)
{
    const __m256i b = sbox(c, a);
    const __m256i t =
        _mm256_xor_si256(_mm256_xor_si256(b, _mm256_shuffle_epi8(b, c.rot8)), _mm256_shuffle_epi8(b, c.rot16));
    return _mm256_xor_si256(_mm256_xor_si256(b, _mm256_shuffle_epi8(b, c.rot24)),
                            _mm256_or_si256(_mm256_slli_epi32(t, 2), _mm256_srli_epi32(t, 30)));
}

KORVEX_SM4_VAES inline void transpose(__m256i& a, __m256i& b, __m256i& c, __m256i& d)
{
    const __m256i t0 = _mm256_unpacklo_epi32(a, b), t1 = _mm256_unpacklo_epi32(c, d);
    const __m256i t2 = _mm256_unpackhi_epi32(a, b), t3 = _mm256_unpackhi_epi32(c, d);
    a = _mm256_unpacklo_epi64(t0, t1);
    b = _mm256_unpackhi_epi64(t0, t1);
    c = _mm256_unpacklo_epi64(t2, t3);
    d = _mm256_unpackhi_epi64(t2, t3);
}

// Sixteen whole blocks: vector i of set s holds blocks 8s + 2i and 8s + 2i + 1
// (one per half), so each half transposes four blocks of its own.
KORVEX_SM4_VAES void crypt16(const Consts256& c, const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out)
{
    __m256i v[4], w[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * i)), c.swap32);
        w[i] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 128 + 32 * i)), c.swap32);
    }
    transpose(v[0], v[1], v[2], v[3]);
    transpose(w[0], w[1], w[2], w[3]);
    for (int i = 0; i < 32; ++i) {
        const int a = i & 3, b = (i + 1) & 3, d = (i + 2) & 3, e = (i + 3) & 3;
        const __m256i k = _mm256_set1_epi32(int(rk[i]));
        const __m256i tv = _mm256_xor_si256(_mm256_xor_si256(v[b], v[d]), _mm256_xor_si256(v[e], k));
        const __m256i tw = _mm256_xor_si256(_mm256_xor_si256(w[b], w[d]), _mm256_xor_si256(w[e], k));
        v[a] = _mm256_xor_si256(v[a], roundT(c, tv));
        w[a] = _mm256_xor_si256(w[a], roundT(c, tw));
    }
    transpose(v[3], v[2], v[1], v[0]);
    transpose(w[3], w[2], w[1], w[0]);
    for (int i = 0; i < 4; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), _mm256_shuffle_epi8(v[3 - i], c.swap32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 128 + 32 * i), _mm256_shuffle_epi8(w[3 - i], c.swap32));
    }
}

}  // namespace

KORVEX_SM4_NI std::uint32_t tauAesni(std::uint32_t a)
{
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sbox(consts128(), _mm_cvtsi32_si128(int(a)))));
}

KORVEX_SM4_NI void cryptAesni(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    if (blocks == 1) {
        const Consts1 c1 = consts1();
        const DomainKeys k(c1, rk);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         crypt1(c1, k.k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
        return;
    }
    const Consts128 c = consts128();
    for (std::size_t done = 0; done < blocks; done += 4)
        crypt4(c, rk, in + 16 * done, out + 16 * done, blocks - done < 4 ? blocks - done : 4);
}

KORVEX_SM4_NI void chainAesni(const std::uint32_t* rk, std::uint8_t* x, const std::uint8_t* in, std::uint8_t* out,
                              std::size_t blocks)
{
    const Consts1 c = consts1();
    const DomainKeys k(c, rk);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    for (std::size_t i = 0; i < blocks; ++i) {
        v = crypt1(c, k.k, _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i))));
        if (out != nullptr)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), v);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x), v);
}

KORVEX_SM4_VAES void cryptVaes(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const Consts256 c = {bcast(kInLo), bcast(kInHi),  bcast(kOutLo), bcast(kOutHi),  bcast(kInvShiftRows),
                         bcast(kRot8), bcast(kRot16), bcast(kRot24), bcast(kSwap32), _mm256_set1_epi8(0x0f)};
    std::size_t done = 0;
    for (; done + 16 <= blocks; done += 16)
        crypt16(c, rk, in + 16 * done, out + 16 * done);
    if (done < blocks)
        cryptAesni(rk, in + 16 * done, out + 16 * done, blocks - done);
}

}  // namespace korvex::sm4detail

#endif
