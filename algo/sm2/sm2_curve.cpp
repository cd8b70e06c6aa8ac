/*
 * Holds the recommended curve's constants, prepares a BigCurve context from them or from a
 * caller's curve, and makes and tests keys and scalars. The constants first become integers in
 * Sm2CurveObjects; sm2LoadCurve then makes the curve current and builds G, and point
 * multiplications rely on that having succeeded. The curve equation is tested on affine
 * coordinates with plain integer arithmetic, apart from the library's own point check. Drawing a
 * fresh scalar or comparing two modulo n needs only the order, so those paths set up no curve.
 */
#include "algo/sm2/sm2_curve.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/secret.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"

namespace korvex {

namespace {

// Initialised by position in the member order p, a, b, n, gx, gy, h, so two swapped lines would
// still compile. The coefficient a is p - 3, which is why the first two texts differ only in the
// last digit.
constexpr Sm2CurveTexts kRecommended = {
    "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF",
    "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC",
    "28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93",
    "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123",
    "32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7",
    "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0",
    "0000000000000000000000000000000000000000000000000000000000000001",
};

// The signature code's own 32-byte copy of the same six values.
constexpr Sm2CurveBytes kSignatureTables = {
    {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
     0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
     0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC},
    {0x28, 0xE9, 0xFA, 0x9E, 0x9D, 0x9F, 0x5E, 0x34, 0x4D, 0x5A, 0x9E, 0x4B, 0xCF, 0x65, 0x09, 0xA7,
     0xF3, 0x97, 0x89, 0xF5, 0x15, 0xAB, 0x8F, 0x92, 0xDD, 0xBC, 0xBD, 0x41, 0x4D, 0x94, 0x0E, 0x93},
    {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
     0x72, 0x03, 0xDF, 0x6B, 0x21, 0xC6, 0x05, 0x2B, 0x53, 0xBB, 0xF4, 0x09, 0x39, 0xD5, 0x41, 0x23},
    {0x32, 0xC4, 0xAE, 0x2C, 0x1F, 0x19, 0x81, 0x19, 0x5F, 0x99, 0x04, 0x46, 0x6A, 0x39, 0xC9, 0x94,
     0x8F, 0xE3, 0x0B, 0xBF, 0xF2, 0x66, 0x0B, 0xE1, 0x71, 0x5A, 0x45, 0x89, 0x33, 0x4C, 0x74, 0xC7},
    {0xBC, 0x37, 0x36, 0xA2, 0xF4, 0xF6, 0x77, 0x9C, 0x59, 0xBD, 0xCE, 0xE3, 0x6B, 0x69, 0x21, 0x53,
     0xD0, 0xA9, 0x87, 0x7C, 0xC6, 0x2A, 0x47, 0x40, 0x02, 0xDF, 0x32, 0xE5, 0x21, 0x39, 0xF0, 0xA0},
};

// The curve texts hold hex digits only; anything else would count as 0.
int hexNibble(char c)
{
    // Clamping a negative digit value to 0 also keeps the caller's shift and OR within 0 to 255.
    return std::max(0, hexDigitValue(static_cast<unsigned char>(c)));
}

// The minimal big-endian bytes of x as "%02x" pairs (empty for zero).
std::u16string minimalRun(BigCurve& arith, const Big& x)
{
    std::uint8_t bytes[kSm2ValueSize];
    // Without justify the leading zero bytes are dropped, so the run can be shorter than 64
    // characters: the value 0x0102 gives "0102". The callers pass values already reduced mod p,
    // which fit the 32-byte buffer.
    const int n = arith.big_to_bytes(kSm2ValueSize, x, bytes, false);
    return hexRun(bytes, static_cast<std::size_t>(n), "%02x");
}

}  // namespace

const Sm2CurveTexts& sm2CurveTexts()
{
    return kRecommended;
}

const Sm2CurveBytes& sm2SignatureTables()
{
    return kSignatureTables;
}

void sm2CurveTextToBytes(std::string_view text, std::uint8_t* out)
{
    // A short text is filled up on the right, not read as a number: "ABC" becomes AB C0 00 and so
    // on, whereas cinstr would give the value 0xABC. Characters past the 64th are ignored.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSm2ValueSize); ++i) {
        const int hi = 2 * i < text.size() ? hexNibble(text[2 * i]) : 0;
        const int lo = 2 * i + 1 < text.size() ? hexNibble(text[2 * i + 1]) : 0;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
}

Sm2CurveBytes sm2CurveBytesFromTexts(const Sm2CurveTexts& texts)
{
    // The cofactor text h is left behind, since the byte form has no member for it.
    Sm2CurveBytes out{};
    sm2CurveTextToBytes(texts.p, out.p);
    sm2CurveTextToBytes(texts.a, out.a);
    sm2CurveTextToBytes(texts.b, out.b);
    sm2CurveTextToBytes(texts.n, out.n);
    sm2CurveTextToBytes(texts.gx, out.gx);
    sm2CurveTextToBytes(texts.gy, out.gy);
    return out;
}

Sm2CurveLoad sm2LoadCurve(BigCurve& arith, Sm2CurveObjects& curve, bool checkOrder)
{
    // This must come first, because points belong to the current curve. Constants that make no
    // curve share the result used for a G that is off the curve.
    if (!arith.ecurve_init(curve.a, curve.b, curve.p))
        return Sm2CurveLoad::BaseNotOnCurve;
    // emplace replaces a point left from an earlier load. After a failed load g may still hold a
    // value, so callers must go by the returned result and not by whether g is set.
    curve.g.emplace(arith.epoint_init());
    if (!arith.epoint_set(curve.gx, curve.gy, *curve.g))
        return Sm2CurveLoad::BaseNotOnCurve;
    const Big h = arith.mirvar(1);
    // Called even when checkOrder is false, because a successful check also installs the order
    // that the constant-time multiplication needs. The flag decides only whether a failure is
    // reported.
    const bool orderOk = arith.ecurve_set_order(*curve.g, curve.n, h);
    if (checkOrder && !orderOk)
        return Sm2CurveLoad::OrderWrong;
    return Sm2CurveLoad::Ok;
}

Sm2CurveLoad sm2LoadCurveBytes(BigCurve& arith, Sm2CurveObjects& curve, const Sm2CurveBytes& tables)
{
    arith.bytes_to_big(kSm2ValueSize, tables.p, curve.p);
    arith.bytes_to_big(kSm2ValueSize, tables.a, curve.a);
    arith.bytes_to_big(kSm2ValueSize, tables.b, curve.b);
    arith.bytes_to_big(kSm2ValueSize, tables.n, curve.n);
    arith.bytes_to_big(kSm2ValueSize, tables.gx, curve.gx);
    arith.bytes_to_big(kSm2ValueSize, tables.gy, curve.gy);
    return sm2LoadCurve(arith, curve, true);
}

bool sm2TakeRandom(BigCurve& arith, const Sm2Trace& trace, const std::uint8_t* random, std::int32_t randomLength,
                   const Big& n, std::uint8_t* k)
{
    Big v;
    // The range test reads the number at its full entered length, while k below takes only its
    // first 32 bytes, so the two can be different values.
    arith.bytes_to_big(randomLength, random, v);
    // The two digits of the code are independent: v = 1 gives 1, v = n gives 10, and anything from
    // 2 to n - 1 gives 0.
    const int range =
        (BigCurve::mr_compare(v, arith.mirvar(1)) <= 0 ? 1 : 0) + (BigCurve::mr_compare(v, n) >= 0 ? 10 : 0);
    // Clearing k first supplies the zero fill behind a short number and leaves no old bytes in k
    // when the number is refused.
    std::fill(k, k + kSm2ValueSize, std::uint8_t{0});
    if (range == 0)
        std::memcpy(k, random, static_cast<std::size_t>(std::clamp(randomLength, 0, kSm2ValueSize)));
    // A number can pass the range test and still leave k zero: 32 zero bytes followed by 05 have
    // the value 5, but the copy stops before the 05. That case is traced as code 1.
    const bool zero = std::all_of(k, k + kSm2ValueSize, [](std::uint8_t b) { return b == 0; });
    if (range == 0 && !zero)
        return true;
    trace(formatAscii("random num should between 1~n. error code = %d\r\n", range != 0 ? range : 1));
    return false;
}

void sm2PointBytes(BigCurve& arith, const EPoint& point, std::uint8_t* xy)
{
    Big x, y;
    arith.epoint_get(point, x, y);
    // The fixed width keeps y at offset 32 even when x starts with zero bytes. The point at
    // infinity comes out as 64 zero bytes, so callers that must tell it apart test for it
    // beforehand.
    arith.big_to_bytes(kSm2ValueSize, x, xy, true);
    arith.big_to_bytes(kSm2ValueSize, y, xy + kSm2ValueSize, true);
}

int Test_PointWithPara(BigCurve& arith, const Big& x, const Big& y, const Big& p, const Big& a, const Big& b)
{
    Big left;
    Big right;
    Big t;
    Big scratch;
    arith.multiply(y, y, left);
    // divide leaves the remainder in its first argument, and scratch only takes the unused
    // quotient. Both sides end in [0, p), so comparing them tests congruence. With p = 23, a = b =
    // 1 and the point (3, 10), 100 and 31 both reduce to 8 and the result is 0.
    arith.divide(left, p, scratch);
    arith.multiply(x, x, right);
    arith.multiply(right, x, right);
    arith.multiply(a, x, t);
    arith.add(right, t, right);
    arith.add(right, b, right);
    arith.divide(right, p, scratch);
    return BigCurve::mr_compare(left, right) == 0 ? 0 : 3;
}

int Test_PointWithPara(BigCurve& arith, const EPoint& point, const Big& p, const Big& a, const Big& b)
{
    Big x;
    Big y;
    arith.epoint_get(point, x, y);
    return Test_PointWithPara(arith, x, y, p, a, b);
}

int Test_PubKey(BigCurve& arith, const EPoint& point, const Sm2CurveObjects& curve)
{
    // Tested before the coordinates are read, because epoint_get reports infinity as (0, 0), which
    // the equation test would treat as an ordinary point.
    if (arith.point_at_infinity(point))
        return 2;
    Big x;
    Big y;
    arith.epoint_get(point, x, y);
    // The equation test reduces mod p and would accept x + p as readily as x, so the range needs
    // its own test.
    if (BigCurve::mr_compare(x, curve.p) >= 0 || BigCurve::mr_compare(y, curve.p) >= 0)
        return 5;
    if (Test_PointWithPara(arith, x, y, curve.p, curve.a, curve.b) != 0)
        return 3;
    // On a curve with exactly n points every point passes this; it matters when the cofactor is
    // above 1 and a point may lie outside the subgroup of order n.
    EPoint np = arith.epoint_init();
    arith.ecurve_mult(curve.n, point, np);
    if (!arith.point_at_infinity(np))
        return 4;
    return 0;
}

int sm2MakeKeyPairOn(const Sm2Trace& trace, const Sm2CurveTexts& texts, std::uint8_t* outPx, std::int32_t& outPxLength,
                     std::uint8_t* outPy, std::int32_t& outPyLength, std::uint8_t* outD, std::int32_t& outDLength)
{
    BigCurve arith;
    Sm2CurveObjects curve;
    arith.cinstr(curve.p, texts.p);
    arith.cinstr(curve.a, texts.a);
    arith.cinstr(curve.b, texts.b);
    arith.cinstr(curve.n, texts.n);
    arith.cinstr(curve.gx, texts.gx);
    arith.cinstr(curve.gy, texts.gy);
    // Key generation checks only that G is on the curve.
    if (sm2LoadCurve(arith, curve, false) != Sm2CurveLoad::Ok) {
        trace("ERR_ECURVE_INIT\r\n");
        return 1;
    }

    // G as a Montgomery-form arithmetic holds it: each coordinate times
    // R = 2^256, reduced mod p; a point set from affine coordinates has no z.
    {
        Big two = arith.mirvar(2);
        Big e = arith.mirvar(256);
        Big r;
        // r is 2^256 mod p. These products serve the trace only; the key is computed from curve.g.
        arith.power(two, e, curve.p, r);
        Big mx;
        Big my;
        Big scratch;
        arith.multiply(curve.gx, r, mx);
        arith.divide(mx, curve.p, scratch);
        arith.multiply(curve.gy, r, my);
        arith.divide(my, curve.p, scratch);
        trace(u"G.x = " + minimalRun(arith, mx) + u"\r\n");
        trace(u"G.y = " + minimalRun(arith, my) + u"\r\n");
        trace(u"G.z = \r\n");
    }

    // d uniform in [1, n - 1] from the secure generator: bigrand(n - 1) + 1.
    Big d;
    {
        Big nMinus1;
        // The bound is n - 1 because bigrand excludes it: for n = 7 it draws 0 to 5, and adding 1
        // gives 1 to 6. Drawing below n instead could end at n itself, whose multiple of G is
        // infinity.
        arith.decr(curve.n, 1, nMinus1);
        arith.bigrand(nMinus1, d);
        arith.incr(d, 1, d);
    }
    platform::SecretArray<kSm2ValueSize> dBytes;
    arith.big_to_bytes(kSm2ValueSize, d, dBytes.data(), true);
    trace("rand = ");
    {
        platform::SecretText line = secretHexRun(dBytes.data(), dBytes.size(), "%02x");
        line += u"\r\n";
        trace(line);
    }
    // Written before the public key is tested, so after return code 2 outD holds d although the
    // three lengths are unchanged.
    std::copy(dBytes.begin(), dBytes.end(), outD);

    EPoint pub = arith.epoint_init();
    arith.ecurve_mult(d, *curve.g, pub);
    Big px;
    Big py;
    arith.epoint_get(pub, px, py);
    const int test = Test_PubKey(arith, pub, curve);
    if (test != 0) {
        trace(formatAscii("Test_PubKey err = %d\r\n", test));
        return 2;
    }

    // Always the full 32 bytes: the signature and encryption items take
    // nothing shorter.
    outPxLength = arith.big_to_bytes(kSm2ValueSize, px, outPx, true);
    outPyLength = arith.big_to_bytes(kSm2ValueSize, py, outPy, true);
    outDLength = kSm2ValueSize;
    return 0;
}

namespace {

// Integer work modulo n needs no current curve, so the callers skip ecurve_init and the order
// check.
void loadRecommendedOrder(BigCurve& arith, Big& n)
{
    arith.cinstr(n, kRecommended.n);
}

}  // namespace

void sm2FreshRandom(std::uint8_t* out)
{
    BigCurve arith;
    Big n, nMinus1, k;
    loadRecommendedOrder(arith, n);
    arith.decr(n, 1, nMinus1);
    arith.bigrand(nMinus1, k);
    arith.incr(k, 1, k);
    // Padded on the left to the full 32 bytes, so that code taking the first 32 bytes reads the
    // same number: 5 is stored as 31 zero bytes and 05.
    arith.big_to_bytes(kSm2ValueSize, k, out, true);
}

bool sm2SameModN(const std::uint8_t* k, const std::uint8_t* d)
{
    BigCurve arith;
    Big n, kb, db, scratch;
    loadRecommendedOrder(arith, n);
    arith.bytes_to_big(kSm2ValueSize, k, kb);
    arith.bytes_to_big(kSm2ValueSize, d, db);
    // Comparing the raw bytes would miss equal residues, as n + 3 still fits in 32 bytes: k = n +
    // 3 and d = 3 both reduce to 3 and count as the same.
    arith.divide(kb, n, scratch);
    arith.divide(db, n, scratch);
    return BigCurve::mr_compare(kb, db) == 0;
}

int SM2_MakeKeyPair(const Sm2Trace& trace, std::uint8_t* outPx, std::int32_t& outPxLength, std::uint8_t* outPy,
                    std::int32_t& outPyLength, std::uint8_t* outD, std::int32_t& outDLength)
{
    return sm2MakeKeyPairOn(trace, kRecommended, outPx, outPxLength, outPy, outPyLength, outD, outDLength);
}

}  // namespace korvex
