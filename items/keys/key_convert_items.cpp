// "密钥格式转换": one key in, every form out.
#include <algorithm>
#include <string>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "items/keys/key_field_readers.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "platform/codepage.h"
#include "platform/secure_wipe.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using keys::Key;
using keys::KeyType;
using Bytes = std::vector<std::uint8_t>;

// The choice read from InputB indexes this table directly, and curveAlias returns the same
// indexes, so the order must stay the same in all three places.
constexpr KeyType kCurves[] = {KeyType::Sm2, KeyType::P256, KeyType::Ed25519};  // as kRawKeyCurve lists them

// The curve's other names, in any case, with or without '-', '_' or blanks.
std::optional<std::size_t> curveAlias(std::u16string_view typed)
{
    // Separators go first and case after, so "prime256-v1" becomes PRIME256V1 and gives 1, and
    // "sm_2" becomes SM2 and gives 0.
    const std::u16string t = toUpperAscii(removeAll(typed, {u" ", u"-", u"_"}));
    if (t == u"SM2")
        return 0;
    if (t == u"P256" || t == u"PRIME256V1" || t == u"SECP256R1")
        return 1;
    if (t == u"ED25519")
        return 2;
    return std::nullopt;
}

// A raw public key: EC x||y, 04||x||y or 02/03||x; Ed25519 its 32 bytes.
// A wrong length or lead byte is the field's refusal; a point off the curve
// the item's own line, after `prefix`.
bool rawPublic(FieldReader& r, Workbench& wb, Field f, const FieldDecl& decl, std::u16string_view prefix, KeyType type,
               const Bytes& b, Bytes& pub)
{
    if (type == KeyType::Ed25519) {
        // Ed25519 has a single raw form, so only the length is checked here; the lead byte and
        // curve tests below are for the EC types.
        if (b.size() != 32) {
            r.refuse(f, decl, u"an Ed25519 public key of 32 bytes", formatAscii("%zu bytes", b.size()));
            return false;
        }
        pub = b;
        return true;
    }
    // Each branch leaves `pub` as 04||x||y, the form the curve test below and the output in
    // calcKeyConvert work on. The lead byte is looked at only for 65 and 33 bytes, as 64 bytes
    // have none.
    if (b.size() == 64) {
        pub.assign(1, 0x04);
        pub.insert(pub.end(), b.begin(), b.end());
    } else if (b.size() == 65 && b[0] == 0x04) {
        pub = b;
    } else if (b.size() == 33 && (b[0] == 0x02 || b[0] == 0x03)) {
        if (!keys::ecDecompress(type, b, pub)) {
            wb.appendRefusal(std::u16string(prefix) + u"compressed public key is not a point of the curve\r\n");
            return false;
        }
    } else {
        std::u16string got = formatAscii("%zu bytes", b.size());
        // For these two lengths the size was right and the lead byte was the reason, so it is
        // shown too: 65 bytes beginning with 03 are reported as "65 bytes starting 03".
        if (b.size() == 33 || b.size() == 65)
            got += formatAscii(" starting %02x", b[0]);
        r.refuse(f, decl, u"a public key as x||y (64 bytes), 04||x||y (65) or 02/03||x (33)", got);
        return false;
    }
    if (!keys::ecPointOnCurve(type, pub)) {
        wb.appendRefusal(std::u16string(prefix) + u"public point is not on the " +
                         widenLatin1(keys::keyTypeName(type)) + u" curve\r\n");
        return false;
    }
    return true;
}

// The output holds the key's digits, so it is built in a text that wipes
// every block it gives back as it grows.
void line(platform::SecretText& out, std::u16string_view label, const std::vector<std::uint8_t>& value)
{
    out += label;
    appendHexRun(out, value.data(), value.size(), "%02x");
    out += u"\r\n";
}

// Writes one encoding twice, as a hex line and as a PEM block. `der` may be a private key, so the
// PEM text is copied into `out` one character at a time and its own buffer is wiped before it is
// freed. PEM is plain ASCII, so widening each byte is enough.
void pemBlock(platform::SecretText& out, std::u16string_view title, std::string_view label, const Bytes& der)
{
    out += title;
    appendHexRun(out, der.data(), der.size(), "%02x");
    out += u"\r\n";
    std::string pem = asn1::writePem(label, der, "\r\n");
    for (const unsigned char c : pem)
        out.push_back(static_cast<char16_t>(c));
    platform::secureWipe(pem.data(), pem.size());
}

}  // namespace

