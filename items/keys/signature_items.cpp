// "ECDSA_P256" (FIPS 186-5 ECDSA on P-256 with SHA-256) and "Ed25519"
// (RFC 8032): key generation, signing and verification of a field's hex
// data or of the SHA-256 of a file. The keys are read and written by
// algo/keys/key_codec, signed and verified by algo/keys/signatures.
#include <algorithm>
#include <string>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "algo/keys/signatures.h"
#include "items/keys/key_field_readers.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "items/keys/message_file.h"
#include "platform/codepage.h"
#include "platform/secure_wipe.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using keys::Key;
using keys::KeyType;

std::u16string hexLine(std::u16string_view label, std::span<const std::uint8_t> v)
{
    return std::u16string(label) + hexRun(v.data(), v.size(), "%02x") + u"\r\n";
}

// The message: InputA's hex data, or the SHA-256 of the file it names
// (read in chunks, any size). `fromFile` tells which.
bool readMessage(FieldReader& r, Workbench& wb, Bytes& message, bool& fromFile, std::u16string& note)
{
    fromFile = false;
    const std::u16string a = trim(wb.field(Field::InputA));
    if (a.empty()) {
        // An empty InputA is a valid zero-byte message, not an error, so signing and verifying go
        // on with it.
        message.clear();
        note = u"消息为空\r\n";
        return true;
    }
    // Hex is tried before the path, so a file whose name itself reads as hex is taken as data and
    // never opened.
    if (keys::parseLooseHex(a, message)) {
        note = formatAscii("MsgLen = %zu\r\n", message.size());
        return true;
    }
    std::uint64_t total = 0;
    // On success `message` holds the 32-byte digest instead of the file's content. Callers must
    // look at `fromFile` before hashing it.
    if (!digestMessageFile(r, wb, keys::RsaHash::Sha256, message, total))
        return false;
    fromFile = true;
    note = formatAscii("file %llu bytes\r\n", static_cast<unsigned long long>(total)) +
           hexLine(u"SHA-256(file) = ", message);
    return true;
}

// A key of the item's type from InputB (or, for verification, InputE):
// any form 密钥格式转换 reads, or raw hex (d or the Ed25519 seed, 32 bytes,
// or a public key).
bool readKey(FieldReader& r, Workbench& wb, KeyType type, Field field, Key& key)
{
    std::string error;
    const std::u16string b = trim(wb.field(field));
    // Raw 32 bytes in InputB are the private key; in InputE an Ed25519
    // public key.
    const bool forSigning = field == Field::InputB;
    // `forSigning` follows the box, not the operation: a verification with InputE blank also reads
    // InputB, and 32 raw bytes there are still taken as the private key.
    const bool ed25519 = type == KeyType::Ed25519;
    const FieldDecl& decl = forSigning ? (ed25519 ? fields::kEd25519PrivateKey : fields::kEcdsaPrivateKey)
                                       : (ed25519 ? fields::kEd25519PublicKey : fields::kEcdsaPublicKey);
    const std::u16string name = field == Field::InputB ? u"InputB" : u"InputE";
    // May be a private key (raw, or a DER key typed as hex), whichever way
    // this returns.
    platform::SecretBytes raw;
    const bool hex = keys::parseLooseHex(b, raw);
    keys::KeyForm form{};
    // Hex counts as a DER key only if it starts with 30 and really reads as one. A raw 32-byte key
    // that happens to start with 30 fails that read and stays in this branch. The size test comes
    // first so that raw[0] exists.
    if (hex && !(raw.size() > 2 && raw[0] == 0x30 && keys::readDerKey(raw, key, form, error))) {
        // The failed DER attempt may have left an error text and a half-filled key, so both are
        // reset before the raw bytes are sorted by length.
        error.clear();
        key = Key{};
        key.type = type;
        // For P-256, 32 bytes are d in either box, since none of its public forms has that length.
        // Only Ed25519 needs the box to tell a seed from a public key.
        if (raw.size() == 32 && type != KeyType::Ed25519) {
            key.priv.assign(raw.begin(), raw.end());
            key.hasPrivate = true;
        } else if (raw.size() == 32 && type == KeyType::Ed25519) {
            // The seed when signing; the public key when verifying.
            if (forSigning) {
                key.priv.assign(raw.begin(), raw.end());
                key.hasPrivate = true;
            } else {
                key.pub = raw;
                key.hasPublic = true;
            }
        } else if (type == KeyType::P256 && (raw.size() == 64 || raw.size() == 65 || raw.size() == 33)) {
            // x||y without its prefix gets 04 in front, 1 + 64 = 65 bytes; the 65-byte form is
            // copied as it is. A 33-byte key is copied too, but ecDecompress then writes the full
            // point to key.pub.
            key.pub = raw.size() == 64 ? Bytes{0x04} : Bytes{};
            key.pub.insert(key.pub.end(), raw.begin(), raw.end());
            if (raw.size() == 33 && !keys::ecDecompress(type, raw, key.pub)) {
                wb.appendRefusal(name + u": compressed public key is not a point of the curve\r\n");
                return false;
            }
            key.hasPublic = true;
        } else {
            // The wipe clears the bytes but leaves the vector's size, so the refusal can still
            // report the length. It quotes only that count, not the digits, which may belong to a
            // private key.
            platform::secureWipe(raw.data(), raw.size());
            r.refuse(field, decl,
                     ed25519 ? u"PEM, DER or 32 bytes of hex"
                             : u"PEM, DER, or hex of 32 bytes (d) or a public key (33, 64 or 65 bytes)",
                     formatAscii("%zu bytes of hex", raw.size()));
            return false;
        }
    } else {
        // Text that is not hex, and hex that did read as a DER key, are read from the field here.
        // In the second case `key` is filled a second time.
        if (!readKeyOfDerField(r, wb, field, decl, key, form, u"key: "))
            return false;
    }
    // Raw keys got the item's type above. This stops PEM and DER keys, which bring a type of their
    // own.
    if (key.type != type) {
        wb.appendRefusal(u"key: a " + widenLatin1(keys::keyTypeName(key.type)) + u" key, not " +
                         widenLatin1(keys::keyTypeName(type)) + u"\r\n");
        return false;
    }
    bool checked = false;
    // Fills in the public half when only the private one was given, which is why a private key
    // alone is enough to verify and publicLines can print key.pub.
    if (!keys::completeAndCheck(key, checked, error)) {
        wb.appendRefusal(u"key: " + widenLatin1(error) + u"\r\n");
        return false;
    }
    return true;
}

