// SM2 public-key encryption and decryption (GB/T 32918.4-2016,
// GM/T 0003.4-2012) with a caller-supplied random number k. The ciphertext
// of an L-byte message is C1 || C3 || C2: x1 and y1 of C1 (32 bytes each, no
// point-format byte), C3 = SM3(x2 || M || y2), then C2 = M xor KDF(x2 || y2, L).
#pragma once

#include <cstdint>

#include "algo/sm2/sm2_trace.h"
#include "text/field_capacity.h"

namespace korvex {

inline constexpr std::int32_t kSm2CiphertextCapacity = kFieldCapacity;
inline constexpr std::int32_t kSm2CiphertextOverhead = 96;  // C1 and C3
inline constexpr std::int32_t kSm2MaxMessageLength = kSm2CiphertextCapacity - kSm2CiphertextOverhead;
// The shared point (x2, y2) came out as the point at infinity: its key
// stream would be derivable by anyone. Traced as
// "shared point at infinity, refused\r\n".
inline constexpr int kSm2SharedPointAtInfinity = 8;

// Every curve constant (p, a, b, n, gx, gy, h) is 32 bytes; the private key is
// 32 bytes; k is the first 32 bytes of `random` (a shorter number followed by
// zero bytes, a longer one cut), its range checked at randomLength.
// The public key is derived as dB*G. On success out receives L + 96 bytes and
// outLength is set; otherwise both are left alone.
// Codes: 0; 7 (G not on the curve); 4 (n*G not infinity); 1 (dB*G fails a
// public-key check, or h*PB is infinity); 10 (random number 0, 1 or not
// below n, or k = 0 after the cut, with its message); 5 (key stream all zero); 8 (k*PB is the
// point at infinity); 2 (message longer than kSm2MaxMessageLength bytes or
// negative, refused before anything else). Throws BigCurveError when the
// arithmetic fails.
int SM2_EncryptMessage(const Sm2Trace& trace, const std::uint8_t* privateKey, const std::uint8_t* random,
                       std::int32_t randomLength, const std::uint8_t* p, const std::uint8_t* a, const std::uint8_t* b,
                       const std::uint8_t* n, const std::uint8_t* gx, const std::uint8_t* gy, const std::uint8_t* h,
                       const std::uint8_t* message, std::int32_t messageLength, std::uint8_t* out,
                       std::int32_t& outLength);

// out needs room for ciphertextLength - 96 bytes. Codes: 0; 7 and 4 (set-up);
// 3 (C1 not on the curve, with its message); 1 (h*C1 is infinity); 8 (dB*C1
// is the point at infinity, with its message); 5 (96 bytes or fewer, or key
// stream all zero); 6 (C3 does not match, compared in constant time); 2
// (ciphertext longer than kSm2CiphertextCapacity bytes). Throws BigCurveError
// when the arithmetic fails.
int SM2_DecryptMessage(const Sm2Trace& trace, const std::uint8_t* privateKey, const std::uint8_t* p,
                       const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* n, const std::uint8_t* gx,
                       const std::uint8_t* gy, const std::uint8_t* h, const std::uint8_t* ciphertext,
                       std::int32_t ciphertextLength, std::uint8_t* out, std::int32_t& outLength);

}  // namespace korvex
