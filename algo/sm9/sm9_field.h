// The prime fields of SM9 (GB/T 38635.1-2020): Fp over the 256-bit BN prime p
// and Fn over the group order N, as four 64-bit limbs in Montgomery form
// (R = 2^256), and the tower Fp2 = Fp[u]/(u^2 + 2), Fp4 = Fp2[v]/(v^2 - u),
// Fp12 = Fp4[w]/(w^3 - v).
//
// Every operation runs in time independent of the values: no branch and no
// memory index depends on an operand, so secret scalars, keys and pairing
// values can pass through all of it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korvex::sm9 {

using Limbs = std::uint64_t[4];  // little-endian limbs

// A modulus m with 2^255 < m < 2^256 and its Montgomery constants.
struct Modulus {
    std::uint64_t m[4];
    std::uint64_t inv;     // -m^-1 mod 2^64
    std::uint64_t r2[4];   // 2^512 mod m
    std::uint64_t one[4];  // 2^256 mod m (1 in Montgomery form)
};

namespace detail {

constexpr std::uint64_t negInverse64(std::uint64_t m0)
{
    std::uint64_t x = 1;
    for (int i = 0; i < 6; ++i)
        x *= 2 - m0 * x;  // Newton: doubles the correct low bits each time
    return ~x + 1;
}

// r = 2r mod m for r < m, m > 2^255.
constexpr void doubleMod(std::uint64_t (&r)[4], const std::uint64_t (&m)[4])
{
    std::uint64_t top = r[3] >> 63;
    for (int i = 3; i > 0; --i)
        r[i] = (r[i] << 1) | (r[i - 1] >> 63);
    r[0] <<= 1;
    // subtract m when 2r >= m (top bit out, or r >= m)
    std::uint64_t s[4] = {};
    unsigned __int128 borrow = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned __int128 d = static_cast<unsigned __int128>(r[i]) - m[i] - borrow;
        s[i] = static_cast<std::uint64_t>(d);
        borrow = (d >> 64) & 1;
    }
    if (top || !borrow)
        for (int i = 0; i < 4; ++i)
            r[i] = s[i];
}

constexpr Modulus makeModulus(std::uint64_t m0, std::uint64_t m1, std::uint64_t m2, std::uint64_t m3)
{
    Modulus mod{{m0, m1, m2, m3}, negInverse64(m0), {}, {}};
    // 2^256 mod m = 2^256 - m, as m > 2^255
    std::uint64_t r[4] = {};
    unsigned __int128 borrow = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned __int128 d = static_cast<unsigned __int128>(0) - mod.m[i] - borrow;
        r[i] = static_cast<std::uint64_t>(d);
        borrow = (d >> 64) & 1;
    }
    for (int i = 0; i < 4; ++i)
        mod.one[i] = r[i];
    for (int i = 0; i < 256; ++i)
        doubleMod(r, mod.m);
    for (int i = 0; i < 4; ++i)
        mod.r2[i] = r[i];
    return mod;
}

}  // namespace detail

// p = 36t^4 + 36t^3 + 24t^2 + 6t + 1, t = 600000000058F98A
inline constexpr Modulus kModP =
    detail::makeModulus(0xE56F9B27E351457DULL, 0x21F2934B1A7AEEDBULL, 0xD603AB4FF58EC745ULL, 0xB640000002A3A6F1ULL);
// N = 36t^4 + 36t^3 + 18t^2 + 6t + 1, the order of G1, G2 and GT
inline constexpr Modulus kModN =
    detail::makeModulus(0xE56EE19CD69ECF25ULL, 0x49F2934B18EA8BEEULL, 0xD603AB4FF58EC744ULL, 0xB640000002A3A6F1ULL);

// An element of Z/mZ in Montgomery form (value * 2^256 mod m), always < m.
template <const Modulus& M>
struct Residue {
    std::uint64_t v[4];

    static Residue zero() { return Residue{{0, 0, 0, 0}}; }
    static Residue one() { return Residue{{M.one[0], M.one[1], M.one[2], M.one[3]}}; }
};

using Fp = Residue<kModP>;
using Fn = Residue<kModN>;

using u128 = unsigned __int128;

