/*
 * Computes checksums over byte runs and builds transformed copies of them. Inputs are only read
 * and no state is kept between calls. Both run-wide bit reversals rest on the single-byte one, and
 * the pattern replacement stops as soon as its output limit would be passed.
 */
#include "algo/bytes/byte_tools.h"

#include <algorithm>

namespace korvex::bytes {

std::uint32_t sum32(std::span<const std::uint8_t> data)
{
    std::uint32_t s = 0;
    for (std::uint8_t b : data)
        s += b;
    return s;
}

std::uint8_t xor8(std::span<const std::uint8_t> data)
{
    std::uint8_t x = 0;
    for (std::uint8_t b : data)
        x ^= b;
    return x;
}

UbxChecksum ubxChecksum(std::span<const std::uint8_t> data)
{
    UbxChecksum ck;
    for (std::uint8_t b : data) {
        ck.ckA = static_cast<std::uint8_t>(ck.ckA + b);
        // ckB adds the ckA just updated, which makes it depend on byte order: 1, 2 gives ckA 3 and
        // ckB 1 + 3 = 4, while 2, 1 gives ckB 5.
        ck.ckB = static_cast<std::uint8_t>(ck.ckB + ck.ckA);
    }
    return ck;
}

std::uint8_t reverseBits(std::uint8_t value)
{
    std::uint8_t out = 0;
    for (int k = 0; k < 8; ++k)
        if (value & (1u << k))
            out = static_cast<std::uint8_t>(out | (0x80u >> k));
    return out;
}

std::vector<std::uint8_t> reverseBitString(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out(data.size());
    // Byte order and bit order both flip: 01 02 becomes 40 80.
    for (std::size_t i = 0; i < data.size(); ++i)
        out[i] = reverseBits(data[data.size() - 1 - i]);
    return out;
}

std::vector<std::uint8_t> reverseBitsEachByte(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out(data.size());
    std::transform(data.begin(), data.end(), out.begin(), reverseBits);
    return out;
}

std::vector<std::uint8_t> invertBytes(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> out(data.size());
    std::transform(data.begin(), data.end(), out.begin(), [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
    return out;
}

namespace {

bool matchesAt(std::span<const std::uint8_t> data, std::size_t pos, std::span<const std::uint8_t> pattern)
{
    // The subtraction needs pos <= data.size() or it would wrap; the scan loop's condition
    // guarantees that. The size test must come before std::equal, which would otherwise read past
    // the end.
    return !pattern.empty() && pattern.size() <= data.size() - pos &&
           std::equal(pattern.begin(), pattern.end(), data.begin() + static_cast<std::ptrdiff_t>(pos));
}

}  // namespace

std::optional<std::vector<std::uint8_t>>
replacePatterns(std::span<const std::uint8_t> data, std::span<const std::uint8_t> find1,
                std::span<const std::uint8_t> replace1, std::span<const std::uint8_t> find2,
                std::span<const std::uint8_t> replace2, std::size_t outputCapacity)
{
    std::vector<std::uint8_t> out;
    out.reserve(std::min(data.size(), outputCapacity));
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::span<const std::uint8_t> piece;
        // The first pattern wins even if the second is longer: with 01 and 01 02 as patterns, data
        // 01 02 matches the first, and 02 is then examined alone.
        if (matchesAt(data, pos, find1)) {
            piece = replace1;
            pos += find1.size();
        } else if (matchesAt(data, pos, find2)) {
            piece = replace2;
            pos += find2.size();
        } else {
            piece = data.subspan(pos, 1);
            pos += 1;
        }
        // out never grows past the capacity, so this subtraction cannot wrap. Testing before the
        // insert keeps that true.
        if (piece.size() > outputCapacity - out.size())
            return std::nullopt;
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

}  // namespace korvex::bytes
