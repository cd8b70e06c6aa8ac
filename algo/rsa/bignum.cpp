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
// the digits its result may need against kBnMaxDigits and returns BnStatus::NoRoom
// instead of writing past the record.
//
// This file holds the records, comparison, addition and subtraction, shifts
// and the byte-string conversions; multiplication, division and Montgomery
// exponentiation each have a file of their own (bignum_mul.cpp,
// bignum_div.cpp, bignum_montgomery.cpp).
#include "algo/rsa/bignum.h"

#include <algorithm>
#include <cstring>

#include "algo/rsa/bignum_internal.h"
#include "platform/secure_wipe.h"

namespace korvex {

using namespace bignum_internal;

// --- set-up and small helpers ----------------------------------------------

void bnInitSize(BigNum& a, int reserve)
{
    // The whole record is cleared, not just the digits in use: later operations read above
    // usedDigits and count on zeros there, and finish reads the old usedDigits. A record therefore
    // has to pass through here before it is an output.
    std::memset(a.digits, 0, sizeof a.digits);
    a.usedDigits = 0;
    a.negative = 0;
    // The reservation is bookkeeping; the storage is always the full array.
    a.reservedDigits = std::clamp(reserve, 1, kBnStorageDigits);
}

void bnInit(BigNum& a)
{
    bnInitSize(a, kBnSmallReserve);
}

// reservedDigits stays as it was, so the record can be used again without another bnInit.
void bnZero(BigNum& a)
{
    platform::secureWipe(a.digits, sizeof a.digits);
    a.usedDigits = 0;
    a.negative = 0;
}

// Bits above the 28th are dropped, so 2^28 + 5 stores 5. A value of 0 ends with usedDigits 0,
// because finish trims the zero digit.
void bnSetDigit(BigNum& a, std::uint32_t value)
{
    const int oldUsed = a.usedDigits;
    a.digits[0] = value & kBnDigitMask;
    finish(a, oldUsed, 1, false);
}

BnStatus bnCopy(const BigNum& a, BigNum& b)
{
    // memcpy must not be given overlapping ranges, so a copy onto itself stops here.
    if (&a == &b)
        return BnStatus::Ok;
    BN_TRY(reserve(b, a.usedDigits));
    const int oldUsed = b.usedDigits;
    std::memcpy(b.digits, a.digits, sizeof(u32) * static_cast<std::size_t>(a.usedDigits));
    // Copying 2 digits over a 5-digit value leaves digits 2 to 4 stale; finish clears them.
    finish(b, oldUsed, a.usedDigits, a.negative != 0);
    return BnStatus::Ok;
}

// Relies on a trimmed record, whose top digit is not 0. For 2^28 the digits are {0, 1}, which
// gives 1 * 28 + 1 = 29 bits.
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
    // More digits means a larger magnitude only because both records are trimmed; a zero top digit
    // would give a wrong answer here.
    if (a.usedDigits != b.usedDigits)
        return a.usedDigits > b.usedDigits ? 1 : -1;
    for (int i = a.usedDigits - 1; i >= 0; --i)
        if (a.digits[i] != b.digits[i])
            return a.digits[i] > b.digits[i] ? 1 : -1;
    return 0;
}

int bnCompare(const BigNum& a, const BigNum& b)
{
    // Zero is never negative, so differing signs settle the order without looking at the digits.
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int m = bnCompareMagnitude(a, b);
    // Among negatives the larger magnitude is the smaller number: for -5 and -3 the magnitudes
    // give 1 and the result is -1.
    return a.negative ? -m : m;
}

// --- addition and subtraction ----------------------------------------------

BnStatus bnAddMagnitude(const BigNum& a, const BigNum& b, BigNum& c)
{
    const int n = std::max(a.usedDigits, b.usedDigits);
    // Room for a final carry is demanded up front, so a sum of 1023-digit operands is refused even
    // if no carry would come out.
    BN_TRY(reserve(c, n + 1));
    const int oldUsed = c.usedDigits;
    // Digits above usedDigits are 0 by the record's invariant.
    u32 carry = 0;
    for (int i = 0; i < n; ++i) {
        // At most 2 * (2^28 - 1) + 1 = 2^29 - 1, so the word cannot overflow and the carry is 0 or
        // 1. Both inputs are read before digit i is written, which lets c be a or b.
        const u32 s = a.digits[i] + b.digits[i] + carry;
        c.digits[i] = s & kBnDigitMask;
        carry = s >> kBnDigitBits;
    }
    c.digits[n] = carry;
    finish(c, std::max(oldUsed, n + 1), n + 1, false);
    return BnStatus::Ok;
}

