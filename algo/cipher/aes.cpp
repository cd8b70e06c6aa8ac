// AES, FIPS 197, byte-oriented; modes after NIST SP 800-38A.
#include "algo/cipher/aes.h"

#include <array>
#include <cstring>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {
namespace {

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (FIPS 197, 4.2.1).
constexpr std::uint8_t xtime(std::uint8_t x)
{
    return static_cast<std::uint8_t>((x << 1) ^ ((x >> 7) * 0x1b));
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n)
{
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

// The S-box of FIPS 197, 5.1.1, built at compile time from its definition:
// the multiplicative inverse in GF(2^8) (0 maps to 0) followed by the affine
// transformation with the constant 0x63.
constexpr std::array<std::uint8_t, 256> makeSbox()
{
    // Powers and logarithms of the generator {03} give the inverses cheaply.
    std::array<std::uint8_t, 256> power{};
    std::array<std::uint8_t, 256> log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ xtime(x));
    }
    std::array<std::uint8_t, 256> s{};
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t inv = v == 0 ? 0 : power[(255 - log[v]) % 255];
        s[v] = static_cast<std::uint8_t>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
    }
    return s;
}

constexpr std::array<std::uint8_t, 256> makeInverse(const std::array<std::uint8_t, 256>& s)
{
    std::array<std::uint8_t, 256> inv{};
    for (int v = 0; v < 256; ++v)
        inv[s[v]] = static_cast<std::uint8_t>(v);
    return inv;
}

constexpr std::array<std::uint8_t, 256> kSbox = makeSbox();
constexpr std::array<std::uint8_t, 256> kInvSbox = makeInverse(kSbox);

// Spot checks against the table printed in FIPS 197 (figures 7 and 14).
static_assert(kSbox[0x00] == 0x63 && kSbox[0x53] == 0xed && kSbox[0xff] == 0x16 && kSbox[0x10] == 0xca);
static_assert(kInvSbox[0x00] == 0x52 && kInvSbox[0xff] == 0x7d);

// Round constants; entry i/Nk is used, entry 0 never is.
constexpr std::uint8_t kRcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

inline void addRoundKey(std::uint8_t* s, const std::uint8_t* rk)
{
    for (int i = 0; i < 16; ++i)
        s[i] ^= rk[i];
}

// SubBytes and ShiftRows in one pass: row r of the state moves r columns left.
inline void subBytesShiftRows(std::uint8_t* s)
{
    std::uint8_t t;
    s[0] = kSbox[s[0]];
    s[4] = kSbox[s[4]];
    s[8] = kSbox[s[8]];
    s[12] = kSbox[s[12]];
    t = s[1];
    s[1] = kSbox[s[5]];
    s[5] = kSbox[s[9]];
    s[9] = kSbox[s[13]];
    s[13] = kSbox[t];
    t = s[2];
    s[2] = kSbox[s[10]];
    s[10] = kSbox[t];
    t = s[6];
    s[6] = kSbox[s[14]];
    s[14] = kSbox[t];
    t = s[3];
    s[3] = kSbox[s[15]];
    s[15] = kSbox[s[11]];
    s[11] = kSbox[s[7]];
    s[7] = kSbox[t];
}

// InvShiftRows and InvSubBytes in one pass: row r moves r columns right.
inline void invShiftRowsSubBytes(std::uint8_t* s)
{
    std::uint8_t t;
    s[0] = kInvSbox[s[0]];
    s[4] = kInvSbox[s[4]];
    s[8] = kInvSbox[s[8]];
    s[12] = kInvSbox[s[12]];
    t = s[13];
    s[13] = kInvSbox[s[9]];
    s[9] = kInvSbox[s[5]];
    s[5] = kInvSbox[s[1]];
    s[1] = kInvSbox[t];
    t = s[2];
    s[2] = kInvSbox[s[10]];
    s[10] = kInvSbox[t];
    t = s[6];
    s[6] = kInvSbox[s[14]];
    s[14] = kInvSbox[t];
    t = s[3];
    s[3] = kInvSbox[s[7]];
    s[7] = kInvSbox[s[11]];
    s[11] = kInvSbox[s[15]];
    s[15] = kInvSbox[t];
}

inline void mixColumn(std::uint8_t* a)
{
    const std::uint8_t all = static_cast<std::uint8_t>(a[0] ^ a[1] ^ a[2] ^ a[3]);
    const std::uint8_t first = a[0];
    a[0] ^= static_cast<std::uint8_t>(all ^ xtime(static_cast<std::uint8_t>(a[0] ^ a[1])));
    a[1] ^= static_cast<std::uint8_t>(all ^ xtime(static_cast<std::uint8_t>(a[1] ^ a[2])));
    a[2] ^= static_cast<std::uint8_t>(all ^ xtime(static_cast<std::uint8_t>(a[2] ^ a[3])));
    a[3] ^= static_cast<std::uint8_t>(all ^ xtime(static_cast<std::uint8_t>(a[3] ^ first)));
}

inline void mixColumns(std::uint8_t* s)
{
    for (int c = 0; c < 16; c += 4)
        mixColumn(s + c);
}

// InvMixColumns as a pre-multiplication by {04}x^2 + {05} followed by
// MixColumns: {0b,0d,09,0e} = {03,01,01,02} * {05,00,04,00} (FIPS 197, 4.3).
inline void invMixColumns(std::uint8_t* s)
{
    for (int c = 0; c < 16; c += 4) {
        std::uint8_t* a = s + c;
        const std::uint8_t u = xtime(xtime(static_cast<std::uint8_t>(a[0] ^ a[2])));
        const std::uint8_t v = xtime(xtime(static_cast<std::uint8_t>(a[1] ^ a[3])));
        a[0] ^= u;
        a[1] ^= v;
        a[2] ^= u;
        a[3] ^= v;
        mixColumn(a);
    }
}

}  // namespace

