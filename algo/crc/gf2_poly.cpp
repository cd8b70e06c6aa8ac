/*
 * Arithmetic and factoring of polynomials over GF(2), held as 64-bit words with the lowest
 * coefficients first. The top word is kept nonzero between operations, so zero is the empty
 * vector, degree() reads only the last word and equality compares words; code that may clear
 * leading terms ends in trim(). Division and multiplication XOR shifted copies of one operand into
 * a word buffer. smallFactors() builds on these: it separates repeated factors by means of the
 * derivative, sorts the rest by degree, then splits factors of equal degree with random
 * polynomials from the caller's generator.
 */
#include "algo/crc/gf2_poly.h"

#include <bit>

namespace korvex::crc {

Gf2Poly Gf2Poly::monomial(int degree)
{
    Gf2Poly p;
    p.flip(degree);
    return p;
}

Gf2Poly Gf2Poly::fromLow(std::uint64_t bits)
{
    Gf2Poly p;
    if (bits)
        p.words_.push_back(bits);
    return p;
}

Gf2Poly Gf2Poly::fromBytes(const std::uint8_t* data, std::size_t n, bool lsbFirst)
{
    Gf2Poly p;
    p.words_.assign((n + 7) / 8, 0);
    // Byte n-1 holds the lowest coefficients.
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = data[n - 1 - i];
        // The first bit taken must become the highest coefficient of its byte, so 0x01 turns into
        // 0x80.
        if (lsbFirst) {
            std::uint8_t r = 0;
            for (int k = 0; k < 8; ++k)
                r = static_cast<std::uint8_t>(r << 1 | (b >> k & 1u));
            b = r;
        }
        // `i` counts from the end of the data: {0x12, 0x34} gives the word 0x1234.
        p.words_[i / 8] |= static_cast<std::uint64_t>(b) << (8 * (i % 8));
    }
    p.trim();
    return p;
}

void Gf2Poly::trim()
{
    while (!words_.empty() && words_.back() == 0)
        words_.pop_back();
}

void Gf2Poly::ensure(int bits)
{
    // May leave zero words on top, so the caller has to trim afterwards. 64 bits need one word, 65
    // need two.
    const std::size_t need = static_cast<std::size_t>(bits + 63) / 64;
    if (words_.size() < need)
        words_.resize(need, 0);
}

int Gf2Poly::degree() const
{
    if (words_.empty())
        return -1;
    // The words {0, 1} give 64 + 63 - 63 = 64. The -1 for zero lies below the degree of any
    // nonzero divisor, which ends the division loops.
    return static_cast<int>(words_.size() - 1) * 64 + 63 - std::countl_zero(words_.back());
}

bool Gf2Poly::bit(int i) const
{
    const std::size_t w = static_cast<std::size_t>(i) / 64;
    return i >= 0 && w < words_.size() && (words_[w] >> (i % 64) & 1u);
}

void Gf2Poly::flip(int i)
{
    ensure(i + 1);
    words_[static_cast<std::size_t>(i) / 64] ^= std::uint64_t{1} << (i % 64);
    trim();
}

int Gf2Poly::lowZeros() const
{
    for (std::size_t w = 0; w < words_.size(); ++w)
        if (words_[w])
            return static_cast<int>(w) * 64 + std::countr_zero(words_[w]);
    return 0;
}

Gf2Poly& Gf2Poly::operator^=(const Gf2Poly& o)
{
    if (words_.size() < o.words_.size())
        words_.resize(o.words_.size(), 0);
    for (std::size_t i = 0; i < o.words_.size(); ++i)
        words_[i] ^= o.words_[i];
    trim();
    return *this;
}

Gf2Poly Gf2Poly::operator^(const Gf2Poly& o) const
{
    Gf2Poly r = *this;
    r ^= o;
    return r;
}

bool operator==(const Gf2Poly& a, const Gf2Poly& b)
{
    return a.words_ == b.words_;
}

