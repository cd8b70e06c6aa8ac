// Key text parsing: PEM armour, the printed trace and the key store, against
// keys made and read by OpenSSL; the refusals of other key sizes and forms;
// DER data that ends early.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "items/rsa/examples.h"
#include "items/rsa/rsa_keys.h"
#include "rsa_test_util.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using rsatest::Bytes;
using rsatest::hexRunOf;
using test::Bench;
using test::u16;
using test::u8;

using Pkey = test::OwnedPkey;

// Each field holds a big-endian magnitude without a leading zero byte, as OpenSSL's big-number
// export gives it. The 00 that DER puts before a value with its top bit set is therefore absent,
// and the expected trace and store contents rest on that form.
struct RsaParts {
    Bytes n, e, d, p, q, dp, dq, qinv;
};

Bytes bnParam(const EVP_PKEY* key, const char* name)
{
    // Starting from null makes OpenSSL allocate the number, so this function owns it and has to
    // free it.
    BIGNUM* bn = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(key, name, &bn), 1) << name;
    // The buffer is sized to the value, not to the key: 65537 gives the three bytes 01 00 01, and
    // a private value that happens to be small gives fewer bytes than the modulus.
    Bytes out(static_cast<std::size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, out.data());
    BN_free(bn);
    return out;
}

RsaParts partsOf(const EVP_PKEY* key, bool withPrivate)
{
    RsaParts r;
    r.n = bnParam(key, OSSL_PKEY_PARAM_RSA_N);
    r.e = bnParam(key, OSSL_PKEY_PARAM_RSA_E);
    // A key read from a public PEM has no private parameters, and asking for them would record a
    // failure in bnParam. Without the flag the six private fields stay empty.
    if (withPrivate) {
        r.d = bnParam(key, OSSL_PKEY_PARAM_RSA_D);
        r.p = bnParam(key, OSSL_PKEY_PARAM_RSA_FACTOR1);
        r.q = bnParam(key, OSSL_PKEY_PARAM_RSA_FACTOR2);
        r.dp = bnParam(key, OSSL_PKEY_PARAM_RSA_EXPONENT1);
        r.dq = bnParam(key, OSSL_PKEY_PARAM_RSA_EXPONENT2);
        r.qinv = bnParam(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
    }
    return r;
}

Pkey privateKeyFromDer(const Bytes& der)
{
    // The d2i call moves the pointer it is given past the bytes it reads, so it gets a local copy.
    const unsigned char* p = der.data();
    return Pkey(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size())));
}

std::string hexU(const Bytes& b)
{
    // The format leaves a space after each byte, the last one included: 01 00 01 becomes "01 00 01
    // " before the line end.
    return hexRunOf(b, "%02X ");
}

// The four sections every parse prints before its DER walk.
std::string leadingSections(const std::string& pem, bool isPublic)
{
    // The expected bytes come from the test helper and OpenSSL's decoder, not from the parser
    // under test. Both character counts below are the body's, while the decode count is the DER's:
    // the example public key has 216 characters and 162 bytes.
    const std::string body = rsatest::pemBody(pem);
    const Bytes der = test::opensslBase64Decode(body);
    std::string s = isPublic ? "parse public pem format,result\r\n" : "parse private pem format,result\r\n";
    s += "after del header and ends,del 0x0A. bytes = " + std::to_string(body.size()) + "\r\n" + body + "\r\n";
    s += "change ascii to hex, bytes = " + std::to_string(body.size()) + "\r\n" + hexRunOf(body, "%02X ") + "\r\n";
    // The two parsers word this heading differently: only the private one adds ", hex:".
    s += isPublic ? "base64 decode, bytes = " + std::to_string(der.size()) + "\r\n"
                  : "base64 decode, bytes = " + std::to_string(der.size()) + ", hex:\r\n";
    s += hexU(der) + "\r\n";
    s += "parse all pem bytes, asn1 type simple decode\r\n";
    return s;
}

// The dotted form follows from the bytes: 2A is 42 = 1*40 + 2, 86 48 is 6*128 + 72 = 840, and 86
// F7 0D is 6*16384 + 119*128 + 13 = 113549.
const char* kOidLines = "tag rsa oid: 30 0D 06 09 \r\n"
                        "oid:2A 86 48 86 F7 0D 01 01 01 \r\n"
                        "OID: 1.2.840.113549.1.1.1 means the algorithm is RSA\r\n";

