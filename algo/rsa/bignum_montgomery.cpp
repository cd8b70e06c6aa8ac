// Montgomery arithmetic and modular exponentiation for the big-integer
// engine: a sliding window over Montgomery products (P. Montgomery, "Modular
// multiplication without trial division", 1985; HAC 14.32 and 14.85), and
// rsaModExp, the one entry point the RSA items call.
#include <algorithm>
#include <cstring>

#include "algo/rsa/bignum.h"
#include "algo/rsa/bignum_internal.h"

namespace korvex {

using namespace bignum_internal;

namespace {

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

}  // namespace

// --- Montgomery arithmetic ----------------------------------------------

BnStatus bnMontgomerySetup(const BigNum& p, std::uint32_t& rho)
{
    if (bnIsEven(p))
        return BnStatus::Invalid;
    const u32 b = p.digits[0];
    // x b = 1 mod 2^4 to start; each Newton step x = x (2 - b x) doubles the
    // correct low bits: 8, 16, 32.
    u32 x = (((b + 2u) & 4u) << 1) + b;
    x *= 2u - b * x;
    x *= 2u - b * x;
    x *= 2u - b * x;
    rho = (0u - x) & kBnDigitMask;
    return BnStatus::Ok;
}

BnStatus bnMontgomeryNormalization(BigNum& a, const BigNum& p)
{
    if (p.usedDigits == 0)
        return BnStatus::Invalid;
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
    return BnStatus::Ok;
}

BnStatus bnMontgomeryReduceComba(BigNum& x, const BigNum& p, std::uint32_t rho)
{
    const int n = p.usedDigits;
    if (n == 0)
        return BnStatus::Invalid;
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
    return BnStatus::Ok;
}

BnStatus bnMontgomeryReduceDigits(BigNum& x, const BigNum& p, std::uint32_t rho)
{
    const int n = p.usedDigits;
    if (n == 0)
        return BnStatus::Invalid;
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
    return BnStatus::Ok;
}

BnStatus bnMontgomeryReduce(BigNum& x, const BigNum& p, std::uint32_t rho)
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

BnStatus montMul(BigNum& a, const BigNum& b, const BigNum& p, u32 rho)
{
    BN_TRY(bnMul(a, b, a));
    return bnMontgomeryReduce(a, p, rho);
}

BnStatus montSqr(BigNum& a, const BigNum& p, u32 rho)
{
    BN_TRY(bnSqr(a, a));
    return bnMontgomeryReduce(a, p, rho);
}

BnStatus exptMod(const BigNum& g, const BigNum& x, const BigNum& p, BigNum& y, ExptState& s)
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

BnStatus bnExptMod(const BigNum& g, const BigNum& x, const BigNum& p, BigNum& y)
{
    if (bnIsEven(p) || p.negative || x.negative)
        return BnStatus::Invalid;
    // The state is large (the window table alone is 32 records); it lives on
    // the stack as the engine never allocates.
    ExptState s;
    return exptMod(g, x, p, y, s);
}

// --- the RSA primitive -------------------------------------------------------

RsaStatus rsaModExp(const std::uint8_t* modulus, std::int32_t modulusLength, const std::uint8_t* exponent,
                    std::int32_t exponentLength, const std::uint8_t* base, std::int32_t baseLength, std::uint8_t* out)
{
    Temps<4> t;
    BigNum& m = t.n[0];
    BigNum& e = t.n[1];
    BigNum& g = t.n[2];
    BigNum& y = t.n[3];
    BnStatus rc = bnReadUnsigned(m, modulus, std::max<std::int32_t>(modulusLength, 0));
    if (rc == BnStatus::Ok)
        rc = bnReadUnsigned(e, exponent, std::max<std::int32_t>(exponentLength, 0));
    if (rc == BnStatus::Ok)
        rc = bnReadUnsigned(g, base, std::max<std::int32_t>(baseLength, 0));
    if (rc == BnStatus::Ok)
        rc = bnExptMod(g, e, m, y);
    if (rc != BnStatus::Ok)
        bnZero(y);

    if (modulusLength <= 0)
        return RsaStatus::ZeroResult;
    std::memset(out, 0, static_cast<std::size_t>(modulusLength));
    const std::int32_t size = bnUnsignedSize(y);
    if (size == 0 || size > modulusLength)
        return RsaStatus::ZeroResult;
    bnWriteUnsigned(y, out + (modulusLength - size));
    return RsaStatus::Ok;
}

}  // namespace korvex
