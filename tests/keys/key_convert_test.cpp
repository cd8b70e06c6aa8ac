// "密钥格式转换" both ways with OpenSSL: keys `openssl genpkey` makes are read
// in every form, the forms Korvex writes are byte for byte OpenSSL's and
// `openssl pkey` reads them; bad keys get their line.
#include <gtest/gtest.h>

#include "algo/asn1/der.h"

#include <filesystem>
#include <fstream>

#include "algo/keys/key_codec.h"
#include "items/keys/keys_items.h"
#include "keys/keys_test_support.h"

namespace korvex {
namespace {

using test::resultPem;
using test::resultValue;
using test::runTool;

// One row of the table the fixture runs over. traditionalLabel and traditional are null together:
// SetUp tests only the label before it builds a std::string from traditional, so a row with a
// label needs a command too.
struct Algorithm {
    const char* name;
    // Only the arguments: SetUp puts "openssl genpkey " before them and " -out" with the path
    // after them.
    const char* genpkey;
    const char* traditionalLabel;  // nullptr: no traditional form (Ed25519)
    // Searched for as a substring of Result, so the start of the line is enough, as in the RSA
    // row.
    const char* typeLine;
    const char* traditional;  // the command that writes the traditional form
};

// The name also becomes the test's suffix, and gtest takes only letters, digits and underscores
// there, hence "P256" without its hyphen. EveryInputForm compares the name with "Ed25519" to
// choose the line it expects.
const Algorithm kAlgorithms[] = {
    {"SM2", "-algorithm SM2", "EC PRIVATE KEY", "类型: SM2, curve 1.2.156.10197.1.301", "openssl ec"},
    {"P256", "-algorithm EC -pkeyopt ec_paramgen_curve:P-256", "EC PRIVATE KEY",
     "类型: P-256, curve 1.2.840.10045.3.1.7", "openssl ec"},
    {"Ed25519", "-algorithm ED25519", nullptr, "类型: Ed25519", nullptr},
    {"RSA", "-algorithm RSA -pkeyopt rsa_keygen_bits:1024", "RSA PRIVATE KEY", "类型: RSA", "openssl rsa -traditional"},
};

// Shown as the algorithm's name in test lists and failures, not as raw bytes.
void PrintTo(const Algorithm& a, std::ostream* os)
{
    *os << a.name;
}

// OpenSSL makes one key in SetUp and writes it in the forms Korvex is to read and give back; the
// tests compare texts with these. gtest builds a new fixture for each test, so each test and each
// algorithm has a key of its own.
class KeyConvert : public ::testing::TestWithParam<Algorithm> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no command is run against
        // a directory that could not be made.
        ASSERT_TRUE(dir.ok());
        const std::string key = dir.file("key.pem");
        runTool(std::string("openssl genpkey ") + GetParam().genpkey + " -out " + key + " 2>/dev/null");
        // All the reference forms come from the one key.pem, which is what lets them be compared
        // byte for byte. -nocrypt keeps PKCS#8 unencrypted, since encrypted keys are refused.
        pkcs8Der = runToolBytes("openssl pkcs8 -topk8 -nocrypt -in " + key + " -outform DER");
        spkiDer = runToolBytes("openssl pkey -in " + key + " -pubout -outform DER");
        pkcs8Pem = runTool("openssl pkcs8 -topk8 -nocrypt -in " + key);
        spkiPem = runTool("openssl pkey -in " + key + " -pubout");
        if (GetParam().traditionalLabel != nullptr) {
            const std::string command = std::string(GetParam().traditional) + " -in " + key;
            tradDer = runToolBytes(command + " -outform DER 2>/dev/null");
            tradPem = runTool(command + " 2>/dev/null");
            // OpenSSL labels an SEC1 key on the SM2 curve "SM2 PRIVATE KEY";
            // Korvex reads that label and writes the standard one.
            if (const auto at = tradPem.find("SM2 PRIVATE KEY"); at != std::string::npos) {
                // Order matters: the PEM goes into inputs with OpenSSL's own label first, and only
                // then is tradPem renamed to serve as the expected output.
                inputs.emplace_back("SM2 label", tradPem);
                // Three characters, "SM2", become "EC" in the BEGIN line. That line no longer
                // matches, so the next find lands on the END line. The base64 between them does
                // not depend on the label.
                tradPem.replace(at, 3, "EC");
                tradPem.replace(tradPem.find("SM2 PRIVATE KEY"), 3, "EC");
            }
        }
    }

