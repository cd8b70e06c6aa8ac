// The authenticated modes over a 16-byte block cipher, written once for AES
// and SM4 (any BlockCipher): CMAC (NIST SP 800-38B, RFC 4493), GCM (NIST
// SP 800-38D) and CCM (NIST SP 800-38C).
//
// Decryption checks the tag before anything of the plaintext is kept: GCM
// verifies over the ciphertext and decrypts only on a match; CCM has to
// decrypt to compute its tag and wipes the plaintext on a mismatch. Both
// compare tags in constant time.
//
// Each mode can fill a trace with its intermediate blocks (for the items'
// listings); a null trace costs nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {

using Block16 = std::array<std::uint8_t, 16>;
// Blocks that come from the key: each one wipes itself, and a list of them
// wipes every block of memory it gives back as it grows.
using SecretBlock16 = platform::Secret<Block16>;
using SecretBlocks16 = std::vector<Block16, platform::WipingAllocator<Block16>>;

// ---- CMAC -----------------------------------------------------------------

struct CmacTrace {
    SecretBlock16 l;   // E(K, 0^128)
    SecretBlock16 k1;  // the subkeys of SP 800-38B, 6.1
    SecretBlock16 k2;
    SecretBlock16 last;  // the last block after padding and the XOR with K1 or K2
};

// The 16-byte CMAC of `length` bytes (0 allowed).
void cmac(const BlockCipher& cipher, const std::uint8_t* message, std::size_t length, std::uint8_t* mac,
          CmacTrace* trace = nullptr);

// Constant-time equality of two byte strings of the same length.
bool equalConstantTime(const std::uint8_t* a, const std::uint8_t* b, std::size_t length);

// ---- GCM ------------------------------------------------------------------

inline constexpr std::size_t kGcmMinTagBytes = 4;
inline constexpr std::size_t kGcmMaxTagBytes = 16;

struct GcmTrace {
    SecretBlock16 h;       // the hash subkey E(K, 0^128)
    Block16 j0{};          // the pre-counter block
    SecretBlocks16 ghash;  // the GHASH accumulator after each block of A, C and the length block
    SecretBlock16 s;       // GHASH(H, A, C)
    SecretBlock16 t;       // E(K, J0) xor S, before truncation
};

// SP 800-38D, 7.1: encrypts `length` bytes in place and writes a tag of
// `tagBytes` (4..16) bytes. An IV of 12 bytes gives J0 = IV || 0^31 || 1,
// any other non-empty length J0 = GHASH of the padded IV and its length.
// False, nothing written, for an empty IV or a tag length out of range.
bool gcmEncrypt(const BlockCipher& cipher, const std::uint8_t* iv, std::size_t ivBytes, const std::uint8_t* aad,
                std::size_t aadBytes, std::uint8_t* data, std::size_t length, std::uint8_t* tag, std::size_t tagBytes,
                GcmTrace* trace = nullptr);

// SP 800-38D, 7.2: checks the tag over the ciphertext in constant time and
// only then decrypts in place. False, the data left as it was, on a mismatch
// or an unusable IV or tag length.
bool gcmDecrypt(const BlockCipher& cipher, const std::uint8_t* iv, std::size_t ivBytes, const std::uint8_t* aad,
                std::size_t aadBytes, std::uint8_t* data, std::size_t length, const std::uint8_t* tag,
                std::size_t tagBytes, GcmTrace* trace = nullptr);

// ---- CCM ------------------------------------------------------------------

inline constexpr std::size_t kCcmMinNonceBytes = 7;
inline constexpr std::size_t kCcmMaxNonceBytes = 13;

// A CCM tag length: 4, 6, 8, 10, 12, 14 or 16 (SP 800-38C, A.1).
constexpr bool ccmTagBytesValid(std::size_t t)
{
    return t >= 4 && t <= 16 && t % 2 == 0;
}

struct CcmTrace {
    Block16 b0{};                    // the first formatted block (flags, nonce, Q)
    std::vector<Block16> aadBlocks;  // the associated data with its length encoding, padded
    SecretBlocks16 chain;            // the CBC-MAC chain Y0, Y1, ... (one per formatted block)
    std::vector<Block16> counters;   // Ctr0, Ctr1, ... (Ctr0 gives the tag's mask)
};

// Why a CCM call was refused.
enum class CcmStatus { Ok, BadNonceLength, BadTagLength, PayloadTooLong, TagMismatch };

// SP 800-38C, 6.1: encrypts `length` bytes in place and writes the tag.
CcmStatus ccmEncrypt(const BlockCipher& cipher, const std::uint8_t* nonce, std::size_t nonceBytes,
                     const std::uint8_t* aad, std::size_t aadBytes, std::uint8_t* data, std::size_t length,
                     std::uint8_t* tag, std::size_t tagBytes, CcmTrace* trace = nullptr);

// SP 800-38C, 6.2: decrypts in place and checks the tag in constant time; on
// a mismatch the plaintext is wiped (the buffer is left all zero) and the
// trace, if any, is emptied.
CcmStatus ccmDecrypt(const BlockCipher& cipher, const std::uint8_t* nonce, std::size_t nonceBytes,
                     const std::uint8_t* aad, std::size_t aadBytes, std::uint8_t* data, std::size_t length,
                     const std::uint8_t* tag, std::size_t tagBytes, CcmTrace* trace = nullptr);

}  // namespace korvex
