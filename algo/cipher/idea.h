// IDEA block cipher (X. Lai, J. Massey, 1991): 64-bit blocks, 128-bit key,
// eight rounds and an output transform, with the standard arithmetic.
//
// Word order: every 16-bit word of key, data and result is taken from its two
// bytes little-endian (byte 2i + 256 * byte 2i+1). The published cipher uses
// big-endian words, so published vectors hold once each byte pair is swapped
// on the way in and out.
#pragma once

#include <cstdint>

namespace korvex {

inline constexpr int kIdeaKeyBytes = 16;
inline constexpr int kIdeaBlockBytes = 8;
inline constexpr int kIdeaSubkeys = 52;  // six per round for eight rounds, four for the output transform

// Z1..Z52 from the 16-byte key: K1..K8 first, then each further group of
// eight from K1||...||K8 (K1 most significant) rotated left 25 bits more.
void ideaExpandKey(const std::uint8_t key[kIdeaKeyBytes], std::uint16_t z[kIdeaSubkeys]);

// Inverse under multiplication modulo 65537 (word 0 stands for 65536);
// 0 and 1 are their own inverses.
std::uint16_t ideaMulInv(std::uint16_t x);

// The decryption schedule of an encryption schedule.
void ideaInvertKey(const std::uint16_t ek[kIdeaSubkeys], std::uint16_t dk[kIdeaSubkeys]);

// Eight rounds and the output transform; encrypts or decrypts depending on the
// schedule given. `in` and `out` may be the same array.
void ideaCipherBlock(const std::uint16_t in[4], std::uint16_t out[4], const std::uint16_t z[kIdeaSubkeys]);

// ECB over `blocks` 8-byte blocks with the little-endian word rule. Every
// block is processed (a count of 0 does nothing); `input` and `output` hold
// 8 * blocks bytes and may be the same buffer.
void ideaEncrypt(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t key[kIdeaKeyBytes],
                 std::int32_t blocks);
void ideaDecrypt(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t key[kIdeaKeyBytes],
                 std::int32_t blocks);

}  // namespace korvex
