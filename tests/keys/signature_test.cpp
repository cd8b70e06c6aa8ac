// "ECDSA_P256" and "Ed25519": RFC 6979 and RFC 8032 vectors, signatures
// made by either side verified on the other with `openssl`, a file signed
// by its SHA-256, and a line for each bad input.
#include <gtest/gtest.h>

#include "items/keys/keys_items.h"
#include "keys/keys_test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::resultValue;
using test::runTool;

// Puts one request on the bench and calls the item under test. The bench keeps its fields between
// calls, so all five inputs are written each time: an omitted signature or publicKey clears InputD
// or InputE, and nothing the previous call left there can help the next one pass.
Outcome run(test::Bench& b, Outcome (*item)(Workbench&), const std::string& message, const std::string& key,
            const char16_t* op, const std::string& signature = "", const std::string& publicKey = "")
{
    b.wb.clearResult();
    b.set(Field::InputE, test::u16(publicKey));
    b.set(Field::InputA, test::u16(message));
    b.set(Field::InputB, test::u16(key));
    // The operation goes in as text: 1 makes a key pair, 2 signs, 3 verifies.
    b.set(Field::InputC, op);
    b.set(Field::InputD, test::u16(signature));
    return item(b.wb);
}

// Ed25519 signatures are deterministic, so the vector's signature can be compared digit for digit,
// which the ECDSA test below does not do.
TEST(Ed25519, Rfc8032VectorsSignAndVerify)
{
    for (const auto& v : test::readVectorFile("ed25519_rfc8032.txt")) {
        SCOPED_TRACE(v.at("name"));
        test::Bench b;
        // A failed signing ends the test here, since the checks that follow read what it printed.
        ASSERT_EQ(run(b, calcEd25519, v.at("message"), v.at("secret"), u"2"), Outcome::Ok) << test::u8(b.result());
        EXPECT_EQ(resultValue(b.result(), "R||S = "), v.at("signature"));
        // Signing also leaves the signature in InputD, the field from which operation 3 reads it.
        EXPECT_EQ(test::u8(b.get(Field::InputD)), v.at("signature"));
        EXPECT_EQ(resultValue(b.result(), "公钥 = "), v.at("public"));

        // Verified with the raw public key in InputE, or the seed in InputB;
        // one bit changed fails.
        EXPECT_EQ(run(b, calcEd25519, v.at("message"), v.at("secret"), u"3", v.at("signature")), Outcome::Ok);
        // InputB is empty here, so the public key in InputE is the only key the item can use.
        EXPECT_EQ(run(b, calcEd25519, v.at("message"), "", u"3", v.at("signature"), v.at("public")), Outcome::Ok);
        EXPECT_NE(test::u8(b.result()).find("verify result ok\r\n"), std::string::npos);
        std::string bad = v.at("signature");
        // Digit 10 is the high half of byte 5, inside R. A 0 becomes 1 and another digit becomes
        // 0, so the text always changes yet stays 128 hex digits, and the failure comes from the
        // verification and not from parsing.
        bad[10] = bad[10] == '0' ? '1' : '0';
        EXPECT_EQ(run(b, calcEd25519, v.at("message"), "", u"3", bad, v.at("public")), Outcome::Failed);
        EXPECT_NE(test::u8(b.result()).find("verify result err\r\n"), std::string::npos);
    }
}

// An ECDSA signature depends on its nonce, so the published r and s are only verified, and the
// signature made here is checked by verifying its DER form.
TEST(EcdsaP256, Rfc6979SignaturesVerify)
{
    for (const auto& v : test::readVectorFile("ecdsa_p256_rfc6979.txt")) {
        SCOPED_TRACE(v.at("name"));
        test::Bench b;
        // 04 marks an uncompressed point, with x and y following. This is also the form in which
        // the item prints the public key, so the same string serves as input and as expected
        // output.
        const std::string pub = "04" + v.at("Ux") + v.at("Uy");
        const std::string rs = v.at("r") + v.at("s");
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message"), pub, u"3", rs), Outcome::Ok) << test::u8(b.result());
        // The private key verifies as well (its public point derived), and
        // the signature in DER.
        ASSERT_EQ(run(b, calcEcdsaP256, v.at("message"), v.at("private"), u"2"), Outcome::Ok);
        // Has to be read before the next run, which clears the result.
        const std::string der = resultValue(b.result(), "DER = ");
        EXPECT_EQ(resultValue(b.result(), "公钥 04||x||y = "), pub);
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message"), v.at("private"), u"3", rs), Outcome::Ok);
        // Only the public key is given, so this shows that the DER text decodes to a signature
        // that matches the key.
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message"), pub, u"3", der), Outcome::Ok);
        // Another message does not verify.
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message") + "00", pub, u"3", rs), Outcome::Failed);
        // The expected line is 19 characters long with its CR and LF, so this compares the very
        // end of the result.
        EXPECT_EQ(test::u8(b.result()).substr(test::u8(b.result()).size() - 19), "verify result err\r\n");
    }
}

