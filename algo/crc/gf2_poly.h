// Polynomials over GF(2) of any degree, bit i = coefficient of x^i, and the
// few operations the CRC search needs: exact division and remainder, GCD,
// and the factors of degree up to a bound (distinct-degree factorisation,
// then equal-degree splitting with the trace map, Cantor and Zassenhaus,
// "A new algorithm for factoring polynomials over finite fields", 1981).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace korvex::crc {

class Gf2Poly {
public:
    Gf2Poly() = default;
    static Gf2Poly monomial(int degree);
    // The polynomial whose coefficients of x^0..x^63 are the bits of `bits`.
    static Gf2Poly fromLow(std::uint64_t bits);
    // A byte run as one polynomial, its first bit the highest coefficient:
    // bit 7 of each byte first, or bit 0 first when `lsbFirst`.
    static Gf2Poly fromBytes(const std::uint8_t* data, std::size_t n, bool lsbFirst);

    int degree() const;  // -1 for the zero polynomial
    bool isZero() const { return degree() < 0; }
    bool bit(int i) const;
    void flip(int i);
    std::uint64_t low64() const { return words_.empty() ? 0 : words_[0]; }
    // Number of factors x (trailing zero coefficients); 0 for zero.
    int lowZeros() const;

    Gf2Poly operator^(const Gf2Poly& o) const;
    Gf2Poly& operator^=(const Gf2Poly& o);
    Gf2Poly shiftedUp(int k) const;    // * x^k
    Gf2Poly shiftedDown(int k) const;  // / x^k, low coefficients dropped
    friend bool operator==(const Gf2Poly& a, const Gf2Poly& b);

    // Remainder and quotient by a non-zero divisor.
    Gf2Poly mod(const Gf2Poly& m) const;
    Gf2Poly div(const Gf2Poly& m) const;
    Gf2Poly mul(const Gf2Poly& o) const;
    Gf2Poly derivative() const;
    // For a square (derivative zero): the polynomial whose square it is.
    Gf2Poly squareRoot() const;

private:
    void trim();
    void ensure(int bits);
    std::vector<std::uint64_t> words_;
};

Gf2Poly gcd(Gf2Poly a, Gf2Poly b);

// The irreducible factors of `f` of degree 1..maxDegree, with multiplicity,
// each as often as it divides `f`. `f` must be non-zero.
std::vector<Gf2Poly> smallFactors(const Gf2Poly& f, int maxDegree, std::mt19937_64& rng);

}  // namespace korvex::crc
