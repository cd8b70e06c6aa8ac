/*
 * Encrypts and decrypts byte strings with SM2 and runs the two window items that do so. An item
 * parses its fields into wiped buffers, turns the curve texts into bytes, calls the matching
 * message function and prints its code and output. Both message functions load the curve first,
 * multiply a point to get the shared x2 || y2, stretch that into a key stream, XOR it with the
 * text and hash the plaintext into C3. The ciphertext is held as C1 (64 bytes), C3 (32), then C2,
 * and output reaches the caller's buffer only after the last check has passed.
 */
#include "sm2/sm2_crypt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <openssl/crypto.h>

#include "codec/hex_text.h"
#include "digest/sm3.h"
#include "sm2/sm2_curve.h"
#include "sm2/sm2_fields.h"
#include "sm2/sm2_items.h"

namespace korvex {

namespace {

// The encryption variant of the curve set-up: 0, 7 (G not on the curve) or 4.
int setupCryptCurve(BigCurve& arith, Sm2CurveObjects& curve, const std::uint8_t* p, const std::uint8_t* a,
                    const std::uint8_t* b, const std::uint8_t* n, const std::uint8_t* gx, const std::uint8_t* gy)
{
    // The values must be in curve before sm2LoadCurve runs, since that call gets its parameters
    // from there. Callers use curve.g only after a result of 0.
    arith.bytes_to_big(kSm2ValueSize, p, curve.p);
    arith.bytes_to_big(kSm2ValueSize, a, curve.a);
    arith.bytes_to_big(kSm2ValueSize, b, curve.b);
    arith.bytes_to_big(kSm2ValueSize, n, curve.n);
    arith.bytes_to_big(kSm2ValueSize, gx, curve.gx);
    arith.bytes_to_big(kSm2ValueSize, gy, curve.gy);
    switch (sm2LoadCurve(arith, curve, true)) {
    case Sm2CurveLoad::Ok:
        return 0;
    case Sm2CurveLoad::BaseNotOnCurve:
        return 7;
    case Sm2CurveLoad::OrderWrong:
        return 4;
    }
    // Reached only by a value outside the three cases, which then counts as a failure and not as
    // 0.
    return 7;
}

// x2 || y2 of a point, 32 bytes each.
void pointBytes(BigCurve& arith, const EPoint& point, std::uint8_t* xy)
{
    // xy needs room for 64 bytes. hashC3 relies on y starting at byte 32, however small x is.
    Big x, y;
    arith.epoint_get(point, x, y);
    arith.big_to_bytes(kSm2ValueSize, x, xy, true);
    arith.big_to_bytes(kSm2ValueSize, y, xy + kSm2ValueSize, true);
}

// An empty range counts as all zero, so an empty message makes SM2_EncryptMessage return 5.
bool allZero(const std::uint8_t* data, std::size_t n)
{
    return std::all_of(data, data + n, [](std::uint8_t v) { return v == 0; });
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

// Returns 0 on success, 1 for a refused public key, 2 for a bad message length, 4 or 7 from the
// curve set-up, 5 for an all-zero key stream and 10 for a refused random number. out needs
// messageLength + 96 bytes; out and outLength are written only on success.
int SM2_EncryptMessage(Workbench& wb, const std::uint8_t* privateKey, const std::uint8_t* random,
                       std::int32_t randomLength, const std::uint8_t* p, const std::uint8_t* a,
                       const std::uint8_t* b, const std::uint8_t* n, const std::uint8_t* gx,
                       const std::uint8_t* gy, const std::uint8_t* h, const std::uint8_t* message,
                       std::int32_t messageLength, std::uint8_t* out, std::int32_t& outLength)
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

    // The random number at its entered length must lie in [2, n - 1].
    Big v;
    arith.bytes_to_big(randomLength, random, v);
    // The two tests add up to one printed code: 1 for a value of 0 or 1, 10 for a value of n or
    // more, 0 when it is in range.
    const int range = (BigCurve::mr_compare(v, arith.mirvar(1)) <= 0 ? 1 : 0) +
                      (BigCurve::mr_compare(v, curve.n) >= 0 ? 10 : 0);
    if (range != 0) {
        wb.appendResult(formatAscii("random num should between 1~n. error code = %d\r\n", range));
        return 10;
    }

    // k: the first 32 bytes of the number, zero-filled behind a short one.
    std::uint8_t kBytes[kSm2ValueSize] = {};
    // The clamp keeps the copy inside kBytes for a long number and inside the input for a short
    // one; the rest stays zero from the initialiser.
    std::memcpy(kBytes, random, static_cast<std::size_t>(std::clamp(randomLength, 0, kSm2ValueSize)));
    // A longer number whose first 32 bytes are all zero passes the check on
    // its whole value but would make k = 0: C1 the point at infinity, a
    // ciphertext no decryption accepts and a key stream anyone can derive.
    // Refused as too small, as GB/T 32918.4 wants k in [1, n - 1].
    if (allZero(kBytes, sizeof kBytes)) {
        wb.appendResult(formatAscii("random num should between 1~n. error code = %d\r\n", 1));
        return 10;
    }
    Big k;
    arith.bytes_to_big(kSm2ValueSize, kBytes, k);
    OPENSSL_cleanse(kBytes, sizeof kBytes);

    // Sized for C1, C3 and C2 together: a 5-byte message takes 5 + 96 = 101 bytes, with C3 at
    // offset 64 and C2 at offset 96.
    std::vector<std::uint8_t> c(length + kSm2CiphertextOverhead, 0);
    EPoint c1 = arith.epoint_init();
    arith.ecurve_mult(k, *curve.g, c1);
    pointBytes(arith, c1, c.data());

    Big hb;
    arith.bytes_to_big(kSm2ValueSize, h, hb);
    EPoint hpb = arith.epoint_init();
    // If h times the public key is the point at infinity, the key lies in a small subgroup and the
    // shared point could take just a few values, so it is refused with the same code as a failed
    // key check.
    arith.ecurve_mult(hb, pb, hpb);
    if (arith.point_at_infinity(hpb))
        return 1;

    EPoint shared = arith.epoint_init();
    arith.ecurve_mult(k, pb, shared);
    std::uint8_t xy[2 * kSm2ValueSize];
    pointBytes(arith, shared, xy);

    std::uint8_t* c2 = c.data() + kSm2CiphertextOverhead;
    // The key stream is written straight into the place of C2 and turned into ciphertext there by
    // the XOR below. The length limit tested at the start keeps the 16-bit cast from cutting the
    // value.
    sm3DeriveKey(xy, static_cast<std::uint16_t>(length), c2);
    // XOR with an all-zero stream would leave the message readable in C2.
    if (allZero(c2, length)) {
        OPENSSL_cleanse(xy, sizeof xy);
        OPENSSL_cleanse(c2, length);
        return 5;
    }
    for (std::size_t i = 0; i < length; ++i)
        c2[i] ^= message[i];
    wb.appendResult(resultSection(u"C2 result:\r\n", c2, length, "%02x "));

    // C3 covers the plaintext, not C2, so that decryption can prove it recovered the same message.
    hashC3(xy, message, length, c.data() + 2 * kSm2ValueSize);
    OPENSSL_cleanse(xy, sizeof xy);
    wb.appendResult(resultSection(u"C3 hash result:\r\n", c.data() + 2 * kSm2ValueSize, kSm3DigestSize, "%02x "));

    // Copied at the very end, when message has been read for the last time; out may therefore
    // share memory with an input.
    std::copy(c.begin(), c.end(), out);
    outLength = static_cast<std::int32_t>(c.size());
    return 0;
}

// Returns 0 on success, 1 if h times C1 is at infinity, 2 for an overlong ciphertext, 4 or 7 from
// the curve set-up, 5 for no C2 or an all-zero key stream and 6 for a hash mismatch. A C1 off the
// curve returns the code of Test_PointWithPara. out and outLength change only on success.
int SM2_DecryptMessage(Workbench& wb, const std::uint8_t* privateKey, const std::uint8_t* p, const std::uint8_t* a,
                       const std::uint8_t* b, const std::uint8_t* n, const std::uint8_t* gx,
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
    // Must come before the private key is multiplied with C1: the multiplication itself would not
    // notice a point that belongs to another curve.
    const int onCurve = Test_PointWithPara(arith, x1, y1, curve.p, curve.a, curve.b);
    if (onCurve != 0) {
        wb.appendResult(formatAscii("Test_PointWithPara result = %d\r\n", onCurve) + u"\r\n");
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

    EPoint shared = arith.epoint_init();
    arith.ecurve_mult(dB, c1, shared);
    std::uint8_t xy[2 * kSm2ValueSize];
    pointBytes(arith, shared, xy);

    // A 101-byte ciphertext leaves m = 5. With 96 bytes or fewer, or a negative length, there is
    // no C2 and the result is 5.
    const std::int32_t m = ciphertextLength - kSm2CiphertextOverhead;
    if (m <= 0) {
        OPENSSL_cleanse(xy, sizeof xy);
        return 5;
    }
    const std::size_t length = static_cast<std::size_t>(m);
    // Decrypted into a local buffer, so that text failing the hash test is wiped without reaching
    // out.
    std::vector<std::uint8_t> plain(length);
    sm3DeriveKey(xy, static_cast<std::uint16_t>(length), plain.data());
    if (allZero(plain.data(), length)) {
        OPENSSL_cleanse(xy, sizeof xy);
        return 5;
    }
    const std::uint8_t* c2 = ciphertext + kSm2CiphertextOverhead;
    for (std::size_t i = 0; i < length; ++i)
        plain[i] ^= c2[i];

    std::uint8_t u[kSm3DigestSize];
    // The same x2 || M || y2 hash as in encryption, over the recovered text; a changed C1, C2 or
    // C3 shows up as a mismatch with the 32 bytes at offset 64.
    hashC3(xy, plain.data(), length, u);
    OPENSSL_cleanse(xy, sizeof xy);
    if (std::memcmp(u, head + 2 * kSm2ValueSize, kSm3DigestSize) != 0) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return 6;
    }

    std::copy(plain.begin(), plain.end(), out);
    outLength = m;
    wb.appendResult(resultSection(u"decrypt result:\r\n", plain.data(), length, "%02x "));
    OPENSSL_cleanse(plain.data(), plain.size());
    return 0;
}

// ---- items -----------------------------------------------------------------

namespace {

// The curve texts as the byte arrays that both message functions take. Each run of an item builds
// its own, so it uses the texts sm2CurveTexts gives at that moment.
struct CryptCurve {
    CryptCurve()
    {
        const Sm2CurveTexts& t = sm2CurveTexts();
        sm2CurveTextToBytes(t.p, p);
        sm2CurveTextToBytes(t.a, a);
        sm2CurveTextToBytes(t.b, b);
        sm2CurveTextToBytes(t.n, n);
        sm2CurveTextToBytes(t.gx, gx);
        sm2CurveTextToBytes(t.gy, gy);
        sm2CurveTextToBytes(t.h, h);
    }
    std::uint8_t p[kSm2ValueSize], a[kSm2ValueSize], b[kSm2ValueSize], n[kSm2ValueSize], gx[kSm2ValueSize],
        gy[kSm2ValueSize], h[kSm2ValueSize];
};

// Accepts exactly 32 bytes. Otherwise it appends the given message, and the caller gives up with
// Outcome::Failed.
bool readKey(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message)
{
    if (buffer.parse(wb, field) != kSm2ValueSize) {
        wb.appendResult(message);
        return false;
    }
    return true;
}

bool readEven(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message)
{
    // n counts parsed bytes, not hex digits: 2 and 32 pass, while 0 and 3 are refused.
    const std::int32_t n = buffer.parse(wb, field);
    if (n == 0 || n % 2 != 0) {
        wb.appendResult(message);
        return false;
    }
    return true;
}

}  // namespace

Outcome calcSm2Encrypt(Workbench& wb)
{
    Sm2FieldBuffer key, px, py, message, random;
    // The || chain stops at the first bad field, so one message appears and later fields are not
    // parsed. px and py are only tested for length; the key used for encryption is computed from
    // the private key.
    if (!readKey(wb, Field::InputB, key, "bPrivateKey len not 32\r\n") ||
        !readKey(wb, Field::InputC, px, "bPublicKeyX len not 32\r\n") ||
        !readKey(wb, Field::InputD, py, "bPublicKeyY len not 32\r\n") ||
        !readEven(wb, Field::InputA, message, "bMsg len err\r\n"))
        return Outcome::Failed;
    // C1 and C3 take 96 of the ciphertext's 20000 bytes.
    if (message.length > kSm2MaxMessageLength) {
        wb.appendResult(formatAscii("bMsg len %d too long, max %d\r\n", message.length, kSm2MaxMessageLength));
        return Outcome::Failed;
    }
    wb.appendResult(formatAscii("MsgLen = %d\r\n", message.length));
    if (!readEven(wb, Field::InputF, random, "bRandomNum len err\r\n"))
        return Outcome::Failed;

    const CryptCurve curve;
    // The ciphertext goes into the buffer InputC was read into: after a
    // failure the listing shows that buffer as it is.
    std::int32_t outLength = 0;
    const int code = SM2_EncryptMessage(wb, key.data(), random.data(), random.length, curve.p, curve.a, curve.b,
                                        curve.n, curve.gx, curve.gy, curve.h, message.data(), message.length,
                                        px.data(), outLength);

    const std::size_t l = static_cast<std::size_t>(message.length);
    const std::uint8_t* c = px.data();
    wb.appendResult(u"C1固定64 Bytes，C2对应明文长度，C3是SM3结果32 Bytes\r\n");
    // The parts are printed in the order C1, C2, C3, though the buffer holds C3 at 64 and C2 at
    // 96; the run further down follows the buffer's own order.
    wb.appendResult(u"encrypt data C1(64B) + C2(n) + C3(32B):\r\n" + hexRun(c, 64, "%02x ") +
                    hexRun(c + kSm2CiphertextOverhead, l, "%02x ") + hexRun(c + 64, 32, "%02x ") + u"\r\n");
    wb.appendResult(formatAscii("result = %d.\r\nencrypt data C1(64B) + C3(32B) + C2(n):\r\n", code));
    // outLength is still 0 after a failure, so this run covers no bytes and InputG is overwritten
    // with it all the same.
    const std::u16string run = hexRun(c, static_cast<std::size_t>(outLength), "%02x ");
    wb.setField(Field::InputG, run);
    wb.appendResult(run + u"\r\n");
    return code == 0 ? Outcome::Ok : Outcome::Failed;
}

Outcome calcSm2Decrypt(Workbench& wb)
{
    Sm2FieldBuffer key, ciphertext, random;
    if (!readKey(wb, Field::InputB, key, "bPrivateKey len not 32\r\n") ||
        !readEven(wb, Field::InputA, ciphertext, "bMsg len err\r\n"))
        return Outcome::Failed;
    wb.appendResult(formatAscii("MsgLen = %d\r\n", ciphertext.length));
    // Not used by decryption, but the field must pass its check.
    if (!readEven(wb, Field::InputF, random, "bRandomNum len err\r\n"))
        return Outcome::Failed;

    const CryptCurve curve;
    Sm2FieldBuffer plain;
    std::int32_t outLength = 0;
    const int code = SM2_DecryptMessage(wb, key.data(), curve.p, curve.a, curve.b, curve.n, curve.gx, curve.gy,
                                        curve.h, ciphertext.data(), ciphertext.length, plain.data(), outLength);
    wb.appendResult(formatAscii("result = %d.\r\ndecrypt data:\r\n", code));
    // After a failure outLength is 0 and no plaintext bytes are printed below the code.
    wb.appendResult(hexRun(plain.data(), static_cast<std::size_t>(outLength), "%02x ") + u"\r\n");
    return code == 0 ? Outcome::Ok : Outcome::Failed;
}

}  // namespace korvex