Gf2Poly Gf2Poly::shiftedUp(int k) const
{
    if (isZero())
        return {};
    Gf2Poly r;
    const std::size_t ws = static_cast<std::size_t>(k) / 64;
    const int bs = k % 64;
    // The extra word takes the bits pushed out of the top one; trim() removes it when none were.
    r.words_.assign(words_.size() + ws + 1, 0);
    for (std::size_t i = 0; i < words_.size(); ++i) {
        r.words_[i + ws] |= words_[i] << bs;
        if (bs)
            r.words_[i + ws + 1] |= words_[i] >> (64 - bs);
    }
    r.trim();
    return r;
}

Gf2Poly Gf2Poly::shiftedDown(int k) const
{
    const std::size_t ws = static_cast<std::size_t>(k) / 64;
    if (ws >= words_.size())
        return {};
    const int bs = k % 64;
    Gf2Poly r;
    r.words_.assign(words_.size() - ws, 0);
    for (std::size_t i = 0; i < r.words_.size(); ++i) {
        r.words_[i] = words_[i + ws] >> bs;
        // With bs = 0 nothing crosses a word border, and a shift by 64 would be undefined.
        if (bs && i + ws + 1 < words_.size())
            r.words_[i] |= words_[i + ws + 1] << (64 - bs);
    }
    r.trim();
    return r;
}

namespace {

// a ^= m * x^shift, over a's words (a is large enough).
void subtractShifted(std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& m, int shift)
{
    const std::size_t ws = static_cast<std::size_t>(shift) / 64;
    const int bs = shift % 64;
    for (std::size_t i = 0; i < m.size(); ++i) {
        a[i + ws] ^= m[i] << bs;
        // A top word of m may have no word above it in a; the caller's sizes ensure that only zero
        // bits would go there.
        if (bs && i + ws + 1 < a.size())
            a[i + ws + 1] ^= m[i] >> (64 - bs);
    }
}

}  // namespace

Gf2Poly Gf2Poly::mod(const Gf2Poly& m) const
{
    // `m` must not be zero. The words of r stay untrimmed during the loop, so the degree is
    // tracked in d.
    const int dm = m.degree();
    Gf2Poly r = *this;
    for (int d = r.degree(); d >= dm;) {
        subtractShifted(r.words_, m.words_, d - dm);
        // Coefficients above d are zero; find the next set one below it.
        int next = -1;
        for (int w = d / 64; w >= 0; --w) {
            std::uint64_t word = r.words_[static_cast<std::size_t>(w)];
            // At d % 64 = 63 the whole word counts, and the mask would need a shift by 64.
            if (w == d / 64 && d % 64 != 63)
                word &= (std::uint64_t{1} << (d % 64 + 1)) - 1;
            if (word) {
                next = w * 64 + 63 - std::countl_zero(word);
                break;
            }
        }
        d = next;
    }
    r.trim();
    return r;
}

Gf2Poly Gf2Poly::div(const Gf2Poly& m) const
{
    const int dm = m.degree();
    Gf2Poly r = *this;
    Gf2Poly q;
    int d = r.degree();
    // Sized once, so quotient bits can be set directly. If the dividend has the lower degree, q
    // stays zero.
    if (d >= dm)
        q.ensure(d - dm + 1);
    while (d >= dm) {
        q.words_[static_cast<std::size_t>(d - dm) / 64] |= std::uint64_t{1} << ((d - dm) % 64);
        subtractShifted(r.words_, m.words_, d - dm);
        r.trim();
        d = r.degree();
    }
    q.trim();
    return q;
}

Gf2Poly Gf2Poly::mul(const Gf2Poly& o) const
{
    Gf2Poly r;
    if (isZero() || o.isZero())
        return r;
    // The spare 64 bits leave room for the upper halves that subtractShifted() writes into the
    // next word.
    r.ensure(degree() + o.degree() + 1 + 64);
    for (int i = 0; i <= degree(); ++i)
        if (bit(i))
            subtractShifted(r.words_, o.words_, i);
    r.trim();
    return r;
}

Gf2Poly Gf2Poly::derivative() const
{
    // d/dx x^i = i x^(i-1): only odd powers survive, shifted down by one.
    Gf2Poly r = shiftedDown(1);
    // After the shift the odd powers sit at even positions, which this mask keeps: x^3 + x^2 + 1
    // gives x^2.
    for (auto& w : r.words_)
        w &= 0x5555555555555555ull;
    r.trim();
    return r;
}

