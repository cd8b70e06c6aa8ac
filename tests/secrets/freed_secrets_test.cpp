// No item leaves a private key behind in memory it gives back: each item
// that reads or makes a key runs with the heap watch of freed_memory.h on,
// and no block freed during the run may hold the key's bytes or its hex.
//
// Where the line is drawn. The fields are the user's text and the item's
// output: the Workbench keeps them, and the copies the field readers take
// of a typed key are copies of the user's text. So every key is typed in
// upper-case hex (or given as PEM or a DER file, which hold no hex at all),
// and the watch looks for the key's bytes and for its lower-case hex, the
// form every item writes ("%02x", "%02x "), in ASCII and in UTF-16. What it
// finds is then a copy the item itself made: a decoded key, a DER or PEM
// body, a number's digits, or a text the item built from the key before
// it reached Result. The fields are sized before the run so that their own
// storage is never moved while the watch is on. Every run has a key of its
// own, made by OpenSSL, so no other allocation can hold it by chance.
//
// Built for glibc without AddressSanitizer: ASan replaces free itself and
// keeps freed blocks in quarantine, so this program is not built there.
#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "items/cipher/aead_items.h"
#include "items/digest/kdf_items.h"
#include "items/keys/keys_items.h"
#include "items/rsa/examples.h"
#include "items/rsa/rsa_items.h"
#include "items/sm2/sm2_items.h"
#include "platform/secret.h"
#include "secrets/freed_memory.h"
#include "support/openssl_command.h"
#include "support/openssl_support.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Fields = std::vector<std::pair<Field, std::u16string>>;

// Room each field gets before a run: more than Result holds before the
// 10000-unit rule empties it, plus the longest single text of these items.
constexpr std::size_t kFieldRoom = std::size_t(1) << 18;

std::u16string upperHex(const Bytes& v)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::u16string s;
    for (const std::uint8_t b : v) {
        s.push_back(static_cast<char16_t>(kDigits[b >> 4]));
        s.push_back(static_cast<char16_t>(kDigits[b & 15]));
    }
    return s;
}

Bytes bnParam(EVP_PKEY* key, const char* name, std::size_t size = 0)
{
    BIGNUM* bn = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(key, name, &bn), 1) << name;
    test::OwnedBignum owned(bn);
    Bytes out(size == 0 ? static_cast<std::size_t>(BN_num_bytes(bn)) : size);
    BN_bn2binpad(bn, out.data(), static_cast<int>(out.size()));
    return out;
}

std::string pkcs8Pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return pem;
}

// PKCS#1 "RSA PRIVATE KEY", the form the RSA_1024 items read.
std::string pkcs1Pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return pem;
}

Bytes pkcs8Der(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_EQ(i2d_PKCS8PrivateKey_bio(bio, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    Bytes der(data, data + n);
    BIO_free(bio);
    return der;
}

// What an RSA key must not leave behind: d and its two primes.
std::vector<std::pair<std::string, Bytes>> rsaSecrets(EVP_PKEY* key)
{
    return {{"d", bnParam(key, OSSL_PKEY_PARAM_RSA_D)},
            {"p", bnParam(key, OSSL_PKEY_PARAM_RSA_FACTOR1)},
            {"q", bnParam(key, OSSL_PKEY_PARAM_RSA_FACTOR2)}};
}

// OpenSSL's encryption of `message` under the public half of `key`.
Bytes opensslEncrypt(EVP_PKEY* key, const Bytes& message, bool oaep)
{
    test::OwnedPkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    Bytes out(static_cast<std::size_t>(EVP_PKEY_get_size(key)));
    std::size_t n = out.size();
    const bool ok = ctx != nullptr && EVP_PKEY_encrypt_init(ctx.get()) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), oaep ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING) == 1 &&
                    (!oaep || (EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) == 1 &&
                               EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) == 1)) &&
                    EVP_PKEY_encrypt(ctx.get(), out.data(), &n, message.data(), message.size()) == 1;
    EXPECT_TRUE(ok) << "OpenSSL refused to encrypt";
    out.resize(ok ? n : 0);
    return out;
}

