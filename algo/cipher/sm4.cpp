// SM4, GB/T 32907-2016; modes after NIST SP 800-38A.
#include "algo/cipher/sm4.h"

#include <array>
#include <cstring>

#include "algo/cipher/block_modes.h"
#include "algo/cipher/sm4_paths.h"
#include "algo/cipher/sm4_sbox.h"
#include "platform/cpu_features.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

// S-box, GB/T 32907-2016, 6.2 (row = high nibble, column = low nibble).
// clang-format off
constexpr std::array<std::uint8_t, 256> kSbox = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};
// clang-format on

constexpr bool isPermutation(const std::array<std::uint8_t, 256>& s)
{
    std::array<bool, 256> seen{};
    for (auto v : s) {
        if (seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}
static_assert(isPermutation(kSbox));

// System parameter FK, GB/T 32907-2016, 7.3.
constexpr std::uint32_t kFk[4] = {0xa3b1bac6, 0x56aa3350, 0x677d9197, 0xb27022dc};

// Needs n from 1 to 31: with n = 0 the right shift would be by 32, which is undefined for a 32-bit
// word. The calls here use 2 to 24.
constexpr std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Fixed parameters CK: byte j of CK_i is (4i + j) * 7 mod 256.
constexpr std::array<std::uint32_t, 32> makeCk()
{
    std::array<std::uint32_t, 32> ck{};
    for (int i = 0; i < 32; ++i) {
        std::uint32_t w = 0;
        for (int j = 0; j < 4; ++j)
            w = (w << 8) | static_cast<std::uint32_t>(((4 * i + j) * 7) & 0xff);
        ck[i] = w;
    }
    return ck;
}
constexpr std::array<std::uint32_t, 32> kCk = makeCk();
static_assert(kCk[0] == 0x00070e15 && kCk[31] == 0x646b7279);

// The linear transforms: L of the round function, L' of the key schedule.
constexpr std::uint32_t linear(std::uint32_t b)
{
    return b ^ rotl(b, 2) ^ rotl(b, 10) ^ rotl(b, 18) ^ rotl(b, 24);
}
// Used by sm4SetKey alone. It has fewer and different rotations than linear, so the tables in kT,
// which have linear built in, cannot serve the key schedule.
constexpr std::uint32_t linearKey(std::uint32_t b)
{
    return b ^ rotl(b, 13) ^ rotl(b, 23);
}

// The circuit of sm4_sbox.h gives the published S-box on every input.
constexpr bool circuitMatchesTable()
{
    for (int v = 0; v < 256; v += 8) {
        std::uint64_t p[8] = {};
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k)
                p[j] |= static_cast<std::uint64_t>(((v + k) >> j) & 1) << k;
        sm4detail::sboxPlanes(p);
        for (int k = 0; k < 8; ++k) {
            int out = 0;
            for (int j = 0; j < 8; ++j)
                out |= static_cast<int>((p[j] >> k) & 1) << j;
            if (out != kSbox[v + k])
                return false;
        }
    }
    return true;
}
static_assert(circuitMatchesTable());

// The engine for this processor, asked once per call (tests and benchmarks
// switch paths with platform::ScopedCpuFeatures).
enum class Path { Portable, Aesni, Vaes };

Path path()
{
#if defined(__x86_64__)
    const auto& f = platform::cpuFeatures();
    if (f.aesni && f.ssse3 && f.sse41)
        return f.vaes && f.avx2 ? Path::Vaes : Path::Aesni;
#endif
    return Path::Portable;
}

// The non-linear transform tau: the S-box on each byte.
std::uint32_t tau(std::uint32_t a)
{
#if defined(__x86_64__)
    if (path() != Path::Portable)
        return sm4detail::tauAesni(a);
#endif
    return sm4detail::tauPortable(a);
}

// The 32 rounds and the reverse transform R over whole blocks, round keys in
// the order given.
void cryptBlocks(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    switch (path()) {
#if defined(__x86_64__)
    case Path::Vaes:
        sm4detail::cryptVaes(rk, in, out, blocks);
        return;
    case Path::Aesni:
        sm4detail::cryptAesni(rk, in, out, blocks);
        return;
#endif
    default:
        sm4detail::cryptPortable(rk, in, out, blocks);
        return;
    }
}

// x = E(x xor Di) for each block Di in turn, each x also written to `out`
// unless it is null (`out` may be `in`): CBC encryption and CBC-MAC, one
// block after the other by nature. The accelerated engines keep x in a
// register across the blocks.
void chain(const std::uint32_t* rk, std::uint8_t* x, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
#if defined(__x86_64__)
    if (path() != Path::Portable) {
        sm4detail::chainAesni(rk, x, in, out, blocks);
        return;
    }
#endif
    for (std::size_t i = 0; i < blocks; ++i) {
        modes::xorBlock<16>(x, in + 16 * i);
        sm4detail::cryptPortable(rk, x, x, 1);
        if (out != nullptr)
            std::memcpy(out + 16 * i, x, 16);
    }
}

// Decryption is encryption with the round keys backwards.
struct Reversed {
    explicit Reversed(const std::uint32_t* rk)
    {
        for (int i = 0; i < kSm4Rounds; ++i)
            k[i] = rk[kSm4Rounds - 1 - i];
    }
    ~Reversed() { platform::secureWipe(k, sizeof k); }
    Reversed(const Reversed&) = delete;
    Reversed& operator=(const Reversed&) = delete;
    std::uint32_t k[kSm4Rounds];
};

inline std::uint32_t load32(const std::uint8_t* p)
{
    // The cast comes before the shift: a byte promotes to signed int, and a value of 0x80 or more
    // shifted by 24 would not fit there.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

void sm4SetKey(Sm4Key& ks, const std::uint8_t* key)
{
    platform::Secret<std::array<std::uint32_t, 4>> k;
    for (int i = 0; i < 4; ++i)
        k[i] = load32(key + 4 * i) ^ kFk[i];
    for (int i = 0; i < 32; ++i) {
        // K(i+4) = K(i) ^ T'(K(i+1) ^ K(i+2) ^ K(i+3) ^ CK(i)), kept in a ring of four.
        const std::uint32_t next = k[i & 3] ^ linearKey(tau(k[(i + 1) & 3] ^ k[(i + 2) & 3] ^ k[(i + 3) & 3] ^ kCk[i]));
        k[i & 3] = next;
        ks.rk[i] = next;
    }
}

void sm4EncryptBlock(const Sm4Key& ks, const std::uint8_t* in, std::uint8_t* out)
{
    cryptBlocks(ks.rk, in, out, 1);
}

void sm4DecryptBlock(const Sm4Key& ks, const std::uint8_t* in, std::uint8_t* out)
{
    const Reversed r(ks.rk);
    cryptBlocks(r.k, in, out, 1);
}

void sm4EncryptBlockTrace(const Sm4Key& ks, const std::uint8_t* in, std::uint32_t* x)
{
    for (int i = 0; i < 4; ++i)
        x[i] = load32(in + 4 * i);
    for (int i = 0; i < 32; ++i)
        x[i + 4] = x[i] ^ linear(tau(x[i + 1] ^ x[i + 2] ^ x[i + 3] ^ ks.rk[i]));
}

namespace {

void encryptWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out)
{
    cryptBlocks(static_cast<const Sm4Key*>(key)->rk, in, out, 1);
}

void decryptWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out)
{
    const Reversed r(static_cast<const Sm4Key*>(key)->rk);
    cryptBlocks(r.k, in, out, 1);
}

// Blocks go to the engines this many at a time where the mode allows.
constexpr std::size_t kChunkBlocks = 64;

// CTR over `length` bytes in place, the counter stepping as a 128-bit number
// or (low32, GCM's inc32) in its last 32 bits only; the counter blocks go to
// the engine a chunk at a time, a last partial block takes the front of its
// keystream block.
void ctrCrypt(const std::uint32_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t length, bool low32)
{
    std::uint8_t counter[16];
    std::uint8_t stream[16 * kChunkBlocks];
    std::memcpy(counter, iv, 16);
    for (std::size_t done = 0; done < length; done += sizeof stream) {
        const std::size_t bytes = length - done < sizeof stream ? length - done : sizeof stream;
        const std::size_t n = (bytes + 15) / 16;
        for (std::size_t i = 0; i < n; ++i) {
            std::memcpy(stream + 16 * i, counter, 16);
            if (low32)
                modes::ctrIncrement<4>(counter + 12);
            else
                modes::ctrIncrement<16>(counter);
        }
        cryptBlocks(rk, stream, stream, n);
        std::uint8_t* chunk = data + done;
        for (std::size_t i = 0; i < bytes; ++i)
            chunk[i] ^= stream[i];
    }
    platform::secureWipe(stream, sizeof stream);
    platform::secureWipe(counter, sizeof counter);
}

}  // namespace

