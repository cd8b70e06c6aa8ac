// Multiple-precision integers for the RSA items.
//
// Digits are 28 bits wide in 32-bit words, so a product of two digits plus a
// few carries fits a 64-bit word with room to spare, and up to 255 digit
// products can be summed in one 64-bit column accumulator. Multiplication is
// chosen by size: comba (column accumulation) for small operands, Karatsuba
// and Toom-Cook 3-way for large ones (D. Knuth, TAOCP vol. 2, 4.3.3); division
// is the classical normalized long division (TAOCP 4.3.1, algorithm D);
// modular exponentiation is a sliding window over Montgomery products
// (P. Montgomery, "Modular multiplication without trial division", 1985;
// HAC 14.32 and 14.85).
//
// Records never move and are never allocated: every operation first checks
// the digits its result may need against kBnMaxDigits and returns kBnNoRoom
// instead of writing past the record.
#include "rsa/bignum.h"

#include <algorithm>
#include <cstring>

#include "platform/secure_wipe.h"

namespace korvex {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// A column accumulator holds at most this many digit products safely.
constexpr int kColumnProducts = 255;

inline u32 digitAt(const BigNum& a, int i)
{
    return (i >= 0 && i < a.usedDigits) ? a.digits[i] : 0u;
}

// Raises the reservation to `need` digits, or refuses when the record
// cannot hold them.
int reserve(BigNum& a, int need)
{
    if (need > kBnMaxDigits)
        return kBnNoRoom;
    if (need > a.reservedDigits)
        a.reservedDigits = need;
    return kBnOk;
}

void trim(BigNum& a)
{
    while (a.usedDigits > 0 && a.digits[a.usedDigits - 1] == 0)
        --a.usedDigits;
    if (a.usedDigits == 0)
        a.negative = 0;
}

// Declares digits [0, used) written; zeroes what the old value left above.
void finish(BigNum& a, int oldUsed, int used, bool negative)
{
    for (int i = used; i < oldUsed; ++i)
        a.digits[i] = 0;
    a.usedDigits = used;
    a.negative = negative ? 1 : 0;
    trim(a);
}

int bitLength(u32 v)
{
    int n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// out = (|a| >> from digits) mod beta^count; count < 0 takes every digit.
void sliceDigits(const BigNum& a, int from, int count, BigNum& out)
{
    const int avail = std::max(0, a.usedDigits - from);
    const int n = count < 0 ? avail : std::min(count, avail);
    const int oldUsed = out.usedDigits;
    for (int i = 0; i < n; ++i)
        out.digits[i] = a.digits[from + i];
    out.reservedDigits = std::max(out.reservedDigits, n);
    finish(out, oldUsed, n, false);
}

// A set of local records, wiped when they go out of scope.
template <int N>
struct Temps {
    BigNum n[N];
    Temps()
    {
        for (BigNum& b : n)
            bnInit(b);
    }
    ~Temps()
    {
        for (BigNum& b : n)
            bnZero(b);
    }
    Temps(const Temps&) = delete;
    Temps& operator=(const Temps&) = delete;
};

#define BN_TRY(expr)               \
    do {                           \
        const int rc_ = (expr);    \
        if (rc_ != kBnOk)          \
            return rc_;            \
    } while (0)

// --- column kernels -----------------------------------------------------------
//
// The inner loops of the comba routines. They run on plain arrays so that
// the compiler can turn the 32 x 32 -> 64 bit products into vector
// multiplies; on x86-64 a second, AVX2 build of each is chosen at load time
// where the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define KORVEX_BN_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KORVEX_BN_KERNEL
#endif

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

// Montgomery reduction over column sums: for each low column, add the
// multiple of p that clears it and carry its high part one column up.
// Four rows at a time where p has four digits or more: the four multipliers
// come from a short scalar pass over the block's own columns, then one pass
// adds all four multiples to the columns above them.
KORVEX_BN_KERNEL
void montColumns(u64* __restrict w, const u32* __restrict p, int n, u32 rho)
{
    u32 pp[kBnStorageDigits + 3];
    for (int j = 0; j < n; ++j)
        pp[j] = p[j];
    pp[n] = pp[n + 1] = pp[n + 2] = 0;
    const u64 r = rho;  // (t r) mod 2^28 depends only on the low 28 bits of t
    int i = 0;
    if (n >= 4) {
        for (; i + 4 <= n; i += 4) {
            const u64 p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
            u64 t = w[i];
            const u64 m0 = (t * r) & kBnDigitMask;
            t = (t + m0 * p0) >> kBnDigitBits;
            t += w[i + 1] + m0 * p1;
            const u64 m1 = (t * r) & kBnDigitMask;
            t = (t + m1 * p0) >> kBnDigitBits;
            t += w[i + 2] + m0 * p2 + m1 * p1;
            const u64 m2 = (t * r) & kBnDigitMask;
            t = (t + m2 * p0) >> kBnDigitBits;
            t += w[i + 3] + m0 * p3 + m1 * p2 + m2 * p1;
            const u64 m3 = (t * r) & kBnDigitMask;
            t = (t + m3 * p0) >> kBnDigitBits;
            u64* __restrict col = w + i;
            for (int m = 4; m < n + 3; ++m)
                col[m] += m0 * pp[m] + m1 * pp[m - 1] + m2 * pp[m - 2] + m3 * pp[m - 3];
            col[4] += t;
        }
    }
    for (; i < n; ++i) {
        const u32 mu = static_cast<u32>(((w[i] & kBnDigitMask) * rho) & kBnDigitMask);
        u64* __restrict col = w + i;
        for (int j = 0; j < n; ++j)
            col[j] += static_cast<u64>(mu) * p[j];
        w[i + 1] += w[i] >> kBnDigitBits;
    }
}

// Carries the 64-bit column sums W[0..n) into 28-bit digits of c.
int storeColumns(const u64* w, int n, BigNum& c, bool negative)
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
    return kBnOk;
}

// The Toom-Cook 3-way interpolation: from w0 = c0, w4 = c4,
// w1 = 16c0 + 8c1 + 4c2 + 2c3 + c4, w2 = c0 + c1 + c2 + c3 + c4,
// w3 = c0 + 2c1 + 4c2 + 8c3 + 16c4, find c1, c2, c3 and assemble
// c = sum ci beta^(i B). Every intermediate value is non-negative.
int toomInterpolate(BigNum& w0, BigNum& w1, BigNum& w2, BigNum& w3, BigNum& w4, BigNum& tmp, int B,
                    BigNum& c)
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
    return kBnOk;
}

