// AES (FIPS 197) with the key size chosen at run time, and the ECB, CBC and
// CTR modes of NIST SP 800-38A over whole 16-byte blocks.
//
// Two engines behind one interface, chosen at run time: the processor's AES
// instructions where it has them (VAES for wide ECB, CBC decryption and CTR),
// and a constant-time bitsliced AES everywhere else; neither looks up a
// table by key or data nor branches on them. Byte j of a block is column
// j/4, row j%4 (the FIPS 197 input order).
//
// The parameter set (Nk, Nr and the AES-256 flag) is what the key expansion and
// both block functions read. Every key expansion is preceded by setting it for
// the key size in use, so nothing depends on a key size left from earlier.
#pragma once

#include <cstddef>
#include <cstdint>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {

inline constexpr int kAesBlockBytes = 16;
inline constexpr int kAesMaxRoundKeyBytes = 240;  // 16 * (14 + 1), AES-256

enum class AesKeySize : int { Aes128 = 128, Aes192 = 192, Aes256 = 256 };

struct AesParameterSet {
    std::uint8_t nk = 4;      // key length in 32-bit words: 4, 6 or 8
    std::uint8_t nr = 10;     // rounds: 10, 12 or 14
    std::uint8_t aes256 = 0;  // set for 256-bit keys only: the extra SubWord of the expansion
};

// Sets all three fields for a key size.
void aesSetParameters(AesParameterSet& params, AesKeySize size);
inline AesParameterSet aesParameters(AesKeySize size)
{
    AesParameterSet p;
    aesSetParameters(p, size);
    return p;
}
inline constexpr int aesKeyBytes(const AesParameterSet& p)
{
    return 4 * p.nk;
}
inline constexpr int aesRoundKeyBytes(const AesParameterSet& p)
{
    return 16 * (p.nr + 1);
}

// FIPS 197, 5.2: fills aesRoundKeys(params) bytes of round keys from a key of
// 4*Nk bytes. Word i of the schedule is bytes 4i..4i+3 in key byte order.
void aesExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key);

// FIPS 197, 5.1: the forward cipher on one block in place.
void aesEncryptBlock(const AesParameterSet& params, std::uint8_t* block, const std::uint8_t* roundKeys);
// FIPS 197, 5.3: the inverse cipher (not the equivalent inverse cipher).
void aesDecryptBlock(const AesParameterSet& params, std::uint8_t* block, const std::uint8_t* roundKeys);

// Mode loops over `blocks` whole blocks in place (SP 800-38A). The IV is only
// read: CBC decryption over the same IV undoes CBC encryption.
void aesEcbEncrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, std::uint8_t* data,
                   std::size_t blocks);
void aesEcbDecrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, std::uint8_t* data,
                   std::size_t blocks);
void aesCbcEncrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t blocks);
void aesCbcDecrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t blocks);

// The CTR counter step: the 16 bytes as one 128-bit big-endian number plus
// one; all ff wraps to all 00.
void aesCtrIncrement(std::uint8_t* counter);

// CTR encryption and decryption (one operation) of `length` bytes in place,
// with the key size's own parameter set and key schedule; the caller's IV is
// copied, never changed. Returns false, leaving the data untouched, when the
// length is below 16 or not a multiple of 16.
bool aesCtrCrypt(AesKeySize size, std::uint8_t* data, std::int32_t length, const std::uint8_t* key,
                 const std::uint8_t* iv);

// A key schedule with its parameter set, for the modes that take a
// BlockCipher (CMAC, GCM, CCM). Wiped when it goes out of scope.
struct AesKey {
    AesParameterSet params;
    platform::SecretArray<kAesMaxRoundKeyBytes> roundKeys;
    AesKey() = default;
    AesKey(const AesKey&) = delete;
    AesKey& operator=(const AesKey&) = delete;
};

// AES-128, -192 or -256 chosen by the key's length (16, 24 or 32 bytes);
// false, the key untouched, for any other length.
bool aesSetKey(AesKey& k, const std::uint8_t* key, std::size_t keyBytes);

// The forward and the inverse cipher under `k`; valid while `k` lives.
BlockCipher blockCipherOf(const AesKey& k);
BlockCipher inverseBlockCipherOf(const AesKey& k);

}  // namespace korvex