// Carry and borrow chains; the x86-64 intrinsics give adc/sbb sequences.
inline std::uint64_t addCarry(std::uint64_t a, std::uint64_t b, unsigned char& carry)
{
#if defined(__x86_64__)
    unsigned long long r;
    carry = _addcarry_u64(carry, a, b, &r);
    return r;
#else
    const u128 s = static_cast<u128>(a) + b + carry;
    carry = static_cast<unsigned char>(s >> 64);
    return static_cast<std::uint64_t>(s);
#endif
}

inline std::uint64_t subBorrow(std::uint64_t a, std::uint64_t b, unsigned char& borrow)
{
#if defined(__x86_64__)
    unsigned long long r;
    borrow = _subborrow_u64(borrow, a, b, &r);
    return r;
#else
    const u128 d = static_cast<u128>(a) - b - borrow;
    borrow = static_cast<unsigned char>((d >> 64) & 1);
    return static_cast<std::uint64_t>(d);
#endif
}

// out = (t4:t) - m if that is >= 0, else t; for t4:t < 2m.
template <const Modulus& M>
inline void reduceOnce(std::uint64_t t4, const std::uint64_t* t, std::uint64_t* out)
{
    unsigned char borrow = 0;
    const std::uint64_t s0 = subBorrow(t[0], M.m[0], borrow);
    const std::uint64_t s1 = subBorrow(t[1], M.m[1], borrow);
    const std::uint64_t s2 = subBorrow(t[2], M.m[2], borrow);
    const std::uint64_t s3 = subBorrow(t[3], M.m[3], borrow);
    subBorrow(t4, 0, borrow);
    const std::uint64_t keepT = 0 - static_cast<std::uint64_t>(borrow);
    out[0] = (t[0] & keepT) | (s0 & ~keepT);
    out[1] = (t[1] & keepT) | (s1 & ~keepT);
    out[2] = (t[2] & keepT) | (s2 & ~keepT);
    out[3] = (t[3] & keepT) | (s3 & ~keepT);
}

template <const Modulus& M>
inline Residue<M> add(const Residue<M>& a, const Residue<M>& b)
{
    unsigned char carry = 0;
    std::uint64_t t[4];
    t[0] = addCarry(a.v[0], b.v[0], carry);
    t[1] = addCarry(a.v[1], b.v[1], carry);
    t[2] = addCarry(a.v[2], b.v[2], carry);
    t[3] = addCarry(a.v[3], b.v[3], carry);
    Residue<M> r;
    reduceOnce<M>(carry, t, r.v);
    return r;
}

template <const Modulus& M>
inline Residue<M> sub(const Residue<M>& a, const Residue<M>& b)
{
    Residue<M> r;
    unsigned char borrow = 0;
    r.v[0] = subBorrow(a.v[0], b.v[0], borrow);
    r.v[1] = subBorrow(a.v[1], b.v[1], borrow);
    r.v[2] = subBorrow(a.v[2], b.v[2], borrow);
    r.v[3] = subBorrow(a.v[3], b.v[3], borrow);
    const std::uint64_t mask = 0 - static_cast<std::uint64_t>(borrow);
    unsigned char carry = 0;
    r.v[0] = addCarry(r.v[0], M.m[0] & mask, carry);
    r.v[1] = addCarry(r.v[1], M.m[1] & mask, carry);
    r.v[2] = addCarry(r.v[2], M.m[2] & mask, carry);
    r.v[3] = addCarry(r.v[3], M.m[3] & mask, carry);
    return r;
}

template <const Modulus& M>
inline Residue<M> neg(const Residue<M>& a)
{
    return sub(Residue<M>::zero(), a);
}

template <const Modulus& M>
inline Residue<M> dbl(const Residue<M>& a)
{
    return add(a, a);
}

