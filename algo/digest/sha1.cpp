// SHA-1, FIPS 180-4 section 6.1, and HMAC-SHA1, RFC 2104.
#include "algo/digest/sha1.h"

#include <array>
#include <cstring>

#include "platform/secret.h"

namespace korvex {
namespace {

constexpr std::uint32_t kSha1Iv[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

inline std::uint32_t rotl(std::uint32_t x, unsigned n)
{
    return (x << n) | (x >> (32 - n));
}

void compress(std::uint32_t h[5], const std::uint8_t* block)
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
    const std::size_t padded = sha1PaddedSize(length);
    block[length] = 0x80;
    std::memset(block + length + 1, 0, padded - length - 1);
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
    for (std::size_t off = 0; off < whole; off += kSha1BlockSize)
        compress(h.data(), data + off);
    platform::SecretArray<2 * kSha1BlockSize> tail;
    const std::size_t rest = length - whole;
    if (rest)
        std::memcpy(tail.data(), data + whole, rest);
    const std::size_t padded = padTail(tail.data(), rest, total);
    for (std::size_t off = 0; off < padded; off += kSha1BlockSize)
        compress(h.data(), tail.data() + off);
    storeDigest(h.data(), digest);
}

}  // namespace

void sha1InPlace(std::uint8_t* buffer, std::int32_t length, std::uint8_t* digest)
{
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t padded = padTail(buffer, n, n);
    std::uint32_t h[5];
    std::memcpy(h, kSha1Iv, sizeof h);
    for (std::size_t off = 0; off < padded; off += kSha1BlockSize)
        compress(h, buffer + off);
    storeDigest(h, digest);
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
