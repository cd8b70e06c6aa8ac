// EC and Ed25519 keys: SEC 1 v2 C.4 / RFC 5915 ECPrivateKey, RFC 5480 EC
// public points (uncompressed and compressed), RFC 8410 / RFC 8032 Ed25519
// keys, on SM2 (GM/T 0009 / GB/T 35276, the curve 1.2.156.10197.1.301) and
// P-256 and P-384 (secp384r1). The curve arithmetic is OpenSSL's libcrypto, an implementation
// independent of ours.
#include <algorithm>

#include "algo/asn1/oid_names.h"
#include "algo/keys/key_codec.h"
#include "algo/keys/key_codec_internal.h"

namespace korvex::keys {
namespace detail {
namespace {

// Null for a type without a curve here, and also when OpenSSL cannot build the group, so callers
// test the pointer.
GroupPtr group(KeyType type)
{
    if (type == KeyType::Sm2)
        return GroupPtr(EC_GROUP_new_by_curve_name(NID_sm2));
    if (type == KeyType::P256)
        return GroupPtr(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    if (type == KeyType::P384)
        return GroupPtr(EC_GROUP_new_by_curve_name(NID_secp384r1));
    return nullptr;
}

bool ecGroupAndCtx(KeyType type, GroupPtr& g, CtxPtr& ctx)
{
    g = group(type);
    ctx.reset(BN_CTX_new());
    return g && ctx;
}

// A fixed-size big-endian value from an INTEGER's or OCTET STRING's bytes
// with leading zeros dropped or added, made at its size in the wiping type.
bool fitTo(Span magnitude, std::size_t size, platform::SecretBytes& out)
{
    // With size 32, a 33-byte INTEGER 00 || d loses its sign byte, and a 30-byte value is copied
    // to the end of the buffer, behind two zero bytes. A value of all zeros passes; the range is
    // tested elsewhere, by ecPrivateInRange.
    std::size_t skip = 0;
    while (skip < magnitude.size() && magnitude[skip] == 0)
        ++skip;
    // Counts significant bytes only, so surplus leading zeros never make a value too long. out is
    // untouched on this return.
    if (magnitude.size() - skip > size)
        return false;
    platform::SecretBytes fitted(size);
    std::copy(magnitude.begin() + static_cast<std::ptrdiff_t>(skip), magnitude.end(),
              fitted.end() - static_cast<std::ptrdiff_t>(magnitude.size() - skip));
    out = std::move(fitted);
    return true;
}

}  // namespace

// Takes the content bytes of the OBJECT IDENTIFIER, without tag and length. It is the reverse of
// curveOid, and a curve added to one must be added to the other.
KeyType typeOfCurveOid(Span contents)
{
    if (asn1::oidIs(contents, asn1::oid::Prime256v1))
        return KeyType::P256;
    if (asn1::oidIs(contents, asn1::oid::Secp384r1))
        return KeyType::P384;
    if (asn1::oidIs(contents, asn1::oid::Sm2Curve))
        return KeyType::Sm2;
    return KeyType::None;
}

// Brings both encodings to 04||x||y in pub, the form the rest of the key code compares and writes.
// The lengths follow the curve: 65 or 33 bytes for a 32-byte field, 97 or 49 for P-384. pub is
// filled before the curve check, so it means nothing after false.
bool Reader::ecPoint(KeyType type, Span bits, Bytes& pub)
{
    const std::size_t size = ecSize(type);
    if (bits.size() == 2 * size + 1 && bits[0] == 0x04) {
        pub.assign(bits.begin(), bits.end());
    } else if (bits.size() == size + 1 && (bits[0] == 0x02 || bits[0] == 0x03)) {
        if (!ecDecompress(type, bits, pub))
            return fail("compressed public key is not a point of the curve");
    } else {
        return fail("public key is not a 65-byte 04||x||y or a 33-byte compressed point");
    }
    if (!ecPointOnCurve(type, pub))
        return fail("public point is not on the " + std::string(keyTypeName(type)) + " curve");
    return true;
}

// ECPrivateKey ::= SEQUENCE { version 1, privateKey OCTET STRING,
// [0] parameters OPTIONAL, [1] publicKey BIT STRING OPTIONAL }
bool Reader::sec1(const Node& root, KeyType curve, Key& key)
{
    // `curve` is what the enclosing structure already said, or None when nothing did; the key's
    // own parameters may supply it or must agree with it. The key is filled step by step, so a
    // false return can leave it half set.
    const auto& c = root.children;
    unsigned version = 0;
    // A message already in error_, such as one from smallInt, is more exact and is kept over the
    // general one.
    if (c.size() < 2 || !smallInt(c[0], version))
        return fail(error_.empty() ? "EC private key must start with version 1" : error_);
    if (version != 1)
        return fail("EC private key version must be 1");
    if (!c[1].isUniversal(asn1::tag::OctetString))
        return fail("expected the private key OCTET STRING at offset " + std::to_string(c[1].offset));
    const Node* params = nullptr;
    const Node* publicKey = nullptr;
    // The optional parts are told apart by tag, not by position, so the public key is found
    // whether or not parameters come before it.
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
            return fail("EC curve " + oidLabel(body(*params)) + " not supported (SM2, P-256 and P-384 are)");
        if (curve != KeyType::None && named != curve)
            return fail("curve in the EC private key differs from its AlgorithmIdentifier");
        curve = named;
    }
    if (curve == KeyType::None)
        return fail("EC private key does not name its curve");
    key.type = curve;
    // A d whose leading zeros were dropped or added is accepted and brought to full length.
    // Whether it lies in 1 to n-1 is not asked here; completeAndCheck does that.
    if (!fitTo(body(c[1]), ecSize(curve), key.priv))
        return fail("EC private key longer than " + std::to_string(ecSize(curve)) + " bytes");
    key.hasPrivate = true;
    // Without a public key in the structure, hasPublic is left alone, and completeAndCheck can
    // derive the point later.
    if (publicKey != nullptr) {
        Span bits;
        if (!bitString(*publicKey, bits) || !ecPoint(curve, bits, key.pub))
            return false;
        key.hasPublic = true;
    }
    return true;
}

Bytes ecOid(KeyType type)
{
    return asn1::derOid(curveOid(type));
}

// withCurve is for a key that stands alone; without it, the structure around the key has to name
// the curve, or a reader such as Reader::sec1 cannot tell which one it is.
platform::SecretBytes sec1Der(const Key& key, bool withCurve)
{
    // For P-256 with curve and public key the body takes 119 bytes: 22 of tags, lengths, version
    // and OID, 32 of d and 65 of the point. The 161 reserved below cover that without a
    // reallocation.
    platform::SecretBytes body;
    // Room for every part at once: growing would leave d behind in the
    // block given back.
    body.reserve(64 + key.priv.size() + key.pub.size());
    const auto append = [&body](const Bytes& part) { body.insert(body.end(), part.begin(), part.end()); };
    append(asn1::derSmallInteger(1));
    append(secretOf(asn1::derOctetString(key.priv)));
    if (withCurve)
        append(asn1::derExplicit(0, ecOid(key.type)));
    if (key.hasPublic)
        append(asn1::derExplicit(1, asn1::derBitString(key.pub)));
    return secretOf(asn1::derTlv(0x30, body));
}

}  // namespace detail

using namespace detail;

std::string_view curveOid(KeyType type)
{
    if (type == KeyType::Sm2)
        return asn1::oid::Sm2Curve;
    if (type == KeyType::P256)
        return asn1::oid::Prime256v1;
    if (type == KeyType::P384)
        return asn1::oid::Secp384r1;
    return {};
}

// The size of one coordinate and also of the private scalar, in bytes. It is 0 for a type that is
// not EC, and lengths worked out from 0 look plausible (2 * 0 + 1 = 1), so callers test isEc as
// well.
std::size_t ecSize(KeyType type)
{
    if (type == KeyType::P384)
        return 48;
    return isEc(type) ? 32 : 0;
}

// Accepts 1 to n-1. Zero would give the point at infinity, and a d of n or more would repeat the
// public key of a smaller one.
bool ecPrivateInRange(KeyType type, std::span<const std::uint8_t> d)
{
    const GroupPtr g = group(type);
    const BnPtr k = bn(d);
    if (!g || !k)
        return false;
    // Borrowed from the group, so it must not be freed and is valid only while g lives.
    const BIGNUM* n = EC_GROUP_get0_order(g.get());
    return !BN_is_zero(k.get()) && BN_cmp(k.get(), n) < 0;
}

// The output form depends on the type: 32 raw bytes for Ed25519, 04||x||y for the EC curves. Other
// types are refused.
bool derivePublic(KeyType type, std::span<const std::uint8_t> priv, std::vector<std::uint8_t>& pub)
{
    const std::size_t size = ecSize(type);
    if (type == KeyType::Ed25519) {
        if (priv.size() != kEdSize)
            return false;
        std::unique_ptr<EVP_PKEY, PkeyFree> k(
            EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, priv.data(), priv.size()));
        // len goes in as the room in pub and comes back as the bytes written, which is why it is
        // compared afterwards.
        std::size_t len = kEdSize;
        pub.assign(kEdSize, 0);
        return k && EVP_PKEY_get_raw_public_key(k.get(), pub.data(), &len) == 1 && len == kEdSize;
    }
    GroupPtr g;
    CtxPtr ctx;
    // The range check also ensures that the product below is not infinity, which has no 04||x||y
    // form.
    if (!isEc(type) || !ecGroupAndCtx(type, g, ctx) || !ecPrivateInRange(type, priv))
        return false;
    const BnPtr k = bn(priv);
    PointPtr p(EC_POINT_new(g.get()));
    if (!k || !p)
        return false;
    // The scalar is secret: OpenSSL's constant-time ladder for named curves.
    BN_set_flags(k.get(), BN_FLG_CONSTTIME);
    // The scalar in this position multiplies the curve's generator; the two null arguments leave
    // out a second point and its scalar.
    if (EC_POINT_mul(g.get(), p.get(), k.get(), nullptr, nullptr, ctx.get()) != 1)
        return false;
    pub.assign(2 * size + 1, 0);
    // The call returns the number of bytes written and 0 on error, so one comparison covers both a
    // failure and a wrong length.
    return EC_POINT_point2oct(g.get(), p.get(), POINT_CONVERSION_UNCOMPRESSED, pub.data(), pub.size(), ctx.get()) ==
           pub.size();
}

