// SM4 without tables: the state of up to 16 blocks held as bit planes, the
// S-box as a Boolean circuit (sm4_sbox.h) and the linear transform L as
// shifts of whole planes. Nothing indexes memory or branches on key or data.
#include <cstring>

#include "algo/cipher/sm4_paths.h"
#include "algo/cipher/sm4_sbox.h"
#include "platform/secure_wipe.h"

namespace korvex::sm4detail {
namespace {

// Layout: a word of NB blocks is 8 planes; plane j holds bit j of each byte,
// at bit s * NB + b for the byte of significance s (0 = least) of block b.
// Rotating the words left by 8 moves every byte up one significance: the
// planes rotate left by NB within their 4 * NB bits.
template <int NB>
struct Planes {
    static constexpr std::uint64_t kMask = NB == 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (4 * NB)) - 1;
    // The circuit's NOTs set the unused bits above 4 * NB; they are masked off.
    static constexpr std::uint64_t rot8(std::uint64_t p) { return ((p << NB) | ((p & kMask) >> (3 * NB))) & kMask; }
    static constexpr std::uint64_t laneMask(int s) { return ((std::uint64_t{1} << NB) - 1) << (s * NB); }
};

// The round keys as planes: every lane of byte s holds the key's bit.
template <int NB>
void keyPlanes(const std::uint32_t* rk, std::uint64_t (*k)[8])
{
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 8; ++j) {
            std::uint64_t p = 0;
            for (int s = 0; s < 4; ++s)
                p |= (0 - ((static_cast<std::uint64_t>(rk[i]) >> (8 * s + j)) & 1)) & Planes<NB>::laneMask(s);
            k[i][j] = p;
        }
}

// L(B) = B ^ (B <<< 2) ^ (B <<< 10) ^ (B <<< 18) ^ (B <<< 24)
//      = B ^ (B <<< 24) ^ C ^ (C <<< 8) ^ (C <<< 16) with C = B <<< 2.
// Rotating by 2 moves plane j to j + 2; planes 6 and 7 wrap into the next
// byte up as planes 0 and 1.
template <int NB>
inline void roundPlanes(std::uint64_t* x0, const std::uint64_t* x1, const std::uint64_t* x2, const std::uint64_t* x3,
                        const std::uint64_t* k)
{
    using P = Planes<NB>;
    std::uint64_t b[8];
    for (int j = 0; j < 8; ++j)
        b[j] = x1[j] ^ x2[j] ^ x3[j] ^ k[j];
    sboxPlanes(b);
    std::uint64_t c[8];
    c[0] = P::rot8(b[6]);
    c[1] = P::rot8(b[7]);
    for (int j = 2; j < 8; ++j)
        c[j] = b[j - 2];
    for (int j = 0; j < 8; ++j) {
        const std::uint64_t c8 = P::rot8(c[j]);
        const std::uint64_t b24 = P::rot8(P::rot8(P::rot8(b[j])));
        x0[j] ^= b[j] ^ b24 ^ c[j] ^ c8 ^ P::rot8(c8);
    }
}

template <int NB>
void rounds(std::uint64_t (*x)[8], const std::uint64_t (*k)[8])
{
    for (int i = 0; i < 32; i += 4) {
        roundPlanes<NB>(x[0], x[1], x[2], x[3], k[i]);
        roundPlanes<NB>(x[1], x[2], x[3], x[0], k[i + 1]);
        roundPlanes<NB>(x[2], x[3], x[0], x[1], k[i + 2]);
        roundPlanes<NB>(x[3], x[0], x[1], x[2], k[i + 3]);
    }
}

// 8x8 bit matrix transpose (H. S. Warren, "Hacker's Delight", 7-3): bit c
// of byte r goes to bit r of byte c.
constexpr std::uint64_t transpose8(std::uint64_t v)
{
    std::uint64_t t = (v ^ (v >> 7)) & 0x00aa00aa00aa00aaull;
    v ^= t ^ (t << 7);
    t = (v ^ (v >> 14)) & 0x0000cccc0000ccccull;
    v ^= t ^ (t << 14);
    t = (v ^ (v >> 28)) & 0x00000000f0f0f0f0ull;
    v ^= t ^ (t << 28);
    return v;
}

