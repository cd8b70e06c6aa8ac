// IEEE 754 binary formats (binary16, binary32, binary64) and bfloat16, taken
// apart and put together by bit manipulation only: no float arithmetic of
// the machine decides a bit. A typed decimal is rounded to a format exactly
// (round to nearest, ties to even), and a format's value is written out
// exactly in decimal with integer arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "algo/numbers/big_uint.h"

namespace korvex::numbers {

struct FloatFormat {
    std::string_view name;  // "f16", "bf16", "f32", "f64"
    int expBits;
    int fracBits;
    std::size_t bytes;

    int bias() const { return (1 << (expBits - 1)) - 1; }
    std::uint32_t expAllOnes() const { return (1U << expBits) - 1U; }
    std::uint64_t fracMask() const { return (std::uint64_t{1} << fracBits) - 1U; }
};

inline constexpr FloatFormat kHalf{"f16", 5, 10, 2};
inline constexpr FloatFormat kBfloat16{"bf16", 8, 7, 2};
inline constexpr FloatFormat kSingle{"f32", 8, 23, 4};
inline constexpr FloatFormat kDouble{"f64", 11, 52, 8};

enum class FloatClass { Normal, Subnormal, Zero, Infinity, QuietNan, SignallingNan };

struct FloatParts {
    bool negative = false;
    std::uint32_t biasedExponent = 0;
    std::uint64_t fraction = 0;  // the stored significand bits
    FloatClass cls = FloatClass::Zero;
    std::uint64_t payload = 0;  // a NaN's fraction without its quiet bit
};

FloatParts decompose(const FloatFormat& f, std::uint64_t bits);
// The same value as binary64 bits (every value of these formats is one; a
// NaN keeps its payload's bits at the top of the fraction).
std::uint64_t widenToDouble(const FloatFormat& f, std::uint64_t bits);
std::string_view className(FloatClass c);  // "normal", "subnormal", "zero", ...

// A number as typed: decimal digits with a point and an exponent, a 0x
// integer, inf or nan, each with an optional sign. Its value is
// digits x 10^exp10.
struct Decimal {
    enum class Kind { Finite, Infinity, Nan };
    Kind kind = Kind::Finite;
    bool negative = false;
    BigUint digits;
    std::int64_t exp10 = 0;

    bool isInteger() const;  // a finite whole number
};

// The strict number rule of value-encode: [+|-] then digits with at most
// one '.', an optional e[+|-]digits exponent (within +/-kMaxExponent); or
// 0x and hex digits; or inf, infinity, nan (any case). At most
// kMaxDigits digits. Blanks around it are ignored.
inline constexpr std::size_t kMaxDigits = 1200;
inline constexpr std::int64_t kMaxExponent = 1000;
std::optional<Decimal> parseDecimal(std::string_view text);

// The format's value nearest to `d` (ties to even), overflow to infinity as
// the rounding defines it; NaN gives the format's quiet NaN.
struct Rounded {
    std::uint64_t bits = 0;
    bool inexact = false;
    bool overflow = false;  // rounded to infinity from a finite number
};
Rounded roundToFormat(const FloatFormat& f, const Decimal& d);

// An exact decimal: (-1)^negative x n / 10^scale.
struct ExactDecimal {
    bool negative = false;
    BigUint n;
    std::size_t scale = 0;
};
ExactDecimal exactValue(const FloatFormat& f, std::uint64_t bits);      // finite values
ExactDecimal exactValue(const Decimal& d);                              // finite values
ExactDecimal difference(const ExactDecimal& a, const ExactDecimal& b);  // a - b
// Every digit, no exponent, trailing fraction zeros dropped: "-0.5", "3",
// "0.000000059604644775390625"; zero as "0" (or "-0" when negative).
std::string plainText(const ExactDecimal& d);

// The shortest decimal that reads back (by roundToFormat) to the same bits:
// "3.1415927", "1e-45", "65504"; "inf", "-inf", "nan".
std::string shortestText(const FloatFormat& f, std::uint64_t bits);
// The value in hex: "0x1.921fb6p+1", "0x0.001p-14", "-0x0p+0"; NaN and
// infinity as "nan", "inf".
std::string hexFloatText(const FloatFormat& f, std::uint64_t bits);

// The neighbours of a value in the format's order (-inf ... -0 +0 ... +inf;
// -0 and +0 are one point): the next value below and above. None past the
// infinities or for NaN.
std::optional<std::uint64_t> nextBelow(const FloatFormat& f, std::uint64_t bits);
std::optional<std::uint64_t> nextAbove(const FloatFormat& f, std::uint64_t bits);

}  // namespace korvex::numbers
