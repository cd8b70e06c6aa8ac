/*
 * Wraps a message in a padded block as long as the modulus, and finds where the message starts in
 * such a block. Encoding finishes its type and size checks before the first write to the block;
 * only type 2 draws random bytes. Decoding copies nothing and sets the offset only on success.
 */
#include "algo/rsa/pkcs1.h"

#include <openssl/rand.h>

#include <cstring>

#include "platform/secret.h"

namespace korvex {
namespace {

// Fills `ps` with random non-zero bytes (RFC 8017 7.2.1, step 2.a): zero
// bytes are drawn again, so every byte is uniform over 01..FF.
bool randomNonZero(std::uint8_t* ps, std::int64_t n)
{
    platform::SecretArray<64> pool;
    std::size_t left = 0;
    bool drawn = true;
    // The index moves only when a byte is kept, so a zero uses up pool bytes but no padding
    // position.
    for (std::int64_t i = 0; i < n;) {
        if (left == 0) {
            if (RAND_bytes(pool.data(), static_cast<int>(pool.size())) != 1) {
                drawn = false;
                break;
            }
            left = pool.size();
        }
        const std::uint8_t b = pool[--left];
        if (b != 0)
            ps[i++] = b;
    }
    return drawn;
}

}  // namespace

Pkcs1Status pkcs1V15Encode(const std::uint8_t* message, std::int32_t length, int blockType, std::int32_t modulusBits,
                           std::uint8_t* out, std::int32_t& outLength)
{
    if (blockType != 1 && blockType != 2)
        return Pkcs1Status::InvalidBlockType;
    // Rounds up to whole bytes: 1024 bits give 128, 1025 give 129.
    const std::int64_t k = (static_cast<std::int64_t>(modulusBits) + 7) / 8;
    if (length < 0 || static_cast<std::int64_t>(length) + kPkcs1Overhead > k)
        return Pkcs1Status::MessageTooLong;
    if (outLength < k) {
        outLength = static_cast<std::int32_t>(k);
        return Pkcs1Status::BufferTooSmall;
    }
    const std::int64_t psLength = k - length - 3;
    out[0] = 0x00;
    out[1] = static_cast<std::uint8_t>(blockType);
    if (blockType == 1) {
        std::memset(out + 2, 0xFF, static_cast<std::size_t>(psLength));
    } else if (!randomNonZero(out + 2, psLength)) {
        std::memset(out, 0, static_cast<std::size_t>(k));
        return Pkcs1Status::NoRandom;
    }
    out[2 + psLength] = 0x00;
    if (length > 0)
        std::memcpy(out + 3 + psLength, message, static_cast<std::size_t>(length));
    outLength = static_cast<std::int32_t>(k);
    return Pkcs1Status::Ok;
}

bool pkcs1V15Decode(const std::uint8_t* block, std::int32_t k, std::int32_t& messageOffset)
{
    if (k < kPkcs1Overhead || block[0] != 0x00)
        return false;
    if (block[1] == 0x02) {
        std::int32_t i = 2;
        while (i < k && block[i] != 0x00)
            ++i;
        // Here i is the first zero, or k if there is none. With k = 128, i = 127 leaves no message
        // and i = 9 means only 7 padding bytes; both fail.
        if (i >= k - 1 || i - 2 < 8)
            return false;
        messageOffset = i + 1;
        return true;
    }
    if (block[1] != 0x01)
        return false;
    std::int32_t i = 2;
    // Stopping at k - 1 at the latest keeps the read after the loop in bounds; a separator there
    // gives messageOffset = k.
    while (i <= k - 2 && block[i] == 0xFF)
        ++i;
    if (block[i] != 0x00)
        return false;
    messageOffset = i + 1;
    return true;
}

}  // namespace korvex
