// Base64 codec, RFC 4648 section 4 (standard alphabet, "=" padding).
#include "algo/codec/base64.h"

namespace korvex {
namespace {

// Converts bytes to Base64 text and back, three bytes to four characters at a time. The encoder
// works out the full output size and compares it with the caller's capacity before writing, so a
// refused call leaves `out` untouched. The decoder checks only the length of the text and maps
// each character through decodeValue, where unknown characters become 0.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lenient reverse mapping: anything outside the alphabet (the pad included)
// is the value 0; nothing is rejected or skipped.
constexpr std::uint8_t decodeValue(std::uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint8_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint8_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;
}

}  // namespace

int base64Encode(const std::uint8_t* data, std::int32_t n, std::uint8_t* out, std::int32_t& length)
{
    // Leaves before `length` is touched, so the caller still sees its own capacity there.
    if (n <= 0)
        return 0;
    // Computed in 64 bits, since 4/3 of a large n does not fit in 32. For n = 5 this is 4 * (7 /
    // 3) = 8 characters, and 9 bytes with the terminator.
    const std::int64_t chars = 4 * ((static_cast<std::int64_t>(n) + 2) / 3);
    const std::int64_t needed = chars + 1;
    if (needed > INT32_MAX) {
        length = INT32_MAX;
        return kBase64BufferTooSmall;
    }
    if (length < needed) {
        length = static_cast<std::int32_t>(needed);
        return kBase64BufferTooSmall;
    }

    std::int64_t i = 0;
    std::uint8_t* p = out;
    for (; i + 3 <= n; i += 3) {
        const std::uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
        *p++ = static_cast<std::uint8_t>(kAlphabet[b0 >> 2]);
        *p++ = static_cast<std::uint8_t>(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        *p++ = static_cast<std::uint8_t>(kAlphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        *p++ = static_cast<std::uint8_t>(kAlphabet[b2 & 63]);
    }
    // Zero, one or two bytes remain. One byte gives two characters and two pads: 0x4d becomes
    // indices 19 and 16, so "TQ==".
    const std::int64_t left = n - i;
    if (left == 1) {
        const std::uint8_t b0 = data[i];
        *p++ = static_cast<std::uint8_t>(kAlphabet[b0 >> 2]);
        *p++ = static_cast<std::uint8_t>(kAlphabet[(b0 & 3) << 4]);
        *p++ = '=';
        *p++ = '=';
    } else if (left == 2) {
        const std::uint8_t b0 = data[i], b1 = data[i + 1];
        *p++ = static_cast<std::uint8_t>(kAlphabet[b0 >> 2]);
        *p++ = static_cast<std::uint8_t>(kAlphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        *p++ = static_cast<std::uint8_t>(kAlphabet[(b1 & 15) << 2]);
        *p++ = '=';
    }
    *p = 0;
    // Counts the characters without the terminator, unlike the size reported on failure.
    length = static_cast<std::int32_t>(chars);
    return 0;
}

bool base64Decode(const std::uint8_t* text, std::int32_t L, std::uint8_t* out, std::int32_t& outLength)
{
    outLength = 0;
    if (L < 4 || L % 4 != 0)
        return true;

    std::int64_t decoded = base64DecodeBufferSize(L);
    // Only the last two characters are looked at. "TQ==" starts from 3 bytes and comes down to 1.
    if (text[L - 1] == '=') {
        --decoded;
        if (text[L - 2] == '=')
            --decoded;
    }
    outLength = static_cast<std::int32_t>(decoded);

    // Groups are written whole while their offset is below outLength; the
    // last one may put up to two zero bytes past outLength (where the pads
    // stood), still inside the 3*L/4 bytes the caller provides.
    for (std::int64_t in = 0, at = 0; at < decoded; in += 4, at += 3) {
        const std::uint8_t w = decodeValue(text[in]);
        const std::uint8_t x = decodeValue(text[in + 1]);
        const std::uint8_t y = decodeValue(text[in + 2]);
        const std::uint8_t z = decodeValue(text[in + 3]);
        // Joins four 6-bit values into three bytes, and the casts drop the bits that belong to the
        // byte before. "TWFu" gives 19, 22, 5 and 46, which become 77, 97 and 110, the bytes of
        // "Man".
        out[at] = static_cast<std::uint8_t>((w << 2) | (x >> 4));
        out[at + 1] = static_cast<std::uint8_t>((x << 4) | (y >> 2));
        out[at + 2] = static_cast<std::uint8_t>((y << 6) | z);
    }
    return false;
}

}  // namespace korvex