Gf2Poly Gf2Poly::squareRoot() const
{
    Gf2Poly r;
    // Squaring over GF(2) only doubles exponents, so x^4 + x^2 + 1 has the root x^2 + x + 1. Odd
    // powers are not looked at; the input must be a square.
    for (int i = 0; i <= degree(); i += 2)
        if (bit(i))
            r.flip(i / 2);
    return r;
}

Gf2Poly gcd(Gf2Poly a, Gf2Poly b)
{
    // If a has the lower degree, the first round just swaps the two. gcd(0, b) is b.
    while (!b.isZero()) {
        Gf2Poly r = a.mod(b);
        a = std::move(b);
        b = std::move(r);
    }
    return a;
}

namespace {

Gf2Poly mulMod(const Gf2Poly& a, const Gf2Poly& b, const Gf2Poly& m)
{
    return a.mul(b).mod(m);
}

// Splits `g`, a product of distinct irreducibles of degree d, into them.
void equalDegree(const Gf2Poly& g, int d, std::mt19937_64& rng, std::vector<Gf2Poly>& out)
{
    const int n = g.degree();
    if (n <= d) {
        out.push_back(g);
        return;
    }
    for (;;) {
        Gf2Poly r;
        for (int i = 0; i < n; ++i)
            if (rng() & 1u)
                r.flip(i);
        // Trace map r + r^2 + ... + r^(2^(d-1)): 0 or 1 modulo each factor.
        Gf2Poly t = r;
        Gf2Poly s = r;
        for (int k = 1; k < d; ++k) {
            s = mulMod(s, s, g);
            t ^= s;
        }
        // Collects the factors for which the trace is 0. If that is none or all of them, h is 1 or
        // g and a new r is drawn.
        const Gf2Poly h = gcd(g, t);
        const int dh = h.degree();
        if (dh > 0 && dh < n) {
            equalDegree(h, d, rng, out);
            equalDegree(g.div(h), d, rng, out);
            return;
        }
    }
}

// Factors of degree <= maxDegree of a square-free polynomial.
void squareFreeFactors(Gf2Poly f, int maxDegree, std::mt19937_64& rng, std::vector<Gf2Poly>& out)
{
    const Gf2Poly x = Gf2Poly::monomial(1);
    Gf2Poly h = x.mod(f);
    for (int d = 1; d <= maxDegree && f.degree() >= d; ++d) {
        // Factors of degree below d are already gone, so two remaining ones would need degree 2d
        // or more.
        if (f.degree() < 2 * d) {
            // What is left is irreducible.
            if (f.degree() <= maxDegree)
                out.push_back(f);
            return;
        }
        h = mulMod(h, h, f);  // x^(2^d) mod f
        // x^(2^d) + x is the product of all irreducibles whose degree divides d. With the smaller
        // ones removed from f, the GCD holds those of degree exactly d.
        const Gf2Poly g = gcd(f, h ^ x);
        if (g.degree() > 0) {
            equalDegree(g, d, rng, out);
            f = f.div(g);
            h = h.mod(f);
        }
    }
}

}  // namespace

std::vector<Gf2Poly> smallFactors(const Gf2Poly& f, int maxDegree, std::mt19937_64& rng)
{
    std::vector<Gf2Poly> out;
    if (f.degree() <= 0)
        return out;
    const Gf2Poly df = f.derivative();
    // A zero derivative means that only even powers occur, so f is a square and each factor of its
    // root counts twice.
    if (df.isZero()) {
        const std::vector<Gf2Poly> half = smallFactors(f.squareRoot(), maxDegree, rng);
        out = half;
        out.insert(out.end(), half.begin(), half.end());
        return out;
    }
    // f = s * c with s square-free (the factors of odd multiplicity).
    const Gf2Poly c = gcd(f, df);
    // For f = (x + 1)^3 the derivative is (x + 1)^2, so c = (x + 1)^2 and f / c = x + 1. The call
    // on c adds x + 1 twice more, three in all.
    squareFreeFactors(f.div(c), maxDegree, rng, out);
    const std::vector<Gf2Poly> rest = smallFactors(c, maxDegree, rng);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace korvex::crc
