// CMAC, NIST SP 800-38B / RFC 4493, over any 16-byte block cipher.
#include <cstring>

#include "algo/cipher/aead.h"
#include "platform/secret.h"

namespace korvex {
namespace {

// Doubling in GF(2^128) with the block read big-endian: shift left one bit,
// and on a carry out XOR the constant R128 = 0^120 || 10000111.
void doubleBlock(const std::uint8_t* in, std::uint8_t* out)
{
    const std::uint8_t carry = in[0] >> 7;
    for (int i = 0; i < 15; ++i)
        out[i] = static_cast<std::uint8_t>((in[i] << 1) | (in[i + 1] >> 7));
    out[15] = static_cast<std::uint8_t>((in[15] << 1) ^ (0x87 & (0 - carry)));
}

}  // namespace

bool equalConstantTime(const std::uint8_t* a, const std::uint8_t* b, std::size_t length)
{
    // Every byte is read whatever the earlier ones held; volatile keeps the
    // compiler from ending the loop at the first difference.
    volatile std::uint8_t diff = 0;
    for (std::size_t i = 0; i < length; ++i)
        diff = static_cast<std::uint8_t>(diff | (a[i] ^ b[i]));
    return diff == 0;
}

void cmac(const BlockCipher& cipher, const std::uint8_t* message, std::size_t length, std::uint8_t* mac,
          CmacTrace* trace)
{
    // L and the subkeys come from the key, the blocks from the message:
    // all wipe themselves.
    SecretBlock16 l, k1, k2;
    cipher(l.data(), l.data());
    doubleBlock(l.data(), k1.data());
    doubleBlock(k1.data(), k2.data());

    // n blocks, the last one complete only when the length is a non-zero
    // multiple of 16 (SP 800-38B, 6.2 steps 2 and 3).
    const std::size_t n = length == 0 ? 1 : (length + 15) / 16;
    const bool complete = length != 0 && length % 16 == 0;
    SecretBlock16 last;
    const std::size_t lastOffset = 16 * (n - 1);
    const std::size_t lastBytes = length - lastOffset;
    if (lastBytes != 0)
        std::memcpy(last.data(), message + lastOffset, lastBytes);
    if (!complete)
        last[lastBytes] = 0x80;
    modes::xorBlock<16>(last.data(), complete ? k1.data() : k2.data());

    SecretBlock16 x;
    modes::cbcMacBlocks(cipher, x.data(), message, n - 1);
    modes::xorBlock<16>(x.data(), last.data());
    cipher(x.data(), mac);

    if (trace) {
        trace->l = l;
        trace->k1 = k1;
        trace->k2 = k2;
        trace->last = last;
    }
}

}  // namespace korvex
