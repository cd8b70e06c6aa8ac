// Base64 over byte buffers (RFC 4648, section 4): the standard alphabet,
// "=" padding, no line breaks and no white space.
#pragma once

#include <cstdint>

namespace korvex {

// Status of base64Encode when `out` cannot hold the text and its terminator.
inline constexpr int kBase64BufferTooSmall = -16;

// Encodes n bytes. On entry `length` is the capacity of `out` in bytes.
//  - n == 0: returns 0, writes nothing, leaves `length` as it was.
//  - capacity below 4*ceil(n/3) + 1: returns kBase64BufferTooSmall, writes
//    nothing, sets `length` to the capacity needed (4*ceil(n/3) + 1).
//  - otherwise: writes the 4*ceil(n/3) characters and a 0 byte, sets `length`
//    to the number of characters and returns 0.
int base64Encode(const std::uint8_t* data, std::int32_t n, std::uint8_t* out, std::int32_t& length);

// Decodes L characters (no terminator needed). Returns true on failure:
// L below 4 or not a multiple of 4, with outLength 0 and nothing written.
// Otherwise outLength becomes 3*L/4 less one per trailing "=" (at most two),
// and the bytes are written. The mapping is lenient: every character outside
// the alphabet, "=" included, counts as the value 0, and the last group is
// written whole, so `out` must hold 3*L/4 bytes even when outLength is less.
bool base64Decode(const std::uint8_t* text, std::int32_t L, std::uint8_t* out, std::int32_t& outLength);

// Bytes needed by base64Decode's output buffer for L characters (3*L/4).
inline constexpr std::int64_t base64DecodeBufferSize(std::int32_t L)
{
    return L < 0 ? 0 : 3 * static_cast<std::int64_t>(L) / 4;
}

}  // namespace korvex
