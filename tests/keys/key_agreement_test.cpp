// "X25519" and "ECDH": RFC 7748 5.2 and 6.1 and RFC 5903 8.1 as the texts a
// user sees, every Wycheproof case of X25519, ECDH P-256 and P-384 through
// the items, OpenSSL's EVP_PKEY_derive on fresh keys given as PEM, and the
// refusal lines (a small-order u, a point off the curve among them).
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "keys/keys_test_support.h"
#include "support/vector_file.h"

namespace korvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Outcome x25519(Bench& b, std::u16string_view k, std::u16string_view u)
{
    b.set(Field::InputA, k);
    b.set(Field::InputB, u);
    return calcX25519(b.wb);
}

Outcome ecdh(Bench& b, std::u16string_view d, std::u16string_view q, std::u16string_view curve)
{
    b.set(Field::InputA, d);
    b.set(Field::InputB, q);
    b.set(Field::InputC, curve);
    return calcEcdh(b.wb);
}

// RFC 7748 5.2 (the two single X25519 calls) and 6.1 (both sides' public
// keys and K), the whole text of the first.
TEST(X25519Item, Rfc7748Vectors)
{
    Bench b;
    ASSERT_EQ(x25519(b, u"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
                     u"e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c"),
              Outcome::Ok);
    EXPECT_EQ(u8(b.result()),
              "X25519 (RFC 7748)\r\n"
              "私钥 k = a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4\r\n"
              "公钥 X25519(k, 9) = 1c9fd88f45606d932a80c71824ae151d15d73e77de38e8e000852e614fae7019\r\n"
              "对方公钥 u = e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c\r\n"
              "共享密钥 X25519(k, u) = c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552\r\n");
    b.wb.clearResult();
    ASSERT_EQ(x25519(b, u"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
                     u"e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493"),
              Outcome::Ok);
    EXPECT_EQ(resultValue(b.result(), "共享密钥 X25519(k, u) = "),
              "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957");
    // 6.1: Alice with Bob's key, Bob with Alice's, the same K.
    b.wb.clearResult();
    ASSERT_EQ(x25519(b, kRfc7748AlicePrivate, kRfc7748BobPublic), Outcome::Ok);
    EXPECT_EQ(resultValue(b.result(), "公钥 X25519(k, 9) = "),
              "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(resultValue(b.result(), "共享密钥 X25519(k, u) = "),
              "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    b.wb.clearResult();
    ASSERT_EQ(x25519(b, u"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
                     u"8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"),
              Outcome::Ok);
    EXPECT_EQ(resultValue(b.result(), "公钥 X25519(k, 9) = "), u8(kRfc7748BobPublic));
    EXPECT_EQ(resultValue(b.result(), "共享密钥 X25519(k, u) = "),
              "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
}

// RFC 5903 8.1: the initiator's public key gi and the shared girx, as the
// item's example has them; and the responder's side gives the same.
TEST(EcdhItem, Rfc5903P256BothSides)
{
    Bench b;
    ASSERT_EQ(ecdh(b, kRfc5903P256InitiatorPrivate, kRfc5903P256ResponderPublic, u""), Outcome::Ok);
    EXPECT_EQ(u8(b.result()), "ECDH P-256\r\n"
                              "私钥 d = c88f01f510d9ac3f70a292daa2316de544e9aab8afe84049c62a9c57862d1433\r\n"
                              "公钥 04||x||y = 04dad0b65394221cf9b051e1feca5787d098dfe637fc90b9ef945d0c3772581180"
                              "5271a0461cdb8252d61f1c456fa3e59ab1f45b33accf5f58389e0577b8990bb3\r\n"
                              "对方公钥 04||x||y = 04" +
                                  u8(kRfc5903P256ResponderPublic) +
                                  "\r\n"
                                  "共享密钥 x = d6840f6b42f6edafd13116e0e12565202fef8e9ece7dce03812464d04b9442de\r\n");
    b.wb.clearResult();
    ASSERT_EQ(ecdh(b, u"c6ef9c5d78ae012a011164acb397ce2088685d8f06bf9be0b283ab46476bee53",
                   u"03dad0b65394221cf9b051e1feca5787d098dfe637fc90b9ef945d0c3772581180", u"P-256"),
              Outcome::Ok);
    EXPECT_EQ(resultValue(b.result(), "共享密钥 x = "),
              "d6840f6b42f6edafd13116e0e12565202fef8e9ece7dce03812464d04b9442de");
}

// Wycheproof X25519: a valid case gives its shared secret; an acceptable
// one gives it too or (its all-zero results) is refused with the RFC 7748
// 6.1 line, Result holding nothing else.
TEST(X25519Item, Wycheproof)
{
    for (const auto& v : readVectorFile("x25519_wycheproof.txt")) {
        Bench b;
        b.set(Field::Result, u"kept\r\n");
        const Outcome o = x25519(b, u16(v.at("private")), u16(v.at("public")));
        if (o == Outcome::Ok) {
            EXPECT_EQ(resultValue(b.result(), "共享密钥 X25519(k, u) = "), v.at("shared")) << v.where();
        } else {
            EXPECT_EQ(v.at("result"), "acceptable") << v.where();
            EXPECT_EQ(v.at("shared"), std::string(64, '0')) << v.where();
            EXPECT_EQ(u8(b.result()), "kept\r\nshared secret is all zero: the peer's public key is a point of small "
                                      "order (RFC 7748 6.1)\r\n")
                << v.where();
        }
    }
}

// d as the curve's size of bytes (Wycheproof writes it as an INTEGER's
// magnitude, a leading 00 at times).
std::u16string fixedPrivate(const std::string& hex, std::size_t size)
{
    std::string h = hex;
    while (h.size() > 2 * size && h.starts_with("00"))
        h.erase(0, 2);
    return u16(std::string(2 * size - h.size(), '0') + h);
}

// Wycheproof ECDH, the peer's key as SubjectPublicKeyInfo DER: a valid case
// gives its x; an invalid one (a point off the curve, another curve,
// explicit or damaged parameters, bad DER) is refused and Result holds
// nothing else; an acceptable one (compressed points) either.
TEST(EcdhItem, WycheproofP256AndP384)
{
    for (const auto& [file, curve, size] :
         {std::tuple{"ecdh_p256_wycheproof.txt", u"P-256", 32}, std::tuple{"ecdh_p384_wycheproof.txt", u"P-384", 48}}) {
        for (const auto& v : readVectorFile(file)) {
            Bench b;
            b.set(Field::Result, u"kept\r\n");
            const Outcome o =
                ecdh(b, fixedPrivate(v.at("private"), static_cast<std::size_t>(size)), u16(v.at("public")), curve);
            const std::string result = v.at("result");
            if (result == "valid") {
                ASSERT_EQ(o, Outcome::Ok) << v.where() << "\n" << u8(b.result());
            }
            if (result == "invalid") {
                EXPECT_EQ(o, Outcome::Failed) << v.where();
                EXPECT_TRUE(u8(b.result()).starts_with("kept\r\n") &&
                            u8(b.result()).find("共享密钥") == std::string::npos)
                    << v.where();
            }
            // An empty public key (the "removing sequence" case) gives the key pair alone.
            if (o == Outcome::Ok && !v.at("public").empty()) {
                EXPECT_EQ(resultValue(b.result(), "共享密钥 x = "), v.at("shared")) << v.where();
            }
        }
    }
}

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

PkeyPtr opensslKey(const char* type, const char* curve)
{
    EVP_PKEY* k = curve != nullptr ? EVP_EC_gen(curve) : EVP_PKEY_Q_keygen(nullptr, nullptr, type);
    return PkeyPtr(k);
}

std::string pem(EVP_PKEY* k, bool priv)
{
    BIO* bio = BIO_new(BIO_s_mem());
    const int ok =
        priv ? PEM_write_bio_PrivateKey(bio, k, nullptr, nullptr, 0, nullptr, nullptr) : PEM_write_bio_PUBKEY(bio, k);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out = ok == 1 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
    BIO_free(bio);
    return out;
}

std::string opensslDerive(EVP_PKEY* mine, EVP_PKEY* peer)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(mine, nullptr);
    Bytes z(64);
    std::size_t len = z.size();
    const bool ok = ctx && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, peer) == 1 &&
                    EVP_PKEY_derive(ctx, z.data(), &len) == 1;
    EVP_PKEY_CTX_free(ctx);
    EXPECT_TRUE(ok);
    z.resize(ok ? len : 0);
    return hexOf(z);
}

