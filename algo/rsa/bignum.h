// A small multiple-precision integer engine for the RSA items: signed
// magnitude numbers of 28-bit digits held in fixed records (no heap), the
// arithmetic that modular exponentiation needs, Montgomery reduction and a
// sliding-window exponentiation.
//
// Every operation returns kBnOk or a negative code and trims its result:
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

// Result codes.
inline constexpr int kBnOk = 0;
inline constexpr int kBnNoRoom = -2;   // a result would need 1024 digits or more
inline constexpr int kBnInvalid = -3;  // even modulus, division by zero, negative exponent

// Algorithm cut-overs (digits).
inline constexpr int kBnMulToomCutoff = 350;
inline constexpr int kBnMulKaratsubaCutoff = 80;
inline constexpr int kBnSqrToomCutoff = 400;
inline constexpr int kBnSqrKaratsubaCutoff = 120;
inline constexpr int kBnCombaLimit = 512;       // comba while the product has fewer digits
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

int bnCopy(const BigNum& a, BigNum& b);
int bnCountBits(const BigNum& a);
bool bnIsZero(const BigNum& a);
bool bnIsEven(const BigNum& a);  // zero is even

int bnCompareMagnitude(const BigNum& a, const BigNum& b);  // -1, 0, 1
int bnCompare(const BigNum& a, const BigNum& b);           // signed

int bnAdd(const BigNum& a, const BigNum& b, BigNum& c);  // c = a + b (signed)
int bnSub(const BigNum& a, const BigNum& b, BigNum& c);  // c = a - b (signed)
int bnAddMagnitude(const BigNum& a, const BigNum& b, BigNum& c);  // c = |a| + |b|
int bnSubMagnitude(const BigNum& a, const BigNum& b, BigNum& c);  // c = |a| - |b|, needs |a| >= |b|

int bnMulDigit(const BigNum& a, std::uint32_t d, BigNum& c);  // d < 2^28
int bnMul2(const BigNum& a, BigNum& c);
int bnDiv2(const BigNum& a, BigNum& c);
int bnDiv3(const BigNum& a, BigNum& c, std::uint32_t* remainder);
int bnShiftLeftDigits(BigNum& a, int count);
void bnShiftRightDigits(BigNum& a, int count);
int bnShiftLeftBits(const BigNum& a, int bits, BigNum& c);
int bnShiftRightBits(const BigNum& a, int bits, BigNum& c);
int bnKeepLowBits(const BigNum& a, int bits, BigNum& c);  // |a| mod 2^bits, sign kept

int bnMul(const BigNum& a, const BigNum& b, BigNum& c);
int bnSqr(const BigNum& a, BigNum& c);
// q = a / b truncated toward zero, r = a - q*b (sign of a). Either may be null.
int bnDivMod(const BigNum& a, const BigNum& b, BigNum* q, BigNum* r);
// c = a mod b, in the range of b's sign.
int bnMod(const BigNum& a, const BigNum& b, BigNum& c);

// Montgomery arithmetic for an odd modulus p of n digits, R = 2^(28 n).
int bnMontgomerySetup(const BigNum& p, std::uint32_t& rho);  // rho = -p^-1 mod 2^28
int bnMontgomeryNormalization(BigNum& a, const BigNum& p);    // a = R mod p
// x = x R^-1 mod p for 0 <= x < p R.
int bnMontgomeryReduce(BigNum& x, const BigNum& p, std::uint32_t rho);

// y = g^x mod p for x >= 0 and odd p; kBnInvalid (y untouched) for even p.
int bnExptMod(const BigNum& g, const BigNum& x, const BigNum& p, BigNum& y);

// Unsigned big-endian bytes; leading zero bytes allowed, length 0 is zero.
int bnReadUnsigned(BigNum& a, const std::uint8_t* bytes, std::int32_t length);
// Minimal big-endian bytes of |a| (0 for zero).
std::int32_t bnUnsignedSize(const BigNum& a);
void bnWriteUnsigned(const BigNum& a, std::uint8_t* out);

// Variants kept selectable for cross-checking the dispatching entry points.
int bnMulComba(const BigNum& a, const BigNum& b, BigNum& c);
int bnMulSchoolbook(const BigNum& a, const BigNum& b, BigNum& c);
int bnMulKaratsuba(const BigNum& a, const BigNum& b, BigNum& c);
int bnMulToom3(const BigNum& a, const BigNum& b, BigNum& c);
int bnSqrComba(const BigNum& a, BigNum& c);
int bnSqrKaratsuba(const BigNum& a, BigNum& c);
int bnSqrToom3(const BigNum& a, BigNum& c);
int bnMontgomeryReduceComba(BigNum& x, const BigNum& p, std::uint32_t rho);
int bnMontgomeryReduceDigits(BigNum& x, const BigNum& p, std::uint32_t rho);

// The RSA primitive: base^exponent mod modulus over unsigned big-endian bytes.
// Writes exactly modulusLength bytes (zeros on the left as needed). Returns 0
// for a non-zero result, -2 for a zero result; a failed exponentiation (even
// or zero modulus, operands beyond the engine's capacity) gives the zero
// result. Every temporary is wiped before returning.
inline constexpr int kRsaZeroResult = -2;
int rsaModExp(const std::uint8_t* modulus, std::int32_t modulusLength, const std::uint8_t* exponent,
              std::int32_t exponentLength, const std::uint8_t* base, std::int32_t baseLength,
              std::uint8_t* out);

}  // namespace korvex
