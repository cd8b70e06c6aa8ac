// A constant-time AES for processors without AES instructions: four blocks
// bitsliced into eight 64-bit words (word b holds bit b of all 64 bytes), the
// S-box computed as a circuit of XOR, AND and NOT over the words (Boyar and
// Peralta, "A depth-16 circuit for the AES S-box", 2011), ShiftRows and
// MixColumns as fixed bit moves. No table is looked up and no branch taken
// on key or data; the key expansion uses the same S-box circuit.
//
// Bit p of a word is byte p of the 64 bytes: block p / 16, and within the
// block column (p % 16) / 4 and row p % 4 (the FIPS 197 byte order).
#include <cstring>

#include "algo/cipher/aes_impl.h"
#include "algo/cipher/block_modes.h"
#include "platform/secure_wipe.h"

namespace korvex::aes_engine {
namespace {

using Slices = std::uint64_t[8];

// The S-box on eight bit planes, x0 the top bit (Boyar–Peralta: 23 XORs in
// the top linear layer, 32 ANDs and XORs in the middle, 30 XORs/XNORs at the
// bottom). Works on any unsigned word type: every bit position is one S-box.
template <class T>
inline void sboxCircuit(T* q)
{
    const T x0 = q[7], x1 = q[6], x2 = q[5], x3 = q[4], x4 = q[3], x5 = q[2], x6 = q[1], x7 = q[0];

    const T y14 = x3 ^ x5, y13 = x0 ^ x6, y9 = x0 ^ x3, y8 = x0 ^ x5;
    const T t0 = x1 ^ x2;
    const T y1 = t0 ^ x7, y4 = y1 ^ x3, y12 = y13 ^ y14, y2 = y1 ^ x0, y5 = y1 ^ x6, y3 = y5 ^ y8;
    const T t1 = x4 ^ y12;
    const T y15 = t1 ^ x5, y20 = t1 ^ x1, y6 = y15 ^ x7, y10 = y15 ^ t0, y11 = y20 ^ y9, y7 = x7 ^ y11;
    const T y17 = y10 ^ y11, y19 = y10 ^ y8, y16 = t0 ^ y11, y21 = y13 ^ y16, y18 = x0 ^ y16;

    const T t2 = y12 & y15, t3 = y3 & y6, t4 = t3 ^ t2, t5 = y4 & x7, t6 = t5 ^ t2, t7 = y13 & y16;
    const T t8 = y5 & y1, t9 = t8 ^ t7, t10 = y2 & y7, t11 = t10 ^ t7, t12 = y9 & y11, t13 = y14 & y17;
    const T t14 = t13 ^ t12, t15 = y8 & y10, t16 = t15 ^ t12, t17 = t4 ^ t14, t18 = t6 ^ t16, t19 = t9 ^ t14;
    const T t20 = t11 ^ t16, t21 = t17 ^ y20, t22 = t18 ^ y19, t23 = t19 ^ y21, t24 = t20 ^ y18;

    const T t25 = t21 ^ t22, t26 = t21 & t23, t27 = t24 ^ t26, t28 = t25 & t27, t29 = t28 ^ t22;
    const T t30 = t23 ^ t24, t31 = t22 ^ t26, t32 = t31 & t30, t33 = t32 ^ t24, t34 = t23 ^ t33;
    const T t35 = t27 ^ t33, t36 = t24 & t35, t37 = t36 ^ t34, t38 = t27 ^ t36, t39 = t29 & t38;
    const T t40 = t25 ^ t39;

    const T t41 = t40 ^ t37, t42 = t29 ^ t33, t43 = t29 ^ t40, t44 = t33 ^ t37, t45 = t42 ^ t41;
    const T z0 = t44 & y15, z1 = t37 & y6, z2 = t33 & x7, z3 = t43 & y16, z4 = t40 & y1, z5 = t29 & y7;
    const T z6 = t42 & y11, z7 = t45 & y17, z8 = t41 & y10, z9 = t44 & y12, z10 = t37 & y3, z11 = t33 & y4;
    const T z12 = t43 & y13, z13 = t40 & y5, z14 = t29 & y2, z15 = t42 & y9, z16 = t45 & y14, z17 = t41 & y8;

    const T t46 = z15 ^ z16, t47 = z10 ^ z11, t48 = z5 ^ z13, t49 = z9 ^ z10, t50 = z2 ^ z12, t51 = z2 ^ z5;
    const T t52 = z7 ^ z8, t53 = z0 ^ z3, t54 = z6 ^ z7, t55 = z16 ^ z17, t56 = z12 ^ t48, t57 = t50 ^ t53;
    const T t58 = z4 ^ t46, t59 = z3 ^ t54, t60 = t46 ^ t57, t61 = z14 ^ t57, t62 = t52 ^ t58, t63 = t49 ^ t58;
    const T t64 = z4 ^ t59, t65 = t61 ^ t62, t66 = z1 ^ t63;
    const T s0 = t59 ^ t63, s6 = t56 ^ ~t62, s7 = t48 ^ ~t60, t67 = t64 ^ t65;
    const T s3 = t53 ^ t66, s4 = t51 ^ t66, s5 = t47 ^ t65, s1 = t64 ^ ~s3, s2 = t55 ^ ~t67;

    q[7] = s0;
    q[6] = s1;
    q[5] = s2;
    q[4] = s3;
    q[3] = s4;
    q[2] = s5;
    q[1] = s6;
    q[0] = s7;
}

// The inverse affine transformation of FIPS 197, 5.3.2 (constant 0x05):
// bit i is the XOR of bits i+2, i+5 and i+7 (mod 8).
inline void inverseAffine(std::uint64_t* q)
{
    std::uint64_t r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = q[(i + 2) & 7] ^ q[(i + 5) & 7] ^ q[(i + 7) & 7];
    r[0] = ~r[0];
    r[2] = ~r[2];
    std::memcpy(q, r, sizeof r);
}

// InvSubBytes from the forward circuit: with A^-1 the inverse affine map,
// S^-1 = A^-1 . S . A^-1 (the inversion in GF(2^8) is its own inverse).
inline void invSbox(std::uint64_t* q)
{
    inverseAffine(q);
    sboxCircuit(q);
    inverseAffine(q);
}

// Transposition of an 8x8 bit matrix held in a 64-bit word (bit 8i + j to
// bit 8j + i), by three rounds of delta swaps.
inline std::uint64_t transpose8(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00aa00aa00aa00aaull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000cccc0000ccccull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000f0f0f0f0ull;
    x ^= t ^ (t << 28);
    return x;
}

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline void store64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
}

// 64 bytes to bit planes and back.
void toSlices(const std::uint8_t* bytes, std::uint64_t* q)
{
    std::uint64_t y[8];
    for (int k = 0; k < 8; ++k)
        y[k] = transpose8(load64(bytes + 8 * k));  // byte b of y[k]: bit b of bytes 8k..8k+7
    for (int b = 0; b < 8; ++b) {
        std::uint64_t w = 0;
        for (int k = 0; k < 8; ++k)
            w |= ((y[k] >> (8 * b)) & 0xff) << (8 * k);
        q[b] = w;
    }
}

void fromSlices(const std::uint64_t* q, std::uint8_t* bytes)
{
    for (int k = 0; k < 8; ++k) {
        std::uint64_t y = 0;
        for (int b = 0; b < 8; ++b)
            y |= ((q[b] >> (8 * k)) & 0xff) << (8 * b);
        store64(bytes + 8 * k, transpose8(y));
    }
}

constexpr std::uint64_t kRow0 = 0x1111111111111111ull;

// ShiftRows: row r of each block (the bits 4c + r of its 16-bit lane) moves
// r columns left, a rotation of the lane by 4r bit positions.
inline std::uint64_t shiftRows(std::uint64_t x)
{
    const std::uint64_t r1 = x & (kRow0 << 1), r2 = x & (kRow0 << 2), r3 = x & (kRow0 << 3);
    return (x & kRow0) | ((r1 >> 4) & 0x0fff0fff0fff0fffull) | ((r1 << 12) & 0xf000f000f000f000ull) |
           ((r2 >> 8) & 0x00ff00ff00ff00ffull) | ((r2 << 8) & 0xff00ff00ff00ff00ull) |
           ((r3 >> 12) & 0x000f000f000f000full) | ((r3 << 4) & 0xfff0fff0fff0fff0ull);
}

inline std::uint64_t invShiftRows(std::uint64_t x)
{
    const std::uint64_t r1 = x & (kRow0 << 1), r2 = x & (kRow0 << 2), r3 = x & (kRow0 << 3);
    return (x & kRow0) | ((r1 << 4) & 0xfff0fff0fff0fff0ull) | ((r1 >> 12) & 0x000f000f000f000full) |
           ((r2 << 8) & 0xff00ff00ff00ff00ull) | ((r2 >> 8) & 0x00ff00ff00ff00ffull) |
           ((r3 << 12) & 0xf000f000f000f000ull) | ((r3 >> 4) & 0x0fff0fff0fff0fffull);
}

// Row r of each column takes row r + 1 (rot1) or r + 2 (rot2), mod 4.
inline std::uint64_t rot1(std::uint64_t x)
{
    return ((x >> 1) & 0x7777777777777777ull) | ((x << 3) & 0x8888888888888888ull);
}
inline std::uint64_t rot2(std::uint64_t x)
{
    return ((x >> 2) & 0x3333333333333333ull) | ((x << 2) & 0xccccccccccccccccull);
}

// MixColumns: a'_r = {02}(a_r + a_{r+1}) + a_{r+1} + a_{r+2} + a_{r+3}, the
// multiplication by {02} (xtime) a move of the planes with the reduction
// by x^8 + x^4 + x^3 + x + 1 folded into planes 1, 3 and 4.
inline void mixColumns(std::uint64_t* q)
{
    std::uint64_t r1[8], t[8];
    for (int b = 0; b < 8; ++b) {
        r1[b] = rot1(q[b]);
        t[b] = q[b] ^ r1[b];
    }
    const std::uint64_t u[8] = {t[7], t[0] ^ t[7], t[1], t[2] ^ t[7], t[3] ^ t[7], t[4], t[5], t[6]};
    for (int b = 0; b < 8; ++b)
        q[b] = u[b] ^ r1[b] ^ rot2(t[b]);
}

// InvMixColumns as {04}x^2 + {05} followed by MixColumns (FIPS 197, 4.3):
// a_r += {04}(a_r + a_{r+2}), then MixColumns.
inline void invMixColumns(std::uint64_t* q)
{
    std::uint64_t w[8];
    for (int b = 0; b < 8; ++b)
        w[b] = q[b] ^ rot2(q[b]);
    // {04} w: two xtime steps.
    const std::uint64_t w2[8] = {w[7], w[0] ^ w[7], w[1], w[2] ^ w[7], w[3] ^ w[7], w[4], w[5], w[6]};
    const std::uint64_t w4[8] = {w2[7], w2[0] ^ w2[7], w2[1], w2[2] ^ w2[7], w2[3] ^ w2[7], w2[4], w2[5], w2[6]};
    for (int b = 0; b < 8; ++b)
        q[b] ^= w4[b];
    mixColumns(q);
}

// The round keys, each repeated for the four blocks, as bit planes. Wiped
// when it goes.
class SlicedKeys {
public:
    SlicedKeys(int nr, const std::uint8_t* rk) : nr_(nr)
    {
        std::uint8_t four[64];
        for (int r = 0; r <= nr; ++r) {
            for (int i = 0; i < 4; ++i)
                std::memcpy(four + 16 * i, rk + 16 * r, 16);
            toSlices(four, k_[r]);
        }
        platform::secureWipe(four, sizeof four);
    }
    ~SlicedKeys() { platform::secureWipe(k_, sizeof k_); }
    SlicedKeys(const SlicedKeys&) = delete;
    SlicedKeys& operator=(const SlicedKeys&) = delete;