// ECB, CBC and CTR after NIST SP 800-38A.
void sm4EcbEncrypt(const Sm4Key& ks, std::uint8_t* data, std::size_t blocks)
{
    cryptBlocks(ks.rk, data, data, blocks);
}

void sm4EcbDecrypt(const Sm4Key& ks, std::uint8_t* data, std::size_t blocks)
{
    const Reversed r(ks.rk);
    cryptBlocks(r.k, data, data, blocks);
}

void sm4CbcEncrypt(const Sm4Key& ks, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    // Ci = E(C(i-1) xor Pi) with C0 = IV: the CBC-MAC chain, every step kept.
    std::uint8_t x[16];
    std::memcpy(x, iv, 16);
    chain(ks.rk, x, data, data, blocks);
    platform::secureWipe(x, sizeof x);
}

void sm4CbcDecrypt(const Sm4Key& ks, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    const Reversed r(ks.rk);
    std::uint8_t prev[16];
    std::uint8_t saved[16 * kChunkBlocks];
    std::memcpy(prev, iv, 16);
    for (std::size_t done = 0; done < blocks; done += kChunkBlocks) {
        const std::size_t n = blocks - done < kChunkBlocks ? blocks - done : kChunkBlocks;
        std::uint8_t* chunk = data + 16 * done;
        std::memcpy(saved, chunk, 16 * n);
        cryptBlocks(r.k, chunk, chunk, n);
        modes::xorBlock<16>(chunk, prev);
        for (std::size_t i = 1; i < n; ++i)
            modes::xorBlock<16>(chunk + 16 * i, saved + 16 * (i - 1));
        std::memcpy(prev, saved + 16 * (n - 1), 16);
    }
    platform::secureWipe(saved, sizeof saved);
    platform::secureWipe(prev, sizeof prev);
}

