// An independent CRC for the tests, straight from the definition: the
// parametrised model (width, poly, init, reflected input/output, xorout)
// computed one bit at a time, no table, in a 128-bit register so that it also
// covers the catalogue's rows wider than 64 bits. Wide values are given as hex
// text, as the catalogue prints them; CrcModel is the same model in 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvex::test {

using Wide = unsigned __int128;

inline Wide wideHex(std::string_view text)
{
    Wide v = 0;
    for (char c : text)
        v = v << 4 | static_cast<Wide>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return v;
}

inline Wide wideMask(int width)
{
    return width >= 128 ? ~Wide{0} : (Wide{1} << width) - 1;
}

inline Wide wideReflect(Wide value, int width)
{
    Wide out = 0;
    for (int k = 0; k < width; ++k)
        if (value >> k & 1u)
            out |= Wide{1} << (width - 1 - k);
    return out;
}

struct WideModel {
    int width;
    Wide poly, init;
    bool refin, refout;
    Wide xorout;
};

// Shifts one bit into the register, most significant bit first.
inline Wide wideStep(const WideModel& m, Wide reg, bool in)
{
    const bool out = (reg >> (m.width - 1) & 1u) != 0;
    reg = (reg << 1) & wideMask(m.width);
    return in != out ? reg ^ m.poly : reg;
}

inline Wide wideCrc(const WideModel& m, const std::uint8_t* data, std::size_t n)
{
    Wide reg = m.init & wideMask(m.width);
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 8; ++k)
            reg = wideStep(m, reg, (data[i] >> (m.refin ? k : 7 - k) & 1u) != 0);
    if (m.refout)
        reg = wideReflect(reg, m.width);
    return reg ^ m.xorout;
}

// The register after an error-free codeword, before xorout: the register
// started from the (unreflected) xorout and fed `width` zero bits, reflected
// as the output is.
inline Wide wideResidue(const WideModel& m)
{
    Wide reg = m.refout ? wideReflect(m.xorout, m.width) : m.xorout;
    for (int k = 0; k < m.width; ++k)
        reg = wideStep(m, reg, false);
    return m.refout ? wideReflect(reg, m.width) : reg;
}

// A model of at most 64 bits, with its published check value when it has one.
struct CrcModel {
    std::string name;
    int width = 0;
    std::uint64_t poly = 0;
    std::uint64_t init = 0;
    bool refin = false;
    bool refout = false;
    std::uint64_t xorout = 0;
    std::uint64_t check = 0;
};

inline std::uint64_t referenceCrc(const CrcModel& m, const std::uint8_t* data, std::size_t n)
{
    const Wide mask = wideMask(m.width);
    const WideModel w{m.width, m.poly & mask, m.init & mask, m.refin, m.refout, m.xorout & mask};
    return static_cast<std::uint64_t>(wideCrc(w, data, n) & mask);
}

}  // namespace korvex::test
