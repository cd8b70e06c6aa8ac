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

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "algo/sm9/sm9.h"
#include "items/sm2/published_randoms.h"
#include "items/sm9/sm9_fields.h"
#include "platform/secret.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {

namespace {

// The key-exchange item agrees on 128 bits, as GB/T 38635.2 Annex B.
constexpr std::size_t kSm9ExchangeKeyLength = 16;

// The outcome of a run refused on the way: the first line it noted (a
// field's standard line, or the item's own).
Outcome refusalOf(const Workbench& wb)
{
    return Outcome::refused(wb.refusal());
}

// InputA's message, its length line after it.
bool readMessage(Workbench& wb, FieldReader& rd, Field field, const FieldDecl& decl, std::vector<std::uint8_t>& out)
{
    if (!rd.hex(field, decl, out))
        return false;
    wb.appendResult(formatAscii("MsgLen = %d\r\n", static_cast<int>(out.size())));
    return true;
}

void statusLine(Workbench& wb, Sm9Status status)
{
    wb.appendRefusal(std::string(sm9StatusText(status)) + "\r\n");
}

Outcome refuseStatus(Workbench& wb, Sm9Status status)
{
    statusLine(wb, status);
    return refusalOf(wb);
}

// A scalar of 1 to 32 bytes (its declaration's lengths), read as an integer
// (the standard's values often have leading zero bytes left out), in
// [1, N-1]; an empty optional field draws one from the system generator
// instead (`drawn` then tells the caller to show where it came from).
bool readScalarOrDraw(Workbench& wb, FieldReader& rd, Field field, const FieldDecl& decl, Sm9Scalar& out, bool& drawn)
{
    platform::SecretBytes bytes;
    if (!rd.secretHex(field, decl, bytes))
        return false;
    drawn = bytes.empty();
    if (drawn) {
        if (sm9RandomScalar(out) != Sm9Status::Ok) {
            statusLine(wb, Sm9Status::RandomUnavailable);
            return false;
        }
        return true;
    }
    out.fill(0);
    std::memcpy(out.data() + kSm9ScalarSize - bytes.size(), bytes.data(), bytes.size());
    if (!sm9ScalarInRange(out)) {
        const bool zero = std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0; });
        rd.refuse(field, decl, u"1 to N-1", zero ? u"0" : u"N or more");
        return false;
    }
    return true;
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
    FieldReader rd(wb);
    std::vector<std::uint8_t> id;
    Sm9MasterKey ks, ke;
    bool freshKs = false, freshKe = false;
    if (!rd.hex(Field::InputE, fields::kSm9UserId, id) ||
        !readScalarOrDraw(wb, rd, Field::InputB, fields::kSm9SignMasterKey, ks, freshKs) ||
        !readScalarOrDraw(wb, rd, Field::InputC, fields::kSm9EncMasterKey, ke, freshKe))
        return refusalOf(wb);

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
    show(wb, u"ID", id);
    for (const std::uint8_t hid : {kSm9HidSign, kSm9HidExchange, kSm9HidEncrypt})
        if (!showUserKey(wb, ks, ke, id, hid))
            return refusalOf(wb);
    return Outcome::Ok;
}

// ---- signature and verification ----------------------------------------------

