// SHA-3 and SHAKE (FIPS 202). The permutation keeps the 25 lanes in locals
// and writes each round out step by step (theta, rho and pi together, chi,
// iota), so the compiler holds them in registers; the lanes are read and
// written little-endian whatever the machine (FIPS 202, B.1).
#include "algo/digest/sha3.h"

#include <cpuid.h>

#include <bit>
#include <cstring>

#include "platform/cpu_features.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

// The iota constants, one per round, XORed into lane 0 alone. They make the rounds differ from
// each other, so their order matters.
constexpr std::uint64_t kRoundConstants[24] = {
    0x0000000000000001ull, 0x0000000000008082ull, 0x800000000000808aull, 0x8000000080008000ull, 0x000000000000808bull,
    0x0000000080000001ull, 0x8000000080008081ull, 0x8000000000008009ull, 0x000000000000008aull, 0x0000000000000088ull,
    0x0000000080008009ull, 0x000000008000000aull, 0x000000008000808bull, 0x800000000000008bull, 0x8000000000008089ull,
    0x8000000000008003ull, 0x8000000000008002ull, 0x8000000000000080ull, 0x000000000000800aull, 0x800000008000000aull,
    0x8000000080008081ull, 0x8000000000008080ull, 0x0000000080000001ull, 0x8000000080008008ull,
};

// The mask keeps the right shift below 64 when n is 0, where 64 - 0 would be an undefined shift.
inline std::uint64_t rotl(std::uint64_t v, int n)
{
    return (v << n) | (v >> ((64 - n) & 63));
}

