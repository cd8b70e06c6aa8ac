#include "algo/sm2/sm2_crypt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <openssl/crypto.h>

#include "algo/digest/sm3.h"
#include "algo/sm2/sm2_curve.h"
#include "platform/secret.h"
#include "text/hex_text.h"

namespace korvex {

namespace {

constexpr std::string_view kSharedAtInfinity = "shared point at infinity, refused\r\n";

// The encryption variant of the curve set-up: 0, 7 (G not on the curve) or 4.
int setupCryptCurve(BigCurve& arith, Sm2CurveObjects& curve, const std::uint8_t* p, const std::uint8_t* a,
                    const std::uint8_t* b, const std::uint8_t* n, const std::uint8_t* gx, const std::uint8_t* gy)
{
    Sm2CurveBytes tables;
    std::memcpy(tables.p, p, kSm2ValueSize);
    std::memcpy(tables.a, a, kSm2ValueSize);
    std::memcpy(tables.b, b, kSm2ValueSize);
    std::memcpy(tables.n, n, kSm2ValueSize);
    std::memcpy(tables.gx, gx, kSm2ValueSize);
    std::memcpy(tables.gy, gy, kSm2ValueSize);
    switch (sm2LoadCurveBytes(arith, curve, tables)) {
    case Sm2CurveLoad::Ok:
        return 0;
    case Sm2CurveLoad::BaseNotOnCurve:
        return 7;
    case Sm2CurveLoad::OrderWrong:
        return 4;
    }
    return 7;
}

bool allZero(const std::uint8_t* data, std::size_t n)
{
    return std::all_of(data, data + n, [](std::uint8_t v) { return v == 0; });
}

// (x2, y2) = scalar * point as 64 bytes. The point at infinity is refused
// (traced): its key stream, of x2 = y2 = 0, anyone could derive.
int sharedPoint(BigCurve& arith, const Sm2Trace& trace, const Big& scalar, const EPoint& point, std::uint8_t* xy)
{
    EPoint shared = arith.epoint_init();
    arith.ecurve_mult(scalar, point, shared);
    if (arith.point_at_infinity(shared)) {
        trace(kSharedAtInfinity);
        return kSm2SharedPointAtInfinity;
    }
    sm2PointBytes(arith, shared, xy);
    return 0;
}

// t = KDF(x2 || y2, length); false when t is all zero bytes.
bool keyStream(const std::uint8_t* xy, std::uint8_t* t, std::size_t length)
{
    sm3DeriveKey(xy, static_cast<std::uint16_t>(length), t);
    return !allZero(t, length);
}

// SM3(x2 || M || y2), fed piecewise.
void hashC3(const std::uint8_t* xy, const std::uint8_t* message, std::size_t length, std::uint8_t* c3)
{
    Sm3State state;
    sm3Start(state);
    sm3Feed(state, xy, kSm2ValueSize);
    if (length > 0)
        sm3Feed(state, message, length);
    sm3Feed(state, xy + kSm2ValueSize, kSm2ValueSize);
    sm3Finish(state, c3);
}

}  // namespace

int SM2_EncryptMessage(const Sm2Trace& trace, const std::uint8_t* privateKey, const std::uint8_t* random,
                       std::int32_t randomLength, const std::uint8_t* p, const std::uint8_t* a, const std::uint8_t* b,
                       const std::uint8_t* n, const std::uint8_t* gx, const std::uint8_t* gy, const std::uint8_t* h,
                       const std::uint8_t* message, std::int32_t messageLength, std::uint8_t* out,
                       std::int32_t& outLength)
{
    // The ciphertext must fit its 20000 bytes.
    if (messageLength < 0 || messageLength > kSm2MaxMessageLength)
        return 2;
    const std::size_t length = static_cast<std::size_t>(messageLength);

    BigCurve arith;
    Sm2CurveObjects curve;
    const int setup = setupCryptCurve(arith, curve, p, a, b, n, gx, gy);
    if (setup != 0)
        return setup;

    // PB = dB*G, checked as a public key.
    Big dB;
    arith.bytes_to_big(kSm2ValueSize, privateKey, dB);
    EPoint pb = arith.epoint_init();
    arith.ecurve_mult(dB, *curve.g, pb);
    if (Test_PubKey(arith, pb, curve) != 0)
        return 1;

    // k = 0 would make C1 the point at infinity, a ciphertext no decryption
    // accepts and a key stream anyone can derive (GB/T 32918.4 wants k in
    // [1, n - 1]).
    platform::SecretArray<kSm2ValueSize> kBytes;
    if (!sm2TakeRandom(arith, trace, random, randomLength, curve.n, kBytes.data()))
        return 10;
    Big k;
    arith.bytes_to_big(kSm2ValueSize, kBytes.data(), k);

    std::vector<std::uint8_t> c(length + kSm2CiphertextOverhead, 0);
    EPoint c1 = arith.epoint_init();
    arith.ecurve_mult(k, *curve.g, c1);
    sm2PointBytes(arith, c1, c.data());

    Big hb;
    arith.bytes_to_big(kSm2ValueSize, h, hb);
    EPoint hpb = arith.epoint_init();
    arith.ecurve_mult(hb, pb, hpb);
    if (arith.point_at_infinity(hpb))
        return 1;

    // x2 || y2: every way out wipes it.
    platform::SecretArray<2 * kSm2ValueSize> xy;
    if (const int code = sharedPoint(arith, trace, k, pb, xy.data()); code != 0)
        return code;

    std::uint8_t* c2 = c.data() + kSm2CiphertextOverhead;
    if (!keyStream(xy.data(), c2, length))
        return 5;
    for (std::size_t i = 0; i < length; ++i)
        c2[i] ^= message[i];
    trace(resultSection(u"C2 result:\r\n", c2, length, "%02x "));

    hashC3(xy.data(), message, length, c.data() + 2 * kSm2ValueSize);
    trace(resultSection(u"C3 hash result:\r\n", c.data() + 2 * kSm2ValueSize, kSm3DigestSize, "%02x "));

    std::copy(c.begin(), c.end(), out);
    outLength = static_cast<std::int32_t>(c.size());
    return 0;
}

int SM2_DecryptMessage(const Sm2Trace& trace, const std::uint8_t* privateKey, const std::uint8_t* p,
                       const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* n, const std::uint8_t* gx,
                       const std::uint8_t* gy, const std::uint8_t* h, const std::uint8_t* ciphertext,
                       std::int32_t ciphertextLength, std::uint8_t* out, std::int32_t& outLength)
{
    if (ciphertextLength > kSm2CiphertextCapacity)
        return 2;

    BigCurve arith;
    Sm2CurveObjects curve;
    const int setup = setupCryptCurve(arith, curve, p, a, b, n, gx, gy);
    if (setup != 0)
        return setup;
    Big dB;
    arith.bytes_to_big(kSm2ValueSize, privateKey, dB);

    // C1 and C3 from a zero-filled copy of the first 96 bytes, so that a
    // short ciphertext is tested as the items' zero-filled buffers show it
    // and nothing beyond ciphertextLength is read.
    std::uint8_t head[kSm2CiphertextOverhead] = {};
    if (ciphertextLength > 0)
        std::memcpy(head, ciphertext, static_cast<std::size_t>(std::min(ciphertextLength, kSm2CiphertextOverhead)));
    Big x1, y1;
    arith.bytes_to_big(kSm2ValueSize, head, x1);
    arith.bytes_to_big(kSm2ValueSize, head + kSm2ValueSize, y1);
    const int onCurve = Test_PointWithPara(arith, x1, y1, curve.p, curve.a, curve.b);
    if (onCurve != 0) {
        trace(formatAscii("Test_PointWithPara result = %d\r\n", onCurve) + u"\r\n");
        return onCurve;
    }
    EPoint c1 = arith.epoint_init();
    arith.epoint_set(x1, y1, c1);

    Big hb;
    arith.bytes_to_big(kSm2ValueSize, h, hb);
    EPoint hc1 = arith.epoint_init();
    arith.ecurve_mult(hb, c1, hc1);
    if (arith.point_at_infinity(hc1))
        return 1;

    // A key that is 0 mod n gives the point at infinity for every C1.
    // x2 || y2 and the plaintext: every way out wipes them.
    platform::SecretArray<2 * kSm2ValueSize> xy;
    if (const int code = sharedPoint(arith, trace, dB, c1, xy.data()); code != 0)
        return code;

    const std::int32_t m = ciphertextLength - kSm2CiphertextOverhead;
    if (m <= 0)
        return 5;
    const std::size_t length = static_cast<std::size_t>(m);
    platform::SecretBytes plain(length);
    if (!keyStream(xy.data(), plain.data(), length))
        return 5;
    const std::uint8_t* c2 = ciphertext + kSm2CiphertextOverhead;
    for (std::size_t i = 0; i < length; ++i)
        plain[i] ^= c2[i];

    std::uint8_t u[kSm3DigestSize];
    hashC3(xy.data(), plain.data(), length, u);
    // Compared in constant time: how many bytes of C3 match tells nothing.
    if (CRYPTO_memcmp(u, head + 2 * kSm2ValueSize, kSm3DigestSize) != 0)
        return 6;

    std::copy(plain.begin(), plain.end(), out);
    outLength = m;
    trace(resultSection(u"decrypt result:\r\n", plain.data(), length, "%02x "));
    return 0;
}

}  // namespace korvex