// A fresh key from OpenSSL with what the items are given and what must not
// be left behind.
struct FreshKey {
    explicit FreshKey(const char* type, const char* curve = nullptr, std::size_t rsaBits = 2048)
    {
        if (std::string(type) == "RSA")
            pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", rsaBits));
        else if (curve != nullptr)
            pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, type, curve));
        else
            pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, type));
        EXPECT_NE(pkey, nullptr) << type;
        if (!pkey)
            return;
        pem = pkcs8Pem(pkey.get());
        der = pkcs8Der(pkey.get());
        const std::string t = type;
        if (t == "RSA") {
            pkcs1 = pkcs1Pem(pkey.get());
            secrets = rsaSecrets(pkey.get());
        } else if (t == "ED25519") {
            Bytes seed(32);
            std::size_t n = seed.size();
            EXPECT_EQ(EVP_PKEY_get_raw_private_key(pkey.get(), seed.data(), &n), 1);
            secrets = {{"seed", seed}};
        } else {
            secrets = {{"d", bnParam(pkey.get(), OSSL_PKEY_PARAM_PRIV_KEY, 32)}};
            pub.resize(65);
            std::size_t n = 0;
            EXPECT_EQ(EVP_PKEY_get_octet_string_param(pkey.get(), OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size(), &n),
                      1);
            pub.resize(n);
        }
    }
    const Bytes& d() const { return secrets.front().second; }
    Bytes x() const { return Bytes(pub.begin() + 1, pub.begin() + 33); }
    Bytes y() const { return Bytes(pub.begin() + 33, pub.end()); }

    test::OwnedPkey pkey;
    std::string pem;
    std::string pkcs1;  // RSA only
    Bytes der;
    Bytes pub;  // EC: 04 || x || y
    std::vector<std::pair<std::string, Bytes>> secrets;
};

class FreedSecrets : public ::testing::Test {
protected:
    void SetUp() override { test::freed::reset(); }
    void TearDown() override { test::freed::reset(); }

    void watchFor(const std::vector<std::pair<std::string, Bytes>>& secrets)
    {
        for (const auto& [name, bytes] : secrets)
            test::freed::addSecret(name, bytes);
    }

    // Every field gets its room, then its text ("" unless given); the item
    // runs with the watch on.
    Outcome run(ItemFunction item, const Fields& fields, bool keepLog = false)
    {
        for (const Field f : kAllFields) {
            b.set(f, std::u16string(kFieldRoom, u' '));
            b.set(f, u"");
        }
        for (const auto& [f, text] : fields)
            b.set(f, text);
        b.host.messages.reserve(16);
        test::freed::arm(keepLog);
        const Outcome outcome = item(b.wb);
        test::freed::disarm();
        return outcome;
    }

    void expectNothingLeft()
    {
        EXPECT_GT(test::freed::blocksSeen(), 0u) << "the watch saw no block freed";
        for (const std::string& hit : test::freed::hits())
            ADD_FAILURE() << hit;
    }

    test::Bench b;
};

// ---- keys and signatures ---------------------------------------------------

