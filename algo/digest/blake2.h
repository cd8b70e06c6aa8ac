// BLAKE2b and BLAKE2s (RFC 7693): any digest length (1..64 bytes for
// BLAKE2b, 1..32 for BLAKE2s), with an optional key of up to the same
// length. Only additions, XORs and rotations of words: constant time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvex {

inline constexpr std::size_t kBlake2bMaxBytes = 64;
inline constexpr std::size_t kBlake2sMaxBytes = 32;

struct Blake2bState {
    std::uint64_t h[8];
    std::uint64_t t[2];  // bytes compressed so far, 128 bits
    std::uint8_t buffer[128];
    std::size_t used;
    std::size_t outBytes;
};

struct Blake2sState {
    std::uint32_t h[8];
    std::uint32_t t[2];
    std::uint8_t buffer[64];
    std::size_t used;
    std::size_t outBytes;
};

// False, nothing started, for a digest length or key length out of range.
bool blake2bStart(Blake2bState& s, std::size_t outBytes, const std::uint8_t* key = nullptr, std::size_t keyBytes = 0);
void blake2bFeed(Blake2bState& s, const std::uint8_t* data, std::size_t length);
void blake2bFinish(Blake2bState& s, std::uint8_t* out);  // s.outBytes bytes

bool blake2sStart(Blake2sState& s, std::size_t outBytes, const std::uint8_t* key = nullptr, std::size_t keyBytes = 0);
void blake2sFeed(Blake2sState& s, const std::uint8_t* data, std::size_t length);
void blake2sFinish(Blake2sState& s, std::uint8_t* out);

// One-shot; empty for lengths out of range.
std::vector<std::uint8_t> blake2b(std::span<const std::uint8_t> data, std::size_t outBytes = kBlake2bMaxBytes,
                                  std::span<const std::uint8_t> key = {});
std::vector<std::uint8_t> blake2s(std::span<const std::uint8_t> data, std::size_t outBytes = kBlake2sMaxBytes,
                                  std::span<const std::uint8_t> key = {});

}  // namespace korvex
