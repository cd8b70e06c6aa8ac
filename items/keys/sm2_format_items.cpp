// "SM2格式转换": SM2 values between the raw form Korvex's SM2 items use and
// the encodings of GM/T 0009-2012 (GB/T 35276-2017): the signature
// SEQUENCE { r, s }, the ciphertext SEQUENCE { x, y, hash, ciphertext }, and
// the public key as a point (uncompressed or compressed, SEC 1 2.3.3) or a
// SubjectPublicKeyInfo.
#include <string>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "items/keys/key_field_readers.h"
#include "items/keys/keys_fields.h"
#include "items/keys/keys_items.h"
#include "platform/codepage.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;
using asn1::Node;

// The length in bytes of r, s, x, y and the hash C3. The lengths tested below follow from it: 64
// for r||s or x||y, 65 with a leading 04, 33 for a compressed point.
constexpr std::size_t kValue = 32;

std::u16string hexLine(std::u16string_view label, Span value)
{
    return std::u16string(label) + hexRun(value.data(), value.size(), "%02x") + u"\r\n";
}

// Copies the parts into a new buffer in list order. The spans are read only during the call, so a
// temporary such as Bytes{0x04} may be passed directly.
Bytes concat(std::initializer_list<Span> parts)
{
    Bytes out;
    for (const Span p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A DER SEQUENCE whose children are exactly the given universal tags.
bool derShape(Span der, Node& root, std::initializer_list<std::uint32_t> tags)
{
    asn1::DerError e;
    // Raw data can also begin with 0x30, so the first byte alone proves nothing; the parse, the
    // number of children and their tags must agree too. Callers read root only after a true
    // result.
    if (der.empty() || der[0] != 0x30 || !asn1::parseDer(der, root, e, {.openEncapsulated = false}) ||
        root.children.size() != tags.size())
        return false;
    // The child count was compared with the tag count above, so children[i++] stays in range.
    std::size_t i = 0;
    for (const std::uint32_t t : tags)
        if (!root.children[i++].isUniversal(t))
            return false;
    return true;
}

// An INTEGER's value as 32 bytes; false when negative or too long.
bool integer32(Span der, const Node& n, Bytes& out)
{
    Bytes m;
    // The length test must come before the padding below, where kValue - m.size() would wrap round
    // for a longer magnitude.
    if (!asn1::integerMagnitude(asn1::contents(der, n), m) || m.size() > kValue)
        return false;
    // DER writes an INTEGER without needless leading zeros, so a small value arrives short. A
    // magnitude of 31 bytes gets one 00 in front, which restores the fixed width that the raw
    // forms and the hex fields need.
    out.assign(kValue - m.size(), 0);
    out.insert(out.end(), m.begin(), m.end());
    return true;
}

bool readData(FieldReader& r, Workbench& wb, keys::DerInput& input)
{
    return readDerField(r, wb, Field::InputA, fields::kSm2FormatInput, input, FileLine::Bare);
}

// The data refused for its length: what the kind takes, the bytes given.
Outcome refuseLength(FieldReader& r, std::u16string_view takes, std::size_t bytes)
{
    return r.refuse(Field::InputA, fields::kSm2FormatInput, takes, formatAscii("%zu bytes", bytes));
}

// Brings either input form to r and s of 32 bytes each, checks their range, then reports both
// forms whichever one came in.
Outcome signature(Workbench& wb, FieldReader& reader)
{
    keys::DerInput input;
    if (!readData(reader, wb, input))
        return readerOutcome(reader, wb);
    const Bytes& in = input.der;
    Bytes r, s;
    Node root;
    const char* from = "r||s";
    // The DER shape is tried before the length. Two INTEGERs of 29 bytes make a SEQUENCE of 2 + 31
    // + 31 = 64 bytes, the length of r||s, and such data is read as DER.
    if (derShape(in, root, {asn1::tag::Integer, asn1::tag::Integer})) {
        // Once the shape has matched, a bad integer is refused here and the data is not tried
        // again as r||s.
        if (!integer32(in, root.children[0], r) || !integer32(in, root.children[1], s)) {
            return refuse(wb, u"DER signature: r or s is negative or longer than 32 bytes\r\n");
        }
        from = "DER";
    } else if (in.size() == 2 * kValue) {
        r.assign(in.begin(), in.begin() + kValue);
        s.assign(in.begin() + kValue, in.end());
    } else {
        return refuseLength(reader, u"r||s (64 bytes) or DER SEQUENCE {r, s}", in.size());
    }
    // The range test for private keys serves here for r and later for s, as the bounds in the
    // messages are the same. A zero, which integer32 lets through as 32 zero bytes, is stopped by
    // it.
    if (!keys::ecPrivateInRange(keys::KeyType::Sm2, r)) {
        return refuse(wb, u"r out of range [1, n-1]\r\n");
    }
    if (!keys::ecPrivateInRange(keys::KeyType::Sm2, s)) {
        return refuse(wb, u"s out of range [1, n-1]\r\n");
    }
    const Bytes der = asn1::derSequence({asn1::derUnsignedInteger(r), asn1::derUnsignedInteger(s)});
    wb.appendResult(u"SM2签名，输入为" + widenLatin1(from) + u"\r\n" + hexLine(u"r = ", r) + hexLine(u"s = ", s) +
                    hexLine(u"r||s = ", concat({r, s})) + hexLine(u"DER = ", der) +
                    u"r放入inputG，s放入inputH，可直接用SM2验证签名\r\n");
    // The fields are set after both range checks, so inputG and inputH receive a pair that has
    // passed them, at full width with leading zeros.
    wb.setField(Field::InputG, hexRun(r.data(), r.size(), "%02x"));
    wb.setField(Field::InputH, hexRun(s.data(), s.size(), "%02x"));
    return Outcome::Ok;
}

// C1C3C2 or C1C2C3 in any case, with '|' or blanks between the parts.
std::optional<std::size_t> orderAlias(std::u16string_view typed)
{
    // "c1 | c3 | c2" becomes "C1C3C2" before it is matched against the choices.
    const std::u16string t = toUpperAscii(removeAll(typed, {u" ", u"|"}));
    return matchChoice(fields::kSm2CiphertextOrder, t);
}

// The order is read before the data and must be valid even for DER input, although the SEQUENCE
// has a fixed order of its own and the choice then has no effect on the split.
Outcome ciphertext(Workbench& wb, FieldReader& r)
{
    const std::optional<std::size_t> order = readChoice(r, wb, Field::InputE, fields::kSm2CiphertextOrder, orderAlias);
    if (!order)
        return r.refusal();
    // Choice 1 is C1C2C3, so this depends on the order of entries in kSm2CiphertextOrder.
    const bool c1c2c3 = *order == 1;
    keys::DerInput input;
    if (!readData(r, wb, input))
        return readerOutcome(r, wb);
    const Bytes& in = input.der;
    Bytes x, y, c3, c2;
    Node root;
    std::u16string from;
    if (derShape(in, root, {asn1::tag::Integer, asn1::tag::Integer, asn1::tag::OctetString, asn1::tag::OctetString})) {
        if (!integer32(in, root.children[0], x) || !integer32(in, root.children[1], y)) {
            return refuse(wb, u"GM/T 0009 ciphertext: x or y is negative or longer than 32 bytes\r\n");
        }
        // Both spans point into input.der and are copied into c3 and c2 below.
        const Span hash = asn1::contents(in, root.children[2]), body = asn1::contents(in, root.children[3]);
        // The hash is an OCTET STRING, not a number, so a short one cannot be padded as x and y
        // are; its length must be exact.
        if (hash.size() != kValue) {
            return refuse(wb, formatAscii("GM/T 0009 ciphertext: hash must be 32 bytes, got %zu\r\n", hash.size()));
        }
        c3.assign(hash.begin(), hash.end());
        c2.assign(body.begin(), body.end());
        from = u"GM/T 0009 DER";
    } else {
        // Raw: C1 with or without its 04; the one that is a point of the
        // curve tells which.
        const auto onCurve = [&in](std::size_t at) {
            // Keeps the iterators below inside the data. Input too short for a point counts as not
            // on the curve, so the caller needs no length test of its own.
            if (in.size() < at + 2 * kValue)
                return false;
            Bytes p{0x04};
            p.insert(p.end(), in.begin() + static_cast<std::ptrdiff_t>(at),
                     in.begin() + static_cast<std::ptrdiff_t>(at + 2 * kValue));
            return keys::ecPointOnCurve(keys::KeyType::Sm2, p);
        };
        std::size_t at = 0;
        // An x without the prefix may itself begin with 04, so that byte is taken as a prefix only
        // if the 64 bytes after it form a point. Otherwise the point is tried from offset 0.
        if (!in.empty() && in[0] == 0x04 && onCurve(1))
            at = 1;
        else if (!onCurve(0)) {
            return refuse(wb, u"C1 is not a point of the SM2 curve (with or without 04)\r\n");
        }
        // The minimum is 64 + 32 + 1 = 97 bytes, or 98 with the 04. This also keeps the
        // subtraction for c2Length from wrapping.
        if (in.size() < at + 3 * kValue + 1) {
            return refuseLength(r, u"C1, C3 and at least one byte of C2", in.size());
        }
        const auto b = in.begin() + static_cast<std::ptrdiff_t>(at);
        x.assign(b, b + kValue);
        y.assign(b + kValue, b + 2 * kValue);
        const auto rest = b + 2 * kValue;
        // C2 is what remains after C1 and C3: 100 bytes without 04 leave 36 after C1, so C2 has 4.
        const std::size_t c2Length = static_cast<std::size_t>(in.end() - rest) - kValue;
        // The split is not checked against the data, so the chosen order alone decides which bytes
        // become the hash.
        if (c1c2c3) {
            c2.assign(rest, rest + static_cast<std::ptrdiff_t>(c2Length));
            c3.assign(rest + static_cast<std::ptrdiff_t>(c2Length), in.end());
        } else {
            c3.assign(rest, rest + kValue);
            c2.assign(rest + kValue, in.end());
        }
        from = std::u16string(c1c2c3 ? u"C1C2C3" : u"C1C3C2") + (at == 1 ? u"，C1带04" : u"，C1不带04");
    }
    Bytes c1{0x04};
    c1.insert(c1.end(), x.begin(), x.end());
    c1.insert(c1.end(), y.begin(), y.end());
    // For DER input this is the first curve check; raw input has already passed one in onCurve.
    if (!keys::ecPointOnCurve(keys::KeyType::Sm2, c1)) {
        return refuse(wb, u"C1 is not a point of the SM2 curve\r\n");
    }
    // A view of c1 without its 04, so c1 must stay unchanged while xy is in use.
    const Span xy = Span(c1).subspan(1);
    const Bytes der = asn1::derSequence(
        {asn1::derUnsignedInteger(x), asn1::derUnsignedInteger(y), asn1::derOctetString(c3), asn1::derOctetString(c2)});
    const Bytes korvexForm = concat({xy, c3, c2});
    wb.appendResult(u"SM2密文，输入为" + from + formatAscii("，C2 %zu bytes\r\n", c2.size()) + hexLine(u"C1 x = ", x) +
                    hexLine(u"C1 y = ", y) + hexLine(u"C3 = ", c3) + hexLine(u"C2 = ", c2) +
                    hexLine(u"C1C3C2 = ", concat({c1, c3, c2})) + hexLine(u"C1C2C3 = ", concat({c1, c2, c3})) +
                    hexLine(u"C1C3C2 (C1不带04) = ", korvexForm) +
                    hexLine(u"C1C2C3 (C1不带04) = ", concat({xy, c2, c3})) + hexLine(u"GM/T 0009 DER = ", der) +
                    u"C1C3C2 (C1不带04)放入inputG，可直接用SM2_Decrypt\r\n");
    // The field gets C1C3C2 without 04 whatever the order or form of the input.
    wb.setField(Field::InputG, hexRun(korvexForm.data(), korvexForm.size(), "%02x"));
    return Outcome::Ok;
}

// Length and first byte pick the form, and what matches none of the raw forms goes to the SPKI
// reader. A 64-byte input is x||y whatever its first byte. The branches all leave the point in pub
// for the shared curve check.
Outcome publicKey(Workbench& wb, FieldReader& r)
{
    keys::DerInput input;
    if (!readData(r, wb, input))
        return readerOutcome(r, wb);
    const Bytes& in = input.der;
    Bytes pub;
    std::u16string from;
    if (in.size() == 2 * kValue) {
        pub = concat({Bytes{0x04}, in});
        from = u"x||y";
    } else if (in.size() == 2 * kValue + 1 && in[0] == 0x04) {
        pub = in;
        from = u"04||x||y";
    } else if (in.size() == kValue + 1 && (in[0] == 0x02 || in[0] == 0x03)) {
        // The prefix gives the parity of y, 02 for even and 03 for odd. Not every x has a matching
        // y on the curve, so this can fail on data of the right length.
        if (!keys::ecDecompress(keys::KeyType::Sm2, in, pub)) {
            return refuse(wb, u"compressed public key is not a point of the SM2 curve\r\n");
        }
        from = u"compressed";
    } else {
        keys::Key key;
        std::string error;
        if (!keys::readDerKeyAs(keys::KeyForm::Spki, in, key, error)) {
            return r.refuse(Field::InputA, fields::kSm2FormatInput, u"x||y, 04||x||y, 02/03||x or SPKI",
                            formatAscii("%zu bytes (", in.size()) + widenLatin1(error) + u")");
        }
        // An SPKI can carry keys of other algorithms, so the type is checked before pub is treated
        // as an SM2 point.
        if (key.type != keys::KeyType::Sm2) {
            return refuse(wb, u"SPKI holds a " + widenLatin1(keys::keyTypeName(key.type)) + u" key, not SM2\r\n");
        }
        pub = key.pub;
        from = u"SPKI";
    }
    if (!keys::ecPointOnCurve(keys::KeyType::Sm2, pub)) {
        return refuse(wb, u"public point is not on the SM2 curve\r\n");
    }
    // The SPKI is written anew from the point, so raw and compressed input yield one too.
    keys::Key key;
    key.type = keys::KeyType::Sm2;
    key.hasPublic = true;
    key.pub = pub;
    const Bytes spki = keys::writeSpki(key);
    // Past the 04, x takes bytes 1 to 32 and y starts at byte 33. Both are views into pub.
    const Span x = Span(pub).subspan(1, kValue), y = Span(pub).subspan(1 + kValue);
    wb.appendResult(u"SM2公钥，输入为" + from + u"\r\n" + hexLine(u"x = ", x) + hexLine(u"y = ", y) +
                    hexLine(u"04||x||y = ", pub) + hexLine(u"压缩 = ", keys::ecCompress(pub)) +
                    hexLine(u"SPKI DER = ", spki) + widenLatin1(asn1::writePem("PUBLIC KEY", spki, "\r\n")) +
                    u"x放入inputC，y放入inputD，可直接用SM2验证签名和SM2_Encrypt\r\n");
    wb.setField(Field::InputC, hexRun(x.data(), x.size(), "%02x"));
    wb.setField(Field::InputD, hexRun(y.data(), y.size(), "%02x"));
    return Outcome::Ok;
}

}  // namespace

// Picks the conversion by the index of the choice in kSm2FormatKind: 0 signature, 1 ciphertext,
// otherwise public key. The same reader is handed on, so refusals of the kind and of the data go
// through one object.
Outcome calcSm2Format(Workbench& wb)
{
    FieldReader r(wb);
    const std::optional<std::size_t> kind = readChoice(r, wb, Field::InputB, fields::kSm2FormatKind);
    if (!kind)
        return r.refusal();
    if (*kind == 0)
        return signature(wb, r);
    if (*kind == 1)
        return ciphertext(wb, r);
    return publicKey(wb, r);
}

}  // namespace korvex