// (2 (2 x0 + x1) + x2): the value of x0 + x1 t + x2 t^2 at t = 1/2, times 4.
int evalHalf(const BigNum& x0, const BigNum& x1, const BigNum& x2, BigNum& out)
{
    BN_TRY(bnMul2(x0, out));
    BN_TRY(bnAdd(out, x1, out));
    BN_TRY(bnMul2(out, out));
    return bnAdd(out, x2, out);
}

// x0 + 2 (x1 + 2 x2): the value at t = 2.
int evalTwo(const BigNum& x0, const BigNum& x1, const BigNum& x2, BigNum& out)
{
    BN_TRY(bnMul2(x2, out));
    BN_TRY(bnAdd(out, x1, out));
    BN_TRY(bnMul2(out, out));
    return bnAdd(out, x0, out);
}

int evalOne(const BigNum& x0, const BigNum& x1, const BigNum& x2, BigNum& out)
{
    BN_TRY(bnAdd(x0, x1, out));
    return bnAdd(out, x2, out);
}

}  // namespace

// --- set-up and small helpers ----------------------------------------------

void bnInitSize(BigNum& a, int reserve)
{
    std::memset(a.digits, 0, sizeof a.digits);
    a.usedDigits = 0;
    a.negative = 0;
    a.reservedDigits = std::clamp(reserve, 1, kBnStorageDigits);
}

void bnInit(BigNum& a)
{
    bnInitSize(a, kBnSmallReserve);
}

void bnZero(BigNum& a)
{
    platform::secureWipe(a.digits, sizeof a.digits);
    a.usedDigits = 0;
    a.negative = 0;
}

void bnSetDigit(BigNum& a, std::uint32_t value)
{
    const int oldUsed = a.usedDigits;
    a.digits[0] = value & kBnDigitMask;
    finish(a, oldUsed, 1, false);
}

int bnCopy(const BigNum& a, BigNum& b)
{
    if (&a == &b)
        return kBnOk;
    BN_TRY(reserve(b, a.usedDigits));
    const int oldUsed = b.usedDigits;
    std::memcpy(b.digits, a.digits, sizeof(u32) * static_cast<std::size_t>(a.usedDigits));
    finish(b, oldUsed, a.usedDigits, a.negative != 0);
    return kBnOk;
}

