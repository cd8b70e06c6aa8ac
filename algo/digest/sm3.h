// SM3 cryptographic hash (GB/T 32905-2016, GM/T 0004-2012) and the key
// derivation function that SM2 builds on it (GB/T 32918.4, GM/T 0003.4).
//
// Three forms: the one-shot sm3Digest, a streaming state (sm3Start /
// sm3Feed / sm3Finish) with which SM2 hashes x2 || M || y2 without joining
// the pieces, and sm3DeriveKey. Nothing allocates; states live on the stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

inline constexpr std::size_t kSm3DigestSize = 32;
inline constexpr std::size_t kSm3BlockSize = 64;
// sm3DeriveKey takes Z = x2 || y2, two 32-byte coordinates.
inline constexpr std::size_t kSm3KdfInputSize = 64;

struct Sm3State {
    std::uint32_t v[8];       // chaining value; the digest after the last block
    std::uint64_t bitCount;   // message bits already compressed
    std::uint32_t fillCount;  // bytes waiting in `block`, 0..63
    std::uint8_t block[kSm3BlockSize];
};

// V = IV, both counts zero.
void sm3Start(Sm3State& state);
// Appends one byte; a full block is compressed at once.
void sm3Feed(Sm3State& state, std::uint8_t byte);
// Same as feeding the bytes one by one (whole blocks are compressed straight
// from `data`).
void sm3Feed(Sm3State& state, const std::uint8_t* data, std::size_t length);
// Pads (0x80, zeros, 64-bit big-endian bit length), compresses the last
// block(s) and writes the 32-byte digest. The state is wiped afterwards.
void sm3Finish(Sm3State& state, std::uint8_t* digest);

// The digest of `length` bytes (length >= 0) into 32 bytes.
void sm3Digest(const std::uint8_t* data, std::int32_t length, std::uint8_t* digest);

// KDF(Z, klen): block i (0-based) is SM3(z || ct) with ct = i + 1 as a 32-bit
// big-endian counter; the last block is cut to what klen leaves. klen 0
// writes nothing. `z` is 64 bytes, `out` receives klen bytes.
void sm3DeriveKey(const std::uint8_t* z, std::uint16_t klen, std::uint8_t* out);
// The same KDF over a Z of any length (SM2 key agreement: xU || yU || ZA || ZB).
void sm3DeriveKey(const std::uint8_t* z, std::size_t zLength, std::uint8_t* out, std::size_t klen);

}  // namespace korvex