// Montgomery product a * b / 2^256 mod m (CIOS, one extra carry word since
// 2m exceeds 256 bits).
template <const Modulus& M>
inline Residue<M> mul(const Residue<M>& a, const Residue<M>& b)
{
    std::uint64_t t0 = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t bi = b.v[i];
        u128 c = static_cast<u128>(a.v[0]) * bi + t0;
        t0 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(a.v[1]) * bi + t1 + static_cast<std::uint64_t>(c >> 64);
        t1 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(a.v[2]) * bi + t2 + static_cast<std::uint64_t>(c >> 64);
        t2 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(a.v[3]) * bi + t3 + static_cast<std::uint64_t>(c >> 64);
        t3 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(t4) + static_cast<std::uint64_t>(c >> 64);
        t4 = static_cast<std::uint64_t>(c);
        const std::uint64_t t5 = static_cast<std::uint64_t>(c >> 64);

        const std::uint64_t q = t0 * M.inv;
        c = static_cast<u128>(q) * M.m[0] + t0;
        c = static_cast<u128>(q) * M.m[1] + t1 + static_cast<std::uint64_t>(c >> 64);
        t0 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(q) * M.m[2] + t2 + static_cast<std::uint64_t>(c >> 64);
        t1 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(q) * M.m[3] + t3 + static_cast<std::uint64_t>(c >> 64);
        t2 = static_cast<std::uint64_t>(c);
        c = static_cast<u128>(t4) + static_cast<std::uint64_t>(c >> 64);
        t3 = static_cast<std::uint64_t>(c);
        t4 = t5 + static_cast<std::uint64_t>(c >> 64);
    }
    const std::uint64_t t[4] = {t0, t1, t2, t3};
    Residue<M> r;
    reduceOnce<M>(t4, t, r.v);
    return r;
}

template <const Modulus& M>
inline Residue<M> sqr(const Residue<M>& a)
{
    return mul(a, a);
}

template <const Modulus& M>
inline bool isZero(const Residue<M>& a)
{
    return (a.v[0] | a.v[1] | a.v[2] | a.v[3]) == 0;
}

template <const Modulus& M>
inline bool equal(const Residue<M>& a, const Residue<M>& b)
{
    return ((a.v[0] ^ b.v[0]) | (a.v[1] ^ b.v[1]) | (a.v[2] ^ b.v[2]) | (a.v[3] ^ b.v[3])) == 0;
}

// r = mask ? b : a, mask all ones or all zeros.
template <const Modulus& M>
inline void select(Residue<M>& r, const Residue<M>& a, const Residue<M>& b, std::uint64_t mask)
{
    for (int i = 0; i < 4; ++i)
        r.v[i] = (a.v[i] & ~mask) | (b.v[i] & mask);
}

// a^e for a 256-bit exponent given as limbs; the exponent is public
// (inversion uses m - 2), so square-and-multiply over its bits is fine.
template <const Modulus& M>
inline Residue<M> powPublic(const Residue<M>& a, const std::uint64_t* e)
{
    Residue<M> r = Residue<M>::one();
    for (int i = 255; i >= 0; --i) {
        r = sqr(r);
        if ((e[i / 64] >> (i % 64)) & 1)
            r = mul(r, a);
    }
    return r;
}

// a^-1 = a^(m-2); 0 maps to 0.
template <const Modulus& M>
inline Residue<M> inv(const Residue<M>& a)
{
    std::uint64_t e[4] = {M.m[0] - 2, M.m[1], M.m[2], M.m[3]};
    return powPublic(a, e);
}

// Plain integer (limbs, < m) to Montgomery form and back.
template <const Modulus& M>
inline Residue<M> toMont(const std::uint64_t* x)
{
    Residue<M> a{{x[0], x[1], x[2], x[3]}};
    return mul(a, Residue<M>{{M.r2[0], M.r2[1], M.r2[2], M.r2[3]}});
}

template <const Modulus& M>
inline void fromMont(const Residue<M>& a, std::uint64_t* x)
{
    Residue<M> r = mul(a, Residue<M>{{1, 0, 0, 0}});
    for (int i = 0; i < 4; ++i)
        x[i] = r.v[i];
}

// 32 big-endian bytes <-> limbs.
void limbsFromBytes(const std::uint8_t* in, std::uint64_t* x);
void limbsToBytes(const std::uint64_t* x, std::uint8_t* out);
// x < m, in time independent of x.
bool limbsBelow(const std::uint64_t* x, const std::uint64_t* m);

// A constant written in hex without leading zeros (at most 64 digits).
Residue<kModP> fpFromHex(const char* hex);

// Reads 32 big-endian bytes; false when the value is not below the modulus.
template <const Modulus& M>
inline bool fromBytes(const std::uint8_t* in, Residue<M>& out)
{
    std::uint64_t x[4];
    limbsFromBytes(in, x);
    const bool ok = limbsBelow(x, M.m);
    out = toMont<M>(x);
    return ok;
}

