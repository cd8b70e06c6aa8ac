// IDEA, after X. Lai, "On the Design and Security of Block Ciphers" (1992).
#include "algo/cipher/idea.h"

#include <array>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {

namespace {

// Multiplication modulo 2^16 + 1, the word 0 standing for 2^16, without a
// branch or a table: the operands are widened to 1..2^16 by a mask, the
// product (at most 2^32) is reduced with 2^16 = -1 (mod 2^16 + 1) as
// low - high, and a negative difference gets the modulus added under a mask.
// The result 2^16 becomes the word 0 in the cast.
std::uint16_t mul(std::uint16_t a, std::uint16_t b)
{
    const std::uint64_t wideA = a | ((static_cast<std::uint64_t>(a) - 1) >> 63) << 16;
    const std::uint64_t wideB = b | ((static_cast<std::uint64_t>(b) - 1) >> 63) << 16;
    const std::uint64_t p = wideA * wideB;
    const std::uint64_t d = (p & 0xFFFF) - (p >> 16);
    return static_cast<std::uint16_t>(d + (65537 & (0 - (d >> 63))));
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

// Both directions run through here and differ only in the schedule z. `blocks` must not be
// negative, since the cast to size_t would turn it into a huge count; the callers return early for
// that.
void runBlocks(const std::uint8_t* input, std::uint8_t* output, const std::uint16_t z[kIdeaSubkeys],
               std::int32_t blocks)
{
    // z is a pointer here, so the capture does not copy the subkeys. All four words are read
    // before any is written, which lets in and out coincide.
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
            // Both halves are computed from the old pair before either is replaced; lo >> 39
            // supplies the 25 bits that cross over.
            const std::uint64_t nhi = hi << 25 | lo >> 39;
            const std::uint64_t nlo = lo << 25 | hi >> 39;
            hi = nhi;
            lo = nlo;
        }
    }
}

std::uint16_t ideaMulInv(std::uint16_t x)
{
    // Fermat: x^(65537 - 2) = x^65535 = x^(2^16 - 1), the same sixteen steps
    // of square and multiply for every x, so neither the number of steps nor
    // a branch depends on the key (Euclid's algorithm would). 0 stands for
    // 65536 = -1, its own inverse, and mul keeps that meaning.
    std::uint16_t r = x;
    for (int i = 1; i < 16; ++i)
        r = mul(mul(r, r), x);
    return r;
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
        // x1 and x3 both take t1, x2 and x4 both take t2, so x1 ^ x3 and x2 ^ x4 survive the step
        // and decryption can recompute t1 and t2. n2 and n3 also swap the middle words.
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