// Takes the uncompressed form only; a compressed point goes through ecDecompress first. All three
// curves have cofactor 1, so a point that is on the curve and not infinity has the full order n,
// and no separate subgroup test is needed.
bool ecPointOnCurve(KeyType type, std::span<const std::uint8_t> uncompressed)
{
    const std::size_t size = ecSize(type);
    GroupPtr g;
    CtxPtr ctx;
    if (!isEc(type) || uncompressed.size() != 2 * size + 1 || uncompressed[0] != 0x04 || !ecGroupAndCtx(type, g, ctx))
        return false;
    // Coordinates must be field elements (below p), not just congruent to one.
    BnPtr p = bnNew(), a = bnNew(), b = bnNew();
    // For a 32-byte field x is bytes 1 to 32 and y bytes 33 to 64, after the leading 04.
    const BnPtr x = bn(uncompressed.subspan(1, size)), y = bn(uncompressed.subspan(1 + size, size));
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
    const std::size_t size = ecSize(type);
    GroupPtr g;
    CtxPtr ctx;
    if (!isEc(type) || compressed.size() != size + 1 || (compressed[0] != 0x02 && compressed[0] != 0x03) ||
        !ecGroupAndCtx(type, g, ctx))
        return false;
    PointPtr pt(EC_POINT_new(g.get()));
    // OpenSSL solves the curve equation for y and picks the root whose parity matches the 02 or
    // 03. It fails when x has no matching y, which is about half of all values.
    if (!pt || EC_POINT_oct2point(g.get(), pt.get(), compressed.data(), compressed.size(), ctx.get()) != 1)
        return false;
    uncompressed.assign(2 * size + 1, 0);
    return EC_POINT_point2oct(g.get(), pt.get(), POINT_CONVERSION_UNCOMPRESSED, uncompressed.data(),
                              uncompressed.size(), ctx.get()) == uncompressed.size() &&
           ecPointOnCurve(type, uncompressed);
}

