// SM3 hash, GB/T 32905-2016. Message words are big-endian; the compression
// expands each block into W0..W67 and W'0..W'63 and runs 64 rounds with
// FF/GG (XOR in rounds 0-15, majority/choice after), permutations P0/P1 and
// the round constant T rotated left by the round number.
#include "algo/digest/sm3.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/secret.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

constexpr std::uint32_t kIv[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                                  0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};

constexpr std::uint32_t rotl(std::uint32_t x, unsigned n)
{
    n &= 31;
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// T_j <<< j for every round, computed once at compile time.
constexpr std::array<std::uint32_t, 64> makeRoundConstants()
{
    std::array<std::uint32_t, 64> t{};
    for (unsigned j = 0; j < 64; ++j)
        t[j] = rotl(j < 16 ? 0x79cc4519u : 0x7a879d8au, j);
    return t;
}
constexpr std::array<std::uint32_t, 64> kRoundT = makeRoundConstants();

inline std::uint32_t p0(std::uint32_t x)
{
    return x ^ rotl(x, 9) ^ rotl(x, 17);
}
inline std::uint32_t p1(std::uint32_t x)
{
    return x ^ rotl(x, 15) ^ rotl(x, 23);
}

inline std::uint32_t loadBe32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

inline void storeBe32(std::uint8_t* p, std::uint32_t x)
{
    p[0] = std::uint8_t(x >> 24);
    p[1] = std::uint8_t(x >> 16);
    p[2] = std::uint8_t(x >> 8);
    p[3] = std::uint8_t(x);
}

inline std::uint32_t ff0(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
inline std::uint32_t ff1(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (z & (x | y));
}
inline std::uint32_t gg1(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return z ^ (x & (y ^ z));
}

// One round. Instead of shifting the eight words along, the caller rotates
// the roles: D receives the new A (TT1), B becomes the new C (B <<< 9), H
// receives the new E (P0(TT2)) and F becomes the new G (F <<< 19).
template <bool Early>
inline void sm3Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t& d, std::uint32_t e,
                     std::uint32_t& f, std::uint32_t g, std::uint32_t& h, std::uint32_t t, std::uint32_t wj,
                     std::uint32_t wj4)
{
    const std::uint32_t a12 = rotl(a, 12);
    const std::uint32_t ss1 = rotl(a12 + e + t, 7);
    const std::uint32_t ss2 = ss1 ^ a12;
    const std::uint32_t tt1 = (Early ? ff0(a, b, c) : ff1(a, b, c)) + d + ss2 + (wj ^ wj4);
    const std::uint32_t tt2 = (Early ? ff0(e, f, g) : gg1(e, f, g)) + h + ss1 + wj;
    b = rotl(b, 9);
    d = tt1;
    f = rotl(f, 19);
    h = p0(tt2);
}

template <bool Early>
inline void sm3FourRounds(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t& e,
                          std::uint32_t& f, std::uint32_t& g, std::uint32_t& h, const std::uint32_t* w, int j)
{
    sm3Round<Early>(a, b, c, d, e, f, g, h, kRoundT[j], w[j], w[j + 4]);
    sm3Round<Early>(d, a, b, c, h, e, f, g, kRoundT[j + 1], w[j + 1], w[j + 5]);
    sm3Round<Early>(c, d, a, b, g, h, e, f, kRoundT[j + 2], w[j + 2], w[j + 6]);
    sm3Round<Early>(b, c, d, a, f, g, h, e, kRoundT[j + 3], w[j + 3], w[j + 7]);
}

// Message expansion to W0..W67 (W'j = Wj ^ Wj+4 is formed in the round),
// then 64 rounds: FF/GG are XOR in rounds 0-15, majority/choice after.
void compress(std::uint32_t v[8], const std::uint8_t* block)
{
    std::uint32_t w[68];
    for (int j = 0; j < 16; ++j)
        w[j] = loadBe32(block + 4 * j);
    // Each group of four rounds needs W up to j+7; expanding just in time,
    // interleaved with the rounds, keeps the expansion scalar and out of the
    // store-to-load stalls that a separate (vectorised) pass runs into.
    auto expand = [&w](int j) {
        for (int k = j; k < j + 4; ++k)
            w[k] = p1(w[k - 16] ^ w[k - 9] ^ rotl(w[k - 3], 15)) ^ rotl(w[k - 13], 7) ^ w[k - 6];
    };

    std::uint32_t a = v[0], b = v[1], c = v[2], d = v[3];
    std::uint32_t e = v[4], f = v[5], g = v[6], h = v[7];
    sm3FourRounds<true>(a, b, c, d, e, f, g, h, w, 0);
    sm3FourRounds<true>(a, b, c, d, e, f, g, h, w, 4);
    sm3FourRounds<true>(a, b, c, d, e, f, g, h, w, 8);
    expand(16);
    sm3FourRounds<true>(a, b, c, d, e, f, g, h, w, 12);
    for (int j = 16; j < 64; j += 4) {
        expand(j + 4);
        sm3FourRounds<false>(a, b, c, d, e, f, g, h, w, j);
    }

    // After a multiple of four rounds every word is back in its own role.
    v[0] ^= a;
    v[1] ^= b;
    v[2] ^= c;
    v[3] ^= d;
    v[4] ^= e;
    v[5] ^= f;
    v[6] ^= g;
    v[7] ^= h;
}

}  // namespace