std::u16string publicLines(const Key& key)
{
    if (key.type == KeyType::Ed25519)
        return hexLine(u"公钥 = ", key.pub);
    return hexLine(u"公钥 04||x||y = ", key.pub);
}

// Makes a key pair and leaves it in the boxes the other operations read: InputB for signing,
// InputE for verifying. The fields are set last, so a failure returns before either is
// overwritten.
Outcome keygen(Workbench& wb, KeyType type)
{
    Key key;
    key.type = type;
    if (!keys::generatePrivate(type, key.priv)) {
        return refuse(wb, u"random number generator failed\r\n");
    }
    key.hasPrivate = true;
    bool checked = false;
    std::string error;
    if (!keys::completeAndCheck(key, checked, error)) {
        return refuse(wb, u"key: " + widenLatin1(error) + u"\r\n");
    }
    const platform::SecretBytes p8 = keys::writePkcs8(key);
    const Bytes spki = keys::writeSpki(key);
    // A std::string does not wipe itself when freed, so this copy is wiped by hand once its text
    // is in `out`. A return added in between would have to wipe it too.
    std::string privPem = asn1::writePem("PRIVATE KEY", p8, "\r\n");
    // Built by appending into wiping memory: every block the text passes
    // through holds the private key.
    platform::SecretText out;
    out += widenLatin1(keys::keyTypeName(type));
    out += u"密钥对，私钥放入inputB，公钥放入inputE\r\n";
    out += type == KeyType::Ed25519 ? u"私钥 seed = " : u"私钥 d = ";
    // Appended straight into `out`: hexLine would build an ordinary string holding the private
    // key.
    appendHexRun(out, key.priv.data(), key.priv.size(), "%02x");
    out += u"\r\n";
    out += publicLines(key);
    // Copied character by character for the same reason; widenLatin1 is kept for the public PEM,
    // which is no secret.
    for (const char c : privPem)
        out.push_back(static_cast<unsigned char>(c));
    out += widenLatin1(asn1::writePem("PUBLIC KEY", spki, "\r\n"));
    platform::secureWipe(privPem.data(), privPem.size());
    const platform::SecretText dHex = secretHexRun(key.priv.data(), key.priv.size(), "%02x");
    wb.appendResult(std::u16string_view(out));
    // Bare hex of the private value, which readKey takes back through its raw 32-byte case. The
    // public key below returns the same way, as 65 bytes for P-256 or 32 for Ed25519.
    wb.setField(Field::InputB, std::u16string_view(dHex));
    wb.setField(Field::InputE, hexRun(key.pub.data(), key.pub.size(), "%02x"));
    return Outcome::Ok;
}

