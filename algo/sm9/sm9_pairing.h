// The R-ate pairing of SM9 (GB/T 38635.1-2020): e(P, Q) for P in G1 and Q in
// G2, a Miller loop over a = 6t + 2 on the twist followed by the final
// exponentiation to the power (p^12 - 1)/N.
#pragma once

#include "algo/sm9/sm9_curve.h"
#include "algo/sm9/sm9_field.h"

namespace korvex::sm9 {

// The Miller loop value f before the final exponentiation (lines evaluated on
// the twist, each up to a factor that the final exponentiation removes).
Fp12 millerLoop(const G1& p, const G2& q);

// f^((p^12 - 1)/N): the easy part (p^6 - 1)(p^2 + 1) with Frobenius maps and
// one inversion, the hard part (p^4 - p^2 + 1)/N written in base p with
// coefficients that are polynomials in t.
Fp12 finalExponentiation(const Fp12& f);

// The same value by square-and-multiply over the 767-bit hard exponent; a
// test double for finalExponentiation.
Fp12 finalExponentiationPlain(const Fp12& f);

// e(P, Q); 1 when either point is infinity.
Fp12 pairing(const G1& p, const G2& q);

// The Frobenius images on the twist: pi(Q) = [p]Q and pi^2(Q) = [p^2]Q for Q
// in G2 (affine inputs and outputs).
void twistFrobenius(const Fp2& x, const Fp2& y, Fp2& xOut, Fp2& yOut);
void twistFrobenius2(const Fp2& x, const Fp2& y, Fp2& xOut, Fp2& yOut);

}  // namespace korvex::sm9