std::string rawHex(EVP_PKEY* k, bool priv)
{
    Bytes v(32);
    std::size_t len = v.size();
    const int ok =
        priv ? EVP_PKEY_get_raw_private_key(k, v.data(), &len) : EVP_PKEY_get_raw_public_key(k, v.data(), &len);
    EXPECT_EQ(ok, 1);
    return hexOf(v);
}

// OpenSSL's EVP_PKEY_derive on fresh key pairs: ECDH with our private key as
// PKCS#8 PEM and the peer's as SPKI PEM, X25519 with raw keys; the public
// key each item derives is OpenSSL's.
TEST(KeyAgreementItems, AgreeWithOpensslDerive)
{
    for (int round = 0; round < 8; ++round) {
        for (const auto& [curve, name] : {std::pair{"P-256", u"P-256"}, std::pair{"P-384", u"P-384"}}) {
            const PkeyPtr mine = opensslKey("EC", curve), peer = opensslKey("EC", curve);
            ASSERT_TRUE(mine && peer);
            Bench b;
            ASSERT_EQ(ecdh(b, u16(pem(mine.get(), true)), u16(pem(peer.get(), false)), name), Outcome::Ok)
                << u8(b.result());
            EXPECT_EQ(resultValue(b.result(), "共享密钥 x = "), opensslDerive(mine.get(), peer.get())) << curve;
        }
        const PkeyPtr a = opensslKey("X25519", nullptr), c = opensslKey("X25519", nullptr);
        ASSERT_TRUE(a && c);
        Bench b;
        ASSERT_EQ(x25519(b, u16(rawHex(a.get(), true)), u16(rawHex(c.get(), false))), Outcome::Ok);
        EXPECT_EQ(resultValue(b.result(), "公钥 X25519(k, 9) = "), rawHex(a.get(), false));
        EXPECT_EQ(resultValue(b.result(), "共享密钥 X25519(k, u) = "), opensslDerive(a.get(), c.get()));
    }
}