// Each direction uses one key pair made by openssl: a signature made here is verified there, then
// one made there is verified here, and last a file is signed by its path.
TEST(EcdsaP256, SignaturesCrossWithOpenssl)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("k.pem"));
    runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout -out " + dir.file("pub.pem"));
    const std::string keyPem = test::readTextFile(dir.file("k.pem"));
    const std::string pubPem = test::readTextFile(dir.file("pub.pem"));
    test::writeTextFile(dir.file("m"), "boot image");
    // openssl reads the raw bytes of the file while InputA takes hex, so the message is read back
    // and converted: "boot image" becomes 626f6f7420696d616765.
    const std::string m = test::hexOf(test::readBinaryFile(dir.file("m")));

    test::Bench b;
    ASSERT_EQ(run(b, calcEcdsaP256, m, keyPem, u"2"), Outcome::Ok) << test::u8(b.result());
    // openssl expects the signature as binary DER, so the printed hex is turned back into bytes
    // first.
    test::writeBinaryFile(dir.file("sig"), test::bytesFromHex(resultValue(b.result(), "DER = ")));
    EXPECT_EQ(runTool("openssl dgst -sha256 -verify " + dir.file("pub.pem") + " -signature " + dir.file("sig") + " " +
                      dir.file("m")),
              "Verified OK\n");

    runTool("openssl dgst -sha256 -sign " + dir.file("k.pem") + " -out " + dir.file("osig") + " " + dir.file("m"));
    const std::string der = test::hexOf(test::readBinaryFile(dir.file("osig")));
    // The public key goes in as PEM text, in the same InputB that took the private PEM for
    // signing.
    EXPECT_EQ(run(b, calcEcdsaP256, m, pubPem, u"3", der), Outcome::Ok) << test::u8(b.result());

    // A file by path: its SHA-256 is what is signed, as `openssl dgst` does.
    std::vector<std::uint8_t> image = test::randomBytes(3 << 20, 7);
    test::writeBinaryFile(dir.file("image.bin"), image);
    // InputA now holds a path and not hex, which makes the item read the file.
    ASSERT_EQ(run(b, calcEcdsaP256, dir.file("image.bin"), keyPem, u"2"), Outcome::Ok);
    // Checks the hash on its own, so a wrong digest shows up here before it shows up as a
    // signature that openssl refuses.
    EXPECT_EQ(resultValue(b.result(), "SHA-256(file) = "), test::opensslDigestHex("SHA256", image));
    test::writeBinaryFile(dir.file("fsig"), test::bytesFromHex(resultValue(b.result(), "DER = ")));
    EXPECT_EQ(runTool("openssl dgst -sha256 -verify " + dir.file("pub.pem") + " -signature " + dir.file("fsig") + " " +
                      dir.file("image.bin")),
              "Verified OK\n");
}

