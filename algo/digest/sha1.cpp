// SHA-1, FIPS 180-4 section 6.1, and HMAC-SHA1, RFC 2104: portable C, and
// the x86 SHA extensions when the processor has them (SHA1RNDS4 runs four
// rounds on A B C D with E folded into the message words by SHA1NEXTE;
// SHA1MSG1/MSG2 extend the message schedule four words at a time).
#include "algo/digest/sha1.h"

#include <array>
#include <cstring>

#include "platform/cpu_features.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KORVEX_SHA_NI 1
#endif

namespace korvex {
namespace {

// Computes SHA-1 over a whole message in one call, and HMAC-SHA1 on top of it. Both entry points
// pad with padTail, run compress over 64-byte blocks and write the five state words out
// big-endian. They differ in where the padding goes: sha1InPlace writes it into the caller's
// buffer, while sha1Pieces leaves its input untouched and pads a local copy of the tail. HMAC uses
// sha1Pieces twice, handing it the padded key as a prefix block.
constexpr std::uint32_t kSha1Iv[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

inline std::uint32_t rotl(std::uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

void compressPortable(std::uint32_t h[5], const std::uint8_t* block)
{
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = (std::uint32_t(block[4 * t]) << 24) | (std::uint32_t(block[4 * t + 1]) << 16) |
               (std::uint32_t(block[4 * t + 2]) << 8) | std::uint32_t(block[4 * t + 3]);
    for (int t = 16; t < 80; ++t)
        w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        const std::uint32_t temp = rotl(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

#ifdef KORVEX_SHA_NI
#define KORVEX_SHA1_TARGET __attribute__((target("sha,sse4.1")))

// Four rounds with the round function and constant of group f (0-3, each
// 20 rounds); the instruction takes f as an immediate.
KORVEX_SHA1_TARGET inline __m128i rounds4(__m128i abcd, __m128i e, int f)
{
    switch (f) {
    case 0:
        return _mm_sha1rnds4_epu32(abcd, e, 0);
    case 1:
        return _mm_sha1rnds4_epu32(abcd, e, 1);
    case 2:
        return _mm_sha1rnds4_epu32(abcd, e, 2);
    default:
        return _mm_sha1rnds4_epu32(abcd, e, 3);
    }
}

// `blocks` blocks with the state in registers: A B C D in one (A in the top
// lane), E in the top lane of another, the message words W[t] big-endian
// with W[4g] in the top lane.
KORVEX_SHA1_TARGET void compressShaNi(std::uint32_t h[5], const std::uint8_t* block, std::size_t blocks)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1b);
    __m128i e0 = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
    for (; blocks != 0; --blocks, block += kSha1BlockSize) {
        const __m128i abcdSaved = abcd, eSaved = e0;
        __m128i m[4];
        __m128i e1;
        // Group g is rounds 4g .. 4g+3; m[g % 4] holds W[4g .. 4g+3] then.
#pragma GCC unroll 20
        for (int g = 0; g < 20; ++g) {
            __m128i& w = m[g & 3];
            if (g < 4)
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)), byteSwap);
            if (g == 0) {
                e0 = _mm_add_epi32(e0, w);
                e1 = abcd;
                abcd = rounds4(abcd, e0, 0);
            } else if (g & 1) {
                e1 = _mm_sha1nexte_epu32(e1, w);  // E of these rounds, rotated from the A four rounds back
                e0 = abcd;
                abcd = rounds4(abcd, e1, g / 5);
            } else {
                e0 = _mm_sha1nexte_epu32(e0, w);
                e1 = abcd;
                abcd = rounds4(abcd, e0, g / 5);
            }
            // W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) for the groups ahead.
            if (g >= 3 && g <= 18)
                m[(g + 1) & 3] = _mm_sha1msg2_epu32(m[(g + 1) & 3], w);
            if (g >= 1 && g <= 16)
                m[(g + 3) & 3] = _mm_sha1msg1_epu32(m[(g + 3) & 3], w);
            if (g >= 2 && g <= 17)
                m[(g + 2) & 3] = _mm_xor_si128(m[(g + 2) & 3], w);
        }
        e0 = _mm_sha1nexte_epu32(e0, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1b));
    h[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}
#endif

// `blocks` consecutive blocks, on the path the processor offers.
void compress(std::uint32_t h[5], const std::uint8_t* block, std::size_t blocks = 1)
{
#ifdef KORVEX_SHA_NI
    const platform::CpuFeatures& cpu = platform::cpuFeatures();
    if (cpu.shani && cpu.sse41 && cpu.ssse3) {
        compressShaNi(h, block, blocks);
        return;
    }
#endif
    for (std::size_t i = 0; i < blocks; ++i)
        compressPortable(h, block + kSha1BlockSize * i);
}

void storeDigest(const std::uint32_t h[5], std::uint8_t* digest)
{
    for (int i = 0; i < 5; ++i) {
        digest[4 * i] = std::uint8_t(h[i] >> 24);
        digest[4 * i + 1] = std::uint8_t(h[i] >> 16);
        digest[4 * i + 2] = std::uint8_t(h[i] >> 8);
        digest[4 * i + 3] = std::uint8_t(h[i]);
    }
}

// Writes 0x80, zeros and the 64-bit big-endian bit length of `totalBytes`
// behind `length` bytes of `block`, which must hold sha1PaddedSize(length)
// bytes; returns that size.
std::size_t padTail(std::uint8_t* block, std::size_t length, std::uint64_t totalBytes)
{
    // 55 bytes still fit one block (55 + 9 = 64); 56 bytes need a second, giving 128.
    const std::size_t padded = sha1PaddedSize(length);
    block[length] = 0x80;
    std::memset(block + length + 1, 0, padded - length - 1);
    // Uses totalBytes rather than length, because blocks compressed earlier count towards the
    // message length too.
    const std::uint64_t bits = totalBytes * 8;
    for (int i = 0; i < 8; ++i)
        block[padded - 1 - i] = std::uint8_t(bits >> (8 * i));
    return padded;
}

// SHA-1 over a prefix block (or none) followed by `data`, without copying
// `data`: whole blocks are compressed where they lie, only the tail is
// padded in a local buffer.
void sha1Pieces(const std::uint8_t* prefix, const std::uint8_t* data, std::size_t length, std::uint8_t* digest)
{
    // Under HMAC the state is keyed by the pad block: it and the tail wipe
    // themselves.
    platform::Secret<std::array<std::uint32_t, 5>> h;
    std::memcpy(h.data(), kSha1Iv, h.size() * sizeof h[0]);
    std::uint64_t total = length;
    if (prefix) {
        compress(h.data(), prefix);
        total += kSha1BlockSize;
    }
    const std::size_t whole = length / kSha1BlockSize * kSha1BlockSize;
    compress(h.data(), data, whole / kSha1BlockSize);
    platform::SecretArray<2 * kSha1BlockSize> tail;
    const std::size_t rest = length - whole;
    if (rest)
        std::memcpy(tail.data(), data + whole, rest);
    const std::size_t padded = padTail(tail.data(), rest, total);
    compress(h.data(), tail.data(), padded / kSha1BlockSize);
    storeDigest(h.data(), digest);
}

}  // namespace

void sha1InPlace(std::uint8_t* buffer, std::int32_t length, std::uint8_t* digest)
{
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t padded = padTail(buffer, n, n);
    std::uint32_t h[5];
    std::memcpy(h, kSha1Iv, sizeof h);
    compress(h, buffer, padded / kSha1BlockSize);
    storeDigest(h, digest);
}

void sha1Digest(const std::uint8_t* data, std::size_t length, std::uint8_t* digest)
{
    sha1Pieces(nullptr, data, length, digest);
}

void hmacSha1(const std::uint8_t* key, std::int32_t keyLength, const std::uint8_t* message, std::int32_t messageLength,
              std::uint8_t* digest)
{
    const std::size_t keyLen = keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0;
    const std::size_t msgLen = messageLength > 0 ? static_cast<std::size_t>(messageLength) : 0;

    platform::SecretArray<kSha1BlockSize> k0;
    if (keyLen > kSha1BlockSize)
        sha1Pieces(nullptr, key, keyLen, k0.data());  // 20 bytes, then zeros
    else if (keyLen)
        std::memcpy(k0.data(), key, keyLen);

    platform::SecretArray<kSha1BlockSize> pad;
    for (std::size_t i = 0; i < kSha1BlockSize; ++i)
        pad[i] = k0[i] ^ 0x36;
    platform::SecretArray<kSha1DigestSize> inner;
    sha1Pieces(pad.data(), message, msgLen, inner.data());

    for (std::size_t i = 0; i < kSha1BlockSize; ++i)
        pad[i] = k0[i] ^ 0x5c;
    sha1Pieces(pad.data(), inner.data(), inner.size(), digest);
}

}  // namespace korvex