// Sixteen blocks (zeros past `n`) into planes: word w of block b is bytes
// 4w..4w+3, big-endian, so the byte of significance s is byte 4w + 3 - s.
void load16(const std::uint8_t* in, std::size_t n, std::uint64_t (*x)[8])
{
    std::memset(x, 0, sizeof(std::uint64_t) * 32);
    for (int w = 0; w < 4; ++w)
        for (int s = 0; s < 4; ++s) {
            const int pos = 4 * w + 3 - s;
            std::uint64_t half[2] = {0, 0};
            for (std::size_t b = 0; b < n; ++b)
                half[b >> 3] |= static_cast<std::uint64_t>(in[16 * b + pos]) << (8 * (b & 7));
            const std::uint64_t lo = transpose8(half[0]), hi = transpose8(half[1]);
            for (int j = 0; j < 8; ++j)
                x[w][j] |= (((lo >> (8 * j)) & 0xff) | (((hi >> (8 * j)) & 0xff) << 8)) << (16 * s);
        }
}

// The planes back into bytes; the output block is X35 X34 X33 X32, which
// after 32 rounds sit in x[3], x[2], x[1], x[0].
void store16(std::uint64_t (*x)[8], std::uint8_t* out, std::size_t n)
{
    for (int w = 0; w < 4; ++w)
        for (int s = 0; s < 4; ++s) {
            const int pos = 4 * w + 3 - s;
            std::uint64_t lo = 0, hi = 0;
            for (int j = 0; j < 8; ++j) {
                const std::uint64_t p = x[3 - w][j] >> (16 * s);
                lo |= (p & 0xff) << (8 * j);
                hi |= ((p >> 8) & 0xff) << (8 * j);
            }
            lo = transpose8(lo);
            hi = transpose8(hi);
            for (std::size_t b = 0; b < n; ++b)
                out[16 * b + pos] = static_cast<std::uint8_t>((b < 8 ? lo : hi) >> (8 * (b & 7)));
        }
}

// One word into planes of four bits and back.
constexpr void wordToPlanes(std::uint32_t a, std::uint64_t* p)
{
    for (int j = 0; j < 8; ++j) {
        std::uint64_t v = 0;
        for (int s = 0; s < 4; ++s)
            v |= static_cast<std::uint64_t>((a >> (8 * s + j)) & 1) << s;
        p[j] = v;
    }
}

constexpr std::uint32_t planesToWord(const std::uint64_t* p)
{
    std::uint32_t a = 0;
    for (int j = 0; j < 8; ++j)
        for (int s = 0; s < 4; ++s)
            a |= static_cast<std::uint32_t>((p[j] >> s) & 1) << (8 * s + j);
    return a;
}

constexpr std::uint32_t tauPlanes(std::uint32_t a)
{
    std::uint64_t p[8] = {};
    wordToPlanes(a, p);
    sboxPlanes(p);
    return planesToWord(p);
}

// The circuit against the published S-box (GB/T 32907-2016, 6.2): its first
// row and last entries, and a byte in each position.
static_assert(tauPlanes(0x00010203) == 0xd690e9fe && tauPlanes(0x0c0d0e0f) == 0x28fb2c05 &&
              tauPlanes(0xfcfdfeff) == 0xd7cb3948 && tauPlanes(0x7f80a5c3) == 0x9eea6692);

}  // namespace

std::uint32_t tauPortable(std::uint32_t a)
{
    return tauPlanes(a);
}

void cryptPortable(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    std::uint64_t x[4][8];
    if (blocks == 1) {
        // A lone block (CBC encryption, the block-function interface): four
        // lanes per plane instead of sixteen.
        std::uint64_t k[32][8];
        keyPlanes<1>(rk, k);
        for (int w = 0; w < 4; ++w) {
            const std::uint32_t v = static_cast<std::uint32_t>(in[4 * w]) << 24 |
                                    static_cast<std::uint32_t>(in[4 * w + 1]) << 16 |
                                    static_cast<std::uint32_t>(in[4 * w + 2]) << 8 | in[4 * w + 3];
            wordToPlanes(v, x[w]);
        }
        rounds<1>(x, k);
        for (int w = 0; w < 4; ++w) {
            const std::uint32_t v = planesToWord(x[3 - w]);
            out[4 * w] = static_cast<std::uint8_t>(v >> 24);
            out[4 * w + 1] = static_cast<std::uint8_t>(v >> 16);
            out[4 * w + 2] = static_cast<std::uint8_t>(v >> 8);
            out[4 * w + 3] = static_cast<std::uint8_t>(v);
        }
        platform::secureWipe(k, sizeof k);
        platform::secureWipe(x, sizeof x);
        return;
    }
    std::uint64_t k[32][8];
    keyPlanes<16>(rk, k);
    for (std::size_t done = 0; done < blocks; done += 16) {
        const std::size_t n = blocks - done < 16 ? blocks - done : 16;
        load16(in + 16 * done, n, x);
        rounds<16>(x, k);
        store16(x, out + 16 * done, n);
    }
    platform::secureWipe(k, sizeof k);
    platform::secureWipe(x, sizeof x);
}

}  // namespace korvex::sm4detail