// The walk of a 1024-bit SubjectPublicKeyInfo with exponent 65537.
std::string publicWalk1024(const Bytes& n)
{
    // Length 129 is the 00 sign byte plus 128 modulus bytes. The argument comes without the 00, so
    // this text fits only a modulus of exactly 128 bytes with its top bit set.
    return std::string(kOidLines) + "key data type: 02\r\nlen type: 81, key len = 129\r\n" +
           "data 0 = 00,so key len - 1 = 128\r\nkey data:\r\n" + hexU(n) + "\r\n" +
           "key data type: 02\r\nlen = 03\r\nExponential:\r\n01 00 01 \r\n";
}

std::string privateElement(const char* name, const Bytes& v)
{
    // The printed length leaves out the DER sign byte: an element stored as 02 41 00 ... has 65
    // content bytes but shows len = 64. The doubled line end puts an empty line after each
    // element.
    return std::string(name) + " data: len = " + std::to_string(v.size()) + "\r\n" + hexU(v) + "\r\n\r\n";
}

std::string privateWalk(const RsaParts& r)
{
    // The order is that of the elements in the DER, so a walk that stops early prints a prefix of
    // this text. The version that comes first in the DER leaves no line when it is accepted.
    return privateElement("module", r.n) + privateElement("Exponent", r.e) + privateElement("privateExponent", r.d) +
           privateElement("prime1", r.p) + privateElement("prime2", r.q) + privateElement("exponent1", r.dp) +
           privateElement("exponent2", r.dq) + privateElement("coefficient", r.qinv);
}

std::string examplePublicPem()
{
    return u8(kRsaExamplePublicKey);
}

std::string examplePrivatePem()
{
    return u8(kRsaExamplePrivateKey);
}

Bytes exampleDer(bool isPublic)
{
    // The caller gets its own copy, so tests can change, lengthen or cut the bytes without
    // touching the shared example.
    return test::opensslBase64Decode(rsatest::pemBody(isPublic ? examplePublicPem() : examplePrivatePem()));
}

RsaParts exampleParts()
{
    Pkey key = privateKeyFromDer(exampleDer(false));
    // ASSERT macros return without a value and so cannot stand in a function that returns one.
    // That is why the helpers here use EXPECT.
    EXPECT_TRUE(key);
    return partsOf(key.get(), true);
}

// --- the example key pair ---------------------------------------------------

TEST(RsaExampleKeys, AreTheShippedKeyFilesWithLfLineEnds)
{
    // 272 is a 26-character BEGIN line, 216 base64 characters in four lines, a 24-character END
    // line and six line feeds. The private text's 887 adds up the same way: 31 + 812 + 29 and 15
    // line feeds.
    EXPECT_EQ(kRsaExamplePublicKey.size(), 272u);
    EXPECT_EQ(kRsaExamplePrivateKey.size(), 887u);
    EXPECT_EQ(examplePublicPem(), test::readDataFile("rsa_example_public_1024.pem"));
    EXPECT_EQ(examplePrivatePem(), test::readDataFile("rsa_example_private_1024.pem"));
    // The line-end test makes its CR LF variant by putting a CR before each LF, which relies on
    // the text having none to begin with.
    EXPECT_EQ(kRsaExamplePublicKey.find(u'\r'), std::u16string_view::npos);
    EXPECT_EQ(kRsaExamplePrivateKey.find(u'\r'), std::u16string_view::npos);

    // One key pair: the public key's modulus and exponent are the private key's.
    const unsigned char* p = nullptr;
    // The bytes need a named variable because the decoder reads them through a pointer.
    const Bytes spki = exampleDer(true);
    p = spki.data();
    Pkey pub(d2i_PUBKEY(nullptr, &p, static_cast<long>(spki.size())));
    ASSERT_TRUE(pub);
    const RsaParts pubParts = partsOf(pub.get(), false);
    const RsaParts parts = exampleParts();
    EXPECT_EQ(pubParts.n, parts.n);
    EXPECT_EQ(pubParts.e, parts.e);
    // 128 bytes with the top bit set is the shape publicWalk1024 assumes: it forces the 00 sign
    // byte and with it the length 129.
    EXPECT_EQ(parts.n.size(), 128u);
    EXPECT_GE(parts.n[0], 0x80);
}