void aesSetParameters(AesParameterSet& params, AesKeySize size)
{
    switch (size) {
    case AesKeySize::Aes192:
        params = {6, 12, 0};
        break;
    case AesKeySize::Aes256:
        params = {8, 14, 1};
        break;
    case AesKeySize::Aes128:
    default:
        params = {4, 10, 0};
        break;
    }
}

void aesExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key)
{
    const int nk = params.nk;
    const int words = 4 * (params.nr + 1);
    std::memcpy(roundKeys, key, static_cast<std::size_t>(4 * nk));
    for (int i = nk; i < words; ++i) {
        std::uint8_t t[4] = {roundKeys[4 * i - 4], roundKeys[4 * i - 3], roundKeys[4 * i - 2], roundKeys[4 * i - 1]};
        if (i % nk == 0) {
            // SubWord(RotWord(temp)) xor Rcon[i/Nk]
            const std::uint8_t first = t[0];
            t[0] = static_cast<std::uint8_t>(kSbox[t[1]] ^ kRcon[i / nk]);
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
        } else if (params.aes256 && i % nk == 4) {
            // The extra SubWord is tied to the 256-bit flag, not to Nk > 6.
            for (auto& b : t)
                b = kSbox[b];
        }
        for (int j = 0; j < 4; ++j)
            roundKeys[4 * i + j] = static_cast<std::uint8_t>(roundKeys[4 * (i - nk) + j] ^ t[j]);
    }
}

// Both block functions work on a local copy of the state: a byte pointer may
// alias anything, and the copy lets the compiler keep the state in registers.
void aesEncryptBlock(const AesParameterSet& params, std::uint8_t* block, const std::uint8_t* roundKeys)
{
    const int nr = params.nr;
    std::uint8_t s[16];
    std::memcpy(s, block, 16);
    addRoundKey(s, roundKeys);
    for (int round = 1; round < nr; ++round) {
        subBytesShiftRows(s);
        mixColumns(s);
        addRoundKey(s, roundKeys + 16 * round);
    }
    subBytesShiftRows(s);
    addRoundKey(s, roundKeys + 16 * nr);
    std::memcpy(block, s, 16);
}

void aesDecryptBlock(const AesParameterSet& params, std::uint8_t* block, const std::uint8_t* roundKeys)
{
    const int nr = params.nr;
    std::uint8_t s[16];
    std::memcpy(s, block, 16);
    addRoundKey(s, roundKeys + 16 * nr);
    for (int round = nr - 1; round >= 1; --round) {
        invShiftRowsSubBytes(s);
        addRoundKey(s, roundKeys + 16 * round);
        invMixColumns(s);
    }
    invShiftRowsSubBytes(s);
    addRoundKey(s, roundKeys);
    std::memcpy(block, s, 16);
}

// The mode loops are those of block_modes.h over the in-place block functions.
namespace {

struct Forward {
    const AesParameterSet& params;
    const std::uint8_t* roundKeys;
    void operator()(const std::uint8_t* in, std::uint8_t* out) const
    {
        if (in != out)
            std::memcpy(out, in, 16);
        aesEncryptBlock(params, out, roundKeys);
    }
};

struct Inverse {
    const AesParameterSet& params;
    const std::uint8_t* roundKeys;
    void operator()(const std::uint8_t* in, std::uint8_t* out) const
    {
        if (in != out)
            std::memcpy(out, in, 16);
        aesDecryptBlock(params, out, roundKeys);
    }
};

void encryptWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out)
{
    const auto& k = *static_cast<const AesKey*>(key);
    Forward{k.params, k.roundKeys.data()}(in, out);
}

void decryptWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out)
{
    const auto& k = *static_cast<const AesKey*>(key);
    Inverse{k.params, k.roundKeys.data()}(in, out);
}

}  // namespace

void aesEcbEncrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, std::uint8_t* data, std::size_t blocks)
{
    modes::ecb<16>(Forward{params, roundKeys}, data, data, blocks);
}

void aesEcbDecrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, std::uint8_t* data, std::size_t blocks)
{
    modes::ecb<16>(Inverse{params, roundKeys}, data, data, blocks);
}

void aesCbcEncrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t blocks)
{
    modes::cbcEncrypt<16>(Forward{params, roundKeys}, iv, data, blocks);
}

void aesCbcDecrypt(const AesParameterSet& params, const std::uint8_t* roundKeys, const std::uint8_t* iv,
                   std::uint8_t* data, std::size_t blocks)
{
    modes::cbcDecrypt<16>(Inverse{params, roundKeys}, iv, data, blocks);
}

void aesCtrIncrement(std::uint8_t* counter)
{
    modes::ctrIncrement<16>(counter);
}

bool aesCtrCrypt(AesKeySize size, std::uint8_t* data, std::int32_t length, const std::uint8_t* key,
                 const std::uint8_t* iv)
{
    if (length < 16 || length % 16 != 0)
        return false;
    AesParameterSet params;
    aesSetParameters(params, size);
    platform::SecretArray<kAesMaxRoundKeyBytes> roundKeys;
    aesExpandKey(params, roundKeys.data(), key);
    modes::ctr<16>(Forward{params, roundKeys.data()}, iv, data, static_cast<std::size_t>(length));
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
    aesExpandKey(k.params, k.roundKeys.data(), key);
    return true;
}

BlockCipher blockCipherOf(const AesKey& k)
{
    return BlockCipher{&k, encryptWithKey};
}

BlockCipher inverseBlockCipherOf(const AesKey& k)
{
    return BlockCipher{&k, decryptWithKey};
}

}  // namespace korvex
