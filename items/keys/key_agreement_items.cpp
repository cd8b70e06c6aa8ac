// "X25519" (RFC 7748) and "ECDH" (P-256 and P-384): a key pair, fresh or from
// the private key given, and with a peer's public key the shared secret.
// The curve work is algo/keys/key_agreement; the keys of ECDH are read in
// every form 密钥格式转换 reads (algo/keys/key_codec).
#include <string>

#include "algo/keys/der_input.h"
#include "algo/keys/key_agreement.h"
#include "algo/keys/key_codec.h"
#include "algo/keys/signatures.h"
#include "items/keys/key_field_readers.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "platform/codepage.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using keys::Key;
using keys::KeyType;

// For public values only: the digits pass through ordinary strings that are not wiped. Private
// keys and shared secrets go through appendSecretLine.
std::u16string hexLine(std::u16string_view label, std::span<const std::uint8_t> v)
{
    return std::u16string(label) + hexRun(v.data(), v.size(), "%02x") + u"\r\n";
}

// Writes the digits straight into `out`, so no plain string ever holds a copy of the secret.
void appendSecretLine(platform::SecretText& out, std::u16string_view label, std::span<const std::uint8_t> v)
{
    out += label;
    appendHexRun(out, v.data(), v.size(), "%02x");
    out += u"\r\n";
}

// An EC key of `type` from a box: raw hex (d of ecSize bytes, or a point as
// x||y, 04||x||y or 02/03||x) or any DER or PEM form the key codec reads.
bool readEcKey(FieldReader& r, Workbench& wb, Field field, const FieldDecl& decl, KeyType type, Key& key)
{
    const std::size_t size = keys::ecSize(type);
    const std::u16string name(fieldName(field));
    const std::u16string text = trim(wb.field(field));
    platform::SecretBytes raw;
    std::string error;
    keys::KeyForm form{};
    const bool hex = keys::parseLooseHex(text, raw);
    // Hex that starts with 0x30 may be a DER SEQUENCE or a raw value that happens to begin so. It
    // counts as DER only if it parses; then the whole condition is false and the other branch
    // reads the field again. A d starting with 30 that fails to parse stays raw.
    if (hex && !(raw.size() > 2 && raw[0] == 0x30 && keys::readDerKey(raw, key, form, error))) {
        // The failed DER attempt may have filled part of the key, so the raw path starts from an
        // empty one.
        key = Key{};
        key.type = type;
        // The peer's box takes public keys only: 32 (48) bytes there are no point.
        const bool peerBox = field == Field::InputB;
        // The length alone tells the raw forms apart. For P-256 (size 32) they are 32 for d, 33
        // compressed, 64 for x||y and 65 with the lead byte; for P-384 (size 48) they are 48, 49,
        // 96 and 97.
        if (raw.size() == size && !peerBox) {
            key.priv.assign(raw.begin(), raw.end());
            key.hasPrivate = true;
        } else if (raw.size() == 2 * size || raw.size() == 2 * size + 1 || raw.size() == size + 1) {
            // Only x||y lacks a lead byte, so 04 is put before it. The longest form is copied as
            // it stands, and the compressed one is then replaced by the result of ecDecompress.
            key.pub = raw.size() == 2 * size ? Bytes{0x04} : Bytes{};
            key.pub.insert(key.pub.end(), raw.begin(), raw.end());
            if (raw.size() == size + 1 && !keys::ecDecompress(type, raw, key.pub)) {
                wb.appendRefusal(name + u": compressed public key is not a point of the curve\r\n");
                return false;
            }
            key.hasPublic = true;
        } else {
            r.refuse(field, decl,
                     peerBox ? formatAscii("PEM, DER, or hex of a public key (%zu, %zu or %zu bytes)", size + 1,
                                           2 * size, 2 * size + 1)
                             : formatAscii("PEM, DER, or hex of %zu bytes (d) or a public key (%zu, %zu or %zu bytes)",
                                           size, size + 1, 2 * size, 2 * size + 1),
                     formatAscii("%zu bytes of hex", raw.size()));
            return false;
        }
    } else {
        if (!readKeyOfDerField(r, wb, field, decl, key, form, name + u" key: "))
            return false;
    }
    // A DER or PEM key brings its own type, which can differ from the curve chosen in InputC. Raw
    // hex has no type of its own and was given `type` above, so it passes here.
    if (key.type != type) {
        wb.appendRefusal(name + u" key: a " + widenLatin1(keys::keyTypeName(key.type)) + u" key, not " +
                         widenLatin1(keys::keyTypeName(type)) + u"\r\n");
        return false;
    }
    // The callers print and use key.pub even when only d was given, so a key must go through
    // completeAndCheck before it is returned.
    bool checked = false;
    if (!keys::completeAndCheck(key, checked, error)) {
        wb.appendRefusal(name + u" key: " + widenLatin1(error) + u"\r\n");
        return false;
    }
    return true;
}

}  // namespace

