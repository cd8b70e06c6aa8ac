// The random number k in InputF: key generation leaves one of its own (never
// the private key), k = d is refused, and every signature or encryption that
// used the number leaves a fresh one, so pressing StartCalc twice never
// reuses k.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include "sm2/openssl_sm2.h"
#include "items/sm2/sm2_items.h"
#include "algo/sm2/sm2_sign.h"
#include "sm2/sm2_test_support.h"
#include "support/test_support.h"

namespace korvex {
namespace {

const std::string kN = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123";
const char16_t kMessage[] = u"A1A2A3A4";
const char16_t kUserId[] = u"31323334353637380102030405060708";

struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;

BnPtr bn(const Bytes& v)
{
    return BnPtr(BN_bin2bn(v.data(), static_cast<int>(v.size()), nullptr));
}

// What a signature made with k = d gives away: d = s (1 - r - s)^-1 mod n.
Bytes keyFromSignatureWithKEqualD(const Bytes& r, const Bytes& s)
{
    BN_CTX* ctx = BN_CTX_new();
    BnPtr n = bn(bytesFromHex(kN)), rb = bn(r), sb = bn(s), t(BN_new()), d(BN_new());
    BN_one(t.get());
    BN_mod_sub(t.get(), t.get(), rb.get(), n.get(), ctx);
    BN_mod_sub(t.get(), t.get(), sb.get(), n.get(), ctx);
    Bytes out(32, 0);
    if (BN_mod_inverse(t.get(), t.get(), n.get(), ctx) != nullptr) {
        BN_mod_mul(d.get(), sb.get(), t.get(), n.get(), ctx);
        BN_bn2binpad(d.get(), out.data(), 32);
    }
    BN_CTX_free(ctx);
    return out;
}

// The example flow: key generation, then "SM2签名" with what it left.
TEST(Sm2RandomNumber, KeyGenerationThenSigningNoLongerGivesTheKeyAway)
{
    for (int run = 0; run < 3; ++run) {
        Bench b;
        calcSm2KeyPair(b.wb);
        EXPECT_NE(b.get(Field::InputF), b.get(Field::InputB));
        b.set(Field::InputA, kMessage);
        b.set(Field::InputE, kUserId);
        ASSERT_EQ(calcSm2Sign(b.wb), Outcome::Ok);
        const Bytes d = fieldBytes(b, Field::InputB);
        EXPECT_NE(hexOf(keyFromSignatureWithKEqualD(fieldBytes(b, Field::InputG), fieldBytes(b, Field::InputH))),
                  hexOf(d));
    }

    // The formula does recover d when k = d is forced through the signing
    // function, so the check above is meaningful.
    Bench b;
    calcSm2KeyPair(b.wb);
    const Bytes d = fieldBytes(b, Field::InputB);
    std::uint8_t za[32] = {1}, r[32], s[32];
    const Bytes m = {0xA1, 0xA2};
    ASSERT_EQ(SM2_Sign(m.data(), 2, za, d.data(), d.data(), r, s), 0);
    EXPECT_EQ(hexOf(keyFromSignatureWithKEqualD(Bytes(r, r + 32), Bytes(s, s + 32))), hexOf(d));
}

// k equal to the private key modulo n: one line, nothing computed, no
// field written.
TEST(Sm2RandomNumber, KEqualToThePrivateKeyIsRefused)
{
    Bench keys;
    calcSm2KeyPair(keys.wb);
    const std::u16string d = keys.get(Field::InputB);
    // d + n fits 32 bytes only for a small d; n + 2 as the key and 2 as k
    // are equal mod n just as well.
    const std::u16string nPlus2 = u16(kN.substr(0, 62) + "25");
    const std::u16string two = u16(std::string(62, '0') + "02");
    struct Case {
        const char* what;
        std::u16string key, k;
    };
    // A short number is k followed by zero bytes: "0102" is k = 0102 00 ... 00.
    const std::u16string shortAsKey = u"0102" + std::u16string(60, u'0');
    const Case cases[] = {{"k = d", d, d}, {"k = d mod n", nPlus2, two}, {"short k", shortAsKey, u"0102"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool sign : {true, false}) {
            Bench b;
            b.set(Field::InputA, u"A1A2A3A4A5A6A7A80102030405060708");
            b.set(Field::InputB, c.key);
            b.set(Field::InputC, keys.get(Field::InputC));
            b.set(Field::InputD, keys.get(Field::InputD));
            b.set(Field::InputE, kUserId);
            b.set(Field::InputF, c.k);
            b.set(Field::InputG, u"old");
            b.set(Field::InputH, u"old");
            const Outcome outcome = sign ? calcSm2Sign(b.wb) : calcSm2Encrypt(b.wb);
            EXPECT_EQ(outcome, Outcome::Failed);
            const std::string lengths = sign ? "MsgLen = 16\r\nUserIDLen = 16\r\nRandomNumLen = " +
                                                   std::to_string(fieldBytes(b, Field::InputF).size()) + "\r\n"
                                             : "MsgLen = 16\r\n";
            EXPECT_EQ(u8(b.result()), lengths + "random num equals private key, refused\r\n");
            EXPECT_EQ(b.get(Field::InputF), c.k);
            EXPECT_EQ(b.get(Field::InputG), u"old");
            EXPECT_EQ(b.get(Field::InputH), u"old");
        }
    }
}

// Two presses: two different k, two different signatures, both valid.
TEST(Sm2RandomNumber, TwoSignaturesNeverShareK)
{
    Bench b;
    calcSm2KeyPair(b.wb);
    b.set(Field::InputA, kMessage);
    b.set(Field::InputE, kUserId);
    test::PkeyPtr key = test::opensslSm2Key({}, fieldBytes(b, Field::InputC), fieldBytes(b, Field::InputD));
    ASSERT_TRUE(key);
    std::u16string ks[3], rs[2], ss[2];
    ks[0] = b.get(Field::InputF);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(calcSm2Sign(b.wb), Outcome::Ok);
        ks[i + 1] = b.get(Field::InputF);
        rs[i] = b.get(Field::InputG);
        ss[i] = b.get(Field::InputH);
        EXPECT_EQ(ks[i + 1].size(), 64u);
        EXPECT_TRUE(test::opensslSm2Verify(key.get(), bytesFromHex(u8(kUserId)), bytesFromHex(u8(kMessage)),
                                           fieldBytes(b, Field::InputG), fieldBytes(b, Field::InputH)));
    }
    EXPECT_NE(ks[0], ks[1]);
    EXPECT_NE(ks[1], ks[2]);
    EXPECT_NE(rs[0], rs[1]);
    EXPECT_NE(ss[0], ss[1]);

