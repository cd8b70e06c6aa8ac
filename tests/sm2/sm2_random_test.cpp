// The random number k in InputF: key generation leaves one of its own (never
// the private key), k = d is refused, and every signature or encryption that
// used the number leaves a fresh one, so pressing StartCalc twice never
// reuses k.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include "algo/sm2/sm2_sign.h"
#include "items/sm2/published_randoms.h"
#include "items/sm2/sm2_exchange_example.h"
#include "items/sm2/sm2_items.h"
#include "sm2/openssl_sm2.h"
#include "sm2/sm2_test_support.h"
#include "support/openssl_support.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

const std::string kN = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123";
const char16_t kMessage[] = u"A1A2A3A4";
const char16_t kUserId[] = u"31323334353637380102030405060708";

test::OwnedBignum bn(const Bytes& v)
{
    return test::OwnedBignum(BN_bin2bn(v.data(), static_cast<int>(v.size()), nullptr));
}

// What a signature made with k = d gives away: d = s (1 - r - s)^-1 mod n.
Bytes keyFromSignatureWithKEqualD(const Bytes& r, const Bytes& s)
{
    BN_CTX* ctx = BN_CTX_new();
    test::OwnedBignum n = bn(bytesFromHex(kN)), rb = bn(r), sb = bn(s), t(BN_new()), d(BN_new());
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
    test::OwnedPkey key = test::opensslSm2Key({}, fieldBytes(b, Field::InputC), fieldBytes(b, Field::InputD));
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
    test::OwnedPkey key =
        test::opensslSm2Key(fieldBytes(b, Field::InputB), fieldBytes(b, Field::InputC), fieldBytes(b, Field::InputD));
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

// ---- published example numbers ------------------------------------------

const std::string kRefusal =
    "random num is a published example, only for its own key; clear inputF for a fresh one\r\n";

// The integer's bytes without leading zero bytes, as hex.
std::string integerHex(const Bytes& v)
{
    std::size_t i = 0;
    while (i < v.size() && v[i] == 0)
        ++i;
    return hexOf(Bytes(v.begin() + static_cast<std::ptrdiff_t>(i), v.end()));
}

// The table holds exactly the numbers and key sets of the vector files (and
// of the key agreement item's own example), so a typo in either shows here.
TEST(Sm2PublishedRandoms, TableIsTheVectorFiles)
{
    std::set<std::pair<std::string, std::string>> expected;
    auto file = [](const char* name) { return test::readVectorRecord(name); };
    const auto sig2 = file("sm2_gbt32918_2_signature.txt"), agree3 = file("sm2_gbt32918_3_key_agreement.txt"),
               enc4 = file("sm2_gbt32918_4_encryption.txt"), sig5 = file("sm2_gbt32918_5_signature.txt"),
               sm9 = file("sm9_gbt38635_annexes.txt");
    auto add = [&](const std::string& random, const std::string& key) {
        expected.insert({integerHex(bytesFromHex(random)), hexOf(bytesFromHex(key))});
    };
    add(sig2.at("k"), sig2.at("dA"));
    add(agree3.at("rA"), agree3.at("dA"));
    add(agree3.at("rB"), agree3.at("dB"));
    add(enc4.at("k"), enc4.at("dB"));
    add(sig5.at("k"), sig5.at("d"));
    add(u8(kSm2ExampleRandomA), u8(kSm2ExampleDA));
    add(u8(kSm2ExampleRandomB), u8(kSm2ExampleDB));
    add(sm9.at("A.r"), sm9.at("A.dsA"));
    add(sm9.at("B.rA"), sm9.at("B.deA"));
    add(sm9.at("B.rB"), sm9.at("B.deB"));
    add(sm9.at("C.r"), sm9.at("C.Ppub-e") + "426F62");  // recipient "Bob"
    add(sm9.at("D.r"), sm9.at("C.Ppub-e") + "426F62");

    std::set<std::pair<std::string, std::string>> table;
    for (const PublishedRandom& entry : publishedRandoms())
        table.insert(
            {integerHex(bytesFromHex(u8(entry.random))), hexOf(bytesFromHex(u8(entry.keySet) + u8(entry.keySetId)))});
    EXPECT_EQ(table, expected);

    // Leading zero bytes do not make another number; one bit more does.
    const Bytes k = bytesFromHex(sig5.at("k")), d = bytesFromHex(sig5.at("d"));
    Bytes padded(3, 0);
    padded.insert(padded.end(), k.begin(), k.end());
    Bytes otherKey = d, otherK = k;
    otherKey[31] ^= 1;
    otherK[31] ^= 1;
    EXPECT_FALSE(isPublishedRandomMisused(k, d));
    EXPECT_TRUE(isPublishedRandomMisused(padded, otherKey));
    EXPECT_FALSE(isPublishedRandomMisused(otherK, otherKey));
}

// The fields of "SM2签名" set to the example of GB/T 32918.5.
void fillSignatureExample(Bench& b, const test::VectorRecord& v)
{
    b.set(Field::InputA, u16(v.at("M")));
    b.set(Field::InputB, u16(v.at("d")));
    b.set(Field::InputC, u16(v.at("Px")));
    b.set(Field::InputD, u16(v.at("Py")));
    b.set(Field::InputE, u16(v.at("ID")));
    b.set(Field::InputF, u16(v.at("k")));
}

// The published k signs with its own key as printed; with anyone else's key
// it would give that key away (d = (k - s) / (s + r) mod n) and is refused,
// in signing, encryption and key agreement alike.
TEST(Sm2PublishedRandoms, OnlyWithTheirOwnKey)
{
    const auto v = test::readVectorRecord("sm2_gbt32918_5_signature.txt");
    Bench example;
    fillSignatureExample(example, v);
    ASSERT_EQ(calcSm2Sign(example.wb), Outcome::Ok);
    EXPECT_EQ(hexOf(fieldBytes(example, Field::InputG)), hexOf(bytesFromHex(v.at("r"))));
    EXPECT_EQ(hexOf(fieldBytes(example, Field::InputH)), hexOf(bytesFromHex(v.at("s"))));

    Bytes d, px, py;
    test::opensslSm2KeyPair(d, px, py);
    const auto sig2 = test::readVectorRecord("sm2_gbt32918_2_signature.txt");
    const auto enc4 = test::readVectorRecord("sm2_gbt32918_4_encryption.txt");
    struct Case {
        const char* what;
        Outcome (*run)(Workbench&);
        std::u16string k;
        std::string before;  // what the item prints ahead of the refusal
    };
    const Case cases[] = {
        {"sign, GB/T 32918.5 k", calcSm2Sign, u16(v.at("k")), "MsgLen = 14\r\nUserIDLen = 16\r\nRandomNumLen = 32\r\n"},
        {"sign, GB/T 32918.2 k", calcSm2Sign, u16(sig2.at("k")),
         "MsgLen = 14\r\nUserIDLen = 16\r\nRandomNumLen = 32\r\n"},
        {"encrypt, GB/T 32918.4 k", calcSm2Encrypt, u16(enc4.at("k")), "MsgLen = 14\r\n"},
        {"encrypt, GB/T 32918.5 k", calcSm2Encrypt, u16(v.at("k")), "MsgLen = 14\r\n"},
        {"encrypt, key agreement example rA", calcSm2Encrypt, std::u16string(kSm2ExampleRandomA), "MsgLen = 14\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        fillSignatureExample(b, v);
        b.set(Field::InputB, u16(hexOf(d)));
        b.set(Field::InputC, u16(hexOf(px)));
        b.set(Field::InputD, u16(hexOf(py)));
        b.set(Field::InputF, c.k);
        b.set(Field::InputG, u"old");
        EXPECT_EQ(c.run(b.wb), Outcome::Failed);
        EXPECT_EQ(u8(b.result()), c.before + kRefusal);
        EXPECT_EQ(b.get(Field::InputF), c.k);
        EXPECT_EQ(b.get(Field::InputG), u"old");
    }

    // The example's own key encrypts with its k (and decrypts again).
    Bench enc;
    fillSignatureExample(enc, v);
    ASSERT_EQ(calcSm2Encrypt(enc.wb), Outcome::Ok);
    enc.set(Field::InputA, enc.get(Field::InputG));
    ASSERT_EQ(calcSm2Decrypt(enc.wb), Outcome::Ok);
    EXPECT_TRUE(u8(enc.result()).ends_with("decrypt data:\r\n6d 65 73 73 61 67 65 20 64 69 67 65 73 74 \r\n"));
}

// An empty InputF: k comes from the system generator and is shown, since
// the user has not seen it; InputF then holds another fresh number.
TEST(Sm2PublishedRandoms, EmptyFieldDrawsAFreshK)
{
    Bench b;
    calcSm2KeyPair(b.wb);
    const Bytes d = fieldBytes(b, Field::InputB);
    b.set(Field::InputA, kMessage);
    b.set(Field::InputE, kUserId);
    b.set(Field::InputF, u" ");
    b.set(Field::Result, u"");
    ASSERT_EQ(calcSm2Sign(b.wb), Outcome::Ok);
    const std::string out = u8(b.result());
    const std::string label = "RandomNum k from system generator = ";
    ASSERT_EQ(out.find("MsgLen = 4\r\nUserIDLen = 16\r\n" + label), 0u) << out;
    const Bytes k = bytesFromHex(out.substr(out.find(label) + label.size(), 64));
    EXPECT_EQ(out.substr(out.find(label) + label.size() + 64, 21), "\r\nRandomNumLen = 32\r\n");
    EXPECT_NE(hexOf(fieldBytes(b, Field::InputF)), hexOf(k));

    // The k shown is the k used: with r and s it gives d = (k - s) / (s + r).
    BN_CTX* ctx = BN_CTX_new();
    test::OwnedBignum n = bn(bytesFromHex(kN)), kb = bn(k), r = bn(fieldBytes(b, Field::InputG)),
                      s = bn(fieldBytes(b, Field::InputH)), num(BN_new()), den(BN_new());
    BN_mod_sub(num.get(), kb.get(), s.get(), n.get(), ctx);
    BN_mod_add(den.get(), s.get(), r.get(), n.get(), ctx);
    ASSERT_NE(BN_mod_inverse(den.get(), den.get(), n.get(), ctx), nullptr);
    BN_mod_mul(num.get(), num.get(), den.get(), n.get(), ctx);
    Bytes recovered(32);
    BN_bn2binpad(num.get(), recovered.data(), 32);
    BN_CTX_free(ctx);
    EXPECT_EQ(hexOf(recovered), hexOf(d));

    // Encryption likewise: C1 = k*G for the k shown.
    b.set(Field::InputA, u"A1A2A3A4A5A6A7A80102030405060708");
    b.set(Field::InputF, u"");
    b.set(Field::Result, u"");
    ASSERT_EQ(calcSm2Encrypt(b.wb), Outcome::Ok);
    const std::string enc = u8(b.result());
    ASSERT_EQ(enc.find("MsgLen = 16\r\n" + label), 0u);
    const Bytes k2 = bytesFromHex(enc.substr(enc.find(label) + label.size(), 64));
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_sm2);
    EC_POINT* c1 = EC_POINT_new(group);
    test::OwnedBignum kk = bn(k2);
    EC_POINT_mul(group, c1, kk.get(), nullptr, nullptr, nullptr);
    std::uint8_t xy[65];
    EC_POINT_point2oct(group, c1, POINT_CONVERSION_UNCOMPRESSED, xy, sizeof xy, nullptr);
    EC_POINT_free(c1);
    EC_GROUP_free(group);
    const Bytes c = fieldBytes(b, Field::InputG);
    EXPECT_EQ(hexOf(Bytes(xy + 1, xy + 65)), hexOf(Bytes(c.begin(), c.begin() + 64)));
}

}  // namespace
}  // namespace korvex