// --- extractPemBody ---------------------------------------------------------

TEST(ExtractPemBody, KeepsTheBase64BodyOnly)
{
    struct Case {
        const char* text;
        const char* body;
    };
    // Whitespace is treated in two ways. Between labels, spaces and tabs go along with the line
    // ends; with no label at all, only CR and LF are removed. Text before the first label and
    // after the body is dropped, and a single dash is enough to end the body.
    const Case cases[] = {
        {"-----BEGIN X-----\nQUJD\nREVG\n-----END X-----\n", "QUJDREVG"},
        {"-----BEGIN X-----\r\nQUJD\r\nREVG\r\n-----END X-----\r\n", "QUJDREVG"},
        {"-----BEGIN X-----QUJDREVG-----END X-----", "QUJDREVG"},
        {"  \t-----BEGIN X----- Q U\tJD\n-----END X-----", "QUJD"},
        {"junk before -----BEGIN A B-----\nQUJD\n-----END A B-----\ntrailing", "QUJD"},
        {"QUJD\r\nREVG\n", "QUJDREVG"},          // bare base64: CR and LF go
        {"QU JD\tREVG", "QU JD\tREVG"},          // ...tabs and spaces stay
        {"-----BEGIN X-----\nQU=D\n-", "QU=D"},  // no closing label needed
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        std::vector<std::uint8_t> buf(text.begin(), text.end());
        // The extra zero keeps the buffer non-empty for the empty text. It is not counted in the
        // length passed below.
        buf.push_back(0);
        // Input and output are the same buffer, so this also checks that the text can be reduced
        // in place. The result is the number of bytes kept, 8 for QUJDREVG.
        const std::int32_t j = extractPemBody(buf.data(), static_cast<std::int32_t>(text.size()), buf.data());
        EXPECT_EQ(std::string(buf.begin(), buf.begin() + j), c.body) << c.text;
    }
}

// --- public key ---------------------------------------------------------------

TEST(PublicKeyText, ExampleKeyGivesTheFullTraceAndFillsTheStore)
{
    Bench b;
    // Old text is put in the box first, so the exact comparison below also proves that an accepted
    // key replaces earlier output instead of adding to it.
    b.set(Field::Result, u"earlier output\r\n");
    b.set(Field::InputB, kRsaExamplePublicKey);
    ASSERT_TRUE(parsePublicKeyText(b.wb));
    const RsaParts parts = exampleParts();
    EXPECT_EQ(u8(b.result()), leadingSections(examplePublicPem(), true) + publicWalk1024(parts.n));
    EXPECT_TRUE(b.host.messages.empty());

    const RsaKeyStore& s = rsaKeyStore();
    // ASSERT, because the next check reads 128 bytes through a raw pointer. The stored modulus has
    // no 00 sign byte, so its length is 128 and not the 129 of the DER.
    ASSERT_EQ(s.publicModulusLength, 128);
    EXPECT_EQ(Bytes(s.publicModulus, s.publicModulus + 128), parts.n);
    ASSERT_EQ(s.publicExponentLength, 3);
    EXPECT_EQ(Bytes(s.publicExponent, s.publicExponent + 3), (Bytes{1, 0, 1}));
}

TEST(PublicKeyText, FreshOpenSslKeyGivesTheExactTrace)
{
    // This generator uses the exponent 65537, which publicWalk1024 has written into its expected
    // text.
    Pkey key(EVP_RSA_gen(1024));
    ASSERT_TRUE(key);
    // A null pointer makes i2d allocate the output, which has to go back through OPENSSL_free once
    // the PEM text has been built from it.
    unsigned char* der = nullptr;
    const int len = i2d_PUBKEY(key.get(), &der);
    ASSERT_GT(len, 0);
    const std::string pem = rsatest::toPem("PUBLIC KEY", Bytes(der, der + len));
    OPENSSL_free(der);

    Bench b;
    b.set(Field::InputB, u16(pem));
    ASSERT_TRUE(parsePublicKeyText(b.wb));
    EXPECT_EQ(u8(b.result()), leadingSections(pem, true) + publicWalk1024(partsOf(key.get(), false).n));
}