Outcome calcKeyConvert(Workbench& wb)
{
    FieldReader r(wb);
    // The curve is read first, whatever InputA holds, so a bad choice in InputB is refused even
    // for a PEM key that names its own curve. It is used only for raw values.
    const std::optional<std::size_t> curve = readChoice(r, wb, Field::InputB, fields::kRawKeyCurve, curveAlias);
    if (!curve)
        return r.refusal();
    const KeyType rawType = kCurves[*curve];

    Key key;
    std::u16string inputLine;
    std::string error;
    const std::u16string a = trim(wb.field(Field::InputA));
    Bytes raw;
    if (keys::readRsaComponents(a, key, error)) {
        // A true return means the text was taken as RSA components, not that they were good; a
        // message in `error` is then the refusal, and no other form is tried.
        if (!error.empty()) {
            return refuse(wb, widenLatin1(error) + u"\r\n");
        }
        inputLine = key.hasPrivate ? u"输入: RSA components, private key" : u"输入: RSA components, public key";
    } else if (a.empty()) {
        // Only a public key, given raw in InputC.
        if (!r.hex(Field::InputC, fields::kRawPublicKey, raw))
            return r.refusal();
        if (raw.empty())
            return r.refuse(Field::InputA, fields::kAnyKey,
                            u"a key as hex, PEM, DER or a file's path, or a raw public key in InputC", u"nothing");
        // The prefix is empty because InputC is the only key here. When InputA holds a private key
        // as well, "InputC: " tells which of the two was wrong.
        if (!rawPublic(r, wb, Field::InputC, fields::kRawPublicKey, u"", rawType, raw, key.pub))
            return readerOutcome(r, wb);
        key.type = rawType;
        key.hasPublic = true;
        inputLine = u"输入: raw public key, " + widenLatin1(keys::keyTypeName(rawType));
    } else {
        keys::DerInput input;
        if (!readDerField(r, wb, Field::InputA, fields::kAnyKey, input, FileLine::Bare))
            return readerOutcome(r, wb);
        // Stopped before any parser sees it, so the user is told that the key is encrypted and
        // does not get a parse error.
        if (input.encrypted || input.label == "ENCRYPTED PRIVATE KEY") {
            return refuse(wb, u"encrypted private key refused: only unencrypted keys are read\r\n");
        }
        keys::KeyForm form = keys::KeyForm::Pkcs8;
        bool ok = false;
        const bool isPem =
            input.source == keys::DerInput::Source::Pem || input.source == keys::DerInput::Source::FilePem;
        // For PEM the label settles the form and the body is read as exactly that. Without a
        // label, readDerKey has to find the form from the bytes.
        if (isPem) {
            if (!keys::formOfPemLabel(input.label, form)) {
                return refuse(wb, widenLatin1("PEM label " + input.label + " is not a key") + u"\r\n");
            }
            // Hex of these four lengths can be a raw value, but DER is tried first. If it parses,
            // the condition is false and the last branch reads it again; if not, the bytes are
            // taken as raw. Hex of other lengths is read as DER only.
            ok = keys::readDerKeyAs(form, input.der, key, error);
        } else if (input.source == keys::DerInput::Source::Hex &&
                   (input.der.size() == 32 || input.der.size() == 33 || input.der.size() == 64 ||
                    input.der.size() == 65) &&
                   !keys::readDerKey(input.der, key, form, error)) {
            // Raw values as Korvex's other fields hold them: d (or an
            // Ed25519 seed), or a public key.
            error.clear();
            // Clears whatever the failed DER attempt left behind before the raw value is stored.
            key = Key{};
            key.type = rawType;
            // In InputA 32 bytes are a private key for every curve. A raw Ed25519 public key has
            // the same length, so it must be given in InputC with InputA empty.
            if (input.der.size() == 32) {
                key.priv.assign(input.der.begin(), input.der.end());
                key.hasPrivate = true;
                // The public key is optional here. When given, it is set beside the private one so
                // that completeAndCheck can compare them.
                if (!r.hex(Field::InputC, fields::kRawPublicKey, raw))
                    return r.refusal();
                if (!raw.empty()) {
                    if (!rawPublic(r, wb, Field::InputC, fields::kRawPublicKey, u"InputC: ", rawType, raw, key.pub))
                        return readerOutcome(r, wb);
                    key.hasPublic = true;
                }
                inputLine = u"输入: raw private key, " + widenLatin1(keys::keyTypeName(rawType));
            } else {
                // With Ed25519 chosen, 33, 64 or 65 bytes end as a refusal in rawPublic, which
                // takes 32 bytes only.
                if (!rawPublic(r, wb, Field::InputA, fields::kAnyKey, u"", rawType, input.der, key.pub))
                    return readerOutcome(r, wb);
                key.hasPublic = true;
                inputLine = u"输入: raw public key, " + widenLatin1(keys::keyTypeName(rawType));
            }
            ok = true;
        } else {
            ok = keys::readDerKey(input.der, key, form, error);
        }
        if (!ok) {
            return refuse(wb, u"key: " + widenLatin1(error) + u"\r\n");
        }
        // The raw branches have already set their line, so it is empty only for a key the codec
        // read, and only then does `form` describe the input.
        if (inputLine.empty()) {
            inputLine = u"输入: " + widenLatin1(keys::keyFormName(form)) +
                        (key.hasPrivate ? u" private key, " : u" public key, ") +
                        widenLatin1(keys::sourceName(input.source));
            if (!input.label.empty())
                inputLine += u" \"" + widenLatin1(input.label) + u"\"";
        }
    }

    // All ways in meet here. A missing public key is worked out from the private one, and
    // `checked` tells whether a given pair was compared, which chooses the message below. The
    // output after this relies on key.pub or the RSA parts being filled.
    bool checked = false;
    if (!keys::completeAndCheck(key, checked, error)) {
        return refuse(wb, u"key: " + widenLatin1(error) + u"\r\n");
    }

    platform::SecretText o(inputLine.begin(), inputLine.end());
    o += u"\r\n";
    o += u"类型: " + widenLatin1(keys::keyTypeName(key.type));
    if (!keys::curveOid(key.type).empty())
        o += u", curve " + widenLatin1(keys::curveOid(key.type));
    o += u"\r\n";
    if (key.hasPrivate)
        o += checked ? u"私钥和公钥匹配 (private key matches public key)\r\n" : u"公钥由私钥算出\r\n";

    if (key.type == KeyType::Rsa) {
        const keys::RsaParts& rsa = key.rsa;
        std::size_t bits = rsa.n.size() * 8;
        // Takes one bit off for each leading zero bit of the first byte. With 129 bytes and n[0] =
        // 01 the count starts at 1032 and drops by 7 to 1025. This needs n without leading zero
        // bytes, as a zero first byte never shifts a high bit into place. An empty n gives 0.
        for (std::uint8_t top = rsa.n.empty() ? 0x80 : rsa.n[0]; bits > 0 && (top & 0x80) == 0;
             top = static_cast<std::uint8_t>(top << 1))
            --bits;
        o += formatAscii("RSA %zu bits\r\n", bits);
        line(o, u"n = ", rsa.n);
        line(o, u"e = ", rsa.e);
        if (key.hasPrivate) {
            line(o, u"d = ", rsa.d);
            line(o, u"p = ", rsa.p);
            line(o, u"q = ", rsa.q);
            line(o, u"dP = ", rsa.dp);
            line(o, u"dQ = ", rsa.dq);
            line(o, u"qInv = ", rsa.qinv);
            // Both private encodings are held in SecretBytes while they are printed. The public
            // encodings follow outside this block, as they are written for either kind of key.
            const platform::SecretBytes p1 = keys::writePkcs1Private(key), p8 = keys::writePkcs8(key);
            pemBlock(o, u"PKCS#1 RSA PRIVATE KEY DER = ", "RSA PRIVATE KEY", p1);
            pemBlock(o, u"PKCS#8 PRIVATE KEY DER = ", "PRIVATE KEY", p8);
        }
        pemBlock(o, u"PKCS#1 RSA PUBLIC KEY DER = ", "RSA PUBLIC KEY", keys::writePkcs1Public(key));
        pemBlock(o, u"SPKI PUBLIC KEY DER = ", "PUBLIC KEY", keys::writeSpki(key));
    } else {
        if (key.hasPrivate)
            line(o, key.type == KeyType::Ed25519 ? u"私钥 seed = " : u"私钥 d = ", key.priv);
        if (key.type == KeyType::Ed25519) {
            line(o, u"公钥 = ", key.pub);
        } else {
            const Bytes x(key.pub.begin() + 1, key.pub.begin() + 33), y(key.pub.begin() + 33, key.pub.end());
            line(o, u"公钥 x = ", x);
            line(o, u"公钥 y = ", y);
            line(o, u"公钥 x||y = ", Bytes(key.pub.begin() + 1, key.pub.end()));
            line(o, u"公钥 04||x||y = ", key.pub);
            line(o, u"公钥压缩 = ", keys::ecCompress(key.pub));
        }
        if (key.hasPrivate) {
            // SEC1 is a format for EC keys only, so an Ed25519 private key is written as PKCS#8
            // alone.
            if (key.type != KeyType::Ed25519) {
                pemBlock(o, u"SEC1 EC PRIVATE KEY DER = ", "EC PRIVATE KEY", keys::writeSec1(key));
            }
            pemBlock(o, u"PKCS#8 PRIVATE KEY DER = ", "PRIVATE KEY", keys::writePkcs8(key));
        }
        pemBlock(o, u"SPKI PUBLIC KEY DER = ", "PUBLIC KEY", keys::writeSpki(key));
    }
    // The text is handed over in one piece at the end, so a refusal on the way leaves no
    // half-written result.
    wb.appendResult(o);
    return Outcome::Ok;
}

}  // namespace korvex
