// AES, FIPS 197; modes after NIST SP 800-38A. Each call goes to one of two
// engines (aes_impl.h): the processor's AES instructions when it has them,
// else a constant-time bitsliced AES. Both read and write the same byte
// round keys, so the schedule the items print is the one that runs.
#include "algo/cipher/aes.h"

#include <cstring>

#include "algo/cipher/aes_impl.h"
#include "algo/cipher/block_modes.h"
#include "platform/secure_wipe.h"

namespace korvex {

using aes_engine::aesNiUsable;
using aes_engine::CounterWidth;

void aesSetParameters(AesParameterSet& params, AesKeySize size)
{
    switch (size) {
    case AesKeySize::Aes192:
        params = {6, 12, 0};
        break;
    case AesKeySize::Aes256:
        // The flag turns on the extra SubWord at i % nk == 4 in the key expansion. 14 rounds need
        // 15 round keys, 240 bytes, which is the full kAesMaxRoundKeyBytes.
        params = {8, 14, 1};
        break;
    // A value outside the enum is treated as AES-128, so params is set on each path.
    case AesKeySize::Aes128:
    default:
        params = {4, 10, 0};
        break;
    }
}

// params must already match the key: nk decides how many bytes of key are read, and nr how much of
// roundKeys is written, 176, 208 or 240 bytes for 10, 12 or 14 rounds.
void aesExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key)
{
    if (aesNiUsable())
        aes_engine::niExpandKey(params, roundKeys, key);
    else
        aes_engine::ctExpandKey(params, roundKeys, key);
}

void aesEncryptBlock(const AesParameterSet& params, std::uint8_t* block, const std::uint8_t* roundKeys)
{
    // One block as an ECB run of length 1. The bitsliced engine converts all round keys again on
    // each call and computes four lanes whatever the count, so long data belongs in a single
    // aesEcbEncrypt call.
    aesEcbEncrypt(params, roundKeys, block, 1);
}

void aesDecryptBlock(const AesParameterSet& params, std::uint8_t* block, const std::uint8_t* roundKeys)
{
    aesEcbDecrypt(params, roundKeys, block, 1);
}

namespace {

// in and out may be the same pointer, which is how the in-place functions below call it.
void ecbEncrypt(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    if (aesNiUsable())
        aes_engine::niEncryptBlocks(nr, rk, in, out, blocks);
    else
        aes_engine::ctEncryptBlocks(nr, rk, in, out, blocks);
}

void ecbDecrypt(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    if (aesNiUsable())
        aes_engine::niDecryptBlocks(nr, rk, in, out, blocks);
    else
        aes_engine::ctDecryptBlocks(nr, rk, in, out, blocks);
}

void cbcEncrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    if (aesNiUsable())
        aes_engine::niCbcEncrypt(nr, rk, iv, data, blocks);
    else
        aes_engine::ctCbcEncrypt(nr, rk, iv, data, blocks);
}

void cbcDecrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    if (aesNiUsable())
        aes_engine::niCbcDecrypt(nr, rk, iv, data, blocks);
    else
        aes_engine::ctCbcDecrypt(nr, rk, iv, data, blocks);
}

// length counts bytes, and a partial last block just uses part of its key stream. The advanced
// counter is not handed back, so a caller splitting a message must work out the next one. When the
// last four counter bytes are ff, Low32 wraps them to 00 and leaves byte 11 alone, while Whole
// carries into it.
void ctrCrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t length,
              CounterWidth width)
{
    if (aesNiUsable())
        aes_engine::niCtr(nr, rk, iv, data, length, width);
    else
        aes_engine::ctCtr(nr, rk, iv, data, length, width);
}

// The BlockCipher entry points over an AesKey.
const AesKey& keyOf(const void* key)
{
    // Nothing checks the type behind the void pointer: these entry points may only be paired with
    // the AesKey address that blockCipherOf and inverseBlockCipherOf store.
    return *static_cast<const AesKey*>(key);
}

void encryptWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out)
{
    const AesKey& k = keyOf(key);
    ecbEncrypt(k.params.nr, k.roundKeys.data(), in, out, 1);
}

void decryptWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out)
{
    const AesKey& k = keyOf(key);
    ecbDecrypt(k.params.nr, k.roundKeys.data(), in, out, 1);
}

void encryptBlocksWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const AesKey& k = keyOf(key);
    ecbEncrypt(k.params.nr, k.roundKeys.data(), in, out, blocks);
}

void decryptBlocksWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const AesKey& k = keyOf(key);
    ecbDecrypt(k.params.nr, k.roundKeys.data(), in, out, blocks);
}

void cbcEncryptWithKey(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    const AesKey& k = keyOf(key);
    cbcEncrypt(k.params.nr, k.roundKeys.data(), iv, data, blocks);
}