TEST(PublicKeyText, LineEndsAndArmourDoNotChangeTheBody)
{
    const std::string pem = examplePublicPem();
    std::string crlf;
    for (char c : pem)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string oneLine;
    for (char c : pem)
        if (c != '\n')
            oneLine += c;
    // From just after the first line feed up to the END label: 247 - 26 - 1 = 220 characters for
    // the example, 216 of base64 and four line feeds. The parser still has line ends to remove,
    // but no label to guide it.
    const std::string bare = pem.substr(pem.find('\n') + 1, pem.find("-----END") - pem.find('\n') - 1);

    // One expected text serves all four variants, because the trace shows the body only after
    // labels and line ends are gone.
    const std::string expected = leadingSections(pem, true) + publicWalk1024(exampleParts().n);
    for (const std::string& text : {pem, crlf, oneLine, bare}) {
        Bench b;
        b.set(Field::InputB, u16(text));
        ASSERT_TRUE(parsePublicKeyText(b.wb)) << text;
        EXPECT_EQ(u8(b.result()), expected) << text;
    }
}

TEST(PublicKeyText, OtherKeySizesAreRefusedAtByte25)
{
    // The parser looks for the modulus tag at a fixed offset. In a SubjectPublicKeyInfo it lies at
    // byte 25 for 1024 bits, but at 22 for 512 and at 28 for 2048, where the enclosing lengths
    // take fewer or more bytes.
    for (const char* file : {"rsa_512_public.pem", "rsa_2048_public.pem"}) {
        const std::string pem = test::readDataFile(file);
        ASSERT_FALSE(pem.empty()) << file;
        Bench b;
        b.set(Field::InputB, u16(pem));
        EXPECT_FALSE(parsePublicKeyText(b.wb));
        EXPECT_EQ(u8(b.result()), leadingSections(pem, true) + "can not find first tag 0x02\r\n") << file;
        // The refusal shows only in the trace. In the public parser, message boxes belong to a bad
        // text length, a failed decode and data that runs out inside an element.
        EXPECT_TRUE(b.host.messages.empty());
    }
}

TEST(PublicKeyText, TextLengthChecks)
{
    struct Case {
        std::u16string text;
        bool ok;
    };
    std::u16string padded(kRsaExamplePublicKey);
    // Adds 728 spaces after the END label, where they count towards the text length but never
    // enter the body.
    padded.append(1000 - padded.size(), u' ');
    const Case cases[] = {
        {u"", false},
        {padded, true},                       // 1000 characters
        {padded + u" ", false},               // 1001
        {std::u16string(600, u'中'), false},  // 600 characters, 1200 bytes
    };
    for (const Case& c : cases) {
        Bench b;
        b.set(Field::Result, u"kept\r\n");
        b.set(Field::InputB, c.text);
        EXPECT_EQ(parsePublicKeyText(b.wb), c.ok) << c.text.size();
        if (c.ok) {
            EXPECT_TRUE(b.host.messages.empty());
        } else {
            ASSERT_EQ(b.host.messages.size(), 1u);
            EXPECT_EQ(b.host.messages[0], u"public key len err");
            // The length check comes before anything else, so a refused text leaves the earlier
            // output alone.
            EXPECT_EQ(b.result(), u"kept\r\n");  // nothing emptied or printed
        }
    }
}

TEST(PublicKeyText, Base64AndFirstByteFailures)
{
    {
        Bench b;
        // Five characters are no whole number of base64 groups of four. The two sections printed
        // before decoding are already in the result when the box appears.
        b.set(Field::InputB, u"-----BEGIN PUBLIC KEY-----\nMIGfM\n-----END PUBLIC KEY-----\n");
        EXPECT_FALSE(parsePublicKeyText(b.wb));
        ASSERT_EQ(b.host.messages.size(), 1u);
        EXPECT_EQ(b.host.messages[0], u"base64Decode err");
        EXPECT_EQ(u8(b.result()),
                  "parse public pem format,result\r\nafter del header and ends,del 0x0A. bytes = 5\r\nMIGfM\r\n"
                  "change ascii to hex, bytes = 5\r\n4D 49 47 66 4D \r\n");
    }
    {
        Bench b;
        b.set(Field::InputB, u"MQ==");  // one byte, 0x31
        EXPECT_FALSE(parsePublicKeyText(b.wb));
        // Decoding worked, so all four leading sections are there, and the walk stops at its very
        // first byte because 31 is not the SEQUENCE tag 30.
        EXPECT_EQ(u8(b.result()),
                  "parse public pem format,result\r\nafter del header and ends,del 0x0A. bytes = 4\r\nMQ==\r\n"
                  "change ascii to hex, bytes = 4\r\n4D 51 3D 3D \r\nbase64 decode, bytes = 1\r\n31 \r\n"
                  "parse all pem bytes, asn1 type simple decode\r\ncan not find first tag 0 ~ 0x30\r\n");
    }
}

