// Table-driven CRC for widths 1..64 with eight tables ("slicing by 8": one
// table lookup per input byte, eight independent lookups per 64-bit word).
//
// Register forms (invariants of update()):
// - refin: the register is kept reflected in the low `width` bits and shifts
//   right; a byte enters at the low end. Widths below 8 work unchanged: after
//   eight shifts the byte's bits are gone and only table bits remain.
// - not refin: the register is kept aligned to the top of a 64-bit word and
//   shifts left; a byte enters at bits 63..56. The low 64-width bits stay 0.
// Both forms make one step for every width, so no width needs its own code.
//
// Folding with carry-less multiplication (x86-64 PCLMULQDQ, chosen at run
// time; Gopal et al., "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ Instruction", Intel, 2009): the data is a polynomial over GF(2)
// and only its remainder modulo P matters, so a 128-bit block V = H x^64 + L
// that stands D bits before the next one may be replaced by
// H (x^(D+64) mod P) + L (x^D mod P), a value below 64 + width <= 128 bits,
// added into that next block. Four blocks are folded 512 bits ahead at a
// time, the four lanes then into one, and the last block and the bytes after
// it go through the tables from a zero register. The register itself enters
// as the first bytes of the data (XOR), which is what a register is: the
// part of the data not yet reduced. With refin the blocks are loaded as
// stored (bit 0 of byte 0 the highest coefficient, so each 64-bit half is its
// polynomial reflected, and a product of two reflected halves comes out
// reflected and one place short: hence x^(D+63) and x^(D-1)); otherwise they
// are loaded byte-swapped, most significant byte first.
#include "algo/crc/crc_engine.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVEX_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace korvex::crc {
namespace {

std::uint64_t loadLittle(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = v << 8 | p[k];
    return v;
}

std::uint64_t loadBig(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v = v << 8 | p[k];
    return v;
}

// x^e mod P, P of degree `width` with the low coefficients `poly`.
std::uint64_t xPowerMod(std::uint64_t e, std::uint64_t poly, int width)
{
    const std::uint64_t mask = widthMask(width);
    auto timesX = [&](std::uint64_t a) {
        const bool top = (a >> (width - 1) & 1u) != 0;
        a = (a << 1) & mask;
        return top ? a ^ poly : a;
    };
    std::uint64_t r = 1;  // 1 mod P, for every width
    // Square and multiply, most significant exponent bit first.
    for (int bit = 63; bit >= 0; --bit) {
        std::uint64_t sq = 0;
        for (int k = width - 1; k >= 0; --k) {
            sq = timesX(sq);
            if (r >> k & 1u)
                sq ^= r;
        }
        r = sq;
        if (e >> bit & 1u)
            r = timesX(r);
    }
    return r;
}

#if KORVEX_CRC_CLMUL
bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return have;
}
#endif

}  // namespace

std::uint64_t reflect(std::uint64_t value, int width)
{
    // Reverse all 64 bits by swapping ever smaller halves, then drop the
    // bits that came from above the width.
    std::uint64_t v = value;
    v = (v >> 32) | (v << 32);
    v = (v >> 16 & 0x0000ffff0000ffffull) | (v & 0x0000ffff0000ffffull) << 16;
    v = (v >> 8 & 0x00ff00ff00ff00ffull) | (v & 0x00ff00ff00ff00ffull) << 8;
    v = (v >> 4 & 0x0f0f0f0f0f0f0f0full) | (v & 0x0f0f0f0f0f0f0f0full) << 4;
    v = (v >> 2 & 0x3333333333333333ull) | (v & 0x3333333333333333ull) << 2;
    v = (v >> 1 & 0x5555555555555555ull) | (v & 0x5555555555555555ull) << 1;
    return width <= 0 ? 0 : width >= 64 ? v : v >> (64 - width);
}

bool isValid(const Model& m)
{
    if (m.width < kMinWidth || m.width > kMaxWidth)
        return false;
    const std::uint64_t mask = widthMask(m.width);
    return (m.poly & ~mask) == 0 && (m.init & ~mask) == 0 && (m.xorout & ~mask) == 0;
}

