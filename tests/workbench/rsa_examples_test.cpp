// The four RSA items chosen from the catalogue as a user would, then run with
// "StartCalc" on the example keys and ciphertexts they write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "rsa/examples.h"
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

// --- the worked examples, chosen as a user would ---------------------------

TEST(RsaExamples, ChoosingEachItemAndPressingStartCalcRunsTheExample)
{
    struct Case {
        const char16_t* item;
        const char* ending;  // how Result ends
    };
    const std::string p = u8(kRsaExampleCipherP);
    const std::string q = u8(kRsaExampleCipherQ);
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
        } else {
            // The encryptions of the example plaintext print the example
            // ciphertexts the decrypting items start from.
            EXPECT_EQ(lastLine(result), std::u16string_view(c.item) == u"RSA_1024_公钥加密" ? q : p);
        }
    }
}

}  // namespace
}  // namespace korvex