void cbcDecryptWithKey(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    const AesKey& k = keyOf(key);
    cbcDecrypt(k.params.nr, k.roundKeys.data(), iv, data, blocks);
}

void ctrWithKey(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t length, bool low32)
{
    const AesKey& k = keyOf(key);
    // GCM increments only the last 32 bits of its counter block, hence the flag; plain CTR carries
    // through all 16 bytes.
    ctrCrypt(k.params.nr, k.roundKeys.data(), iv, data, length, low32 ? CounterWidth::Low32 : CounterWidth::Whole);
}

// x is both the incoming chain value and the result: each data block is XORed into it and x is
// then encrypted. A message can therefore be fed in several calls of whole blocks, as long as x is
// kept between them.
void cbcMacWithKey(const void* key, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks)
{
    const AesKey& k = keyOf(key);
    if (aesNiUsable())
        aes_engine::niCbcMac(k.params.nr, k.roundKeys.data(), x, data, blocks);
    else
        aes_engine::ctCbcMac(k.params.nr, k.roundKeys.data(), x, data, blocks);
}

std::size_t gcmWithKey(const void* key, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                       std::uint8_t* data, std::size_t blocks, bool decrypt)
{
    // Returns before the accumulator, counter or data are touched, so after a 0 the caller still
    // has the whole run to process by other means.
    if (!aesNiUsable())
        return 0;
    const AesKey& k = keyOf(key);
    return aes_engine::niGcm(k.params.nr, k.roundKeys.data(), h, y, counter, data, blocks, decrypt);
}

}  // namespace

void aesEcbEncrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, std::uint8_t* data, std::size_t blocks)
{
    ecbEncrypt(params.nr, roundKeys, data, data, blocks);
}

void aesEcbDecrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, std::uint8_t* data, std::size_t blocks)
{
    ecbDecrypt(params.nr, roundKeys, data, data, blocks);
}

void aesCbcEncrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t blocks)
{
    cbcEncrypt(params.nr, roundKeys, iv, data, blocks);
}

// The iv is not advanced. To continue a message in a second call, pass the last ciphertext block
// of the first part, saved beforehand because decryption overwrites it in place.
void aesCbcDecrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t blocks)
{
    cbcDecrypt(params.nr, roundKeys, iv, data, blocks);
}

void aesCtrIncrement(std::uint8_t* counter)
{
    modes::ctrIncrement<16>(counter);
}

bool aesCtrCrypt(AesKeySize size, std::uint8_t* data, std::int32_t length, const std::uint8_t* key,
                 const std::uint8_t* iv)
{
    // The signed length is tested before the cast to size_t, so zero and negative values are
    // refused here. 32 passes, 20 does not, although the CTR engine itself takes partial blocks.
    if (length < 16 || length % 16 != 0)
        return false;
    AesParameterSet params;
    aesSetParameters(params, size);
    // Sized for AES-256 so that one buffer serves the three key sizes. It is a plain array, unlike
    // the self-wiping one in AesKey, so it needs the explicit wipe once ctrCrypt has finished with
    // it.
    std::uint8_t roundKeys[kAesMaxRoundKeyBytes];
    aesExpandKey(params, roundKeys, key);
    ctrCrypt(params.nr, roundKeys, iv, data, static_cast<std::size_t>(length), CounterWidth::Whole);
    platform::secureWipe(roundKeys, sizeof roundKeys);
    return true;
}

bool aesSetKey(AesKey& k, const std::uint8_t* key, std::size_t keyBytes)
{
    switch (keyBytes) {
    case 16:
        aesSetParameters(k.params, AesKeySize::Aes128);
        break;
    case 24:
        aesSetParameters(k.params, AesKeySize::Aes192);
        break;
    case 32:
        aesSetParameters(k.params, AesKeySize::Aes256);
        break;
    default:
        return false;
    }
    // Runs after the switch because the expansion reads the nk and nr just set.
    aesExpandKey(k.params, k.roundKeys.data(), key);
    return true;
}

BlockCipher blockCipherOf(const AesKey& k)
{
    // The address of k is stored, not a copy of the schedule. All the functions set here must run
    // the forward cipher, since they stand for the same cipher at different widths.
    BlockCipher c{&k, encryptWithKey};
    c.blocks = encryptBlocksWithKey;
    c.cbc = cbcEncryptWithKey;
    c.ctr = ctrWithKey;
    c.cbcMac = cbcMacWithKey;
    c.gcm = gcmWithKey;
    return c;
}

BlockCipher inverseBlockCipherOf(const AesKey& k)
{
    // No ctr, cbcMac or gcm is set: those modes use the forward cipher for decryption too, so
    // callers take them from blockCipherOf.
    BlockCipher c{&k, decryptWithKey};
    c.blocks = decryptBlocksWithKey;
    c.cbc = cbcDecryptWithKey;
    return c;
}

}  // namespace korvex
