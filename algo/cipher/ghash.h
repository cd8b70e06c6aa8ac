// GHASH, NIST SP 800-38D section 6.4: Y = (Y xor X_i) * H in GF(2^128) over
// whole 16-byte blocks, in the standard's bit order (bit 0 of a block is the
// top bit of its first byte and the coefficient of x^0).
//
// Two paths, picked at run time from platform::cpuFeatures(), giving the same
// bytes:
// - carry-less multiply (PCLMULQDQ, and VPCLMULQDQ on 256-bit vectors where
//   present) with precomputed powers H^1..H^16, so that eight blocks (sixteen
//   on 256-bit vectors, two a register) share one reduction (the aggregated reduction of Gueron and Kounavis, "Intel
//   Carry-Less Multiplication Instruction and its Usage for Computing the GCM
//   Mode", 2010);
// - a portable constant-time one: 64x64-bit carry-less products from integer
//   multiplications of operands with holes (every fourth bit kept, so that
//   the carries of a column fall into the zero bits between the columns
//   and are masked away), Karatsuba over the halves. No table, no branch on
//   H or on the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/secret.h"

namespace korvex {

// The carry-less path's key, blocks held with their bytes reversed as the
// vector registers take them, each power with the xor of its halves
// (Karatsuba): H^1..H^8 for 128-bit registers, and H^16..H^1 in that order
// so that one 256-bit load gives the pair for blocks 2j and 2j + 1 of a
// group of sixteen.
struct GhashPowers {
    alignas(32) std::uint64_t powers[8][2];
    alignas(32) std::uint64_t karatsuba[8][2];
    alignas(32) std::uint64_t descending[16][2];
    alignas(32) std::uint64_t descendingKaratsuba[16][2];
};

class Ghash {
public:
    // The hash subkey H (16 bytes, E(K, 0^128) for GCM); the accumulator
    // starts at zero.
    explicit Ghash(const std::uint8_t* h);
    Ghash(const Ghash&) = delete;
    Ghash& operator=(const Ghash&) = delete;

    // Y = (Y xor X_i) * H for `blocks` whole blocks at `data`.
    void update(const std::uint8_t* data, std::size_t blocks);

    // The accumulator Y, 16 bytes.
    void value(std::uint8_t* out) const;

    // For a loop that hashes as it encrypts (AES-GCM in one pass): the
    // carry-less key, or null when this hash runs the portable path, and the
    // accumulator in the standard's byte order, which such a loop carries on
    // exactly as update() would.
    const GhashPowers* carrylessKey() const { return key_.carryless ? &key_.clmul : nullptr; }
    std::uint8_t* accumulator() { return y_.data(); }

private:
    struct Key {
        GhashPowers clmul;  // carry-less path
        // Portable path: H as two 64-bit polynomials, low and high
        // coefficients, their xor, and the three bit-reversed.
        std::uint64_t h[3];
        std::uint64_t hr[3];
        bool carryless;  // the powers were computed (the path in force at construction)
    };
    platform::Secret<Key> key_;
    platform::SecretArray<16> y_;  // the accumulator, in the standard's byte order
};

}  // namespace korvex
