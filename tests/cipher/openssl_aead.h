// OpenSSL's CMAC, GCM and CCM as the independent side of the AEAD and AES
// path tests (tests only).
#pragma once

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "aes_des_support.h"

namespace korvex::test {

// The name must be that of a CBC cipher, such as AES-128-CBC, and the key must have its length. A
// failure is recorded in the running test and the buffer is still returned, so callers need no
// check.
inline Bytes opensslCmac(const char* cipherName, const Bytes& key, const Bytes& m)
{
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    EVP_MAC_CTX* ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    // The construct call takes a non-const pointer, hence the cast; length 0 makes OpenSSL measure
    // the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, const_cast<char*>(cipherName), 0),
                           OSSL_PARAM_construct_end()};
    Bytes out(16);
    std::size_t len = 0;
    const bool ok = ctx && EVP_MAC_init(ctx, key.data(), key.size(), params) == 1 &&
                    EVP_MAC_update(ctx, m.data(), m.size()) == 1 && EVP_MAC_final(ctx, out.data(), &len, 16) == 1;
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    // A cipher with 8-byte blocks would give an 8-byte MAC and fail here.
    EXPECT_TRUE(ok && len == 16) << "OpenSSL CMAC failed for " << cipherName;
    return out;
}

inline const EVP_CIPHER* aesGcm(std::size_t keyBytes)
{
    // Any size other than 16 or 24 selects AES-256.
    return keyBytes == 16 ? EVP_aes_128_gcm() : keyBytes == 24 ? EVP_aes_192_gcm() : EVP_aes_256_gcm();
}
inline const EVP_CIPHER* aesCcm(std::size_t keyBytes)
{
    return keyBytes == 16 ? EVP_aes_128_ccm() : keyBytes == 24 ? EVP_aes_192_ccm() : EVP_aes_256_ccm();
}

// OpenSSL's AEAD encryption: ciphertext || full-length tag of `tagBytes`.
inline Bytes opensslAead(bool ccm, const Bytes& key, const Bytes& iv, const Bytes& aad, const Bytes& pt,
                         std::size_t tagBytes)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(pt.size() + tagBytes);
    int len = 0;
    const int ivLen = static_cast<int>(iv.size()), tagLen = static_cast<int>(tagBytes);
    // The cipher is set first without key or IV, because the IV length has to be fixed before the
    // IV is read.
    bool ok = ctx &&
              EVP_EncryptInit_ex(ctx, ccm ? aesCcm(key.size()) : aesGcm(key.size()), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, ivLen, nullptr) == 1;
    // CCM works the tag length and the payload length into its first block, so both must be given
    // before any AAD or payload.
    if (ok && ccm)
        ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, tagLen, nullptr) == 1;
    ok = ok && EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), iv.data()) == 1;
    if (ok && ccm)
        ok = EVP_EncryptUpdate(ctx, nullptr, &len, nullptr, static_cast<int>(pt.size())) == 1;
    // An empty vector may hand over a null pointer, and in CCM a call with null input and output
    // declares the payload length; with empty AAD it would declare 0.
    if (ok && (!aad.empty() || !ccm))
        ok = EVP_EncryptUpdate(ctx, nullptr, &len, aad.data(), static_cast<int>(aad.size())) == 1;
    // OpenSSL's CCM computes its tag in the payload call, which must be
    // given a buffer even for an empty payload.
    const std::uint8_t none = 0;
    ok = ok &&
         EVP_EncryptUpdate(ctx, out.data(), &len, pt.empty() ? &none : pt.data(), static_cast<int>(pt.size())) == 1;
    // The tag exists only after the final call, which adds no bytes in these modes, so it goes
    // directly behind the ciphertext.
    ok = ok && EVP_EncryptFinal_ex(ctx, out.data() + len, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, tagLen, out.data() + pt.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_TRUE(ok) << "OpenSSL " << (ccm ? "CCM" : "GCM") << " failed";
    return out;
}

}  // namespace korvex::test
