// Hitag2, the 48-bit stream cipher of Hitag2 transponders, in two shapes that
// give the same keystream:
//  - a 64-bit-word form with the published filter constants, and
//  - a byte-oriented form of the kind microcontroller firmware uses (six
//    register bytes shifted with carries, the filter read one step ahead).
// Both read the filter constants by shifting them by state bits, never from
// a table in memory indexed by the state, and neither branches on the state:
// the key does not reach an address or a branch.
//
// Register bits are numbered x[0] (oldest, next to leave) to x[47] (newest).
// The initialisation takes a 32-bit serial s, a 48-bit key k and a 32-bit IV:
// x[0..31] = s, x[32..47] = k[0..15]; then 32 times: shift towards x[0] and
// set x[47] = filter(x) ^ k[16+i] ^ iv[i]. Each keystream step shifts in the
// feedback of the sixteen taps and outputs the filter of the new register.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace korvex {

// --- 64-bit-word form: bit j of the register value is x[j] -------------------

// A bit sequence from bytes taken in the given order, each most significant
// bit first: bit i of the result is element i of the sequence.
std::uint64_t hitag2Bits(const std::uint8_t* bytes, std::initializer_list<int> order);

// The non-linear filter (fa = 0x2C79, fb = 0x6671, fc = 0x7907287B).
unsigned hitag2Filter(std::uint64_t x);

// `key` bit i = k[i] (48 bits), `serial` bit i = s[i], `iv` bit i = iv[i].
std::uint64_t hitag2Init(std::uint64_t key, std::uint32_t serial, std::uint32_t iv);

// One keystream step; returns the keystream bit.
unsigned hitag2Step(std::uint64_t& x);

// --- byte-oriented form --------------------------------------------------------

// reg[0..5] holds x[0..47], x[8i] in bit 7 of reg[i].
struct Hitag2Register {
    std::uint8_t reg[6];
};

// The register from the ID bytes (s, each MSB first), the key bytes 4 and 5
// (k[0..15]), then the initialisation with key bytes 0..3 (k[16..47]) and the
// four random bytes, all MSB first.
void hitag2ByteInit(Hitag2Register& r, const std::uint8_t id[4], const std::uint8_t key[6],
                    const std::uint8_t random[4]);

// One keystream step of the byte form; returns the keystream bit.
unsigned hitag2ByteStep(Hitag2Register& r);

}  // namespace korvex
