// The number types value-encode writes: integers (u8 ... i64), the binary
// floats of ieee.h and fixed point Qm.n (ARM's naming: qM.N is signed with
// M integer bits, N fraction bits and the sign, 1 + M + N bits; uqM.N is
// unsigned, M + N bits; qN is q0.N).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "algo/numbers/ieee.h"

namespace korvex::numbers {

struct NumberType {
    enum class Kind { Integer, Float, Fixed };
    Kind kind = Kind::Integer;
    bool isSigned = false;
    unsigned bits = 0;      // 8, 16, 32 or 64
    unsigned fracBits = 0;  // fixed point: N
    const FloatFormat* format = nullptr;
    std::string name;  // as it is shown: "u16", "q1.15", "f32"

    std::size_t bytes() const { return bits / 8; }
};

// "u8" ... "u64", "i8" ... "i64", "f16", "bf16", "f32", "f64", "qN",
// "qM.N", "uqN", "uqM.N" (any case) whose width is 8, 16, 32 or 64 bits.
std::optional<NumberType> parseNumberType(std::string_view text);

enum class Rounding { NearestEven, TowardZero };

// A typed number as an integer or fixed-point value: the bits (two's
// complement within `bits`), whether it was inexact (fixed point rounds)
// and, when it was out of range, the side it left by (the bits are then the
// saturated value).
struct FixedResult {
    std::uint64_t bits = 0;
    bool inexact = false;
    int outOfRange = 0;  // -1 below the range, 1 above, 0 within
};
// A finite `d` for an integer or fixed type; integers take whole numbers
// only (the caller checks Decimal::isInteger).
FixedResult toFixed(const NumberType& t, const Decimal& d, Rounding mode);

// The exact value of a type's bits (integer or fixed).
ExactDecimal fixedValue(const NumberType& t, std::uint64_t bits);
// The range's ends, exactly: "-32768" and "32767", "-1" and "0.999969482421875".
std::string fixedMinText(const NumberType& t);
std::string fixedMaxText(const NumberType& t);

}  // namespace korvex::numbers
