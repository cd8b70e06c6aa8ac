// PKCS#1 v1.5 block formatting (RFC 2313 8.1 and 9.4; RFC 8017 7.2 and 9.2):
//   00 || BT || PS || 00 || D, with BT 01 (PS of FF bytes) or 02 (PS of
// non-zero random bytes).
//
// The type-2 padding string comes from the secure generator, as RFC 8017
// 7.2.1 requires: with a fixed or data-derived PS, equal messages would give
// equal ciphertexts and a short message could be found by encrypting every
// candidate under the public key.
#pragma once

#include <cstdint>

namespace korvex {

inline constexpr int kPkcs1Overhead = 11;  // 00 BT, at least 8 PS bytes, 00

enum class Pkcs1Status {
    Ok,
    InvalidBlockType,  // block type not 1 or 2
    MessageTooLong,    // length + 11 > k
    BufferTooSmall,    // room below k: outLength is set to k, nothing written
    NoRandom,          // the secure generator failed: the k bytes of `out` are zeroed, no block formed
};

// Encodes `length` message bytes into a block of k = ceil(modulusBits / 8)
// bytes. On entry outLength is the room in `out`; on success it becomes k.
Pkcs1Status pkcs1V15Encode(const std::uint8_t* message, std::int32_t length, int blockType, std::int32_t modulusBits,
                           std::uint8_t* out, std::int32_t& outLength);

// Decodes a k-byte block of type 1 or 2 (chosen by its second byte). On
// success the message is block[messageOffset .. k). Type 1 needs no minimum
// of FF bytes and may carry an empty message; type 2 needs at least 8 padding
// bytes and a non-empty message.
bool pkcs1V15Decode(const std::uint8_t* block, std::int32_t k, std::int32_t& messageOffset);

}  // namespace korvex
