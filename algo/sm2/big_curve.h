// The big-number and prime-field elliptic-curve arithmetic under SM2: a small
// layer of our own over OpenSSL 3's libcrypto (BIGNUM, an EC_GROUP built from
// the caller's curve constants with EC_GROUP_new_curve_GFp, EC_POINT_mul).
//
// The SM2 code (key generation, GB/T 32918.2 signatures, GB/T 32918.4
// encryption) is written against the operations below and relies only on
// what each one promises. Every SM2 run makes its own BigCurve context, makes
// the curve current with ecurve_init, and lets the context release
// everything (secret values are cleared when freed).
//
// Contract highlights:
//  - ecurve_mult gives k*P for every k >= 0, 0 and n (and larger) included;
//    0*P and n*G give the point at infinity.
//  - bigrand draws from OpenSSL's cryptographically secure generator, which
//    the operating system seeds; there is no seed of our own.
//  - Values are non-negative except where a subtraction makes them negative;
//    divide always leaves a remainder in [0, y).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <openssl/bn.h>
#include <openssl/ec.h>

namespace korvex {

class BigCurve;

// Thrown by every operation below when the OpenSSL call under it fails
// (memory, or an internal error). The SM2 items catch it and stop the run
// with one line; no value half made by a failed call is used further.
class BigCurveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An arbitrary-precision integer of a BigCurve context.
class Big {
public:
    Big();
    Big(Big&&) noexcept = default;
    Big& operator=(Big&&) noexcept = default;

    BIGNUM* get() { return v_.get(); }
    const BIGNUM* get() const { return v_.get(); }

private:
    struct Free {
        void operator()(BIGNUM* b) const { BN_clear_free(b); }
    };
    std::unique_ptr<BIGNUM, Free> v_;
};

// A point of the current curve of a BigCurve context.
class EPoint {
public:
    EC_POINT* get() { return p_.get(); }
    const EC_POINT* get() const { return p_.get(); }

private:
    friend class BigCurve;
    explicit EPoint(EC_POINT* p) : p_(p) {}
    struct Free {
        void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
    };
    std::unique_ptr<EC_POINT, Free> p_;
};

class BigCurve {
public:
    // A fresh arithmetic context; text is read in base 16.
    BigCurve();
    ~BigCurve();
    BigCurve(const BigCurve&) = delete;
    BigCurve& operator=(const BigCurve&) = delete;

    // --- integers -----------------------------------------------------------
    // A new integer equal to v.
    Big mirvar(int v);
    // x = the value of a hexadecimal text (digits only; anything else gives 0).
    void cinstr(Big& x, std::string_view hexText);
    // x = the value of len big-endian bytes (len 0 gives 0).
    void bytes_to_big(int len, const std::uint8_t* bytes, Big& x);
    // max = 0: the minimal big-endian bytes of x, returning their count (0
    // for zero); out needs room for them. max > 0 and justify: exactly max
    // bytes, zero-padded on the left. A value with more than max bytes keeps
    // its low max bytes (the SM2 code only passes values below 2^256).
    int big_to_bytes(int max, const Big& x, std::uint8_t* out, bool justify);
    // -1, 0 or +1.
    static int mr_compare(const Big& x, const Big& y);
    void add(const Big& x, const Big& y, Big& z);       // z = x + y
    void subtract(const Big& x, const Big& y, Big& z);  // z = x - y
    void incr(const Big& x, int v, Big& z);             // z = x + v
    void decr(const Big& x, int v, Big& z);             // z = x - v
    void multiply(const Big& x, const Big& y, Big& z);  // z = x * y
    // x = x mod y (always in [0, y)), z = the quotient. y must not be 0.
    void divide(Big& x, const Big& y, Big& z);
    // w = x^e mod m.
    void power(const Big& x, const Big& e, const Big& m, Big& w);
    // x = the inverse of x modulo the prime n; 0 when x is a multiple of n
    // (no inverse exists), so a following product comes out 0.
    void xgcd(Big& x, const Big& n);
    // x = a uniformly random integer with 0 <= x < w (w >= 1), from OpenSSL's
    // cryptographically secure generator.
    void bigrand(const Big& w, Big& x);
    static bool is_zero(const Big& x);

    // --- curve --------------------------------------------------------------
    // Makes y^2 = x^3 + a x + b over GF(p) the current curve for every point
    // operation (points are held in projective coordinates). False when p, a
    // and b do not make a curve (p not an odd prime above 2, singular curve).
    bool ecurve_init(const Big& a, const Big& b, const Big& p);
    // Declares G as a point of order n on a curve whose group has n*h points.
    // Computes n*G first (in variable time; G and n are public; a curve whose
    // check has passed before in this process is not multiplied again) and
    // installs them only if it is the point at infinity, which returns true. Once
    // installed, multiplications by secret scalars use OpenSSL's
    // constant-time ladder; without it they are still exact, only not
    // constant-time. Both SM2 curves have h = 1.
    bool ecurve_set_order(const EPoint& g, const Big& n, const Big& h);
    // A new point at infinity.
    EPoint epoint_init();
    // P = (x, y) and true if it is on the curve (coordinates are taken
    // modulo p); false and P = infinity otherwise.
    bool epoint_set(const Big& x, const Big& y, EPoint& p);
    // Affine x and y of P; 0 and 0 for the point at infinity.
    void epoint_get(const EPoint& p, Big& x, Big& y);
    bool point_at_infinity(const EPoint& p);
    // R = k*P for any k >= 0.
    void ecurve_mult(const Big& k, const EPoint& p, EPoint& r);
    // R = e*P + ea*PA for public scalars e, ea >= 0 (one joint pass, as the
    // verification of a signature needs).
    void ecurve_mult2(const Big& e, const EPoint& p, const Big& ea, const EPoint& pa, EPoint& r);
    // Q = Q + P.
    void ecurve_add(const EPoint& p, EPoint& q);

    // The current curve's prime (after ecurve_init).
    const Big& modulus() const { return p_; }

private:
    // EC_POINT_cmp, its failure reported.
    bool isPoint(const EC_POINT* p, const EC_POINT* q);
    std::string orderCheckKey(const EPoint& g, const Big& n);
    bool orderCheckRemembered(const EPoint& g, const Big& n);
    void rememberOrderCheck(const EPoint& g, const Big& n);

    struct CtxFree {
        void operator()(BN_CTX* c) const { BN_CTX_free(c); }
    };
    struct GroupFree {
        void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
    };
    std::unique_ptr<BN_CTX, CtxFree> ctx_;
    std::unique_ptr<EC_GROUP, GroupFree> group_;
    Big p_;
    bool orderInstalled_ = false;
};

}  // namespace korvex