    // Adds -out itself, so the command must not bring one. A redirection already inside the
    // command, as the traditional one has, does no harm: the shell still passes the words after it
    // as arguments. out.der is overwritten by each call, so its bytes are read back at once.
    std::vector<std::uint8_t> runToolBytes(const std::string& command)
    {
        const std::string path = dir.file("out.der");
        runTool(command + " -out " + path + " 2>/dev/null");
        return test::readBinaryFile(path);
    }

    // Runs the item on InputA; the outcome must be Ok.
    const std::u16string& convert(const std::string& input)
    {
        // One Bench serves many conversions, so the old text goes first; otherwise a search could
        // find a value from an earlier input.
        b.wb.clearResult();
        b.set(Field::InputA, test::u16(input));
        b.set(Field::InputB, u"");
        b.set(Field::InputC, u"");
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return one. After a failure the caller goes on with whatever Result holds.
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Ok) << test::u8(b.result());
        return b.result();
    }

    test::ScratchDir dir;
    test::Bench b;
    // A description for the failure message, then the text for InputA. SetUp may already have put
    // the SM2 entry here, so tests append and do not assign.
    std::vector<std::pair<std::string, std::string>> inputs;
    // tradDer and tradPem stay empty for an algorithm without a traditional form, so they are read
    // only behind a check of traditionalLabel.
    std::vector<std::uint8_t> pkcs8Der, spkiDer, tradDer;
    std::string pkcs8Pem, spkiPem, tradPem;
};

// Whatever form the key comes in, the output has to be the same: each input is converted and all
// the encodings are compared with those OpenSSL wrote in SetUp.
TEST_P(KeyConvert, EveryInputFormGivesOpensslsEncodingsBack)
{
    const Algorithm& alg = GetParam();
    // Written before the list is built, because the base64 entry runs openssl on key.der and the
    // DER file entry passes its path as the input. The two file entries give a path, not the key's
    // text.
    test::writeBinaryFile(dir.file("key.der"), pkcs8Der);
    inputs.insert(inputs.end(), {
                                    {"PKCS#8 PEM", pkcs8Pem},
                                    {"PKCS#8 DER hex", test::hexOf(pkcs8Der)},
                                    {"PKCS#8 DER base64", runTool("openssl base64 -A -in " + dir.file("key.der"))},
                                    {"PKCS#8 DER file", dir.file("key.der")},
                                    {"PKCS#8 PEM file", dir.file("key.pem")},
                                });
    if (alg.traditionalLabel != nullptr) {
        inputs.emplace_back("traditional PEM", tradPem);
        inputs.emplace_back("traditional DER hex", test::hexOf(tradDer));
    }
    for (const auto& [what, input] : inputs) {
        SCOPED_TRACE(what);
        const std::u16string& r = convert(input);
        EXPECT_NE(test::u8(r).find(alg.typeLine), std::string::npos);
        // OpenSSL's Ed25519 PKCS#8 carries no public key: it is derived.
        const char* check = std::string(alg.name) == "Ed25519" ? "公钥由私钥算出" : "私钥和公钥匹配";
        EXPECT_NE(test::u8(r).find(check), std::string::npos) << test::u8(r);
        // DER has one encoding for a given value, so equal hex is a fair demand and not an
        // accident of OpenSSL's layout.
        EXPECT_EQ(resultValue(r, "PKCS#8 PRIVATE KEY DER = "), test::hexOf(pkcs8Der));
        EXPECT_EQ(resultValue(r, "SPKI PUBLIC KEY DER = "), test::hexOf(spkiDer));
        EXPECT_EQ(resultPem(r, "PRIVATE KEY"), pkcs8Pem);
        EXPECT_EQ(resultPem(r, "PUBLIC KEY"), spkiPem);
        if (alg.traditionalLabel != nullptr) {
            // The label is compared as a std::string, since == on two char pointers would compare
            // addresses. An RSA row looks for "PKCS#1 RSA PRIVATE KEY DER = ", an SM2 or P-256 row
            // for "SEC1 EC PRIVATE KEY DER = ".
            const std::string trad =
                std::string(alg.traditionalLabel == std::string("RSA PRIVATE KEY") ? "PKCS#1 " : "SEC1 ") +
                alg.traditionalLabel + " DER = ";
            EXPECT_EQ(resultValue(r, trad), test::hexOf(tradDer));
            EXPECT_EQ(resultPem(r, alg.traditionalLabel), tradPem);
        }
    }

    // The public key alone, as SPKI.
    const std::u16string& pub = convert(spkiPem);
    EXPECT_EQ(resultValue(pub, "SPKI PUBLIC KEY DER = "), test::hexOf(spkiDer));
    // One search covers the labels PRIVATE KEY, EC PRIVATE KEY and RSA PRIVATE KEY, as each
    // contains the word.
    EXPECT_EQ(test::u8(pub).find("PRIVATE"), std::string::npos) << "no private form from a public key";
}

