// SHA-3 and the SHAKE extendable-output functions (FIPS 202) on
// Keccak-f[1600]: SHA3-224/256/384/512 with their fixed sizes, SHAKE128 and
// SHAKE256 with any output length (squeezed in as many calls as wanted).
//
// The permutation only adds, XORs, rotates and ANDs 64-bit lanes: nothing
// depends on the data but the values, so it is constant time as it stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvex {

enum class Sha3Kind { Sha3_224, Sha3_256, Sha3_384, Sha3_512, Shake128, Shake256 };

// The digest's size in bytes for SHA3-*, 0 for the SHAKEs (any length).
std::size_t sha3DigestBytes(Sha3Kind kind);
// The rate r/8 in bytes: 200 - 2 * capacity/8 (FIPS 202, 6.1 and 6.2).
std::size_t sha3RateBytes(Sha3Kind kind);

struct Sha3State {
    std::uint64_t lanes[25];  // A[x, y] at lanes[x + 5 * y], FIPS 202, 3.1.2
    std::size_t rate;         // bytes per block
    std::size_t used;         // bytes absorbed into the current block, or squeezed out of it
    std::uint8_t suffix;      // the domain bits and the first padding bit: 0x06 SHA-3, 0x1f SHAKE
    bool squeezing;
};

// The 200 bytes of the state after the last padded block was absorbed and
// permuted, before anything is squeezed out (lanes little-endian).
using Sha3Trace = std::array<std::uint8_t, 200>;

void sha3Start(Sha3State& s, Sha3Kind kind);
void sha3Feed(Sha3State& s, const std::uint8_t* data, std::size_t length);
// Pads the input on the first call, then writes the next `length` output
// bytes; a SHA3-* digest is its first sha3DigestBytes() bytes.
void sha3Squeeze(Sha3State& s, std::uint8_t* out, std::size_t length, Sha3Trace* trace = nullptr);

// The digest (SHA3-*, `outBytes` ignored) or `outBytes` bytes of SHAKE output.
std::vector<std::uint8_t> sha3(Sha3Kind kind, std::span<const std::uint8_t> data, std::size_t outBytes = 0,
                               Sha3Trace* trace = nullptr);

// Keccak-f[1600], the 24 rounds of FIPS 202, 3.3 and 3.4.
void keccakF1600(std::uint64_t lanes[25]);

}  // namespace korvex
