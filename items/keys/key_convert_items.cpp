// "密钥格式转换": one key in, every form out.
#include <algorithm>
#include <string>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "items/keys/keys_items.h"
#include "platform/codepage.h"
#include "platform/secure_wipe.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using keys::Key;
using keys::KeyType;
using Bytes = std::vector<std::uint8_t>;

bool curveOfText(std::u16string_view text, KeyType& type)
{
    const std::u16string t = toUpperAscii(removeAll(trim(text), {u" ", u"-", u"_"}));
    if (t.empty() || t == u"SM2")
        type = KeyType::Sm2;
    else if (t == u"P256" || t == u"PRIME256V1" || t == u"SECP256R1")
        type = KeyType::P256;
    else if (t == u"ED25519")
        type = KeyType::Ed25519;
    else
        return false;
    return true;
}

// A raw public key: EC x||y, 04||x||y or 02/03||x; Ed25519 its 32 bytes.
bool rawPublic(KeyType type, const Bytes& b, Bytes& pub, std::string& error)
{
    if (type == KeyType::Ed25519) {
        if (b.size() != 32) {
            error = "Ed25519 public key must be 32 bytes";
            return false;
        }
        pub = b;
        return true;
    }
    if (b.size() == 64) {
        pub.assign(1, 0x04);
        pub.insert(pub.end(), b.begin(), b.end());
    } else if (b.size() == 65 && b[0] == 0x04) {
        pub = b;
    } else if (b.size() == 33 && (b[0] == 0x02 || b[0] == 0x03)) {
        if (!keys::ecDecompress(type, b, pub)) {
            error = "compressed public key is not a point of the curve";
            return false;
        }
    } else {
        error = "public key must be x||y (64 bytes), 04||x||y (65) or compressed (33)";
        return false;
    }
    if (!keys::ecPointOnCurve(type, pub)) {
        error = "public point is not on the " + std::string(keys::keyTypeName(type)) + " curve";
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
    KeyType rawType = KeyType::Sm2;
    if (!curveOfText(wb.field(Field::InputB), rawType)) {
        return refuse(wb, u"InputB must be SM2, P-256 or Ed25519\r\n");
    }

    Key key;
    std::u16string inputLine;
    std::string error;
    const std::u16string a = trim(wb.field(Field::InputA));
    platform::SecretBytes raw;
    if (keys::readRsaComponents(a, key, error)) {
        if (!error.empty()) {
            return refuse(wb, widenLatin1(error) + u"\r\n");
        }
        inputLine = key.hasPrivate ? u"输入: RSA components, private key" : u"输入: RSA components, public key";
    } else if (a.empty()) {
        // Only a public key, given raw in InputC.
        if (!keys::parseLooseHex(wb.field(Field::InputC), raw)) {
            return refuse(wb, u"InputA is empty and InputC holds no public key\r\n");
        }
        if (!rawPublic(rawType, raw, key.pub, error)) {
            return refuse(wb, widenLatin1(error) + u"\r\n");
        }
        key.type = rawType;
        key.hasPublic = true;
        inputLine = u"输入: raw public key, " + widenLatin1(keys::keyTypeName(rawType));
    } else {
        keys::DerInput input;
        if (!keys::readDerInput(a, input, error, "InputA")) {
            return refuse(wb, platform::utf8ToUtf16(error) + u"\r\n");
        }
        if (input.encrypted || input.label == "ENCRYPTED PRIVATE KEY") {
            return refuse(wb, u"encrypted private key refused: only unencrypted keys are read\r\n");
        }
        keys::KeyForm form = keys::KeyForm::Pkcs8;
        bool ok = false;
        const bool isPem =
            input.source == keys::DerInput::Source::Pem || input.source == keys::DerInput::Source::FilePem;
        if (isPem) {
            if (!keys::formOfPemLabel(input.label, form)) {
                return refuse(wb, widenLatin1("PEM label " + input.label + " is not a key") + u"\r\n");
            }
            ok = keys::readDerKeyAs(form, input.der, key, error);
        } else if (input.source == keys::DerInput::Source::Hex &&
                   (input.der.size() == 32 || input.der.size() == 33 || input.der.size() == 64 ||
                    input.der.size() == 65) &&
                   !keys::readDerKey(input.der, key, form, error)) {
            // Raw values as Korvex's other fields hold them: d (or an
            // Ed25519 seed), or a public key.
            error.clear();
            key = Key{};
            key.type = rawType;
            if (input.der.size() == 32) {
                key.priv.assign(input.der.begin(), input.der.end());
                key.hasPrivate = true;
                const std::u16string c = trim(wb.field(Field::InputC));
                if (!c.empty()) {
                    if (!keys::parseLooseHex(c, raw) || !rawPublic(rawType, raw, key.pub, error)) {
                        return refuse(wb, u"InputC: " + widenLatin1(error.empty() ? "not a hex public key" : error) +
                                              u"\r\n");
                    }
                    key.hasPublic = true;
                }
                inputLine = u"输入: raw private key, " + widenLatin1(keys::keyTypeName(rawType));
            } else {
                if (!rawPublic(rawType, input.der, key.pub, error)) {
                    return refuse(wb, widenLatin1(error) + u"\r\n");
                }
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
        if (inputLine.empty()) {
            inputLine = u"输入: " + widenLatin1(keys::keyFormName(form)) +
                        (key.hasPrivate ? u" private key, " : u" public key, ") +
                        widenLatin1(keys::sourceName(input.source));
            if (!input.label.empty())
                inputLine += u" \"" + widenLatin1(input.label) + u"\"";
        }
    }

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
        const keys::RsaParts& r = key.rsa;
        std::size_t bits = r.n.size() * 8;
        for (std::uint8_t top = r.n.empty() ? 0x80 : r.n[0]; bits > 0 && (top & 0x80) == 0;
             top = static_cast<std::uint8_t>(top << 1))
            --bits;
        o += formatAscii("RSA %zu bits\r\n", bits);
        line(o, u"n = ", r.n);
        line(o, u"e = ", r.e);
        if (key.hasPrivate) {
            line(o, u"d = ", r.d);
            line(o, u"p = ", r.p);
            line(o, u"q = ", r.q);
            line(o, u"dP = ", r.dp);
            line(o, u"dQ = ", r.dq);
            line(o, u"qInv = ", r.qinv);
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
            if (key.type != KeyType::Ed25519) {
                pemBlock(o, u"SEC1 EC PRIVATE KEY DER = ", "EC PRIVATE KEY", keys::writeSec1(key));
            }
            pemBlock(o, u"PKCS#8 PRIVATE KEY DER = ", "PRIVATE KEY", keys::writePkcs8(key));
        }
        pemBlock(o, u"SPKI PUBLIC KEY DER = ", "PUBLIC KEY", keys::writeSpki(key));
    }
    wb.appendResult(o);
    return Outcome::Ok;
}

}  // namespace korvex
