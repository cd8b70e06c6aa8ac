// The block-cipher modes of NIST SP 800-38A (ECB, CBC, CTR) and the CBC-MAC
// of ISO/IEC 9797-1, written once over a block function, for every cipher of
// the module: AES and SM4 (16-byte blocks), DES and IDEA (8-byte blocks).
//
// A block function is anything callable as f(in, out) that puts one block of
// B bytes through the cipher; `in` and `out` may be the same buffer. The
// loops are templates so that a cipher's block function is inlined into them
// exactly as when each cipher had its own loops.
//
// BlockCipher is the same thing behind a pointer, for the authenticated modes
// (CMAC, GCM, CCM) that are compiled once and serve AES and SM4 alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/secret.h"

namespace korvex {

struct GhashPowers;  // ghash.h

// One direction of a 16-byte block cipher with its key already set. The
// many-block entries are optional: a cipher with a faster path over many
// blocks (several in flight, or bitsliced) sets them, and the loops below
// for BlockCipher use them, else the one-block function.
struct BlockCipher {
    const void* key = nullptr;
    void (*encrypt)(const void* key, const std::uint8_t* in, std::uint8_t* out) = nullptr;
    // ECB in this direction over `blocks` blocks.
    void (*blocks)(const void* key, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) = nullptr;
    // CBC in this direction in place, the IV only read.
    void (*cbc)(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks) = nullptr;
    // Forward direction only: CTR over `length` bytes in place, the counter
    // stepping as a 128-bit number or (low32) in its last 32 bits only.
    void (*ctr)(const void* key, const std::uint8_t* iv, std::uint8_t* data, std::size_t length, bool low32) = nullptr;
    // Forward direction only: x = E(x xor D) for each block D in turn.
    void (*cbcMac)(const void* key, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks) = nullptr;
    // Forward direction only: GCM's CTR (inc32) and GHASH of the ciphertext
    // in one pass over whole blocks in place, from `counter` (advanced) into
    // the accumulator `y` with the carry-less key `h`; returns the blocks
    // done, 0 where this processor has no such pass, the caller doing the
    // rest.
    std::size_t (*gcm)(const void* key, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                       std::uint8_t* data, std::size_t blocks, bool decrypt) = nullptr;
    void operator()(const std::uint8_t* in, std::uint8_t* out) const { encrypt(key, in, out); }
};

namespace modes {

template <std::size_t B>
inline void xorBlock(std::uint8_t* dst, const std::uint8_t* src)
{
    for (std::size_t i = 0; i < B; ++i)
        dst[i] ^= src[i];
}

// ECB over `blocks` whole blocks from `in` to `out` (may be the same buffer).
template <std::size_t B, class F>
void ecb(const F& f, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    for (std::size_t b = 0; b < blocks; ++b)
        f(in + B * b, out + B * b);
}

// CBC in place. The IV is only read: decryption over the same IV undoes
// encryption.
template <std::size_t B, class F>
void cbcEncrypt(const F& encrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    const std::uint8_t* chain = iv;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t* block = data + B * b;
        xorBlock<B>(block, chain);
        encrypt(block, block);
        chain = block;
    }
}

template <std::size_t B, class F>
void cbcDecrypt(const F& decrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    std::uint8_t chain[B];
    std::uint8_t kept[B];
    std::memcpy(chain, iv, B);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t* block = data + B * b;
        std::memcpy(kept, block, B);
        decrypt(block, block);
        xorBlock<B>(block, chain);
        std::memcpy(chain, kept, B);
    }
}

// The CTR counter step: the B bytes as one big-endian number plus one; all ff
// wraps to all 00. Every byte is visited and the carry added as a number, no
// branch on the counter: GCM's first counter block from an IV of other than
// 12 bytes comes out of GHASH under the key, and a carry that stops early
// would time it.
template <std::size_t B>
inline void ctrIncrement(std::uint8_t* counter)
{
    unsigned carry = 1;
    for (std::size_t i = B; i-- > 0;) {
        const unsigned v = counter[i] + carry;
        counter[i] = static_cast<std::uint8_t>(v);
        carry = v >> 8;
    }
}