std::uint64_t bitwiseCrc(const Model& m, const std::uint8_t* data, std::size_t n)
{
    const std::uint64_t top = std::uint64_t{1} << (m.width - 1);
    const std::uint64_t mask = widthMask(m.width);
    std::uint64_t reg = m.init & mask;
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 8; ++k) {
            const int bit = m.refin ? k : 7 - k;
            const bool in = (data[i] >> bit & 1u) != 0;
            const bool out = (reg & top) != 0;
            reg = (reg << 1) & mask;
            if (in != out)
                reg ^= m.poly & mask;
        }
    }
    if (m.refout)
        reg = reflect(reg, m.width);
    return (reg ^ m.xorout) & mask;
}

Engine::Engine(const Model& model) : model_(model)
{
    const int w = model_.width < kMinWidth ? kMinWidth : (model_.width > kMaxWidth ? kMaxWidth : model_.width);
    model_.width = w;
    const std::uint64_t mask = widthMask(w);
    model_.poly &= mask;
    model_.init &= mask;
    model_.xorout &= mask;

    auto& t0 = table_[0];
    if (model_.refin) {
        const std::uint64_t rpoly = reflect(model_.poly, w);
        for (std::uint64_t i = 0; i < 256; ++i) {
            std::uint64_t t = i;
            for (int k = 0; k < 8; ++k)
                t = (t & 1u) ? (t >> 1) ^ rpoly : t >> 1;
            t0[i] = t;
        }
        for (int k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                table_[k][i] = (table_[k - 1][i] >> 8) ^ t0[table_[k - 1][i] & 0xffu];
        start_ = reflect(model_.init, w);
    } else {
        const std::uint64_t apoly = model_.poly << (64 - w);
        for (std::uint64_t i = 0; i < 256; ++i) {
            std::uint64_t t = i << 56;
            for (int k = 0; k < 8; ++k)
                t = (t >> 63) ? (t << 1) ^ apoly : t << 1;
            t0[i] = t;
        }
        for (int k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                table_[k][i] = (table_[k - 1][i] << 8) ^ t0[table_[k - 1][i] >> 56];
        start_ = model_.init << (64 - w);
    }

#if KORVEX_CRC_CLMUL
    clmul_ = haveClmul();
#endif
    const auto constant = [&](std::uint64_t e) {
        return model_.refin ? reflect(xPowerMod(e - 1, model_.poly, w), 64) : xPowerMod(e, model_.poly, w);
    };
    // [0] multiplies the half that comes first in the data (H), [1] the other.
    fold512_[0] = constant(512 + 64);
    fold512_[1] = constant(512);
    fold128_[0] = constant(128 + 64);
    fold128_[1] = constant(128);
}

std::uint64_t Engine::updateReflected(std::uint64_t r, const std::uint8_t* p, std::size_t n) const
{
    const auto& t = table_;
    for (; n >= 8; n -= 8, p += 8) {
        r ^= loadLittle(p);
        r = t[7][r & 0xff] ^ t[6][r >> 8 & 0xff] ^ t[5][r >> 16 & 0xff] ^ t[4][r >> 24 & 0xff] ^ t[3][r >> 32 & 0xff] ^
            t[2][r >> 40 & 0xff] ^ t[1][r >> 48 & 0xff] ^ t[0][r >> 56];
    }
    for (; n > 0; --n, ++p)
        r = (r >> 8) ^ t[0][(r ^ *p) & 0xff];
    return r;
}

std::uint64_t Engine::updateNormal(std::uint64_t r, const std::uint8_t* p, std::size_t n) const
{
    const auto& t = table_;
    for (; n >= 8; n -= 8, p += 8) {
        r ^= loadBig(p);
        r = t[7][r >> 56] ^ t[6][r >> 48 & 0xff] ^ t[5][r >> 40 & 0xff] ^ t[4][r >> 32 & 0xff] ^ t[3][r >> 24 & 0xff] ^
            t[2][r >> 16 & 0xff] ^ t[1][r >> 8 & 0xff] ^ t[0][r & 0xff];
    }
    for (; n > 0; --n, ++p)
        r = (r << 8) ^ t[0][(r >> 56) ^ *p];
    return r;
}

#if KORVEX_CRC_CLMUL
namespace {

using Block = __m128i;

__attribute__((target("pclmul,ssse3"))) inline Block swapBytes(Block v)
{
    return _mm_shuffle_epi8(v, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// Reflected: H is the low half as loaded; otherwise the high half.
template <bool Reflected>
__attribute__((target("pclmul,ssse3"))) inline Block load(const std::uint8_t* p)
{
    const Block v = _mm_loadu_si128(reinterpret_cast<const Block*>(p));
    return Reflected ? v : swapBytes(v);
}

template <bool Reflected>
__attribute__((target("pclmul,ssse3"))) inline Block fold(Block v, Block k)
{
    // k holds the H constant in its low half, the L constant in its high half.
    if (Reflected)
        return _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x00), _mm_clmulepi64_si128(v, k, 0x11));
    return _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x01), _mm_clmulepi64_si128(v, k, 0x10));
}

template <bool Reflected>
__attribute__((target("pclmul,ssse3"))) void foldBlocks(std::uint64_t reg, const std::uint8_t*& p, std::size_t& n,
                                                        const std::uint64_t k512[2], const std::uint64_t k128[2],
                                                        std::uint8_t last[16])
{
    const Block c512 = _mm_set_epi64x(static_cast<long long>(k512[1]), static_cast<long long>(k512[0]));
    const Block c128 = _mm_set_epi64x(static_cast<long long>(k128[1]), static_cast<long long>(k128[0]));
    Block x0 = load<Reflected>(p);
    Block x1 = load<Reflected>(p + 16);
    Block x2 = load<Reflected>(p + 32);
    Block x3 = load<Reflected>(p + 48);
    // The register is the start of the data: low bytes for a reflected
    // register, the top 64 bits (most significant byte first) otherwise.
    x0 = _mm_xor_si128(x0, Reflected ? _mm_set_epi64x(0, static_cast<long long>(reg))
                                     : _mm_set_epi64x(static_cast<long long>(reg), 0));
    p += 64;
    n -= 64;
    for (; n >= 64; n -= 64, p += 64) {
        x0 = _mm_xor_si128(fold<Reflected>(x0, c512), load<Reflected>(p));
        x1 = _mm_xor_si128(fold<Reflected>(x1, c512), load<Reflected>(p + 16));
        x2 = _mm_xor_si128(fold<Reflected>(x2, c512), load<Reflected>(p + 32));
        x3 = _mm_xor_si128(fold<Reflected>(x3, c512), load<Reflected>(p + 48));
    }
    x1 = _mm_xor_si128(fold<Reflected>(x0, c128), x1);
    x2 = _mm_xor_si128(fold<Reflected>(x1, c128), x2);
    x3 = _mm_xor_si128(fold<Reflected>(x2, c128), x3);
    for (; n >= 16; n -= 16, p += 16)
        x3 = _mm_xor_si128(fold<Reflected>(x3, c128), load<Reflected>(p));
    _mm_storeu_si128(reinterpret_cast<Block*>(last), Reflected ? x3 : swapBytes(x3));
}

}  // namespace

