// Multiplication and squaring for the big-integer engine: comba (column
// accumulation) for small operands, Karatsuba and Toom-Cook 3-way for large
// ones (D. Knuth, TAOCP vol. 2, 4.3.3), schoolbook rows where the comba
// column sums could overflow.
#include <algorithm>
#include <cstring>

#include "algo/rsa/bignum.h"
#include "algo/rsa/bignum_internal.h"

namespace korvex {

using namespace bignum_internal;

namespace {

// A column accumulator holds at most this many digit products safely.
constexpr int kColumnProducts = 255;

// w[i + j] += a[i] b[j]; every column sums at most min(na, nb) products.
// Four rows at a time: each column word is loaded and stored once for four
// products (b is read through a copy with three zero digits on each side).
KORVEX_BN_KERNEL
void mulColumns(const u32* __restrict a, int na, const u32* __restrict b, int nb, u64* __restrict w)
{
    u32 bp[kBnStorageDigits + 6];
    bp[0] = bp[1] = bp[2] = 0;
    for (int j = 0; j < nb; ++j)
        bp[3 + j] = b[j];
    bp[nb + 3] = bp[nb + 4] = bp[nb + 5] = 0;
    int i = 0;
    for (; i + 4 <= na; i += 4) {
        const u64 a0 = a[i], a1 = a[i + 1], a2 = a[i + 2], a3 = a[i + 3];
        u64* __restrict row = w + i;
        for (int j = 0; j < nb + 3; ++j)
            row[j] += a0 * bp[j + 3] + a1 * bp[j + 2] + a2 * bp[j + 1] + a3 * bp[j];
    }
    for (; i < na; ++i) {
        const u32 ai = a[i];
        u64* __restrict row = w + i;
        for (int j = 0; j < nb; ++j)
            row[j] += static_cast<u64>(ai) * b[j];
    }
}

// w = the column sums of a^2: cross products doubled, squares on the diagonal.
// The cross products a[i] a[j], i < j, are taken four rows at a time as in
// mulColumns: the six pairs inside a block of four, three edge columns, then
// one pass over the columns where all four rows contribute.
KORVEX_BN_KERNEL
void sqrColumns(const u32* __restrict a, int u, u64* __restrict w)
{
    u32 ap[kBnStorageDigits + 3];
    for (int j = 0; j < u; ++j)
        ap[j] = a[j];
    ap[u] = ap[u + 1] = ap[u + 2] = 0;
    int i = 0;
    for (; i + 4 <= u; i += 4) {
        const u64 a0 = a[i], a1 = a[i + 1], a2 = a[i + 2], a3 = a[i + 3];
        w[2 * i + 1] += a0 * a1;
        w[2 * i + 2] += a0 * a2;
        w[2 * i + 3] += a0 * a3 + a1 * a2;
        w[2 * i + 4] += a1 * a3;
        w[2 * i + 5] += a2 * a3;
        if (i + 4 >= u)
            continue;
        // Columns 2i+4 .. 2i+6, where the lower rows reach only part way.
        w[2 * i + 4] += a0 * ap[i + 4];
        w[2 * i + 5] += a0 * ap[i + 5] + a1 * ap[i + 4];
        w[2 * i + 6] += a0 * ap[i + 6] + a1 * ap[i + 5] + a2 * ap[i + 4];
        u64* __restrict row = w + i;
        for (int m = i + 7; m <= u + 2; ++m)
            row[m] += a0 * ap[m] + a1 * ap[m - 1] + a2 * ap[m - 2] + a3 * ap[m - 3];
    }
    for (; i < u; ++i) {
        const u32 ai = a[i];
        u64* __restrict row = w + i;
        for (int j = i + 1; j < u; ++j)
            row[j] += static_cast<u64>(ai) * a[j];
    }
    for (int k = 0; k < 2 * u; ++k)
        w[k] <<= 1;
    for (int k = 0; k < u; ++k)
        w[2 * k] += static_cast<u64>(a[k]) * a[k];
}

// Carries the 64-bit column sums W[0..n) into 28-bit digits of c.
BnStatus storeColumns(const u64* w, int n, BigNum& c, bool negative)
{
    BN_TRY(reserve(c, n));
    const int oldUsed = c.usedDigits;
    u64 carry = 0;
    for (int k = 0; k < n; ++k) {
        carry += w[k];
        c.digits[k] = static_cast<u32>(carry & kBnDigitMask);
        carry >>= kBnDigitBits;
    }
    finish(c, oldUsed, n, negative);
    return BnStatus::Ok;
}

// The Toom-Cook 3-way interpolation: from w0 = c0, w4 = c4,
// w1 = 16c0 + 8c1 + 4c2 + 2c3 + c4, w2 = c0 + c1 + c2 + c3 + c4,
// w3 = c0 + 2c1 + 4c2 + 8c3 + 16c4, find c1, c2, c3 and assemble
// c = sum ci beta^(i B). Every intermediate value is non-negative.
BnStatus toomInterpolate(BigNum& w0, BigNum& w1, BigNum& w2, BigNum& w3, BigNum& w4, BigNum& tmp, int B, BigNum& c)
{
    BN_TRY(bnSub(w1, w4, w1));
    BN_TRY(bnSub(w3, w0, w3));
    BN_TRY(bnDiv2(w1, w1));
    BN_TRY(bnDiv2(w3, w3));
    BN_TRY(bnSub(w2, w0, w2));
    BN_TRY(bnSub(w2, w4, w2));
    BN_TRY(bnSub(w1, w2, w1));
    BN_TRY(bnSub(w3, w2, w3));
    BN_TRY(bnShiftLeftBits(w0, 3, tmp));
    BN_TRY(bnSub(w1, tmp, w1));
    BN_TRY(bnShiftLeftBits(w4, 3, tmp));
    BN_TRY(bnSub(w3, tmp, w3));
    BN_TRY(bnMulDigit(w2, 3, w2));
    BN_TRY(bnSub(w2, w1, w2));
    BN_TRY(bnSub(w2, w3, w2));
    BN_TRY(bnSub(w1, w2, w1));
    BN_TRY(bnSub(w3, w2, w3));
    BN_TRY(bnDiv3(w1, w1, nullptr));
    BN_TRY(bnDiv3(w3, w3, nullptr));

    BN_TRY(bnShiftLeftDigits(w1, B));
    BN_TRY(bnShiftLeftDigits(w2, 2 * B));
    BN_TRY(bnShiftLeftDigits(w3, 3 * B));
    BN_TRY(bnShiftLeftDigits(w4, 4 * B));
    BN_TRY(bnAdd(w0, w1, c));
    BN_TRY(bnAdd(w2, w3, tmp));
    BN_TRY(bnAdd(tmp, w4, tmp));
    BN_TRY(bnAdd(tmp, c, c));
    return BnStatus::Ok;
}

// (2 (2 x0 + x1) + x2): the value of x0 + x1 t + x2 t^2 at t = 1/2, times 4.
BnStatus evalHalf(const BigNum& x0, const BigNum& x1, const BigNum& x2, BigNum& out)
{
    BN_TRY(bnMul2(x0, out));
    BN_TRY(bnAdd(out, x1, out));
    BN_TRY(bnMul2(out, out));
    return bnAdd(out, x2, out);
}

// x0 + 2 (x1 + 2 x2): the value at t = 2.
BnStatus evalTwo(const BigNum& x0, const BigNum& x1, const BigNum& x2, BigNum& out)
{
    BN_TRY(bnMul2(x2, out));
    BN_TRY(bnAdd(out, x1, out));
    BN_TRY(bnMul2(out, out));
    return bnAdd(out, x0, out);
}

BnStatus evalOne(const BigNum& x0, const BigNum& x1, const BigNum& x2, BigNum& out)
{
    BN_TRY(bnAdd(x0, x1, out));
    return bnAdd(out, x2, out);
}

}  // namespace

// --- multiplication ---------------------------------------------------------

BnStatus bnMulComba(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int na = a.usedDigits;
    const int nb = b.usedDigits;
    const bool negative = a.negative != b.negative;
    if (na == 0 || nb == 0) {
        bnSetDigit(c, 0);
        return BnStatus::Ok;
    }
    if (std::min(na, nb) > kColumnProducts)
        return bnMulSchoolbook(a, b, c);
    const int n = na + nb;
    BN_TRY(reserve(c, n));
    u64 w[kBnStorageDigits];
    std::memset(w, 0, sizeof(u64) * static_cast<std::size_t>(n));
    // Every column sums at most min(na, nb) products below 2^56.
    mulColumns(a.digits, na, b.digits, nb, w);
    return storeColumns(w, n, c, negative);
}

BnStatus bnMulSchoolbook(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int na = a.usedDigits;
    const int nb = b.usedDigits;
    const bool negative = a.negative != b.negative;
    if (na == 0 || nb == 0) {
        bnSetDigit(c, 0);
        return BnStatus::Ok;
    }
    const int n = na + nb;
    BN_TRY(reserve(c, n));
    u32 t[kBnStorageDigits];
    std::memset(t, 0, sizeof(u32) * static_cast<std::size_t>(n));
    for (int i = 0; i < na; ++i) {
        const u64 ai = a.digits[i];
        u64 carry = 0;
        for (int j = 0; j < nb; ++j) {
            carry += t[i + j] + ai * b.digits[j];
            t[i + j] = static_cast<u32>(carry & kBnDigitMask);
            carry >>= kBnDigitBits;
        }
        t[i + nb] = static_cast<u32>(carry);
    }
    const int oldUsed = c.usedDigits;
    std::memcpy(c.digits, t, sizeof(u32) * static_cast<std::size_t>(n));
    finish(c, oldUsed, n, negative);
    return BnStatus::Ok;
}

BnStatus bnMulKaratsuba(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool negative = a.negative != b.negative;
    const int B = std::min(a.usedDigits, b.usedDigits) / 2;
    if (B == 0)
        return bnMulComba(a, b, c);
    if (a.usedDigits + b.usedDigits > kBnMaxDigits)
        return BnStatus::NoRoom;
    Temps<7> t;
    BigNum& x0 = t.n[0];
    BigNum& x1 = t.n[1];
    BigNum& y0 = t.n[2];
    BigNum& y1 = t.n[3];
    BigNum& t1 = t.n[4];
    BigNum& x0y0 = t.n[5];
    BigNum& x1y1 = t.n[6];
    sliceDigits(a, 0, B, x0);
    sliceDigits(a, B, -1, x1);
    sliceDigits(b, 0, B, y0);
    sliceDigits(b, B, -1, y1);

    BN_TRY(bnMul(x0, y0, x0y0));
    BN_TRY(bnMul(x1, y1, x1y1));
    BN_TRY(bnAddMagnitude(x1, x0, t1));
    BN_TRY(bnAddMagnitude(y1, y0, x0));
    BN_TRY(bnMul(t1, x0, t1));  // (x0 + x1)(y0 + y1)
    BN_TRY(bnAddMagnitude(x0y0, x1y1, x0));
    BN_TRY(bnSubMagnitude(t1, x0, t1));  // the middle coefficient
    BN_TRY(bnShiftLeftDigits(t1, B));
    BN_TRY(bnShiftLeftDigits(x1y1, 2 * B));
    BN_TRY(bnAddMagnitude(x0y0, t1, t1));
    BN_TRY(bnAddMagnitude(t1, x1y1, c));
    c.negative = (negative && c.usedDigits != 0) ? 1 : 0;
    return BnStatus::Ok;
}

BnStatus bnMulToom3(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool negative = a.negative != b.negative;
    const int B = std::min(a.usedDigits, b.usedDigits) / 3;
    if (B == 0)
        return bnMulComba(a, b, c);
    if (a.usedDigits + b.usedDigits > kBnMaxDigits)
        return BnStatus::NoRoom;
    Temps<13> t;
    BigNum& a0 = t.n[0];
    BigNum& a1 = t.n[1];
    BigNum& a2 = t.n[2];
    BigNum& b0 = t.n[3];
    BigNum& b1 = t.n[4];
    BigNum& b2 = t.n[5];
    BigNum& w0 = t.n[6];
    BigNum& w1 = t.n[7];
    BigNum& w2 = t.n[8];
    BigNum& w3 = t.n[9];
    BigNum& w4 = t.n[10];
    BigNum& t1 = t.n[11];
    BigNum& t2 = t.n[12];
    sliceDigits(a, 0, B, a0);
    sliceDigits(a, B, B, a1);
    sliceDigits(a, 2 * B, -1, a2);
    sliceDigits(b, 0, B, b0);
    sliceDigits(b, B, B, b1);
    sliceDigits(b, 2 * B, -1, b2);

    BN_TRY(bnMul(a0, b0, w0));
    BN_TRY(bnMul(a2, b2, w4));
    BN_TRY(evalHalf(a0, a1, a2, t1));
    BN_TRY(evalHalf(b0, b1, b2, t2));
    BN_TRY(bnMul(t1, t2, w1));
    BN_TRY(evalTwo(a0, a1, a2, t1));
    BN_TRY(evalTwo(b0, b1, b2, t2));
    BN_TRY(bnMul(t1, t2, w3));
    BN_TRY(evalOne(a0, a1, a2, t1));
    BN_TRY(evalOne(b0, b1, b2, t2));
    BN_TRY(bnMul(t1, t2, w2));
    BN_TRY(toomInterpolate(w0, w1, w2, w3, w4, t1, B, c));
    c.negative = (negative && c.usedDigits != 0) ? 1 : 0;
    return BnStatus::Ok;
}

BnStatus bnMul(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int m = std::min(a.usedDigits, b.usedDigits);
    if (m >= kBnMulToomCutoff)
        return bnMulToom3(a, b, c);
    if (m >= kBnMulKaratsubaCutoff)
        return bnMulKaratsuba(a, b, c);
    if (a.usedDigits + b.usedDigits + 1 < kBnCombaLimit)
        return bnMulComba(a, b, c);
    return bnMulSchoolbook(a, b, c);
}

// --- squaring -----------------------------------------------------------------

BnStatus bnSqrComba(const BigNum& a, BigNum& c)
{
    const int u = a.usedDigits;
    if (u == 0) {
        bnSetDigit(c, 0);
        return BnStatus::Ok;
    }
    // A column holds up to u products once the cross terms are doubled.
    if (u > kColumnProducts - 1)
        return bnMulSchoolbook(a, a, c);
    const int n = 2 * u;
    BN_TRY(reserve(c, n));
    u64 w[kBnStorageDigits];
    std::memset(w, 0, sizeof(u64) * static_cast<std::size_t>(n));
    sqrColumns(a.digits, u, w);
    return storeColumns(w, n, c, false);
}

BnStatus bnSqrKaratsuba(const BigNum& a, BigNum& c)
{
    const int B = a.usedDigits / 2;
    if (B == 0)
        return bnSqrComba(a, c);
    if (2 * a.usedDigits > kBnMaxDigits)
        return BnStatus::NoRoom;
    Temps<5> t;
    BigNum& x0 = t.n[0];
    BigNum& x1 = t.n[1];
    BigNum& t1 = t.n[2];
    BigNum& x0x0 = t.n[3];
    BigNum& x1x1 = t.n[4];
    sliceDigits(a, 0, B, x0);
    sliceDigits(a, B, -1, x1);
    BN_TRY(bnSqr(x0, x0x0));
    BN_TRY(bnSqr(x1, x1x1));
    BN_TRY(bnAddMagnitude(x1, x0, t1));
    BN_TRY(bnSqr(t1, t1));
    BN_TRY(bnAddMagnitude(x0x0, x1x1, x0));
    BN_TRY(bnSubMagnitude(t1, x0, t1));  // 2 x0 x1
    BN_TRY(bnShiftLeftDigits(t1, B));
    BN_TRY(bnShiftLeftDigits(x1x1, 2 * B));
    BN_TRY(bnAddMagnitude(x0x0, t1, t1));
    BN_TRY(bnAddMagnitude(t1, x1x1, c));
    return BnStatus::Ok;
}

BnStatus bnSqrToom3(const BigNum& a, BigNum& c)
{
    const int B = a.usedDigits / 3;
    if (B == 0)
        return bnSqrComba(a, c);
    if (2 * a.usedDigits > kBnMaxDigits)
        return BnStatus::NoRoom;
    Temps<9> t;
    BigNum& a0 = t.n[0];
    BigNum& a1 = t.n[1];
    BigNum& a2 = t.n[2];
    BigNum& w0 = t.n[3];
    BigNum& w1 = t.n[4];
    BigNum& w2 = t.n[5];
    BigNum& w3 = t.n[6];
    BigNum& w4 = t.n[7];
    BigNum& t1 = t.n[8];
    sliceDigits(a, 0, B, a0);
    sliceDigits(a, B, B, a1);
    sliceDigits(a, 2 * B, -1, a2);

    BN_TRY(bnSqr(a0, w0));
    BN_TRY(bnSqr(a2, w4));
    BN_TRY(evalHalf(a0, a1, a2, t1));
    BN_TRY(bnSqr(t1, w1));
    BN_TRY(evalTwo(a0, a1, a2, t1));
    BN_TRY(bnSqr(t1, w3));
    BN_TRY(evalOne(a0, a1, a2, t1));
    BN_TRY(bnSqr(t1, w2));
    BN_TRY(toomInterpolate(w0, w1, w2, w3, w4, t1, B, c));
    c.negative = 0;
    return BnStatus::Ok;
}

BnStatus bnSqr(const BigNum& a, BigNum& c)
{
    const int u = a.usedDigits;
    if (u >= kBnSqrToomCutoff)
        return bnSqrToom3(a, c);
    if (u >= kBnSqrKaratsubaCutoff)
        return bnSqrKaratsuba(a, c);
    return bnSqrComba(a, c);
}

}  // namespace korvex