// DER that ends early: the walk never reads past the decoded bytes and stops
// with the failure of the position it reached.
TEST(PublicKeyText, ShortDerStopsWithoutReadingPastTheData)
{
    const Bytes der = exampleDer(true);
    const std::string oidAndTag = std::string(kOidLines) + "key data type: 02\r\n";
    const std::string modulusHead = oidAndTag + "len type: 81, key len = 129\r\ndata 0 = 00,so key len - 1 = 128\r\n";
    struct Case {
        // Number of DER bytes kept. In the full key the modulus tag is at 25, its length 81 81 at
        // 26 and 27, the 00 at 28 and the modulus from 29 to 156. The exponent's tag is at 157,
        // its length at 158 and its value from 159 to 161, so 161 bytes lack just the last one.
        std::size_t d;
        const char* box;   // nullptr: no message box
        std::string tail;  // what follows the four leading sections
    };
    const Case cases[] = {
        {2, nullptr, "can not find first tag 0x02\r\n"},
        {18, nullptr, "can not find first tag 0x02\r\n"},  // fewer than 26 bytes
        {25, nullptr, "can not find first tag 0x02\r\n"},
        {26, "length less\r\n", oidAndTag},                                      // no length byte
        {28, "length less\r\n", oidAndTag + "len type: 81, key len = 129\r\n"},  // no first content byte
        {100, "length less\r\n", modulusHead},                                   // modulus cut short
        {157, nullptr, "can not find first tag 0x02\r\n"},                       // nothing after the modulus
        {158, "length less\r\n", modulusHead + "key data:\r\n" + hexU(exampleParts().n) + "\r\nkey data type: 02\r\n"},
        {161, "length less\r\n",
         modulusHead + "key data:\r\n" + hexU(exampleParts().n) + "\r\nkey data type: 02\r\nlen = 03\r\n"},
    };
    for (const Case& c : cases) {
        // The shortened bytes are encoded again as bare base64, so the text itself decodes without
        // error and only the DER inside is incomplete.
        const std::string body = test::opensslBase64Encode(Bytes(der.begin(), der.begin() + static_cast<long>(c.d)));
        Bench b;
        b.set(Field::InputB, u16(body));
        EXPECT_FALSE(parsePublicKeyText(b.wb)) << c.d;
        EXPECT_EQ(u8(b.result()), leadingSections(body, true) + c.tail) << c.d;
        if (c.box == nullptr) {
            EXPECT_TRUE(b.host.messages.empty()) << c.d;
        } else {
            ASSERT_EQ(b.host.messages.size(), 1u) << c.d;
            EXPECT_EQ(u8(b.host.messages[0]), c.box);
        }
    }
}

TEST(PublicKeyText, LongFormExponentLength)
{
    // 02 81 03 01 00 01: the exponent's length in the long form.
    Bytes der = exampleDer(true);
    // Pins the layout: with 162 bytes in all, the exponent's length byte is at offset 158.
    ASSERT_EQ(der.size(), 162u);
    // Putting 81 before the 03 keeps the value and changes only the form of its length. The
    // enclosing lengths stay as they were, so success also shows that the walk does not hold the
    // exponent to them.
    der.insert(der.begin() + 158, 0x81);
    const std::string body = test::opensslBase64Encode(der);
    Bench b;
    b.set(Field::InputB, u16(body));
    ASSERT_TRUE(parsePublicKeyText(b.wb));
    const std::string walk = publicWalk1024(exampleParts().n);
    // Searching from the end finds the exponent's own length line, which the long form replaces.
    // The comma after 81 is the full-width character, three bytes in UTF-8, and an ASCII comma
    // would not match.
    const std::string expectedWalk =
        walk.substr(0, walk.rfind("len = 03")) + "E len type: 81， exp_len = 3\r\nExponential:\r\n01 00 01 \r\n";
    EXPECT_EQ(u8(b.result()), leadingSections(body, true) + expectedWalk);
    EXPECT_EQ(rsaKeyStore().publicExponentLength, 3);
}