void sm3Start(Sm3State& state)
{
    std::memcpy(state.v, kIv, sizeof kIv);
    state.bitCount = 0;
    state.fillCount = 0;
    std::memset(state.block, 0, sizeof state.block);
}

void sm3Feed(Sm3State& state, std::uint8_t byte)
{
    state.block[state.fillCount++] = byte;
    if (state.fillCount == kSm3BlockSize) {
        compress(state.v, state.block);
        state.bitCount += 8 * kSm3BlockSize;
        state.fillCount = 0;
    }
}

void sm3Feed(Sm3State& state, const std::uint8_t* data, std::size_t length)
{
    if (length == 0)
        return;
    if (state.fillCount != 0) {
        const std::size_t take = std::min<std::size_t>(length, kSm3BlockSize - state.fillCount);
        std::memcpy(state.block + state.fillCount, data, take);
        state.fillCount += static_cast<std::uint32_t>(take);
        data += take;
        length -= take;
        if (state.fillCount < kSm3BlockSize)
            return;
        compress(state.v, state.block);
        state.bitCount += 8 * kSm3BlockSize;
        state.fillCount = 0;
    }
    for (; length >= kSm3BlockSize; data += kSm3BlockSize, length -= kSm3BlockSize) {
        compress(state.v, data);
        state.bitCount += 8 * kSm3BlockSize;
    }
    std::memcpy(state.block, data, length);
    state.fillCount = static_cast<std::uint32_t>(length);
}

void sm3Finish(Sm3State& state, std::uint8_t* digest)
{
    state.bitCount += 8u * state.fillCount;
    state.block[state.fillCount++] = 0x80;
    if (state.fillCount > kSm3BlockSize - 8) {
        std::memset(state.block + state.fillCount, 0, kSm3BlockSize - state.fillCount);
        compress(state.v, state.block);
        state.fillCount = 0;
    }
    std::memset(state.block + state.fillCount, 0, kSm3BlockSize - 8 - state.fillCount);
    storeBe32(state.block + 56, static_cast<std::uint32_t>(state.bitCount >> 32));
    storeBe32(state.block + 60, static_cast<std::uint32_t>(state.bitCount));
    compress(state.v, state.block);
    for (int i = 0; i < 8; ++i)
        storeBe32(digest + 4 * i, state.v[i]);
    // The buffered bytes may be secret (SM2 hashes x2 || M || y2 through here).
    platform::secureWipe(&state, sizeof state);
}

void sm3Digest(const std::uint8_t* data, std::int32_t length, std::uint8_t* digest)
{
    Sm3State state;
    sm3Start(state);
    if (length > 0)
        sm3Feed(state, data, static_cast<std::size_t>(length));
    sm3Finish(state, digest);
}

void sm3DeriveKey(const std::uint8_t* z, std::uint16_t klen, std::uint8_t* out)
{
    sm3DeriveKey(z, kSm3KdfInputSize, out, klen);
}

void sm3DeriveKey(const std::uint8_t* z, std::size_t zLength, std::uint8_t* out, std::size_t klen)
{
    if (klen == 0)
        return;
    const std::size_t blocks = (klen + kSm3DigestSize - 1) / kSm3DigestSize;
    std::uint8_t ct[4] = {0, 0, 0, 1};
    platform::SecretArray<kSm3DigestSize> digest;
    for (std::size_t i = 0; i < blocks; ++i) {
        Sm3State state;
        sm3Start(state);
        sm3Feed(state, z, zLength);
        sm3Feed(state, ct, sizeof ct);
        sm3Finish(state, digest.data());
        const std::size_t rest = klen - i * kSm3DigestSize;
        std::memcpy(out + i * kSm3DigestSize, digest.data(), std::min(rest, kSm3DigestSize));
        // 32-bit big-endian increment; the carry runs towards the first byte.
        for (int k = 3; k >= 0 && ++ct[k] == 0; --k) {
        }
    }
}

}  // namespace korvex