// r and s as 32 bytes each from r||s or DER; each in [1, n-1].
bool readEcdsaSignature(FieldReader& reader, Workbench& wb, Bytes& r, Bytes& s)
{
    Bytes in;
    keys::DerInput input;
    if (!readDerField(reader, wb, Field::InputD, fields::kEcdsaSignature, input))
        return false;
    in = input.der;
    asn1::Node root;
    asn1::DerError e;
    // Turns a DER INTEGER into exactly 32 bytes by padding on the left: a magnitude of 29 bytes
    // gets 32 - 29 = 3 zero bytes in front. Other tags, negative values and longer magnitudes
    // fail.
    const auto int32 = [&in](const asn1::Node& n, Bytes& out) {
        Bytes m;
        if (!n.isUniversal(asn1::tag::Integer) || !asn1::integerMagnitude(asn1::contents(in, n), m) || m.size() > 32)
            return false;
        out.assign(32 - m.size(), 0);
        out.insert(out.end(), m.begin(), m.end());
        return true;
    };
    // Strict DER first, whatever its length: r and s of 29 bytes make a
    // DER signature of 64 bytes, as r||s is.
    const bool der = !in.empty() && in[0] == 0x30 && asn1::parseDer(in, root, e, {.openEncapsulated = false}) &&
                     root.children.size() == 2;
    // The 64-byte clash in numbers: two INTEGERs of 2 + 29 bytes make 62, and the SEQUENCE header
    // adds 2. If either integer does not fit, the input may still be r||s, so the length is tried
    // next.
    const bool fromDer = der && int32(root.children[0], r) && int32(root.children[1], s);
    if (fromDer) {
        // r and s are read
    } else if (in.size() == 64) {
        // Also reached by an r||s whose first byte is 30 but which is no usable DER; this
        // overwrites whatever int32 left in r and s.
        r.assign(in.begin(), in.begin() + 32);
        s.assign(in.begin() + 32, in.end());
    } else if (der) {
        wb.appendRefusal(u"DER signature: r or s is negative or longer than 32 bytes\r\n");
        return false;
    } else {
        reader.refuse(Field::InputD, fields::kEcdsaSignature, u"r||s (64 bytes) or DER SEQUENCE {r, s}",
                      formatAscii("%zu bytes", in.size()));
        return false;
    }
    // The private-key check serves here because r and s share the range of d, 1 to n-1. A value
    // outside it is refused as bad input and never reaches the verifier.
    if (!keys::ecPrivateInRange(KeyType::P256, r)) {
        wb.appendRefusal(u"r out of range [1, n-1]\r\n");
        return false;
    }
    if (!keys::ecPrivateInRange(KeyType::P256, s)) {
        wb.appendRefusal(u"s out of range [1, n-1]\r\n");
        return false;
    }
    return true;
}