struct KeyCase {
    const char* name;
    const char* type;
    const char* curve;
    ItemFunction item;
    // The fields of the run, from the key (and a file it may be written to).
    std::function<Fields(const FreshKey&, const std::string& file)> fields;
    // A refused key must leave nothing behind either.
    Outcome outcome = Outcome::Ok;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// An RSA PKCS#1 "RSA PRIVATE KEY" PEM whose last INTEGER (qInv) is made an
// OCTET STRING: the reader refuses it after reading d, p and q.
std::u16string rsaPemWithBadLastInteger(const FreshKey& k)
{
    unsigned char* raw = nullptr;
    const int n = i2d_PrivateKey(k.pkey.get(), &raw);
    EXPECT_GT(n, 0);
    Bytes der(raw, raw + std::max(n, 0));
    OPENSSL_free(raw);
    const Bytes qinv = bnParam(k.pkey.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
    const std::size_t length = qinv.size() + ((qinv[0] & 0x80) != 0 ? 1 : 0);
    const std::size_t header = length < 0x80 ? 2 : 3;
    const std::size_t tag = der.size() - length - header;
    EXPECT_EQ(der[tag], 0x02);
    der[tag] = 0x04;
    BIO* bio = BIO_new(BIO_s_mem());
    EXPECT_GT(PEM_write_bio(bio, "RSA PRIVATE KEY", "", der.data(), static_cast<long>(der.size())), 0);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return test::u16(pem);
}

const KeyCase kKeyCases[] = {
    {"KeyConvertP256Pem", "EC", "P-256", calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, test::u16(k.pem)}};
     }},
    {"KeyConvertP256DerFile", "EC", "P-256", calcKeyConvert,
     [](const FreshKey& k, const std::string& file) {
         test::writeBinaryFile(file, k.der);
         return Fields{{Field::InputA, test::u16(file)}};
     }},
    {"KeyConvertP256DerHex", "EC", "P-256", calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, upperHex(k.der)}};
     }},
    {"KeyConvertP256RawD", "EC", "P-256", calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, upperHex(k.d())}, {Field::InputB, u"P-256"}};
     }},
    {"KeyConvertSm2Pem", "SM2", nullptr, calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, test::u16(k.pem)}};
     }},
    {"KeyConvertEd25519Pem", "ED25519", nullptr, calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, test::u16(k.pem)}};
     }},
    {"EcdsaP256SignPem", "EC", "P-256", calcEcdsaP256,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, u"616263"}, {Field::InputB, test::u16(k.pem)}, {Field::InputC, u"2"}};
     }},
    {"EcdsaP256SignRawD", "EC", "P-256", calcEcdsaP256,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, u"616263"}, {Field::InputB, upperHex(k.d())}, {Field::InputC, u"2"}};
     }},
    {"Ed25519SignPem", "ED25519", nullptr, calcEd25519,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, u"616263"}, {Field::InputB, test::u16(k.pem)}, {Field::InputC, u"2"}};
     }},
    {"KeyConvertRsaPem", "RSA", nullptr, calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, test::u16(k.pem)}};
     }},
    {"KeyConvertRsaDerFile", "RSA", nullptr, calcKeyConvert,
     [](const FreshKey& k, const std::string& file) {
         test::writeBinaryFile(file, k.der);
         return Fields{{Field::InputA, test::u16(file)}};
     }},
    {"RsaSignPkcs1v15Pem", "RSA", nullptr, calcRsaSign,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, u"616263"},
                       {Field::InputB, test::u16(k.pem)},
                       {Field::InputC, u"1"},
                       {Field::InputD, u"SHA-256"}};
     }},
    {"RsaSignPssPem", "RSA", nullptr, calcRsaSign,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, u"616263"},
                       {Field::InputB, test::u16(k.pem)},
                       {Field::InputC, u"2"},
                       {Field::InputD, u"SHA-256"}};
     }},
    {"RsaOaepDecryptPem", "RSA", nullptr, calcRsaOaep,
     [](const FreshKey& k, const std::string&) {
         const Bytes c = opensslEncrypt(k.pkey.get(), {0x31, 0x32, 0x33, 0x34}, true);
         return Fields{{Field::InputB, test::u16(k.pem)}, {Field::InputC, u"2"}, {Field::InputE, upperHex(c)}};
     }},
    // A DER key typed as hex that does not read (a byte after its end) is
    // refused as no key of any form.
    {"EcdsaP256SignRefusedDerHex", "EC", "P-256", calcEcdsaP256,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, u"616263"}, {Field::InputB, upperHex(k.der) + u"00"}, {Field::InputC, u"2"}};
     },
     Outcome::Failed},
    {"KeyConvertRsaPemRefusedInteger", "RSA", nullptr, calcKeyConvert,
     [](const FreshKey& k, const std::string&) {
         return Fields{{Field::InputA, rsaPemWithBadLastInteger(k)}};
     },
     Outcome::Failed},
};