// Works on lengths alone: neither the leading 04 nor the curve is checked, so the caller must pass
// a valid 04||x||y. An even length or fewer than 3 bytes gives an empty result.
std::vector<std::uint8_t> ecCompress(std::span<const std::uint8_t> uncompressed)
{
    // 65 bytes for the 32-byte curves, 97 for P-384.
    if (uncompressed.size() % 2 == 0 || uncompressed.size() < 3)
        return {};
    const std::size_t size = (uncompressed.size() - 1) / 2;
    std::vector<std::uint8_t> out(uncompressed.begin(), uncompressed.begin() + 1 + static_cast<std::ptrdiff_t>(size));
    // The last byte of y, being big-endian, carries its parity: a y ending in 37 gives 03, one
    // ending in 36 gives 02.
    out[0] = (uncompressed.back() & 1) ? 0x03 : 0x02;
    return out;
}

// Decodes the 32 bytes to x and y, then doubles the point three times to find those of small
// order. The BIGNUM calls take a time that depends on the values, which suits a public key; do not
// reuse this for secret input.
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
    // Up to here d is 121665 / 121666; subtracting from p makes it negative. The result needs no
    // reduction because d lies between 1 and p-1.
    BN_sub(d.get(), p.get(), d.get());

    // 5.1.3 step 1: y is the little-endian value without the top bit, the
    // top bit x's sign; y below p.
    std::uint8_t bytes[kEdSize];
    std::copy(pub.begin(), pub.end(), bytes);
    // The sign must be read before the next line clears it, and cleared before the comparison with
    // p, or each key with the bit set would look too large.
    const bool xSign = (bytes[kEdSize - 1] & 0x80) != 0;
    bytes[kEdSize - 1] &= 0x7f;
    BN_lebin2bn(bytes, static_cast<int>(kEdSize), y.get());
    // Only the 19 values from p to 2^255 - 1 fail here; each would be a second spelling of a small
    // y.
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
    // The division is exact because p leaves 5 when divided by 8; the exponent is 2^252 - 3.
    BN_rshift(e.get(), e.get(), 3);  // (p - 5) / 8
    BN_mod_exp(w.get(), w.get(), e.get(), p.get(), c);
    BN_mod_mul(x.get(), u.get(), t.get(), p.get(), c);
    BN_mod_mul(x.get(), x.get(), w.get(), p.get(), c);
    BN_mod_sqr(t.get(), x.get(), p.get(), c);
    BN_mod_mul(t.get(), t.get(), v.get(), p.get(), c);  // v x^2
    BN_mod_sub(w.get(), p.get(), u.get(), p.get(), c);  // -u
    // Three outcomes: v x^2 = u means x is already a root; v x^2 = -u means it is off by a square
    // root of -1; anything else means u / v has no root and no point has this y.
    if (BN_cmp(t.get(), u.get()) != 0) {
        if (BN_cmp(t.get(), w.get()) != 0)
            return fail("Ed25519 public key is not a point of the curve");
        // x *= 2^((p-1)/4), a square root of -1.
        BN_sub(e.get(), p.get(), BN_value_one());
        // As p is 5 modulo 8, 2 is not a square, so 2^((p-1)/2) is -1 and half that exponent gives
        // its square root.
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
        // On the curve neither denominator can be 0, because d is not a square modulo p; that is
        // what makes the addition law complete.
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
    // The key y = -1, x = 0 has order 2 and reaches (0, 1) at the first doubling, where further
    // doublings leave it. Eight points in all end here, the identity among them.
    if (BN_is_zero(x.get()) && BN_is_one(y.get()))
        return fail("Ed25519 public key is a point of small order");
    return true;
}

