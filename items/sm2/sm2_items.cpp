#include "items/sm2/sm2_items.h"

#include <openssl/crypto.h>

#include <string_view>
#include <utility>

#include "algo/sm2/sm2_crypt.h"
#include "algo/sm2/sm2_curve.h"
#include "algo/sm2/sm2_exchange.h"
#include "algo/sm2/sm2_sign.h"
#include "items/sm2/published_randoms.h"
#include "items/sm2/sm2_fields.h"
#include "text/hex_text.h"

namespace korvex {

Sm2Trace sm2TraceTo(Workbench& wb)
{
    return Sm2Trace([&wb](std::u16string_view text) { wb.appendResult(text); });
}

// ---- field readers ---------------------------------------------------------

bool sm2ReadFixed(Workbench& wb, Field field, Sm2FieldBuffer& buffer, std::int32_t size, const char* message)
{
    if (buffer.parse(wb, field) != size) {
        wb.appendRefusal(message);
        return false;
    }
    return true;
}

bool sm2ReadEven(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message, const char* lengthName)
{
    const std::int32_t n = buffer.parse(wb, field);
    if (n == 0 || n % 2 != 0) {
        wb.appendRefusal(message);
        return false;
    }
    if (lengthName != nullptr)
        wb.appendResult(formatAscii("%s = %d\r\n", lengthName, n));
    return true;
}

bool sm2ReadUserId(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message, const char* lengthName,
                   bool evenOnly, const char* idName)
{
    const std::int32_t n = buffer.parse(wb, field);
    if (n == 0 || (evenOnly && n % 2 != 0)) {
        wb.appendRefusal(message);
        return false;
    }
    if (n > kSm2MaxUserIdLength) {
        wb.appendRefusal(formatAscii("%s len %d too long, max %d\r\n", idName, n, kSm2MaxUserIdLength));
        return false;
    }
    if (lengthName != nullptr)
        wb.appendResult(formatAscii("%s = %d\r\n", lengthName, n));
    return true;
}

namespace {

bool readKey(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message)
{
    return sm2ReadFixed(wb, field, buffer, kSm2ValueSize, message);
}

// The recommended curve's seven constants as the encryption code takes them.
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

// Every item runs its arithmetic under this: a failed OpenSSL call stops the
// run with one line instead of computing on from a half-made value.
template <typename Body>
Outcome guarded(Workbench& wb, Body&& body)
{
    try {
        return body();
    } catch (const BigCurveError&) {
        return refuse(wb, "big number calc err, calculation stopped\r\n");
    }
}

// k is the first 32 bytes of the random number's zero-filled buffer. k = d
// (mod n) would give the private key away through the signature (or, in an
// encryption, make C1 the public key itself): refused before anything is
// computed.
bool refuseKeyAsRandom(Workbench& wb, const Sm2FieldBuffer& random, const Sm2FieldBuffer& key)
{
    if (!sm2SameModN(random.data(), key.data()))
        return false;
    wb.appendResult("random num equals private key, refused\r\n");
    return true;
}

// InputF as the random number, or, when it is empty, a fresh one from the
// system generator, shown in its own line since the user has not seen it.
bool readRandomOrDraw(Workbench& wb, Sm2FieldBuffer& random, const char* lengthName)
{
    if (!trim(wb.field(Field::InputF)).empty())
        return sm2ReadEven(wb, Field::InputF, random, "bRandomNum len err\r\n", lengthName);
    sm2FreshRandom(random.data());
    random.length = kSm2ValueSize;
    const std::u16string hex = hexRun(random.data(), kSm2ValueSize, "%02x");
    wb.appendResult(
        formatAscii("RandomNum k from system generator = %s\r\n", std::string(hex.begin(), hex.end()).c_str()));
    if (lengthName != nullptr)
        wb.appendResult(formatAscii("%s = %d\r\n", lengthName, random.length));
    return true;
}

// k is the first 32 bytes of the random buffer: a number printed in a
// worked example is taken only with the example's own private key.
bool refusePublishedRandom(Workbench& wb, const Sm2FieldBuffer& random, const Sm2FieldBuffer& key)
{
    if (!isPublishedRandomMisused({random.data(), kSm2ValueSize}, {key.data(), kSm2ValueSize}))
        return false;
    wb.appendRefusal(kPublishedRandomRefusal);
    return true;
}

// After a run that took the number in InputF, InputF gets a fresh one, so a
// second press never signs or encrypts with the same k. A published example
// is still reproduced by typing its k again.
void renewRandom(Workbench& wb)
{
    platform::SecretArray<kSm2ValueSize> k;
    sm2FreshRandom(k.data());
    wb.setField(Field::InputF, secretHexRun(k.data(), k.size(), "%02x"));
}

}  // namespace

// ---- key pair --------------------------------------------------------------

Outcome calcSm2KeyPair(Workbench& wb)
{
    return guarded(wb, [&]() -> Outcome {
        const Sm2CurveTexts& t = sm2CurveTexts();
        std::u16string params;
        const std::pair<const char*, std::string_view> rows[] = {{"p = ", t.p}, {"a = ", t.a},  {"b = ", t.b},
                                                                 {"n = ", t.n}, {"x = ", t.gx}, {"y = ", t.gy}};
        for (const auto& [label, text] : rows) {
            params += widenLatin1(label);
            params += widenLatin1(text);
            params += u"\r\n";
        }
        wb.appendResult(params);

        std::uint8_t px[kSm2ValueSize] = {};
        std::uint8_t py[kSm2ValueSize] = {};
        // Wiped however the run ends, a throw of the curve code included.
        platform::SecretArray<kSm2ValueSize> d;
        std::int32_t pxLength = 0;
        std::int32_t pyLength = 0;
        std::int32_t dLength = 0;
        const int code = SM2_MakeKeyPair(sm2TraceTo(wb), px, pxLength, py, pyLength, d.data(), dLength);
        // d is never 0 once drawn: an all-zero d means generation stopped first.
        // InputF then gets a random number of its own for the next signature or
        // encryption, drawn apart from d: "rand = " shows d, InputF never holds it.
        bool drawn = false;
        for (std::uint8_t v : d)
            drawn = drawn || v != 0;
        if (drawn)
            renewRandom(wb);
        // On failure the lengths are still 0 and the three fields are emptied.
        wb.setField(Field::InputB, secretHexRun(d.data(), static_cast<std::size_t>(dLength), "%02x"));
        wb.setField(Field::InputC, hexRun(px, static_cast<std::size_t>(pxLength), "%02x"));
        wb.setField(Field::InputD, hexRun(py, static_cast<std::size_t>(pyLength), "%02x"));
        return code == 0 ? Outcome::Ok : Outcome::Failed;
    });
}

// ---- signature -------------------------------------------------------------

Outcome calcSm2Sign(Workbench& wb)
{
    Sm2FieldBuffer key, px, py, message, userId, random;
    if (!readKey(wb, Field::InputB, key, "bPrivateKey len not 32\r\n") ||
        !readKey(wb, Field::InputC, px, "bPublicKeyX len not 32\r\n") ||
        !readKey(wb, Field::InputD, py, "bPublicKeyY len not 32\r\n") ||
        !sm2ReadEven(wb, Field::InputA, message, "bMsg len err\r\n", "MsgLen") ||
        !sm2ReadUserId(wb, Field::InputE, userId, "bUserID len err\r\n") ||
        !readRandomOrDraw(wb, random, "RandomNumLen") || refusePublishedRandom(wb, random, key))
        return Outcome::Failed;
    return guarded(wb, [&]() -> Outcome {
        if (refuseKeyAsRandom(wb, random, key))
            return Outcome::Failed;

        const Sm2CurveBytes curve = sm2CurveBytesFromTexts(sm2CurveTexts());
        // After a refused random number or a failed signature r and s stay zero.
        std::uint8_t r[kSm2ValueSize] = {};
        std::uint8_t s[kSm2ValueSize] = {};
        bool notVerified = false;
        const int code = SM2_SignWithID(sm2TraceTo(wb), key.data(), message.data(), message.length, random.data(),
                                        random.length, userId.data(), userId.length, px.data(), py.data(), curve.a,
                                        curve.b, curve.n, curve.gx, curve.gy, r, s, &notVerified);
        if (notVerified) {
            // A signature that InputC/InputD cannot verify was made with
            // another key (a mistyped d): it is not given out.
            wb.appendResult("private key does not match public key, no signature\r\n");
            wb.setField(Field::InputG, u"");
            wb.setField(Field::InputH, u"");
            renewRandom(wb);
            return Outcome::Failed;
        }
        wb.appendResult("result r in inputG, s in inputH\r\n");
        wb.setField(Field::InputG, hexRun(r, sizeof r, "%02x "));
        wb.setField(Field::InputH, hexRun(s, sizeof s, "%02x "));
        if (code != 10)  // 10: the number was refused, not used
            renewRandom(wb);
        return code == 0 ? Outcome::Ok : Outcome::Failed;
    });
}

Outcome calcSm2Verify(Workbench& wb)
{
    Sm2FieldBuffer r, s, px, py, message, userId, random;
    if (!readKey(wb, Field::InputG, r, "R len not 32\r\n") || !readKey(wb, Field::InputH, s, "S len not 32\r\n") ||
        !readKey(wb, Field::InputC, px, "bPublicKeyX len not 32\r\n") ||
        !readKey(wb, Field::InputD, py, "bPublicKeyY len not 32\r\n") ||
        !sm2ReadEven(wb, Field::InputA, message, "bMsg len err\r\n", "MsgLen") ||
        !sm2ReadUserId(wb, Field::InputE, userId, "bUserID len err\r\n") ||
        // Verification uses no random number: one who checks a device's
        // signature has none. One that is given is still read as before.
        (!trim(wb.field(Field::InputF)).empty() &&
         !sm2ReadEven(wb, Field::InputF, random, "bRandomNum len err\r\n", "RandomNumLen")))
        return Outcome::Failed;

    return guarded(wb, [&]() -> Outcome {
        const Sm2CurveBytes curve = sm2CurveBytesFromTexts(sm2CurveTexts());
        const int code =
            SM2_VerifyWithID(sm2TraceTo(wb), message.data(), message.length, userId.data(), userId.length, px.data(),
                             py.data(), curve.a, curve.b, curve.gx, curve.gy, r.data(), s.data());
        wb.appendResult(code == 0 ? "verify result ok\r\n" : "verify result err\r\n");
        return code == 0 ? Outcome::Ok : Outcome::Failed;
    });
}

// ---- encryption ------------------------------------------------------------

Outcome calcSm2Encrypt(Workbench& wb)
{
    Sm2FieldBuffer key, px, py, message, random;
    if (!readKey(wb, Field::InputB, key, "bPrivateKey len not 32\r\n") ||
        !readKey(wb, Field::InputC, px, "bPublicKeyX len not 32\r\n") ||
        !readKey(wb, Field::InputD, py, "bPublicKeyY len not 32\r\n") ||
        !sm2ReadEven(wb, Field::InputA, message, "bMsg len err\r\n"))
        return Outcome::Failed;
    // C1 and C3 take 96 of the ciphertext's 20000 bytes.
    if (message.length > kSm2MaxMessageLength) {
        return refuse(wb, formatAscii("bMsg len %d too long, max %d\r\n", message.length, kSm2MaxMessageLength));
    }
    wb.appendResult(formatAscii("MsgLen = %d\r\n", message.length));
    if (!readRandomOrDraw(wb, random, nullptr) || refusePublishedRandom(wb, random, key))
        return Outcome::Failed;
    return guarded(wb, [&]() -> Outcome {
        if (refuseKeyAsRandom(wb, random, key))
            return Outcome::Failed;

        const CryptCurve curve;
        // The ciphertext goes into the buffer InputC was read into: after a
        // failure the listing shows that buffer as it is.
        std::int32_t outLength = 0;
        const int code = SM2_EncryptMessage(sm2TraceTo(wb), key.data(), random.data(), random.length, curve.p, curve.a,
                                            curve.b, curve.n, curve.gx, curve.gy, curve.h, message.data(),
                                            message.length, px.data(), outLength);

        const std::size_t l = static_cast<std::size_t>(message.length);
        const std::uint8_t* c = px.data();
        wb.appendResult(u"C1固定64 Bytes，C2对应明文长度，C3是SM3结果32 Bytes\r\n");
        wb.appendResult(u"encrypt data C1(64B) + C2(n) + C3(32B):\r\n" + hexRun(c, 64, "%02x ") +
                        hexRun(c + kSm2CiphertextOverhead, l, "%02x ") + hexRun(c + 64, 32, "%02x ") + u"\r\n");
        wb.appendResult(formatAscii("result = %d.\r\nencrypt data C1(64B) + C3(32B) + C2(n):\r\n", code));
        const std::u16string run = hexRun(c, static_cast<std::size_t>(outLength), "%02x ");
        wb.setField(Field::InputG, run);
        wb.appendResult(run + u"\r\n");
        if (code != 10)  // 10: the number was refused, not used
            renewRandom(wb);
        return code == 0 ? Outcome::Ok : Outcome::Failed;
    });
}

Outcome calcSm2Decrypt(Workbench& wb)
{
    Sm2FieldBuffer key, ciphertext, random;
    if (!readKey(wb, Field::InputB, key, "bPrivateKey len not 32\r\n") ||
        !sm2ReadEven(wb, Field::InputA, ciphertext, "bMsg len err\r\n", "MsgLen") ||
        // Not used by decryption, but the field must pass its check.
        !sm2ReadEven(wb, Field::InputF, random, "bRandomNum len err\r\n"))
        return Outcome::Failed;

    return guarded(wb, [&]() -> Outcome {
        const CryptCurve curve;
        Sm2FieldBuffer plain;
        std::int32_t outLength = 0;
        const int code =
            SM2_DecryptMessage(sm2TraceTo(wb), key.data(), curve.p, curve.a, curve.b, curve.n, curve.gx, curve.gy,
                               curve.h, ciphertext.data(), ciphertext.length, plain.data(), outLength);
        wb.appendResult(formatAscii("result = %d.\r\ndecrypt data:\r\n", code));
        wb.appendResult(hexRun(plain.data(), static_cast<std::size_t>(outLength), "%02x ") + u"\r\n");
        return code == 0 ? Outcome::Ok : Outcome::Failed;
    });
}

// ---- key agreement ---------------------------------------------------------

namespace {

constexpr std::int32_t kSm2PeerRLength = 2 * kSm2ValueSize;  // R as x || y

// InputH: the key length in bytes as a decimal number (spaces around it
// allowed); 0 when the text is not one.
std::int32_t readKeyLength(const std::u16string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    std::int32_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + (text[i] - u'0');
        if (value > kSm2ExchangeMaxKeyLength)
            return 0;
    }
    while (i < text.size() && text[i] == u' ')
        ++i;
    return digits > 0 && i == text.size() ? value : 0;
}

const char* exchangeFailure(Sm2ExchangeStatus status)
{
    switch (status) {
    case Sm2ExchangeStatus::Ok:
        return "";
    case Sm2ExchangeStatus::CurveSetUp:
        return "ERR_ECURVE_INIT\r\n";
    case Sm2ExchangeStatus::KeyLength:
        return "bKeyLen err, 1~1024 bytes\r\n";
    case Sm2ExchangeStatus::PrivateKeyRange:
        return "private key should between 1~n-1\r\n";
    case Sm2ExchangeStatus::RandomRange:
        return "random num should between 1~n-1\r\n";
    case Sm2ExchangeStatus::RandomIsPrivateKey:
        return "random num equals private key, refused\r\n";
    case Sm2ExchangeStatus::PeerKeyNotOnCurve:
        return "peer public key not on curve\r\n";
    case Sm2ExchangeStatus::PeerPointNotOnCurve:
        return "peer R not on curve\r\n";
    case Sm2ExchangeStatus::SharedAtInfinity:
        return "shared point at infinity, refused\r\n";
    }
    return "";
}

}  // namespace