// An empty private key: a fresh one, written back into InputA, whose public
// key and shared secret a second run from InputA gives again.
TEST(KeyAgreementItems, FreshKeyIsWrittenBackAndReproduces)
{
    Bench b;
    ASSERT_EQ(x25519(b, u"", kRfc7748BobPublic), Outcome::Ok);
    const std::string first = u8(b.result());
    EXPECT_TRUE(first.starts_with("X25519 (RFC 7748)\r\n私钥随机生成，放入inputA\r\n")) << first;
    EXPECT_EQ(u8(b.get(Field::InputA)), resultValue(b.result(), "私钥 k = "));
    const std::string shared = resultValue(b.result(), "共享密钥 X25519(k, u) = ");
    b.wb.clearResult();
    ASSERT_EQ(x25519(b, std::u16string(b.get(Field::InputA)), kRfc7748BobPublic), Outcome::Ok);
    EXPECT_EQ(resultValue(b.result(), "共享密钥 X25519(k, u) = "), shared);

    for (const char16_t* curve : {u"P-256", u"P-384"}) {
        b.wb.clearResult();
        ASSERT_EQ(ecdh(b, u"", u"", curve), Outcome::Ok);
        const std::string pub = resultValue(b.result(), "公钥 04||x||y = ");
        EXPECT_EQ(pub.size(), curve == std::u16string_view(u"P-256") ? 130U : 194U);
        b.wb.clearResult();
        ASSERT_EQ(ecdh(b, std::u16string(b.get(Field::InputA)), u"", curve), Outcome::Ok);
        EXPECT_EQ(resultValue(b.result(), "公钥 04||x||y = "), pub);
        EXPECT_EQ(u8(b.result()).find("随机生成"), std::string::npos);
    }
}