// The same crossing for Ed25519. This algorithm takes the message itself and not a digest made
// beforehand, hence -rawin in both openssl calls.
TEST(Ed25519Openssl, SignaturesCrossWithOpenssl)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm ED25519 -out " + dir.file("k.pem"));
    runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout -out " + dir.file("pub.pem"));
    test::writeTextFile(dir.file("m"), "firmware 2.0");
    const std::string m = test::hexOf(test::readBinaryFile(dir.file("m")));
    test::Bench b;
    ASSERT_EQ(run(b, calcEd25519, m, test::readTextFile(dir.file("k.pem")), u"2"), Outcome::Ok);
    // The signature is taken from InputD this time and not from the printed result, so the field
    // must hold clean hex.
    test::writeBinaryFile(dir.file("sig"), test::bytesFromHex(test::u8(b.get(Field::InputD))));
    EXPECT_EQ(runTool("openssl pkeyutl -verify -pubin -inkey " + dir.file("pub.pem") + " -rawin -in " + dir.file("m") +
                      " -sigfile " + dir.file("sig")),
              "Signature Verified Successfully\n");
    runTool("openssl pkeyutl -sign -inkey " + dir.file("k.pem") + " -rawin -in " + dir.file("m") + " -out " +
            dir.file("osig"));
    // Verifies openssl's signature with the public PEM in InputB, and InputE left empty by run.
    EXPECT_EQ(run(b, calcEd25519, m, test::readTextFile(dir.file("pub.pem")), u"3",
                  test::hexOf(test::readBinaryFile(dir.file("osig")))),
              Outcome::Ok);
}

