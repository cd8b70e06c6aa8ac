/*
 * Turns type names into NumberType records, converts finite decimals to saturated bit patterns,
 * and turns such patterns back into exact decimals. Integers take the same route as fixed point,
 * with fracBits at 0. The range texts come from feeding the two extreme patterns to fixedValue, so
 * they follow the same decoding as any other value.
 */
#include "algo/numbers/fixed.h"

namespace korvex::numbers {
namespace {

std::string lower(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Takes one or two decimal digits, so the result is at most 99 and cannot overflow; empty or
// longer text gives nullopt.
std::optional<unsigned> smallNumber(std::string_view digits)
{
    if (digits.empty() || digits.size() > 2)
        return std::nullopt;
    unsigned v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

bool validWidth(unsigned bits)
{
    return bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

std::uint64_t mask(unsigned bits)
{
    // Shifting a 64-bit value by 64 is undefined, so the full width is handled apart.
    return bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1U;
}

}  // namespace

std::optional<NumberType> parseNumberType(std::string_view text)
{
    const std::string s = lower(text);
    NumberType t;
    t.name = s;
    if (s == "f16" || s == "bf16" || s == "f32" || s == "f64") {
        t.kind = NumberType::Kind::Float;
        t.format = s == "f16" ? &kHalf : s == "bf16" ? &kBfloat16 : s == "f32" ? &kSingle : &kDouble;
        t.bits = static_cast<unsigned>(8 * t.format->bytes);
        t.isSigned = true;
        return t;
    }
    // The test for 'q' lets "uq8.8" fall through to the fixed-point rules instead of being
    // rejected here as a bad integer width.
    if (s.size() >= 2 && (s[0] == 'u' || s[0] == 'i') && s[1] != 'q') {
        const std::optional<unsigned> bits = smallNumber(std::string_view(s).substr(1));
        if (!bits || !validWidth(*bits))
            return std::nullopt;
        t.isSigned = s[0] == 'i';
        t.bits = *bits;
        return t;
    }
    std::string_view q(s);
    if (q.substr(0, 2) == "uq")
        q.remove_prefix(2);
    else if (q.substr(0, 1) == "q") {
        q.remove_prefix(1);
        t.isSigned = true;
    } else {
        return std::nullopt;
    }
    unsigned intBits = 0;
    std::optional<unsigned> frac;
    const std::size_t dot = q.find('.');
    if (dot == std::string_view::npos) {
        frac = smallNumber(q);
    } else {
        const std::optional<unsigned> m = smallNumber(q.substr(0, dot));
        frac = smallNumber(q.substr(dot + 1));
        if (!m)
            return std::nullopt;
        intBits = *m;
    }
    if (!frac)
        return std::nullopt;
    t.kind = NumberType::Kind::Fixed;
    t.fracBits = *frac;
    // The sign takes a bit of its own: "q1.15" is 1 + 15 + 1 = 17 bits and is refused, "q15" is 0
    // + 15 + 1 = 16, and "uq8.8" is 8 + 8 = 16.
    t.bits = intBits + *frac + (t.isSigned ? 1U : 0U);
    if (!validWidth(t.bits))
        return std::nullopt;
    return t;
}

FixedResult toFixed(const NumberType& t, const Decimal& d, Rounding mode)
{
    FixedResult r;
    const bool negative = d.negative && !d.digits.isZero();
    // |d| x 2^fracBits, rounded: q2 = |d| x 2^(fracBits+1) gives the half bit.
    bool huge = false;
    BigUint q2 = d.digits;
    bool sticky = false;
    const std::size_t digitCount = d.digits.toDecimal().size();
    if (d.exp10 + static_cast<std::int64_t>(digitCount) > 40) {
        huge = true;  // beyond 10^40: out of every range
    } else if (d.exp10 >= 0) {
        q2.mulPow10(static_cast<std::size_t>(d.exp10));
        q2.shiftLeft(t.fracBits + 1);
    } else {
        q2.shiftLeft(t.fracBits + 1);
        // Any nonzero remainder is remembered in sticky. For 0.3 in q7, 3 << 8 = 768 divides to 76
        // remainder 8, so mag becomes 38, half is 0 and the result is inexact.
        for (std::int64_t k = -d.exp10; k > 0; --k)
            sticky |= q2.divSmall(10) != 0;
    }
    std::uint64_t mag = 0;
    bool carry = false;  // the magnitude is 2^64 or more
    // 65 bits are a 64-bit magnitude plus the half bit; anything longer cannot fit in mag.
    if (!huge && q2.bitLength() <= 65) {
        mag = q2.bitsFrom(1);
        const bool half = q2.bit(0);
        r.inexact = half || sticky;
        // A tie goes to the even neighbour: 2.5 as an integer gives q2 = 5 and stays 2, while 3.5
        // gives q2 = 7 and becomes 4.
        if (mode == Rounding::NearestEven && half && (sticky || (mag & 1U) != 0)) {
            ++mag;
            carry = mag == 0;
        }
    } else {
        carry = true;
        r.inexact = true;
    }
    const std::uint64_t maxPositive = t.isSigned ? mask(t.bits - 1) : mask(t.bits);
    // Two's complement reaches one further below zero, 128 against 127 for i8. For unsigned types
    // the limit 0 still admits a negative number that rounds to zero.
    const std::uint64_t maxNegative = t.isSigned ? maxPositive + 1 : 0;  // magnitude
    if (!negative) {
        if (carry || mag > maxPositive) {
            r.outOfRange = 1;
            mag = maxPositive;
        }
        r.bits = mag;
    } else {
        if (carry || mag > maxNegative) {
            r.outOfRange = -1;
            mag = maxNegative;
        }
        r.bits = (~mag + 1U) & mask(t.bits);
    }
    return r;
}

// Since n / 2^f equals n x 5^f / 10^f, the result is exact: 0x40 in q7 is 64 x 78125 / 10^7 = 0.5.
ExactDecimal fixedValue(const NumberType& t, std::uint64_t bits)
{
    ExactDecimal e;
    std::uint64_t mag = bits & mask(t.bits);
    if (t.isSigned && t.bits > 0 && ((mag >> (t.bits - 1)) & 1U) != 0) {
        e.negative = true;
        mag = (~mag + 1U) & mask(t.bits);  // the most negative value stays 2^(bits-1)
    }
    e.n = BigUint(mag);
    e.n.mulPow5(t.fracBits);
    e.scale = t.fracBits;
    return e;
}

std::string fixedMinText(const NumberType& t)
{
    if (!t.isSigned)
        return "0";
    return plainText(fixedValue(t, std::uint64_t{1} << (t.bits - 1)));
}

std::string fixedMaxText(const NumberType& t)
{
    return plainText(fixedValue(t, t.isSigned ? mask(t.bits - 1) : mask(t.bits)));
}

}  // namespace korvex::numbers
