// The four RSA items chosen from the catalogue as a user would, then run with
// "StartCalc" on the example keys and ciphertexts they write.
#include <gtest/gtest.h>

#include <openssl/rsa.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "items/rsa/examples.h"
#include "support/openssl_support.h"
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
    const std::vector<std::uint8_t> cipher = test::opensslBase64Decode(base64);
    const test::OwnedPkey key = test::opensslPrivateKeyFromPem(u8(kRsaExamplePrivateKey));
    if (cipher.size() != 128 || key == nullptr)
        return {};
    const std::vector<std::uint8_t> plain = test::opensslRsa(key.get(), cipher, true, RSA_PKCS1_PADDING);
    return std::string(plain.begin(), plain.end());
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