    void encrypt(std::uint64_t* q) const
    {
        addKey(q, 0);
        for (int r = 1; r < nr_; ++r) {
            sboxCircuit(q);
            for (int b = 0; b < 8; ++b)
                q[b] = shiftRows(q[b]);
            mixColumns(q);
            addKey(q, r);
        }
        sboxCircuit(q);
        for (int b = 0; b < 8; ++b)
            q[b] = shiftRows(q[b]);
        addKey(q, nr_);
    }

    void decrypt(std::uint64_t* q) const
    {
        addKey(q, nr_);
        for (int r = nr_ - 1; r >= 1; --r) {
            for (int b = 0; b < 8; ++b)
                q[b] = invShiftRows(q[b]);
            invSbox(q);
            addKey(q, r);
            invMixColumns(q);
        }
        for (int b = 0; b < 8; ++b)
            q[b] = invShiftRows(q[b]);
        invSbox(q);
        addKey(q, 0);
    }

    // Up to four blocks from `in` to `out` (the rest of the 64 bytes is
    // padding that is computed and dropped).
    void run(bool forward, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const
    {
        std::uint8_t buf[64] = {};
        std::memcpy(buf, in, 16 * blocks);
        Slices q;
        toSlices(buf, q);
        forward ? encrypt(q) : decrypt(q);
        fromSlices(q, buf);
        std::memcpy(out, buf, 16 * blocks);
        platform::secureWipe(buf, sizeof buf);
        platform::secureWipe(q, sizeof q);
    }

private:
    void addKey(std::uint64_t* q, int r) const
    {
        for (int b = 0; b < 8; ++b)
            q[b] ^= k_[r][b];
    }

    int nr_;
    std::uint64_t k_[15][8];
};

void blocksThrough(bool forward, int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out,
                   std::size_t blocks)
{
    const SlicedKeys keys(nr, rk);
    for (std::size_t b = 0; b < blocks; b += 4) {
        const std::size_t n = blocks - b < 4 ? blocks - b : 4;
        keys.run(forward, in + 16 * b, out + 16 * b, n);
    }
}

// SubWord of the key expansion: the four bytes through the circuit.
void subWord(std::uint8_t* w)
{
    std::uint32_t q[8];
    for (int b = 0; b < 8; ++b) {
        q[b] = 0;
        for (int i = 0; i < 4; ++i)
            q[b] |= static_cast<std::uint32_t>((w[i] >> b) & 1) << i;
    }
    sboxCircuit(q);
    for (int i = 0; i < 4; ++i) {
        std::uint8_t v = 0;
        for (int b = 0; b < 8; ++b)
            v = static_cast<std::uint8_t>(v | ((q[b] >> i) & 1) << b);
        w[i] = v;
    }
    platform::secureWipe(q, sizeof q);
}

constexpr std::uint8_t kRcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

}  // namespace

void ctExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key)
{
    const int nk = params.nk;
    const int words = 4 * (params.nr + 1);
    std::memcpy(roundKeys, key, 4 * static_cast<std::size_t>(nk));
    for (int i = nk; i < words; ++i) {
        std::uint8_t t[4] = {roundKeys[4 * i - 4], roundKeys[4 * i - 3], roundKeys[4 * i - 2], roundKeys[4 * i - 1]};
        if (i % nk == 0) {
            // SubWord(RotWord(temp)) xor Rcon[i/Nk]
            const std::uint8_t first = t[0];
            t[0] = t[1];
            t[1] = t[2];
            t[2] = t[3];
            t[3] = first;
            subWord(t);
            t[0] ^= kRcon[i / nk];
        } else if (params.aes256 && i % nk == 4) {
            // The extra SubWord is tied to the 256-bit flag, not to Nk > 6.
            subWord(t);
        }
        for (int j = 0; j < 4; ++j)
            roundKeys[4 * i + j] = static_cast<std::uint8_t>(roundKeys[4 * (i - nk) + j] ^ t[j]);
        platform::secureWipe(t, sizeof t);
    }
}

void ctEncryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    blocksThrough(true, nr, rk, in, out, blocks);
}

void ctDecryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    blocksThrough(false, nr, rk, in, out, blocks);
}

void ctCbcEncrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    const SlicedKeys keys(nr, rk);
    const std::uint8_t* chain = iv;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t* block = data + 16 * b;
        modes::xorBlock<16>(block, chain);
        keys.run(true, block, block, 1);
        chain = block;
    }
}

void ctCbcDecrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    // Four blocks at a time: the ciphertext of the group is kept for the
    // chaining before it is overwritten.
    const SlicedKeys keys(nr, rk);
    std::uint8_t chain[16];
    std::uint8_t kept[64];
    std::memcpy(chain, iv, 16);
    for (std::size_t b = 0; b < blocks; b += 4) {
        const std::size_t n = blocks - b < 4 ? blocks - b : 4;
        std::uint8_t* group = data + 16 * b;
        std::memcpy(kept, group, 16 * n);
        keys.run(false, group, group, n);
        modes::xorBlock<16>(group, chain);
        for (std::size_t i = 1; i < n; ++i)
            modes::xorBlock<16>(group + 16 * i, kept + 16 * (i - 1));
        std::memcpy(chain, kept + 16 * (n - 1), 16);
    }
    platform::secureWipe(kept, sizeof kept);
}

void ctCbcMac(int nr, const std::uint8_t* rk, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks)
{
    const SlicedKeys keys(nr, rk);
    for (std::size_t b = 0; b < blocks; ++b) {
        modes::xorBlock<16>(x, data + 16 * b);
        keys.run(true, x, x, 1);
    }
}

void ctCtr(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t length,
           CounterWidth width)
{
    const SlicedKeys keys(nr, rk);
    std::uint8_t counter[16];
    std::uint8_t stream[64];
    std::memcpy(counter, iv, 16);
    for (std::size_t off = 0; off < length; off += 64) {
        const std::size_t bytes = length - off < 64 ? length - off : 64;
        const std::size_t n = (bytes + 15) / 16;
        for (std::size_t i = 0; i < n; ++i) {
            std::memcpy(stream + 16 * i, counter, 16);
            if (width == CounterWidth::Whole)
                modes::ctrIncrement<16>(counter);
            else
                modes::ctrIncrement<4>(counter + 12);
        }
        keys.run(true, stream, stream, n);
        for (std::size_t i = 0; i < bytes; ++i)
            data[off + i] ^= stream[i];
    }
    platform::secureWipe(stream, sizeof stream);
}

}  // namespace korvex::aes_engine