// The exchange in two runs a side, every value in the fields (GB/T 32918.3,
// with the optional confirmation):
//   A, InputG empty     makes RA from rA (InputF, or a fresh one kept there);
//   B, InputG = RA      makes RB, K and SB; rB stays in InputF;
//   A, InputG = RB||SB  checks SB, shows K and SA; rA is used up;
//   B, InputG = RA||SA  checks SA and shows K; rB is used up.
// A confirmation that does not match ends the exchange without K.
Outcome calcSm2KeyAgreement(Workbench& wb)
{
    const std::u16string& role = wb.field(Field::InputA);
    if (role != u"1" && role != u"2") {
        return refuse(wb, "role err, inputA 1 initiator or 2 responder\r\n");
    }
    const bool initiator = role == u"1";
    Sm2FieldBuffer key, peerKey, peerId, ownId, random, peerSent;
    if (!readKey(wb, Field::InputB, key, "bPrivateKey len not 32\r\n") ||
        !sm2ReadFixed(wb, Field::InputC, peerKey, 2 * kSm2ValueSize, "bPeerPublicKey len not 64\r\n") ||
        !sm2ReadUserId(wb, Field::InputD, peerId, "bPeerUserID len err\r\n", nullptr, false, "bPeerUserID") ||
        !sm2ReadUserId(wb, Field::InputE, ownId, "bUserID len err\r\n", nullptr, false))
        return Outcome::Failed;
    const bool drawn = trim(wb.field(Field::InputF)).empty();
    if (drawn) {
        sm2FreshRandom(random.data());
        random.length = kSm2ValueSize;
    } else if (!readKey(wb, Field::InputF, random, "bRandomNum len not 32\r\n")) {
        return Outcome::Failed;
    }
    // InputG: what the peer sent, its R and then, optionally, its S.
    const std::int32_t sent = peerSent.parse(wb, Field::InputG);
    const bool firstRun = sent == 0 && initiator;
    if (!firstRun && sent != kSm2PeerRLength && sent != kSm2PeerRLength + kSm2ValueSize) {
        return refuse(wb, initiator ? "bPeerR len err, inputG RB (64) or RB || SB (96)\r\n"
                                    : "bPeerR len err, inputG RA (64) or RA || SA (96)\r\n");
    }
    const bool confirmGiven = sent == kSm2PeerRLength + kSm2ValueSize;
    const std::int32_t keyLength = readKeyLength(wb.field(Field::InputH));
    if (keyLength == 0) {
        return refuse(wb, "bKeyLen err, 1~1024 bytes\r\n");
    }
    if (refusePublishedRandom(wb, random, key))
        return Outcome::Failed;

    return guarded(wb, [&]() -> Outcome {
        const char* self = initiator ? "A" : "B";
        const char* peer = initiator ? "B" : "A";
        auto header = [&](const std::uint8_t* ownPublicKey, const std::uint8_t* ownEphemeral) {
            wb.clearResult();
            wb.appendResult(initiator ? "role = 1, initiator A\r\n" : "role = 2, responder B\r\n");
            wb.appendResult(formatAscii("KeyLen = %d\r\n", keyLength));
            wb.appendResult(resultSection(formatAscii("own public key P%s = d*G, x || y:\r\n", self), ownPublicKey,
                                          2 * kSm2ValueSize));
            if (drawn)
                wb.appendResult(resultSection(formatAscii("r%s from system generator, kept in inputF:\r\n", self),
                                              random.data(), kSm2ValueSize));
            wb.appendResult(resultSection(formatAscii("R%s = r*G, send to %s, x || y:\r\n", self, peer), ownEphemeral,
                                          2 * kSm2ValueSize));
        };
        auto keepRandom = [&] {
            if (drawn)
                wb.setField(Field::InputF, hexRun(random.data(), kSm2ValueSize, "%02x"));
        };

        if (firstRun) {
            std::uint8_t ownPublicKey[2 * kSm2ValueSize], ownEphemeral[2 * kSm2ValueSize];
            const Sm2ExchangeStatus status =
                sm2ExchangeEphemeral(key.data(), random.data(), ownPublicKey, ownEphemeral);
            if (status != Sm2ExchangeStatus::Ok) {
                return refuse(wb, exchangeFailure(status));
            }
            header(ownPublicKey, ownEphemeral);
            keepRandom();
            wb.appendResult("next: RB || SB from B in inputG, rA stays in inputF\r\n");
            return Outcome::Ok;
        }

        Sm2ExchangeInput in;
        in.initiator = initiator;
        in.privateKey = key.data();
        in.random = random.data();
        in.ownId = ownId.data();
        in.ownIdLength = ownId.length;
        in.peerId = peerId.data();
        in.peerIdLength = peerId.length;
        in.peerPublicKey = peerKey.data();
        in.peerEphemeral = peerSent.data();
        in.keyLength = keyLength;
        Sm2ExchangeOutput out;
        const Sm2ExchangeStatus status = sm2KeyExchange(in, out);
        if (status != Sm2ExchangeStatus::Ok) {
            // r went into the computation once the checks before U = O passed.
            if (status == Sm2ExchangeStatus::SharedAtInfinity)
                renewRandom(wb);
            return refuse(wb, exchangeFailure(status));
        }

        // Every check of the fields has passed: the exchange replaces what
        // Result showed.
        header(out.ownPublicKey, out.ownEphemeral);
        wb.appendResult(resultSection(u"ZA:\r\n", out.za, sizeof out.za));
        wb.appendResult(resultSection(u"ZB:\r\n", out.zb, sizeof out.zb));
        wb.appendResult(resultSection(formatAscii("x%s_ = 2^w + (x mod 2^w), w = %d:\r\n", self, out.w),
                                      out.ownXBar.data(), out.ownXBar.size()));
        wb.appendResult(
            resultSection(formatAscii("x%s_ of R%s:\r\n", peer, peer), out.peerXBar.data(), out.peerXBar.size()));
        const std::uint8_t* received = peerSent.data() + kSm2PeerRLength;
        if (confirmGiven && CRYPTO_memcmp(received, out.confirmExpect, kSm2ValueSize) != 0) {
            // The peer did not reach the same key (or the values were
            // altered on the way): nothing derived from the shared point
            // is shown, and this r is used up.
            renewRandom(wb);
            return refuse(wb, initiator ? "S1 != SB, exchange failed, no key\r\n"
                                        : "S2 != SA, exchange failed, no key\r\n");
        }
        wb.appendResult(
            resultSection(formatAscii("t%s = (d + x%s_ * r) mod n:\r\n", self, self), out.t.data(), out.t.size()));
        wb.appendResult(resultSection(
            formatAscii("%s = [h*t%s](P%s + [x%s_]R%s), x || y:\r\n", initiator ? "U" : "V", self, peer, peer, peer),
            out.shared.data(), out.shared.size()));
        if (confirmGiven)
            wb.appendResult(initiator ? "S1 = SB ok\r\n" : "S2 = SA ok\r\n");
        wb.appendResult(resultSection(formatAscii("K = KDF(x || y || ZA || ZB, %d):\r\n", keyLength), out.key.data(),
                                      out.key.size()));
        if (initiator || !confirmGiven) {
            wb.appendResult(resultSection(initiator ? u"SA (0x03), send to B:\r\n" : u"SB (0x02), send to A:\r\n",
                                          out.confirmSend, sizeof out.confirmSend));
            std::uint8_t message[kSm2PeerRLength + kSm2ValueSize];
            std::copy(out.ownEphemeral, out.ownEphemeral + kSm2PeerRLength, message);
            std::copy(out.confirmSend, out.confirmSend + kSm2ValueSize, message + kSm2PeerRLength);
            wb.appendResult(resultSection(initiator ? u"inputG of B, RA || SA:\r\n" : u"inputG of A, RB || SB:\r\n",
                                          message, sizeof message));
        }
        if (!initiator && !confirmGiven) {
            // B checks SA with the same rB once A has answered.
            keepRandom();
            wb.appendResult("next: RA || SA from A in inputG checks SA, rB stays in inputF\r\n");
        } else {
            renewRandom(wb);
        }
        return Outcome::Ok;
    });
}

}  // namespace korvex