// The other direction: the PEM blocks Korvex writes become OpenSSL's input. The key is equal if
// OpenSSL gets the same SPKI out of it as out of its own file.
TEST_P(KeyConvert, OpensslReadsWhatKorvexWrites)
{
    const Algorithm& alg = GetParam();
    const std::u16string r = convert(pkcs8Pem);
    std::vector<std::string> labels = {"PRIVATE KEY"};
    if (alg.traditionalLabel != nullptr)
        labels.emplace_back(alg.traditionalLabel);
    for (const std::string& label : labels) {
        test::writeTextFile(dir.file("ours.pem"), resultPem(r, label));
        EXPECT_EQ(runTool("openssl pkey -in " + dir.file("ours.pem") + " -pubout"), spkiPem) << label;
        int status = 0;
        // Matching public output does not show that the private part is consistent, so -check
        // tests the key itself. The exit status is the verdict, taken through the pointer.
        runTool("openssl pkey -in " + dir.file("ours.pem") + " -check -noout 2>&1", &status);
        EXPECT_EQ(status, 0) << label;
    }
    test::writeTextFile(dir.file("pub.pem"), resultPem(r, "PUBLIC KEY"));
    EXPECT_EQ(runTool("openssl pkey -pubin -in " + dir.file("pub.pem") + " -pubout"), spkiPem);
}

// Four algorithms times two TEST_P bodies make eight tests, with names such as
// OpensslKeys/KeyConvert.OpensslReadsWhatKorvexWrites/SM2.
INSTANTIATE_TEST_SUITE_P(OpensslKeys, KeyConvert, ::testing::ValuesIn(kAlgorithms),
                         [](const auto& info) { return std::string(info.param.name); });

