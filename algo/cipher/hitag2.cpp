// Hitag2 stream cipher: filter functions fa = 0x2C79, fb = 0x6671 over four
// bits and fc = 0x7907287B over five, feedback taps 0, 2, 3, 6, 7, 8, 16, 22,
// 23, 26, 30, 41, 42, 43, 46, 47 of the 48-bit register.
#include "algo/cipher/hitag2.h"

namespace korvex {

namespace {

constexpr std::uint32_t kFa = 0x2C79;
constexpr std::uint32_t kFb = 0x6671;
constexpr std::uint32_t kFc = 0x7907287B;
constexpr std::uint64_t kRegisterMask = (std::uint64_t{1} << 48) - 1;
constexpr std::uint64_t kTaps = 0xCE0044C101CDull;  // bits 0 2 3 6 7 8 16 22 23 26 30 41 42 43 46 47

constexpr unsigned bit(std::uint64_t x, int j)
{
    return static_cast<unsigned>(x >> j) & 1;
}

// Value of a four-bit function: bit (p + 2q + 4r + 8t) of its constant.
constexpr unsigned f4(std::uint32_t table, unsigned p, unsigned q, unsigned r, unsigned t)
{
    return (table >> (p | q << 1 | r << 2 | t << 3)) & 1;
}

unsigned parity64(std::uint64_t v)
{
    v ^= v >> 32;
    v ^= v >> 16;
    v ^= v >> 8;
    v ^= v >> 4;
    return (0x6996u >> (v & 15)) & 1;
}

// --- byte form ------------------------------------------------------------------
//
// The filter functions are read as bits of their constants, shifted by the
// nibble or five-bit index built from the register: a shift by a register
// amount takes the same time for every amount, where a table in memory would
// be indexed by the key-dependent state. Likewise the feedback parity folds
// the tapped bits in a register.

// The feedback taps, byte by byte (x[8i] in bit 7 of byte i).
constexpr std::uint8_t kTapBytes[6] = {0xB3, 0x80, 0x83, 0x22, 0x00, 0x73};

unsigned xb(const Hitag2Register& r, int j)
{
    return (r.reg[j >> 3] >> (7 - (j & 7))) & 1;
}

// The filter of the register as it will be after the next shift, read from
// the current one: every tap one place further along (the filter never reads
// the bit that the shift brings in).
unsigned byteFilterAhead(const Hitag2Register& r)
{
    const unsigned n1 = xb(r, 2) | xb(r, 3) << 1 | xb(r, 5) << 2 | xb(r, 6) << 3;
    const unsigned n2 = xb(r, 8) | xb(r, 12) << 1 | xb(r, 14) << 2 | xb(r, 15) << 3;
    const unsigned n3 = xb(r, 17) | xb(r, 21) << 1 | xb(r, 23) << 2 | xb(r, 26) << 3;
    const unsigned n4 = xb(r, 28) | xb(r, 29) << 1 | xb(r, 31) << 2 | xb(r, 33) << 3;
    const unsigned n5 = xb(r, 34) | xb(r, 43) << 1 | xb(r, 44) << 2 | xb(r, 46) << 3;
    const unsigned index = ((kFa >> n1) & 1) | ((kFb >> n2) & 1) << 1 | ((kFb >> n3) & 1) << 2 |
                           ((kFb >> n4) & 1) << 3 | ((kFa >> n5) & 1) << 4;
    return (kFc >> index) & 1;
}

// x[0] leaves, every byte takes the top bit of the next, `in` becomes x[47].
void byteShift(Hitag2Register& r, unsigned in)
{
    for (int i = 0; i < 5; ++i)
        r.reg[i] = static_cast<std::uint8_t>(r.reg[i] << 1 | r.reg[i + 1] >> 7);
    r.reg[5] = static_cast<std::uint8_t>(r.reg[5] << 1 | (in & 1));
}

}  // namespace

std::uint64_t hitag2Bits(const std::uint8_t* bytes, std::initializer_list<int> order)
{
    std::uint64_t out = 0;
    int i = 0;
    for (int index : order)
        for (int b = 7; b >= 0; --b, ++i)
            out |= static_cast<std::uint64_t>((bytes[index] >> b) & 1) << i;
    return out;
}

unsigned hitag2Filter(std::uint64_t x)
{
    const unsigned index = f4(kFa, bit(x, 1), bit(x, 2), bit(x, 4), bit(x, 5)) |
                           f4(kFb, bit(x, 7), bit(x, 11), bit(x, 13), bit(x, 14)) << 1 |
                           f4(kFb, bit(x, 16), bit(x, 20), bit(x, 22), bit(x, 25)) << 2 |
                           f4(kFb, bit(x, 27), bit(x, 28), bit(x, 30), bit(x, 32)) << 3 |
                           f4(kFa, bit(x, 33), bit(x, 42), bit(x, 43), bit(x, 45)) << 4;
    return (kFc >> index) & 1;
}

std::uint64_t hitag2Init(std::uint64_t key, std::uint32_t serial, std::uint32_t iv)
{
    std::uint64_t x = serial | (key & 0xFFFF) << 32;
    for (int i = 0; i < 32; ++i) {
        x >>= 1;
        const std::uint64_t in = hitag2Filter(x) ^ bit(key, 16 + i) ^ bit(iv, i);
        x |= in << 47;
    }
    return x;
}

unsigned hitag2Step(std::uint64_t& x)
{
    const std::uint64_t feedback = parity64(x & kTaps);
    x = ((x >> 1) | feedback << 47) & kRegisterMask;
    return hitag2Filter(x);
}

void hitag2ByteInit(Hitag2Register& r, const std::uint8_t id[4], const std::uint8_t key[6],
                    const std::uint8_t random[4])
{
    r.reg[0] = id[0];
    r.reg[1] = id[1];
    r.reg[2] = id[2];
    r.reg[3] = id[3];
    r.reg[4] = key[4];
    r.reg[5] = key[5];
    for (int i = 0; i < 32; ++i) {
        const unsigned k = (key[i >> 3] >> (7 - (i & 7))) & 1;
        const unsigned v = (random[i >> 3] >> (7 - (i & 7))) & 1;
        byteShift(r, byteFilterAhead(r) ^ k ^ v);
    }
}

unsigned hitag2ByteStep(Hitag2Register& r)
{
    unsigned tapped = 0;
    for (int i = 0; i < 6; ++i)
        tapped ^= r.reg[i] & kTapBytes[i];
    const unsigned feedback = parity64(tapped);
    const unsigned out = byteFilterAhead(r);
    byteShift(r, feedback);
    return out;
}

}  // namespace korvex
