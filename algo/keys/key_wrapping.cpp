// The wrappings a key travels in: PKCS #8 "PRIVATE KEY" (RFC 5958) and
// SubjectPublicKeyInfo "PUBLIC KEY" (RFC 5280 4.1.2.7), the
// AlgorithmIdentifier that names the key inside them (RFC 5480 for EC,
// RFC 8410 for Ed25519, RFC 8017 A.1 for RSA, GM/T 0009 / GB/T 35276 for SM2
// as id-ecPublicKey on the curve 1.2.156.10197.1.301), and the reading of a
// DER key whose form is told by its shape or its PEM label.
#include "algo/asn1/oid_names.h"
#include "algo/keys/key_codec.h"
#include "algo/keys/key_codec_internal.h"

namespace korvex::keys {
namespace detail {
namespace {

// A key is a handful of elements a few levels deep (an RSA PKCS#8 has 12,
// three deep); the limits leave room for attributes and refuse a flood of
// elements before it is built into a tree.
constexpr int kKeyMaxDepth = 16;
// Both limits hold for one parse call: the key wrapped inside a PKCS#8 or SubjectPublicKeyInfo is
// parsed by a Reader of its own and gets a fresh allowance.
constexpr std::size_t kKeyMaxElements = 256;

}  // namespace

// The OID for a message: dotted with its name, or its length where it is
// too long to be shown as text.
std::string oidLabel(Span contents)
{
    if (!asn1::oidShownAsText(contents))
        return "(OID of " + std::to_string(contents.size()) + " bytes)";
    const std::string dotted = asn1::oidToText(contents);
    // The name is looked up by the dotted text; an OID without a known name is shown by its
    // numbers alone.
    const std::string_view name = asn1::oidName(dotted);
    return name.empty() ? dotted : dotted + " (" + std::string(name) + ")";
}

// Builds the element tree of der_ into `root`. The other readers turn a Node back into bytes
// through body(), which looks into der_, so a Node may only be used with the Reader that parsed
// it, and der_ must outlive both.
bool Reader::parse(Node& root)
{
    asn1::DerError e;
    const asn1::DerLimits limits{.maxDepth = kKeyMaxDepth,
                                 .openEncapsulated = false,
                                 .maxElements = kKeyMaxElements,
                                 .refuseBeyondMaxElements = true};
    if (!asn1::parseDer(der_, root, e, limits))
        return fail("DER error at offset " + std::to_string(e.offset) + ": " +
                    std::string(asn1::derFaultText(e.fault)));
    return true;
}

// Puts the magnitude of an INTEGER in `out`. A wrong tag and a value integerMagnitude refuses give
// the same message, so callers just pass the false on.
bool Reader::unsignedInt(const Node& n, Bytes& out)
{
    if (!n.isUniversal(asn1::tag::Integer) || !asn1::integerMagnitude(body(n), out))
        return fail("expected a non-negative INTEGER at offset " + std::to_string(n.offset));
    return true;
}
bool Reader::smallInt(const Node& n, unsigned& value)
{
    Bytes m;
    if (!unsignedInt(n, m))
        return false;
    // Two bytes at most keep the value within 65535, so the shifts below cannot overflow. The
    // bytes 01 02 give 1 << 8 | 2 = 258; the callers then compare the value with the versions they
    // accept.
    if (m.size() > 2)
        return fail("version number too large at offset " + std::to_string(n.offset));
    value = 0;
    for (auto b : m)
        value = value << 8 | b;
    return true;
}
// Maps an AlgorithmIdentifier to a KeyType for pkcs8 and spki. For EC the first OID says only that
// it is an EC key and the second one names the curve; the other algorithms are settled by the
// first OID alone. `type` is to be used only after true.
bool Reader::algorithm(const Node& alg, KeyType& type)
{
    if (!alg.isUniversal(asn1::tag::Sequence) || alg.children.empty() ||
        !alg.children[0].isUniversal(asn1::tag::ObjectIdentifier))
        return fail("expected an AlgorithmIdentifier at offset " + std::to_string(alg.offset));
    const Span o = body(alg.children[0]);
    if (asn1::oidIs(o, asn1::oid::EcPublicKey)) {
        if (alg.children.size() != 2 || !alg.children[1].isUniversal(asn1::tag::ObjectIdentifier))
            return fail("EC key without a named curve (explicit parameters are not read)");
        const Span curve = body(alg.children[1]);
        type = typeOfCurveOid(curve);
        if (type == KeyType::None)
            return fail("EC curve " + oidLabel(curve) + " not supported (SM2, P-256 and P-384 are)");
        return true;
    }
    // Here the SM2 curve's OID stands in the algorithm's own place instead of behind
    // id-ecPublicKey. It names the type at once; algorithmId writes such a key back in the
    // id-ecPublicKey form.
    if (asn1::oidIs(o, asn1::oid::Sm2Curve)) {
        type = KeyType::Sm2;
        return true;
    }
    if (asn1::oidIs(o, asn1::oid::Ed25519)) {
        if (alg.children.size() != 1)
            return fail("Ed25519 AlgorithmIdentifier must have no parameters (RFC 8410)");
        type = KeyType::Ed25519;
        return true;
    }
    if (asn1::oidIs(o, asn1::oid::RsaEncryption)) {
        type = KeyType::Rsa;
        return true;
    }
    return fail("key algorithm " + oidLabel(o) + " not supported (SM2, P-256, Ed25519, RSA are)");
}

// The first content byte of a BIT STRING counts the unused bits at its end, and keys are whole
// bytes, so it must be 0. It is cut off: a 65-byte point is stored as 66 content bytes. `out` is a
// view into the Reader's DER, not a copy.
bool Reader::bitString(const Node& n, Span& out)
{
    const Span b = body(n);
    if (!n.isUniversal(asn1::tag::BitString) || b.empty() || b[0] != 0)
        return fail("expected a BIT STRING at offset " + std::to_string(n.offset));
    out = b.subspan(1);
    return true;
}

// Unwraps in two stages: the outer SEQUENCE gives the version and the key type, then the OCTET
// STRING is parsed as DER of its own and handed to the reader for that type. `key` may be partly
// filled when this returns false.
bool Reader::pkcs8(const Node& root, Key& key)
{
    const auto& c = root.children;
    unsigned version = 0;
    if (c.size() < 3 || !smallInt(c[0], version))
        return false;
    if (version > 1)
        return fail("PKCS#8 version must be 0 or 1");
    KeyType type = KeyType::None;
    if (!algorithm(c[1], type))
        return false;
    if (!c[2].isUniversal(asn1::tag::OctetString))
        return fail("expected the privateKey OCTET STRING at offset " + std::to_string(c[2].offset));
    // The private key's encoding is copied into the wiping type, and `inner` has to stay alive
    // while `sub` and `in` are used, since both refer to its bytes.
    const platform::SecretBytes inner(body(c[2]).begin(), body(c[2]).end());
    Node in;
    Reader sub(inner, error_);
    // `sub` writes to the same error string, so its message is prefixed here. Offsets in that
    // message count from the start of the inner DER, not of the whole file.
    if (!sub.parse(in))
        return fail("inside the PKCS#8 privateKey: " + error_);
    bool ok = false;
    if (type == KeyType::Ed25519) {
        // CurvePrivateKey ::= OCTET STRING (the 32-byte seed).
        if (!in.isUniversal(asn1::tag::OctetString) || in.length != kEdSize)
            return fail("Ed25519 private key must be a 32-byte OCTET STRING");
        key.type = type;
        const Span seed = sub.body(in);
        key.priv.assign(seed.begin(), seed.end());
        key.hasPrivate = true;
        ok = true;
    } else if (!in.isUniversal(asn1::tag::Sequence)) {
        return fail("PKCS#8 privateKey does not hold a SEQUENCE");
    } else if (type == KeyType::Rsa) {
        ok = sub.pkcs1Private(in, key);
    } else {
        // The SEC 1 structure may leave out its curve inside PKCS#8, so the type found in the
        // AlgorithmIdentifier is passed along.
        ok = sub.sec1(in, type, key);
    }
    if (!ok)
        return false;
    // OneAsymmetricKey (v1) may carry [1] publicKey.
    for (std::size_t i = 3; i < c.size(); ++i) {
        // The [1] tag replaces the BIT STRING tag, so bitString() would refuse this element and
        // its layout is checked by hand: one zero byte for the unused bits, then the 32-byte key,
        // 33 in all. For other key types, and for other tags such as attributes, the element is
        // passed over.
        if (c[i].isContext(1) && !c[i].constructed && key.type == KeyType::Ed25519) {
            const Span b = body(c[i]);
            if (b.size() != kEdSize + 1 || b[0] != 0)
                return fail("Ed25519 public key must be 32 bytes");
            key.pub.assign(b.begin() + 1, b.end());
            key.hasPublic = true;
        }
    }
    return true;
}

// Reads the public wrapper. RSA keys need a second parse, because their bit string holds a DER
// SEQUENCE of n and e; Ed25519 and EC keys are the raw bytes of the bit string.
bool Reader::spki(const Node& root, Key& key)
{
    const auto& c = root.children;
    if (c.size() != 2)
        return fail("SubjectPublicKeyInfo must be SEQUENCE { algorithm, subjectPublicKey }");
    KeyType type = KeyType::None;
    if (!algorithm(c[0], type))
        return false;
    Span bits;
    if (!bitString(c[1], bits))
        return false;
    key.type = type;
    if (type == KeyType::Rsa) {
        Bytes inner(bits.begin(), bits.end());
        Node in;
        Reader sub(inner, error_);
        if (!sub.parse(in))
            return fail("inside the RSA subjectPublicKey: " + error_);
        if (!in.isUniversal(asn1::tag::Sequence))
            return fail("RSA subjectPublicKey does not hold a SEQUENCE");
        // pkcs1Public sets hasPublic itself, so the RSA path returns here and does not reach the
        // end of the function.
        return sub.pkcs1Public(in, key);
    }
    if (type == KeyType::Ed25519) {
        if (bits.size() != kEdSize)
            return fail("Ed25519 public key must be 32 bytes");
        key.pub.assign(bits.begin(), bits.end());
    } else if (!ecPoint(type, bits, key.pub)) {
        return false;
    }
    key.hasPublic = true;
    return true;
}

// The counterpart of Reader::algorithm for the writers. The parameters differ by type: the curve
// OID for EC, none at all for Ed25519, which algorithm() insists on when reading, and an explicit
// NULL for RSA. KeyType::None gives empty bytes.
Bytes algorithmId(const Key& key)
{
    switch (key.type) {
    case KeyType::Sm2:
    case KeyType::P256:
    case KeyType::P384:
        return asn1::derSequence({asn1::derOid(asn1::oid::EcPublicKey), ecOid(key.type)});
    case KeyType::Ed25519:
        return asn1::derSequence({asn1::derOid(asn1::oid::Ed25519)});
    case KeyType::Rsa:
        return asn1::derSequence({asn1::derOid(asn1::oid::RsaEncryption), asn1::derNull()});
    case KeyType::None:
        break;
    }
    return {};
}

// DER that holds a private key: the wiping type takes over its block, so
// no copy is made and none is left behind.
platform::SecretBytes secretOf(Bytes&& der)
{
    return platform::SecretBytes(std::move(der));
}

}  // namespace detail

using namespace detail;

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a KeyType is added.
std::string_view keyTypeName(KeyType type)
{
    switch (type) {
    case KeyType::Sm2:
        return "SM2";
    case KeyType::P256:
        return "P-256";
    case KeyType::P384:
        return "P-384";
    case KeyType::Ed25519:
        return "Ed25519";
    case KeyType::Rsa:
        return "RSA";
    case KeyType::None:
        break;
    }
    return "none";
}

std::string_view keyFormName(KeyForm form)
{
    switch (form) {
    case KeyForm::Pkcs8:
        return "PKCS#8";
    case KeyForm::Spki:
        return "SubjectPublicKeyInfo";
    case KeyForm::Sec1:
        return "SEC1";
    // Both PKCS#1 forms share one name, so the text does not tell a private key from a public one.
    case KeyForm::Pkcs1Private:
    case KeyForm::Pkcs1Public:
        return "PKCS#1";
    }
    return "";
}

// The match is exact, case included: "ENCRYPTED PRIVATE KEY" returns false. `form` is left as it
// was in that case.
bool formOfPemLabel(std::string_view label, KeyForm& form)
{
    if (label == "PRIVATE KEY")
        form = KeyForm::Pkcs8;
    else if (label == "PUBLIC KEY")
        form = KeyForm::Spki;
    else if (label == "EC PRIVATE KEY" || label == "SM2 PRIVATE KEY")
        form = KeyForm::Sec1;
    else if (label == "RSA PRIVATE KEY")
        form = KeyForm::Pkcs1Private;
    else if (label == "RSA PUBLIC KEY")
        form = KeyForm::Pkcs1Public;
    else
        return false;
    return true;
}

bool readDerKeyAs(KeyForm form, std::span<const std::uint8_t> der, Key& key, std::string& error)
{
    // The readers below set flags and fields but do not clear them, so the key starts empty;
    // otherwise parts of an earlier key could mix with this one.
    key = Key{};
    error.clear();
    Reader r(der, error);
    Node root;
    if (!r.parse(root))
        return false;
    if (!root.isUniversal(asn1::tag::Sequence))
        return r.fail("a key starts with a SEQUENCE");
    switch (form) {
    case KeyForm::Pkcs8:
        return r.pkcs8(root, key);
    case KeyForm::Spki:
        return r.spki(root, key);
    case KeyForm::Sec1:
        // A standalone SEC 1 key has no AlgorithmIdentifier around it, so there is no curve to
        // pass and None is given.
        return r.sec1(root, KeyType::None, key);
    case KeyForm::Pkcs1Private:
        return r.pkcs1Private(root, key);
    case KeyForm::Pkcs1Public:
        return r.pkcs1Public(root, key);
    }
    return false;
}

// Tells the form by the tags of the root's first children, then has readDerKeyAs parse the input
// again in full. The shapes exclude each other: after a leading INTEGER, a SEQUENCE means PKCS#8,
// an OCTET STRING SEC 1 and another INTEGER PKCS#1, while a leading SEQUENCE means
// SubjectPublicKeyInfo. `form` may be set even though the read then fails.
bool readDerKey(std::span<const std::uint8_t> der, Key& key, KeyForm& form, std::string& error)
{
    key = Key{};
    error.clear();
    Reader r(der, error);
    Node root;
    if (!r.parse(root))
        return false;
    const auto& c = root.children;
    // The bounds check makes a missing child a plain mismatch, so short SEQUENCEs can be tested
    // without a size check first.
    const auto is = [&c](std::size_t i, std::uint32_t t) { return i < c.size() && c[i].isUniversal(t); };
    if (!root.isUniversal(asn1::tag::Sequence))
        // NOLINTNEXTLINE(bugprone-branch-clone): what is no SEQUENCE goes to the same reader, which refuses it
        form = KeyForm::Spki;  // reported below as not a key
    else if (is(0, asn1::tag::Integer) && is(1, asn1::tag::Sequence) && is(2, asn1::tag::OctetString))
        form = KeyForm::Pkcs8;
    else if (is(0, asn1::tag::Integer) && is(1, asn1::tag::OctetString))
        form = KeyForm::Sec1;
    else if (c.size() == 9 && is(0, asn1::tag::Integer) && is(8, asn1::tag::Integer))
        form = KeyForm::Pkcs1Private;
    else if (c.size() == 2 && is(0, asn1::tag::Integer) && is(1, asn1::tag::Integer))
        form = KeyForm::Pkcs1Public;
    else if (c.size() == 2 && is(0, asn1::tag::Sequence) && is(1, asn1::tag::BitString))
        form = KeyForm::Spki;
    else
        return r.fail("not a key in PKCS#8, SubjectPublicKeyInfo, SEC1 or PKCS#1 form");
    if (!root.isUniversal(asn1::tag::Sequence))
        return r.fail("not a key in PKCS#8, SubjectPublicKeyInfo, SEC1 or PKCS#1 form");
    return readDerKeyAs(form, der, key, error);
}

// Encodes the private key in the form its type calls for and wraps it with version 0 and the
// AlgorithmIdentifier. An Ed25519 seed ends up in two OCTET STRINGs: 32 bytes become 34 with the
// inner header and 36 with the outer one. Without a private half, or for an unknown type, the
// result is empty, which callers must check.
platform::SecretBytes writePkcs8(const Key& key)
{
    if (!key.hasPrivate)
        return {};
    platform::SecretBytes inner;
    if (isEc(key.type))
        inner = sec1Der(key, false);
    else if (key.type == KeyType::Ed25519)
        inner = secretOf(asn1::derOctetString(key.priv));
    else if (key.type == KeyType::Rsa)
        inner = writePkcs1Private(key);
    else
        return {};
    return secretOf(
        asn1::derSequence({asn1::derSmallInteger(0), algorithmId(key), secretOf(asn1::derOctetString(inner))}));
}

// Writes only a public half that is already there: a key holding just its private part gives an
// empty result until completeAndCheck has filled in the rest. RSA wraps its PKCS#1 encoding; the
// other types put `pub` into the bit string as it is.
std::vector<std::uint8_t> writeSpki(const Key& key)
{
    if (!key.hasPublic)
        return {};
    const Bytes bits = key.type == KeyType::Rsa ? writePkcs1Public(key) : key.pub;
    return asn1::derSequence({algorithmId(key), asn1::derBitString(bits)});
}

}  // namespace korvex::keys
