/*
 * Builds and reads PKCS #1 v1.5 padded blocks of the form 00, type, padding, 00, message, without
 * touching any key. The encoder fills a block as long as the modulus; the decoder finds where the
 * message starts and leaves the copying to its caller.
 */
#include "rsa/pkcs1.h"

#include <cstring>

namespace korvex {

int pkcs1V15Encode(const std::uint8_t* message, std::int32_t length, int blockType, std::int32_t modulusBits,
                   std::uint8_t* out, std::int32_t& outLength)
{
    if (blockType != 1 && blockType != 2)
        return kPkcs1InvalidBlockType;
    // Rounds up to whole bytes: 1024 bits give 1031 / 8 = 128. The 64-bit sum cannot overflow for
    // large bit counts.
    const std::int64_t k = (static_cast<std::int64_t>(modulusBits) + 7) / 8;
    if (length < 0 || static_cast<std::int64_t>(length) + kPkcs1Overhead > k)
        return kPkcs1MessageTooLong;
    // A short buffer is left unwritten, and outLength reports the size it needs.
    if (outLength < k) {
        outLength = static_cast<std::int32_t>(k);
        return kPkcs1BufferTooSmall;
    }
    const std::int64_t psLength = k - length - 3;
    out[0] = 0x00;
    out[1] = static_cast<std::uint8_t>(blockType);
    if (blockType == 1) {
        std::memset(out + 2, 0xFF, static_cast<std::size_t>(psLength));
    } else {
        // Odd, hence non-zero, bytes that depend only on the first data byte.
        const unsigned first = length > 0 ? message[0] : 0u;
        for (std::int64_t i = 0; i < psLength; ++i) {
            const unsigned c = first | static_cast<unsigned>(i % 256);
            out[2 + i] = static_cast<std::uint8_t>((c & 1u) != 0 ? c : 255u - c);
        }
    }
    out[2 + psLength] = 0x00;
    if (length > 0)
        std::memcpy(out + 3 + psLength, message, static_cast<std::size_t>(length));
    outLength = static_cast<std::int32_t>(k);
    return kPkcs1Ok;
}

bool pkcs1V15Decode(const std::uint8_t* block, std::int32_t k, std::int32_t& messageOffset)
{
    if (k < kPkcs1Overhead || block[0] != 0x00)
        return false;
    if (block[1] == 0x02) {
        std::int32_t i = 2;
        while (i < k && block[i] != 0x00)
            ++i;
        if (i >= k - 1 || i - 2 < 8)
            return false;
        messageOffset = i + 1;
        return true;
    }
    if (block[1] != 0x01)
        return false;
    std::int32_t i = 2;
    // Stopping at k - 2 keeps i at most k - 1, so the separator test below stays inside the block.
    while (i <= k - 2 && block[i] == 0xFF)
        ++i;
    if (block[i] != 0x00)
        return false;
    messageOffset = i + 1;
    return true;
}

}  // namespace korvex
