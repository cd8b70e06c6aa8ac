// Division for the big-integer engine: the classical normalized long
// division (D. Knuth, TAOCP vol. 2, 4.3.1, algorithm D).
#include <algorithm>
#include <cstring>

#include "algo/rsa/bignum.h"
#include "algo/rsa/bignum_internal.h"

namespace korvex {

using namespace bignum_internal;

// --- division -----------------------------------------------------------------

BnStatus bnDivMod(const BigNum& a, const BigNum& b, BigNum* q, BigNum* r)
{
    if (b.usedDigits == 0)
        return BnStatus::Invalid;
    // The quotient is 0 and the remainder is a itself. r is written first because q may be the
    // same record as a.
    if (bnCompareMagnitude(a, b) < 0) {
        if (r != nullptr)
            BN_TRY(bnCopy(a, *r));
        if (q != nullptr && q != r)
            bnSetDigit(*q, 0);
        return BnStatus::Ok;
    }
    // Truncation fixes both signs: -7 divided by 2 gives the quotient -3 and the remainder -1.
    const bool quotientNegative = a.negative != b.negative;
    const bool remainderNegative = a.negative != 0;

    Temps<4> t;
    BigNum& quot = t.n[0];
    BigNum& x = t.n[1];
    BigNum& y = t.n[2];
    BigNum& t1 = t.n[3];
    // All work is done on copies, and q and r are written only at the end, so either may alias a
    // or b.
    BN_TRY(bnCopy(a, x));
    BN_TRY(bnCopy(b, y));
    x.negative = 0;
    y.negative = 0;

    // Normalize so that the divisor's top digit has its bit 27 set; the
    // quotient digit estimates are then off by at most two.
    int norm = bnCountBits(y) % kBnDigitBits;
    if (norm < kBnDigitBits - 1) {
        norm = kBnDigitBits - 1 - norm;
        BN_TRY(bnShiftLeftBits(x, norm, x));
        BN_TRY(bnShiftLeftBits(y, norm, y));
    } else {
        norm = 0;
    }

    const int n = x.usedDigits - 1;
    const int tt = y.usedDigits - 1;
    BN_TRY(reserve(quot, n - tt + 1));
    const int quotUsed = n - tt + 1;

    // Lines y up with the top of x and finds the highest quotient digit by repeated subtraction,
    // which takes few rounds once y is normalized. Afterwards x is below the shifted y, so every
    // later quotient digit fits in 28 bits.
    BN_TRY(bnShiftLeftDigits(y, n - tt));
    while (bnCompare(x, y) >= 0) {
        ++quot.digits[n - tt];
        BN_TRY(bnSub(x, y, x));
    }
    bnShiftRightDigits(y, n - tt);

    const u32 yt = y.digits[tt];
    const u32 yt1 = digitAt(y, tt - 1);
    for (int i = n; i >= tt + 1; --i) {
        // x shrinks as it is reduced and trimmed, so its upper digits may no longer be in use;
        // digitAt then supplies 0.
        const u32 xi = digitAt(x, i);
        const u32 xi1 = digitAt(x, i - 1);
        const u32 xi2 = digitAt(x, i - 2);
        u64 qd;
        // With equal top digits the division would give 2^28 or more, so the estimate starts at
        // the largest digit instead.
        if (xi == yt)
            qd = kBnDigitMask;
        else
            qd = ((static_cast<u64>(xi) << kBnDigitBits) | xi1) / yt;
        if (qd > kBnDigitMask)
            qd = kBnDigitMask;
        // Lower the estimate while qd (yt beta + yt1) > xi beta^2 + xi1 beta + xi2.
        while (qd > 0) {
            // p2, p1 and p0 are the base 2^28 digits of qd times the divisor's top two digits,
            // compared from the highest down with xi, xi1 and xi2.
            const u64 lo = qd * yt1;
            const u64 hi = qd * yt + (lo >> kBnDigitBits);
            const u32 p0 = static_cast<u32>(lo & kBnDigitMask);
            const u32 p1 = static_cast<u32>(hi & kBnDigitMask);
            const u32 p2 = static_cast<u32>(hi >> kBnDigitBits);
            const bool greater = p2 != xi ? p2 > xi : (p1 != xi1 ? p1 > xi1 : p0 > xi2);
            if (!greater)
                break;
            --qd;
        }
        if (qd != 0) {
            BN_TRY(bnMulDigit(y, static_cast<u32>(qd), t1));
            BN_TRY(bnShiftLeftDigits(t1, i - tt - 1));
            BN_TRY(bnSub(x, t1, x));
            // The estimate ignores the divisor's lower digits and can still be one too large. A
            // negative x reveals that, and adding the shifted divisor back once repairs it.
            if (x.negative) {
                BN_TRY(bnCopy(y, t1));
                BN_TRY(bnShiftLeftDigits(t1, i - tt - 1));
                BN_TRY(bnAdd(x, t1, x));
                --qd;
            }
        }
        quot.digits[i - tt - 1] = static_cast<u32>(qd);
    }
    // The digits were stored straight into the zeroed array, so the length is set only now, and a
    // leading 0 is trimmed.
    quot.usedDigits = quotUsed;
    trim(quot);

    // Scaling both operands by 2^norm left the quotient unchanged but scaled the remainder, which
    // is shifted back here.
    BN_TRY(bnShiftRightBits(x, norm, x));
    x.negative = (remainderNegative && x.usedDigits != 0) ? 1 : 0;
    quot.negative = (quotientNegative && quot.usedDigits != 0) ? 1 : 0;
    if (q != nullptr)
        BN_TRY(bnCopy(quot, *q));
    if (r != nullptr)
        BN_TRY(bnCopy(x, *r));
    return BnStatus::Ok;
}

BnStatus bnMod(const BigNum& a, const BigNum& b, BigNum& c)
{
    // The remainder goes to a temporary because c may be b, which is still needed for the
    // correction: -7 mod 3 has remainder -1, and adding 3 gives 2.
    Temps<1> t;
    BN_TRY(bnDivMod(a, b, nullptr, &t.n[0]));
    if (t.n[0].usedDigits != 0 && t.n[0].negative != b.negative)
        return bnAdd(t.n[0], b, c);
    return bnCopy(t.n[0], c);
}

}  // namespace korvex
