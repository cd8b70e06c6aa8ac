// OpenSSL 3's own SM2 (with SM3), as the independent side of the interop
// tests: keys from our 32-byte values, signatures as DER ECDSA-Sig-Value,
// ciphertexts in the DER SM2Cipher form of GM/T 0009
// (SEQUENCE { x INTEGER, y INTEGER, hash OCTET STRING, ciphertext OCTET
// STRING }) converted to and from our C1 || C3 || C2 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include "support/openssl_support.h"

namespace korvex::test {

using Bytes = std::vector<std::uint8_t>;

// An SM2 key from 32-byte Px, Py and (when not empty) d.
inline OwnedPkey opensslSm2Key(const Bytes& d, const Bytes& px, const Bytes& py)
{
    // The public point goes in uncompressed, as the byte 04 followed by X and Y: 65 bytes when
    // both are 32 long.
    Bytes pub = {0x04};
    pub.insert(pub.end(), px.begin(), px.end());
    pub.insert(pub.end(), py.begin(), py.end());
    // The builder stores the pushed strings and BIGNUMs by reference, so pub and priv have to live
    // until OSSL_PARAM_BLD_to_param has made its own copy.
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "SM2", 0);
    OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size());
    BIGNUM* priv = nullptr;
    // With an empty d no private parameter is pushed, and the import below selects a public key
    // instead of a key pair.
    if (!d.empty()) {
        priv = BN_bin2bn(d.data(), static_cast<int>(d.size()), nullptr);
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PRIV_KEY, priv);
    }
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr);
    // This stays null if the init or the import fails; the caller then gets an empty OwnedPkey and
    // has to test it before use.
    EVP_PKEY* key = nullptr;
    if (ctx != nullptr && EVP_PKEY_fromdata_init(ctx) == 1)
        EVP_PKEY_fromdata(ctx, &key, d.empty() ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEYPAIR, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_clear_free(priv);
    return OwnedPkey(key);
}

// A fresh SM2 key pair made by OpenSSL, as 32-byte d, Px, Py.
inline void opensslSm2KeyPair(Bytes& d, Bytes& px, Bytes& py)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    BIGNUM* priv = nullptr;
    // A null priv makes OpenSSL allocate the BIGNUM, which is then ours to free.
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &priv);
    std::uint8_t pub[65];
    std::size_t pubLength = 0;
    EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub, &pubLength);
    d.assign(32, 0);
    // Left-padding keeps the width at 32 bytes even when the number has leading zero bytes, which
    // BN_bn2bin would drop.
    BN_bn2binpad(priv, d.data(), 32);
    // pub[0] is the format byte 04, so X is bytes 1 to 32 and Y bytes 33 to 64.
    px.assign(pub + 1, pub + 33);
    py.assign(pub + 33, pub + 65);
    BN_clear_free(priv);
    EVP_PKEY_free(key);
}

// Digest-sign or -verify with SM3 and the distinguishing ID.
inline EVP_MD_CTX* opensslSm2DigestContext(EVP_PKEY* key, const Bytes& id, bool sign)
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new(key, nullptr);
    // SM2 hashes the ID together with the public key ahead of the message, so it has to be in
    // place before any message bytes are digested.
    EVP_PKEY_CTX_set1_id(pctx, id.data(), id.size());
    // A key context attached this way still belongs to the caller: EVP_MD_CTX_free leaves it
    // alone. That is why the failure path below frees both, and why successful callers release the
    // result through freeDigestContext.
    EVP_MD_CTX_set_pkey_ctx(md, pctx);
    const int ok = sign ? EVP_DigestSignInit(md, nullptr, EVP_sm3(), nullptr, key)
                        : EVP_DigestVerifyInit(md, nullptr, EVP_sm3(), nullptr, key);
    if (ok != 1) {
        EVP_MD_CTX_free(md);
        EVP_PKEY_CTX_free(pctx);
        return nullptr;
    }
    return md;
}