class FreedKeySecrets : public FreedSecrets, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FreedKeySecrets, NoFreedBlockHoldsTheKey)
{
    const KeyCase& c = GetParam();
    const FreshKey key(c.type, c.curve);
    ASSERT_FALSE(key.secrets.empty());
    test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const Fields fields = c.fields(key, dir.file("key.der"));
    watchFor(key.secrets);
    ASSERT_EQ(run(c.item, fields), c.outcome) << test::u8(b.result());
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Items, FreedKeySecrets, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- RSA_1024 --------------------------------------------------------------

// The RSA_1024 items read a PKCS#1 PEM key in InputC and trace its DER and
// every number in "%02X " runs, so the watch also looks for the upper-case
// forms here (the fields hold base64, never hex). The example key the items
// come with, and a fresh one of the same form.
struct Rsa1024Case {
    const char* name;
    ItemFunction item;
    bool exampleKey;
};

void PrintTo(const Rsa1024Case& c, std::ostream* os)
{
    *os << c.name;
}

const Rsa1024Case kRsa1024Cases[] = {
    {"PrivateEncryptExampleKey", calcRsaPrivateEncrypt, true},
    {"PrivateDecryptExampleKey", calcRsaPrivateDecrypt, true},
    {"PrivateEncryptFreshKey", calcRsaPrivateEncrypt, false},
    {"PrivateDecryptFreshKey", calcRsaPrivateDecrypt, false},
};

class FreedRsa1024Secrets : public FreedSecrets, public ::testing::WithParamInterface<Rsa1024Case> {};

TEST_P(FreedRsa1024Secrets, NoFreedBlockHoldsTheKey)
{
    const Rsa1024Case& c = GetParam();
    const bool decrypt = c.item == calcRsaPrivateDecrypt;
    std::u16string keyText, input = u"31323334";
    test::OwnedPkey pkey;
    if (c.exampleKey) {
        keyText = kRsaExamplePrivateKey;
        pkey = test::opensslPrivateKeyFromPem(test::u8(keyText));
        if (decrypt)
            input = kRsaExampleCipherQ;
    } else {
        FreshKey fresh("RSA", nullptr, 1024);
        keyText = test::u16(fresh.pkcs1);
        if (decrypt)
            input =
                test::u16(test::opensslBase64Encode(opensslEncrypt(fresh.pkey.get(), {0x31, 0x32, 0x33, 0x34}, false)));
        pkey = std::move(fresh.pkey);
    }
    ASSERT_NE(pkey, nullptr);
    for (const auto& [name, bytes] : rsaSecrets(pkey.get()))
        test::freed::addSecret(name, bytes, true);
    ASSERT_EQ(run(c.item, {{Field::InputA, input}, {Field::InputC, keyText}}), Outcome::Ok) << test::u8(b.result());
    if (decrypt) {
        EXPECT_NE(test::u8(b.result()).find("31 32 33 34 \r\n"), std::string::npos) << test::u8(b.result());
    }
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Items, FreedRsa1024Secrets, ::testing::ValuesIn(kRsa1024Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- SM2 -------------------------------------------------------------------

// The SM2 items' fields for a key: d, x and y typed in upper case, as a user
// copies them from another tool.
Fields sm2KeyFields(const FreshKey& k)
{
    return {{Field::InputB, upperHex(k.d())}, {Field::InputC, upperHex(k.x())}, {Field::InputD, upperHex(k.y())}};
}

TEST_F(FreedSecrets, Sm2SignLeavesNoKey)
{
    const FreshKey key("SM2");
    Fields fields = sm2KeyFields(key);
    fields.emplace_back(Field::InputA, u"61626364");
    fields.emplace_back(Field::InputE, u"31323334353637383132333435363738");
    fields.emplace_back(Field::InputF, upperHex(test::randomBytes(32, 7)));
    watchFor(key.secrets);
    ASSERT_EQ(run(calcSm2Sign, fields), Outcome::Ok) << test::u8(b.result());
    expectNothingLeft();
}

TEST_F(FreedSecrets, Sm2EncryptAndDecryptLeaveNoKey)
{
    const FreshKey key("SM2");
    Fields fields = sm2KeyFields(key);
    fields.emplace_back(Field::InputA, u"00112233445566778899AABBCCDDEEFF");
    fields.emplace_back(Field::InputF, upperHex(test::randomBytes(32, 11)));
    watchFor(key.secrets);
    ASSERT_EQ(run(calcSm2Encrypt, fields), Outcome::Ok) << test::u8(b.result());
    expectNothingLeft();

    const std::u16string ciphertext = b.get(Field::InputG);
    test::freed::reset();
    watchFor(key.secrets);
    fields = {{Field::InputB, upperHex(key.d())}, {Field::InputA, ciphertext}, {Field::InputF, u"0102"}};
    ASSERT_EQ(run(calcSm2Decrypt, fields), Outcome::Ok) << test::u8(b.result());
    EXPECT_NE(test::u8(b.result()).find("00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff \r\n"), std::string::npos)
        << test::u8(b.result());
    expectNothingLeft();
}

// The key is made by the item, so every block freed during the run is kept
// and searched once InputB shows the key.
TEST_F(FreedSecrets, Sm2KeyPairLeavesNoKey)
{
    ASSERT_EQ(run(calcSm2KeyPair, {}, true), Outcome::Ok) << test::u8(b.result());
    ASSERT_FALSE(test::freed::logOverflowed());
    const Bytes d = test::bytesFromHex(test::u8(b.get(Field::InputB)));
    ASSERT_FALSE(d.empty());
    test::freed::addSecret("d", d);
    EXPECT_GT(test::freed::blocksSeen(), 0u);
    for (const std::string& hit : test::freed::searchLog())
        ADD_FAILURE() << hit;
}

// The key is made by the item: every block freed during the run is kept and
// searched once the private key PEM in Result gives d, p and q.
TEST_F(FreedSecrets, RsaKeyGenerationLeavesNoKey)
{
    ASSERT_EQ(run(calcRsaKeygen, {{Field::InputA, u"2048"}}, true), Outcome::Ok) << test::u8(b.result());
    ASSERT_FALSE(test::freed::logOverflowed());
    const std::string result = test::u8(b.result());
    const std::string end = "-----END PRIVATE KEY-----";
    const std::size_t from = result.find("-----BEGIN PRIVATE KEY-----"), to = result.find(end);
    ASSERT_NE(from, std::string::npos) << result;
    ASSERT_NE(to, std::string::npos) << result;
    const test::OwnedPkey pkey = test::opensslPrivateKeyFromPem(result.substr(from, to + end.size() - from));
    ASSERT_NE(pkey, nullptr) << result;
    watchFor(rsaSecrets(pkey.get()));
    EXPECT_GT(test::freed::blocksSeen(), 0u);
    for (const std::string& hit : test::freed::searchLog())
        ADD_FAILURE() << hit;
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// The GCM steps listing keeps the GHASH value after every block, values
// that come from the key: the list grows as they come, and no block it
// gives back may hold one. The first value is taken from the algorithm's
// own trace of the same run.
TEST_F(FreedSecrets, AesGcmStepsLeaveNoGhashValue)
{
    const Bytes key = test::randomBytes(16, 21);
    const Bytes iv = test::randomBytes(12, 22);
    const Bytes data = test::randomBytes(16 * 8, 23);
    AesKey aes;
    ASSERT_TRUE(aesSetKey(aes, key.data(), key.size()));
    GcmTrace trace;
    Bytes work = data;
    std::uint8_t tag[16];
    ASSERT_TRUE(gcmEncrypt(blockCipherOf(aes), iv.data(), iv.size(), nullptr, 0, work.data(), work.size(), tag,
                           sizeof tag, &trace));
    ASSERT_GT(trace.ghash.size(), 2u);
    test::freed::addNeedle("first GHASH value", Bytes(trace.ghash[0].begin(), trace.ghash[0].end()));
    ASSERT_EQ(run(calcAesGcm, {{Field::InputA, upperHex(data)},
                               {Field::InputB, upperHex(key)},
                               {Field::InputC, u"1"},
                               {Field::InputD, upperHex(iv)},
                               {Field::InputE, u"1"}}),
              Outcome::Ok)
        << test::u8(b.result());
    expectNothingLeft();
}

// A PBKDF2 run with its steps listed and cancelled after U1 and U2 were
// kept: neither may be left behind. U1 = HMAC(P, S || INT(1)) (RFC 8018
// 5.2) comes from OpenSSL.
struct CancellingHost : WorkbenchHost {
    void messageBox(std::u16string_view) override {}
    bool progress(std::uint64_t done, std::uint64_t) override { return done == 0; }
};

TEST_F(FreedSecrets, CancelledPbkdf2StepsLeaveNoU1)
{
    const std::string password = "pw", salt = "salt";
    const std::string saltAndIndex = salt + std::string("\0\0\0\1", 4);
    Bytes u1(32);
    unsigned int n = 0;
    ASSERT_NE(HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()),
                   reinterpret_cast<const unsigned char*>(saltAndIndex.data()), saltAndIndex.size(), u1.data(), &n),
              nullptr);
    ASSERT_EQ(n, 32u);
    CancellingHost host;
    Workbench wb(&host);
    const Fields fields = {{Field::InputA, u"pw"},     {Field::InputB, u"salt"}, {Field::InputC, u"SHA256"},
                           {Field::InputD, u"100000"}, {Field::InputE, u"32"},   {Field::InputF, u"1"},
                           {Field::InputG, u"1"}};
    for (const Field f : kAllFields) {
        wb.setField(f, std::u16string(kFieldRoom, u' '));
        wb.setField(f, u"");
    }
    for (const auto& [f, text] : fields)
        wb.setField(f, text);
    test::freed::addSecret("U1", u1);
    test::freed::arm();
    const Outcome outcome = calcPbkdf2(wb);
    test::freed::disarm();
    ASSERT_EQ(outcome, Outcome::Failed) << test::u8(wb.field(Field::Result));
    EXPECT_EQ(test::u8(wb.field(Field::Result)), "calculation cancelled\r\n");
    expectNothingLeft();
}

// ECDSA P-256 and Ed25519 key pairs: the key is made by the item, so every
// block freed during the run is kept and searched once InputB shows it, for
// d (or the seed) and for the first line of the private key's PEM in UTF-16.
TEST_F(FreedSecrets, EcdsaAndEd25519KeyPairsLeaveNoKey)
{
    for (ItemFunction item : {calcEcdsaP256, calcEd25519}) {
        test::freed::reset();
        ASSERT_EQ(run(item, {{Field::InputC, u"1"}}, true), Outcome::Ok) << test::u8(b.result());
        ASSERT_FALSE(test::freed::logOverflowed());
        const Bytes d = test::bytesFromHex(test::u8(b.get(Field::InputB)));
        ASSERT_FALSE(d.empty());
        test::freed::addSecret("d", d);
        const std::u16string result = b.result();
        const std::size_t pem = result.find(u"-----BEGIN PRIVATE KEY-----\r\n");
        ASSERT_NE(pem, std::u16string::npos);
        const std::size_t body = pem + 29;
        const std::u16string firstLine = result.substr(body, result.find(u"\r\n", body) - body);
        Bytes utf16(reinterpret_cast<const std::uint8_t*>(firstLine.data()),
                    reinterpret_cast<const std::uint8_t*>(firstLine.data() + firstLine.size()));
        test::freed::addSecret("private key PEM line", utf16);
        for (const std::string& hit : test::freed::searchLog())
            ADD_FAILURE() << hit;
    }
}

// The one secret type itself: bytes given new contents longer than the
// old ones move to a new block, and the block they leave must be wiped.
TEST_F(FreedSecrets, SecretBytesGivenLongerContentsLeaveNoOldBytes)
{
    const Bytes old = test::randomBytes(32, 11);
    const Bytes longer = test::randomBytes(4096, 12);
    test::freed::addNeedle("old contents", old);
    platform::SecretBytes secret(old.begin(), old.end());
    test::freed::arm();
    secret.assign(longer.begin(), longer.end());
    test::freed::disarm();
    EXPECT_EQ(secret, platform::SecretBytes(longer.begin(), longer.end()));
    expectNothingLeft();
}

// The same when the new contents are a plain vector assigned to it.
TEST_F(FreedSecrets, SecretBytesAssignedALongerVectorLeaveNoOldBytes)
{
    const Bytes old = test::randomBytes(32, 13);
    const Bytes longer = test::randomBytes(4096, 14);
    test::freed::addNeedle("old contents", old);
    platform::SecretBytes secret(old.begin(), old.end());
    test::freed::arm();
    secret = longer;
    test::freed::disarm();
    EXPECT_EQ(secret, platform::SecretBytes(longer.begin(), longer.end()));
    expectNothingLeft();
}

}  // namespace
}  // namespace korvex
