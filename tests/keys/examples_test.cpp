// The rows of "密钥与证书": choosing an item and pressing StartCalc gives
// its worked example, as the Item list and StartCalc do it.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "keys/keys_test_support.h"

namespace korvex {
namespace {

// Runs each item of one catalogue category on its built-in example and looks for a known line in
// the result. The table pairs an item's alias with that line. For each pair the test looks up the
// item, fills a fresh bench with stale text, applies the item's guidance and runs it.
TEST(KeysCategory, EveryExampleRunsAndShowsItsAnswer)
{
    const std::pair<const char*, const char*> cases[] = {
        {"asn1-view",
         "   405 d=1  hl=2 l=   73 prim U3     BIT STRING: 内含DER，展开如下  -- 签名值 signatureValue\r\n"},
        {"sm2-format", "r = 484e181a77d133f18dad7a582d8fd6d3a8e30e00ccb57ac922f0dc6f9f53bf49\r\n"},
        {"key-convert", "私钥和公钥匹配 (private key matches public key)\r\n"},
        // RFC 8032 7.1 TEST 2.
        {"ed25519", "R||S = 92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00\r\n"},
        // RFC 6979 A.2.5: the public key of x.
        {"ecdsa-p256", "公钥 04||x||y = 0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
                       "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299\r\n"},
        {"rsa-keygen", "RSA密钥对 2048 bits, e = 65537\r\n"},
        // FIPS 180-4: SHA-256 of "abc".
        {"rsa-sign", "mHash = SHA-256(M) = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n"
                     "RSA 2048 bits, PSS, SHA-256, MGF1-SHA-256, salt 32 bytes\r\n"},
        {"rsa-verify", "verify result ok\r\n"},
        {"rsa-oaep", "MsgLen = 4 (at most 190)\r\n"},
        // RFC 7748 6.1: K.
        {"x25519", "共享密钥 X25519(k, u) = 4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742\r\n"},
        // RFC 5903 8.1: girx.
        {"ecdh", "共享密钥 x = d6840f6b42f6edafd13116e0e12565202fef8e9ece7dce03812464d04b9442de\r\n"},
        // RFC 3394 4.1.
        {"aes-kw", "aes-128 kw wrap:\r\n1f a6 8b 0a 81 12 b4 47 ae f3 4b d8 fb 5a 7b 82 9d 3e 86 23 71 d2 cf e5 \r\n"},
    };
    // The pointer is used after the loop, so catalogue() must refer to storage that outlives it.
    const Category* keys = nullptr;
    for (const Category& c : catalogue())
        if (c.name == u"密钥与证书")
            keys = &c;
    ASSERT_NE(keys, nullptr);
    // Ties the table to the category: an item added without a line here fails the test, as does a
    // line left behind by a removed item.
    ASSERT_EQ(keys->items.size(), std::size(cases));
    for (const auto& [alias, line] : cases) {
        const CatalogueItem* item = findCatalogueItemByAlias(alias);
        ASSERT_NE(item, nullptr) << alias;
        test::Bench b;
        // Stale text in each field shows that the guidance sets or clears whatever the item reads.
        // A field it forgot would reach the item as this text.
        for (Field f : kAllFields)
            b.set(f, u"left by another item");
        // Guidance has to come before the run, as it supplies the example inputs. If it fails, the
        // run would only see the stale text, so the test stops.
        ASSERT_TRUE(applyGuidance(b.wb, item->name));
        EXPECT_EQ(runItem(b.wb, item->name), RunResult::Ok) << alias << "\n" << test::u8(b.result());
        EXPECT_NE(test::u8(b.result()).find(line), std::string::npos) << alias << "\n" << test::u8(b.result());
    }
}

}  // namespace
}  // namespace korvex
