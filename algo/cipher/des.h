// DES (FIPS 46-3) and two-key triple DES (EDE with K1, K2, K1; NIST SP 800-67),
// in constant time (no table indexed by key or data), in ECB over whole 8-byte blocks.
//
// Block byte order is that of FIPS 46-3: bytes 0..3 are the left half and
// bytes 4..7 the right half, each big-endian (bit 1 is the top bit of byte 0).
// The eight parity bits of a key are ignored; there is no weak-key check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex {

inline constexpr int kDesBlockBytes = 8;
inline constexpr int kDesKeyBytes = 8;
inline constexpr int kDes3KeyBytes = 16;

enum class DesDirection { Encrypt, Decrypt };

// A key schedule ready for the rounds: 16 round keys of 48 bits, each kept
// as two words holding its eight 6-bit groups (groups 1, 3, 5, 7 in the first
// word, 2, 4, 6, 8 in the second, one group in the low 6 bits of each byte,
// group 1 and 2 in the top byte). A decryption schedule holds the round keys in
// reverse order, so one block function serves both directions.
struct DesSchedule {
    std::uint32_t words[32];
};

// Builds the schedule of an 8-byte key for one direction.
void desSetKey(const std::uint8_t* key, DesDirection direction, DesSchedule& schedule);

// Initial permutation, 16 rounds, final permutation, in place. block[0] is
// the left half (bytes 0..3 big-endian), block[1] the right half.
void desBlock(std::uint32_t block[2], const DesSchedule& schedule);

// ECB over length/8 whole blocks from `in` to `out` (they may be the same
// buffer). A remainder of fewer than 8 bytes is ignored, so a length below 8
// does nothing.
void desEncrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out);
void desDecrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out);
// Two-key triple DES with a 16-byte key K1 || K2: E(K1), D(K2), E(K1) per
// block, and the inverse D(K1), E(K2), D(K1).
void des3Encrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out);
void des3Decrypt(const std::uint8_t* key, const std::uint8_t* in, std::size_t length, std::uint8_t* out);

// ECB over whole blocks with schedules already built (one schedule: single
// DES; three: triple DES in the order given).
void desCrypt(const DesSchedule& schedule, const std::uint8_t* in, std::size_t length, std::uint8_t* out);
void des3Crypt(const DesSchedule& first, const DesSchedule& second, const DesSchedule& third, const std::uint8_t* in,
               std::size_t length, std::uint8_t* out);

// ISO/IEC 9797-1 MAC algorithm 1 (CBC-MAC, padding left to the caller, no
// truncation) over length/8 whole blocks with the 8-byte key and an 8-byte
// initial value XORed into the first block. A length below 8 gives DES(K, IV).
void desCbcMac(const std::uint8_t* key, const std::uint8_t* iv, const std::uint8_t* data, std::size_t length,
               std::uint8_t* mac);
// ISO/IEC 9797-1 MAC algorithm 3, the retail MAC of ANSI X9.19: the CBC-MAC
// above with K1 = key bytes 0..7, its last block then through D(K2) and E(K1),
// K2 = key bytes 8..15; all 8 bytes are output.
void desRetailMac(const std::uint8_t* key, const std::uint8_t* iv, const std::uint8_t* data, std::size_t length,
                  std::uint8_t* mac);

}  // namespace korvex