Outcome calcX25519(Workbench& wb)
{
    FieldReader r(wb);
    platform::SecretBytes priv;
    Bytes peer;
    // Both boxes are read before any key is generated, so a bad peer key is refused before random
    // bytes are drawn. An empty InputA asks for a fresh key, and an empty InputB for the key pair
    // alone.
    if (!r.secretHex(Field::InputA, fields::kX25519PrivateKey, priv) ||
        !r.hex(Field::InputB, fields::kX25519PeerKey, peer))
        return r.refusal();
    const bool fresh = priv.empty();
    if (fresh && !keys::x25519GeneratePrivate(priv))
        return refuse(wb, u"random number generator failed\r\n");
    Bytes pub;
    if (!keys::x25519PublicKey(priv, pub))
        return refuse(wb, u"X25519 failed\r\n");
    platform::SecretBytes shared;
    if (!peer.empty()) {
        const keys::AgreementStatus status = keys::x25519Shared(priv, peer, shared);
        // Reported apart from other failures because the peer's key is the cause: a point of small
        // order gives zero whatever the private key is, so another k would not help.
        if (status == keys::AgreementStatus::ZeroSecret)
            return refuse(wb, u"shared secret is all zero: the peer's public key is a point of small order "
                              u"(RFC 7748 6.1)\r\n");
        if (status != keys::AgreementStatus::Ok)
            return refuse(wb, u"X25519 failed\r\n");
    }
    platform::SecretText out;
    out += u"X25519 (RFC 7748)\r\n";
    if (fresh)
        out += u"私钥随机生成，放入inputA\r\n";
    appendSecretLine(out, u"私钥 k = ", priv);
    out += hexLine(u"公钥 X25519(k, 9) = ", pub);
    if (!peer.empty()) {
        out += hexLine(u"对方公钥 u = ", peer);
        appendSecretLine(out, u"共享密钥 X25519(k, u) = ", shared);
    }
    wb.appendResult(std::u16string_view(out));
    // The fresh key goes back into InputA only after everything has succeeded, so a refusal leaves
    // the box empty. The next run then finds it as a given key and keeps the same pair, for
    // example once the peer's key has been put in InputB. The temporary behind the view lives
    // until the call ends.
    if (fresh)
        wb.setField(Field::InputA, std::u16string_view(secretHexRun(priv.data(), priv.size(), "%02x")));
    return Outcome::Ok;
}

Outcome calcEcdh(Workbench& wb)
{
    FieldReader r(wb);
    const std::optional<std::size_t> curve = readChoice(r, wb, Field::InputC, fields::kEcdhCurve);
    if (!curve)
        return r.refusal();
    const KeyType type = *curve == 1 ? KeyType::P384 : KeyType::P256;
    Key mine, peer;
    // Blanks alone count as empty, here and for InputB below, so readEcKey is called only for a
    // box with text in it.
    const bool fresh = trim(wb.field(Field::InputA)).empty();
    if (fresh) {
        mine.type = type;
        if (!keys::generatePrivate(type, mine.priv))
            return refuse(wb, u"random number generator failed\r\n");
        mine.hasPrivate = true;
        bool checked = false;
        std::string error;
        // generatePrivate is given only mine.priv to fill; this call supplies the public point
        // that is printed below and checks the pair.
        if (!keys::completeAndCheck(mine, checked, error))
            return refuse(wb, u"key: " + widenLatin1(error) + u"\r\n");
    } else if (!readEcKey(r, wb, Field::InputA, fields::kEcdhPrivateKey, type, mine)) {
        // readEcKey refuses either through `r` or with a line of its own in `wb`, so the outcome
        // comes from readerOutcome, which is given both.
        return readerOutcome(r, wb);
    }
    // readEcKey accepts a public key in InputA too, for example 64 bytes of hex for P-256, so the
    // private half has to be asked for here, before ecdhShared needs it.
    if (!mine.hasPrivate)
        return refuse(wb, u"InputA holds a public key: ECDH needs the private key there\r\n");
    const bool withPeer = !trim(wb.field(Field::InputB)).empty();
    if (withPeer && !readEcKey(r, wb, Field::InputB, fields::kEcdhPeerKey, type, peer))
        return readerOutcome(r, wb);
    platform::SecretBytes shared;
    if (withPeer) {
        const keys::AgreementStatus status = keys::ecdhShared(mine, peer, shared);
        if (status == keys::AgreementStatus::BadPeer)
            return refuse(wb, u"peer public key is not a point of the curve\r\n");
        if (status != keys::AgreementStatus::Ok)
            return refuse(wb, u"ECDH failed\r\n");
    }
    platform::SecretText out;
    out += u"ECDH ";
    out += widenLatin1(keys::keyTypeName(type));
    out += u"\r\n";
    if (fresh)
        out += u"私钥随机生成，放入inputA\r\n";
    appendSecretLine(out, u"私钥 d = ", mine.priv);
    out += hexLine(u"公钥 04||x||y = ", mine.pub);
    if (withPeer) {
        out += hexLine(u"对方公钥 04||x||y = ", peer.pub);
        // The secret is shown as ecdhShared returns it, labelled as the x coordinate; no hash or
        // key derivation is applied to it here.
        appendSecretLine(out, u"共享密钥 x = ", shared);
    }
    wb.appendResult(std::u16string_view(out));
    if (fresh)
        wb.setField(Field::InputA, std::u16string_view(secretHexRun(mine.priv.data(), mine.priv.size(), "%02x")));
    return Outcome::Ok;
}

}  // namespace korvex
