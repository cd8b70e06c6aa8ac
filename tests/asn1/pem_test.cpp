// PEM armour and strict base64 against what `openssl` writes and reads.
#include <gtest/gtest.h>

#include "algo/asn1/pem.h"
#include "support/openssl_command.h"
#include "support/test_support.h"

namespace korvex::asn1 {
namespace {

using test::runTool;

// Checks the PEM reader and writer in both directions against the `openssl` command, then against
// small hand-written inputs. The first two tests make real files in a scratch directory and
// compare label, flags and decoded bytes. The last two walk tables of short texts, one for the
// fault parsePem returns and one for what decodeBase64Strict accepts. The `openssl` steps depend
// on their order, since later commands read files that earlier ones wrote.
TEST(Pem, ReadsWhatOpensslWritesAndOpensslReadsWhatWeWrite)
{
    test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("k.pem"));
    runTool("openssl req -x509 -key " + dir.file("k.pem") + " -subj /CN=pem -days 1 -out " + dir.file("c.pem") +
            " -outform PEM");
    // The DER form comes from openssl itself, so the expected bytes do not depend on the reader
    // under test.
    runTool("openssl x509 -in " + dir.file("c.pem") + " -outform DER -out " + dir.file("c.der"));
    const auto der = test::readBinaryFile(dir.file("c.der"));

    PemBlock block;
    // Text ahead of the BEGIN line must be skipped, not reported as NoBegin.
    ASSERT_EQ(parsePem("text before the block\n" + test::readTextFile(dir.file("c.pem")), block), PemFault::None);
    EXPECT_EQ(block.label, "CERTIFICATE");
    EXPECT_EQ(block.der, der);
    EXPECT_FALSE(block.encrypted);

    // CR LF lines, as they come out of Result, and our own 64-column lines.
    const std::string ours = writePem("CERTIFICATE", der, "\r\n");
    // 29 is the whole first line: 27 characters of armour plus CR LF.
    EXPECT_EQ(ours.substr(0, 29), "-----BEGIN CERTIFICATE-----\r\n");
    ASSERT_EQ(parsePem(ours, block), PemFault::None);
    EXPECT_EQ(block.der, der);
    test::writeTextFile(dir.file("ours.pem"), writePem("CERTIFICATE", der));
    // Having openssl print our file again and matching its first output shows that no byte of the
    // certificate changed.
    EXPECT_EQ(runTool("openssl x509 -in " + dir.file("ours.pem") + " -outform PEM"),
              test::readTextFile(dir.file("c.pem")));
}

TEST(Pem, EncryptedKeysAreRecognised)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("k.pem"));
    // The legacy form names its cipher in RFC 1421 headers; PKCS#8 by its label.
    runTool("openssl ec -in " + dir.file("k.pem") + " -aes128 -passout pass:secret -out " + dir.file("legacy.pem") +
            " 2>/dev/null");
    PemBlock block;
    ASSERT_EQ(parsePem(test::readTextFile(dir.file("legacy.pem")), block), PemFault::None);
    EXPECT_EQ(block.label, "EC PRIVATE KEY");
    EXPECT_TRUE(block.hasHeaders);
    EXPECT_TRUE(block.encrypted);

    runTool("openssl pkcs8 -topk8 -in " + dir.file("k.pem") + " -passout pass:secret -out " + dir.file("p8.pem"));
    // The same block is parsed into again, so hasHeaders, true after the legacy key, must be
    // cleared by this call.
    ASSERT_EQ(parsePem(test::readTextFile(dir.file("p8.pem")), block), PemFault::None);
    EXPECT_EQ(block.label, "ENCRYPTED PRIVATE KEY");
    EXPECT_FALSE(block.hasHeaders);
}

TEST(Pem, ArmourFaults)
{
    // MAA= decodes to 30 00, so the armour is the only thing wrong where that body is complete.
    // The last two cases must pass: the final line break is optional, and blanks or line breaks
    // may split the base64 text.
    const std::pair<const char*, PemFault> cases[] = {
        {"MIIB", PemFault::NoBegin},
        {"-----BEGIN X-----\nMAA=\n", PemFault::NoEnd},
        {"-----BEGIN A-----\nMAA=\n-----END B-----\n", PemFault::LabelMismatch},
        {"-----BEGIN A-----\n\n-----END A-----\n", PemFault::Empty},
        {"-----BEGIN A-----\nMA*=\n-----END A-----\n", PemFault::BadBase64},
        {"-----BEGIN A-----\nMAA\n-----END A-----\n", PemFault::BadBase64},
        {"-----BEGIN A-----\nMAA=\n-----END A-----", PemFault::None},
        {"-----BEGIN A B-----\r\nMA\r\n A=\r\n-----END A B-----\r\n", PemFault::None},
    };
    for (const auto& [text, fault] : cases) {
        PemBlock block;
        EXPECT_EQ(parsePem(text, block), fault) << text;
    }
}

TEST(Pem, Base64IsStrict)
{
    // A null second value means the text must be refused. Pad bits are the ones left over before
    // '=': Zg== gives 011001 100000, that is 0x66 and four zero bits, while Zh== leaves 0001 and
    // is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"MAA=", "3000"},  {"MA A=\r\n", "3000"}, {"Zm9vYmFy", "666f6f626172"},
        {"Zg==", "66"},    {"Zh==", nullptr},  // pad bits set
        {"Zm9=", nullptr},                     // pad bits set
        {"Z===", nullptr},                     // three pads
        {"Zg=a", nullptr},                     // pad inside
        {"Zg", nullptr},                       // not a multiple of 4
        {"Zg-_", nullptr},                     // URL alphabet
        {"", nullptr},
    };
    for (const auto& [text, hex] : cases) {
        std::vector<std::uint8_t> out;
        EXPECT_EQ(decodeBase64Strict(text, out), hex != nullptr) << text;
        // A refused text has no expected bytes, so the output is compared only on success.
        if (hex != nullptr) {
            EXPECT_EQ(test::hexOf(out), hex) << text;
        }
    }
}

}  // namespace
}  // namespace korvex::asn1