std::uint64_t Engine::updateFolding(std::uint64_t reg, const std::uint8_t* p, std::size_t n) const
{
    std::uint8_t last[16];
    if (model_.refin) {
        foldBlocks<true>(reg, p, n, fold512_, fold128_, last);
        return updateReflected(updateReflected(0, last, 16), p, n);
    }
    foldBlocks<false>(reg, p, n, fold512_, fold128_, last);
    return updateNormal(updateNormal(0, last, 16), p, n);
}
#else
std::uint64_t Engine::updateFolding(std::uint64_t reg, const std::uint8_t* p, std::size_t n) const
{
    return updateWithTables(reg, p, n);
}
#endif

std::uint64_t Engine::updateWithTables(std::uint64_t reg, const std::uint8_t* data, std::size_t n) const
{
    if (n == 0)
        return reg;
    return model_.refin ? updateReflected(reg, data, n) : updateNormal(reg, data, n);
}

// Below this many bytes the tables are as fast as folding.
constexpr std::size_t kFoldingMinimum = 64;

std::uint64_t Engine::update(std::uint64_t reg, const std::uint8_t* data, std::size_t n) const
{
    if (clmul_ && n >= kFoldingMinimum)
        return updateFolding(reg, data, n);
    return updateWithTables(reg, data, n);
}

std::uint64_t Engine::finish(std::uint64_t reg) const
{
    const int w = model_.width;
    // A reflected register is already the refout form.
    std::uint64_t out = model_.refin ? reg : reg >> (64 - w);
    if (model_.refin != model_.refout)
        out = reflect(out, w);
    return (out ^ model_.xorout) & widthMask(w);
}

std::uint64_t compute(const Model& model, const std::uint8_t* data, std::size_t n)
{
    const Engine e(model);
    return e.compute(data, n);
}

}  // namespace korvex::crc
