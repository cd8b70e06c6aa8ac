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
#include "crc/crc_engine.h"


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

}  // namespace

std::uint64_t reflect(std::uint64_t value, int width)
{
    std::uint64_t out = 0;
    for (int k = 0; k < width; ++k) {
        out = out << 1 | (value & 1u);
        value >>= 1;
    }
    return out;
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
}

std::uint64_t Engine::updateReflected(std::uint64_t r, const std::uint8_t* p, std::size_t n) const
{
    const auto& t = table_;
    for (; n >= 8; n -= 8, p += 8) {
        r ^= loadLittle(p);
        r = t[7][r & 0xff] ^ t[6][r >> 8 & 0xff] ^ t[5][r >> 16 & 0xff] ^ t[4][r >> 24 & 0xff] ^
            t[3][r >> 32 & 0xff] ^ t[2][r >> 40 & 0xff] ^ t[1][r >> 48 & 0xff] ^ t[0][r >> 56];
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
        r = t[7][r >> 56] ^ t[6][r >> 48 & 0xff] ^ t[5][r >> 40 & 0xff] ^ t[4][r >> 32 & 0xff] ^
            t[3][r >> 24 & 0xff] ^ t[2][r >> 16 & 0xff] ^ t[1][r >> 8 & 0xff] ^ t[0][r & 0xff];
    }
    for (; n > 0; --n, ++p)
        r = (r << 8) ^ t[0][(r >> 56) ^ *p];
    return r;
}

std::uint64_t Engine::update(std::uint64_t reg, const std::uint8_t* data, std::size_t n) const
{
    if (n == 0)
        return reg;
    return model_.refin ? updateReflected(reg, data, n) : updateNormal(reg, data, n);
}

std::uint64_t Engine::finish(std::uint64_t reg) const
{
    const int w = model_.width;
    // Canonical register (most significant bit first, low `width` bits).
    const std::uint64_t canonical = model_.refin ? reflect(reg, w) : reg >> (64 - w);
    const std::uint64_t out = model_.refout ? reflect(canonical, w) : canonical;
    return (out ^ model_.xorout) & widthMask(w);
}

std::uint64_t compute(const Model& model, const std::uint8_t* data, std::size_t n)
{
    const Engine e(model);
    return e.compute(data, n);
}

}  // namespace korvex::crc
