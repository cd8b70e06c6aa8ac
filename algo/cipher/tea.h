// The TEA family (D. Wheeler, R. Needham): TEA (1994), XTEA (1997) and the
// corrected Block TEA, XXTEA (1998). All words are big-endian: the first byte
// of each group of four is the most significant; the 16-byte key is the four
// words k[0..3] in the same way.
#pragma once

#include <cstdint>

namespace korvex {

inline constexpr int kTeaKeyBytes = 16;
inline constexpr int kTeaBlockBytes = 8;
inline constexpr std::uint32_t kTeaDelta = 0x9E3779B9u;

// ECB over ceil(length / 8) blocks of 8 bytes, 32 cycles each. Exactly
// `length` bytes are read from `input` and written to `output`: when the
// length is not a multiple of 8, the last block is completed with zero bytes
// and only its first length % 8 result bytes are kept. A length of 0 (or
// less) does nothing. `input` and `output` may be the same buffer.
void teaEncrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                const std::uint8_t key[kTeaKeyBytes]);
void teaDecrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                const std::uint8_t key[kTeaKeyBytes]);
void xteaEncrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                 const std::uint8_t key[kTeaKeyBytes]);
void xteaDecrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                 const std::uint8_t key[kTeaKeyBytes]);
// Each 8-byte block is one XXTEA block of two words (32 cycles).
void xxteaEncrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                  const std::uint8_t key[kTeaKeyBytes]);
void xxteaDecrypt(const std::uint8_t* input, std::int32_t length, std::uint8_t* output,
                  const std::uint8_t key[kTeaKeyBytes]);

// XXTEA over the whole buffer as one block of n = length / 4 words, in place,
// with 6 + 52 / n cycles. Bytes past the last whole word are left alone; a
// length below 4 does nothing. For n = 1 the decryption is not the inverse of
// the encryption (the single word is its own neighbour in both directions).
void bteaEncrypt(std::uint8_t* buffer, std::int32_t length, const std::uint8_t key[kTeaKeyBytes]);
void bteaDecrypt(std::uint8_t* buffer, std::int32_t length, const std::uint8_t key[kTeaKeyBytes]);

}  // namespace korvex
