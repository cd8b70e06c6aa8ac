// The four RSA items chosen from the catalogue as a user would, then run with
// "StartCalc" on the example keys and ciphertexts they write.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "items/rsa/examples.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::u8;

// The base64 text at the end of an encryption's Result.
std::string lastLine(const std::string& result)
{
    return result.substr(result.rfind('\n') + 1);
}

// The plaintext OpenSSL's PKCS#1 v1.5 decryption with the example private
// key finds in a base64 ciphertext of one block; empty when it fails.
std::string opensslDecrypt(const std::string& base64)
{
    std::vector<unsigned char> cipher(base64.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                  static_cast<int>(base64.size()));
    if (n != 129)  // 128 bytes and the one byte EVP_DecodeBlock keeps for the "=" padding
        return {};
    cipher.resize(128);
    const std::string pem = u8(kRsaExamplePrivateKey);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    std::string out;
    EVP_PKEY_CTX* ctx = key != nullptr ? EVP_PKEY_CTX_new(key, nullptr) : nullptr;
    unsigned char plain[128];
    std::size_t plainLength = sizeof plain;
    if (ctx != nullptr && EVP_PKEY_decrypt_init(ctx) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_decrypt(ctx, plain, &plainLength, cipher.data(), cipher.size()) == 1)
        out.assign(reinterpret_cast<const char*>(plain), plainLength);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
}

// --- the worked examples, chosen as a user would ---------------------------

TEST(RsaExamples, ChoosingEachItemAndPressingStartCalcRunsTheExample)
{
    struct Case {
        const char16_t* item;
        const char* ending;  // how Result ends
    };
    const std::string p = u8(kRsaExampleCipherP);
    const Case cases[] = {
        {u"RSA_1024_公钥加密", nullptr},
        {u"RSA_1024_公钥解密", "\r\npkcs_1_v1_5_decode:\r\n31 32 33 34 \r\n"},
        {u"RSA_1024_私钥加密", nullptr},
        {u"RSA_1024_私钥解密", "\r\npkcs_1_v1_5_decode:\r\n31 32 33 34 \r\n"},
    };
    for (const Case& c : cases) {
        Bench b;
        startUp(b.wb);
        const auto& menu = b.wb.menuEntries();
        const auto cat = std::find(menu.begin(), menu.end(), u"摘要或密钥计算");
        ASSERT_NE(cat, menu.end());
        b.wb.setMenuSelection(static_cast<int>(cat - menu.begin()));
        OnMenuSelChange(b.wb);
        const auto& items = b.wb.itemEntries();
        const auto it = std::find(items.begin(), items.end(), c.item);
        ASSERT_NE(it, items.end());
        b.wb.setItemSelection(static_cast<int>(it - items.begin()));
        OnItemSelChange(b.wb);
        EXPECT_EQ(b.get(Field::InputB), kRsaExamplePublicKey);
        EXPECT_EQ(b.get(Field::InputC), kRsaExamplePrivateKey);
        OnStartCalc(b.wb);
        EXPECT_TRUE(b.host.messages.empty()) << u8(c.item);
        const std::string result = u8(b.result());
        if (c.ending != nullptr) {
            ASSERT_GE(result.size(), std::string(c.ending).size());
            EXPECT_EQ(result.substr(result.size() - std::string(c.ending).size()), c.ending) << u8(c.item);
        } else if (std::u16string_view(c.item) == u"RSA_1024_公钥加密") {
            // Random padding: a new ciphertext each run, which the example
            // private key takes back to the example plaintext.
            EXPECT_EQ(opensslDecrypt(lastLine(result)), "1234");
        } else {
            // The private-key encryption is deterministic and prints the
            // example ciphertext the public decryption starts from.
            EXPECT_EQ(lastLine(result), p);
        }
    }
}

}  // namespace
}  // namespace korvex