// Raw hex as the other Korvex items hold keys, checked against OpenSSL's
// reading of the same key.
TEST(KeyConvertRaw, PrivateScalarAndPublicPointOfEachCurve)
{
    test::ScratchDir dir;
    // The first string is typed into InputB as the curve's name, so it keeps the hyphen that
    // kAlgorithms has to drop.
    const std::pair<const char*, const char*> curves[] = {{"SM2", "-algorithm SM2"},
                                                          {"P-256", "-algorithm EC -pkeyopt ec_paramgen_curve:P-256"}};
    for (const auto& [curve, genpkey] : curves) {
        SCOPED_TRACE(curve);
        runTool(std::string("openssl genpkey ") + genpkey + " -out " + dir.file("k.pem"));
        const std::string pkcs8 = runTool("openssl pkcs8 -topk8 -nocrypt -in " + dir.file("k.pem"));
        test::Bench b;
        b.set(Field::InputA, test::u16(pkcs8));
        ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok);
        // The raw values are taken from Korvex's own conversion of the PEM. The independent check
        // is that feeding them back gives OpenSSL's PKCS#8 again.
        const std::string d = resultValue(b.result(), "私钥 d = ");
        const std::string xy = resultValue(b.result(), "公钥 x||y = ");
        const std::string compressed = resultValue(b.result(), "公钥压缩 = ");
        // 32 bytes as 64 digits, so a d with leading zero bytes has to be padded. The value is
        // used as input below, hence ASSERT.
        ASSERT_EQ(d.size(), 64u);

        // d alone: the public point derived; d with its point: checked.
        for (const std::string& pub : {std::string(), xy, "04" + xy, compressed}) {
            b.wb.clearResult();
            b.set(Field::InputA, test::u16(d));
            b.set(Field::InputB, test::u16(curve));
            // Four ways to give the point: nothing, x||y in 128 digits, 04||x||y in 130, and the
            // compressed form in 66, a byte 02 or 03 and then x.
            b.set(Field::InputC, test::u16(pub));
            ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok) << test::u8(b.result());
            // The PEM is the same for all four, also with d alone, because the derived point is
            // written into the PKCS#8 as OpenSSL does it.
            EXPECT_EQ(resultPem(b.result(), "PRIVATE KEY"), pkcs8) << pub;
            EXPECT_NE(test::u8(b.result()).find(pub.empty() ? "公钥由私钥算出" : "私钥和公钥匹配"), std::string::npos);
        }
        // The compressed point decompressed by itself.
        b.wb.clearResult();
        // InputB still holds the curve's name from the loop and has to: 33 bytes of hex fit SM2
        // and P-256 alike. InputC is emptied because it still holds the last point tried.
        b.set(Field::InputA, test::u16(compressed));
        b.set(Field::InputC, u"");
        ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok) << test::u8(b.result());
        EXPECT_EQ(resultValue(b.result(), "公钥 x||y = "), xy);
        EXPECT_EQ(resultPem(b.result(), "PUBLIC KEY"), runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout"));

        // Another key's point does not match.
        std::string wrong = xy;
        b.set(Field::InputA, test::u16(d));
        // The second key is on the same curve, so its point is a valid one and the refusal can
        // only come from the mismatch with d.
        runTool(std::string("openssl genpkey ") + genpkey + " -out " + dir.file("k2.pem"));
        // A Bench of its own, so that d and the curve name stay in b while the second key is
        // converted.
        test::Bench other;
        other.set(Field::InputA, test::u16(test::readTextFile(dir.file("k2.pem"))));
        ASSERT_EQ(calcKeyConvert(other.wb), Outcome::Ok);
        b.set(Field::InputC, test::u16(resultValue(other.result(), "公钥 x||y = ")));
        // The refusal is compared as the whole of Result, so the text of the successful run has to
        // go first.
        b.set(Field::Result, u"");
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed);
        EXPECT_EQ(b.result(), u"key: private key does not match its public key\r\n");
    }
}