// CTR encryption and decryption (one operation) of `length` bytes in place;
// a last partial block takes the front of its keystream block. The counter
// starts at `iv`, which is copied, never changed, and steps with `increment`
// (the whole block by default; GCM steps its last 32 bits only).
template <std::size_t B, class F, class Increment>
void ctr(const F& encrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t length, Increment increment)
{
    std::uint8_t counter[B];
    platform::Secret<std::array<std::uint8_t, B>> keystream;
    std::memcpy(counter, iv, B);
    std::size_t off = 0;
    for (; off + B <= length; off += B) {
        encrypt(counter, keystream.data());
        increment(counter);
        xorBlock<B>(data + off, keystream.data());
    }
    if (off < length) {
        encrypt(counter, keystream.data());
        for (std::size_t i = 0; off + i < length; ++i)
            data[off + i] ^= keystream[i];
    }
}

template <std::size_t B, class F>
void ctr(const F& encrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t length)
{
    ctr<B>(encrypt, iv, data, length, ctrIncrement<B>);
}

// ISO/IEC 9797-1 CBC-MAC chain without its final encryption:
// X = D1 ^ IV, then X = E(X) ^ Di for the following blocks. No data leaves
// X = IV. The caller applies the final transformation.
template <std::size_t B, class F>
void cbcMacChain(const F& encrypt, const std::uint8_t* iv, const std::uint8_t* data, std::size_t blocks,
                 std::uint8_t* x)
{
    std::memcpy(x, iv, B);
    for (std::size_t b = 0; b < blocks; ++b) {
        if (b != 0)
            encrypt(x, x);
        xorBlock<B>(x, data + B * b);
    }
}

// The same loops for a BlockCipher, through its many-block entries when it
// has them (chosen over the templates above as the more specialised match).
template <std::size_t B>
void ecb(const BlockCipher& f, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    static_assert(B == 16, "BlockCipher is a 16-byte block cipher");
    if (f.blocks) {
        f.blocks(f.key, in, out, blocks);
        return;
    }
    for (std::size_t b = 0; b < blocks; ++b)
        f(in + B * b, out + B * b);
}

template <std::size_t B>
void cbcEncrypt(const BlockCipher& encrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    static_assert(B == 16, "BlockCipher is a 16-byte block cipher");
    if (encrypt.cbc)
        encrypt.cbc(encrypt.key, iv, data, blocks);
    else
        cbcEncrypt<B, BlockCipher>(encrypt, iv, data, blocks);
}

template <std::size_t B>
void cbcDecrypt(const BlockCipher& decrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks)
{
    static_assert(B == 16, "BlockCipher is a 16-byte block cipher");
    if (decrypt.cbc)
        decrypt.cbc(decrypt.key, iv, data, blocks);
    else
        cbcDecrypt<B, BlockCipher>(decrypt, iv, data, blocks);
}

// CTR with the whole block as the counter.
template <std::size_t B>
void ctr(const BlockCipher& encrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t length)
{
    static_assert(B == 16, "BlockCipher is a 16-byte block cipher");
    if (encrypt.ctr)
        encrypt.ctr(encrypt.key, iv, data, length, false);
    else
        ctr<B>(encrypt, iv, data, length, ctrIncrement<B>);
}

// CTR stepping the last 32 bits of the counter block only (wrapping), the
// rest fixed: GCM's inc32 (NIST SP 800-38D, 6.2).
inline void ctrLow32(const BlockCipher& encrypt, const std::uint8_t* iv, std::uint8_t* data, std::size_t length)
{
    if (encrypt.ctr)
        encrypt.ctr(encrypt.key, iv, data, length, true);
    else
        ctr<16>(encrypt, iv, data, length, [](std::uint8_t* c) { ctrIncrement<4>(c + 12); });
}

// x = E(x xor D) for each of `blocks` blocks: the body of CBC-MAC and CMAC.
inline void cbcMacBlocks(const BlockCipher& encrypt, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks)
{
    if (encrypt.cbcMac) {
        encrypt.cbcMac(encrypt.key, x, data, blocks);
        return;
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        xorBlock<16>(x, data + 16 * b);
        encrypt(x, x);
    }
}

}  // namespace modes
}  // namespace korvex