// Generation must leave the bench ready for use: the private key in InputB and the public key in
// InputE, so that signing and verifying need only a message and a new operation number.
TEST(SignatureKeygen, NewKeysAreReadByOpensslAndSignAtOnce)
{
    test::ScratchDir dir;
    for (auto item : {calcEcdsaP256, calcEd25519}) {
        test::Bench b;
        ASSERT_EQ(run(b, item, "", "", u"1"), Outcome::Ok);
        test::writeTextFile(dir.file("k.pem"), test::resultPem(b.result(), "PRIVATE KEY"));
        // openssl derives the public key from the printed private key. Equal text means that the
        // two printed PEM blocks belong together and that the layout is the one openssl writes.
        EXPECT_EQ(runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout"), test::resultPem(b.result(), "PUBLIC KEY"));
        const std::u16string d = b.get(Field::InputB);
        // 64 hex digits are 32 bytes, the size of a P-256 private key and of an Ed25519 seed
        // alike.
        EXPECT_EQ(d.size(), 64u);
        EXPECT_EQ(test::u8(b.get(Field::InputE)),
                  resultValue(b.result(), item == calcEd25519 ? "公钥 = " : "公钥 04||x||y = "));
        // The fields are set one by one because run would overwrite the generated keys in InputB
        // and InputE, and later the signature that signing leaves in InputD.
        b.set(Field::InputA, u"0102");
        b.set(Field::InputC, u"2");
        ASSERT_EQ(item(b.wb), Outcome::Ok) << test::u8(b.result());
        b.set(Field::InputC, u"3");
        EXPECT_EQ(item(b.wb), Outcome::Ok) << test::u8(b.result());
    }
}

// A firmware image is long work for the window: its size is announced, the
// reading reports its progress and stops on Cancel.
TEST(SignatureFile, ReadingReportsProgressAndStops)
{
    test::ScratchDir dir;
    // The size is 3 145 733 bytes, an odd number, so reading in pieces of an even size ends with a
    // short piece that must be counted too.
    const std::vector<std::uint8_t> image = test::randomBytes((3 << 20) + 5, 12);
    test::writeBinaryFile(dir.file("image.bin"), image);
    const std::uint64_t size = image.size();
    for (Outcome (*item)(Workbench&) : {calcEcdsaP256, calcEd25519}) {
        // The workbench holds a pointer to this host, so the host is declared first and outlives
        // it.
        test::ProgressWatch host;
        Workbench wb(&host);
        wb.setField(Field::InputA, test::u16(dir.file("image.bin")));
        // 32 bytes that serve as the P-256 private key in one round and as the Ed25519 seed in the
        // other.
        wb.setField(Field::InputB, u"c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
        wb.setField(Field::InputC, u"2");
        EXPECT_EQ(messageFileWorkSize(wb), size);
        ASSERT_EQ(item(wb), Outcome::Ok) << test::u8(wb.field(Field::Result));
        // The last report must have both numbers equal to the file size, so the progress ends at
        // the full amount.
        EXPECT_EQ(host.last, std::make_pair(size, size));
        EXPECT_EQ(resultValue(wb.field(Field::Result), "SHA-256(file) = "), test::opensslDigestHex("SHA256", image));
        host.stop = true;
        // Clearing the first run's output lets the check below prove that a cancelled run prints
        // its one line and no hash or signature.
        wb.clearResult();
        EXPECT_EQ(item(wb), Outcome::Failed);
        EXPECT_EQ(wb.field(Field::Result), u"calculation cancelled\r\n");
    }
}

TEST(SignatureFaults, EachBadInputGetsItsLine)
{
    test::ScratchDir dir;
    // A well-formed key on another curve, so the refusal is about the curve and not about the PEM.
    runTool("openssl genpkey -algorithm SM2 -out " + dir.file("sm2.pem"));
    const std::string d = "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
    // The order of the P-256 group. r and s must lie in 1 to n-1, so n is the smallest value that
    // is too large.
    const std::string n = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
    const std::string one = std::string(63, '0') + "1";
    struct Case {
        const char* name;
        Outcome (*item)(Workbench&);
        std::string a, key;
        const char16_t* op;
        std::string sig;
        const char16_t* line;
    };
    // Each row has one fault and is otherwise well formed. For instance the point off the curve
    // comes with r = s = 1, which are in range, so the message can only be about the point; 126
    // digits make a signature of 63 bytes, one short of 64.
    const Case cases[] = {
        {"operation", calcEcdsaP256, "00", d, u"4", "", u"InputC must be 1 (key pair), 2 (sign) or 3 (verify)\r\n"},
        {"s = n", calcEcdsaP256, "00", d, u"3", one + n, u"s out of range [1, n-1]\r\n"},
        {"r = 0", calcEcdsaP256, "00", d, u"3", std::string(64, '0') + one, u"r out of range [1, n-1]\r\n"},
        {"63-byte signature", calcEcdsaP256, "00", d, u"3", std::string(126, '1'),
         u"signature must be r||s (64 bytes) or DER SEQUENCE {r, s}, got 63 bytes\r\n"},
        {"SM2 key", calcEcdsaP256, "00", test::readTextFile(dir.file("sm2.pem")), u"2", "", u"key: a SM2 key, not P-256\r\n"},
        {"public key to sign", calcEcdsaP256, "00",
         "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb67903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299",
         u"2", "", u"signing needs a private key in InputB\r\n"},
        {"point off the curve", calcEcdsaP256, "00", "04" + std::string(128, '1'), u"3", one + one,
         u"key: public point is not on the curve\r\n"},
        {"message neither hex nor file", calcEcdsaP256, "/no/such/image.bin", d, u"2", "",
         u"InputA is neither hex data nor the path of a file\r\n"},
        {"key neither text nor file", calcEcdsaP256, "00", "not a key!", u"2", "",
         u"InputB: not hex, base64, PEM or the path of a file\r\n"},
        {"signature neither text nor file", calcEcdsaP256, "00", d, u"3", "not a signature!",
         u"InputD: not hex, base64, PEM or the path of a file\r\n"},
        {"Ed25519 signature of 63 bytes", calcEd25519, "00", d, u"3", std::string(126, '1'),
         u"Ed25519 signature must be 64 bytes R||S, got 63 bytes\r\n"},
    };
    for (const Case& c : cases) {
        test::Bench b;
        EXPECT_EQ(run(b, c.item, c.a, c.key, c.op, c.sig), Outcome::Failed) << c.name;
        // The whole result is compared, so a fault must print its line and nothing before or after
        // it.
        EXPECT_EQ(b.result(), c.line) << c.name;
    }
    // Text no file name can be (a lone surrogate has no UTF-8 form).
    test::Bench b;
    // run takes UTF-8 strings, which cannot carry a lone surrogate, so the fields are set directly
    // in UTF-16.
    b.set(Field::InputA, std::u16string(u"image.bin") + char16_t(0xD800));
    b.set(Field::InputB, test::u16(d));
    b.set(Field::InputC, u"2");
    EXPECT_EQ(calcEcdsaP256(b.wb), Outcome::Failed);
    // The conversion to a file name fails, and the user gets the same line as for a path that does
    // not exist.
    EXPECT_EQ(b.result(), u"InputA is neither hex data nor the path of a file\r\n");
}

}  // namespace
}  // namespace korvex