// RFC 8032 7.1 TEST 1: the public key of a seed.
TEST(KeyConvertRaw, Ed25519SeedGivesTheRfc8032PublicKey)
{
    test::Bench b;
    b.set(Field::InputA, u"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    // The name is needed: 32 bytes of hex could as well be the scalar of an SM2 or P-256 key.
    b.set(Field::InputB, u"Ed25519");
    ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok) << test::u8(b.result());
    EXPECT_EQ(resultValue(b.result(), "公钥 = "), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
}

// OpenSSL makes real keys of the kinds to be refused, and the table adds damaged and made-up ones.
// Each case must fail with exactly its line and nothing else in Result.
TEST(KeyConvertFaults, EachBadKeyGetsItsLine)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-521 -out " + dir.file("p521.pem"));
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("p256.pem"));
    // Two kinds of encryption: here a traditional key whose PEM headers name the cipher, and next
    // a PKCS#8 key encrypted as a structure. Both must end in the same line.
    runTool("openssl ec -in " + dir.file("p256.pem") + " -aes128 -passout pass:x -out " + dir.file("enc.pem") +
            " 2>/dev/null");
    runTool("openssl pkcs8 -topk8 -in " + dir.file("p256.pem") + " -passout pass:x -out " + dir.file("enc8.pem"));
    runTool("openssl req -x509 -key " + dir.file("p256.pem") + " -subj /CN=x -days 1 -out " + dir.file("cert.pem"));
    // The comma operator inside the inner parentheses runs openssl first and then yields the path,
    // so readBinaryFile opens p256.der only once it is written.
    const std::string p256Hex =
        test::hexOf(test::readBinaryFile((runTool("openssl pkcs8 -topk8 -nocrypt -in " + dir.file("p256.pem") +
                                                  " -outform DER -out " + dir.file("p256.der")),
                                          dir.file("p256.der"))));
    // The same key with one byte of its point changed: not on the curve.
    std::string offCurve = p256Hex;
    // The PKCS#8 ends with the point's y, so this digit is the high half of y's last byte. '0'
    // becomes '1' and anything else '0', so the digit does change, while the DER lengths stay
    // right and only the curve check can fail.
    offCurve[offCurve.size() - 2] = offCurve[offCurve.size() - 2] == '0' ? '1' : '0';

    // a, b and c go to InputA, InputB and InputC; line is the whole Result expected, its line end
    // included.
    struct Case {
        const char* name;
        std::string a, b, c;
        const char16_t* line;
    };
    // Cases sit at the edge of one rule. 40 digits are 20 bytes, fewer than the outer SEQUENCE
    // announces, so the error is at offset 0. A private key runs from 1 to n-1, so n is the first
    // value too large. 3000 is valid DER, a SEQUENCE of length 0, and fails only for not being a
    // key.
    const Case cases[] = {
        {"empty", "", "", "",
         u"InputA 密钥 key: a key as hex, PEM, DER or a file's path, or a raw public key in InputC, got nothing\r\n"},
        {"legacy encrypted PEM", test::readTextFile(dir.file("enc.pem")), "", "",
         u"encrypted private key refused: only unencrypted keys are read\r\n"},
        {"encrypted PKCS#8", test::readTextFile(dir.file("enc8.pem")), "", "",
         u"encrypted private key refused: only unencrypted keys are read\r\n"},
        {"certificate", test::readTextFile(dir.file("cert.pem")), "", "", u"PEM label CERTIFICATE is not a key\r\n"},
        {"wrong curve", test::readTextFile(dir.file("p521.pem")), "", "",
         u"key: EC curve 1.3.132.0.35 (secp521r1) not supported (SM2, P-256 and P-384 are)\r\n"},
        {"truncated DER", p256Hex.substr(0, 40), "", "",
         u"key: DER error at offset 0: length runs past the end of the data\r\n"},
        {"point not on the curve", offCurve, "", "", u"key: public point is not on the P-256 curve\r\n"},
        {"d = n", "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123", "SM2", "",
         u"key: private key is 0 or not below the curve order n\r\n"},
        {"raw point off the curve", "04" + std::string(128, '1'), "SM2", "",
         u"public point is not on the SM2 curve\r\n"},
        {"unknown curve", "11", "P-384", "", u"InputB 曲线 curve: SM2, P-256 or Ed25519, got 'P-384'\r\n"},
        {"not a key", "not a key!", "", "",
         u"InputA 密钥 key: a key as hex, PEM, DER or a file's path, got 'not a key!'\r\n"},
        {"SEQUENCE of nothing", "3000", "", "",
         u"key: not a key in PKCS#8, SubjectPublicKeyInfo, SEC1 or PKCS#1 form\r\n"},
    };
    for (const Case& c : cases) {
        test::Bench b;
        b.set(Field::InputA, test::u16(c.a));
        b.set(Field::InputB, test::u16(c.b));
        b.set(Field::InputC, test::u16(c.c));
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed) << c.name;
        EXPECT_EQ(b.result(), c.line) << c.name;
    }
    // A file over the limit with a Chinese name: the name as typed, not its
    // UTF-8 bytes read as Latin-1; the same in a signature item's key field.
    const std::string big = dir.file("大.pem");
    // The temporary stream is closed at the end of this statement, so the file exists, complete,
    // before it is resized.
    std::ofstream(big) << '0';
    // 17 << 20 is 17825792 bytes, above the 16 MiB limit of 16777216. Resizing gives the size
    // without writing that much data.
    std::filesystem::resize_file(big, std::uintmax_t{17} << 20);
    test::Bench b;
    b.set(Field::InputA, test::u16(big));
    EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed);
    EXPECT_EQ(b.result(), u"file larger than 16 MiB: " + test::u16(big) + u"\r\n");
    test::Bench sign;
    // The signature item takes its key from InputB, and its line says so with a prefix that key
    // conversion does not use.
    sign.set(Field::InputA, u"00");
    sign.set(Field::InputB, test::u16(big));
    EXPECT_EQ(calcRsaSign(sign.wb), Outcome::Failed);
    EXPECT_EQ(sign.result(), u"InputB: file larger than 16 MiB: " + test::u16(big) + u"\r\n");
}