template <const Modulus& M>
inline void toBytes(const Residue<M>& a, std::uint8_t* out)
{
    std::uint64_t x[4];
    fromMont(a, x);
    limbsToBytes(x, out);
}

// ---------------------------------------------------------------------------
// Fp2 = Fp[u]/(u^2 + 2): a0 + a1 u

struct Fp2 {
    Fp a0, a1;
    static Fp2 zero() { return {Fp::zero(), Fp::zero()}; }
    static Fp2 one() { return {Fp::one(), Fp::zero()}; }
};

inline Fp2 add(const Fp2& a, const Fp2& b)
{
    return {add(a.a0, b.a0), add(a.a1, b.a1)};
}
inline Fp2 sub(const Fp2& a, const Fp2& b)
{
    return {sub(a.a0, b.a0), sub(a.a1, b.a1)};
}
inline Fp2 neg(const Fp2& a)
{
    return {neg(a.a0), neg(a.a1)};
}
inline Fp2 dbl(const Fp2& a)
{
    return {dbl(a.a0), dbl(a.a1)};
}
inline Fp2 conj(const Fp2& a)
{
    return {a.a0, neg(a.a1)};
}
inline bool isZero(const Fp2& a)
{
    return isZero(a.a0) & isZero(a.a1);
}
inline bool equal(const Fp2& a, const Fp2& b)
{
    return equal(a.a0, b.a0) & equal(a.a1, b.a1);
}
inline void select(Fp2& r, const Fp2& a, const Fp2& b, std::uint64_t mask)
{
    select(r.a0, a.a0, b.a0, mask);
    select(r.a1, a.a1, b.a1, mask);
}

// (a0 + a1 u)(b0 + b1 u) = (a0 b0 - 2 a1 b1) + (a0 b1 + a1 b0) u
inline Fp2 mul(const Fp2& a, const Fp2& b)
{
    const Fp v0 = mul(a.a0, b.a0);
    const Fp v1 = mul(a.a1, b.a1);
    const Fp s = mul(add(a.a0, a.a1), add(b.a0, b.a1));
    return {sub(v0, dbl(v1)), sub(s, add(v0, v1))};
}

// (a0 + a1 u)^2 = (a0 + a1)(a0 - 2 a1) + a0 a1  +  2 a0 a1 u
inline Fp2 sqr(const Fp2& a)
{
    const Fp m = mul(a.a0, a.a1);
    const Fp c0 = add(mul(add(a.a0, a.a1), sub(a.a0, dbl(a.a1))), m);
    return {c0, dbl(m)};
}

inline Fp2 mulFp(const Fp2& a, const Fp& s)
{
    return {mul(a.a0, s), mul(a.a1, s)};
}

// (c0 + c1 u) u = -2 c1 + c0 u
inline Fp2 mulU(const Fp2& a)
{
    return {neg(dbl(a.a1)), a.a0};
}

// (a0 - a1 u) / (a0^2 + 2 a1^2)
inline Fp2 inv(const Fp2& a)
{
    const Fp d = inv(add(sqr(a.a0), dbl(sqr(a.a1))));
    return {mul(a.a0, d), neg(mul(a.a1, d))};
}

// ---------------------------------------------------------------------------
// Fp4 = Fp2[v]/(v^2 - u): a0 + a1 v

struct Fp4 {
    Fp2 a0, a1;
    static Fp4 zero() { return {Fp2::zero(), Fp2::zero()}; }
    static Fp4 one() { return {Fp2::one(), Fp2::zero()}; }
};

inline Fp4 add(const Fp4& a, const Fp4& b)
{
    return {add(a.a0, b.a0), add(a.a1, b.a1)};
}
inline Fp4 sub(const Fp4& a, const Fp4& b)
{
    return {sub(a.a0, b.a0), sub(a.a1, b.a1)};
}
inline Fp4 neg(const Fp4& a)
{
    return {neg(a.a0), neg(a.a1)};
}
inline Fp4 dbl(const Fp4& a)
{
    return {dbl(a.a0), dbl(a.a1)};
}
inline bool isZero(const Fp4& a)
{
    return isZero(a.a0) & isZero(a.a1);
}
inline bool equal(const Fp4& a, const Fp4& b)
{
    return equal(a.a0, b.a0) & equal(a.a1, b.a1);
}
inline void select(Fp4& r, const Fp4& a, const Fp4& b, std::uint64_t mask)
{
    select(r.a0, a.a0, b.a0, mask);
    select(r.a1, a.a1, b.a1, mask);
}

