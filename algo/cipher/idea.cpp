// IDEA, after X. Lai, "On the Design and Security of Block Ciphers" (1992).
#include "algo/cipher/idea.h"

#include <array>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {

namespace {

// Multiplication modulo 2^16 + 1, the word 0 standing for 2^16.
std::uint16_t mul(std::uint16_t a, std::uint16_t b)
{
    if (a == 0)
        return static_cast<std::uint16_t>(1 - b);
    if (b == 0)
        return static_cast<std::uint16_t>(1 - a);
    const std::uint32_t p = static_cast<std::uint32_t>(a) * b;
    const std::uint16_t lo = static_cast<std::uint16_t>(p);
    const std::uint16_t hi = static_cast<std::uint16_t>(p >> 16);
    return static_cast<std::uint16_t>(lo - hi + (lo < hi ? 1 : 0));
}

std::uint16_t wordAt(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void putWord(std::uint8_t* p, std::uint16_t w)
{
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
}

void runBlocks(const std::uint8_t* input, std::uint8_t* output, const std::uint16_t z[kIdeaSubkeys],
               std::int32_t blocks)
{
    const auto block = [z](const std::uint8_t* in, std::uint8_t* out) {
        std::uint16_t x[4];
        for (int i = 0; i < 4; ++i)
            x[i] = wordAt(in + 2 * i);
        ideaCipherBlock(x, x, z);
        for (int i = 0; i < 4; ++i)
            putWord(out + 2 * i, x[i]);
    };
    modes::ecb<8>(block, input, output, static_cast<std::size_t>(blocks));
}

}  // namespace

void ideaExpandKey(const std::uint8_t key[kIdeaKeyBytes], std::uint16_t z[kIdeaSubkeys])
{
    // The 128-bit key as two halves, K1 in the top of `hi`.
    std::uint64_t hi = 0, lo = 0;
    for (int i = 0; i < 4; ++i) {
        hi = hi << 16 | wordAt(key + 2 * i);
        lo = lo << 16 | wordAt(key + 8 + 2 * i);
    }
    for (int i = 0; i < kIdeaSubkeys; ++i) {
        const int j = i % 8;
        const std::uint64_t half = j < 4 ? hi : lo;
        z[i] = static_cast<std::uint16_t>(half >> (48 - 16 * (j % 4)));
        if (j == 7) {  // rotate the 128-bit string left by 25
            const std::uint64_t nhi = hi << 25 | lo >> 39;
            const std::uint64_t nlo = lo << 25 | hi >> 39;
            hi = nhi;
            lo = nlo;
        }
    }
}

std::uint16_t ideaMulInv(std::uint16_t x)
{
    if (x <= 1)
        return x;  // 1 is its own inverse; 0 stands for 65536 = -1
    // Extended Euclid on (65537, x), tracking only the coefficient of x.
    std::int32_t r0 = 65537, r1 = x;
    std::int32_t t0 = 0, t1 = 1;
    while (r1 != 0) {
        const std::int32_t q = r0 / r1;
        const std::int32_t r2 = r0 - q * r1;
        const std::int32_t t2 = t0 - q * t1;
        r0 = r1;
        r1 = r2;
        t0 = t1;
        t1 = t2;
    }
    // r0 == 1 since 65537 is prime.
    if (t0 < 0)
        t0 += 65537;
    return static_cast<std::uint16_t>(t0);
}

void ideaInvertKey(const std::uint16_t ek[kIdeaSubkeys], std::uint16_t dk[kIdeaSubkeys])
{
    platform::Secret<std::array<std::uint16_t, kIdeaSubkeys>> work;
    for (int r = 1; r <= 9; ++r) {
        const std::uint16_t* e = ek + 6 * (9 - r);  // encryption round 10 - r
        std::uint16_t* d = work.data() + 6 * (r - 1);
        const bool outer = r == 1 || r == 9;
        d[0] = ideaMulInv(e[0]);
        d[1] = static_cast<std::uint16_t>(-(outer ? e[1] : e[2]));
        d[2] = static_cast<std::uint16_t>(-(outer ? e[2] : e[1]));
        d[3] = ideaMulInv(e[3]);
        if (r <= 8) {
            const std::uint16_t* e2 = ek + 6 * (8 - r);  // encryption round 9 - r
            d[4] = e2[4];
            d[5] = e2[5];
        }
    }
    for (int i = 0; i < kIdeaSubkeys; ++i)
        dk[i] = work[i];
}

void ideaCipherBlock(const std::uint16_t in[4], std::uint16_t out[4], const std::uint16_t z[kIdeaSubkeys])
{
    std::uint16_t x1 = in[0], x2 = in[1], x3 = in[2], x4 = in[3];
    for (int r = 0; r < 8; ++r) {
        const std::uint16_t* k = z + 6 * r;
        x1 = mul(x1, k[0]);
        x2 = static_cast<std::uint16_t>(x2 + k[1]);
        x3 = static_cast<std::uint16_t>(x3 + k[2]);
        x4 = mul(x4, k[3]);
        std::uint16_t t2 = mul(static_cast<std::uint16_t>(x1 ^ x3), k[4]);
        const std::uint16_t t1 = mul(static_cast<std::uint16_t>(t2 + (x2 ^ x4)), k[5]);
        t2 = static_cast<std::uint16_t>(t1 + t2);
        const std::uint16_t n1 = x1 ^ t1, n2 = x3 ^ t1, n3 = x2 ^ t2, n4 = x4 ^ t2;
        x1 = n1;
        x2 = n2;
        x3 = n3;
        x4 = n4;
    }
    // The output transform undoes the last round's swap of the middle words.
    out[0] = mul(x1, z[48]);
    out[1] = static_cast<std::uint16_t>(x3 + z[49]);
    out[2] = static_cast<std::uint16_t>(x2 + z[50]);
    out[3] = mul(x4, z[51]);
}

void ideaEncrypt(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t key[kIdeaKeyBytes],
                 std::int32_t blocks)
{
    if (blocks <= 0)
        return;
    platform::Secret<std::array<std::uint16_t, kIdeaSubkeys>> z;
    ideaExpandKey(key, z.data());
    runBlocks(input, output, z.data(), blocks);
}

void ideaDecrypt(const std::uint8_t* input, std::uint8_t* output, const std::uint8_t key[kIdeaKeyBytes],
                 std::int32_t blocks)
{
    if (blocks <= 0)
        return;
    platform::Secret<std::array<std::uint16_t, kIdeaSubkeys>> ek, dk;
    ideaExpandKey(key, ek.data());
    ideaInvertKey(ek.data(), dk.data());
    runBlocks(input, output, dk.data(), blocks);
}

}  // namespace korvex
