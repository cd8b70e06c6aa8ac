#include "algo/sm9/sm9_pairing.h"

#include "text/hex_digits.h"

namespace korvex::sm9 {

namespace {

// a = 6t + 2, the Miller loop parameter (66 bits).
constexpr std::uint64_t kLoopHigh = 0x2;
constexpr std::uint64_t kLoopLow = 0x400000000215D93EULL;
constexpr int kLoopBits = 66;

// t as 8 big-endian bytes, for the hard part of the final exponentiation.
constexpr std::uint8_t kT[8] = {0x60, 0x00, 0x00, 0x00, 0x00, 0x58, 0xF9, 0x8A};

// (p^4 - p^2 + 1)/N, 767 bits, for the plain final exponentiation.
constexpr char kHardExponent[] =
    "5C5E452404034E2AF12FCAD3B31FE2B0D62CD8FB7B497A0ADC53E586930846F1BA4CADE09029E4717C0CA02D9B0D8649"
    "A5782C82FDB6B0A10DA3D71BCDB13FE5E0D49DE3AA8A474883687EE0C6D9188C44BF9D0FA74DDFB7A9B2ADA593152855";

struct TwistConstants {
    Fp gInv2;   // gamma^-2
    Fp gInv3;   // gamma^-3
    Fp g2Inv2;  // gamma2^-2 (gamma2^-3 = -1)
    TwistConstants()
        : gInv2(fpFromHex("B640000002A3A6F0E303AB4FF2EB2052A9F02115CAEF75E70F738991676AF24A")),
          gInv3(fpFromHex("49DB721A269967C4E0A8DEBC0783182F82555233139E9D63EFBD7B54092C756C")),
          g2Inv2(fpFromHex("B640000002A3A6F0E303AB4FF2EB2052A9F02115CAEF75E70F738991676AF249"))
    {}
};

const TwistConstants& twist()
{
    static const TwistConstants constants;
    return constants;
}

bool loopBit(int i)
{
    return i >= 64 ? (kLoopHigh >> (i - 64)) & 1 : (kLoopLow >> i) & 1;
}

// T in Jacobian coordinates on E': x = X/Z^2, y = Y/Z^3.
struct Jacobian {
    Fp2 x, y, z;
};

// A line through points of the twist evaluated at P = (xP, yP):
// c00 + c01 v + c20 w^2, the affine line (lambda xV - yV) - lambda xP w^2 + yP v
// scaled by the denominator of lambda (an Fp2 factor, removed by the final
// exponentiation).
struct Line {
    Fp2 c00, c01, c20;
};

// T = 2T; line tangent at T. With A = X^2, B = Y^2, E = 3A and ZZ = Z^2 the
// line times 2 Y Z^3 is (3X^3 - 2Y^2) + (2YZ ZZ yP) v - (E ZZ xP) w^2.
Line doublingStep(Jacobian& t, const Fp& xP, const Fp& yP)
{
    const Fp2 a = sqr(t.x);
    const Fp2 b = sqr(t.y);
    const Fp2 c = sqr(b);
    const Fp2 d = dbl(sub(sqr(add(t.x, b)), add(a, c)));
    const Fp2 e = add(dbl(a), a);
    const Fp2 zz = sqr(t.z);
    const Fp2 z3 = dbl(mul(t.y, t.z));

    Line line;
    line.c00 = sub(mul(e, t.x), dbl(b));
    line.c20 = neg(mulFp(mul(e, zz), xP));
    line.c01 = mulFp(mul(z3, zz), yP);

    const Fp2 x3 = sub(sqr(e), dbl(d));
    const Fp2 c8 = dbl(dbl(dbl(c)));
    t.y = sub(mul(e, sub(d, x3)), c8);
    t.x = x3;
    t.z = z3;
    return line;
}

// T = T + V for affine V = (x2, y2); the line through T and V. With
// H = x2 Z^2 - X, r = y2 Z^3 - Y the slope is r / (Z H), and the line times
// Z H is (r x2 - y2 Z H) + (Z H yP) v - (r xP) w^2.
Line additionStep(Jacobian& t, const Fp2& x2, const Fp2& y2, const Fp& xP, const Fp& yP, bool updatePoint = true)
{
    const Fp2 zz = sqr(t.z);
    const Fp2 u2 = mul(x2, zz);
    const Fp2 s2 = mul(y2, mul(t.z, zz));
    const Fp2 h = sub(u2, t.x);
    const Fp2 r = sub(s2, t.y);
    const Fp2 z3 = mul(t.z, h);

    Line line;
    line.c00 = sub(mul(r, x2), mul(y2, z3));
    line.c20 = neg(mulFp(r, xP));
    line.c01 = mulFp(z3, yP);

    if (updatePoint) {
        const Fp2 hh = sqr(h);
        const Fp2 hhh = mul(h, hh);
        const Fp2 v = mul(t.x, hh);
        const Fp2 x3 = sub(sub(sqr(r), hhh), dbl(v));
        t.y = sub(mul(r, sub(v, x3)), mul(t.y, hhh));
        t.x = x3;
        t.z = z3;
    }
    return line;
}

// f * (L0 + L2 w^2) with L0 = c00 + c01 v and L2 = c20 (no w term):
// c0 = f0 L0 + (f1 L2) v, c1 = f1 L0 + (f2 L2) v, c2 = f0 L2 + f2 L0.
Fp12 mulLine(const Fp12& f, const Line& l)
{
    const Fp4 l0{l.c00, l.c01};
    auto mulL2 = [&](const Fp4& a) { return Fp4{mul(a.a0, l.c20), mul(a.a1, l.c20)}; };
    return {add(mul(f.a0, l0), mulV(mulL2(f.a1))), add(mul(f.a1, l0), mulV(mulL2(f.a2))),
            add(mulL2(f.a0), mul(f.a2, l0))};
}

Fp12 conjugate(const Fp12& f)
{
    return frobenius6(f);
}

Fp12 powT(const Fp12& f)
{
    return cyclotomicPow(f, kT, sizeof kT);
}

Fp12 powSmall(const Fp12& f, unsigned e)
{
    const std::uint8_t b = static_cast<std::uint8_t>(e);
    return cyclotomicPow(f, &b, 1);
}

}  // namespace

void twistFrobenius(const Fp2& x, const Fp2& y, Fp2& xOut, Fp2& yOut)
{
    xOut = mulFp(conj(x), twist().gInv2);
    yOut = mulFp(conj(y), twist().gInv3);
}

void twistFrobenius2(const Fp2& x, const Fp2& y, Fp2& xOut, Fp2& yOut)
{
    xOut = mulFp(x, twist().g2Inv2);
    yOut = neg(y);
}

Fp12 millerLoop(const G1& p, const G2& q)
{
    Fp xP, yP;
    pointAffine(p, xP, yP);
    Fp2 xQ, yQ;
    pointAffine(q, xQ, yQ);

    Jacobian t{xQ, yQ, Fp2::one()};
    Fp12 f = Fp12::one();
    for (int i = kLoopBits - 2; i >= 0; --i) {
        f = mulLine(sqr(f), doublingStep(t, xP, yP));
        if (loopBit(i))
            f = mulLine(f, additionStep(t, xQ, yQ, xP, yP));
    }
    Fp2 x1, y1, x2, y2;
    twistFrobenius(xQ, yQ, x1, y1);
    twistFrobenius2(xQ, yQ, x2, y2);
    f = mulLine(f, additionStep(t, x1, y1, xP, yP));
    // the last line meets -pi^2(Q); the point itself is not needed
    f = mulLine(f, additionStep(t, x2, neg(y2), xP, yP, false));
    return f;
}

Fp12 finalExponentiation(const Fp12& f)
{
    // easy part: f^(p^6 - 1), then ^(p^2 + 1); the result is unitary, so
    // its inverse is its conjugate x^(p^6)
    Fp12 m = mul(frobenius6(f), inv(f));
    m = mul(frobenius2(m), m);

    // hard part: m^e, e = l3 p^3 + l2 p^2 + l1 p + l0 with l3 = 1,
    // l2 = 6t^2 + 1, l1 = -36t^3 - 18t^2 - 12t + 1, l0 = -36t^3 - 30t^2 - 18t - 2
    const Fp12 a = powT(m);  // m^t
    const Fp12 b = powT(a);  // m^(t^2)
    const Fp12 c = powT(b);  // m^(t^3)
    const Fp12 c36 = powSmall(c, 36);
    const Fp12 y2 = mul(powSmall(b, 6), m);
    const Fp12 y1 = mul(conjugate(mul(mul(c36, powSmall(b, 18)), powSmall(a, 12))), m);
    const Fp12 y0 = conjugate(mul(mul(mul(c36, powSmall(b, 30)), powSmall(a, 18)), cyclotomicSqr(m)));
    const Fp12 y3 = frobenius(frobenius2(m));
    return mul(mul(y3, frobenius2(y2)), mul(frobenius(y1), y0));
}

Fp12 finalExponentiationPlain(const Fp12& f)
{
    Fp12 m = mul(frobenius6(f), inv(f));
    m = mul(frobenius2(m), m);
    std::uint8_t e[96] = {};
    constexpr std::size_t digits = sizeof kHardExponent - 1;
    for (std::size_t i = 0; i < digits / 2; ++i) {
        const auto nibble = [](char ch) { return hexDigitValue(static_cast<unsigned char>(ch)); };
        e[sizeof e - digits / 2 + i] =
            static_cast<std::uint8_t>(nibble(kHardExponent[2 * i]) << 4 | nibble(kHardExponent[2 * i + 1]));
    }
    return powPublic(m, e, sizeof e);
}

Fp12 pairing(const G1& p, const G2& q)
{
    if (pointIsInfinity(p) || pointIsInfinity(q))
        return Fp12::one();
    return finalExponentiation(millerLoop(p, q));
}

}  // namespace korvex::sm9