    // A k typed in again gives its signature again: an example stays
    // reproducible.
    b.set(Field::InputF, ks[0]);
    calcSm2Sign(b.wb);
    EXPECT_EQ(b.get(Field::InputG), rs[0]);
    EXPECT_EQ(b.get(Field::InputH), ss[0]);
    EXPECT_NE(b.get(Field::InputF), ks[0]);
}

// Two presses: two different C1 (and so key streams), both decrypting.
TEST(Sm2RandomNumber, TwoEncryptionsNeverShareK)
{
    Bench b;
    calcSm2KeyPair(b.wb);
    b.set(Field::InputA, u"A1A2A3A4A5A6A7A80102030405060708");
    test::PkeyPtr key = test::opensslSm2Key(fieldBytes(b, Field::InputB), fieldBytes(b, Field::InputC),
                                            fieldBytes(b, Field::InputD));
    ASSERT_TRUE(key);
    Bytes c[2];
    std::u16string k[3];
    k[0] = b.get(Field::InputF);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(calcSm2Encrypt(b.wb), Outcome::Ok);
        k[i + 1] = b.get(Field::InputF);
        c[i] = fieldBytes(b, Field::InputG);
        const auto plain = test::opensslSm2Decrypt(key.get(), c[i]);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(hexOf(*plain), "a1a2a3a4a5a6a7a80102030405060708");
    }
    EXPECT_NE(k[0], k[1]);
    EXPECT_NE(k[1], k[2]);
    EXPECT_NE(hexOf(Bytes(c[0].begin(), c[0].begin() + 64)), hexOf(Bytes(c[1].begin(), c[1].begin() + 64)));
    EXPECT_NE(hexOf(Bytes(c[0].begin() + 96, c[0].end())), hexOf(Bytes(c[1].begin() + 96, c[1].end())));
}

// A refused number was not used: InputF keeps it.
TEST(Sm2RandomNumber, RefusedNumberIsKept)
{
    Bench b;
    calcSm2KeyPair(b.wb);
    b.set(Field::InputA, kMessage);
    b.set(Field::InputE, kUserId);
    b.set(Field::InputF, u"0001");
    calcSm2Sign(b.wb);
    EXPECT_EQ(b.get(Field::InputF), u"0001");
    calcSm2Encrypt(b.wb);
    EXPECT_EQ(b.get(Field::InputF), u"0001");
}

}  // namespace
}  // namespace korvex
