// The SM9 items: key generation, signature, verification, encryption,
// decryption and one side of a key exchange (GB/T 38635.2-2020). Every check
// of the fields runs first, with its message in Result; only then is Result
// emptied and the trace of the run shown, each value as "%02x " runs of at
// most 32 bytes a line (pairing values: 12 lines in the standard's order).
// A random number is read from InputF (an empty InputF draws one from the
// system generator, shown in the trace), and InputF is refilled with a fresh
// one after each use. A random number printed in a worked example is taken
// only with the example's own keys (items/sm2/published_randoms.h).
#include "items/sm9/sm9_items.h"

#include <cstring>
#include <string>
#include <vector>

#include "algo/sm9/sm9.h"
#include "items/sm2/published_randoms.h"
#include "platform/secret.h"
#include "text/field_capacity.h"
#include "text/hex_text.h"
#include "workbench/hex_readers.h"

namespace korvex {

namespace {

constexpr std::int32_t kSm9FieldCapacity = kFieldCapacity;
// A message must leave room for C1, C3 and a whole padding block so that its
// ciphertext fits the decryption's field buffer.
constexpr std::int32_t kSm9MaxMessageLength = kSm9FieldCapacity - 64 - 32 - 16;
// The key-exchange item agrees on 128 bits, as GB/T 38635.2 Annex B.
constexpr std::size_t kSm9ExchangeKeyLength = 16;

// One field's bytes, parsed with the common hex reader into a buffer of the
// field capacity, wiped when the item ends (keys pass through them).
struct FieldBytes {
    platform::SecretBytes bytes = platform::SecretBytes(kSm9FieldCapacity);
    std::int32_t length = 0;
    void parse(Workbench& wb, Field field) { hexStringToBytes(wb, field, bytes.data(), kSm9FieldCapacity, length); }
    Sm9Bytes view() const { return {bytes.data(), static_cast<std::size_t>(length)}; }
};

bool readExact(Workbench& wb, Field field, FieldBytes& out, std::int32_t size, const char* message)
{
    out.parse(wb, field);
    if (out.length != size) {
        wb.appendRefusal(message);
        return false;
    }
    return true;
}

bool readNonEmpty(Workbench& wb, Field field, FieldBytes& out, const char* message)
{
    out.parse(wb, field);
    if (out.length == 0) {
        wb.appendRefusal(message);
        return false;
    }
    return true;
}

bool readMessage(Workbench& wb, FieldBytes& out)
{
    if (!readNonEmpty(wb, Field::InputA, out, "bMsg len err\r\n"))
        return false;
    if (out.length > kSm9MaxMessageLength) {
        wb.appendRefusal(formatAscii("bMsg len %d too long, max %d\r\n", out.length, kSm9MaxMessageLength));
        return false;
    }
    wb.appendResult(formatAscii("MsgLen = %d\r\n", out.length));
    return true;
}

// A scalar of 1 to 32 bytes, read as an integer (the standard's values often
// have leading zero bytes left out), in [1, N-1].
bool readScalar(Workbench& wb, Field field, Sm9Scalar& out, const char* lengthMessage, const char* rangeMessage)
{
    FieldBytes f;
    f.parse(wb, field);
    if (f.length == 0 || f.length > static_cast<std::int32_t>(kSm9ScalarSize)) {
        wb.appendRefusal(lengthMessage);
        return false;
    }
    out.fill(0);
    std::memcpy(out.data() + kSm9ScalarSize - static_cast<std::size_t>(f.length), f.bytes.data(),
                static_cast<std::size_t>(f.length));
    if (!sm9ScalarInRange(out)) {
        wb.appendRefusal(rangeMessage);
        return false;
    }
    return true;
}

// InputF, or a fresh number from the system generator when it is empty
// (`drawn` then tells the caller to show where it came from).
bool readRandom(Workbench& wb, Sm9Scalar& r, bool& drawn)
{
    drawn = trim(wb.field(Field::InputF)).empty();
    if (drawn) {
        if (sm9RandomScalar(r) != Sm9Status::Ok) {
            wb.appendRefusal(std::string(sm9StatusText(Sm9Status::RandomUnavailable)) + "\r\n");
            return false;
        }
        return true;
    }
    return readScalar(wb, Field::InputF, r, "bRandomNum len err\r\n", "random num should between 1~N-1\r\n");
}

// A published example's r with any key but its own is refused before
// anything is computed with it.
bool refusePublishedRandom(Workbench& wb, const Sm9Scalar& r, Sm9Bytes keySet)
{
    if (!isPublishedRandomMisused(r, keySet))
        return false;
    wb.appendRefusal(kPublishedRandomRefusal);
    return true;
}

// InputD: 1 (or empty) the SM3-KDF stream, 2 SM4-ECB with PKCS#7 padding.
bool readCipher(Workbench& wb, Sm9Cipher& cipher)
{
    const std::u16string mode = trim(wb.field(Field::InputD));
    if (mode.empty() || mode == u"1") {
        cipher = Sm9Cipher::Stream;
        return true;
    }
    if (mode == u"2") {
        cipher = Sm9Cipher::Sm4Ecb;
        return true;
    }
    wb.appendRefusal("mode err, inputD 1 (SM3-KDF) or 2 (SM4-ECB)\r\n");
    return false;
}

void statusLine(Workbench& wb, Sm9Status status)
{
    wb.appendRefusal(std::string(sm9StatusText(status)) + "\r\n");
}

void refillRandom(Workbench& wb)
{
    platform::Secret<Sm9Scalar> r;
    if (sm9RandomScalar(r) == Sm9Status::Ok)
        wb.setField(Field::InputF, hexRun(r.data(), r.size(), "%02x"));
}

// "label:\r\n" and the value, at most 32 bytes a line, in one append.
void show(Workbench& wb, std::u16string_view label, const std::uint8_t* data, std::size_t n)
{
    std::u16string text(label);
    text += u":\r\n";
    for (std::size_t at = 0; at < n; at += 32) {
        text += hexRun(data + at, std::min<std::size_t>(32, n - at), "%02x ");
        text += u"\r\n";
    }
    if (n == 0)
        text += u"\r\n";
    wb.appendResult(text);
}

template <std::size_t N>
void show(Workbench& wb, std::u16string_view label, const std::array<std::uint8_t, N>& value)
{
    show(wb, label, value.data(), value.size());
}

void show(Workbench& wb, std::u16string_view label, Sm9Bytes value)
{
    show(wb, label, value.data(), value.size());
}

}  // namespace

// ---- "SM9": master keys and the user keys of one identity ---------------------

namespace {

// A master key from its field, or a fresh one (written back) when empty.
bool readOrMakeMasterKey(Workbench& wb, Field field, Sm9MasterKey& key, bool& fresh, const char* lengthMessage,
                         const char* rangeMessage)
{
    fresh = trim(wb.field(field)).empty();
    if (fresh) {
        if (sm9RandomScalar(key) != Sm9Status::Ok) {
            statusLine(wb, Sm9Status::RandomUnavailable);
            return false;
        }
        return true;
    }
    return readScalar(wb, field, key, lengthMessage, rangeMessage);
}

bool showUserKey(Workbench& wb, const Sm9MasterKey& ks, const Sm9MasterKey& ke, Sm9Bytes id, std::uint8_t hid)
{
    Sm9ExtractTrace trace;
    Sm9Status status;
    Sm9SignUserKey ds;
    Sm9EncUserKey de;
    if (hid == kSm9HidSign)
        status = sm9ExtractSignKey(ks, id, hid, ds, &trace);
    else
        status = sm9ExtractEncKey(ke, id, hid, de, &trace);
    const std::u16string h = formatAscii("%02X", hid);
    show(wb, u"H1(ID||" + h + u", N)", trace.h1);
    show(wb, hid == kSm9HidSign ? u"t1 = H1 + ks mod N" : u"t1 = H1 + ke mod N", trace.t1);
    if (status != Sm9Status::Ok) {
        statusLine(wb, status);
        return false;
    }
    show(wb, hid == kSm9HidSign ? u"t2 = ks / t1 mod N" : u"t2 = ke / t1 mod N", trace.t2);
    if (hid == kSm9HidSign)
        show(wb, u"dsA = [t2]P1 (x, y)", ds);
    else
        show(wb, u"de(hid " + h + u") = [t2]P2 (x1, x0, y1, y0)", de);
    return true;
}

}  // namespace

Outcome calcSm9KeyGen(Workbench& wb)
{
    FieldBytes id;
    Sm9MasterKey ks, ke;
    bool freshKs = false, freshKe = false;
    if (!readNonEmpty(wb, Field::InputE, id, "bUserID len err\r\n") ||
        !readOrMakeMasterKey(wb, Field::InputB, ks, freshKs, "ks len err\r\n", "ks should between 1~N-1\r\n") ||
        !readOrMakeMasterKey(wb, Field::InputC, ke, freshKe, "ke len err\r\n", "ke should between 1~N-1\r\n"))
        return Outcome::Failed;

    wb.clearResult();
    if (freshKs)
        wb.setField(Field::InputB, hexRun(ks.data(), kSm9ScalarSize, "%02x"));
    if (freshKe)
        wb.setField(Field::InputC, hexRun(ke.data(), kSm9ScalarSize, "%02x"));
    Sm9G2Bytes ppubs;
    Sm9G1Bytes ppube;
    sm9SignMasterPublicKey(ks, ppubs);
    sm9EncMasterPublicKey(ke, ppube);
    show(wb, u"ks", ks);
    show(wb, u"Ppub-s = [ks]P2 (x1, x0, y1, y0)", ppubs);
    show(wb, u"ke", ke);
    show(wb, u"Ppub-e = [ke]P1 (x, y)", ppube);
    show(wb, u"ID", id.view());
    for (const std::uint8_t hid : {kSm9HidSign, kSm9HidExchange, kSm9HidEncrypt})
        if (!showUserKey(wb, ks, ke, id.view(), hid))
            return Outcome::Failed;
    return Outcome::Ok;
}

// ---- signature and verification ----------------------------------------------

Outcome calcSm9Sign(Workbench& wb)
{
    FieldBytes message, key, ppubs, id;
    Sm9Scalar r;
    bool drawn = false;
    if (!readMessage(wb, message) || !readExact(wb, Field::InputB, key, kSm9G1Size, "dsA len not 64\r\n") ||
        !readExact(wb, Field::InputC, ppubs, kSm9G2Size, "Ppub-s len not 128\r\n") ||
        !readNonEmpty(wb, Field::InputE, id, "bUserID len err\r\n") || !readRandom(wb, r, drawn))
        return Outcome::Failed;
    Sm9SignMaster master;
    if (sm9PrepareSignMaster(ppubs.view(), master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-s not in G2\r\n");
    }
    Sm9SignUserKey dsA;
    std::memcpy(dsA.data(), key.bytes.data(), kSm9G1Size);
    sm9::G1 point;
    if (!sm9ReadG1(Sm9Bytes(dsA.data(), kSm9G1Size), point)) {
        return refuse(wb, "dsA not on the curve\r\n");
    }
    if (refusePublishedRandom(wb, r, key.view()))
        return Outcome::Failed;

    wb.clearResult();
    Sm9Signature signature;
    Sm9SignTrace trace;
    const Sm9Status status = sm9Sign(master, dsA, message.view(), r, signature, &trace);
    refillRandom(wb);
    show(wb, u"M", message.view());
    show(wb, u"g = e(P1, Ppub-s)", trace.g);
    show(wb, drawn ? u"r (system generator)" : u"r", r);
    show(wb, u"w = g^r", trace.w);
    if (status != Sm9Status::Ok) {
        statusLine(wb, status);
        return Outcome::Failed;
    }
    show(wb, u"h = H2(M||w, N)", signature.h);
    show(wb, u"l = (r - h) mod N", trace.l);
    show(wb, u"S = [l]dsA (x, y)", signature.s);
    // The signer checks its own signature under the ID, as a verifier will.
    const bool ok = sm9Verify(master, id.view(), message.view(), signature.h, signature.s) == Sm9Status::Ok;
    if (ok)
        wb.appendResult("verify result ok\r\n");
    else
        wb.appendRefusal("verify result err\r\n");
    wb.appendResult("result h in inputG, S in inputH\r\n");
    wb.setField(Field::InputG, hexRun(signature.h.data(), signature.h.size(), "%02x "));
    wb.setField(Field::InputH, hexRun(signature.s.data(), signature.s.size(), "%02x "));
    return ok ? Outcome::Ok : Outcome::Failed;
}

Outcome calcSm9Verify(Workbench& wb)
{
    FieldBytes h, s, ppubs, message, id;
    if (!readExact(wb, Field::InputG, h, kSm9ScalarSize, "h len not 32\r\n"))
        return Outcome::Failed;
    s.parse(wb, Field::InputH);
    if (s.length != kSm9G1Size && !(s.length == kSm9G1Size + 1 && s.bytes[0] == 0x04)) {
        return refuse(wb, "S len not 64\r\n");
    }
    if (!readExact(wb, Field::InputC, ppubs, kSm9G2Size, "Ppub-s len not 128\r\n") || !readMessage(wb, message) ||
        !readNonEmpty(wb, Field::InputE, id, "bUserID len err\r\n"))
        return Outcome::Failed;
    Sm9SignMaster master;
    if (sm9PrepareSignMaster(ppubs.view(), master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-s not in G2\r\n");
    }
    Sm9Scalar hv;
    std::memcpy(hv.data(), h.bytes.data(), kSm9ScalarSize);

    wb.clearResult();
    Sm9VerifyTrace trace;
    const Sm9Status status = sm9Verify(master, id.view(), message.view(), hv, s.view(), &trace);
    if (status == Sm9Status::Ok || status == Sm9Status::SignatureMismatch) {
        show(wb, u"g = e(P1, Ppub-s)", trace.g);
        show(wb, u"t = g^h'", trace.t);
        show(wb, u"h1 = H1(ID||01, N)", trace.h1);
        show(wb, u"P = [h1]P2 + Ppub-s (x1, x0, y1, y0)", trace.p);
        show(wb, u"u = e(S', P)", trace.u);
        show(wb, u"w' = u * t", trace.w);
        show(wb, u"h2 = H2(M'||w', N)", trace.h2);
    } else {
        statusLine(wb, status);
    }
    if (status == Sm9Status::Ok) {
        wb.appendResult("verify result ok\r\n");
        return Outcome::Ok;
    }
    return refuse(wb, "verify result err\r\n");
}

// ---- encryption and decryption -----------------------------------------------

Outcome calcSm9Encrypt(Workbench& wb)
{
    FieldBytes message, ppube, id;
    Sm9Cipher cipher;
    Sm9Scalar r;
    bool drawn = false;
    if (!readMessage(wb, message) || !readExact(wb, Field::InputC, ppube, kSm9G1Size, "Ppub-e len not 64\r\n") ||
        !readCipher(wb, cipher) || !readNonEmpty(wb, Field::InputE, id, "bUserID len err\r\n") ||
        !readRandom(wb, r, drawn))
        return Outcome::Failed;
    Sm9EncMaster master;
    if (sm9PrepareEncMaster(ppube.view(), master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-e not on the curve\r\n");
    }
    // The recipient is the key set here: the sender has no secret of its own.
    std::vector<std::uint8_t> recipient(ppube.bytes.begin(), ppube.bytes.begin() + kSm9G1Size);
    recipient.insert(recipient.end(), id.bytes.begin(), id.bytes.begin() + id.length);
    if (refusePublishedRandom(wb, r, recipient))
        return Outcome::Failed;

    wb.clearResult();
    std::vector<std::uint8_t> c;
    Sm9EncryptTrace trace;
    const Sm9Status status = sm9Encrypt(master, id.view(), message.view(), r, cipher, c, &trace);
    refillRandom(wb);
    show(wb, u"M", message.view());
    show(wb, u"H1(IDB||03, N)", trace.h1);
    show(wb, u"QB = [H1]P1 + Ppub-e (x, y)", trace.qb);
    show(wb, drawn ? u"r (system generator)" : u"r", r);
    show(wb, u"C1 = [r]QB (x, y)", trace.c1);
    show(wb, u"g = e(Ppub-e, P2)", trace.g);
    show(wb, u"w = g^r", trace.w);
    show(wb, u"K1", Sm9Bytes(trace.k1));
    show(wb, u"K2", Sm9Bytes(trace.k2));
    if (status != Sm9Status::Ok) {
        statusLine(wb, status);
        wb.setField(Field::InputG, u"");
        return Outcome::Failed;
    }
    show(wb, cipher == Sm9Cipher::Stream ? u"C2 = M xor K1" : u"C2 = SM4-ECB(K1, M + PKCS#7)", Sm9Bytes(trace.c2));
    show(wb, u"C3 = SM3(C2||K2)", trace.c3);
    std::u16string run = hexRun(c.data(), c.size(), "%02x ");
    wb.appendResult(u"encrypt data C1(64B) + C3(32B) + C2(n), in inputG:\r\n" + run + u"\r\n");
    wb.setField(Field::InputG, run);
    return Outcome::Ok;
}

Outcome calcSm9Decrypt(Workbench& wb)
{
    FieldBytes c, key, id;
    Sm9Cipher cipher;
    if (!readNonEmpty(wb, Field::InputA, c, "bMsg len err\r\n"))
        return Outcome::Failed;
    wb.appendResult(formatAscii("MsgLen = %d\r\n", c.length));
    if (!readExact(wb, Field::InputB, key, kSm9G2Size, "deB len not 128\r\n") || !readCipher(wb, cipher) ||
        !readNonEmpty(wb, Field::InputE, id, "bUserID len err\r\n"))
        return Outcome::Failed;
    if (c.length <= static_cast<std::int32_t>(kSm9G1Size + kSm9MacSize)) {
        statusLine(wb, Sm9Status::CiphertextTooShort);
        return Outcome::Failed;
    }
    sm9::G1 c1;
    if (!sm9ReadG1(Sm9Bytes(c.bytes.data(), kSm9G1Size), c1)) {
        return refuse(wb, "C1 not on the curve\r\n");
    }
    if (cipher == Sm9Cipher::Sm4Ecb && (c.length - kSm9G1Size - kSm9MacSize) % 16 != 0) {
        statusLine(wb, Sm9Status::BadBlockLength);
        return Outcome::Failed;
    }
    Sm9EncUserKey deB;
    std::memcpy(deB.data(), key.bytes.data(), kSm9G2Size);
    sm9::G2 de;
    if (!sm9::g2FromBytes(deB.data(), de)) {
        return refuse(wb, "deB not in G2\r\n");
    }

    wb.clearResult();
    platform::SecretBytes message;
    Sm9DecryptTrace trace;
    const Sm9Status status = sm9Decrypt(id.view(), deB, c.view(), cipher, message, &trace);
    show(wb, u"C1 (x, y)", c.bytes.data(), kSm9G1Size);
    // A ciphertext that fails its check shows nothing derived from deB:
    // w' gives K1', and K1' the plaintext of the altered ciphertext.
    if (status != Sm9Status::Ok) {
        statusLine(wb, status);
        return Outcome::Failed;
    }
    show(wb, u"w' = e(C1, deB)", trace.w);
    show(wb, u"K1'", Sm9Bytes(trace.k1));
    show(wb, u"K2'", Sm9Bytes(trace.k2));
    show(wb, u"u = SM3(C2||K2')", trace.u);
    wb.appendResult(u"C3 ok\r\ndecrypt data:\r\n" + hexRun(message.data(), message.size(), "%02x ") + u"\r\n");
    return Outcome::Ok;
}

// ---- key exchange, one side per run ------------------------------------------

Outcome calcSm9KeyExchange(Workbench& wb)
{
    const std::u16string role = trim(wb.field(Field::InputD));
    if (role != u"1" && role != u"2") {
        return refuse(wb, "role err, inputD 1 (A) or 2 (B)\r\n");
    }
    const bool initiator = role == u"1";
    FieldBytes key, ppube, idA, idB, peerR, peerTag;
    Sm9Scalar r;
    bool drawn = false;
    if (!readExact(wb, Field::InputB, key, kSm9G2Size, "de len not 128\r\n") ||
        !readExact(wb, Field::InputC, ppube, kSm9G1Size, "Ppub-e len not 64\r\n") ||
        !readNonEmpty(wb, Field::InputE, idA, "IDA len err\r\n") ||
        !readNonEmpty(wb, Field::InputG, idB, "IDB len err\r\n") || !readRandom(wb, r, drawn))
        return Outcome::Failed;
    peerR.parse(wb, Field::InputA);
    // A's first run has no RB yet: it only makes RA.
    if (peerR.length != kSm9G1Size && !(initiator && peerR.length == 0)) {
        return refuse(wb, initiator ? "RB len not 64\r\n" : "RA len not 64\r\n");
    }
    peerTag.parse(wb, Field::InputH);
    if (peerTag.length != 0 && peerTag.length != static_cast<std::int32_t>(kSm9ScalarSize)) {
        return refuse(wb, initiator ? "SB len not 32\r\n" : "SA len not 32\r\n");
    }
    Sm9EncMaster master;
    if (sm9PrepareEncMaster(ppube.view(), master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-e not on the curve\r\n");
    }
    Sm9EncUserKey de;
    std::memcpy(de.data(), key.bytes.data(), kSm9G2Size);
    sm9::G2 dePoint;
    if (!sm9::g2FromBytes(de.data(), dePoint)) {
        return refuse(wb, "de not in G2\r\n");
    }
    sm9::G1 peerPoint;
    if (peerR.length != 0 && !sm9ReadG1(peerR.view(), peerPoint)) {
        return refuse(wb, initiator ? "RB not on the curve\r\n" : "RA not on the curve\r\n");
    }
    if (refusePublishedRandom(wb, r, key.view()))
        return Outcome::Failed;

    wb.clearResult();
    Sm9G1Bytes own, qPeer;
    sm9ExchangeEphemeral(master, initiator ? idB.view() : idA.view(), r, own, &qPeer);
    show(wb, initiator ? u"QB = [H1(IDB||02, N)]P1 + Ppub-e (x, y)" : u"QA = [H1(IDA||02, N)]P1 + Ppub-e (x, y)",
         qPeer);
    if (drawn)
        show(wb, initiator ? u"rA (system generator)" : u"rB (system generator)", r);
    else
        show(wb, initiator ? u"rA" : u"rB", r);
    show(wb, initiator ? u"RA = [rA]QB (x, y), to B" : u"RB = [rB]QA (x, y), to A", own);
    if (peerR.length == 0) {
        // InputF keeps rA for the run that finishes the exchange.
        if (drawn)
            wb.setField(Field::InputF, hexRun(r.data(), r.size(), "%02x"));
        wb.appendResult("next: RB in inputA, SB in inputH (optional)\r\n");
        return Outcome::Ok;
    }
    Sm9ExchangeResult result;
    const Sm9Status status = sm9ExchangeKeys(master, initiator, idA.view(), idB.view(), de, r, peerR.view(),
                                             kSm9ExchangeKeyLength, peerTag.view(), result);
    // B's run without SA keeps rB, so that B can check SA once A answers;
    // every other run has used its r up.
    const bool keepR = !initiator && peerTag.length == 0 && status == Sm9Status::Ok;
    if (!keepR)
        refillRandom(wb);
    else if (drawn)
        wb.setField(Field::InputF, hexRun(r.data(), r.size(), "%02x"));
    if (status != Sm9Status::Ok) {
        // a failed confirmation ends the exchange: no key is shown, nor g1,
        // g2, g3 and the confirmation values, from which it would follow
        return refuse(wb, initiator ? "S1 != SB\r\n" : "S2 != SA\r\n");
    }
    show(wb, u"g1", result.g1);
    show(wb, u"g2", result.g2);
    show(wb, u"g3", result.g3);
    show(wb, initiator ? u"S1 (0x82)" : u"SB (0x82), to A", result.s82);
    show(wb, initiator ? u"SA (0x83), to B" : u"S2 (0x83)", result.s83);
    if (peerTag.length != 0)
        wb.appendResult(initiator ? "S1 = SB ok\r\n" : "S2 = SA ok\r\n");
    show(wb, initiator ? u"SKA" : u"SKB", Sm9Bytes(result.key));
    if (keepR)
        wb.appendResult("next: SA from A in inputH checks it, rB stays in inputF\r\n");
    return Outcome::Ok;
}

}  // namespace korvex