// A sound key is read into its parts, one part is changed, and the key is encoded again. The DER
// stays well formed, so the refusal has to come from the arithmetic checks.
TEST(KeyConvertFaults, RsaKeyWithAWrongPartIsRefused)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + dir.file("r.pem") + " 2>/dev/null");
    const auto der = [&] {
        runTool("openssl pkey -in " + dir.file("r.pem") + " -traditional -outform DER -out " + dir.file("r.der"));
        return test::readBinaryFile(dir.file("r.der"));
    }();
    keys::Key key;
    keys::KeyForm form{};
    std::string error;
    ASSERT_TRUE(keys::readDerKey(der, key, form, error)) << error;
    EXPECT_EQ(form, keys::KeyForm::Pkcs1Private);
    // Pointers to members pick the part to spoil. The line shows which check fails first: a wrong
    // p upsets the CRT values too but is reported as n not being p*q, a wrong d leaves n = p*q
    // intact, and a wrong qInv passes both earlier checks.
    const std::pair<platform::SecretBytes keys::RsaParts::*, const char16_t*> parts[] = {
        {&keys::RsaParts::p, u"key: RSA key does not match: n is not p*q\r\n"},
        {&keys::RsaParts::d, u"key: RSA key does not match: e*d is not 1 modulo p-1 and q-1\r\n"},
        {&keys::RsaParts::qinv, u"key: RSA key does not match: dP, dQ or qInv is wrong\r\n"},
    };
    for (const auto& [part, line] : parts) {
        // A fresh copy each round, so only one part is wrong at a time. The XOR with 2 is sure to
        // change the last byte and leaves its lowest bit alone.
        keys::Key bad = key;
        (bad.rsa.*part).back() ^= 2;
        test::Bench b;
        b.set(Field::InputA, test::u16(test::hexOf(keys::writePkcs1Private(bad))));
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed);
        EXPECT_EQ(b.result(), line);
    }
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// RSA typed in by its components, as a datasheet or an HSM export lists
// them: the CRT values are computed when left out.
TEST(KeyConvertRsa, ComponentsGiveOpensslsEncodings)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + dir.file("r.pem") + " 2>/dev/null");
    const std::string pkcs8 = runTool("openssl pkcs8 -topk8 -nocrypt -in " + dir.file("r.pem"));
    const std::string spki = runTool("openssl pkey -in " + dir.file("r.pem") + " -pubout");
    test::Bench b;
    b.set(Field::InputA, test::u16(pkcs8));
    ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok);
    // A copy, not a reference: v goes on reading components from it after Result has been emptied
    // and b used for other input.
    const std::u16string full = b.result();
    const auto v = [&full](const char* name) { return resultValue(full, std::string(name) + " = "); };

    // The exponent's name is a capital E here and e further down: both have to be accepted.
    const std::string privateParts = "n = " + v("n") + "\r\nE = " + v("e") + "\r\nd = " + v("d") + "\r\np = " + v("p") +
                                     "\r\nq = " + v("q") + "\r\n";
    // First without the CRT values, then with all eight parts, then n and e alone, which make a
    // public key. The exponent 01 00 01 is 65537, OpenSSL's default, and its spaces must be
    // ignored.
    const std::pair<std::string, std::string> cases[] = {
        {privateParts, "PRIVATE KEY"},
        {privateParts + "dP = " + v("dP") + "\r\ndQ = " + v("dQ") + "\r\nqInv = " + v("qInv"), "PRIVATE KEY"},
        {"n = " + v("n") + "\r\ne = 01 00 01", "PUBLIC KEY"},
    };
    for (const auto& [input, label] : cases) {
        b.set(Field::Result, u"");
        b.set(Field::InputA, test::u16(input));
        ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok) << test::u8(b.result());
        // The first two inputs must give one and the same PKCS#8, so the CRT values Korvex
        // computes are held against those OpenSSL stored.
        EXPECT_EQ(resultPem(b.result(), label), label == "PUBLIC KEY" ? spki : pkcs8) << input;
    }

    // In order: d without p and q, a name not in the list, a value that is not hex, n missing, and
    // an even exponent, 010000 being 65536.
    const std::pair<std::string, const char16_t*> faults[] = {
        {"n = " + v("n") + "\r\ne = 010001\r\nd = " + v("d"), u"RSA private key needs d, p and q\r\n"},
        {"n = " + v("n") + "\r\ne = 010001\r\nx = 01", u"RSA components: names are n, e, d, p, q, dP, dQ, qInv\r\n"},
        {"n = zz\r\ne = 010001", u"RSA components: each line is name = hex\r\n"},
        {"e = 010001", u"RSA needs at least n and e\r\n"},
        {"n = " + v("n") + "\r\ne = 010000", u"key: RSA public exponent must be odd and above 1\r\n"},
    };
    for (const auto& [input, line] : faults) {
        b.set(Field::Result, u"");
        b.set(Field::InputA, test::u16(input));
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed) << input;
        EXPECT_EQ(b.result(), line) << input;
    }
}

