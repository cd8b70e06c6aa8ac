// SM4 block cipher (GB/T 32907-2016): 128-bit key, 128-bit block, 32 rounds,
// with the ECB, CBC and CTR modes of NIST SP 800-38A over whole 16-byte blocks.
//
// Word order is big-endian throughout, as in the standard: block bytes 0..3
// are X0, key bytes 0..3 are MK0. The fast path combines the S-box and the
// linear transform L into four 256-entry word tables; sm4EncryptBlockTrace
// runs the rounds as the standard writes them (S-box, then L) and keeps every
// round output, for the round-by-round listing and as a cross-check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {

inline constexpr int kSm4BlockBytes = 16;
inline constexpr int kSm4KeyBytes = 16;
inline constexpr int kSm4Rounds = 32;

// The round keys rk0..rk31 in encryption order; decryption uses them
// backwards. Wiped when the schedule goes out of scope.
struct Sm4RoundKeys {
    std::uint32_t rk[kSm4Rounds] = {};
};
using Sm4Key = platform::Secret<Sm4RoundKeys>;

// GB/T 32907-2016, 7.3: the key schedule from the 16-byte key MK.
void sm4SetKey(Sm4Key& ks, const std::uint8_t* key);

// One block; `in` and `out` may be the same buffer.
void sm4EncryptBlock(const Sm4Key& ks, const std::uint8_t* in, std::uint8_t* out);
void sm4DecryptBlock(const Sm4Key& ks, const std::uint8_t* in, std::uint8_t* out);

// The encryption of one block with every word kept: x[0..3] = X0..X3 (the
// input), x[i + 4] = X(i+4) = the output of round i, x[32..35] = X32..X35.
// The ciphertext is X35 X34 X33 X32.
void sm4EncryptBlockTrace(const Sm4Key& ks, const std::uint8_t* in, std::uint32_t* x);

// Mode loops over `blocks` whole blocks in place. The IV is only read: CBC
// decryption over the same IV undoes CBC encryption.
void sm4EcbEncrypt(const Sm4Key& ks, std::uint8_t* data, std::size_t blocks);
void sm4EcbDecrypt(const Sm4Key& ks, std::uint8_t* data, std::size_t blocks);
void sm4CbcEncrypt(const Sm4Key& ks, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);
void sm4CbcDecrypt(const Sm4Key& ks, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);

// The CTR counter step: the 16 bytes as one 128-bit big-endian number plus
// one; all ff wraps to all 00.
void sm4CtrIncrement(std::uint8_t* counter);

// CTR encryption and decryption (one operation) in place. The counter starts
// at the IV, which is copied, never changed.
void sm4CtrCrypt(const Sm4Key& ks, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);

// The forward and the inverse cipher under `ks` as block functions (the
// forward one for CMAC, GCM and CCM); valid while `ks` lives.
BlockCipher blockCipherOf(const Sm4Key& ks);
BlockCipher inverseBlockCipherOf(const Sm4Key& ks);

}  // namespace korvex
