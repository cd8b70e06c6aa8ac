/*
 * Converts field values between big-endian bytes and limbs, and does the Fp12 arithmetic on top of
 * the header's inline Fp, Fp2 and Fp4 operations. The Frobenius maps reach single Fp2 coefficients
 * through coefficient() and scale them by constants parsed from hex once and then shared
 * read-only. Of the three exponentiations, powPublic works for any element, while cyclotomicPow
 * and powSecret square with cyclotomicSqr and so need a base in the cyclotomic subgroup.
 */
#include "algo/sm9/sm9_field.h"

#include "platform/secure_wipe.h"
#include "text/hex_digits.h"

namespace korvex::sm9 {

// Limb 0 is the least significant, so it comes from in[24] to in[31], and x[3] from in[0] to
// in[7].
void limbsFromBytes(const std::uint8_t* in, std::uint64_t* x)
{
    for (int i = 0; i < 4; ++i) {
        std::uint64_t w = 0;
        for (int j = 0; j < 8; ++j)
            w = (w << 8) | in[(3 - i) * 8 + j];
        x[i] = w;
    }
}

void limbsToBytes(const std::uint64_t* x, std::uint8_t* out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            out[(3 - i) * 8 + j] = static_cast<std::uint8_t>(x[i] >> (56 - 8 * j));
}

bool limbsBelow(const std::uint64_t* x, const std::uint64_t* m)
{
    u128 borrow = 0;
    for (int i = 0; i < 4; ++i) {
        // A negative difference wraps modulo 2^128 and sets bit 64, the next borrow. A borrow left
        // after the top limb means x < m; equal values leave none.
        u128 d = static_cast<u128>(x[i]) - m[i] - static_cast<std::uint64_t>(borrow);
        borrow = (d >> 64) & 1;
    }
    return borrow != 0;
}

// Digits are taken in pairs, so their count must be even. A 48-digit constant fills bytes 8 to 31.
Fp fpFromHex(const char* hex)
{
    std::uint8_t bytes[32] = {};
    std::size_t n = 0;
    while (hex[n])
        ++n;
    // right-align: the constants are written without leading zeros
    for (std::size_t i = 0; i < n / 2; ++i) {
        const auto nibble = [](char c) { return hexDigitValue(static_cast<unsigned char>(c)); };
        bytes[32 - n / 2 + i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    }
    Fp r;
    fromBytes(bytes, r);
    return r;
}

namespace {

// gamma^k = w^(k(p-1)) and gamma2^k = w^(k(p^2-1)), k = 1..5; both in Fp.
struct FrobeniusConstants {
    Fp g1[6];
    Fp g2[6];
    FrobeniusConstants()
    {
        g1[0] = Fp::one();
        g1[1] = fpFromHex("3F23EA58E5720BDB843C6CFA9C08674947C5C86E0DDD04EDA91D8354377B698B");
        g1[2] = fpFromHex("F300000002A3A6F2780272354F8B78F4D5FC11967BE65334");
        g1[3] = fpFromHex("6C648DE5DC0A3F2CF55ACC93EE0BAF159F9D411806DC5177F5B21FD3DA24D011");
        g1[4] = fpFromHex("F300000002A3A6F2780272354F8B78F4D5FC11967BE65333");
        g1[5] = fpFromHex("2D40A38CF6983351711E5F99520347CC57D778A9F8FF4C8A4C949C7FA2A96686");
        g2[0] = Fp::one();
        g2[1] = fpFromHex("F300000002A3A6F2780272354F8B78F4D5FC11967BE65334");
        g2[2] = fpFromHex("F300000002A3A6F2780272354F8B78F4D5FC11967BE65333");
        g2[3] = fpFromHex("B640000002A3A6F1D603AB4FF58EC74521F2934B1A7AEEDBE56F9B27E351457C");
        g2[4] = fpFromHex("B640000002A3A6F0E303AB4FF2EB2052A9F02115CAEF75E70F738991676AF249");
        g2[5] = fpFromHex("B640000002A3A6F0E303AB4FF2EB2052A9F02115CAEF75E70F738991676AF24A");
    }
};

// Built on the first call; C++ guarantees a single initialisation even with concurrent callers.
const FrobeniusConstants& frob()
{
    static const FrobeniusConstants constants;
    return constants;
}

Fp2& coefficient(Fp12& a, int i, int j)
{
    Fp4& ai = i == 0 ? a.a0 : i == 1 ? a.a1 : a.a2;
    return j == 0 ? ai.a0 : ai.a1;
}

const Fp2& coefficient(const Fp12& a, int i, int j)
{
    return coefficient(const_cast<Fp12&>(a), i, j);
}

}  // namespace

// v0 = a0 b0, v1 = a1 b1, v2 = a2 b2 (Karatsuba over the cubic extension)
// c0 = v0 + ((a1 + a2)(b1 + b2) - v1 - v2) v
// c1 = (a0 + a1)(b0 + b1) - v0 - v1 + v2 v
// c2 = (a0 + a2)(b0 + b2) - v0 - v2 + v1
Fp12 mul(const Fp12& a, const Fp12& b)
{
    // Six Fp4 products replace nine: s12 holds v1 + v2 plus the cross terms, so subtracting both
    // leaves a1 b2 + a2 b1.
    const Fp4 v0 = mul(a.a0, b.a0);
    const Fp4 v1 = mul(a.a1, b.a1);
    const Fp4 v2 = mul(a.a2, b.a2);
    const Fp4 s12 = mul(add(a.a1, a.a2), add(b.a1, b.a2));
    const Fp4 s01 = mul(add(a.a0, a.a1), add(b.a0, b.a1));
    const Fp4 s02 = mul(add(a.a0, a.a2), add(b.a0, b.a2));
    return {add(v0, mulV(sub(s12, add(v1, v2)))), add(sub(s01, add(v0, v1)), mulV(v2)), add(sub(s02, add(v0, v2)), v1)};
}

// Chung-Hasan SQR3: s0 = a0^2, s1 = 2 a1 a2, s2 = (a0 - a1 + a2)^2,
// s3 = 2 a0 a1, s4 = a2^2; c0 = s0 + s1 v, c1 = s3 + s4 v,
// c2 = s1 + s2 + s3 - s0 - s4.
Fp12 sqr(const Fp12& a)
{
    const Fp4 s0 = sqr(a.a0);
    const Fp4 s1 = dbl(mul(a.a1, a.a2));
    const Fp4 s2 = sqr(add(sub(a.a0, a.a1), a.a2));
    const Fp4 s3 = dbl(mul(a.a0, a.a1));
    const Fp4 s4 = sqr(a.a2);
    // In c2 the cross terms of s2 cancel against s1 and s3, and its squares against s0 and s4,
    // leaving a1^2 + 2 a0 a2.
    return {add(s0, mulV(s1)), add(s3, mulV(s4)), sub(add(add(s1, s2), s3), add(s0, s4))};
}

// (X + Y w + Z w^2) / F with X = a0^2 - a1 a2 v, Y = a2^2 v - a0 a1,
// Z = a1^2 - a0 a2, F = a0 X + (a2 Y + a1 Z) v.
Fp12 inv(const Fp12& a)
{
    const Fp4 x = sub(sqr(a.a0), mulV(mul(a.a1, a.a2)));
    const Fp4 y = sub(mulV(sqr(a.a2)), mul(a.a0, a.a1));
    const Fp4 z = sub(sqr(a.a1), mul(a.a0, a.a2));
    const Fp4 f = add(mul(a.a0, x), mulV(add(mul(a.a2, y), mul(a.a1, z))));
    // For a = 0, f is 0 and inverts to 0, so the result is 0 and no error is signalled.
    const Fp4 fi = inv(f);
    return {mul(x, fi), mul(y, fi), mul(z, fi)};
}

// The p-th power conjugates an Fp2 coefficient and turns w^k into gamma^k w^k, k = i + 3j; c(2,1)
// is scaled by g1[5].
Fp12 frobenius(const Fp12& a)
{
    const FrobeniusConstants& c = frob();
    Fp12 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            coefficient(r, i, j) = mulFp(conj(coefficient(a, i, j)), c.g1[i + 3 * j]);
    return r;
}

// The p^2-th power fixes Fp2, so nothing is conjugated here.
Fp12 frobenius2(const Fp12& a)
{
    const FrobeniusConstants& c = frob();
    Fp12 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            coefficient(r, i, j) = mulFp(coefficient(a, i, j), c.g2[i + 3 * j]);
    return r;
}

// Negates the coefficients of odd powers of w: w, w^3 = v, w^5 = w^2 v.
Fp12 frobenius6(const Fp12& a)
{
    return {{a.a0.a0, neg(a.a0.a1)}, {neg(a.a1.a0), a.a1.a1}, {a.a2.a0, neg(a.a2.a1)}};
}

// Bits run from the most significant down: for 101, r becomes a, a^2, a^5. Length 0 gives one.
Fp12 powPublic(const Fp12& a, const std::uint8_t* e, std::size_t length)
{
    Fp12 r = Fp12::one();
    for (std::size_t i = 0; i < length; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            r = sqr(r);
            if ((e[i] >> bit) & 1)
                r = mul(r, a);
        }
    return r;
}

// Needs just three Fp4 squarings, but outside the cyclotomic subgroup the result is not a^2.
Fp12 cyclotomicSqr(const Fp12& a)
{
    auto conj4 = [](const Fp4& x) { return Fp4{x.a0, neg(x.a1)}; };
    auto times3 = [](const Fp4& x) { return add(dbl(x), x); };
    const Fp4 x2 = sqr(a.a0);
    const Fp4 y2 = sqr(a.a1);
    const Fp4 z2 = sqr(a.a2);
    return {sub(times3(x2), dbl(conj4(a.a0))), add(times3(mulV(z2)), dbl(conj4(a.a1))),
            sub(times3(y2), dbl(conj4(a.a2)))};
}

// r starts at one and stays a power of a, so it never leaves the subgroup cyclotomicSqr needs.
Fp12 cyclotomicPow(const Fp12& a, const std::uint8_t* e, std::size_t length)
{
    Fp12 r = Fp12::one();
    for (std::size_t i = 0; i < length; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            r = cyclotomicSqr(r);
            if ((e[i] >> bit) & 1)
                r = mul(r, a);
        }
    return r;
}

Fp12 powSecret(const Fp12& a, const std::uint8_t* k)
{
    Fp12 table[16];
    table[0] = Fp12::one();
    table[1] = a;
    for (int i = 2; i < 16; ++i)
        table[i] = mul(table[i - 1], a);
    Fp12 r = Fp12::one();
    for (int i = 0; i < 64; ++i) {
        // High nibble first: a leading byte 0xB7 gives a^11, then a^(11 * 16 + 7) = a^183.
        const unsigned nibble = (k[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xF;
        if (i != 0)
            for (int s = 0; s < 4; ++s)
                r = cyclotomicSqr(r);
        Fp12 entry = table[0];
        for (unsigned j = 1; j < 16; ++j) {
            // Only j == nibble makes the subtraction wrap and set the top bit, giving an all-ones
            // mask. Nibble 0 matches no j and keeps table[0].
            const std::uint64_t mask = 0 - ((static_cast<std::uint64_t>(j ^ nibble) - 1) >> 63);
            select(entry, entry, table[j], mask);
        }
        // Multiplies even when entry is one, so the sequence of operations does not reveal zero
        // nibbles.
        r = mul(r, entry);
    }
    // Clears the powers of a from the stack before returning.
    platform::secureWipe(table, sizeof table);
    return r;
}

// The order must match fromBytes. One encodes as 383 zero bytes and a final 1.
void toBytes(const Fp12& a, std::uint8_t* out)
{
    static constexpr int order[6][2] = {{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (const auto& ij : order) {
        const Fp2& c = coefficient(a, ij[0], ij[1]);
        toBytes(c.a1, out);
        toBytes(c.a0, out + 32);
        out += 64;
    }
}

// Reading goes on after a failure and out is still written, so use it only when the result is
// true. That means twelve values below p, not membership in the cyclotomic subgroup.
bool fromBytes(const std::uint8_t* in, Fp12& out)
{
    static constexpr int order[6][2] = {{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}};
    bool ok = true;
    for (const auto& ij : order) {
        Fp2& c = coefficient(out, ij[0], ij[1]);
        ok &= fromBytes(in, c.a1);
        ok &= fromBytes(in + 32, c.a0);
        in += 64;
    }
    return ok;
}

}  // namespace korvex::sm9