inline void freeDigestContext(EVP_MD_CTX* md)
{
    // The key context has to be fetched before md is freed, since md holds the pointer to it that
    // we need.
    EVP_PKEY_CTX* pctx = EVP_MD_CTX_get_pkey_ctx(md);
    EVP_MD_CTX_free(md);
    EVP_PKEY_CTX_free(pctx);
}

inline Bytes derSignature(const Bytes& r, const Bytes& s)
{
    ECDSA_SIG* sig = ECDSA_SIG_new();
    // ECDSA_SIG_set0 takes over both BIGNUMs, so freeing sig later frees them too.
    ECDSA_SIG_set0(sig, BN_bin2bn(r.data(), static_cast<int>(r.size()), nullptr),
                   BN_bin2bn(s.data(), static_cast<int>(s.size()), nullptr));
    // A null der makes i2d_ECDSA_SIG allocate the buffer itself, to be released with OPENSSL_free.
    // A failed encoding gives n <= 0 and so an empty result.
    unsigned char* der = nullptr;
    const int n = i2d_ECDSA_SIG(sig, &der);
    Bytes out(der, der + (n > 0 ? n : 0));
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    return out;
}

inline bool opensslSm2Verify(EVP_PKEY* key, const Bytes& id, const Bytes& message, const Bytes& r, const Bytes& s)
{
    EVP_MD_CTX* md = opensslSm2DigestContext(key, id, false);
    if (md == nullptr)
        return false;
    const Bytes der = derSignature(r, s);
    const int ok = EVP_DigestVerify(md, der.data(), der.size(), message.data(), message.size());
    freeDigestContext(md);
    // EVP_DigestVerify gives 0 for a signature that does not match and may give a negative value
    // for other errors, so only exactly 1 counts as verified.
    return ok == 1;
}

// OpenSSL's signature as 32-byte r and s.
inline bool opensslSm2Sign(EVP_PKEY* key, const Bytes& id, const Bytes& message, Bytes& r, Bytes& s)
{
    EVP_MD_CTX* md = opensslSm2DigestContext(key, id, true);
    if (md == nullptr)
        return false;
    // Two 32-byte integers need at most 2 + 2 * (2 + 33) = 72 bytes in DER, so 128 is enough.
    std::uint8_t der[128];
    std::size_t derLength = sizeof der;
    const int ok = EVP_DigestSign(md, der, &derLength, message.data(), message.size());
    freeDigestContext(md);
    if (ok != 1)
        return false;
    // d2i_ECDSA_SIG moves the pointer it is given past the parsed bytes, hence the separate p.
    const unsigned char* p = der;
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derLength));
    if (sig == nullptr)
        return false;
    r.assign(32, 0);
    s.assign(32, 0);
    // The get0 pointers belong to sig, so both numbers are copied out, padded to 32 bytes, before
    // sig is freed.
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), r.data(), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), s.data(), 32);
    ECDSA_SIG_free(sig);
    return true;
}

// ---- ciphertext forms -------------------------------------------------------

inline void derAppendLength(Bytes& out, std::size_t n)
{
    // DER wants the shortest length form: 16 becomes 10, 200 becomes 81 C8 and 1000 becomes 82 03
    // E8. The longest form here has two length bytes, so the content may be at most 65535 bytes.
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0x100) {
        out.push_back(0x81);
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
}

inline void derAppend(Bytes& out, std::uint8_t tag, const Bytes& content)
{
    out.push_back(tag);
    derAppendLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
}

// Minimal DER INTEGER content for an unsigned big-endian number of at least one byte. Leading
// zeros go, but the last byte stays, so zero is encoded as a single 00.
inline Bytes derInteger(const std::uint8_t* be, std::size_t n)
{
    std::size_t i = 0;
    while (i + 1 < n && be[i] == 0)
        ++i;
    Bytes v;
    // A set top bit would read as a negative number, so a zero byte goes in front: 00 8F 12 is
    // first cut to 8F 12 and then becomes 00 8F 12 again.
    if (be[i] & 0x80)
        v.push_back(0);
    v.insert(v.end(), be + i, be + n);
    return v;
}