// Goes through memcpy because p need not be 8-byte aligned.
inline std::uint64_t load64(const std::uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    std::uint64_t v = 0;
    // Starts from the highest byte so that p[0] ends up in the low 8 bits, the same value the
    // little-endian branch reads directly.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline void store64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// XORs a whole block of `rate` bytes into the lanes.
void absorbBlock(std::uint64_t lanes[25], const std::uint8_t* block, std::size_t rate)
{
    // The rates from sha3RateBytes are all multiples of 8, so whole lanes cover the block: 136
    // bytes fill lanes 0 to 16. The lanes beyond the rate are the capacity and input never touches
    // them directly.
    for (std::size_t i = 0; i < rate / 8; ++i)
        lanes[i] ^= load64(block + 8 * i);
}

// Addresses the state as 200 bytes with the lowest byte of each lane first, whatever the machine:
// byte 10 is lane 1, shifted left by 16 bits. `at` must be below 200.
void xorByte(std::uint64_t lanes[25], std::size_t at, std::uint8_t b)
{
    lanes[at / 8] ^= static_cast<std::uint64_t>(b) << (8 * (at % 8));
}

// Reads with the same byte numbering that xorByte writes with.
std::uint8_t laneByte(const std::uint64_t lanes[25], std::size_t at)
{
    return static_cast<std::uint8_t>(lanes[at / 8] >> (8 * (at % 8)));
}

// Ends the absorbing phase: closes the last block, permutes once and turns `used` from the fill
// position into the read position. It needs used < rate, which sha3Feed guarantees by permuting as
// soon as a block is full, so there is always room for the suffix, even with empty input.
void pad(Sha3State& s, Sha3Trace* trace)
{
    // pad10*1 after the domain bits (FIPS 202, 5.1 and B.2): the suffix byte
    // at the first free place, 0x80 in the block's last byte.
    xorByte(s.lanes, s.used, s.suffix);
    // When only one byte is free, both XORs hit that same byte and combine: 0x06 becomes 0x86 and
    // 0x1f becomes 0x9f. An assignment in place of the XOR would lose the suffix.
    xorByte(s.lanes, s.rate - 1, 0x80);
    keccakF1600(s.lanes);
    s.used = 0;
    s.squeezing = true;
    // The trace takes all 200 bytes of the state, capacity included, as they stand after the first
    // permutation that follows the padding.
    if (trace)
        for (std::size_t i = 0; i < 200; ++i)
            (*trace)[i] = laneByte(s.lanes, i);
}

// One round on the 25 locals a00..a24: theta, rho and pi together
// (B[y, 2x + 3y] = rot(A[x, y] ^ D[x], r[x, y])), chi row by row, iota.
#define KORVEX_KECCAK_ROUND(r)                                                                                         \
    do {                                                                                                               \
        const std::uint64_t c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20;                                                          \
        const std::uint64_t c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;                                                          \
        const std::uint64_t c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22;                                                          \
        const std::uint64_t c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;                                                          \
        const std::uint64_t c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;                                                          \
        const std::uint64_t d0 = c4 ^ rotl(c1, 1);                                                                     \
        const std::uint64_t d1 = c0 ^ rotl(c2, 1);                                                                     \
        const std::uint64_t d2 = c1 ^ rotl(c3, 1);                                                                     \
        const std::uint64_t d3 = c2 ^ rotl(c4, 1);                                                                     \
        const std::uint64_t d4 = c3 ^ rotl(c0, 1);                                                                     \
        const std::uint64_t b00 = a00 ^ d0;                                                                            \
        const std::uint64_t b10 = rotl(a01 ^ d1, 1);                                                                   \
        const std::uint64_t b20 = rotl(a02 ^ d2, 62);                                                                  \
        const std::uint64_t b05 = rotl(a03 ^ d3, 28);                                                                  \
        const std::uint64_t b15 = rotl(a04 ^ d4, 27);                                                                  \
        const std::uint64_t b16 = rotl(a05 ^ d0, 36);                                                                  \
        const std::uint64_t b01 = rotl(a06 ^ d1, 44);                                                                  \
        const std::uint64_t b11 = rotl(a07 ^ d2, 6);                                                                   \
        const std::uint64_t b21 = rotl(a08 ^ d3, 55);                                                                  \
        const std::uint64_t b06 = rotl(a09 ^ d4, 20);                                                                  \
        const std::uint64_t b07 = rotl(a10 ^ d0, 3);                                                                   \
        const std::uint64_t b17 = rotl(a11 ^ d1, 10);                                                                  \
        const std::uint64_t b02 = rotl(a12 ^ d2, 43);                                                                  \
        const std::uint64_t b12 = rotl(a13 ^ d3, 25);                                                                  \
        const std::uint64_t b22 = rotl(a14 ^ d4, 39);                                                                  \
        const std::uint64_t b23 = rotl(a15 ^ d0, 41);                                                                  \
        const std::uint64_t b08 = rotl(a16 ^ d1, 45);                                                                  \
        const std::uint64_t b18 = rotl(a17 ^ d2, 15);                                                                  \
        const std::uint64_t b03 = rotl(a18 ^ d3, 21);                                                                  \
        const std::uint64_t b13 = rotl(a19 ^ d4, 8);                                                                   \
        const std::uint64_t b14 = rotl(a20 ^ d0, 18);                                                                  \
        const std::uint64_t b24 = rotl(a21 ^ d1, 2);                                                                   \
        const std::uint64_t b09 = rotl(a22 ^ d2, 61);                                                                  \
        const std::uint64_t b19 = rotl(a23 ^ d3, 56);                                                                  \
        const std::uint64_t b04 = rotl(a24 ^ d4, 14);                                                                  \
        a00 = b00 ^ (~b01 & b02) ^ kRoundConstants[r];                                                                 \
        a01 = b01 ^ (~b02 & b03);                                                                                      \
        a02 = b02 ^ (~b03 & b04);                                                                                      \
        a03 = b03 ^ (~b04 & b00);                                                                                      \
        a04 = b04 ^ (~b00 & b01);                                                                                      \
        a05 = b05 ^ (~b06 & b07);                                                                                      \
        a06 = b06 ^ (~b07 & b08);                                                                                      \
        a07 = b07 ^ (~b08 & b09);                                                                                      \
        a08 = b08 ^ (~b09 & b05);                                                                                      \
        a09 = b09 ^ (~b05 & b06);                                                                                      \
        a10 = b10 ^ (~b11 & b12);                                                                                      \
        a11 = b11 ^ (~b12 & b13);                                                                                      \
        a12 = b12 ^ (~b13 & b14);                                                                                      \
        a13 = b13 ^ (~b14 & b10);                                                                                      \
        a14 = b14 ^ (~b10 & b11);                                                                                      \
        a15 = b15 ^ (~b16 & b17);                                                                                      \
        a16 = b16 ^ (~b17 & b18);                                                                                      \
        a17 = b17 ^ (~b18 & b19);                                                                                      \
        a18 = b18 ^ (~b19 & b15);                                                                                      \
        a19 = b19 ^ (~b15 & b16);                                                                                      \
        a20 = b20 ^ (~b21 & b22);                                                                                      \
        a21 = b21 ^ (~b22 & b23);                                                                                      \
        a22 = b22 ^ (~b23 & b24);                                                                                      \
        a23 = b23 ^ (~b24 & b20);                                                                                      \
        a24 = b24 ^ (~b20 & b21);                                                                                      \
    } while (0)

// The 24 rounds, written once; compiled for the base instruction set and,
// below, for processors with BMI1, whose ANDN does chi's ~b & c in one step.
__attribute__((always_inline)) inline void rounds(std::uint64_t st[25])
{
    // Lane x, y of the standard is st[x + 5y], so a00 to a04 are the row y = 0. The work is done
    // on copies, and st stays unchanged until the store at the end.
    std::uint64_t a00 = st[0], a01 = st[1], a02 = st[2], a03 = st[3], a04 = st[4];
    std::uint64_t a05 = st[5], a06 = st[6], a07 = st[7], a08 = st[8], a09 = st[9];
    std::uint64_t a10 = st[10], a11 = st[11], a12 = st[12], a13 = st[13], a14 = st[14];
    std::uint64_t a15 = st[15], a16 = st[16], a17 = st[17], a18 = st[18], a19 = st[19];
    std::uint64_t a20 = st[20], a21 = st[21], a22 = st[22], a23 = st[23], a24 = st[24];
    // Two rounds per pass. The count of 24 is even, so round + 1 reaches 23 at most and stays
    // inside the constant table.
    for (int round = 0; round < 24; round += 2) {
        KORVEX_KECCAK_ROUND(round);
        KORVEX_KECCAK_ROUND(round + 1);
    }
    st[0] = a00, st[1] = a01, st[2] = a02, st[3] = a03, st[4] = a04;
    st[5] = a05, st[6] = a06, st[7] = a07, st[8] = a08, st[9] = a09;
    st[10] = a10, st[11] = a11, st[12] = a12, st[13] = a13, st[14] = a14;
    st[15] = a15, st[16] = a16, st[17] = a17, st[18] = a18, st[19] = a19;
    st[20] = a20, st[21] = a21, st[22] = a22, st[23] = a23, st[24] = a24;
}

#undef KORVEX_KECCAK_ROUND

// The target attribute lets the compiler use BMI1 in this function, and the forced inlining of
// rounds() is what brings the round code under it. It may run only on a processor with BMI1, which
// permutation() checks.
__attribute__((target("bmi"))) void permuteBmi(std::uint64_t st[25])
{
    rounds(st);
}

// The same rounds without the attribute, so both functions give identical results and differ only
// in the instructions used.
void permutePortable(std::uint64_t st[25])
{
    rounds(st);
}

// BMI1 came with AVX2 on both makers' processors; the ANDN path is taken
// where CPUID reports both, so turning AVX2 off (platform::ScopedCpuFeatures)
// runs the portable rounds.
using Permutation = void (*)(std::uint64_t*);

Permutation permutation()
{
    // CPUID is slow, so its answer is kept after the first call; the initialisation of a local
    // static is thread-safe.
    static const bool bmi1 = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        // BMI1 is reported in EBX of leaf 7, subleaf 0. The call returns 0 when the processor
        // lacks that leaf, which then counts as no BMI1.
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_BMI) != 0;
    }();
    // Unlike the cached BMI1 bit, the AVX2 flag is read on every call, so a change to the feature
    // set takes effect at the next choice.
    return bmi1 && platform::cpuFeatures().avx2 ? permuteBmi : permutePortable;
}

}  // namespace