// --- private key ------------------------------------------------------------------

TEST(PrivateKeyText, ExampleKeyGivesTheFullTraceAndFillsTheStore)
{
    Bench b;
    b.set(Field::InputC, kRsaExamplePrivateKey);
    ASSERT_TRUE(parsePrivateKeyText(b.wb));
    const RsaParts r = exampleParts();
    EXPECT_EQ(u8(b.result()), leadingSections(examplePrivatePem(), false) + privateWalk(r));
    EXPECT_TRUE(b.host.messages.empty());

    const RsaKeyStore& s = rsaKeyStore();
    ASSERT_EQ(s.privateModulusLength, 128);
    EXPECT_EQ(Bytes(s.privateModulus, s.privateModulus + 128), r.n);
    // The length is taken from the key and not written as 128, since a private exponent can be
    // shorter than the modulus.
    ASSERT_EQ(s.privateExponentLength, r.d.size());
    EXPECT_EQ(Bytes(s.privateExponent, s.privateExponent + r.d.size()), r.d);
    // The private key keeps its own copy of the public exponent, apart from the one the public
    // parser fills.
    EXPECT_EQ(Bytes(s.privatePublicExponent, s.privatePublicExponent + 3), r.e);
    EXPECT_EQ(Bytes(s.prime1, s.prime1 + r.p.size()), r.p);
    EXPECT_EQ(Bytes(s.prime2, s.prime2 + r.q.size()), r.q);
    EXPECT_EQ(Bytes(s.exponent1, s.exponent1 + r.dp.size()), r.dp);
    EXPECT_EQ(Bytes(s.exponent2, s.exponent2 + r.dq.size()), r.dq);
    EXPECT_EQ(Bytes(s.coefficient, s.coefficient + r.qinv.size()), r.qinv);
}

TEST(PrivateKeyText, FreshOpenSslKeyGivesTheExactTrace)
{
    Pkey key(EVP_RSA_gen(1024));
    ASSERT_TRUE(key);
    unsigned char* der = nullptr;
    const int len = i2d_PrivateKey(key.get(), &der);  // PKCS#1 RSAPrivateKey
    ASSERT_GT(len, 0);
    const std::string pem = rsatest::toPem("RSA PRIVATE KEY", Bytes(der, der + len));
    OPENSSL_free(der);

    Bench b;
    b.set(Field::InputC, u16(pem));
    ASSERT_TRUE(parsePrivateKeyText(b.wb));
    // In a random key some values need a sign byte and others have fewer bytes than usual. Both
    // sides drop the sign byte and print the actual length, so the texts match for any such key.
    EXPECT_EQ(u8(b.result()), leadingSections(pem, false) + privateWalk(partsOf(key.get(), true)));
}

TEST(PrivateKeyText, TextLengthChecks)
{
    std::u16string padded(kRsaExamplePrivateKey);
    // Adds 113 line feeds to the 887 characters, which reaches the limit without changing the
    // body.
    padded.append(1000 - padded.size(), u'\n');
    {
        Bench b;
        b.set(Field::InputC, padded);  // exactly 1000 characters
        EXPECT_TRUE(parsePrivateKeyText(b.wb));
        EXPECT_TRUE(b.host.messages.empty());
    }
    // Refused texts are the empty one, one with 1001 characters, and a 2048-bit key, whose PEM
    // text is well over the limit. Larger private keys thus fail on length before any DER is
    // looked at.
    for (const std::u16string& text :
         {std::u16string(), padded + u"\n", u16(test::readDataFile("rsa_2048_private.pem"))}) {
        Bench b;
        b.set(Field::InputC, text);
        EXPECT_FALSE(parsePrivateKeyText(b.wb)) << text.size();
        ASSERT_EQ(b.host.messages.size(), 1u);
        EXPECT_EQ(b.host.messages[0], u"private key len err");
        EXPECT_TRUE(b.result().empty());
    }
}