// C1 || C3 || C2 (C1 = 64 bytes, C3 = 32) to DER SM2Cipher.
inline Bytes c1c3c2ToDer(const Bytes& c)
{
    // The SEQUENCE header carries the length of its content, so the four elements are built first
    // and wrapped afterwards. The input must have at least 96 bytes; C2 is whatever follows them.
    Bytes body;
    derAppend(body, 0x02, derInteger(c.data(), 32));
    derAppend(body, 0x02, derInteger(c.data() + 32, 32));
    derAppend(body, 0x04, Bytes(c.begin() + 64, c.begin() + 96));
    derAppend(body, 0x04, Bytes(c.begin() + 96, c.end()));
    Bytes out;
    derAppend(out, 0x30, body);
    return out;
}

// DER SM2Cipher back to C1 || C3 || C2.
inline std::optional<Bytes> derToC1c3c2(const Bytes& der)
{
    std::size_t pos = 0;
    auto element = [&](std::uint8_t tag, Bytes& content) {
        if (pos + 2 > der.size() || der[pos] != tag)
            return false;
        ++pos;
        std::size_t n = der[pos++];
        if (n & 0x80) {
            const std::size_t count = n & 0x7f;
            n = 0;
            for (std::size_t i = 0; i < count && pos < der.size(); ++i)
                n = n << 8 | der[pos++];
        }
        if (pos + n > der.size())
            return false;
        content.assign(der.begin() + static_cast<long>(pos), der.begin() + static_cast<long>(pos + n));
        if (tag != 0x30)
            pos += n;
        return true;
    };
    Bytes seq, x, y, hash, c2;
    if (!element(0x30, seq) || !element(0x02, x) || !element(0x02, y) || !element(0x04, hash) || !element(0x04, c2))
        return std::nullopt;
    auto coordinate = [](Bytes v) {
        while (v.size() > 32 && v.front() == 0)
            v.erase(v.begin());
        Bytes out(32 - v.size(), 0);
        out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    Bytes out = coordinate(x);
    const Bytes yy = coordinate(y);
    out.insert(out.end(), yy.begin(), yy.end());
    out.insert(out.end(), hash.begin(), hash.end());
    out.insert(out.end(), c2.begin(), c2.end());
    return out;
}

inline std::optional<Bytes> opensslSm2Encrypt(EVP_PKEY* key, const Bytes& message)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    std::optional<Bytes> result;
    std::size_t n = 0;
    if (EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_encrypt(ctx, nullptr, &n, message.data(), message.size()) == 1) {
        Bytes der(n);
        if (EVP_PKEY_encrypt(ctx, der.data(), &n, message.data(), message.size()) == 1) {
            der.resize(n);
            result = derToC1c3c2(der);
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

inline std::optional<Bytes> opensslSm2Decrypt(EVP_PKEY* key, const Bytes& c1c3c2)
{
    // The conversion reads C1 and C3 at fixed offsets, so callers must pass at least 96 bytes.
    const Bytes der = c1c3c2ToDer(c1c3c2);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    std::optional<Bytes> result;
    std::size_t n = 0;
    // As in encryption, the first call sizes the buffer and the second sets the true length. A
    // refused ciphertext leaves result empty.
    if (EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_decrypt(ctx, nullptr, &n, der.data(), der.size()) == 1) {
        Bytes plain(n);
        if (EVP_PKEY_decrypt(ctx, plain.data(), &n, der.data(), der.size()) == 1) {
            plain.resize(n);
            result = plain;
        }
    }
    EVP_PKEY_CTX_free(ctx);
    return result;
}

}  // namespace korvex::test