// After success with a private key, pub holds the derived public key and hasPublic is set.
// publicWasChecked tells whether there was a given public key to compare with, so it is also true
// when the two did not match.
bool completeAndCheck(Key& key, bool& publicWasChecked, std::string& error)
{
    if (key.type == KeyType::Rsa)
        return completeAndCheckRsa(key, publicWasChecked, error);
    publicWasChecked = false;
    if (!key.hasPrivate) {
        if (isEc(key.type) && !ecPointOnCurve(key.type, key.pub)) {
            error = "public point is not on the curve";
            return false;
        }
        if (key.type == KeyType::Ed25519)
            return ed25519PublicKeyValid(key.pub, error);
        return true;
    }
    // Done ahead of derivePublic, which would refuse the same d but leave only its general
    // message.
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
        // A byte comparison, so key.pub must be in the form derivePublic writes; Reader::ecPoint
        // has already expanded a compressed point.
        if (derived != key.pub) {
            error = "private key does not match its public key";
            return false;
        }
    }
    key.pub = derived;
    key.hasPublic = true;
    return true;
}

// Empty when the key is not EC or has no private half. The curve is written because nothing around
// a bare ECPrivateKey would name it.
platform::SecretBytes writeSec1(const Key& key)
{
    if (!isEc(key.type) || !key.hasPrivate)
        return {};
    return sec1Der(key, true);
}

}  // namespace korvex::keys
