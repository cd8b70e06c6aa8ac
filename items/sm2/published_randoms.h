// Random numbers printed in worked examples, each with the key set it is
// printed with: GB/T 32918 (SM2), GB/T 38635.2 (SM9), and this program's own
// example of "SM2_key_agreement". A number anyone can read is no secret: one
// SM2 or SM9 signature made with it gives the signing key away, and an
// encryption made with it can be decrypted by anyone. The items take such a
// number only together with its own key set, so the worked examples still
// come out exactly as printed, and refuse it with any other key.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvex {

struct PublishedRandom {
    std::string_view source;            // where it is printed
    std::u16string_view random;         // hex of the number (an integer: leading zero bytes do not count)
    std::u16string_view keySet;         // hex of the key set as the item holds it,
    std::u16string_view keySetId = {};  // followed by this ID where it names a recipient
};

// The one table of them.
std::span<const PublishedRandom> publishedRandoms();

// True when `random` (big-endian, as the item will use it) is a published
// number and `keySet` is not the key set it was published with.
bool isPublishedRandomMisused(std::span<const std::uint8_t> random, std::span<const std::uint8_t> keySet);

// The refusal line of every item that takes its random number from InputF.
inline constexpr char kPublishedRandomRefusal[] =
    "random num is a published example, only for its own key; clear inputF for a fresh one\r\n";

}  // namespace korvex
