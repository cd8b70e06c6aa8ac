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
#include <openssl/pem.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "items/keys/keys_items.h"
#include "items/sm2/sm2_items.h"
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

// A fresh key from OpenSSL with what the items are given and what must not
// be left behind.
struct FreshKey {
    explicit FreshKey(const char* type, const char* curve = nullptr)
    {
        if (std::string(type) == "RSA")
            pkey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(2048)));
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
            secrets = {{"d", bnParam(pkey.get(), OSSL_PKEY_PARAM_RSA_D)},
                       {"p", bnParam(pkey.get(), OSSL_PKEY_PARAM_RSA_FACTOR1)},
                       {"q", bnParam(pkey.get(), OSSL_PKEY_PARAM_RSA_FACTOR2)}};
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
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// RSA keys (key-convert, rsa-sign) are not here yet: the big-number engine
// and the RSA output still free unwiped copies of d, p and q.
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
    ASSERT_EQ(run(c.item, fields), Outcome::Ok) << test::u8(b.result());
    expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Items, FreedKeySecrets, ::testing::ValuesIn(kKeyCases),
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

}  // namespace
}  // namespace korvex