// Runs the private parser on DER bytes and returns what follows the four
// leading sections.
std::string privateTail(const Bytes& der, bool expectOk = false)
{
    const std::string body = test::opensslBase64Encode(der);
    Bench b;
    b.set(Field::InputC, u16(body));
    EXPECT_EQ(parsePrivateKeyText(b.wb), expectOk);
    // Once the text length is accepted, the cases run through this helper must fail in the trace
    // alone. The public parser differs, showing a box when data runs out.
    EXPECT_TRUE(b.host.messages.empty());
    const std::string all = u8(b.result());
    const std::string lead = leadingSections(body, false);
    EXPECT_EQ(all.substr(0, lead.size()), lead);
    // Taking a substring from beyond the end would throw, so a result that is too short is
    // returned whole and shows up in the caller's comparison.
    return all.size() >= lead.size() ? all.substr(lead.size()) : all;
}

TEST(PrivateKeyText, VersionOtherThanZeroIsRefused)
{
    Bytes der = exampleDer(false);
    // The outer SEQUENCE header takes four bytes, so the version 02 01 00 occupies offsets 4 to 6.
    ASSERT_EQ(der[4], 0x02);
    der[6] = 0x01;  // 02 01 01: a multi-prime key's version
    EXPECT_EQ(privateTail(der), "tag not 02 01 00\r\n");
}

TEST(PrivateKeyText, LengthFormsOutsideTheAcceptedOnesAreRefused)
{
    const RsaParts r = exampleParts();
    const Bytes der = exampleDer(false);
    // prime1 at offset 276: 02 41 00 ... -> 02 84 00 00 00 41 00 ...
    {
        Bytes mod = der;
        ASSERT_EQ(mod[276], 0x02);
        ASSERT_EQ(mod[277], 0x41);
        // 84 announces four length bytes. Their value is still 65, so the element is refused for
        // the form of its length and not for its size.
        mod[277] = 0x84;
        mod.insert(mod.begin() + 278, {0x00, 0x00, 0x00, 0x41});
        EXPECT_EQ(privateTail(mod), privateElement("module", r.n) + privateElement("Exponent", r.e) +
                                        privateElement("privateExponent", r.d) + "prime1 len too big\r\n");
    }
    // The public exponent takes one or two length bytes, not three.
    {
        Bytes mod = der;
        ASSERT_EQ(mod[139], 0x02);
        mod[140] = 0x83;
        mod.insert(mod.begin() + 141, {0x00, 0x00, 0x03});
        // The modulus is already printed when the exponent is refused, because the walk prints
        // each element as soon as it has been read.
        EXPECT_EQ(privateTail(mod), privateElement("module", r.n) + "Exponent len too big\r\n");
    }
    // Three length bytes are accepted for the other elements.
    {
        Bytes mod = der;
        mod[277] = 0x83;
        mod.insert(mod.begin() + 278, {0x00, 0x00, 0x41});
        // The expected walk is that of the unchanged key: the private trace shows no length form,
        // only the size of the value.
        EXPECT_EQ(privateTail(mod, true), privateWalk(r));
    }
    // A tag other than INTEGER.
    {
        Bytes mod = der;
        // prime2 starts at 343: prime1's offset 276, plus two bytes of tag and length, plus 65 of
        // content.
        mod[343] = 0x04;
        EXPECT_EQ(privateTail(mod), privateElement("module", r.n) + privateElement("Exponent", r.e) +
                                        privateElement("privateExponent", r.d) + privateElement("prime1", r.p) +
                                        "prime2 tag not 02\r\n");
    }
}

