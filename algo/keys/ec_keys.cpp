// Key encodings: RFC 5958 (PKCS #8), RFC 5280 (SubjectPublicKeyInfo),
// RFC 5915 / SEC 1 v2 C.4 (EC private keys), RFC 5480 (EC public keys),
// RFC 8410 (Ed25519), RFC 8017 A.1 (RSA), GM/T 0009 / GB/T 35276 (SM2 keys
// as id-ecPublicKey on the curve 1.2.156.10197.1.301).
// The primality check of RSA's p and q takes its number of rounds, which
// only the deprecated BN_is_prime_ex does (BN_check_prime always runs 128
// for 4096-bit primes, seconds for one key).
#define OPENSSL_SUPPRESS_DEPRECATED

#include "algo/keys/key_codec.h"

#include <algorithm>
#include <memory>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include "algo/asn1/der.h"
#include "algo/asn1/oid_names.h"
#include "platform/secure_wipe.h"

namespace korvex::keys {
namespace {

using asn1::Node;
using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

constexpr std::size_t kEcSize = 32;
constexpr std::size_t kEdSize = 32;

struct BnFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct CtxFree {
    void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct GroupFree {
    void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct PointFree {
    void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;
using CtxPtr = std::unique_ptr<BN_CTX, CtxFree>;
using GroupPtr = std::unique_ptr<EC_GROUP, GroupFree>;
using PointPtr = std::unique_ptr<EC_POINT, PointFree>;

BnPtr bn(Span bytes)
{
    return BnPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}
BnPtr bnNew()
{
    return BnPtr(BN_new());
}

GroupPtr group(KeyType type)
{
    if (type == KeyType::Sm2)
        return GroupPtr(EC_GROUP_new_by_curve_name(NID_sm2));
    if (type == KeyType::P256)
        return GroupPtr(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    return nullptr;
}

bool isEc(KeyType type)
{
    return type == KeyType::Sm2 || type == KeyType::P256;
}

// A fixed-size big-endian value from an INTEGER's or OCTET STRING's bytes
// with leading zeros dropped or added.
bool fitTo(Span magnitude, std::size_t size, Bytes& out)
{
    std::size_t skip = 0;
    while (skip < magnitude.size() && magnitude[skip] == 0)
        ++skip;
    if (magnitude.size() - skip > size)
        return false;
    out.assign(size - (magnitude.size() - skip), 0);
    out.insert(out.end(), magnitude.begin() + static_cast<std::ptrdiff_t>(skip), magnitude.end());
    return true;
}

// A key is a handful of elements a few levels deep (an RSA PKCS#8 has 12,
// three deep); the limits leave room for attributes and refuse a flood of
// elements before it is built into a tree.
constexpr int kKeyMaxDepth = 16;
constexpr std::size_t kKeyMaxElements = 256;

KeyType typeOfCurveOid(Span contents)
{
    if (asn1::oidIs(contents, asn1::oid::Prime256v1))
        return KeyType::P256;
    if (asn1::oidIs(contents, asn1::oid::Sm2Curve))
        return KeyType::Sm2;
    return KeyType::None;
}

// The OID for a message: dotted with its name, or its length where it is
// too long to be shown as text.
std::string oidLabel(Span contents)
{
    if (!asn1::oidShownAsText(contents))
        return "(OID of " + std::to_string(contents.size()) + " bytes)";
    const std::string dotted = asn1::oidToText(contents);
    const std::string_view name = asn1::oidName(dotted);
    return name.empty() ? dotted : dotted + " (" + std::string(name) + ")";
}

class Reader {
public:
    Reader(Span der, std::string& error) : der_(der), error_(error) {}

    bool parse(Node& root)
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
    bool fail(std::string text)
    {
        error_ = std::move(text);
        return false;
    }
    Span body(const Node& n) const { return asn1::contents(der_, n); }
    bool unsignedInt(const Node& n, Bytes& out)
    {
        if (!n.isUniversal(asn1::tag::Integer) || !asn1::integerMagnitude(body(n), out))
            return fail("expected a non-negative INTEGER at offset " + std::to_string(n.offset));
        return true;
    }
    bool smallInt(const Node& n, unsigned& value)
    {
        Bytes m;
        if (!unsignedInt(n, m))
            return false;
        if (m.size() > 2)
            return fail("version number too large at offset " + std::to_string(n.offset));
        value = 0;
        for (auto b : m)
            value = value << 8 | b;
        return true;
    }
    // AlgorithmIdentifier: the key type it names, and for EC the curve.
    bool algorithm(const Node& alg, KeyType& type)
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
                return fail("EC curve " + oidLabel(curve) + " not supported (SM2 and P-256 are)");
            return true;
        }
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

    bool ecPoint(KeyType type, Span bits, Bytes& pub)
    {
        if (bits.size() == 2 * kEcSize + 1 && bits[0] == 0x04) {
            pub.assign(bits.begin(), bits.end());
        } else if (bits.size() == kEcSize + 1 && (bits[0] == 0x02 || bits[0] == 0x03)) {
            if (!ecDecompress(type, bits, pub))
                return fail("compressed public key is not a point of the curve");
        } else {
            return fail("public key is not a 65-byte 04||x||y or a 33-byte compressed point");
        }
        if (!ecPointOnCurve(type, pub))
            return fail("public point is not on the " + std::string(keyTypeName(type)) + " curve");
        return true;
    }

    // The contents of a BIT STRING without unused bits.
    bool bitString(const Node& n, Span& out)
    {
        const Span b = body(n);
        if (!n.isUniversal(asn1::tag::BitString) || b.empty() || b[0] != 0)
            return fail("expected a BIT STRING at offset " + std::to_string(n.offset));
        out = b.subspan(1);
        return true;
    }

    bool pkcs1Private(const Node& root, Key& key)
    {
        if (root.children.size() != 9)
            return fail("RSA private key must have 9 INTEGERs (version 0, two primes)");
        unsigned version = 0;
        if (!smallInt(root.children[0], version))
            return false;
        if (version != 0)
            return fail("multi-prime RSA keys are not supported");
        Bytes v[8];
        for (int i = 0; i < 8; ++i)
            if (!unsignedInt(root.children[static_cast<std::size_t>(i + 1)], v[i]))
                return false;
        key.type = KeyType::Rsa;
        key.rsa.n = v[0];
        key.rsa.e = v[1];
        key.rsa.d = platform::SecretBytes(std::move(v[2]));
        key.rsa.p = platform::SecretBytes(std::move(v[3]));
        key.rsa.q = platform::SecretBytes(std::move(v[4]));
        key.rsa.dp = platform::SecretBytes(std::move(v[5]));
        key.rsa.dq = platform::SecretBytes(std::move(v[6]));
        key.rsa.qinv = platform::SecretBytes(std::move(v[7]));
        for (auto& b : v)
            platform::secureWipe(b.data(), b.size());
        key.hasPrivate = key.hasPublic = true;
        return true;
    }

    bool pkcs1Public(const Node& root, Key& key)
    {
        if (root.children.size() != 2)
            return fail("RSA public key must be SEQUENCE { n, e }");
        if (!unsignedInt(root.children[0], key.rsa.n) || !unsignedInt(root.children[1], key.rsa.e))
            return false;
        key.type = KeyType::Rsa;
        key.hasPublic = true;
        return true;
    }

    // ECPrivateKey ::= SEQUENCE { version 1, privateKey OCTET STRING,
    // [0] parameters OPTIONAL, [1] publicKey BIT STRING OPTIONAL }
    bool sec1(const Node& root, KeyType curve, Key& key)
    {
        const auto& c = root.children;
        unsigned version = 0;
        if (c.size() < 2 || !smallInt(c[0], version))
            return fail(error_.empty() ? "EC private key must start with version 1" : error_);
        if (version != 1)
            return fail("EC private key version must be 1");
        if (!c[1].isUniversal(asn1::tag::OctetString))
            return fail("expected the private key OCTET STRING at offset " + std::to_string(c[1].offset));
        const Node* params = nullptr;
        const Node* publicKey = nullptr;
        for (std::size_t i = 2; i < c.size(); ++i) {
            if (c[i].isContext(0) && c[i].constructed && c[i].children.size() == 1)
                params = &c[i].children[0];
            else if (c[i].isContext(1) && c[i].constructed && c[i].children.size() == 1)
                publicKey = &c[i].children[0];
            else
                return fail("unexpected element in EC private key at offset " + std::to_string(c[i].offset));
        }
        if (params != nullptr) {
            if (!params->isUniversal(asn1::tag::ObjectIdentifier))
                return fail("EC key without a named curve (explicit parameters are not read)");
            const KeyType named = typeOfCurveOid(body(*params));
            if (named == KeyType::None)
                return fail("EC curve " + oidLabel(body(*params)) + " not supported (SM2 and P-256 are)");
            if (curve != KeyType::None && named != curve)
                return fail("curve in the EC private key differs from its AlgorithmIdentifier");
            curve = named;
        }
        if (curve == KeyType::None)
            return fail("EC private key does not name its curve");
        key.type = curve;
        Bytes d;
        if (!fitTo(body(c[1]), kEcSize, d))
            return fail("EC private key longer than 32 bytes");
        key.priv = platform::SecretBytes(std::move(d));
        key.hasPrivate = true;
        if (publicKey != nullptr) {
            Span bits;
            if (!bitString(*publicKey, bits) || !ecPoint(curve, bits, key.pub))
                return false;
            key.hasPublic = true;
        }
        return true;
    }

    bool pkcs8(const Node& root, Key& key)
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
        const platform::SecretBytes inner(body(c[2]).begin(), body(c[2]).end());
        Node in;
        Reader sub(inner, error_);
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
            ok = sub.sec1(in, type, key);
        }
        if (!ok)
            return false;
        // OneAsymmetricKey (v1) may carry [1] publicKey.
        for (std::size_t i = 3; i < c.size(); ++i) {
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

    bool spki(const Node& root, Key& key)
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

private:
    Span der_;
    std::string& error_;
};

bool ecGroupAndCtx(KeyType type, GroupPtr& g, CtxPtr& ctx)
{
    g = group(type);
    ctx.reset(BN_CTX_new());
    return g && ctx;
}

Bytes ecOid(KeyType type)
{
    return asn1::derOid(curveOid(type));
}

Bytes algorithmId(const Key& key)
{
    switch (key.type) {
    case KeyType::Sm2:
    case KeyType::P256:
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

// DER that holds a private key, copied into the wiping type; the source is
// wiped before its block goes back.
platform::SecretBytes secretOf(Bytes&& der)
{
    platform::SecretBytes s(der.size());
    std::copy(der.begin(), der.end(), s.begin());
    platform::secureWipe(der.data(), der.size());
    return s;
}

// SEC 1 ECPrivateKey; `withCurve` adds [0] (the standalone form does, the
// one inside PKCS#8 leaves it to the AlgorithmIdentifier).
Bytes sec1(const Key& key, bool withCurve)
{
    std::vector<std::uint8_t> body;
    // Room for every part at once: growing would leave d behind in the
    // block given back.
    body.reserve(64 + key.priv.size() + key.pub.size());
    const auto append = [&body](const Bytes& part) { body.insert(body.end(), part.begin(), part.end()); };
    append(asn1::derSmallInteger(1));
    Bytes d = asn1::derOctetString(key.priv);
    append(d);
    platform::secureWipe(d.data(), d.size());
    if (withCurve)
        append(asn1::derExplicit(0, ecOid(key.type)));
    if (key.hasPublic)
        append(asn1::derExplicit(1, asn1::derBitString(key.pub)));
    Bytes out = asn1::derTlv(0x30, body);
    platform::secureWipe(body.data(), body.size());
    return out;
}

}  // namespace

std::string_view keyTypeName(KeyType type)
{
    switch (type) {
    case KeyType::Sm2:
        return "SM2";
    case KeyType::P256:
        return "P-256";
    case KeyType::Ed25519:
        return "Ed25519";
    case KeyType::Rsa:
        return "RSA";
    case KeyType::None:
        break;
    }
    return "none";
}

std::string_view curveOid(KeyType type)
{
    if (type == KeyType::Sm2)
        return asn1::oid::Sm2Curve;
    if (type == KeyType::P256)
        return asn1::oid::Prime256v1;
    return {};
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
    case KeyForm::Pkcs1Private:
        return "PKCS#1";
    case KeyForm::Pkcs1Public:
        return "PKCS#1";
    }
    return "";
}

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
        return r.sec1(root, KeyType::None, key);
    case KeyForm::Pkcs1Private:
        return r.pkcs1Private(root, key);
    case KeyForm::Pkcs1Public:
        return r.pkcs1Public(root, key);
    }
    return false;
}

bool readDerKey(std::span<const std::uint8_t> der, Key& key, KeyForm& form, std::string& error)
{
    key = Key{};
    error.clear();
    Reader r(der, error);
    Node root;
    if (!r.parse(root))
        return false;
    const auto& c = root.children;
    const auto is = [&c](std::size_t i, std::uint32_t t) { return i < c.size() && c[i].isUniversal(t); };
    if (!root.isUniversal(asn1::tag::Sequence))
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

bool ecPrivateInRange(KeyType type, std::span<const std::uint8_t> d)
{
    const GroupPtr g = group(type);
    const BnPtr k = bn(d);
    if (!g || !k)
        return false;
    const BIGNUM* n = EC_GROUP_get0_order(g.get());
    return !BN_is_zero(k.get()) && BN_cmp(k.get(), n) < 0;
}

bool derivePublic(KeyType type, std::span<const std::uint8_t> priv, std::vector<std::uint8_t>& pub)
{
    if (type == KeyType::Ed25519) {
        if (priv.size() != kEdSize)
            return false;
        std::unique_ptr<EVP_PKEY, PkeyFree> k(
            EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, priv.data(), priv.size()));
        std::size_t len = kEdSize;
        pub.assign(kEdSize, 0);
        return k && EVP_PKEY_get_raw_public_key(k.get(), pub.data(), &len) == 1 && len == kEdSize;
    }
    GroupPtr g;
    CtxPtr ctx;
    if (!isEc(type) || !ecGroupAndCtx(type, g, ctx) || !ecPrivateInRange(type, priv))
        return false;
    const BnPtr k = bn(priv);
    PointPtr p(EC_POINT_new(g.get()));
    if (!k || !p)
        return false;
    // The scalar is secret: OpenSSL's constant-time ladder for named curves.
    BN_set_flags(k.get(), BN_FLG_CONSTTIME);
    if (EC_POINT_mul(g.get(), p.get(), k.get(), nullptr, nullptr, ctx.get()) != 1)
        return false;
    pub.assign(2 * kEcSize + 1, 0);
    return EC_POINT_point2oct(g.get(), p.get(), POINT_CONVERSION_UNCOMPRESSED, pub.data(), pub.size(), ctx.get()) ==
           pub.size();
}

bool ecPointOnCurve(KeyType type, std::span<const std::uint8_t> uncompressed)
{
    GroupPtr g;
    CtxPtr ctx;
    if (!isEc(type) || uncompressed.size() != 2 * kEcSize + 1 || uncompressed[0] != 0x04 ||
        !ecGroupAndCtx(type, g, ctx))
        return false;
    // Coordinates must be field elements (below p), not just congruent to one.
    BnPtr p = bnNew(), a = bnNew(), b = bnNew();
    const BnPtr x = bn(uncompressed.subspan(1, kEcSize)), y = bn(uncompressed.subspan(1 + kEcSize, kEcSize));
    if (!p || !a || !b || !x || !y || EC_GROUP_get_curve(g.get(), p.get(), a.get(), b.get(), ctx.get()) != 1)
        return false;
    if (BN_cmp(x.get(), p.get()) >= 0 || BN_cmp(y.get(), p.get()) >= 0)
        return false;
    PointPtr pt(EC_POINT_new(g.get()));
    return pt && EC_POINT_set_affine_coordinates(g.get(), pt.get(), x.get(), y.get(), ctx.get()) == 1 &&
           EC_POINT_is_on_curve(g.get(), pt.get(), ctx.get()) == 1 && EC_POINT_is_at_infinity(g.get(), pt.get()) == 0;
}

bool ecDecompress(KeyType type, std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& uncompressed)
{
    GroupPtr g;
    CtxPtr ctx;
    if (!isEc(type) || compressed.size() != kEcSize + 1 || (compressed[0] != 0x02 && compressed[0] != 0x03) ||
        !ecGroupAndCtx(type, g, ctx))
        return false;
    PointPtr pt(EC_POINT_new(g.get()));
    if (!pt || EC_POINT_oct2point(g.get(), pt.get(), compressed.data(), compressed.size(), ctx.get()) != 1)
        return false;
    uncompressed.assign(2 * kEcSize + 1, 0);
    return EC_POINT_point2oct(g.get(), pt.get(), POINT_CONVERSION_UNCOMPRESSED, uncompressed.data(),
                              uncompressed.size(), ctx.get()) == uncompressed.size() &&
           ecPointOnCurve(type, uncompressed);
}

std::vector<std::uint8_t> ecCompress(std::span<const std::uint8_t> uncompressed)
{
    if (uncompressed.size() != 2 * kEcSize + 1)
        return {};
    std::vector<std::uint8_t> out(uncompressed.begin(), uncompressed.begin() + 1 + kEcSize);
    out[0] = (uncompressed.back() & 1) ? 0x03 : 0x02;
    return out;
}

bool ed25519PublicKeyValid(std::span<const std::uint8_t> pub, std::string& error)
{
    error.clear();
    const auto fail = [&error](const char* why) {
        error = why;
        return false;
    };
    if (pub.size() != kEdSize)
        return fail("Ed25519 public key must be 32 bytes");
    CtxPtr ctx(BN_CTX_new());
    BnPtr p = bnNew(), d = bnNew(), y = bnNew(), x = bnNew(), u = bnNew(), v = bnNew(), t = bnNew(), w = bnNew(),
          e = bnNew();
    if (!ctx || !p || !d || !y || !x || !u || !v || !t || !w || !e)
        return fail("out of memory");
    BN_CTX* c = ctx.get();
    // p = 2^255 - 19; d = -121665 / 121666 (RFC 8032 5.1).
    BN_set_bit(p.get(), 255);
    BN_sub_word(p.get(), 19);
    BN_set_word(t.get(), 121666);
    BN_mod_inverse(d.get(), t.get(), p.get(), c);
    BN_set_word(t.get(), 121665);
    BN_mod_mul(d.get(), d.get(), t.get(), p.get(), c);
    BN_sub(d.get(), p.get(), d.get());

    // 5.1.3 step 1: y is the little-endian value without the top bit, the
    // top bit x's sign; y below p.
    std::uint8_t bytes[kEdSize];
    std::copy(pub.begin(), pub.end(), bytes);
    const bool xSign = (bytes[kEdSize - 1] & 0x80) != 0;
    bytes[kEdSize - 1] &= 0x7f;
    BN_lebin2bn(bytes, static_cast<int>(kEdSize), y.get());
    if (BN_cmp(y.get(), p.get()) >= 0)
        return fail("Ed25519 public key is not a point of the curve");
    // Steps 2 and 3: x^2 = u / v with u = y^2 - 1, v = d y^2 + 1; the
    // candidate x = u v^3 (u v^7)^((p-5)/8).
    BN_mod_sqr(t.get(), y.get(), p.get(), c);
    BN_mod_sub(u.get(), t.get(), BN_value_one(), p.get(), c);
    BN_mod_mul(v.get(), t.get(), d.get(), p.get(), c);
    BN_mod_add(v.get(), v.get(), BN_value_one(), p.get(), c);
    BN_mod_sqr(t.get(), v.get(), p.get(), c);
    BN_mod_mul(t.get(), t.get(), v.get(), p.get(), c);  // v^3
    BN_mod_sqr(w.get(), t.get(), p.get(), c);
    BN_mod_mul(w.get(), w.get(), v.get(), p.get(), c);  // v^7
    BN_mod_mul(w.get(), w.get(), u.get(), p.get(), c);  // u v^7
    BN_sub(e.get(), p.get(), BN_value_one());
    BN_sub_word(e.get(), 4);
    BN_rshift(e.get(), e.get(), 3);  // (p - 5) / 8
    BN_mod_exp(w.get(), w.get(), e.get(), p.get(), c);
    BN_mod_mul(x.get(), u.get(), t.get(), p.get(), c);
    BN_mod_mul(x.get(), x.get(), w.get(), p.get(), c);
    BN_mod_sqr(t.get(), x.get(), p.get(), c);
    BN_mod_mul(t.get(), t.get(), v.get(), p.get(), c);  // v x^2
    BN_mod_sub(w.get(), p.get(), u.get(), p.get(), c);  // -u
    if (BN_cmp(t.get(), u.get()) != 0) {
        if (BN_cmp(t.get(), w.get()) != 0)
            return fail("Ed25519 public key is not a point of the curve");
        // x *= 2^((p-1)/4), a square root of -1.
        BN_sub(e.get(), p.get(), BN_value_one());
        BN_rshift(e.get(), e.get(), 2);
        BN_set_word(w.get(), 2);
        BN_mod_exp(w.get(), w.get(), e.get(), p.get(), c);
        BN_mod_mul(x.get(), x.get(), w.get(), p.get(), c);
    }
    // Step 4: x = 0 has no negative form.
    if (BN_is_zero(x.get()) && xSign)
        return fail("Ed25519 public key is not a point of the curve");

    // The small-order points are those with [8]P = (0, 1): three doublings
    // by the complete addition law, x' = 2xy / (1 + d x^2 y^2),
    // y' = (y^2 + x^2) / (1 - d x^2 y^2) (the sign of x plays no part).
    for (int i = 0; i < 3; ++i) {
        BnPtr xx = bnNew(), yy = bnNew(), num = bnNew(), den = bnNew();
        if (!xx || !yy || !num || !den)
            return fail("out of memory");
        BN_mod_sqr(xx.get(), x.get(), p.get(), c);
        BN_mod_sqr(yy.get(), y.get(), p.get(), c);
        BN_mod_mul(t.get(), xx.get(), yy.get(), p.get(), c);
        BN_mod_mul(t.get(), t.get(), d.get(), p.get(), c);  // d x^2 y^2
        BN_mod_mul(num.get(), x.get(), y.get(), p.get(), c);
        BN_mod_add(num.get(), num.get(), num.get(), p.get(), c);
        BN_mod_add(den.get(), BN_value_one(), t.get(), p.get(), c);
        if (BN_mod_inverse(den.get(), den.get(), p.get(), c) == nullptr)
            return fail("Ed25519 public key is not a point of the curve");
        BN_mod_mul(w.get(), num.get(), den.get(), p.get(), c);  // x'
        BN_mod_add(num.get(), yy.get(), xx.get(), p.get(), c);
        BN_mod_sub(den.get(), BN_value_one(), t.get(), p.get(), c);
        if (BN_mod_inverse(den.get(), den.get(), p.get(), c) == nullptr)
            return fail("Ed25519 public key is not a point of the curve");
        BN_mod_mul(y.get(), num.get(), den.get(), p.get(), c);
        BN_copy(x.get(), w.get());
    }
    if (BN_is_zero(x.get()) && BN_is_one(y.get()))
        return fail("Ed25519 public key is a point of small order");
    return true;
}

bool rsaPublicUsable(const RsaParts& rsa, std::string& error)
{
    if (rsa.n.empty() || rsa.e.empty() || (rsa.e.back() & 1) == 0 || (rsa.e.size() == 1 && rsa.e[0] == 1)) {
        error = "RSA public exponent must be odd and above 1";
        return false;
    }
    const BnPtr n = bn(rsa.n), e = bn(rsa.e);
    if (!n || !e) {
        error = "out of memory";
        return false;
    }
    const std::size_t bits = static_cast<std::size_t>(BN_num_bits(n.get()));
    if (bits < kRsaMinBits || bits > kRsaMaxBits) {
        error = "RSA key must be 1024 to 8192 bits, got " + std::to_string(bits) + " bits";
        return false;
    }
    if (!BN_is_odd(n.get())) {
        error = "RSA modulus n must be odd";
        return false;
    }
    if (BN_cmp(e.get(), n.get()) >= 0) {
        error = "RSA public exponent e must be below n";
        return false;
    }
    return true;
}

bool completeAndCheck(Key& key, bool& publicWasChecked, std::string& error)
{
    publicWasChecked = false;
    if (key.type == KeyType::Rsa) {
        if (!rsaPublicUsable(key.rsa, error))
            return false;
        if (!key.hasPrivate)
            return true;
        CtxPtr ctx(BN_CTX_new());
        BnPtr n = bn(key.rsa.n), e = bn(key.rsa.e), d = bn(key.rsa.d), p = bn(key.rsa.p), q = bn(key.rsa.q),
              dp = bn(key.rsa.dp), dq = bn(key.rsa.dq), qinv = bn(key.rsa.qinv);
        BnPtr t = bnNew(), p1 = bnNew(), q1 = bnNew(), ed = bnNew();
        if (!ctx || !n || !e || !d || !p || !q || !dp || !dq || !qinv || !t || !p1 || !q1 || !ed) {
            error = "out of memory";
            return false;
        }
        publicWasChecked = true;
        BN_mul(t.get(), p.get(), q.get(), ctx.get());
        if (BN_cmp(t.get(), n.get()) != 0) {
            error = "RSA key does not match: n is not p*q";
            return false;
        }
        // Miller-Rabin with random bases (FIPS 186-4 C.3.1): a composite
        // passes each round with a chance of at most 1/4, so eight rounds
        // leave at most 2^-16 even for one built to pass, and far less for
        // any other; this is a check of the user's own key, not a boundary
        // against an adversary, and it stays cheap for 8192-bit keys.
        constexpr int kPrimeRounds = 8;
        if (BN_is_prime_ex(p.get(), kPrimeRounds, ctx.get(), nullptr) != 1 ||
            BN_is_prime_ex(q.get(), kPrimeRounds, ctx.get(), nullptr) != 1) {
            error = "RSA key does not match: p or q is not a prime";
            return false;
        }
        BN_sub(p1.get(), p.get(), BN_value_one());
        BN_sub(q1.get(), q.get(), BN_value_one());
        BN_mul(ed.get(), e.get(), d.get(), ctx.get());
        BN_mod(t.get(), ed.get(), p1.get(), ctx.get());
        const bool edp = BN_is_one(t.get());
        BN_mod(t.get(), ed.get(), q1.get(), ctx.get());
        if (!edp || !BN_is_one(t.get())) {
            error = "RSA key does not match: e*d is not 1 modulo p-1 and q-1";
            return false;
        }
        BN_mod(t.get(), d.get(), p1.get(), ctx.get());
        const bool okDp = BN_cmp(t.get(), dp.get()) == 0;
        BN_mod(t.get(), d.get(), q1.get(), ctx.get());
        const bool okDq = BN_cmp(t.get(), dq.get()) == 0;
        BN_mod_mul(t.get(), qinv.get(), q.get(), p.get(), ctx.get());
        if (!okDp || !okDq || !BN_is_one(t.get())) {
            error = "RSA key does not match: dP, dQ or qInv is wrong";
            return false;
        }
        return true;
    }
    if (!key.hasPrivate) {
        if (isEc(key.type) && !ecPointOnCurve(key.type, key.pub)) {
            error = "public point is not on the curve";
            return false;
        }
        if (key.type == KeyType::Ed25519)
            return ed25519PublicKeyValid(key.pub, error);
        return true;
    }
    if (isEc(key.type) && !ecPrivateInRange(key.type, key.priv)) {
        error = "private key is 0 or not below the curve order n";
        return false;
    }
    std::vector<std::uint8_t> derived;
    if (!derivePublic(key.type, key.priv, derived)) {
        error = "public key could not be derived";
        return false;
    }
    if (key.hasPublic) {
        publicWasChecked = true;
        if (derived != key.pub) {
            error = "private key does not match its public key";
            return false;
        }
    }
    key.pub = derived;
    key.hasPublic = true;
    return true;
}

bool rsaFromComponents(Key& key, std::string& error)
{
    RsaParts& r = key.rsa;
    key.type = KeyType::Rsa;
    key.hasPublic = !r.n.empty() && !r.e.empty();
    if (!key.hasPublic) {
        error = "RSA needs at least n and e";
        return false;
    }
    const bool any = !r.d.empty() || !r.p.empty() || !r.q.empty();
    if (!any)
        return true;
    if (r.d.empty() || r.p.empty() || r.q.empty()) {
        error = "RSA private key needs d, p and q";
        return false;
    }
    key.hasPrivate = true;
    CtxPtr ctx(BN_CTX_new());
    BnPtr d = bn(r.d), p = bn(r.p), q = bn(r.q), t = bnNew(), p1 = bnNew(), q1 = bnNew();
    if (!ctx || !d || !p || !q || !t || !p1 || !q1) {
        error = "out of memory";
        return false;
    }
    const auto put = [&t](platform::SecretBytes& out) {
        platform::SecretBytes b(static_cast<std::size_t>(BN_num_bytes(t.get())));
        BN_bn2bin(t.get(), b.data());
        out = std::move(b);
    };
    BN_sub(p1.get(), p.get(), BN_value_one());
    BN_sub(q1.get(), q.get(), BN_value_one());
    if (r.dp.empty() && BN_mod(t.get(), d.get(), p1.get(), ctx.get()) == 1)
        put(r.dp);
    if (r.dq.empty() && BN_mod(t.get(), d.get(), q1.get(), ctx.get()) == 1)
        put(r.dq);
    if (r.qinv.empty()) {
        if (BN_mod_inverse(t.get(), q.get(), p.get(), ctx.get()) == nullptr) {
            error = "RSA key does not match: q has no inverse modulo p";
            return false;
        }
        put(r.qinv);
    }
    return true;
}

platform::SecretBytes writeSec1(const Key& key)
{
    if (!isEc(key.type) || !key.hasPrivate)
        return {};
    return secretOf(sec1(key, true));
}

platform::SecretBytes writePkcs8(const Key& key)
{
    if (!key.hasPrivate)
        return {};
    platform::SecretBytes inner;
    if (isEc(key.type))
        inner = secretOf(sec1(key, false));
    else if (key.type == KeyType::Ed25519)
        inner = secretOf(asn1::derOctetString(key.priv));
    else if (key.type == KeyType::Rsa)
        inner = writePkcs1Private(key);
    else
        return {};
    return secretOf(
        asn1::derSequence({asn1::derSmallInteger(0), algorithmId(key), secretOf(asn1::derOctetString(inner))}));
}

std::vector<std::uint8_t> writeSpki(const Key& key)
{
    if (!key.hasPublic)
        return {};
    const Bytes bits = key.type == KeyType::Rsa ? writePkcs1Public(key) : key.pub;
    return asn1::derSequence({algorithmId(key), asn1::derBitString(bits)});
}

platform::SecretBytes writePkcs1Private(const Key& key)
{
    if (key.type != KeyType::Rsa || !key.hasPrivate)
        return {};
    const RsaParts& r = key.rsa;
    const platform::SecretBytes parts[] = {
        secretOf(asn1::derSmallInteger(0)),        secretOf(asn1::derUnsignedInteger(r.n)),
        secretOf(asn1::derUnsignedInteger(r.e)),   secretOf(asn1::derUnsignedInteger(r.d)),
        secretOf(asn1::derUnsignedInteger(r.p)),   secretOf(asn1::derUnsignedInteger(r.q)),
        secretOf(asn1::derUnsignedInteger(r.dp)),  secretOf(asn1::derUnsignedInteger(r.dq)),
        secretOf(asn1::derUnsignedInteger(r.qinv))};
    return secretOf(
        asn1::derSequence({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7], parts[8]}));
}

std::vector<std::uint8_t> writePkcs1Public(const Key& key)
{
    if (key.type != KeyType::Rsa || !key.hasPublic)
        return {};
    return asn1::derSequence({asn1::derUnsignedInteger(key.rsa.n), asn1::derUnsignedInteger(key.rsa.e)});
}

}  // namespace korvex::keys
