// An independent CRC for the tests: the parametrised model (width, poly,
// init, reflected input/output, xorout), computed one bit at a time with no
// table, straight from the definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvex::test {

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

inline std::uint64_t reflect(std::uint64_t value, int width)
{
    std::uint64_t out = 0;
    for (int k = 0; k < width; ++k)
        if (value >> k & 1u)
            out |= std::uint64_t{1} << (width - 1 - k);
    return out;
}

inline std::uint64_t referenceCrc(const CrcModel& m, const std::uint8_t* data, std::size_t n)
{
    const std::uint64_t top = std::uint64_t{1} << (m.width - 1);
    const std::uint64_t mask = (top << 1) - 1;
    std::uint64_t reg = m.init & mask;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t byte = m.refin ? reflect(data[i], 8) : data[i];
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = (byte >> bit & 1u) != 0;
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

}  // namespace korvex::test