TEST(PrivateKeyText, ShortDerStopsWithoutReadingPastTheData)
{
    const RsaParts r = exampleParts();
    const Bytes der = exampleDer(false);
    ASSERT_EQ(der.size(), 608u);
    const std::string upToExponent2 = privateElement("module", r.n) + privateElement("Exponent", r.e) +
                                      privateElement("privateExponent", r.d) + privateElement("prime1", r.p) +
                                      privateElement("prime2", r.q) + privateElement("exponent1", r.dp) +
                                      privateElement("exponent2", r.dq);
    struct Case {
        // Number of DER bytes kept. The module's tag is at 7 with its length 81 81 at 8 and 9,
        // exponent1 starts at 410 and the coefficient at 542. So 420 cuts into exponent1's
        // content, 543 leaves the coefficient's tag alone, and 607 lacks one byte of its value.
        std::size_t d;
        std::string tail;
    };
    const Case cases[] = {
        {1, "tag not 02 01 00\r\n"},
        {6, "tag not 02 01 00\r\n"},
        {7, "module tag not 02\r\n"},
        {8, "module bytes too long\r\n"},   // tag without its length byte
        {9, "module bytes too long\r\n"},   // long form without the length byte
        {10, "module bytes too long\r\n"},  // no first content byte
        {420, privateElement("module", r.n) + privateElement("Exponent", r.e) + privateElement("privateExponent", r.d) +
                  privateElement("prime1", r.p) + privateElement("prime2", r.q) + "exponent1 bytes too long\r\n"},
        {542, upToExponent2 + "coefficient tag not 02\r\n"},
        {543, upToExponent2 + "coefficient bytes too long\r\n"},
        {607, upToExponent2 + "coefficient bytes too long\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(privateTail(Bytes(der.begin(), der.begin() + static_cast<long>(c.d))), c.tail) << c.d;
}

TEST(PrivateKeyText, ElementLongerThanItsStoreIsNotCopied)
{
    // Characters outside the base64 alphabet decode as zero bits, and a
    // Chinese character is two bytes of the ANSI code page: 710 characters
    // decode to 1053 bytes holding a 1040-byte modulus, more than the store's
    // 1024 bytes. It is shown but stored as length 0.
    const Bytes header{0x30, 0x82, 0x05, 0xDC, 0x02, 0x01, 0x00, 0x02, 0x82, 0x04, 0x10, 0x01};
    std::u16string text = u16(test::opensslBase64Encode(header));
    ASSERT_EQ(text.size(), 16u);
    // The text stays under the private limit because that one counts characters: 710 of them,
    // although they make 16 + 2*694 = 1404 bytes.
    text.append(694, u'中');
    // The hex runs alone need three characters for each of 1404 text bytes, 1053 decoded bytes and
    // 1040 modulus bytes, 10491 in all. The result box would not keep them together, so this host
    // collects each appended piece.
    struct Appends : WorkbenchHost {
        void messageBox(std::u16string_view) override {}
        void resultAppended(std::u16string_view t) override { all += u8(t); }
        std::string all;  // kept whole, whatever the 10000-unit rule empties
    } host;
    // The workbench is given the host's address, so the host is declared first and destroyed last.
    Workbench wb(&host);
    wb.setField(Field::InputC, text);
    EXPECT_FALSE(parsePrivateKeyText(wb));
    // The store can still hold the 128 bytes of an earlier test's key, so a zero here means the
    // parser set the length itself.
    EXPECT_EQ(rsaKeyStore().privateModulusLength, 0);
    Bytes modulus(1040, 0x00);
    // The modulus starts with 01 and not 00, so no byte is dropped as a sign byte and the full
    // 1040 is shown.
    modulus[0] = 0x01;
    // After the modulus, 1053 - 11 - 1040 = 2 zero bytes remain. The walk finds 00 where the
    // exponent's tag should be and stops there.
    const std::string tail = privateElement("module", modulus) + "Exponent tag not 02\r\n";
    const std::string& result = host.all;
    // The subtraction below is unsigned and would wrap on a shorter result, so the test has to
    // stop here in that case.
    ASSERT_GE(result.size(), tail.size());
    EXPECT_EQ(result.substr(result.size() - tail.size()), tail);
}

TEST(PrivateKeyText, TrailingBytesAfterTheCoefficientAreIgnored)
{
    Bytes der = exampleDer(false);
    // The added bytes are a well-formed element of their own, yet the expected trace ends with the
    // coefficient and parsing still succeeds.
    der.insert(der.end(), {0xA0, 0x03, 0x02, 0x01, 0x07});
    EXPECT_EQ(privateTail(der, true), privateWalk(exampleParts()));
}

}  // namespace
}  // namespace korvex
