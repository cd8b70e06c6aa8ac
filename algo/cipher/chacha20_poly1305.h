// ChaCha20, Poly1305 and their AEAD construction as RFC 8439 defines them
// (sections 2.3 to 2.8): a 256-bit key, a 96-bit nonce, a 32-bit block
// counter, and a 16-byte tag over the padded associated data, the padded
// ciphertext and their two lengths.
//
// ChaCha20 only adds, rotates and XORs 32-bit words, and Poly1305 is
// computed with full-width multiplications and a final subtraction by mask:
// no branch and no address depends on the key, the data or the tag. Where the
// processor has AVX2, ChaCha20 runs eight blocks at once (chosen at run time;
// the bytes are the same). Decryption compares the tag in constant time and
// applies the key stream through a mask of the verdict, so no branch is
// taken on it and a wrong tag leaves the data as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvex {

inline constexpr std::size_t kChaChaKeyBytes = 32;
inline constexpr std::size_t kChaChaNonceBytes = 12;
inline constexpr std::size_t kPoly1305TagBytes = 16;
// RFC 8439, 2.8: the 32-bit counter starts at 1 for the payload, so at most
// 2^32 - 1 blocks of 64 bytes.
inline constexpr std::uint64_t kChaChaPolyMaxBytes = 274877906880ull;

// ChaCha20's block function (2.3): 64 bytes of key stream.
void chacha20Block(const std::uint8_t key[32], std::uint32_t counter, const std::uint8_t nonce[12],
                   std::uint8_t out[64]);

// ChaCha20 encryption (2.4): out = in XOR the key stream from block
// `counter` on; `out` may be `in`. The caller keeps the length within the
// counter's range.
void chacha20Xor(const std::uint8_t key[32], std::uint32_t counter, const std::uint8_t nonce[12],
                 const std::uint8_t* in, std::uint8_t* out, std::size_t length);

// Poly1305 (2.5) with a 32-byte one-time key r || s.
void poly1305(const std::uint8_t key[32], const std::uint8_t* message, std::size_t length, std::uint8_t tag[16]);

using Poly1305Block = std::array<std::uint8_t, 16>;
// The accumulator h, fully reduced mod 2^130 - 5, 17 bytes little-endian.
using Poly1305Accumulator = std::array<std::uint8_t, 17>;

struct ChaChaPolyTrace {
    std::array<std::uint8_t, 32> polyKey{};         // the one-time key, block 0 of the key stream (2.6)
    std::vector<Poly1305Block> blocks;              // the padded AAD, the padded ciphertext, the lengths
    std::vector<Poly1305Accumulator> accumulators;  // h after each of those blocks
};

// 2.8: encrypts `length` bytes in place and writes the 16-byte tag. False,
// nothing written, for a payload over kChaChaPolyMaxBytes.
bool chacha20Poly1305Encrypt(const std::uint8_t key[32], const std::uint8_t nonce[12], const std::uint8_t* aad,
                             std::size_t aadBytes, std::uint8_t* data, std::size_t length, std::uint8_t tag[16],
                             ChaChaPolyTrace* trace = nullptr);

// Computes the tag over the ciphertext, compares it in constant time, and
// decrypts in place only on a match (the key stream masked out otherwise).
// False, the data left as it was, on a mismatch (or a payload over
// kChaChaPolyMaxBytes); the trace, if any, is then emptied but for the key.
bool chacha20Poly1305Decrypt(const std::uint8_t key[32], const std::uint8_t nonce[12], const std::uint8_t* aad,
                             std::size_t aadBytes, std::uint8_t* data, std::size_t length, const std::uint8_t tag[16],
                             ChaChaPolyTrace* trace = nullptr);

}  // namespace korvex
