// The SHA-256 compression function (FIPS 180-4, 6.2.2) on its own, for the
// PBKDF2 iterations, where the two compressions per iteration are all the
// work, and a one-shot SHA-256 over it for the SHA256 item: with the x86 SHA
// extensions when the processor has them (platform::cpuFeatures()), else in
// portable C. The streaming SHA-256 is the registry's (digest.h), on EVP,
// which uses the same extensions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

inline constexpr std::uint32_t kSha256InitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// state = state + the 64 rounds over one 64-byte block.
void sha256Compress(std::uint32_t state[8], const std::uint8_t* block);

// state = state + the rounds over `count` consecutive 64-byte blocks.
void sha256Blocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);

// SHA-256 of `length` bytes into 32 bytes at `digest`.
void sha256Digest(const std::uint8_t* data, std::size_t length, std::uint8_t* digest);

// The portable path alone (for comparing the two in tests).
void sha256CompressPortable(std::uint32_t state[8], const std::uint8_t* block);

}  // namespace korvex
