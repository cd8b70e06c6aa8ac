// OpenSSL as the independent side of the tests: owners for its objects, its
// base64 coder, RSA keys read from PEM text and its raw RSA operations. One
// helper for each job, shared by every test folder.
#pragma once

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::test {

// An OpenSSL object freed by its own free function.
template <auto Free>
struct OpensslDeleter {
    template <typename T>
    void operator()(T* p) const
    {
        Free(p);
    }
};
using OwnedBignum = std::unique_ptr<BIGNUM, OpensslDeleter<BN_free>>;
using OwnedBnCtx = std::unique_ptr<BN_CTX, OpensslDeleter<BN_CTX_free>>;
using OwnedPkey = std::unique_ptr<EVP_PKEY, OpensslDeleter<EVP_PKEY_free>>;
using OwnedPkeyCtx = std::unique_ptr<EVP_PKEY_CTX, OpensslDeleter<EVP_PKEY_CTX_free>>;
using OwnedEcGroup = std::unique_ptr<EC_GROUP, OpensslDeleter<EC_GROUP_free>>;
using OwnedEcPoint = std::unique_ptr<EC_POINT, OpensslDeleter<EC_POINT_free>>;

// Base64 of RFC 4648 through EVP_EncodeBlock / EVP_DecodeBlock. Decoding
// drops the zero bytes EVP_DecodeBlock keeps for "=" padding; a text it
// refuses gives no bytes.
std::string opensslBase64Encode(const std::uint8_t* data, std::size_t n);
inline std::string opensslBase64Encode(const std::vector<std::uint8_t>& data)
{
    return opensslBase64Encode(data.data(), data.size());
}
std::vector<std::uint8_t> opensslBase64Decode(std::string_view text);

// A private key from its PEM text (PKCS#1 or PKCS#8); null when OpenSSL
// cannot read it.
OwnedPkey opensslPrivateKeyFromPem(std::string_view pem);

// OpenSSL's RSA with the given padding (RSA_NO_PADDING, RSA_PKCS1_PADDING):
// the public operation (encryption) or the private one (decryption). A
// refused operation fails the test and gives no bytes.
std::vector<std::uint8_t> opensslRsa(EVP_PKEY* key, const std::vector<std::uint8_t>& in, bool privateOp, int padding);

}  // namespace korvex::test