int bnCountBits(const BigNum& a)
{
    if (a.usedDigits == 0)
        return 0;
    return (a.usedDigits - 1) * kBnDigitBits + bitLength(a.digits[a.usedDigits - 1]);
}

bool bnIsZero(const BigNum& a)
{
    return a.usedDigits == 0;
}

bool bnIsEven(const BigNum& a)
{
    return a.usedDigits == 0 || (a.digits[0] & 1u) == 0;
}

int bnCompareMagnitude(const BigNum& a, const BigNum& b)
{
    if (a.usedDigits != b.usedDigits)
        return a.usedDigits > b.usedDigits ? 1 : -1;
    for (int i = a.usedDigits - 1; i >= 0; --i)
        if (a.digits[i] != b.digits[i])
            return a.digits[i] > b.digits[i] ? 1 : -1;
    return 0;
}

int bnCompare(const BigNum& a, const BigNum& b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int m = bnCompareMagnitude(a, b);
    return a.negative ? -m : m;
}

// --- addition and subtraction ----------------------------------------------

int bnAddMagnitude(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int n = std::max(a.usedDigits, b.usedDigits);
    BN_TRY(reserve(c, n + 1));
    const int oldUsed = c.usedDigits;
    // Digits above usedDigits are 0 by the record's invariant.
    u32 carry = 0;
    for (int i = 0; i < n; ++i) {
        const u32 s = a.digits[i] + b.digits[i] + carry;
        c.digits[i] = s & kBnDigitMask;
        carry = s >> kBnDigitBits;
    }
    c.digits[n] = carry;
    finish(c, std::max(oldUsed, n + 1), n + 1, false);
    return kBnOk;
}

int bnSubMagnitude(const BigNum& a, const BigNum& b, BigNum& c)
{
    // Callers guarantee |a| >= |b|; an |a| < |b| would leave a borrow, which
    // is refused rather than wrapped.
    if (bnCompareMagnitude(a, b) < 0)
        return kBnInvalid;
    const int n = a.usedDigits;
    BN_TRY(reserve(c, n));
    const int oldUsed = c.usedDigits;
    u32 borrow = 0;
    for (int i = 0; i < n; ++i) {
        const u32 d = a.digits[i] - b.digits[i] - borrow;
        c.digits[i] = d & kBnDigitMask;
        borrow = d >> 31;
    }
    finish(c, oldUsed, n, false);
    return kBnOk;
}

