/*
 * Makes and checks SM2 signatures over byte fields of 32 bytes, most significant byte first.
 * Signing and verification both open with a SignContext, which sets up the curve and hashes ZA and
 * the message to e, and both then take the x coordinate of a curve point and reduce e + x1 modulo
 * n. The ID-taking functions build ZA first and pass it on; the signing one also runs the verifier
 * on its own fresh r and s. Results are integer codes with 0 for success, and the first check to
 * fail decides the code.
 */
#include "algo/sm2/sm2_sign.h"

#include <algorithm>
#include <cstring>

#include "algo/digest/sm3.h"
#include "platform/secret.h"
#include "text/hex_text.h"

namespace korvex {

namespace {

// e = SM3(ZA || M), fed piecewise so M is never copied.
void messageHash(BigCurve& arith, const std::uint8_t* za, const std::uint8_t* message, std::int32_t messageLength,
                 Big& e)
{
    // An empty message skips its feed, so the pointer may then be null and e is SM3(ZA). The
    // digest is read as a whole 256-bit number and is not reduced here; the callers reduce after
    // adding x1.
    Sm3State state;
    sm3Start(state);
    sm3Feed(state, za, kSm3DigestSize);
    if (messageLength > 0)
        sm3Feed(state, message, static_cast<std::size_t>(messageLength));
    std::uint8_t digest[kSm3DigestSize];
    sm3Finish(state, digest);
    arith.bytes_to_big(kSm3DigestSize, digest, e);
}

// What signing and verification both start from: the curve set up from its
// tables (code 0, 1 or 4) and, once it stands, e = SM3(ZA || M).
struct SignContext {
    // If the curve set-up fails, no hash is made, so e means nothing until code has been tested
    // for 0.
    SignContext(const Sm2CurveBytes& tables, const std::uint8_t* za, const std::uint8_t* message,
                std::int32_t messageLength)
        : code(SM2_SetupCurve(arith, curve, tables))
    {
        if (code == 0)
            messageHash(arith, za, message, messageLength, e);
    }
    BigCurve arith;
    Sm2CurveObjects curve;
    // Must stay below arith and curve: members are initialised in declaration order, and this
    // initialiser runs the set-up on both.
    int code;
    Big e;
};

}  // namespace

void sm2ComputeZA(const std::uint8_t* userID, std::int32_t userIDLength, const std::uint8_t* a, const std::uint8_t* b,
                  const std::uint8_t* gx, const std::uint8_t* gy, const std::uint8_t* px, const std::uint8_t* py,
                  std::vector<std::uint8_t>& zaInput, std::uint8_t* za)
{
    const std::size_t idLength = userIDLength > 0 ? static_cast<std::size_t>(userIDLength) : 0;
    // assign replaces whatever the vector held, so one buffer can serve several calls. A 16-byte
    // ID gives 16 + 194 = 210 bytes, and its 128 bits are written as 00 80.
    zaInput.assign(idLength + kSm2ZaFixedLength, 0);
    // ENTLA: the ID's length in bits as two bytes. The 16-bit field of
    // GB/T 32918.2 holds no more than 8191 bytes; the items refuse longer
    // IDs (kSm2MaxUserIdLength) before they get here.
    const unsigned bits = (8u * static_cast<unsigned>(idLength)) & 0xffffu;
    std::uint8_t* out = zaInput.data();
    *out++ = static_cast<std::uint8_t>(bits >> 8);
    *out++ = static_cast<std::uint8_t>(bits & 0xff);
    // memcpy may not be given a null pointer even for zero bytes, so an empty ID skips the copy.
    if (idLength > 0)
        std::memcpy(out, userID, idLength);
    out += idLength;
    // The order of these six fields is part of the hash: signer and verifier get the same ZA only
    // if both keep it.
    for (const std::uint8_t* part : {a, b, gx, gy, px, py}) {
        std::memcpy(out, part, kSm2ValueSize);
        out += kSm2ValueSize;
    }
    sm3Digest(zaInput.data(), static_cast<std::int32_t>(zaInput.size()), za);
}

int SM2_SetupCurve(BigCurve& arith, Sm2CurveObjects& curve, const Sm2CurveBytes& tables)
{
    switch (sm2LoadCurveBytes(arith, curve, tables)) {
    case Sm2CurveLoad::Ok:
        return 0;
    case Sm2CurveLoad::BaseNotOnCurve:
        return 1;
    case Sm2CurveLoad::OrderWrong:
        return 4;
    }
    // Reached only for a value that none of the cases names; a nonzero code still makes the
    // callers stop.
    return 1;
}

// Zero means in range, the reverse of a bool, hence the != 0 at the call sites. The sign has its
// own test because being below n does not rule out a negative number.
int Test_InRange(const Big& x, const Big& n)
{
    if (BigCurve::is_zero(x) || BN_is_negative(x.get()) || BigCurve::mr_compare(x, n) >= 0)
        return 1;
    return 0;
}

// rOut and sOut are written only after the last check, so a nonzero code leaves both buffers as
// they were.
int SM2_Sign(const std::uint8_t* message, std::int32_t messageLength, const std::uint8_t* za,
             const std::uint8_t* random, const std::uint8_t* privateKey, std::uint8_t* rOut, std::uint8_t* sOut,
             const Sm2CurveBytes& tables)
{
    SignContext context(tables, za, message, messageLength);
    if (context.code != 0)
        return context.code;
    BigCurve& arith = context.arith;
    const Sm2CurveObjects& curve = context.curve;
    const Big& e = context.e;

    Big k, dA, scratch;
    arith.bytes_to_big(kSm2ValueSize, random, k);
    arith.bytes_to_big(kSm2ValueSize, privateKey, dA);

    // (x1, y1) = k*G; r = (e + x1) mod n.
    EPoint kg = arith.epoint_init();
    arith.ecurve_mult(k, *curve.g, kg);
    Big x1, y1, r;
    arith.epoint_get(kg, x1, y1);
    arith.add(e, x1, r);
    // divide leaves the remainder in its first argument; the quotient is never read.
    arith.divide(r, curve.n, scratch);

    // If r + k = n, then k = -r modulo n and s becomes n - r. The verifier would then find r + s =
    // 0 modulo n and refuse the signature.
    Big rk;
    arith.add(r, k, rk);
    if (BigCurve::is_zero(r) || BigCurve::mr_compare(rk, curve.n) == 0)
        return 6;

    // s = (1 + dA)^-1 * (k - r*dA mod n + n) mod n. With no inverse (1 + dA
    // a multiple of n) the inverse is taken as 0, so s = 0.
    Big inv, rd, s;
    // inv starts as 1 + dA and xgcd replaces it with its inverse modulo n.
    arith.incr(dA, 1, inv);
    arith.xgcd(inv, curve.n);
    arith.multiply(r, dA, rd);
    arith.divide(rd, curve.n, scratch);
    arith.subtract(k, rd, s);
    // rd is below n, so k - rd is above -n and one added n makes it positive. With n = 11, dA = 3,
    // r = 4 and k = 6: inv = 3, rd = 1, and s = 3 * (6 - 1 + 11) = 48, which reduces to 4.
    arith.add(s, curve.n, s);
    arith.multiply(inv, s, s);
    arith.divide(s, curve.n, scratch);
    if (BigCurve::is_zero(s))
        return 7;

    // The last argument asks for the full width, so leading zero bytes are kept.
    arith.big_to_bytes(kSm2ValueSize, r, rOut, true);
    arith.big_to_bytes(kSm2ValueSize, s, sOut, true);
    return 0;
}

int SM2_Verify(const std::uint8_t* message, std::int32_t messageLength, const std::uint8_t* za, const std::uint8_t* px,
               const std::uint8_t* py, const std::uint8_t* r, const std::uint8_t* s, const Sm2CurveBytes& tables)
{
    // The checks run in the order curve, public key, r, s, so a bad key is reported even when r is
    // bad too.
    SignContext context(tables, za, message, messageLength);
    if (context.code != 0)
        return context.code;
    BigCurve& arith = context.arith;
    const Sm2CurveObjects& curve = context.curve;
    const Big& e = context.e;

    Big x, y;
    arith.bytes_to_big(kSm2ValueSize, px, x);
    arith.bytes_to_big(kSm2ValueSize, py, y);
    EPoint pa = arith.epoint_init();
    if (!arith.epoint_set(x, y, pa))
        return 11;

    Big rb, sb;
    arith.bytes_to_big(kSm2ValueSize, r, rb);
    arith.bytes_to_big(kSm2ValueSize, s, sb);
    if (Test_InRange(rb, curve.n) != 0)
        return 8;
    if (Test_InRange(sb, curve.n) != 0)
        return 9;

    Big t, scratch;
    arith.add(rb, sb, t);
    arith.divide(t, curve.n, scratch);
    if (BigCurve::is_zero(t))
        return 10;

    // (x1, y1) = s*G + t*PA; R = (e + x1) mod n.
    EPoint sum = arith.epoint_init();
    // For a genuine signature this is k*G again: s + (r + s)*dA = s*(1 + dA) + r*dA = k modulo n.
    arith.ecurve_mult2(sb, *curve.g, t, pa, sum);
    Big x1, y1, check;
    arith.epoint_get(sum, x1, y1);
    arith.add(e, x1, check);
    arith.divide(check, curve.n, scratch);
    return BigCurve::mr_compare(check, rb) == 0 ? 0 : 12;
}

int SM2_SignWithID(const Sm2Trace& trace, const std::uint8_t* privateKey, const std::uint8_t* message,
                   std::int32_t messageLength, const std::uint8_t* random, std::int32_t randomLength,
                   const std::uint8_t* userID, std::int32_t userIDLength, const std::uint8_t* px,
                   const std::uint8_t* py, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* n,
                   const std::uint8_t* gx, const std::uint8_t* gy, std::uint8_t* rOut, std::uint8_t* sOut,
                   bool* notVerified)
{
    // Cleared before anything can return, so a refused random number leaves it false.
    if (notVerified != nullptr)
        *notVerified = false;
    trace(formatAscii("UserIDLen = %d\r\n", userIDLength));
    const unsigned bits = (8u * static_cast<unsigned>(userIDLength)) & 0xffffu;
    // No line end: the next text continues this line.
    trace(formatAscii("UserIDLen = %d, ID_bit_len = %d, ENTLA = %x %x", userIDLength, static_cast<int>(bits), bits >> 8,
                      bits & 0xffu));

    // a, b, gx and gy enter only ZA, and n only the random number check; the signing below runs on
    // the default tables.
    std::vector<std::uint8_t> zaInput;
    std::uint8_t za[kSm3DigestSize];
    sm2ComputeZA(userID, userIDLength, a, b, gx, gy, px, py, zaInput, za);
    trace(formatAscii("Msg Len = %d\r\n", static_cast<int>(zaInput.size())));
    trace(u"ZA input = " + hexRun(zaInput.data(), zaInput.size(), "%02x ") + u"\r\n");
    trace(u"ZA = " + hexRun(za, sizeof za, "%02x") + u"\r\n");

    // k = 0 would sign outside [1, n - 1] of GB/T 32918.2 (and s would then
    // give dA away).
    platform::SecretArray<kSm2ValueSize> k;
    {
        BigCurve arith;
        Big nb;
        arith.bytes_to_big(kSm2ValueSize, n, nb);
        // SM2_Verify also uses 10, for r + s = 0 modulo n. notVerified tells them apart: it is
        // false here and true there.
        if (!sm2TakeRandom(arith, trace, random, randomLength, nb, k.data()))
            return 10;
    }
    int code = SM2_Sign(message, messageLength, za, k.data(), privateKey, rOut, sOut);
    trace(formatAscii("SM2_Sign return = %d\r\n", code));
    if (code == 0) {
        // The verifier's code replaces the signing code. If it is nonzero, r and s still stand in
        // the caller's buffers.
        code = SM2_Verify(message, messageLength, za, px, py, rOut, sOut);
        trace(formatAscii("SM2_Verify return = %d\r\n", code));
        if (notVerified != nullptr)
            *notVerified = code != 0;
    }
    return code;
}

int SM2_VerifyWithID(const Sm2Trace& trace, const std::uint8_t* message, std::int32_t messageLength,
                     const std::uint8_t* userID, std::int32_t userIDLength, const std::uint8_t* px,
                     const std::uint8_t* py, const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* gx,
                     const std::uint8_t* gy, const std::uint8_t* r, const std::uint8_t* s)
{
    trace(formatAscii("UserIDLen = %d\r\n", userIDLength));
    std::vector<std::uint8_t> zaInput;
    std::uint8_t za[kSm3DigestSize];
    // The curve values given here shape only ZA; SM2_Verify computes on its default tables.
    sm2ComputeZA(userID, userIDLength, a, b, gx, gy, px, py, zaInput, za);
    return SM2_Verify(message, messageLength, za, px, py, r, s);
}

}  // namespace korvex
