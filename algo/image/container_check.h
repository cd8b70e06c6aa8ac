// What the readers of the bootloader containers (the MCUboot image, the
// ESP-IDF app image) find in a file: its structure as lines for image-info,
// and the faults, each with the file offset it was found at.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvex::image {

struct ContainerCheck {
    std::vector<std::string> lines;   // the structure, as shown above the memory map
    std::vector<std::string> errors;  // a bad structure or a stored value that does not match
    std::vector<std::string> notes;   // what is allowed but worth a look
};

// Structure lines kept per area; the rest are counted in one line.
inline constexpr std::size_t kMaxContainerLines = 100;

namespace container_internal {

inline std::uint32_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Lower-case hex of n bytes; past `maxBytes`, the first ones and "...".
inline std::string hexBytes(const std::uint8_t* p, std::size_t n, std::size_t maxBytes = 64)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    const std::size_t shown = n > maxBytes ? maxBytes : n;
    s.reserve(2 * shown + 3);
    for (std::size_t i = 0; i < shown; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    if (shown < n)
        s += "...";
    return s;
}

inline std::string offsetText(std::uint64_t off)
{
    char b[32];
    std::snprintf(b, sizeof b, "0x%08" PRIX64, off);
    return b;
}

}  // namespace container_internal
}  // namespace korvex::image
