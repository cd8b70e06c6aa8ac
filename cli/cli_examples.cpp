/*
 * Answers, for an item alias, what its example still needs from the user, by a linear search in a
 * constant table. runRequest turns the answer into its refusal, and the lists use an empty answer
 * as the sign of a runnable example.
 */
#include "cli/cli_examples.h"

#include <array>
#include <utility>

namespace korvex {
namespace {

constexpr std::string_view kHexData = "the hex data: --A HEX";
constexpr std::string_view kKeyPair = "a key pair: run sm2-keygen first and pass its fields --B, --C, --D and --F";

// The size is written out: a new row needs 22 raised, or the initializer no longer compiles.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNeeds = {{
    {"sum", kHexData},
    {"xor", kHexData},
    {"ubx-checksum", kHexData},
    {"hex-escape", kHexData},
    {"hex-invert", kHexData},
    {"hex-string-bit-reverse", kHexData},
    {"hex-byte-bit-reverse", kHexData},
    {"hex-to-ascii", kHexData},
    {"ascii-to-hex", "the text: --A TEXT"},
    {"hex-add-space", kHexData},
    {"hex-remove-space", kHexData},
    {"hex-add-backslash-x", kHexData},
    {"hex-to-bin-file", "the hex data to write: --A HEX"},
    {"base64-cipher", kHexData},
    {"base64-decipher", "the base64 text: --A TEXT"},
    {"hex-to-bits", "the sampled bytes: --A HEX"},
    {"modbus-crc", "the frame: --A HEX"},
    {"md5", kHexData},
    {"sm2-sign", kKeyPair},
    {"sm2-verify", "a signature: run sm2-sign first and pass its --A, --C, --D, --E, --G and --H"},
    {"sm2-encrypt", kKeyPair},
    {"sm2-decrypt", "a ciphertext: run sm2-encrypt first and pass its InputG as --A, the private key as --B and --F"},
}};

}  // namespace

std::string_view exampleNeeds(std::string_view alias)
{
    for (const auto& [name, needs] : kNeeds)
        if (name == alias)
            return needs;
    // An alias that is not in the table, even a misspelt one, counts as running on its own.
    return {};
}

}  // namespace korvex