// Keys the RSA items refuse are refused here with the same line, and the
// RSA items refuse a composite q as key conversion does.
TEST(KeyConvertFaults, RsaKeysTheRsaItemsRefuseAreRefused)
{
    const std::string n2048 = "c" + std::string(510, '0') + "1";  // odd, 2048 bits
    // p prime; q the product of two primes (openssl prime); d = e^-1 mod
    // lcm(p-1, q-1), so that every check but primality passes.
    const std::string composite =
        "n = "
        "af5e63644f829a2389bd3c726a2cf82581c9f089313b55f47f11e864cc640c54fd4fc04be0501693c534dadb580025cad174f53e989b89"
        "c7582c4cce64eed2d9467ac444de2429387839606d53b9817237d8a49c5548429023cf47a7bd792c86f2c95847a8d7796ca7a87a88c741"
        "c614a1ffaf12782028d25b7e9a25ed4f2129\ne = 010001\nd = "
        "08e1402a27a686d48ed870b3a071b77cfab5f58294e61ac39f1d92856c1e12cbc8e9dd645a2ee3fdc68a171ced3750b294e995b37e39bd"
        "ffc494b5acebca760da9f6eede495b5d29ac4367a19feb3b484cf520c20b5b714f9e0f54934610d0de38efaf29dd5e06cdea0ab4ece225"
        "d73903135bacf76dbbc5b59f44b927a9455b\np = "
        "e14157f90ce40fb108d9e8cbbf87e52093068fdc52a150f7b87d9354ff1ec1b7ce1ff998f83e08466a81720aaacce61a80bf7e7f0f3e3a"
        "587df9b34318ed243b\nq = "
        "c74df4bee5d606b4079214d8cf4210afe4f885362f5b8fcfc78c48c706b4e95239893b62b38a09e5cc2ab33429e69817445c67a18eb4b5"
        "c7b606035b9b39adeb";
    // The first four cases give only n and e, so no primes are needed and each breaks one rule of
    // size, parity or range. Even n swaps the last digit of n2048 for 2; 0f is 15, four bits; e
    // equal to n is the nearest value refused, and a leading d in place of c puts e above n.
    const struct {
        const char* name;
        std::string key;
        const char16_t* line;
    } cases[] = {
        {"even n", "n = " + n2048.substr(0, 511) + "2\ne = 010001", u"key: RSA modulus n must be odd\r\n"},
        {"4-bit n", "n = 0f\ne = 03", u"key: RSA key must be 1024 to 8192 bits, got 4 bits\r\n"},
        {"e = n", "n = " + n2048 + "\ne = " + n2048, u"key: RSA public exponent e must be below n\r\n"},
        {"e above n", "n = " + n2048 + "\ne = d" + n2048.substr(1), u"key: RSA public exponent e must be below n\r\n"},
        {"composite q", composite, u"key: RSA key does not match: p or q is not a prime\r\n"},
    };
    for (const auto& c : cases) {
        test::Bench b;
        b.set(Field::InputA, test::u16(c.key));
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed) << c.name;
        EXPECT_EQ(b.result(), c.line) << c.name;
        test::Bench sign;
        sign.set(Field::InputA, u"00");
        sign.set(Field::InputB, test::u16(c.key));
        EXPECT_EQ(calcRsaSign(sign.wb), Outcome::Failed) << c.name;
        // The same line as from key conversion, without the "InputB: " prefix that the signature
        // item puts before a file error.
        EXPECT_EQ(sign.result(), c.line) << c.name;
    }
}