// (a0 + a1 v)(b0 + b1 v) = (a0 b0 + a1 b1 u) + (a0 b1 + a1 b0) v
inline Fp4 mul(const Fp4& a, const Fp4& b)
{
    const Fp2 v0 = mul(a.a0, b.a0);
    const Fp2 v1 = mul(a.a1, b.a1);
    const Fp2 s = mul(add(a.a0, a.a1), add(b.a0, b.a1));
    return {add(v0, mulU(v1)), sub(s, add(v0, v1))};
}

inline Fp4 sqr(const Fp4& a)
{
    const Fp2 v0 = sqr(a.a0);
    const Fp2 v1 = sqr(a.a1);
    const Fp2 s = sqr(add(a.a0, a.a1));
    return {add(v0, mulU(v1)), sub(s, add(v0, v1))};
}

// (a0 + a1 v) v = a1 u + a0 v
inline Fp4 mulV(const Fp4& a)
{
    return {mulU(a.a1), a.a0};
}

// (a0 - a1 v) / (a0^2 - a1^2 u)
inline Fp4 inv(const Fp4& a)
{
    const Fp2 d = inv(sub(sqr(a.a0), mulU(sqr(a.a1))));
    return {mul(a.a0, d), neg(mul(a.a1, d))};
}

// ---------------------------------------------------------------------------
// Fp12 = Fp4[w]/(w^3 - v): a0 + a1 w + a2 w^2. The Fp2 coefficient c(i,j) of
// w^i v^j = w^(i+3j) is a_i.a_j.

struct Fp12 {
    Fp4 a0, a1, a2;
    static Fp12 zero() { return {Fp4::zero(), Fp4::zero(), Fp4::zero()}; }
    static Fp12 one() { return {Fp4::one(), Fp4::zero(), Fp4::zero()}; }
};

inline bool equal(const Fp12& a, const Fp12& b)
{
    return equal(a.a0, b.a0) & equal(a.a1, b.a1) & equal(a.a2, b.a2);
}
inline bool isOne(const Fp12& a)
{
    return equal(a, Fp12::one());
}
inline void select(Fp12& r, const Fp12& a, const Fp12& b, std::uint64_t mask)
{
    select(r.a0, a.a0, b.a0, mask);
    select(r.a1, a.a1, b.a1, mask);
    select(r.a2, a.a2, b.a2, mask);
}

Fp12 mul(const Fp12& a, const Fp12& b);
Fp12 sqr(const Fp12& a);
Fp12 inv(const Fp12& a);
// x^p, x^(p^2), x^(p^6)
Fp12 frobenius(const Fp12& a);
Fp12 frobenius2(const Fp12& a);
Fp12 frobenius6(const Fp12& a);
// a^e for a public exponent (big-endian bytes, any length); plain
// square-and-multiply.
Fp12 powPublic(const Fp12& a, const std::uint8_t* e, std::size_t length);

// The operations below hold only for a in the cyclotomic subgroup (a raised
// to p^4 - p^2 + 1 is 1), where GT and every value after the easy part of
// the final exponentiation lie.
//
// a^2 by Granger-Scott: with a = x + y w + z w^2 and conj the Fp4 conjugate,
// a^2 = (3x^2 - 2 conj x) + (3 z^2 v + 2 conj y) w + (3 y^2 - 2 conj z) w^2.
Fp12 cyclotomicSqr(const Fp12& a);
// As powPublic, squaring with cyclotomicSqr.
Fp12 cyclotomicPow(const Fp12& a, const std::uint8_t* e, std::size_t length);
// a^k for a secret 32-byte big-endian k: fixed 4-bit windows, each table
// entry read by scanning all sixteen.
Fp12 powSecret(const Fp12& a, const std::uint8_t* k);

// 384 bytes: c(2,1) c(2,0) c(1,1) c(1,0) c(0,1) c(0,0), each Fp2 as
// (u coefficient, constant), as GB/T 38635 hashes pairing values.
void toBytes(const Fp12& a, std::uint8_t* out);
bool fromBytes(const std::uint8_t* in, Fp12& out);

inline constexpr std::size_t kFp12Size = 384;

}  // namespace korvex::sm9