void sm4CtrIncrement(std::uint8_t* counter)
{
    modes::ctrIncrement<16>(counter);
}

void sm4CtrCrypt(const Sm4Key& ks, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    ctrCrypt(ks.rk, iv, data, 16 * blocks, false);
}

namespace {

// The many-block entries of BlockCipher, so that GCM and CCM's counter mode
// and the ECB/CBC users of BlockCipher hand the engines many blocks at once.
const Sm4Key& keyOf(const void* key)
{
    return *static_cast<const Sm4Key*>(key);
}

void encryptBlocksWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    cryptBlocks(keyOf(key).rk, in, out, blocks);
}

void decryptBlocksWithKey(const void* key, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const Reversed r(keyOf(key).rk);
    cryptBlocks(r.k, in, out, blocks);
}

void cbcEncryptWithKey(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    sm4CbcEncrypt(keyOf(key), iv, data, blocks);
}

void cbcDecryptWithKey(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    sm4CbcDecrypt(keyOf(key), iv, data, blocks);
}

void ctrWithKey(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t length, bool low32)
{
    ctrCrypt(keyOf(key).rk, iv, data, length, low32);
}

void cbcMacWithKey(const void* key, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks)
{
    chain(keyOf(key).rk, x, data, nullptr, blocks);
}

}  // namespace

BlockCipher blockCipherOf(const Sm4Key& ks)
{
    BlockCipher c{&ks, encryptWithKey};
    c.blocks = encryptBlocksWithKey;
    c.cbc = cbcEncryptWithKey;
    c.ctr = ctrWithKey;
    c.cbcMac = cbcMacWithKey;
    return c;
}

BlockCipher inverseBlockCipherOf(const Sm4Key& ks)
{
    BlockCipher c{&ks, decryptWithKey};
    c.blocks = decryptBlocksWithKey;
    c.cbc = cbcDecryptWithKey;
    return c;
}

}  // namespace korvex
