// Points of SM9's BN curve E: y^2 = x^3 + 5 over Fp (G1, cofactor 1) and of
// its sextic twist E': y^2 = x^3 + 5u over Fp2 (G2 is the order-N subgroup;
// cofactor 2p - N), GB/T 38635.1-2020.
//
// Points are kept in homogeneous projective coordinates (X : Y : Z), x = X/Z,
// y = Y/Z, infinity = (0 : 1 : 0). Addition and doubling use the complete
// formulas for a = 0 of Renes, Costello and Batina (2016): they hold for every
// pair of inputs, infinity and equal points included, because neither curve
// has a point of order 2 (x^3 + b has no root: both group orders are odd).
// Hence the scalar multiplication runs the same operations for every scalar.
#pragma once

#include <cstdint>

#include "algo/sm9/sm9_field.h"
#include "platform/secure_wipe.h"

namespace korvex::sm9 {

// 3b: 15 on E, 15u on E'
inline Fp mulB3(const Fp& a)
{
    const Fp a2 = dbl(a);
    const Fp a4 = dbl(a2);
    const Fp a8 = dbl(a4);
    return sub(dbl(a8), a);
}
inline Fp2 mulB3(const Fp2& a)
{
    // 15u (a0 + a1 u) = -30 a1 + 15 a0 u
    return {neg(dbl(mulB3(a.a1))), mulB3(a.a0)};
}

template <class F>
struct Point {
    F x, y, z;
    static Point infinity() { return {F::zero(), F::one(), F::zero()}; }
};

using G1 = Point<Fp>;
using G2 = Point<Fp2>;

template <class F>
inline Point<F> pointNeg(const Point<F>& p)
{
    return {p.x, neg(p.y), p.z};
}

// Complete addition, Renes-Costello-Batina algorithm 7 (a = 0).
template <class F>
Point<F> pointAdd(const Point<F>& p, const Point<F>& q)
{
    F t0 = mul(p.x, q.x);
    F t1 = mul(p.y, q.y);
    F t2 = mul(p.z, q.z);
    F t3 = add(p.x, p.y);
    F t4 = add(q.x, q.y);
    t3 = mul(t3, t4);
    t4 = add(t0, t1);
    t3 = sub(t3, t4);
    t4 = add(p.y, p.z);
    F x3 = add(q.y, q.z);
    t4 = mul(t4, x3);
    x3 = add(t1, t2);
    t4 = sub(t4, x3);
    x3 = add(p.x, p.z);
    F y3 = add(q.x, q.z);
    x3 = mul(x3, y3);
    y3 = add(t0, t2);
    y3 = sub(x3, y3);
    x3 = add(t0, t0);
    t0 = add(x3, t0);
    t2 = mulB3(t2);
    F z3 = add(t1, t2);
    t1 = sub(t1, t2);
    y3 = mulB3(y3);
    x3 = mul(t4, y3);
    t2 = mul(t3, t1);
    x3 = sub(t2, x3);
    y3 = mul(y3, t0);
    t1 = mul(t1, z3);
    y3 = add(t1, y3);
    t0 = mul(t0, t3);
    z3 = mul(z3, t4);
    z3 = add(z3, t0);
    return {x3, y3, z3};
}

// Complete doubling, Renes-Costello-Batina algorithm 9 (a = 0).
template <class F>
Point<F> pointDouble(const Point<F>& p)
{
    F t0 = sqr(p.y);
    F z3 = dbl(dbl(dbl(t0)));
    F t1 = mul(p.y, p.z);
    F t2 = sqr(p.z);
    t2 = mulB3(t2);
    F x3 = mul(t2, z3);
    F y3 = add(t0, t2);
    z3 = mul(t1, z3);
    t1 = dbl(t2);
    t2 = add(t1, t2);
    t0 = sub(t0, t2);
    y3 = mul(t0, y3);
    y3 = add(x3, y3);
    t1 = mul(p.x, p.y);
    x3 = mul(t0, t1);
    x3 = dbl(x3);
    return {x3, y3, z3};
}

template <class F>
inline void pointSelect(Point<F>& r, const Point<F>& a, const Point<F>& b, std::uint64_t mask)
{
    select(r.x, a.x, b.x, mask);
    select(r.y, a.y, b.y, mask);
    select(r.z, a.z, b.z, mask);
}

template <class F>
inline bool pointIsInfinity(const Point<F>& p)
{
    return isZero(p.z);
}

// [k]P for a 32-byte big-endian k (any value below 2^256): fixed 4-bit
// windows, each table entry read by scanning all sixteen.
template <class F>
Point<F> pointMul(const Point<F>& p, const std::uint8_t* k)
{
    Point<F> table[16];
    table[0] = Point<F>::infinity();
    table[1] = p;
    for (int i = 2; i < 16; ++i)
        table[i] = (i % 2 == 0) ? pointDouble(table[i / 2]) : pointAdd(table[i - 1], p);
    Point<F> r = Point<F>::infinity();
    for (int i = 0; i < 64; ++i) {
        const unsigned nibble = (k[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 0xF;
        for (int s = 0; s < 4; ++s)
            r = pointDouble(r);
        Point<F> entry = table[0];
        for (unsigned j = 1; j < 16; ++j) {
            const std::uint64_t mask = 0 - ((static_cast<std::uint64_t>(j ^ nibble) - 1) >> 63);
            pointSelect(entry, entry, table[j], mask);
        }
        r = pointAdd(r, entry);
        platform::secureWipe(&entry, sizeof entry);
    }
    // multiples of a user's private key when P is one
    platform::secureWipe(table, sizeof table);
    return r;
}

// Affine coordinates of a finite point; (0, 0) for infinity.
template <class F>
inline void pointAffine(const Point<F>& p, F& x, F& y)
{
    const F zi = inv(p.z);
    x = mul(p.x, zi);
    y = mul(p.y, zi);
}

template <class F>
inline bool pointEqual(const Point<F>& a, const Point<F>& b)
{
    // X1 Z2 = X2 Z1 and Y1 Z2 = Y2 Z1 (both infinity also compare equal)
    return equal(mul(a.x, b.z), mul(b.x, a.z)) & equal(mul(a.y, b.z), mul(b.y, a.z));
}

const G1& generatorP1();
const G2& generatorP2();

// y^2 = x^3 + b for affine x, y.
bool onCurve(const Fp& x, const Fp& y);
bool onCurve(const Fp2& x, const Fp2& y);

// G1 as 64 bytes x || y; G2 as 128 bytes x1 || x0 || y1 || y0.
inline constexpr std::size_t kG1Size = 64;
inline constexpr std::size_t kG2Size = 128;

void g1ToBytes(const G1& p, std::uint8_t* out);
void g2ToBytes(const G2& p, std::uint8_t* out);
// Reads a point from outside: both coordinates below p, on the curve (so not
// infinity, which has no affine form). False otherwise.
bool g1FromBytes(const std::uint8_t* in, G1& out);
// As g1FromBytes, and additionally [N]Q = O: a point merely on E' is almost
// never in G2.
bool g2FromBytes(const std::uint8_t* in, G2& out);
// On E' only, without the subgroup check (for tests of that check).
bool g2OnTwistFromBytes(const std::uint8_t* in, G2& out);

// The group order N as 32 big-endian bytes.
const std::uint8_t* orderBytes();

}  // namespace korvex::sm9
