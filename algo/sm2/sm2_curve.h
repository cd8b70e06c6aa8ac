// The SM2 recommended curve (GB/T 32918.5-2017, GM/T 0003.5-2012), the three
// ways the SM2 code loads it into a BigCurve context, the point tests, and
// key-pair generation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "algo/sm2/big_curve.h"
#include "algo/sm2/sm2_trace.h"

namespace korvex {

inline constexpr int kSm2ValueSize = 32;  // bytes of every coordinate, key and scalar

// The recommended curve's parameters as printed by GB/T 32918.5: 64
// upper-case hex digits each. The cofactor h = 1 is used by encryption.
struct Sm2CurveTexts {
    std::string_view p, a, b, n, gx, gy, h;
};
const Sm2CurveTexts& sm2CurveTexts();

// The same curve as 32-byte big-endian tables (the signature code's copy);
// the example curves of GB/T 32918 Annex A can be passed in the same shape.
struct Sm2CurveBytes {
    std::uint8_t p[kSm2ValueSize], a[kSm2ValueSize], b[kSm2ValueSize], n[kSm2ValueSize], gx[kSm2ValueSize],
        gy[kSm2ValueSize];
};
const Sm2CurveBytes& sm2SignatureTables();

// Two characters make one byte, the first the high half; 0-9, A-F, a-f are
// digits and any other character counts as 0. Reads 64 characters (missing
// ones count as 0) into 32 bytes.
void sm2CurveTextToBytes(std::string_view text, std::uint8_t* out);
Sm2CurveBytes sm2CurveBytesFromTexts(const Sm2CurveTexts& texts);

// The integers and base point of the curve current in a context.
struct Sm2CurveObjects {
    Big p, a, b, n, gx, gy;
    std::optional<EPoint> g;
};

enum class Sm2CurveLoad { Ok, BaseNotOnCurve, OrderWrong };
// With p, a, b, n, gx, gy filled in: makes the curve current, sets G, and
// (with checkOrder) requires n*G to be the point at infinity. n is also
// installed as G's order when n*G checks out, so that secret scalars take the
// constant-time path; key generation does this without reporting it.
Sm2CurveLoad sm2LoadCurve(BigCurve& arith, Sm2CurveObjects& curve, bool checkOrder);
// The six constants from their 32-byte forms, then sm2LoadCurve with the
// order checked: the set-up of signatures, encryption and key agreement.
Sm2CurveLoad sm2LoadCurveBytes(BigCurve& arith, Sm2CurveObjects& curve, const Sm2CurveBytes& tables);

// The random number of a signature or an encryption: its value at the
// entered length must lie in [2, n - 1] (error code 1 below, 10 at or above
// n), and k, its first 32 bytes (zero-filled behind a short number), must
// not be 0 (a longer number led by zero bytes: error code 1). False after
// "random num should between 1~n. error code = %d\r\n"; true with k written.
bool sm2TakeRandom(BigCurve& arith, const Sm2Trace& trace, const std::uint8_t* random, std::int32_t randomLength,
                   const Big& n, std::uint8_t* k);

// x || y of a point, 32 bytes each, zero-padded on the left.
void sm2PointBytes(BigCurve& arith, const EPoint& point, std::uint8_t* xy);

// Point tests. Test_PointWithPara takes affine coordinates (0, 0 for the
// point at infinity): 0 if y^2 = x^3 + a x + b (mod p), else 3.
int Test_PointWithPara(BigCurve& arith, const Big& x, const Big& y, const Big& p, const Big& a, const Big& b);
int Test_PointWithPara(BigCurve& arith, const EPoint& point, const Big& p, const Big& a, const Big& b);
// 2: infinity; 5: a coordinate not below p; 3: not on the curve; 4: n*P not
// infinity; 0: a valid public key.
int Test_PubKey(BigCurve& arith, const EPoint& point, const Sm2CurveObjects& curve);

// A fresh random number k for a signature, an encryption or a key
// exchange: uniform in [1, n - 1] of the recommended curve, drawn by the
// cryptographically secure generator, as 32 bytes.
void sm2FreshRandom(std::uint8_t* out);

// Whether k and d (32 bytes each, big-endian) are equal modulo n of the
// recommended curve. A signature made with k = d gives d away
// (d = s (1 - r - s)^-1 mod n).
bool sm2SameModN(const std::uint8_t* k, const std::uint8_t* d);

// Generates a key pair on the recommended curve, with its trace:
// "G.x = " and "G.y = " show G in Montgomery form ((Gx * 2^256) mod p, ...),
// "G.z = " is empty. d is drawn uniformly from [1, n - 1] by the
// cryptographically secure generator and shown after "rand = ". outD
// receives d as soon as it is drawn (d is never 0, so an all-zero outD means
// generation stopped before the draw); the lengths are set (to 32, the out
// arrays zero-padded on the left) only on success. Returns 0, 1 (curve
// set-up failed, "ERR_ECURVE_INIT\r\n" traced) or 2 (Test_PubKey failed).
int SM2_MakeKeyPair(const Sm2Trace& trace, std::uint8_t* outPx, std::int32_t& outPxLength, std::uint8_t* outPy,
                    std::int32_t& outPyLength, std::uint8_t* outD, std::int32_t& outDLength);
// The same over the given curve texts (tests use it to reach the failures).
int sm2MakeKeyPairOn(const Sm2Trace& trace, const Sm2CurveTexts& texts, std::uint8_t* outPx, std::int32_t& outPxLength,
                     std::uint8_t* outPy, std::int32_t& outPyLength, std::uint8_t* outD, std::int32_t& outDLength);

}  // namespace korvex
