// ECDSA goes through EC_KEY, which OpenSSL 3 marks deprecated: see p256Key.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "algo/keys/signatures.h"

#include <memory>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "algo/digest/digest.h"
#include "platform/secure_wipe.h"

namespace korvex::keys {
namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

struct BnClearFree {
    void operator()(BIGNUM* b) const { BN_clear_free(b); }
};

// An Ed25519 key as OpenSSL holds it, given its values. The public half is
// handed over with the seed (read, or derived and checked against it by
// completeAndCheck): going through a PKCS#8 or SPKI encoding instead runs
// OpenSSL's decoder chain, which costs many times the signature itself, and
// without the public half OpenSSL derives it again. OpenSSL copies the seed
// into its secure heap; our copy for the parameters is wiped here.
PkeyPtr ed25519FromValues(const Key& key)
{
    if (key.type != KeyType::Ed25519 || !key.hasPublic || key.pub.size() != 32 ||
        (key.hasPrivate && key.priv.size() != 32))
        return nullptr;
    std::vector<std::uint8_t> pub = key.pub;
    platform::SecretBytes seed = key.priv;
    OSSL_PARAM params[3];
    std::size_t n = 0;
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size());
    if (key.hasPrivate)
        params[n++] = OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, seed.data(), seed.size());
    params[n] = OSSL_PARAM_construct_end();
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "ED25519", nullptr));
    EVP_PKEY* pkey = nullptr;
    const bool ok =
        ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
        EVP_PKEY_fromdata(ctx.get(), &pkey, key.hasPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) == 1;
    return ok ? PkeyPtr(pkey) : nullptr;
}

// Through our own PKCS#8 or SPKI encoding: a key without its public half.
PkeyPtr fromDer(const Key& key)
{
    if (key.hasPrivate) {
        const platform::SecretBytes der = writePkcs8(key);
        const unsigned char* p = der.data();
        return PkeyPtr(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
    }
    const std::vector<std::uint8_t> der = writeSpki(key);
    const unsigned char* p = der.data();
    return PkeyPtr(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
}

PkeyPtr toPkey(const Key& key)
{
    PkeyPtr k = ed25519FromValues(key);
    return k ? std::move(k) : fromDer(key);
}

struct GroupFree {
    void operator()(EC_GROUP* g) const { EC_GROUP_free(g); }
};
struct EcKeyFree {
    void operator()(EC_KEY* k) const { EC_KEY_free(k); }
};
using EcKeyPtr = std::unique_ptr<EC_KEY, EcKeyFree>;

// P-256 is built once per process. Every key OpenSSL imports by the curve's
// name builds the group again (half the time of a signature); a key over a
// copy of this one costs a microsecond.
const EC_GROUP* p256Group()
{
    static const std::unique_ptr<EC_GROUP, GroupFree> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    return group.get();
}

// A P-256 key with the private scalar (for signing) or the public point (for
// verification, checked to lie on the curve). The EVP interface offers no
// way to import a key over a group already built, so this is EC_KEY; the
// signature is computed by the same code (OpenSSL's constant-time P-256
// with its fixed-base tables) either way.
EcKeyPtr p256Key(const Key& key, bool forSigning)
{
    const EC_GROUP* group = p256Group();
    if (key.type != KeyType::P256 || group == nullptr)
        return nullptr;
    EcKeyPtr k(EC_KEY_new());
    if (!k || EC_KEY_set_group(k.get(), group) != 1)
        return nullptr;
    if (forSigning) {
        if (!key.hasPrivate || key.priv.size() != 32)
            return nullptr;
        std::unique_ptr<BIGNUM, BnClearFree> d(BN_secure_new());
        if (!d || BN_bin2bn(key.priv.data(), static_cast<int>(key.priv.size()), d.get()) == nullptr ||
            EC_KEY_set_private_key(k.get(), d.get()) != 1)
            return nullptr;
        return k;
    }
    if (!key.hasPublic || EC_KEY_oct2key(k.get(), key.pub.data(), key.pub.size(), nullptr) != 1)
        return nullptr;
    return k;
}

}  // namespace

void sha256(std::span<const std::uint8_t> data, std::uint8_t out[32])
{
    computeDigest(DigestKind::Sha256, data.data(), data.size(), out);
}

bool generatePrivate(KeyType type, platform::SecretBytes& priv)
{
    platform::SecretBytes d(type == KeyType::Ed25519 ? 32 : ecSize(type));
    bool ok = false;
    for (int tries = 0; tries < 64 && !ok; ++tries) {
        if (RAND_priv_bytes(d.data(), static_cast<int>(d.size())) != 1)
            break;
        ok = type == KeyType::Ed25519 || ecPrivateInRange(type, d);
    }
    if (ok)
        priv = std::move(d);
    return ok;
}

bool ecdsaSignDigest(const Key& key, std::span<const std::uint8_t> e, std::vector<std::uint8_t>& der)
{
    if (const EcKeyPtr k = p256Key(key, true)) {
        der.assign(static_cast<std::size_t>(ECDSA_size(k.get())), 0);
        unsigned int len = 0;
        if (ECDSA_sign(0, e.data(), static_cast<int>(e.size()), der.data(), &len, k.get()) != 1)
            return false;
        der.resize(len);
        return true;
    }
    PkeyPtr pkey = toPkey(key);
    PkeyCtxPtr ctx(pkey ? EVP_PKEY_CTX_new(pkey.get(), nullptr) : nullptr);
    der.assign(static_cast<std::size_t>(16 + 4 * ecSize(key.type)), 0);  // DER of r and s with room
    std::size_t len = der.size();
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_sign(ctx.get(), der.data(), &len, e.data(), e.size()) != 1)
        return false;
    der.resize(len);
    return true;
}

bool ecdsaVerifyDigest(const Key& key, std::span<const std::uint8_t> e, std::span<const std::uint8_t> der)
{
    // ECDSA_verify, like EVP_PKEY_verify, takes the signature only in DER.
    if (const EcKeyPtr k = p256Key(key, false))
        return ECDSA_verify(0, e.data(), static_cast<int>(e.size()), der.data(), static_cast<int>(der.size()),
                            k.get()) == 1;
    PkeyPtr pkey = toPkey(key);
    PkeyCtxPtr ctx(pkey ? EVP_PKEY_CTX_new(pkey.get(), nullptr) : nullptr);
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_verify(ctx.get(), der.data(), der.size(), e.data(), e.size()) == 1;
}

bool ed25519Sign(const Key& key, std::span<const std::uint8_t> message, std::vector<std::uint8_t>& signature)
{
    PkeyPtr pkey = toPkey(key);
    MdCtxPtr md(EVP_MD_CTX_new());
    signature.assign(64, 0);
    std::size_t len = signature.size();
    return pkey && md && EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestSign(md.get(), signature.data(), &len, message.data(), message.size()) == 1 && len == 64;
}

bool ed25519Verify(const Key& key, std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature)
{
    // OpenSSL takes any 32 bytes as a public key; with a point of small order
    // (the identity above all) R = that point, S = 0 verifies for every message.
    std::string why;
    if (!ed25519PublicKeyValid(key.pub, why))
        return false;
    PkeyPtr pkey = toPkey(key);
    MdCtxPtr md(EVP_MD_CTX_new());
    return pkey && md && EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(md.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace korvex::keys