Outcome calcSm9Sign(Workbench& wb)
{
    FieldReader rd(wb);
    std::vector<std::uint8_t> message, ppubs, id;
    platform::SecretBytes key;
    platform::Secret<Sm9Scalar> r;  // wiped when the run ends
    bool drawn = false;
    if (!readMessage(wb, rd, Field::InputA, fields::kSm9Message, message) ||
        !rd.secretHex(Field::InputB, fields::kSm9SignKey, key) ||
        !rd.hex(Field::InputC, fields::kSm9SignMasterPublicKey, ppubs) ||
        !rd.hex(Field::InputE, fields::kSm9UserId, id) ||
        !readScalarOrDraw(wb, rd, Field::InputF, fields::kSm9Random, r, drawn))
        return refusalOf(wb);
    Sm9SignMaster master;
    if (sm9PrepareSignMaster(ppubs, master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-s not in G2\r\n");
    }
    Sm9SignUserKey dsA;
    std::memcpy(dsA.data(), key.data(), kSm9G1Size);
    sm9::G1 point;
    if (!sm9ReadG1(Sm9Bytes(dsA.data(), kSm9G1Size), point)) {
        return refuse(wb, "dsA not on the curve\r\n");
    }
    if (refusePublishedRandom(wb, r, key))
        return refusalOf(wb);

    wb.clearResult();
    Sm9Signature signature;
    Sm9SignTrace trace;
    const Sm9Status status = sm9Sign(master, dsA, message, r, signature, &trace);
    refillRandom(wb);
    show(wb, u"M", message);
    show(wb, u"g = e(P1, Ppub-s)", trace.g);
    show(wb, drawn ? u"r (system generator)" : u"r", r);
    show(wb, u"w = g^r", trace.w);
    if (status != Sm9Status::Ok)
        return refuseStatus(wb, status);
    show(wb, u"h = H2(M||w, N)", signature.h);
    show(wb, u"l = (r - h) mod N", trace.l);
    show(wb, u"S = [l]dsA (x, y)", signature.s);
    // The signer checks its own signature under the ID, as a verifier will.
    const bool ok = sm9Verify(master, id, message, signature.h, signature.s) == Sm9Status::Ok;
    if (ok)
        wb.appendResult("verify result ok\r\n");
    else
        wb.appendRefusal("verify result err\r\n");
    wb.appendResult("result h in inputG, S in inputH\r\n");
    wb.setField(Field::InputG, hexRun(signature.h.data(), signature.h.size(), "%02x "));
    wb.setField(Field::InputH, hexRun(signature.s.data(), signature.s.size(), "%02x "));
    return ok ? Outcome::Ok : refusalOf(wb);
}

Outcome calcSm9Verify(Workbench& wb)
{
    FieldReader rd(wb);
    std::vector<std::uint8_t> h, s, ppubs, message, id;
    if (!rd.hex(Field::InputG, fields::kSm9SignatureH, h) || !rd.hex(Field::InputH, fields::kSm9SignatureS, s))
        return refusalOf(wb);
    // 65 bytes are x y after the 04 of an uncompressed point.
    if (s.size() == kSm9G1Size + 1 && s[0] != 0x04)
        return rd.refuse(Field::InputH, fields::kSm9SignatureS, u"64 bytes, or 04 and 64 bytes",
                         u"65 bytes not beginning with 04");
    if (!rd.hex(Field::InputC, fields::kSm9SignMasterPublicKey, ppubs) ||
        !readMessage(wb, rd, Field::InputA, fields::kSm9Message, message) ||
        !rd.hex(Field::InputE, fields::kSm9UserId, id))
        return refusalOf(wb);
    Sm9SignMaster master;
    if (sm9PrepareSignMaster(ppubs, master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-s not in G2\r\n");
    }
    Sm9Scalar hv;
    std::memcpy(hv.data(), h.data(), kSm9ScalarSize);

    wb.clearResult();
    Sm9VerifyTrace trace;
    const Sm9Status status = sm9Verify(master, id, message, hv, s, &trace);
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
    FieldReader rd(wb);
    std::vector<std::uint8_t> message, ppube, id;
    std::optional<std::size_t> mode;
    platform::Secret<Sm9Scalar> r;  // wiped when the run ends
    bool drawn = false;
    if (!readMessage(wb, rd, Field::InputA, fields::kSm9Message, message) ||
        !rd.hex(Field::InputC, fields::kSm9EncMasterPublicKey, ppube) ||
        !(mode = rd.choice(Field::InputD, fields::kSm9Cipher)) || !rd.hex(Field::InputE, fields::kSm9RecipientId, id) ||
        !readScalarOrDraw(wb, rd, Field::InputF, fields::kSm9Random, r, drawn))
        return refusalOf(wb);
    const Sm9Cipher cipher = *mode == 0 ? Sm9Cipher::Stream : Sm9Cipher::Sm4Ecb;
    Sm9EncMaster master;
    if (sm9PrepareEncMaster(ppube, master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-e not on the curve\r\n");
    }
    // The recipient is the key set here: the sender has no secret of its own.
    std::vector<std::uint8_t> recipient(ppube);
    recipient.insert(recipient.end(), id.begin(), id.end());
    if (refusePublishedRandom(wb, r, recipient))
        return refusalOf(wb);

    wb.clearResult();
    std::vector<std::uint8_t> c;
    Sm9EncryptTrace trace;
    const Sm9Status status = sm9Encrypt(master, id, message, r, cipher, c, &trace);
    refillRandom(wb);
    show(wb, u"M", message);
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
        return refusalOf(wb);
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
    FieldReader rd(wb);
    std::vector<std::uint8_t> c, id;
    platform::SecretBytes key;
    std::optional<std::size_t> mode;
    // The ciphertext's length rule (more than C1 and C3) is its declaration's.
    if (!readMessage(wb, rd, Field::InputA, fields::kSm9Ciphertext, c) ||
        !rd.secretHex(Field::InputB, fields::kSm9EncKey, key) ||
        !(mode = rd.choice(Field::InputD, fields::kSm9Cipher)) || !rd.hex(Field::InputE, fields::kSm9RecipientId, id))
        return refusalOf(wb);
    const Sm9Cipher cipher = *mode == 0 ? Sm9Cipher::Stream : Sm9Cipher::Sm4Ecb;
    sm9::G1 c1;
    if (!sm9ReadG1(Sm9Bytes(c.data(), kSm9G1Size), c1)) {
        return refuse(wb, "C1 not on the curve\r\n");
    }
    if (cipher == Sm9Cipher::Sm4Ecb && (c.size() - kSm9G1Size - kSm9MacSize) % 16 != 0)
        return refuseStatus(wb, Sm9Status::BadBlockLength);
    Sm9EncUserKey deB;
    std::memcpy(deB.data(), key.data(), kSm9G2Size);
    sm9::G2 de;
    if (!sm9::g2FromBytes(deB.data(), de)) {
        return refuse(wb, "deB not in G2\r\n");
    }

    wb.clearResult();
    platform::SecretBytes message;
    Sm9DecryptTrace trace;
    const Sm9Status status = sm9Decrypt(id, deB, c, cipher, message, &trace);
    show(wb, u"C1 (x, y)", c.data(), kSm9G1Size);
    // A ciphertext that fails its check shows nothing derived from deB:
    // w' gives K1', and K1' the plaintext of the altered ciphertext.
    if (status != Sm9Status::Ok)
        return refuseStatus(wb, status);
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
    FieldReader rd(wb);
    const std::optional<std::size_t> role = rd.choice(Field::InputD, fields::kRole);
    if (!role)
        return rd.refusal();
    const bool initiator = *role == 0;
    platform::SecretBytes key;
    std::vector<std::uint8_t> ppube, idA, idB, peerR, peerTag;
    platform::Secret<Sm9Scalar> r;  // wiped when the run ends
    bool drawn = false;
    if (!rd.secretHex(Field::InputB, fields::kSm9ExchangeKey, key) ||
        !rd.hex(Field::InputC, fields::kSm9EncMasterPublicKey, ppube) || !rd.hex(Field::InputE, fields::kSm9IdA, idA) ||
        !rd.hex(Field::InputG, fields::kSm9IdB, idB) ||
        !readScalarOrDraw(wb, rd, Field::InputF, fields::kSm9ExchangeRandom, r, drawn) ||
        !rd.hex(Field::InputA, fields::kSm9PeerR, peerR))
        return refusalOf(wb);
    // A's first run has no RB yet: it only makes RA. B always answers an RA.
    if (peerR.empty() && !initiator)
        return rd.refuse(Field::InputA, fields::kSm9PeerR, u"64 bytes (RA) in B's run", u"nothing");
    if (!rd.hex(Field::InputH, fields::kSm9PeerConfirmation, peerTag))
        return rd.refusal();
    Sm9EncMaster master;
    if (sm9PrepareEncMaster(ppube, master) != Sm9Status::Ok) {
        return refuse(wb, "Ppub-e not on the curve\r\n");
    }
    Sm9EncUserKey de;
    std::memcpy(de.data(), key.data(), kSm9G2Size);
    sm9::G2 dePoint;
    if (!sm9::g2FromBytes(de.data(), dePoint)) {
        return refuse(wb, "de not in G2\r\n");
    }
    sm9::G1 peerPoint;
    if (!peerR.empty() && !sm9ReadG1(peerR, peerPoint)) {
        return refuse(wb, initiator ? "RB not on the curve\r\n" : "RA not on the curve\r\n");
    }
    if (refusePublishedRandom(wb, r, key))
        return refusalOf(wb);

    wb.clearResult();
    Sm9G1Bytes own, qPeer;
    sm9ExchangeEphemeral(master, initiator ? idB : idA, r, own, &qPeer);
    show(wb, initiator ? u"QB = [H1(IDB||02, N)]P1 + Ppub-e (x, y)" : u"QA = [H1(IDA||02, N)]P1 + Ppub-e (x, y)",
         qPeer);
    if (drawn)
        show(wb, initiator ? u"rA (system generator)" : u"rB (system generator)", r);
    else
        show(wb, initiator ? u"rA" : u"rB", r);
    show(wb, initiator ? u"RA = [rA]QB (x, y), to B" : u"RB = [rB]QA (x, y), to A", own);
    if (peerR.empty()) {
        // InputF keeps rA for the run that finishes the exchange.
        if (drawn)
            wb.setField(Field::InputF, hexRun(r.data(), r.size(), "%02x"));
        wb.appendResult("next: RB in inputA, SB in inputH (optional)\r\n");
        return Outcome::Ok;
    }
    Sm9ExchangeResult result;
    const Sm9Status status =
        sm9ExchangeKeys(master, initiator, idA, idB, de, r, peerR, kSm9ExchangeKeyLength, peerTag, result);
    // B's run without SA keeps rB, so that B can check SA once A answers;
    // every other run has used its r up.
    const bool keepR = !initiator && peerTag.empty() && status == Sm9Status::Ok;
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
    if (!peerTag.empty())
        wb.appendResult(initiator ? "S1 = SB ok\r\n" : "S2 = SA ok\r\n");
    show(wb, initiator ? u"SKA" : u"SKB", Sm9Bytes(result.key));
    if (keepR)
        wb.appendResult("next: SA from A in inputH checks it, rB stays in inputF\r\n");
    return Outcome::Ok;
}

}  // namespace korvex
