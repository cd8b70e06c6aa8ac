// Byte-run checks and transforms behind the byte-tool items, as pure
// functions: sum, XOR, the u-blox UBX checksum, bit reversal and the
// two-pair byte-pattern replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvex::bytes {

// Sum of the unsigned byte values, modulo 2^32.
std::uint32_t sum32(std::span<const std::uint8_t> data);

// XOR of all bytes (0 for none).
std::uint8_t xor8(std::span<const std::uint8_t> data);

// UBX checksum (u-blox receiver protocol description): an 8-bit Fletcher
// sum over every byte given -- class, id, length and payload of a frame.
struct UbxChecksum {
    std::uint8_t ckA = 0;
    std::uint8_t ckB = 0;
};
UbxChecksum ubxChecksum(std::span<const std::uint8_t> data);

// Bit k to bit 7-k.
std::uint8_t reverseBits(std::uint8_t value);

// The whole run read backwards bit by bit: byte i is the bit reversal of
// input byte n-1-i.
std::vector<std::uint8_t> reverseBitString(std::span<const std::uint8_t> data);

// Each byte bit-reversed in place of itself.
std::vector<std::uint8_t> reverseBitsEachByte(std::span<const std::uint8_t> data);

// Each byte inverted.
std::vector<std::uint8_t> invertBytes(std::span<const std::uint8_t> data);

// One left-to-right scan: where the data at the current position begins with
// all of `find1` (tried first) or `find2`, the matching replacement is
// emitted and the scan continues behind the match; otherwise the byte is
// copied. An empty find pattern never matches; replacements are not scanned
// again. Returns nothing when the output would exceed `outputCapacity`.
std::optional<std::vector<std::uint8_t>>
replacePatterns(std::span<const std::uint8_t> data, std::span<const std::uint8_t> find1,
                std::span<const std::uint8_t> replace1, std::span<const std::uint8_t> find2,
                std::span<const std::uint8_t> replace2, std::size_t outputCapacity);

}  // namespace korvex::bytes
