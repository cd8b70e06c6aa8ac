// Our own SHA-1 (FIPS 180-4) and HMAC-SHA1 (RFC 2104) over it, with the x86
// SHA extensions when the processor has them (platform::cpuFeatures()), else
// in portable C. The SHA1 and HMAC_SHA1 items run on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

inline constexpr std::size_t kSha1DigestSize = 20;
inline constexpr std::size_t kSha1BlockSize = 64;

// Room sha1InPlace needs: the smallest multiple of 64 that is at least
// length + 9 (0x80, then the 64-bit bit length).
constexpr std::size_t sha1PaddedSize(std::size_t length)
{
    return (length + 9 + kSha1BlockSize - 1) / kSha1BlockSize * kSha1BlockSize;
}

// SHA-1 of the first `length` bytes of `buffer`, padding written into
// `buffer` itself (0x80 at `length`, zeros, the bit length big-endian in the
// last 8 bytes of the last block). `buffer` must hold sha1PaddedSize(length)
// bytes. A negative length counts as 0.
void sha1InPlace(std::uint8_t* buffer, std::int32_t length, std::uint8_t* digest);

// SHA-1 of `length` bytes into 20 bytes at `digest`; `data` is only read.
void sha1Digest(const std::uint8_t* data, std::size_t length, std::uint8_t* digest);

// HMAC-SHA1, RFC 2104: K0 is the key as is when it is 64 bytes, the key and
// zeros when shorter, SHA-1(key) and zeros when longer. The inner hash runs
// over K0^ipad and the message block by block, so any message length works;
// neither the key nor the message is written. Negative lengths count as 0.
void hmacSha1(const std::uint8_t* key, std::int32_t keyLength, const std::uint8_t* message, std::int32_t messageLength,
              std::uint8_t* digest);

}  // namespace korvex