int bnAdd(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool na = a.negative != 0;
    const bool nb = b.negative != 0;
    if (na == nb) {
        BN_TRY(bnAddMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
        return kBnOk;
    }
    if (bnCompareMagnitude(a, b) >= 0) {
        BN_TRY(bnSubMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
    } else {
        BN_TRY(bnSubMagnitude(b, a, c));
        c.negative = (nb && c.usedDigits != 0) ? 1 : 0;
    }
    return kBnOk;
}

int bnSub(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool na = a.negative != 0;
    const bool nb = b.negative != 0;
    if (na != nb) {
        BN_TRY(bnAddMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
        return kBnOk;
    }
    if (bnCompareMagnitude(a, b) >= 0) {
        BN_TRY(bnSubMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
    } else {
        BN_TRY(bnSubMagnitude(b, a, c));
        c.negative = (!na && c.usedDigits != 0) ? 1 : 0;
    }
    return kBnOk;
}

// --- small multiples, shifts ---------------------------------------------

int bnMulDigit(const BigNum& a, std::uint32_t d, BigNum& c)
{
    if (d > kBnDigitMask)
        return kBnInvalid;
    const int n = a.usedDigits;
    BN_TRY(reserve(c, n + 1));
    const int oldUsed = c.usedDigits;
    const bool negative = a.negative != 0;
    u64 carry = 0;
    for (int i = 0; i < n; ++i) {
        carry += static_cast<u64>(a.digits[i]) * d;
        c.digits[i] = static_cast<u32>(carry & kBnDigitMask);
        carry >>= kBnDigitBits;
    }
    c.digits[n] = static_cast<u32>(carry);
    finish(c, std::max(oldUsed, n + 1), n + 1, negative);
    return kBnOk;
}

int bnMul2(const BigNum& a, BigNum& c)
{
    return bnShiftLeftBits(a, 1, c);
}

int bnDiv2(const BigNum& a, BigNum& c)
{
    return bnShiftRightBits(a, 1, c);
}

int bnDiv3(const BigNum& a, BigNum& c, std::uint32_t* remainder)
{
    const int n = a.usedDigits;
    BN_TRY(reserve(c, n));
    const int oldUsed = c.usedDigits;
    const bool negative = a.negative != 0;
    u64 w = 0;
    for (int i = n - 1; i >= 0; --i) {
        w = (w << kBnDigitBits) | a.digits[i];
        const u64 t = w / 3u;
        w -= t * 3u;
        c.digits[i] = static_cast<u32>(t);
    }
    if (remainder != nullptr)
        *remainder = static_cast<u32>(w);
    finish(c, std::max(oldUsed, n), n, negative);
    return kBnOk;
}

int bnShiftLeftDigits(BigNum& a, int count)
{
    if (count <= 0 || a.usedDigits == 0)
        return kBnOk;
    BN_TRY(reserve(a, a.usedDigits + count));
    std::memmove(a.digits + count, a.digits, sizeof(u32) * static_cast<std::size_t>(a.usedDigits));
    std::memset(a.digits, 0, sizeof(u32) * static_cast<std::size_t>(count));
    a.usedDigits += count;
    return kBnOk;
}

void bnShiftRightDigits(BigNum& a, int count)
{
    if (count <= 0)
        return;
    if (count >= a.usedDigits) {
        std::memset(a.digits, 0, sizeof(u32) * static_cast<std::size_t>(a.usedDigits));
        a.usedDigits = 0;
        a.negative = 0;
        return;
    }
    const int keep = a.usedDigits - count;
    std::memmove(a.digits, a.digits + count, sizeof(u32) * static_cast<std::size_t>(keep));
    std::memset(a.digits + keep, 0, sizeof(u32) * static_cast<std::size_t>(count));
    a.usedDigits = keep;
}

int bnShiftLeftBits(const BigNum& a, int bits, BigNum& c)
{
    if (bits < 0)
        return kBnInvalid;
    if (a.usedDigits == 0) {
        BN_TRY(bnCopy(a, c));
        return kBnOk;
    }
    const int whole = bits / kBnDigitBits;
    const int part = bits % kBnDigitBits;
    const int need = a.usedDigits + whole + (part != 0 ? 1 : 0);
    BN_TRY(reserve(c, need));
    BN_TRY(bnCopy(a, c));
    BN_TRY(bnShiftLeftDigits(c, whole));
    if (part != 0) {
        u32 carry = 0;
        const int n = c.usedDigits;
        for (int i = 0; i < n; ++i) {
            const u32 d = c.digits[i];
            c.digits[i] = ((d << part) | carry) & kBnDigitMask;
            carry = d >> (kBnDigitBits - part);
        }
        c.digits[n] = carry;
        c.usedDigits = n + 1;
        trim(c);
    }
    return kBnOk;
}

int bnShiftRightBits(const BigNum& a, int bits, BigNum& c)
{
    if (bits < 0)
        return kBnInvalid;
    BN_TRY(bnCopy(a, c));
    const bool negative = c.negative != 0;
    bnShiftRightDigits(c, bits / kBnDigitBits);
    const int part = bits % kBnDigitBits;
    if (part != 0) {
        u32 carry = 0;
        for (int i = c.usedDigits - 1; i >= 0; --i) {
            const u32 d = c.digits[i];
            c.digits[i] = (d >> part) | carry;
            carry = (d << (kBnDigitBits - part)) & kBnDigitMask;
        }
    }
    c.negative = negative ? 1 : 0;
    trim(c);
    return kBnOk;
}

int bnKeepLowBits(const BigNum& a, int bits, BigNum& c)
{
    if (bits < 0)
        return kBnInvalid;
    BN_TRY(bnCopy(a, c));
    if (bits >= c.usedDigits * kBnDigitBits)
        return kBnOk;
    const int whole = bits / kBnDigitBits;
    const int part = bits % kBnDigitBits;
    int first = whole;
    if (part != 0) {
        c.digits[whole] &= (1u << part) - 1u;
        first = whole + 1;
    }
    for (int i = first; i < c.usedDigits; ++i)
        c.digits[i] = 0;
    trim(c);
    return kBnOk;
}

// --- multiplication ---------------------------------------------------------

int bnMulComba(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int na = a.usedDigits;
    const int nb = b.usedDigits;
    const bool negative = a.negative != b.negative;
    if (na == 0 || nb == 0) {
        bnSetDigit(c, 0);
        return kBnOk;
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

int bnMulSchoolbook(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int na = a.usedDigits;
    const int nb = b.usedDigits;
    const bool negative = a.negative != b.negative;
    if (na == 0 || nb == 0) {
        bnSetDigit(c, 0);
        return kBnOk;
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
    return kBnOk;
}

int bnMulKaratsuba(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool negative = a.negative != b.negative;
    const int B = std::min(a.usedDigits, b.usedDigits) / 2;
    if (B == 0)
        return bnMulComba(a, b, c);
    if (a.usedDigits + b.usedDigits > kBnMaxDigits)
        return kBnNoRoom;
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
    return kBnOk;
}

int bnMulToom3(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool negative = a.negative != b.negative;
    const int B = std::min(a.usedDigits, b.usedDigits) / 3;
    if (B == 0)
        return bnMulComba(a, b, c);
    if (a.usedDigits + b.usedDigits > kBnMaxDigits)
        return kBnNoRoom;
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
    return kBnOk;
}

int bnMul(const BigNum& a, const BigNum& b, BigNum& c)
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

int bnSqrComba(const BigNum& a, BigNum& c)
{
    const int u = a.usedDigits;
    if (u == 0) {
        bnSetDigit(c, 0);
        return kBnOk;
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

int bnSqrKaratsuba(const BigNum& a, BigNum& c)
{
    const int B = a.usedDigits / 2;
    if (B == 0)
        return bnSqrComba(a, c);
    if (2 * a.usedDigits > kBnMaxDigits)
        return kBnNoRoom;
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
    return kBnOk;
}

int bnSqrToom3(const BigNum& a, BigNum& c)
{
    const int B = a.usedDigits / 3;
    if (B == 0)
        return bnSqrComba(a, c);
    if (2 * a.usedDigits > kBnMaxDigits)
        return kBnNoRoom;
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
    return kBnOk;
}

int bnSqr(const BigNum& a, BigNum& c)
{
    const int u = a.usedDigits;
    if (u >= kBnSqrToomCutoff)
        return bnSqrToom3(a, c);
    if (u >= kBnSqrKaratsubaCutoff)
        return bnSqrKaratsuba(a, c);
    return bnSqrComba(a, c);
}

// --- division -----------------------------------------------------------------

int bnDivMod(const BigNum& a, const BigNum& b, BigNum* q, BigNum* r)
{
    if (b.usedDigits == 0)
        return kBnInvalid;
    if (bnCompareMagnitude(a, b) < 0) {
        if (r != nullptr)
            BN_TRY(bnCopy(a, *r));
        if (q != nullptr && q != r)
            bnSetDigit(*q, 0);
        return kBnOk;
    }
    const bool quotientNegative = a.negative != b.negative;
    const bool remainderNegative = a.negative != 0;

    Temps<4> t;
    BigNum& quot = t.n[0];
    BigNum& x = t.n[1];
    BigNum& y = t.n[2];
    BigNum& t1 = t.n[3];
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

    BN_TRY(bnShiftLeftDigits(y, n - tt));
    while (bnCompare(x, y) >= 0) {
        ++quot.digits[n - tt];
        BN_TRY(bnSub(x, y, x));
    }
    bnShiftRightDigits(y, n - tt);

    const u32 yt = y.digits[tt];
    const u32 yt1 = digitAt(y, tt - 1);
    for (int i = n; i >= tt + 1; --i) {
        const u32 xi = digitAt(x, i);
        const u32 xi1 = digitAt(x, i - 1);
        const u32 xi2 = digitAt(x, i - 2);
        u64 qd;
        if (xi == yt)
            qd = kBnDigitMask;
        else
            qd = ((static_cast<u64>(xi) << kBnDigitBits) | xi1) / yt;
        if (qd > kBnDigitMask)
            qd = kBnDigitMask;
        // Lower the estimate while qd (yt beta + yt1) > xi beta^2 + xi1 beta + xi2.
        while (qd > 0) {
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
            if (x.negative) {
                BN_TRY(bnCopy(y, t1));
                BN_TRY(bnShiftLeftDigits(t1, i - tt - 1));
                BN_TRY(bnAdd(x, t1, x));
                --qd;
            }
        }
        quot.digits[i - tt - 1] = static_cast<u32>(qd);
    }
    quot.usedDigits = quotUsed;
    trim(quot);

    BN_TRY(bnShiftRightBits(x, norm, x));
    x.negative = (remainderNegative && x.usedDigits != 0) ? 1 : 0;
    quot.negative = (quotientNegative && quot.usedDigits != 0) ? 1 : 0;
    if (q != nullptr)
        BN_TRY(bnCopy(quot, *q));
    if (r != nullptr)
        BN_TRY(bnCopy(x, *r));
    return kBnOk;
}

int bnMod(const BigNum& a, const BigNum& b, BigNum& c)
{
    Temps<1> t;
    BN_TRY(bnDivMod(a, b, nullptr, &t.n[0]));
    if (t.n[0].usedDigits != 0 && t.n[0].negative != b.negative)
        return bnAdd(t.n[0], b, c);
    return bnCopy(t.n[0], c);
}

// --- Montgomery arithmetic ----------------------------------------------

int bnMontgomerySetup(const BigNum& p, std::uint32_t& rho)
{
    if (bnIsEven(p))
        return kBnInvalid;
    const u32 b = p.digits[0];
    // x b = 1 mod 2^4 to start; each Newton step x = x (2 - b x) doubles the
    // correct low bits: 8, 16, 32.
    u32 x = (((b + 2u) & 4u) << 1) + b;
    x *= 2u - b * x;
    x *= 2u - b * x;
    x *= 2u - b * x;
    rho = (0u - x) & kBnDigitMask;
    return kBnOk;
}

int bnMontgomeryNormalization(BigNum& a, const BigNum& p)
{
    if (p.usedDigits == 0)
        return kBnInvalid;
    int bits = bnCountBits(p) % kBnDigitBits;
    if (p.usedDigits > 1) {
        bnSetDigit(a, 1);
        BN_TRY(bnShiftLeftBits(a, (p.usedDigits - 1) * kBnDigitBits + bits - 1, a));
    } else {
        bnSetDigit(a, 1);
        bits = 1;
    }
    // Double up to 2^(28 n), keeping the value below p.
    for (int x = bits - 1; x < kBnDigitBits; ++x) {
        BN_TRY(bnMul2(a, a));
        if (bnCompareMagnitude(a, p) >= 0)
            BN_TRY(bnSubMagnitude(a, p, a));
    }
    return kBnOk;
}

int bnMontgomeryReduceComba(BigNum& x, const BigNum& p, std::uint32_t rho)
{
    const int n = p.usedDigits;
    if (n == 0)
        return kBnInvalid;
    if (n > kBnMontCombaMaxDigits)
        return bnMontgomeryReduceDigits(x, p, rho);
    // x + sum mu_i p beta^i < 2 beta^m, so m + 1 digits hold every carry.
    const int m = std::max(x.usedDigits, 2 * n);
    const int digs = m + 1;
    BN_TRY(reserve(x, digs));
    u64 w[kBnStorageDigits + 1];
    for (int k = 0; k < x.usedDigits; ++k)
        w[k] = x.digits[k];
    for (int k = x.usedDigits; k < digs; ++k)
        w[k] = 0;
    montColumns(w, p.digits, n, rho);
    for (int k = n + 1; k < digs; ++k)
        w[k] += w[k - 1] >> kBnDigitBits;
    const int oldUsed = x.usedDigits;
    const int outUsed = digs - n;
    for (int k = 0; k < outUsed; ++k)
        x.digits[k] = static_cast<u32>(w[n + k] & kBnDigitMask);
    finish(x, oldUsed, outUsed, false);
    if (bnCompareMagnitude(x, p) >= 0)
        BN_TRY(bnSubMagnitude(x, p, x));
    return kBnOk;
}

int bnMontgomeryReduceDigits(BigNum& x, const BigNum& p, std::uint32_t rho)
{
    const int n = p.usedDigits;
    if (n == 0)
        return kBnInvalid;
    const int m = std::max(x.usedDigits, 2 * n);
    const int digs = m + 1;
    BN_TRY(reserve(x, digs));
    const int oldUsed = x.usedDigits;
    x.usedDigits = digs;  // the digits above the old value are already 0
    for (int i = 0; i < n; ++i) {
        const u64 mu = (static_cast<u64>(x.digits[i]) * rho) & kBnDigitMask;
        u64 carry = 0;
        for (int j = 0; j < n; ++j) {
            carry += mu * p.digits[j] + x.digits[i + j];
            x.digits[i + j] = static_cast<u32>(carry & kBnDigitMask);
            carry >>= kBnDigitBits;
        }
        for (int k = i + n; carry != 0 && k < digs; ++k) {
            carry += x.digits[k];
            x.digits[k] = static_cast<u32>(carry & kBnDigitMask);
            carry >>= kBnDigitBits;
        }
    }
    (void)oldUsed;
    x.negative = 0;
    trim(x);
    bnShiftRightDigits(x, n);
    if (bnCompareMagnitude(x, p) >= 0)
        BN_TRY(bnSubMagnitude(x, p, x));
    return kBnOk;
}

int bnMontgomeryReduce(BigNum& x, const BigNum& p, std::uint32_t rho)
{
    if (p.usedDigits <= kBnMontCombaMaxDigits)
        return bnMontgomeryReduceComba(x, p, rho);
    return bnMontgomeryReduceDigits(x, p, rho);
}

// --- exponentiation -----------------------------------------------------------

namespace {

int windowSize(int exponentBits)
{
    if (exponentBits <= 7)
        return 2;
    if (exponentBits <= 36)
        return 3;
    if (exponentBits <= 140)
        return 4;
    return 5;
}

struct ExptState {
    BigNum table[32];
    BigNum res;
    int first = 0;  // table entries in use: 1 and [first, 2^w)
    int last = 0;
    ExptState() = default;
    ExptState(const ExptState&) = delete;
    ExptState& operator=(const ExptState&) = delete;
    ~ExptState()
    {
        bnZero(table[1]);
        for (int i = first; i < last; ++i)
            bnZero(table[i]);
        bnZero(res);
    }
};

int montMul(BigNum& a, const BigNum& b, const BigNum& p, u32 rho)
{
    BN_TRY(bnMul(a, b, a));
    return bnMontgomeryReduce(a, p, rho);
}

int montSqr(BigNum& a, const BigNum& p, u32 rho)
{
    BN_TRY(bnSqr(a, a));
    return bnMontgomeryReduce(a, p, rho);
}

int exptMod(const BigNum& g, const BigNum& x, const BigNum& p, BigNum& y, ExptState& s)
{
    const int w = windowSize(bnCountBits(x));
    u32 rho = 0;
    BN_TRY(bnMontgomerySetup(p, rho));

    bnInit(s.table[1]);
    s.first = 1 << (w - 1);
    s.last = 1 << w;
    for (int i = s.first; i < s.last; ++i)
        bnInit(s.table[i]);
    bnInit(s.res);

    BigNum& res = s.res;
    BN_TRY(bnMontgomeryNormalization(res, p));  // R mod p, the Montgomery 1

    BigNum& m1 = s.table[1];
    BN_TRY(bnMul(g, res, m1));
    BN_TRY(bnMod(m1, p, m1));  // g R mod p, whatever the size of g

    BigNum& top = s.table[s.first];
    BN_TRY(bnCopy(m1, top));
    for (int i = 0; i < w - 1; ++i)
        BN_TRY(montSqr(top, p, rho));
    for (int i = s.first + 1; i < s.last; ++i) {
        BN_TRY(bnMul(s.table[i - 1], m1, s.table[i]));
        BN_TRY(bnMontgomeryReduce(s.table[i], p, rho));
    }

    // Scan the exponent from its top bit: skip leading zeros (mode 0),
    // square between windows (mode 1), gather up to w bits into a window
    // that starts at a 1 bit (mode 2).
    int mode = 0;
    int bitcnt = 1;
    int digidx = x.usedDigits - 1;
    int bitcpy = 0;
    u32 bitbuf = 0;
    u32 buf = 0;
    for (;;) {
        if (--bitcnt == 0) {
            if (digidx == -1)
                break;
            buf = x.digits[digidx--];
            bitcnt = kBnDigitBits;
        }
        const u32 bit = (buf >> (kBnDigitBits - 1)) & 1u;
        buf = (buf << 1) & kBnDigitMask;
        if (mode == 0 && bit == 0)
            continue;
        if (mode == 1 && bit == 0) {
            BN_TRY(montSqr(res, p, rho));
            continue;
        }
        bitbuf |= bit << (w - ++bitcpy);
        mode = 2;
        if (bitcpy == w) {
            for (int i = 0; i < w; ++i)
                BN_TRY(montSqr(res, p, rho));
            BN_TRY(montMul(res, s.table[bitbuf], p, rho));
            bitcpy = 0;
            bitbuf = 0;
            mode = 1;
        }
    }
    if (mode == 2 && bitcpy > 0) {
        for (int i = 0; i < bitcpy; ++i) {
            BN_TRY(montSqr(res, p, rho));
            bitbuf <<= 1;
            if ((bitbuf & (1u << w)) != 0)
                BN_TRY(montMul(res, m1, p, rho));
        }
    }

    BN_TRY(bnMontgomeryReduce(res, p, rho));  // leave Montgomery form
    return bnCopy(res, y);
}

}  // namespace

int bnExptMod(const BigNum& g, const BigNum& x, const BigNum& p, BigNum& y)
{
    if (bnIsEven(p) || p.negative || x.negative)
        return kBnInvalid;
    // The state is large (the window table alone is 32 records); it lives on
    // the stack as the engine never allocates.
    ExptState s;
    return exptMod(g, x, p, y, s);
}

// --- byte strings -------------------------------------------------------------

int bnReadUnsigned(BigNum& a, const std::uint8_t* bytes, std::int32_t length)
{
    while (length > 0 && *bytes == 0) {
        ++bytes;
        --length;
    }
    const int oldUsed = a.usedDigits;
    if (length <= 0) {
        finish(a, oldUsed, 0, false);
        return kBnOk;
    }
    const std::int64_t bits = static_cast<std::int64_t>(length - 1) * 8 + bitLength(bytes[0]);
    const std::int64_t need = (bits + kBnDigitBits - 1) / kBnDigitBits;
    if (need > kBnMaxDigits)
        return kBnNoRoom;
    BN_TRY(reserve(a, static_cast<int>(need)));
    u64 acc = 0;
    int accBits = 0;
    int di = 0;
    for (std::int32_t i = length - 1; i >= 0; --i) {
        acc |= static_cast<u64>(bytes[i]) << accBits;
        accBits += 8;
        if (accBits >= kBnDigitBits) {
            a.digits[di++] = static_cast<u32>(acc & kBnDigitMask);
            acc >>= kBnDigitBits;
            accBits -= kBnDigitBits;
        }
    }
    if (accBits > 0 && di < kBnStorageDigits)
        a.digits[di++] = static_cast<u32>(acc);
    finish(a, std::max(oldUsed, di), di, false);
    return kBnOk;
}

std::int32_t bnUnsignedSize(const BigNum& a)
{
    return (bnCountBits(a) + 7) / 8;
}

void bnWriteUnsigned(const BigNum& a, std::uint8_t* out)
{
    const std::int32_t size = bnUnsignedSize(a);
    u64 acc = 0;
    int accBits = 0;
    int di = 0;
    for (std::int32_t k = size - 1; k >= 0; --k) {
        if (accBits < 8 && di < a.usedDigits) {
            acc |= static_cast<u64>(a.digits[di++]) << accBits;
            accBits += kBnDigitBits;
        }
        out[k] = static_cast<std::uint8_t>(acc & 0xffu);
        acc >>= 8;
        accBits -= 8;
    }
}

// --- the RSA primitive -------------------------------------------------------

int rsaModExp(const std::uint8_t* modulus, std::int32_t modulusLength, const std::uint8_t* exponent,
              std::int32_t exponentLength, const std::uint8_t* base, std::int32_t baseLength,
              std::uint8_t* out)
{
    Temps<4> t;
    BigNum& m = t.n[0];
    BigNum& e = t.n[1];
    BigNum& g = t.n[2];
    BigNum& y = t.n[3];
    int rc = bnReadUnsigned(m, modulus, std::max<std::int32_t>(modulusLength, 0));
    if (rc == kBnOk)
        rc = bnReadUnsigned(e, exponent, std::max<std::int32_t>(exponentLength, 0));
    if (rc == kBnOk)
        rc = bnReadUnsigned(g, base, std::max<std::int32_t>(baseLength, 0));
    if (rc == kBnOk)
        rc = bnExptMod(g, e, m, y);
    if (rc != kBnOk)
        bnZero(y);

    if (modulusLength <= 0)
        return kRsaZeroResult;
    std::memset(out, 0, static_cast<std::size_t>(modulusLength));
    const std::int32_t size = bnUnsignedSize(y);
    if (size == 0 || size > modulusLength)
        return kRsaZeroResult;
    bnWriteUnsigned(y, out + (modulusLength - size));
    return 0;
}

}  // namespace korvex