Outcome runSignatureItem(Workbench& wb, KeyType type)
{
    FieldReader reader(wb);
    const std::optional<std::size_t> op = readChoice(reader, wb, Field::InputC, fields::kSignOperation);
    if (!op)
        return reader.refusal();
    // Key generation leaves before the message, key and signature are read, so leftovers in those
    // boxes cannot stop it.
    if (*op == 0)
        return keygen(wb, type);

    Bytes message;
    bool fromFile = false;
    std::u16string note;
    if (!readMessage(reader, wb, message, fromFile, note))
        return readerOutcome(reader, wb);
    const bool sign = *op == 1;
    Key key;
    // Signing reads InputB alone. Verifying prefers InputE and falls back to InputB when InputE is
    // blank, so a signature can be checked with the key that made it.
    const Field keyField = !sign && !trim(wb.field(Field::InputE)).empty() ? Field::InputE : Field::InputB;
    if (!readKey(reader, wb, type, keyField, key))
        return readerOutcome(reader, wb);
    // readKey accepts a public key in InputB, because verification may use one there, so the
    // private half has to be tested here.
    if (sign && !key.hasPrivate) {
        return refuse(wb, u"signing needs a private key in InputB\r\n");
    }
    Bytes r, s, edSig;
    if (!sign) {
        if (type == KeyType::P256) {
            if (!readEcdsaSignature(reader, wb, r, s))
                return readerOutcome(reader, wb);
        } else if (!reader.hex(Field::InputD, fields::kEd25519Signature, edSig)) {
            return reader.refusal();
        }
    }

    std::u16string out = note;
    bool ok = false;
    if (type == KeyType::P256) {
        // e = SHA-256(M), or the file's SHA-256 itself (FIPS 186-5 6.4.1).
        Bytes e(32);
        if (fromFile) {
            // Hashing again would sign the digest of a digest. Used as it is, a file gives the
            // same e as its bytes typed as hex.
            e = message;
        } else {
            keys::sha256(message, e.data());
            out += hexLine(u"e = SHA-256(M) = ", e);
        }
        if (sign) {
            Bytes der;
            ok = keys::ecdsaSignDigest(key, e, der);
            if (ok) {
                asn1::Node root;
                asn1::DerError err;
                std::vector<std::uint8_t> m;
                // The signer returns DER, so it is parsed back to show r and s and to build the
                // fixed-length r||s.
                ok = asn1::parseDer(der, root, err) && root.children.size() == 2;
                for (int i = 0; ok && i < 2; ++i) {
                    ok = asn1::integerMagnitude(asn1::contents(der, root.children[static_cast<std::size_t>(i)]), m) &&
                         m.size() <= 32;
                    Bytes& v = i == 0 ? r : s;
                    // std::min keeps the unsigned subtraction from wrapping when m is longer than
                    // 32 bytes: the assignment still runs then, although `ok` is already false. A
                    // 31-byte value gets one zero byte in front.
                    v.assign(32 - std::min<std::size_t>(m.size(), 32), 0);
                    v.insert(v.end(), m.begin(), m.end());
                }
            }
            if (!ok) {
                return refuse(wb, u"ECDSA signing failed\r\n");
            }
            const Bytes rs = [&] {
                Bytes v = r;
                v.insert(v.end(), s.begin(), s.end());
                return v;
            }();
            out += hexLine(u"r = ", r) + hexLine(u"s = ", s) + hexLine(u"r||s = ", rs) + hexLine(u"DER = ", der) +
                   publicLines(key) + u"签名r||s放入inputD\r\n";
            wb.appendResult(out);
            wb.setField(Field::InputD, hexRun(rs.data(), rs.size(), "%02x"));
            return Outcome::Ok;
        }
        // Rebuilt from the padded r and s, so both accepted signature forms reach the verifier in
        // one encoding.
        const Bytes der = asn1::derSequence({asn1::derUnsignedInteger(r), asn1::derUnsignedInteger(s)});
        ok = keys::ecdsaVerifyDigest(key, e, der);
        out += hexLine(u"r = ", r) + hexLine(u"s = ", s) + publicLines(key);
    } else {
        if (sign) {
            Bytes sig;
            // For a file, `message` is its SHA-256, and Ed25519 signs those 32 bytes as the
            // message. The signature therefore differs from one over the file's content typed as
            // hex, and verifying must name the file or give the digest.
            if (!keys::ed25519Sign(key, message, sig)) {
                return refuse(wb, u"Ed25519 signing failed\r\n");
            }
            out += hexLine(u"R = ", std::span(sig).first(32)) + hexLine(u"S = ", std::span(sig).subspan(32)) +
                   hexLine(u"R||S = ", sig) + publicLines(key) + u"签名R||S放入inputD\r\n";
            wb.appendResult(out);
            wb.setField(Field::InputD, hexRun(sig.data(), sig.size(), "%02x"));
            return Outcome::Ok;
        }
        ok = keys::ed25519Verify(key, message, edSig);
        out += hexLine(u"R = ", std::span(edSig).first(32)) + hexLine(u"S = ", std::span(edSig).subspan(32)) +
               publicLines(key);
    }
    // A signature that does not match is still a result, written with all its values; only the
    // returned Outcome::Failed sets it apart from a match.
    wb.appendResult(out + (ok ? u"verify result ok\r\n" : u"verify result err\r\n"));
    return ok ? Outcome::Ok : Outcome::Failed;
}

}  // namespace

Outcome calcEcdsaP256(Workbench& wb)
{
    return runSignatureItem(wb, KeyType::P256);
}

// The type passed on steers keygen, readKey and publicLines. These mostly test for Ed25519 and
// treat the rest as P-256, so a further type would need its own cases there.
Outcome calcEd25519(Workbench& wb)
{
    return runSignatureItem(wb, KeyType::Ed25519);
}

}  // namespace korvex