// Hostile DER in place of a key: a 128 KB algorithm OID and 16 MiB of
// empty SEQUENCEs are refused at once with one line, not turned into text
// or into a tree of millions of elements.
TEST(KeyConvertFaults, HugeOidAndElementFloodAreRefusedEarly)
{
    test::ScratchDir dir;
    // 128 * 1024 is the 131072 of the expected line. A byte 01 has its top bit clear and so is a
    // whole arc by itself; written out, the OID would run to over 260000 characters.
    std::vector<std::uint8_t> arcs(128 * 1024, 0x01);
    // 0x2a is 42, that is 40 * 1 + 2, the first two arcs 1.2.
    arcs[0] = 0x2a;
    const std::vector<std::uint8_t> alg = asn1::derSequence({asn1::derTlv(0x06, arcs)});
    // The rest has the shape of a SubjectPublicKeyInfo with a 32-byte key, so the algorithm is
    // what gets refused.
    const std::vector<std::uint8_t> spki = asn1::derSequence({alg, asn1::derBitString(std::vector<std::uint8_t>(32))});
    test::writeBinaryFile(dir.file("oid.der"), spki);
    std::vector<std::uint8_t> flood;
    // The 16 bytes held back leave room for the outer header, so the file stays under the 16 MiB
    // limit and reaches the DER reader. It holds 8388600 empty SEQUENCEs of two bytes each.
    for (std::size_t i = 0; i < (16u << 20) - 16; i += 2) {
        flood.push_back(0x30);
        flood.push_back(0x00);
    }
    test::writeBinaryFile(dir.file("flood.der"), asn1::derTlv(0x30, flood));
    // Offset 515 shows how early reading stops: 5 bytes of outer header and 255 empty SEQUENCEs of
    // 2 bytes. With the outer one that makes 256 elements read before the refusal.
    const std::pair<std::string, const char16_t*> cases[] = {
        {"oid.der", u"key: key algorithm (OID of 131072 bytes) not supported (SM2, P-256, Ed25519, RSA are)\r\n"},
        {"flood.der", u"key: DER error at offset 515: more elements than a key has\r\n"},
    };
    for (const auto& [file, line] : cases) {
        test::Bench b;
        b.set(Field::InputA, test::u16(dir.file(file)));
        EXPECT_EQ(calcKeyConvert(b.wb), Outcome::Failed) << file;
        EXPECT_EQ(b.result(), line) << file;
    }
}

}  // namespace
}  // namespace korvex
