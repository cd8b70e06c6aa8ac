// SM2 digital signatures (GB/T 32918.2-2016, GM/T 0003.2-2012) with a
// caller-supplied random number k, and the user hash ZA they sign under.
#pragma once

#include <cstdint>
#include <vector>

#include "algo/sm2/sm2_curve.h"
#include "algo/sm2/sm2_trace.h"
#include "text/field_capacity.h"

namespace korvex {

// ZA input: ENTLA || ID || a || b || Gx || Gy || Px || Py, built in a
// 20000-byte buffer. ENTLA is the ID's length in bits in 16 bits, so an ID
// has at most 8191 bytes: a longer one would wrap ENTLA into a wrong ZA.
inline constexpr std::int32_t kSm2ZaInputCapacity = kFieldCapacity;
inline constexpr std::int32_t kSm2ZaFixedLength = 2 + 6 * kSm2ValueSize;
inline constexpr std::int32_t kSm2MaxUserIdLength = 0xFFFF / 8;
static_assert(kSm2MaxUserIdLength + kSm2ZaFixedLength <= kSm2ZaInputCapacity);

// Builds the ZA input into zaInput (ID length + 194 bytes) and its SM3 digest
// into za (32 bytes). ENTLA is the low 16 bits of 8 x ID length, high byte
// first; a, b, gx, gy, px and py are 32 bytes each.
void sm2ComputeZA(const std::uint8_t* userID, std::int32_t userIDLength, const std::uint8_t* a, const std::uint8_t* b,
                  const std::uint8_t* gx, const std::uint8_t* gy, const std::uint8_t* px, const std::uint8_t* py,
                  std::vector<std::uint8_t>& zaInput, std::uint8_t* za);

// Loads the signature curve from its 32-byte tables: 0, 1 (G not on the
// curve) or 4 (n*G not the point at infinity).
int SM2_SetupCurve(BigCurve& arith, Sm2CurveObjects& curve, const Sm2CurveBytes& tables = sm2SignatureTables());

// 0 if 1 <= x <= n - 1, else 1.
int Test_InRange(const Big& x, const Big& n);

// Signs e = SM3(ZA || M) with k = the first 32 bytes of `random` (read as 32
// bytes whatever was entered) and dA; writes r and s as 32 bytes each.
// Codes: 0, 1 and 4 (curve set-up), 6 (r = 0 or r + k = n), 7 (s = 0, which
// includes a key with no inverse of 1 + dA). The range of k is not checked.
// `tables` is the recommended curve unless a test passes another.
int SM2_Sign(const std::uint8_t* message, std::int32_t messageLength, const std::uint8_t* za,
             const std::uint8_t* random, const std::uint8_t* privateKey, std::uint8_t* rOut, std::uint8_t* sOut,
             const Sm2CurveBytes& tables = sm2SignatureTables());

// Codes: 0 (valid), 1 and 4 (set-up), 11 (public key not on the curve), 8 (r
// outside [1, n-1]), 9 (s outside [1, n-1]), 10 ((r + s) mod n = 0), 12 (no
// match). px, py, r and s are 32 bytes.
int SM2_Verify(const std::uint8_t* message, std::int32_t messageLength, const std::uint8_t* za, const std::uint8_t* px,
               const std::uint8_t* py, const std::uint8_t* r, const std::uint8_t* s,
               const Sm2CurveBytes& tables = sm2SignatureTables());

// Builds ZA with its trace, checks the random number (code 10 and a message
// when it is 0, 1 or not below n, or when its first 32 bytes, k, are zero), signs, verifies the new signature, and
// reports both codes. The ID must not exceed kSm2MaxUserIdLength bytes.
// `notVerified`, when given, is set when a signature was made and its own
// check against px, py failed (the private key is not the public key's).
int SM2_SignWithID(const Sm2Trace& trace, const std::uint8_t* privateKey, const std::uint8_t* message,
                   std::int32_t messageLength, const std::uint8_t* random, std::int32_t randomLength,
                   const std::uint8_t* userID, std::int32_t userIDLength, const std::uint8_t* px,
                   const std::uint8_t* py, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* n,
                   const std::uint8_t* gx, const std::uint8_t* gy, std::uint8_t* rOut, std::uint8_t* sOut,
                   bool* notVerified = nullptr);

int SM2_VerifyWithID(const Sm2Trace& trace, const std::uint8_t* message, std::int32_t messageLength,
                     const std::uint8_t* userID, std::int32_t userIDLength, const std::uint8_t* px,
                     const std::uint8_t* py, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* gx,
                     const std::uint8_t* gy, const std::uint8_t* r, const std::uint8_t* s);

}  // namespace korvex