// Chooses the implementation on each call; sha3Feed does so once and keeps the pointer for its
// loop over whole blocks.
void keccakF1600(std::uint64_t lanes[25])
{
    permutation()(lanes);
}

// Returns 0 for the SHAKE kinds, which have no fixed output length. sha3() uses that 0 as the sign
// to take the caller's length instead.
std::size_t sha3DigestBytes(Sha3Kind kind)
{
    switch (kind) {
    case Sha3Kind::Sha3_224:
        return 28;
    case Sha3Kind::Sha3_256:
        return 32;
    case Sha3Kind::Sha3_384:
        return 48;
    case Sha3Kind::Sha3_512:
        return 64;
    case Sha3Kind::Shake128:
    case Sha3Kind::Shake256:
        break;
    }
    return 0;
}

// The capacity is twice the digest size and the rate is the rest of the 200-byte state: SHA3-256
// gives 200 - 64 = 136 and SHA3-512 gives 200 - 128 = 72. SHAKE needs its own cases because its
// digest size of 0 would yield a rate of 200, with no capacity at all.
std::size_t sha3RateBytes(Sha3Kind kind)
{
    switch (kind) {
    case Sha3Kind::Shake128:
        return 168;
    case Sha3Kind::Shake256:
        return 136;
    default:
        return 200 - 2 * sha3DigestBytes(kind);
    }
}