TEST(KeyAgreementItems, Refusals)
{
    // The boxes' texts outlive the tables that point at them.
    const std::u16string peer33 = u"04" + std::u16string(kRfc7748BobPublic),
                         offCurve = u"04" + std::u16string(128, u'1'), short32 = u"02" + std::u16string(62, u'0'),
                         xOnly = u"05" + std::u16string(64, u'0'), zero = std::u16string(64, u'0');
    const std::vector<FieldText> x25519Base = {{Field::InputA, kRfc7748AlicePrivate},
                                               {Field::InputB, kRfc7748BobPublic}};
    const std::vector<RefusalCase> x25519Cases = {
        {"u = 0",
         calcX25519,
         {{Field::InputB, u"0000000000000000000000000000000000000000000000000000000000000000"}},
         u"shared secret is all zero: the peer's public key is a point of small order (RFC 7748 6.1)"},
        {"u = 1",
         calcX25519,
         {{Field::InputB, u"0100000000000000000000000000000000000000000000000000000000000000"}},
         u"shared secret is all zero: the peer's public key is a point of small order (RFC 7748 6.1)"},
        {"u of order 8",
         calcX25519,
         {{Field::InputB, u"e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"}},
         u"shared secret is all zero: the peer's public key is a point of small order (RFC 7748 6.1)"},
        {"private 31 bytes",
         calcX25519,
         {{Field::InputA, kRfc7748AlicePrivate.substr(2)}},
         u"InputA 私钥 private key: 32 bytes, got 31"},
        {"peer 33 bytes", calcX25519, {{Field::InputB, peer33}}, u"InputB 对方公钥 peer public key: 32 bytes, got 33"},
    };
    expectRefusals(x25519Base, x25519Cases);

    const std::vector<FieldText> ecdhBase = {{Field::InputA, kRfc5903P256InitiatorPrivate},
                                             {Field::InputB, kRfc5903P256ResponderPublic},
                                             {Field::InputC, u""}};
    const std::vector<RefusalCase> ecdhCases = {
        {"peer off the curve", calcEcdh, {{Field::InputB, offCurve}}, u"InputB key: public point is not on the curve"},
        {"peer of 32 bytes",
         calcEcdh,
         {{Field::InputB, short32}},
         u"InputB 对方公钥 peer public key: PEM, DER, or hex of a public key (33, 64 or 65 bytes), got 32 bytes of "
         u"hex"},
        {"peer 05 || x",
         calcEcdh,
         {{Field::InputB, xOnly}},
         u"InputB: compressed public key is not a point of the curve"},
        {"P-256 key, curve P-384",
         calcEcdh,
         {{Field::InputC, u"P-384"}},
         u"InputA 私钥 private key: PEM, DER, or hex of 48 bytes (d) or a public key (49, 96 or 97 bytes), got 32 "
         u"bytes of hex"},
        {"d = 0", calcEcdh, {{Field::InputA, zero}}, u"InputA key: private key is 0 or not below the curve order n"},
        {"public key in InputA",
         calcEcdh,
         {{Field::InputA, kRfc5903P256ResponderPublic}},
         u"InputA holds a public key: ECDH needs the private key there"},
        {"curve P-521", calcEcdh, {{Field::InputC, u"P-521"}}, u"InputC 曲线 curve: P-256 or P-384, got 'P-521'"},
        {"peer not a key",
         calcEcdh,
         {{Field::InputB, u"not a key"}},
         u"InputB 对方公钥 peer public key: a key as hex, PEM, DER or a file's path, got 'not a key'"},
    };
    expectRefusals(ecdhBase, ecdhCases);
}

// key-convert reads P-384 keys now: OpenSSL's PEM gives OpenSSL's public point.
TEST(KeyAgreementItems, KeyConvertReadsP384)
{
    const PkeyPtr k = opensslKey("EC", "P-384");
    ASSERT_TRUE(k);
    Bench b;
    b.set(Field::InputA, u16(pem(k.get(), true)));
    b.set(Field::InputB, u"");
    b.set(Field::InputC, u"");
    ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok) << u8(b.result());
    Bytes pub(97);
    std::size_t len = 0;
    ASSERT_EQ(EVP_PKEY_get_octet_string_param(k.get(), "encoded-pub-key", pub.data(), pub.size(), &len), 1);
    EXPECT_NE(u8(b.result()).find(hexOf(pub)), std::string::npos) << u8(b.result());
    EXPECT_NE(u8(b.result()).find("P-384"), std::string::npos);
}

}  // namespace
}  // namespace korvex::test
