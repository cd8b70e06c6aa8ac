// A small unsigned big integer for exact decimal work: the exact value of a
// binary float, a typed decimal scaled to a binary fraction. Only the
// operations those need, all with small operands (multiply, add, divide by
// a 32-bit number, shift left) plus compare and subtract.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvex::numbers {

class BigUint {
public:
    BigUint() = default;
    explicit BigUint(std::uint64_t v);

    bool isZero() const { return limbs_.empty(); }
    std::size_t bitLength() const;
    bool bit(std::size_t i) const;
    // The bits [from, from + 64) as a number (bits past the top read 0).
    std::uint64_t bitsFrom(std::size_t from) const;
    // Whether any bit below `n` is set.
    bool anyBelow(std::size_t n) const;

    void mulSmall(std::uint32_t m);
    void addSmall(std::uint32_t a);
    // Divides in place; returns the remainder.
    std::uint32_t divSmall(std::uint32_t d);
    void shiftLeft(std::size_t n);
    void mulPow5(std::size_t n);
    void mulPow10(std::size_t n);

    // -1, 0 or 1.
    static int compare(const BigUint& a, const BigUint& b);
    static BigUint add(const BigUint& a, const BigUint& b);
    // a - b for a >= b.
    static BigUint subtract(const BigUint& a, const BigUint& b);

    std::string toDecimal() const;

private:
    void trim();
    std::vector<std::uint32_t> limbs_;  // least significant first, no zero on top
};

}  // namespace korvex::numbers
