// A small multiple-precision integer engine for the RSA items: signed
// magnitude numbers of 28-bit digits held in fixed records (no heap), the
// arithmetic that modular exponentiation needs, Montgomery reduction and a
// sliding-window exponentiation.
//
// Every operation returns a BnStatus and trims its result:
// digits from usedDigits upward are 0, the top used digit is not 0, and zero
// is never negative. Output parameters may alias inputs.
#pragma once

#include <cstdint>

namespace korvex {

inline constexpr int kBnDigitBits = 28;
inline constexpr std::uint32_t kBnDigitMask = (1u << kBnDigitBits) - 1u;
// Storage of every record. A result or operand may use at most
// kBnMaxDigits = kBnStorageDigits - 1 digits (28 644 bits).
inline constexpr int kBnStorageDigits = 1024;
inline constexpr int kBnMaxDigits = kBnStorageDigits - 1;
inline constexpr int kBnSmallReserve = 32;

enum class BnStatus {
    Ok,
    NoRoom,   // a result would need 1024 digits or more
    Invalid,  // even modulus, division by zero, negative exponent
};

// Algorithm cut-overs (digits).
inline constexpr int kBnMulToomCutoff = 350;
inline constexpr int kBnMulKaratsubaCutoff = 80;
inline constexpr int kBnSqrToomCutoff = 400;
inline constexpr int kBnSqrKaratsubaCutoff = 120;
inline constexpr int kBnCombaLimit = 512;  // comba while the product has fewer digits
inline constexpr int kBnMontCombaMaxDigits = 255;

struct BigNum {
    std::int32_t usedDigits;
    std::int32_t reservedDigits;  // bookkeeping: the most digits asked for so far
    std::int32_t negative;
    std::uint32_t digits[kBnStorageDigits];
};

// Set-up: the value zero with kBnSmallReserve (or `reserve`) digits reserved.
void bnInit(BigNum& a);
void bnInitSize(BigNum& a, int reserve);
// Sets to zero and wipes every digit (also used to clear secrets).
void bnZero(BigNum& a);
void bnSetDigit(BigNum& a, std::uint32_t value);  // value < 2^28

BnStatus bnCopy(const BigNum& a, BigNum& b);
int bnCountBits(const BigNum& a);
bool bnIsZero(const BigNum& a);
bool bnIsEven(const BigNum& a);  // zero is even

int bnCompareMagnitude(const BigNum& a, const BigNum& b);  // -1, 0, 1
int bnCompare(const BigNum& a, const BigNum& b);           // signed

BnStatus bnAdd(const BigNum& a, const BigNum& b, BigNum& c);           // c = a + b (signed)
BnStatus bnSub(const BigNum& a, const BigNum& b, BigNum& c);           // c = a - b (signed)
BnStatus bnAddMagnitude(const BigNum& a, const BigNum& b, BigNum& c);  // c = |a| + |b|
BnStatus bnSubMagnitude(const BigNum& a, const BigNum& b, BigNum& c);  // c = |a| - |b|, needs |a| >= |b|

BnStatus bnMulDigit(const BigNum& a, std::uint32_t d, BigNum& c);  // d < 2^28
BnStatus bnMul2(const BigNum& a, BigNum& c);
BnStatus bnDiv2(const BigNum& a, BigNum& c);
BnStatus bnDiv3(const BigNum& a, BigNum& c, std::uint32_t* remainder);
BnStatus bnShiftLeftDigits(BigNum& a, int count);
void bnShiftRightDigits(BigNum& a, int count);
BnStatus bnShiftLeftBits(const BigNum& a, int bits, BigNum& c);
BnStatus bnShiftRightBits(const BigNum& a, int bits, BigNum& c);
BnStatus bnKeepLowBits(const BigNum& a, int bits, BigNum& c);  // |a| mod 2^bits, sign kept

BnStatus bnMul(const BigNum& a, const BigNum& b, BigNum& c);
BnStatus bnSqr(const BigNum& a, BigNum& c);
// q = a / b truncated toward zero, r = a - q*b (sign of a). Either may be null.
BnStatus bnDivMod(const BigNum& a, const BigNum& b, BigNum* q, BigNum* r);
// c = a mod b, in the range of b's sign.
BnStatus bnMod(const BigNum& a, const BigNum& b, BigNum& c);

// Montgomery arithmetic for an odd modulus p of n digits, R = 2^(28 n).
BnStatus bnMontgomerySetup(const BigNum& p, std::uint32_t& rho);  // rho = -p^-1 mod 2^28
BnStatus bnMontgomeryNormalization(BigNum& a, const BigNum& p);   // a = R mod p
// x = x R^-1 mod p for 0 <= x < p R.
BnStatus bnMontgomeryReduce(BigNum& x, const BigNum& p, std::uint32_t rho);

// y = g^x mod p for x >= 0 and odd p; BnStatus::Invalid (y untouched) for even p.
BnStatus bnExptMod(const BigNum& g, const BigNum& x, const BigNum& p, BigNum& y);

// Unsigned big-endian bytes; leading zero bytes allowed, length 0 is zero.
BnStatus bnReadUnsigned(BigNum& a, const std::uint8_t* bytes, std::int32_t length);
// Minimal big-endian bytes of |a| (0 for zero).
std::int32_t bnUnsignedSize(const BigNum& a);
void bnWriteUnsigned(const BigNum& a, std::uint8_t* out);

// Variants kept selectable for cross-checking the dispatching entry points.
BnStatus bnMulComba(const BigNum& a, const BigNum& b, BigNum& c);
BnStatus bnMulSchoolbook(const BigNum& a, const BigNum& b, BigNum& c);
BnStatus bnMulKaratsuba(const BigNum& a, const BigNum& b, BigNum& c);
BnStatus bnMulToom3(const BigNum& a, const BigNum& b, BigNum& c);
BnStatus bnSqrComba(const BigNum& a, BigNum& c);
BnStatus bnSqrKaratsuba(const BigNum& a, BigNum& c);
BnStatus bnSqrToom3(const BigNum& a, BigNum& c);
BnStatus bnMontgomeryReduceComba(BigNum& x, const BigNum& p, std::uint32_t rho);
BnStatus bnMontgomeryReduceDigits(BigNum& x, const BigNum& p, std::uint32_t rho);

// The RSA primitive: base^exponent mod modulus over unsigned big-endian bytes.
// Writes exactly modulusLength bytes (zeros on the left as needed). A failed
// exponentiation (even or zero modulus, operands beyond the engine's
// capacity) gives the zero result. Every temporary is wiped before returning.
enum class RsaStatus {
    Ok,
    ZeroResult,  // the result is 0 (or the exponentiation failed): no usable block
};
RsaStatus rsaModExp(const std::uint8_t* modulus, std::int32_t modulusLength, const std::uint8_t* exponent,
                    std::int32_t exponentLength, const std::uint8_t* base, std::int32_t baseLength, std::uint8_t* out);

}  // namespace korvex