// Must run before the first feed or squeeze. It sets every field those functions use, so a state
// that has already been squeezed can be started again, also with another kind.
void sha3Start(Sha3State& s, Sha3Kind kind)
{
    std::memset(s.lanes, 0, sizeof s.lanes);
    s.rate = sha3RateBytes(kind);
    s.used = 0;
    // The suffix joins the domain bits and the first padding bit, lowest bit first: SHA-3 appends
    // 0, 1 and then the 1 of the padding, giving 0x06; SHAKE appends four ones and the padding 1,
    // giving 0x1f.
    s.suffix = kind == Sha3Kind::Shake128 || kind == Sha3Kind::Shake256 ? 0x1f : 0x06;
    s.squeezing = false;
}

// Takes input in pieces of any size; the split does not affect the digest. It first completes a
// block left open by an earlier call, then absorbs whole blocks a lane at a time, and leaves the
// remainder in the lanes with `used` as its length.
void sha3Feed(Sha3State& s, const std::uint8_t* data, std::size_t length)
{
    // Once squeezing has begun, input is ignored without a report, as XORing it in would disturb
    // the output still to be read. A zero length returns here before data is touched.
    if (s.squeezing || length == 0)
        return;
    // The open block already sits in the lanes, so new bytes are XORed in behind it and no
    // separate buffer is kept.
    if (s.used != 0) {
        while (length != 0 && s.used < s.rate) {
            xorByte(s.lanes, s.used++, *data++);
            --length;
        }
        // The input ran out before the block was full; `used` records how far it got for the next
        // call.
        if (s.used < s.rate)
            return;
        keccakF1600(s.lanes);
        s.used = 0;
    }
    const Permutation permute = permutation();  // chosen once for the whole input
    // A block that is exactly full is permuted at once, which keeps `used` below the rate on
    // return. At rate 136, 300 bytes in a fresh state make two blocks, and the remaining 28 bytes
    // are left for the loop below.
    while (length >= s.rate) {
        absorbBlock(s.lanes, data, s.rate);
        permute(s.lanes);
        data += s.rate;
        length -= s.rate;
    }
    // `used` is 0 whenever this point is reached, so the remainder starts at byte 0 of the block.
    for (std::size_t i = 0; i < length; ++i)
        xorByte(s.lanes, i, data[i]);
    s.used = length;
}

// The first call pads and closes the input; later calls carry on at the saved position, so reading
// 10 and then 22 bytes gives the same output as reading 32 at once. The trace is written only by
// the call that does the padding.
void sha3Squeeze(Sha3State& s, std::uint8_t* out, std::size_t length, Sha3Trace* trace)
{
    if (!s.squeezing)
        pad(s, trace);
    while (length != 0) {
        // The next block is made only when a further byte is wanted: reading exactly 168 bytes of
        // SHAKE128 costs no permutation beyond the one in pad().
        if (s.used == s.rate) {
            keccakF1600(s.lanes);
            s.used = 0;
        }
        // Copies a whole lane when the position is at a lane boundary and at least 8 bytes are
        // wanted. Otherwise single bytes are taken, which also brings an odd position back to a
        // boundary: from 10, six single bytes lead to 16.
        if (s.used % 8 == 0 && length >= 8 && s.used + 8 <= s.rate) {
            store64(out, s.lanes[s.used / 8]);
            out += 8;
            s.used += 8;
            length -= 8;
            continue;
        }
        *out++ = laneByte(s.lanes, s.used++);
        --length;
    }
}

// One-shot form that runs start, feed and squeeze in the order they require. outBytes counts only
// for the SHAKE kinds; the fixed kinds return their own digest size whatever is passed.
std::vector<std::uint8_t> sha3(Sha3Kind kind, std::span<const std::uint8_t> data, std::size_t outBytes,
                               Sha3Trace* trace)
{
    Sha3State s;
    sha3Start(s, kind);
    sha3Feed(s, data.data(), data.size());
    std::vector<std::uint8_t> out(sha3DigestBytes(kind) != 0 ? sha3DigestBytes(kind) : outBytes);
    sha3Squeeze(s, out.data(), out.size(), trace);
    // The state depends on the input, and the permutation can be run backwards, so it is erased
    // once the output has been copied out.
    platform::secureWipe(&s, sizeof s);
    return out;
}

}  // namespace korvex