BnStatus bnSubMagnitude(const BigNum& a, const BigNum& b, BigNum& c)
{
    // Callers guarantee |a| >= |b|; an |a| < |b| would leave a borrow, which
    // is refused rather than wrapped.
    if (bnCompareMagnitude(a, b) < 0)
        return BnStatus::Invalid;
    const int n = a.usedDigits;
    BN_TRY(reserve(c, n));
    const int oldUsed = c.usedDigits;
    u32 borrow = 0;
    for (int i = 0; i < n; ++i) {
        // A negative difference wraps and sets bit 31, while a non-negative one stays below 2^28.
        // For 3 - 5 the word is 0xFFFFFFFE: the digit becomes 2^28 - 2 and the borrow 1.
        const u32 d = a.digits[i] - b.digits[i] - borrow;
        c.digits[i] = d & kBnDigitMask;
        borrow = d >> 31;
    }
    finish(c, oldUsed, n, false);
    return BnStatus::Ok;
}

BnStatus bnAdd(const BigNum& a, const BigNum& b, BigNum& c)
{
    // The signs are taken before c is written, since c may be a or b and the magnitude routines
    // clear its sign.
    const bool na = a.negative != 0;
    const bool nb = b.negative != 0;
    if (na == nb) {
        BN_TRY(bnAddMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
        return BnStatus::Ok;
    }
    // With opposite signs the smaller magnitude is taken from the larger, whose sign wins: 5 +
    // (-8) computes 8 - 5 and takes the sign of b, giving -3.
    if (bnCompareMagnitude(a, b) >= 0) {
        BN_TRY(bnSubMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
    } else {
        BN_TRY(bnSubMagnitude(b, a, c));
        c.negative = (nb && c.usedDigits != 0) ? 1 : 0;
    }
    return BnStatus::Ok;
}

BnStatus bnSub(const BigNum& a, const BigNum& b, BigNum& c)
{
    const bool na = a.negative != 0;
    const bool nb = b.negative != 0;
    // Subtracting a number of the other sign adds the magnitudes under the sign of a: -5 - 3 = -8.
    if (na != nb) {
        BN_TRY(bnAddMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
        return BnStatus::Ok;
    }
    if (bnCompareMagnitude(a, b) >= 0) {
        BN_TRY(bnSubMagnitude(a, b, c));
        c.negative = (na && c.usedDigits != 0) ? 1 : 0;
    } else {
        BN_TRY(bnSubMagnitude(b, a, c));
        // Here |b| is the larger, so the result has the opposite sign to a: 3 - 8 = -5, and -3 -
        // (-8) = 5.
        c.negative = (!na && c.usedDigits != 0) ? 1 : 0;
    }
    return BnStatus::Ok;
}

// --- small multiples, shifts ---------------------------------------------

BnStatus bnMulDigit(const BigNum& a, std::uint32_t d, BigNum& c)
{
    if (d > kBnDigitMask)
        return BnStatus::Invalid;
    const int n = a.usedDigits;
    BN_TRY(reserve(c, n + 1));
    const int oldUsed = c.usedDigits;
    const bool negative = a.negative != 0;
    u64 carry = 0;
    for (int i = 0; i < n; ++i) {
        // The product plus a carry below 2^28 stays under 2^56, so the next carry is again below
        // 2^28 and the last one fits a single digit.
        carry += static_cast<u64>(a.digits[i]) * d;
        c.digits[i] = static_cast<u32>(carry & kBnDigitMask);
        carry >>= kBnDigitBits;
    }
    c.digits[n] = static_cast<u32>(carry);
    finish(c, std::max(oldUsed, n + 1), n + 1, negative);
    return BnStatus::Ok;
}

BnStatus bnMul2(const BigNum& a, BigNum& c)
{
    return bnShiftLeftBits(a, 1, c);
}

// The shift works on the magnitude, so halving rounds toward zero: -5 gives -2.
BnStatus bnDiv2(const BigNum& a, BigNum& c)
{
    return bnShiftRightBits(a, 1, c);
}

BnStatus bnDiv3(const BigNum& a, BigNum& c, std::uint32_t* remainder)
{
    const int n = a.usedDigits;
    BN_TRY(reserve(c, n));
    const int oldUsed = c.usedDigits;
    const bool negative = a.negative != 0;
    u64 w = 0;
    // Long division from the top digit. The remainder w is 0 to 2 before each step, so the
    // quotient t always fits 28 bits. For digits {1, 1}, which is 2^28 + 1, the top gives 0 with 1
    // left, then 268435457 / 3 gives 89478485 with 2 left.
    for (int i = n - 1; i >= 0; --i) {
        w = (w << kBnDigitBits) | a.digits[i];
        const u64 t = w / 3u;
        w -= t * 3u;
        c.digits[i] = static_cast<u32>(t);
    }
    // This is the remainder of |a|: for -7 the quotient is -2 and the remainder 1.
    if (remainder != nullptr)
        *remainder = static_cast<u32>(w);
    finish(c, std::max(oldUsed, n), n, negative);
    return BnStatus::Ok;
}

BnStatus bnShiftLeftDigits(BigNum& a, int count)
{
    // Zero must leave early, or usedDigits would grow over digits that are all 0.
    if (count <= 0 || a.usedDigits == 0)
        return BnStatus::Ok;
    BN_TRY(reserve(a, a.usedDigits + count));
    // The ranges can overlap, hence memmove. The old top digit stays on top, so no trim is needed:
    // {5} shifted by 2 becomes {0, 0, 5}.
    std::memmove(a.digits + count, a.digits, sizeof(u32) * static_cast<std::size_t>(a.usedDigits));
    std::memset(a.digits, 0, sizeof(u32) * static_cast<std::size_t>(count));
    a.usedDigits += count;
    return BnStatus::Ok;
}

void bnShiftRightDigits(BigNum& a, int count)
{
    if (count <= 0)
        return;
    // Everything is shifted out, so the sign has to go too, as zero is not negative.
    if (count >= a.usedDigits) {
        std::memset(a.digits, 0, sizeof(u32) * static_cast<std::size_t>(a.usedDigits));
        a.usedDigits = 0;
        a.negative = 0;
        return;
    }
    const int keep = a.usedDigits - count;
    std::memmove(a.digits, a.digits + count, sizeof(u32) * static_cast<std::size_t>(keep));
    // Clears the vacated places at the top: {1, 2, 3, 4} shifted by 1 keeps {2, 3, 4} and zeroes
    // digit 3.
    std::memset(a.digits + keep, 0, sizeof(u32) * static_cast<std::size_t>(count));
    a.usedDigits = keep;
}

BnStatus bnShiftLeftBits(const BigNum& a, int bits, BigNum& c)
{
    if (bits < 0)
        return BnStatus::Invalid;
    if (a.usedDigits == 0) {
        BN_TRY(bnCopy(a, c));
        return BnStatus::Ok;
    }
    const int whole = bits / kBnDigitBits;
    const int part = bits % kBnDigitBits;
    const int need = a.usedDigits + whole + (part != 0 ? 1 : 0);
    // Checked before the copy, so a refusal leaves c as it was.
    BN_TRY(reserve(c, need));
    BN_TRY(bnCopy(a, c));
    BN_TRY(bnShiftLeftDigits(c, whole));
    if (part != 0) {
        u32 carry = 0;
        const int n = c.usedDigits;
        for (int i = 0; i < n; ++i) {
            const u32 d = c.digits[i];
            // The bits pushed out of a digit become the low bits of the next. With part 4,
            // 0x1234567 leaves 0x2345670 and carries 1.
            c.digits[i] = ((d << part) | carry) & kBnDigitMask;
            carry = d >> (kBnDigitBits - part);
        }
        c.digits[n] = carry;
        c.usedDigits = n + 1;
        trim(c);
    }
    return BnStatus::Ok;
}

BnStatus bnShiftRightBits(const BigNum& a, int bits, BigNum& c)
{
    if (bits < 0)
        return BnStatus::Invalid;
    BN_TRY(bnCopy(a, c));
    // bnShiftRightDigits drops the sign when nothing is left; it is put back below and trim
    // decides whether the result is zero.
    const bool negative = c.negative != 0;
    bnShiftRightDigits(c, bits / kBnDigitBits);
    const int part = bits % kBnDigitBits;
    if (part != 0) {
        u32 carry = 0;
        for (int i = c.usedDigits - 1; i >= 0; --i) {
            const u32 d = c.digits[i];
            c.digits[i] = (d >> part) | carry;
            // The low bits of this digit move to the top of the one beneath, which is why the loop
            // runs downward. With part 4, 0x1234567 passes down 0x7000000.
            carry = (d << (kBnDigitBits - part)) & kBnDigitMask;
        }
    }
    c.negative = negative ? 1 : 0;
    trim(c);
    return BnStatus::Ok;
}

BnStatus bnKeepLowBits(const BigNum& a, int bits, BigNum& c)
{
    if (bits < 0)
        return BnStatus::Invalid;
    BN_TRY(bnCopy(a, c));
    // The value is already short enough. Past this point digit number whole is in use, so masking
    // it is in bounds.
    if (bits >= c.usedDigits * kBnDigitBits)
        return BnStatus::Ok;
    const int whole = bits / kBnDigitBits;
    const int part = bits % kBnDigitBits;
    int first = whole;
    if (part != 0) {
        // For 30 bits, whole is 1 and part is 2: digit 1 keeps its low two bits and digits from 2
        // up are cleared.
        c.digits[whole] &= (1u << part) - 1u;
        first = whole + 1;
    }
    for (int i = first; i < c.usedDigits; ++i)
        c.digits[i] = 0;
    trim(c);
    return BnStatus::Ok;
}

// --- byte strings -------------------------------------------------------------

BnStatus bnReadUnsigned(BigNum& a, const std::uint8_t* bytes, std::int32_t length)
{
    // Leading zeros are skipped so that padding does not count against the capacity and bytes[0]
    // is the true top byte below. The length is tested first, so an empty input is not read.
    while (length > 0 && *bytes == 0) {
        ++bytes;
        --length;
    }
    const int oldUsed = a.usedDigits;
    if (length <= 0) {
        finish(a, oldUsed, 0, false);
        return BnStatus::Ok;
    }
    // Computed in 64 bits, so a huge length is refused before the narrowing to int. Four bytes
    // starting with 0x80 are 32 bits and need 2 digits.
    const std::int64_t bits = static_cast<std::int64_t>(length - 1) * 8 + bitLength(bytes[0]);
    const std::int64_t need = (bits + kBnDigitBits - 1) / kBnDigitBits;
    if (need > kBnMaxDigits)
        return BnStatus::NoRoom;
    BN_TRY(reserve(a, static_cast<int>(need)));
    u64 acc = 0;
    int accBits = 0;
    int di = 0;
    for (std::int32_t i = length - 1; i >= 0; --i) {
        // Up to 27 bits wait in acc, and a byte makes at most 35, so one digit at most is
        // completed per byte.
        acc |= static_cast<u64>(bytes[i]) << accBits;
        accBits += 8;
        if (accBits >= kBnDigitBits) {
            a.digits[di++] = static_cast<u32>(acc & kBnDigitMask);
            acc >>= kBnDigitBits;
            accBits -= kBnDigitBits;
        }
    }
    // The leftover can be an extra zero digit: 0F FF FF FF needs 1 digit but leaves 4 zero bits,
    // so di may pass need by one. The bound keeps that in storage and finish trims it.
    if (accBits > 0 && di < kBnStorageDigits)
        a.digits[di++] = static_cast<u32>(acc);
    finish(a, std::max(oldUsed, di), di, false);
    return BnStatus::Ok;
}

std::int32_t bnUnsignedSize(const BigNum& a)
{
    // 65537 has 17 bits, so (17 + 7) / 8 = 3 bytes; zero takes none.
    return (bnCountBits(a) + 7) / 8;
}

// The caller provides bnUnsignedSize(a) bytes at out. They are filled from the last byte backward
// as digits are consumed from the lowest; the sign is not written.
void bnWriteUnsigned(const BigNum& a, std::uint8_t* out)
{
    const std::int32_t size = bnUnsignedSize(a);
    u64 acc = 0;
    int accBits = 0;
    int di = 0;
    for (std::int32_t k = size - 1; k >= 0; --k) {
        // Refills when less than a byte is left, so acc holds at most 7 + 28 = 35 bits. Once the
        // digits run out, the zeros shifted into acc pad the top byte.
        if (accBits < 8 && di < a.usedDigits) {
            acc |= static_cast<u64>(a.digits[di++]) << accBits;
            accBits += kBnDigitBits;
        }
        out[k] = static_cast<std::uint8_t>(acc & 0xffu);
        acc >>= 8;
        accBits -= 8;
    }
}

}  // namespace korvex
