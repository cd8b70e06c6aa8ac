// SHA-256 compression, FIPS 180-4, 6.2.2: portable C, and the x86 SHA
// extensions (SHA256RNDS2 runs two rounds on the state held as ABEF/CDGH,
// SHA256MSG1/MSG2 extend the message schedule four words at a time).
#include "algo/digest/sha256_compress.h"

#include <cstring>

#include "platform/cpu_features.h"
#include "platform/secure_wipe.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Guards the intrinsics, compressShaNi and the dispatch in sha256Blocks together; where it is not
// defined, only the portable rounds are built.
#define KORVEX_SHA_NI 1
#endif

namespace korvex {
namespace {

// The 16-byte alignment is required: compressShaNi reads four constants at a time with
// _mm_load_si128, which faults on an unaligned address.
alignas(16) constexpr std::uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie between 1 and 31, since n = 0 would shift by 32, which is undefined.
constexpr std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

#ifdef KORVEX_SHA_NI
// `blocks` blocks with the state kept in registers between them.
__attribute__((target("sha,sse4.1"))) void compressShaNi(std::uint32_t state[8], const std::uint8_t* block,
                                                         std::size_t blocks)
{
    // Reverses the bytes within each 32-bit lane, turning big-endian message words into native
    // ones with the earliest word in the lowest lane.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    tmp = _mm_shuffle_epi32(tmp, 0xb1);                // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1b);          // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xf0);       // CDGH
    // With zero blocks the state is only repacked and stored back unchanged; sha256Digest relies
    // on this for inputs below 64 bytes.
    for (; blocks != 0; --blocks, block += 64) {
        const __m128i abefSaved = state0, cdghSaved = state1;

        // m[g % 4] holds W[4g .. 4g+3] when group g (rounds 4g .. 4g+3) runs.
        __m128i m[4];
        // Unrolled whole, so that m[] stays in registers.
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            if (g < 4)
                m[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)), byteSwap);
            // Holds W + K for four rounds. SHA256RNDS2 uses the two low lanes, so the shuffle
            // further down brings the upper two into place for the second pair.
            __m128i msg = _mm_add_epi32(m[g & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(kK + 4 * g)));
            // The result is the new ABEF, while the old ABEF in state0 now serves as CDGH. The
            // second call swaps the roles back, so both names fit again at the end of each group.
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            if (g >= 3 && g < 15) {
                // W[4g+4 ..]: sigma1 terms and W[t-7] onto the sigma0 part MSG1 left.
                __m128i& next = m[(g + 1) & 3];
                // The shifted pair is W[4g-3 .. 4g], the W[t-7] terms: for g = 3 it adds W[9..12]
                // to what becomes W[16..19]. It must read m[(g + 3) & 3] before the MSG1 step
                // below overwrites that entry.
                next = _mm_add_epi32(next, _mm_alignr_epi8(m[g & 3], m[(g + 3) & 3], 4));
                next = _mm_sha256msg2_epu32(next, m[g & 3]);
            }
            msg = _mm_shuffle_epi32(msg, 0x0e);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
            // Starts the words three groups ahead by adding sigma0 terms to W[t-16]: g = 1 begins
            // W[16..19] and g = 12 begins W[60..63], the last ones needed.
            if (g >= 1 && g < 13)
                m[(g + 3) & 3] = _mm_sha256msg1_epu32(m[(g + 3) & 3], m[g & 3]);
        }
        state0 = _mm_add_epi32(state0, abefSaved);
        state1 = _mm_add_epi32(state1, cdghSaved);
    }
    tmp = _mm_shuffle_epi32(state0, 0x1b);        // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xb1);     // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xf0);  // DCBA: A B C D in memory
    state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE: E F G H in memory
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

bool haveShaNi()
{
    // All three are needed: besides the SHA instructions, the byte shuffle and alignr are SSSE3
    // and the blend is SSE4.1.
    const platform::CpuFeatures& cpu = platform::cpuFeatures();
    return cpu.shani && cpu.sse41 && cpu.ssse3;
}
#endif

}  // namespace

void sha256CompressPortable(std::uint32_t state[8], const std::uint8_t* block)
{
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = static_cast<std::uint32_t>(block[4 * t]) << 24 | static_cast<std::uint32_t>(block[4 * t + 1]) << 16 |
               static_cast<std::uint32_t>(block[4 * t + 2]) << 8 | block[4 * t + 3];
    // Sums wrap modulo 2^32, as the standard defines them, which unsigned arithmetic gives
    // directly.
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4], f = state[5], g = state[6],
                  h = state[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[t] + w[t];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the input state back chains the blocks, so the caller must pass the same state on
    // from block to block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void sha256Compress(std::uint32_t state[8], const std::uint8_t* block)
{
    sha256Blocks(state, block, 1);
}

// The path is chosen once per call and not per block, so passing many blocks together also saves
// repacking the state on the SHA extension path.
void sha256Blocks(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count)
{
#ifdef KORVEX_SHA_NI
    if (haveShaNi()) {
        compressShaNi(state, blocks, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        sha256CompressPortable(state, blocks + 64 * i);
}

void sha256Digest(const std::uint8_t* data, std::size_t length, std::uint8_t* digest)
{
    std::uint32_t state[8];
    std::memcpy(state, kSha256InitialHash, sizeof state);
    const std::size_t whole = length / 64;
    sha256Blocks(state, data, whole);
    // The tail: the rest, 0x80, zeros and the 64-bit big-endian bit length.
    std::uint8_t tail[128] = {};
    const std::size_t rest = length - whole * 64;
    // Skips the copy when nothing is left over, so a null data pointer with length 0 does not
    // reach memcpy.
    if (rest)
        std::memcpy(tail, data + whole * 64, rest);
    tail[rest] = 0x80;
    // The 0x80 and the length take 9 bytes: a rest of 55 still fits one block, a rest of 56 needs
    // 65 bytes and so two.
    const std::size_t tailBytes = rest + 9 <= 64 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
    // Fills the last 8 bytes from the end backwards; a 3-byte message is 24 bits, so the final
    // byte is 0x18 and the seven before it are zero.
    for (int i = 0; i < 8; ++i)
        tail[tailBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    sha256Blocks(state, tail, tailBytes / 64);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
    // Both buffers derive from the message. A plain memset just before the return could be dropped
    // as a dead store.
    platform::secureWipe(tail, sizeof tail);
    platform::secureWipe(state, sizeof state);
}

}  // namespace korvex
