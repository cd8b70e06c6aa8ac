// "ECDSA_P256" and "Ed25519": RFC 6979 and RFC 8032 vectors, signatures
// made by either side verified on the other with `openssl`, a file signed
// by its SHA-256, and a line for each bad input.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/keys/signatures.h"
#include "items/keys/keys_items.h"
#include "keys/keys_test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::resultValue;
using test::runTool;

// Fills all five inputs and calls the item once, so that one bench can serve a chain of calls. The
// items write into their own input fields (signing leaves the signature in InputD), and the empty
// defaults for signature and publicKey wipe InputD and InputE, so a value left by an earlier call
// cannot make a later one pass. The Result is cleared first, so a line found in it comes from this
// call.
Outcome run(test::Bench& b, Outcome (*item)(Workbench&), const std::string& message, const std::string& key,
            const char16_t* op, const std::string& signature = "", const std::string& publicKey = "")
{
    b.wb.clearResult();
    b.set(Field::InputE, test::u16(publicKey));
    b.set(Field::InputA, test::u16(message));
    b.set(Field::InputB, test::u16(key));
    b.set(Field::InputC, op);
    b.set(Field::InputD, test::u16(signature));
    return item(b.wb);
}

// Ed25519 signatures are deterministic, so signing can be compared digit for digit with the
// published value. Each vector goes through operation 2 (sign) and then operation 3 (verify) on
// the same bench.
TEST(Ed25519, Rfc8032VectorsSignAndVerify)
{
    for (const auto& v : test::readVectorFile("ed25519_rfc8032.txt")) {
        SCOPED_TRACE(v.at("name"));
        test::Bench b;
        // Asserted rather than expected, since the lines below read the signature and public key
        // out of this Result.
        ASSERT_EQ(run(b, calcEd25519, v.at("message"), v.at("secret"), u"2"), Outcome::Ok) << test::u8(b.result());
        EXPECT_EQ(resultValue(b.result(), "R||S = "), v.at("signature"));
        // The signature is also left in InputD, the field operation 3 reads, so a user can verify
        // straight after signing.
        EXPECT_EQ(test::u8(b.get(Field::InputD)), v.at("signature"));
        EXPECT_EQ(resultValue(b.result(), "公钥 = "), v.at("public"));

        // Verified with the raw public key in InputE, or the seed in InputB;
        // one bit changed fails.
        EXPECT_EQ(run(b, calcEd25519, v.at("message"), v.at("secret"), u"3", v.at("signature")), Outcome::Ok);
        // InputB is empty here, so the key can come only from InputE.
        EXPECT_EQ(run(b, calcEd25519, v.at("message"), "", u"3", v.at("signature"), v.at("public")), Outcome::Ok);
        EXPECT_NE(test::u8(b.result()).find("verify result ok\r\n"), std::string::npos);
        // Digit 10 is the high half of byte 5, inside R. The swap gives a different digit whatever
        // was there: '0' becomes '1', and any other digit becomes '0'. The length stays at 64
        // bytes, so the refusal comes from the verification and not from a format check.
        std::string bad = v.at("signature");
        bad[10] = bad[10] == '0' ? '1' : '0';
        EXPECT_EQ(run(b, calcEd25519, v.at("message"), "", u"3", bad, v.at("public")), Outcome::Failed);
        EXPECT_NE(test::u8(b.result()).find("verify result err\r\n"), std::string::npos);
    }
}

// The published r and s are only verified, not compared with what the item signs. The item's own
// signature is checked by verifying it with the public key from the vector.
TEST(EcdsaP256, Rfc6979SignaturesVerify)
{
    for (const auto& v : test::readVectorFile("ecdsa_p256_rfc6979.txt")) {
        SCOPED_TRACE(v.at("name"));
        test::Bench b;
        // Uncompressed point form: 04, then x and y of 32 bytes each, 130 hex digits in all.
        // Unlike Ed25519 above, the ECDSA tests pass the public key in InputB, the same field as
        // the private key.
        const std::string pub = "04" + v.at("Ux") + v.at("Uy");
        const std::string rs = v.at("r") + v.at("s");
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message"), pub, u"3", rs), Outcome::Ok) << test::u8(b.result());
        // The private key verifies as well (its public point derived), and
        // the signature in DER.
        ASSERT_EQ(run(b, calcEcdsaP256, v.at("message"), v.at("private"), u"2"), Outcome::Ok);
        // Copied out now, because the next run clears the Result and overwrites InputD.
        const std::string der = resultValue(b.result(), "DER = ");
        EXPECT_EQ(resultValue(b.result(), "公钥 04||x||y = "), pub);
        // InputB holds the private key for a verification here, so this passes only if the public
        // point is derived from it correctly.
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message"), v.at("private"), u"3", rs), Outcome::Ok);
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message"), pub, u"3", der), Outcome::Ok);
        // Another message does not verify.
        EXPECT_EQ(run(b, calcEcdsaP256, v.at("message") + "00", pub, u"3", rs), Outcome::Failed);
        // The verdict has to be the very end of the Result: "verify result err" is 17 characters,
        // and CR LF makes 19.
        EXPECT_EQ(test::u8(b.result()).substr(test::u8(b.result()).size() - 19), "verify result err\r\n");
    }
}

// Both directions are needed: a mistake shared by the item's signing and verifying would cancel
// out in a round trip through the item alone, but not against another implementation.
TEST(EcdsaP256, SignaturesCrossWithOpenssl)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("k.pem"));
    runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout -out " + dir.file("pub.pem"));
    const std::string keyPem = test::readTextFile(dir.file("k.pem"));
    const std::string pubPem = test::readTextFile(dir.file("pub.pem"));
    test::writeTextFile(dir.file("m"), "boot image");
    // InputA takes hex or a path, so the text is passed as the hex of the file's bytes. OpenSSL
    // reads the same file, which keeps the two messages identical.
    const std::string m = test::hexOf(test::readBinaryFile(dir.file("m")));

    test::Bench b;
    ASSERT_EQ(run(b, calcEcdsaP256, m, keyPem, u"2"), Outcome::Ok) << test::u8(b.result());
    // OpenSSL expects a binary DER signature for ECDSA, so the hex of the "DER = " line is turned
    // back into bytes.
    test::writeBinaryFile(dir.file("sig"), test::bytesFromHex(resultValue(b.result(), "DER = ")));
    EXPECT_EQ(runTool("openssl dgst -sha256 -verify " + dir.file("pub.pem") + " -signature " + dir.file("sig") + " " +
                      dir.file("m")),
              "Verified OK\n");

    // The other direction: OpenSSL signs, and the item verifies with nothing but the public key
    // PEM in InputB.
    runTool("openssl dgst -sha256 -sign " + dir.file("k.pem") + " -out " + dir.file("osig") + " " + dir.file("m"));
    const std::string der = test::hexOf(test::readBinaryFile(dir.file("osig")));
    EXPECT_EQ(run(b, calcEcdsaP256, m, pubPem, u"3", der), Outcome::Ok) << test::u8(b.result());

    // A file by path: its SHA-256 is what is signed, as `openssl dgst` does.
    std::vector<std::uint8_t> image = test::randomBytes(3 << 20, 7);
    test::writeBinaryFile(dir.file("image.bin"), image);
    ASSERT_EQ(run(b, calcEcdsaP256, dir.file("image.bin"), keyPem, u"2"), Outcome::Ok);
    // The printed digest is compared with OpenSSL's for the same bytes, so a fault in reading the
    // file shows up here and not only as a failed verification.
    EXPECT_EQ(resultValue(b.result(), "SHA-256(file) = "), test::opensslDigestHex("SHA256", image));
    test::writeBinaryFile(dir.file("fsig"), test::bytesFromHex(resultValue(b.result(), "DER = ")));
    EXPECT_EQ(runTool("openssl dgst -sha256 -verify " + dir.file("pub.pem") + " -signature " + dir.file("fsig") + " " +
                      dir.file("image.bin")),
              "Verified OK\n");
}

// Same two-way check for Ed25519. The -rawin option hands pkeyutl the message itself rather than a
// digest, which plain Ed25519 needs because it hashes the message internally.
TEST(Ed25519Openssl, SignaturesCrossWithOpenssl)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm ED25519 -out " + dir.file("k.pem"));
    runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout -out " + dir.file("pub.pem"));
    test::writeTextFile(dir.file("m"), "firmware 2.0");
    const std::string m = test::hexOf(test::readBinaryFile(dir.file("m")));
    test::Bench b;
    ASSERT_EQ(run(b, calcEd25519, m, test::readTextFile(dir.file("k.pem")), u"2"), Outcome::Ok);
    // Taken from InputD rather than from the Result, so this also checks that the field holds a
    // complete signature as hex.
    test::writeBinaryFile(dir.file("sig"), test::bytesFromHex(test::u8(b.get(Field::InputD))));
    EXPECT_EQ(runTool("openssl pkeyutl -verify -pubin -inkey " + dir.file("pub.pem") + " -rawin -in " + dir.file("m") +
                      " -sigfile " + dir.file("sig")),
              "Signature Verified Successfully\n");
    runTool("openssl pkeyutl -sign -inkey " + dir.file("k.pem") + " -rawin -in " + dir.file("m") + " -out " +
            dir.file("osig"));
    // The public key PEM goes into InputB here, while the vector test passes a raw key in InputE;
    // both places have to work for verification.
    EXPECT_EQ(run(b, calcEd25519, m, test::readTextFile(dir.file("pub.pem")), u"3",
                  test::hexOf(test::readBinaryFile(dir.file("osig")))),
              Outcome::Ok);
}

// One bench per algorithm carries a new key through generate, sign and verify, using only what
// each step leaves in the fields.
TEST(SignatureKeygen, NewKeysAreReadByOpensslAndSignAtOnce)
{
    test::ScratchDir dir;
    for (auto item : {calcEcdsaP256, calcEd25519}) {
        test::Bench b;
        ASSERT_EQ(run(b, item, "", "", u"1"), Outcome::Ok);
        test::writeTextFile(dir.file("k.pem"), test::resultPem(b.result(), "PRIVATE KEY"));
        // OpenSSL derives the public key from the private PEM and prints it. Equality as text
        // checks that the two PEM blocks belong together and that the encoding and line breaks
        // match OpenSSL's.
        EXPECT_EQ(runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout"),
                  test::resultPem(b.result(), "PUBLIC KEY"));
        const std::u16string d = b.get(Field::InputB);
        // Both private keys are 32 bytes, so 64 hex digits; a scalar with leading zero bytes must
        // keep them to reach that length.
        EXPECT_EQ(d.size(), 64u);
        EXPECT_EQ(test::u8(b.get(Field::InputE)),
                  resultValue(b.result(), item == calcEd25519 ? "公钥 = " : "公钥 04||x||y = "));
        // The fields are set one by one instead of through run, which would overwrite the key in
        // InputB and the public key in InputE that generation has just left there.
        b.set(Field::InputA, u"0102");
        b.set(Field::InputC, u"2");
        ASSERT_EQ(item(b.wb), Outcome::Ok) << test::u8(b.result());
        // Only the operation changes: the signature to verify is the one signing put into InputD.
        b.set(Field::InputC, u"3");
        EXPECT_EQ(item(b.wb), Outcome::Ok) << test::u8(b.result());
    }
}

// A firmware image is long work for the window: its size is announced, the
// reading reports its progress and stops on Cancel.
TEST(SignatureFile, ReadingReportsProgressAndStops)
{
    test::ScratchDir dir;
    // Three MiB plus 5 bytes, 3145733 in all, so the size is no multiple of a power-of-two buffer
    // and the last read is a short one.
    const std::vector<std::uint8_t> image = test::randomBytes((3 << 20) + 5, 12);
    test::writeBinaryFile(dir.file("image.bin"), image);
    const std::uint64_t size = image.size();
    for (Outcome (*item)(Workbench&) : {calcEcdsaP256, calcEd25519}) {
        test::ProgressWatch host;
        Workbench wb(&host);
        // The Workbench is built directly instead of through Bench because it has to be given the
        // host that records progress and answers the stop request.
        wb.setField(Field::InputA, test::u16(dir.file("image.bin")));
        // The same 32 bytes serve both items: as a P-256 scalar, and as an Ed25519 seed, for which
        // any 32 bytes will do.
        wb.setField(Field::InputB, u"c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
        wb.setField(Field::InputC, u"2");
        // The announced size must equal the total that the progress reports end on, or a progress
        // bar would not finish at its full length.
        EXPECT_EQ(messageFileWorkSize(wb), size);
        ASSERT_EQ(item(wb), Outcome::Ok) << test::u8(wb.field(Field::Result));
        // The last report is (done, total) with both equal to the file size, so the short final
        // read is counted too.
        EXPECT_EQ(host.last, std::make_pair(size, size));
        EXPECT_EQ(resultValue(wb.field(Field::Result), "SHA-256(file) = "), test::opensslDigestHex("SHA256", image));
        host.stop = true;
        // The successful run left its output behind; clearing it lets the next check demand that
        // the cancel line is the whole Result, with no partial digest or signature before it.
        wb.clearResult();
        EXPECT_EQ(item(wb), Outcome::Failed);
        EXPECT_EQ(wb.field(Field::Result), u"calculation cancelled\r\n");
    }
}

// Each case spoils one input and keeps the others valid, so the expected line can come only from
// the check it names. The complete Result is compared, which also rules out extra output before or
// after that line.
TEST(SignatureFaults, EachBadInputGetsItsLine)
{
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm SM2 -out " + dir.file("sm2.pem"));
    const std::string d = "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
    // The order of the P-256 group. Valid r and s run from 1 to n-1, so n itself is the smallest
    // value that is too large.
    const std::string n = "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551";
    // The number 1 padded to 32 bytes, the smallest value allowed for r or s. It fills the half of
    // a signature that should pass its range check.
    const std::string one = std::string(63, '0') + "1";
    struct Case {
        const char* name;
        Outcome (*item)(Workbench&);
        std::string a, key;
        const char16_t* op;
        std::string sig;
        const char16_t* line;
    };
    // Sizes are in hex digits, so 126 ones are 63 bytes, one short of r||s. In the off-curve case,
    // 128 ones after 04 make x and y both 1111..11, and the signature one + one is in range, so
    // the key is what gets refused.
    const Case cases[] = {
        {"operation", calcEcdsaP256, "00", d, u"4", "",
         u"InputC 操作 operation: 1 (generate a key pair), 2 (sign) or 3 (verify), got '4'\r\n"},
        {"s = n", calcEcdsaP256, "00", d, u"3", one + n, u"s out of range [1, n-1]\r\n"},
        {"r = 0", calcEcdsaP256, "00", d, u"3", std::string(64, '0') + one, u"r out of range [1, n-1]\r\n"},
        {"63-byte signature", calcEcdsaP256, "00", d, u"3", std::string(126, '1'),
         u"InputD 签名 signature: r||s (64 bytes) or DER SEQUENCE {r, s}, got 63 bytes\r\n"},
        {"SM2 key", calcEcdsaP256, "00", test::readTextFile(dir.file("sm2.pem")), u"2", "",
         u"key: a SM2 key, not P-256\r\n"},
        {"public key to sign", calcEcdsaP256, "00",
         "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb67903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7"
         "e9f5177a3c294d4462299",
         u"2", "", u"signing needs a private key in InputB\r\n"},
        {"point off the curve", calcEcdsaP256, "00", "04" + std::string(128, '1'), u"3", one + one,
         u"key: public point is not on the curve\r\n"},
        {"message neither hex nor file", calcEcdsaP256, "/no/such/image.bin", d, u"2", "",
         u"InputA 消息 message: hex or a file's path, got '/no/such/image.bin'\r\n"},
        {"key neither text nor file", calcEcdsaP256, "00", "not a key!", u"2", "",
         u"InputB 私钥 private key: a key as hex, PEM, DER or a file's path, got 'not a key!'\r\n"},
        {"signature neither text nor file", calcEcdsaP256, "00", d, u"3", "not a signature!",
         u"InputD 签名 signature: a signature as hex, base64 or a file's path, got 'not a signature!'\r\n"},
        {"Ed25519 signature of 63 bytes", calcEd25519, "00", d, u"3", std::string(126, '1'),
         u"InputD 签名 signature: 64 bytes, got 63\r\n"},
    };
    for (const Case& c : cases) {
        test::Bench b;
        EXPECT_EQ(run(b, c.item, c.a, c.key, c.op, c.sig), Outcome::Failed) << c.name;
        EXPECT_EQ(b.result(), c.line) << c.name;
    }
    // Text no file name can be (a lone surrogate has no UTF-8 form).
    test::Bench b;
    // The fields are set directly because run takes a std::string and converts it from UTF-8,
    // which cannot carry a lone surrogate. The error line must still echo the text unchanged,
    // surrogate included.
    b.set(Field::InputA, std::u16string(u"image.bin") + char16_t(0xD800));
    b.set(Field::InputB, test::u16(d));
    b.set(Field::InputC, u"2");
    EXPECT_EQ(calcEcdsaP256(b.wb), Outcome::Failed);
    EXPECT_EQ(b.result(), u"InputA 消息 message: hex or a file's path, got 'image.bin" +
                              std::u16string(1, char16_t(0xD800)) + u"'\r\n");
}

// Every Wycheproof ECDSA P-256 case (signatures in DER) gets its verdict
// through the item; "acceptable" ones may go either way.
TEST(EcdsaP256, WycheproofVectorsGiveTheirVerdicts)
{
    // One bench serves all the vectors; run resets every field it uses, so a verdict does not
    // depend on the vector before it.
    test::Bench b;
    for (const auto& v : test::readVectorFile("ecdsa_p256_wycheproof.txt")) {
        const Outcome o = run(b, calcEcdsaP256, v.at("msg"), v.at("key"), u"3", v.at("sig"));
        if (v.at("result") == "valid") {
            EXPECT_EQ(o, Outcome::Ok) << v.at("name") << "\n" << test::u8(b.result());
        } else if (v.at("result") == "invalid") {
            EXPECT_EQ(o, Outcome::Failed) << v.at("name");
        }
    }
}

TEST(Ed25519, WycheproofVectorsGiveTheirVerdicts)
{
    test::Bench b;
    for (const auto& v : test::readVectorFile("ed25519_wycheproof.txt")) {
        // The key goes into InputE with InputB left empty, unlike the ECDSA vectors, whose key
        // goes into InputB.
        const Outcome o = run(b, calcEd25519, v.at("msg"), "", u"3", v.at("sig"), v.at("key"));
        // Stricter than the ECDSA test: whatever is not marked "valid" must be refused.
        EXPECT_EQ(o, v.at("result") == "valid" ? Outcome::Ok : Outcome::Failed) << v.at("name") << "\n"
                                                                                << test::u8(b.result());
    }
}

// A DER signature of exactly 64 bytes (r and s of 29 bytes each) is DER, not
// r||s. No key signs to such small r and s in practice, so the key is made
// to fit them: with R a point whose x is r, Q = r^-1 (s R - e G) verifies
// (r, s) on e (SEC 1 4.1.6). OpenSSL verifies it as well.
TEST(EcdsaP256, SixtyFourByteDerSignatureIsReadAsDer)
{
    using Bn = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
    std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)> g(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1),
                                                          EC_GROUP_free);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    const std::vector<std::uint8_t> m = {'b', 'o', 'o', 't'};
    std::uint8_t e[32];
    keys::sha256(m, e);
    // The top bits of 0x11 and 0x22 are clear, so DER adds no zero byte in front: each INTEGER
    // takes 2 + 29 = 31 bytes, and with the 2-byte SEQUENCE header the total is 2 + 62 = 64.
    std::vector<std::uint8_t> r(29, 0x11), s(29, 0x22);
    Bn rb(BN_new(), BN_free), sb(BN_bin2bn(s.data(), 29, nullptr), BN_free), eb(BN_bin2bn(e, 32, nullptr), BN_free),
        t(BN_new(), BN_free);
    std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)> R(EC_POINT_new(g.get()), EC_POINT_free),
        Q(EC_POINT_new(g.get()), EC_POINT_free);
    // The first r = 1111..11, 1111..12, ... that is the x of a point.
    for (;; ++r.back()) {
        // Setting the point fails when the curve has no y for this x, which happens for about half
        // of all values, so a few steps are enough. The choice of y does not matter, since ECDSA
        // compares only x. At 29 bytes x is far below n, so r equals x without reduction.
        BN_bin2bn(r.data(), 29, rb.get());
        if (EC_POINT_set_compressed_coordinates(g.get(), R.get(), rb.get(), 0, ctx.get()) == 1)
            break;
    }
    const BIGNUM* n = EC_GROUP_get0_order(g.get());
    BN_mod_sub(eb.get(), n, eb.get(), n, ctx.get());                                       // -e
    // EC_POINT_mul adds a multiple of the generator to a multiple of the given point. The next two
    // steps multiply this sum by r^-1 to get Q. Verification then computes (e/s) G + (r/s) Q =
    // (e/s) G + R - (e/s) G = R, whose x is r.
    ASSERT_EQ(EC_POINT_mul(g.get(), Q.get(), eb.get(), R.get(), sb.get(), ctx.get()), 1);  // -e G + s R
    BN_mod_inverse(t.get(), rb.get(), n, ctx.get());
    ASSERT_EQ(EC_POINT_mul(g.get(), Q.get(), nullptr, Q.get(), t.get(), ctx.get()), 1);
    std::vector<std::uint8_t> pub(65);
    ASSERT_EQ(EC_POINT_point2oct(g.get(), Q.get(), POINT_CONVERSION_UNCOMPRESSED, pub.data(), pub.size(), ctx.get()),
              65u);
    const std::vector<std::uint8_t> der = asn1::derSequence({asn1::derUnsignedInteger(r), asn1::derUnsignedInteger(s)});
    // The whole test rests on this length; at any other size the signature could not be mistaken
    // for r||s.
    ASSERT_EQ(der.size(), 64u);

    test::ScratchDir dir;
    // Only the public half is filled in, which is all that an SPKI needs. No private key is known
    // for this point, so OpenSSL is asked to verify and not to sign.
    keys::Key key;
    key.type = keys::KeyType::P256;
    key.pub = pub;
    key.hasPublic = true;
    test::writeBinaryFile(dir.file("pub.der"), keys::writeSpki(key));
    test::writeBinaryFile(dir.file("m"), m);
    test::writeBinaryFile(dir.file("sig"), der);
    EXPECT_EQ(runTool("openssl dgst -sha256 -verify " + dir.file("pub.der") + " -keyform DER -signature " +
                      dir.file("sig") + " " + dir.file("m")),
              "Verified OK\n");

    test::Bench b;
    EXPECT_EQ(run(b, calcEcdsaP256, test::hexOf(m), test::hexOf(pub), u"3", test::hexOf(der)), Outcome::Ok)
        << test::u8(b.result());
    // r is printed at its full 32 bytes: 29 bytes of value after 3 zero bytes, which are 6 hex
    // digits. Had the input been split as r||s, this would show the DER header 30 3e instead.
    EXPECT_EQ(resultValue(b.result(), "r = "), std::string(6, '0') + test::hexOf(r));
    EXPECT_EQ(resultValue(b.result(), "s = "), std::string(6, '0') + test::hexOf(s));
    // The same 64 bytes given as a file.
    EXPECT_EQ(run(b, calcEcdsaP256, test::hexOf(m), test::hexOf(pub), u"3", dir.file("sig")), Outcome::Ok);
}

// Public keys that are no point, or a point of small order: with the
// identity as the key, R = identity and S = 0 verify for every message
// (OpenSSL says so); every reader of a key refuses them.
TEST(Ed25519, PublicKeysOffTheCurveOrOfSmallOrderAreRefused)
{
    // The encoding is y in little-endian order with the sign of x in the top bit. The identity is
    // (0, 1), hence 01 followed by 31 zero bytes.
    const std::string identity = "01" + std::string(62, '0');
    // R is the identity and S is 0. The check S B = R + k A becomes identity = identity whatever k
    // is, so the message has no influence.
    const std::string forgery = identity + std::string(64, '0');
    test::ScratchDir dir;
    // The 12 bytes in front are the fixed SubjectPublicKeyInfo header of an Ed25519 key: an outer
    // length of 2a (42) bytes, the algorithm identifier, and a BIT STRING of 33 bytes, one for the
    // unused-bit count and 32 for the key.
    test::writeBinaryFile(dir.file("pub.der"), test::bytesFromHex("302a300506032b6570032100" + identity));
    test::writeTextFile(dir.file("m"), "any message");
    test::writeBinaryFile(dir.file("sig"), test::bytesFromHex(forgery));
    // Shows that the equation itself holds for this forgery, so the refusals below must come from
    // the check on the key.
    EXPECT_EQ(runTool("openssl pkeyutl -verify -pubin -keyform DER -inkey " + dir.file("pub.der") + " -rawin -in " +
                      dir.file("m") + " -sigfile " + dir.file("sig")),
              "Signature Verified Successfully\n");

    const char16_t* const smallOrder = u"key: Ed25519 public key is a point of small order\r\n";
    const char16_t* const notAPoint = u"key: Ed25519 public key is not a point of the curve\r\n";
    // RFC 8032 5.1.3 decoding; the eight points of order 1, 2, 4 and 8.
    const std::pair<const char*, const char16_t*> keys[] = {
        {"0100000000000000000000000000000000000000000000000000000000000000", smallOrder},
        {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", smallOrder},
        {"0000000000000000000000000000000000000000000000000000000000000000", smallOrder},
        {"0000000000000000000000000000000000000000000000000000000000000080", smallOrder},
        {"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05", smallOrder},
        {"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85", smallOrder},
        {"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a", smallOrder},
        {"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa", smallOrder},
        {"0200000000000000000000000000000000000000000000000000000000000000", notAPoint},  // x^2 no square
        {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", notAPoint},  // y = p
        {"0100000000000000000000000000000000000000000000000000000000000080", notAPoint},  // x = 0, sign 1
    };
    for (const auto& [pub, line] : keys) {
        test::Bench b;
        // Raw in InputE, as SubjectPublicKeyInfo PEM, and in 密钥格式转换.
        EXPECT_EQ(run(b, calcEd25519, "00", "", u"3", forgery, pub), Outcome::Failed) << pub;
        // The key's own line is expected, not "verify result err": the key is refused before a
        // verdict on the signature is given.
        EXPECT_EQ(b.result(), line) << pub;
        const std::string pem =
            asn1::writePem("PUBLIC KEY", test::bytesFromHex(std::string("302a300506032b6570032100") + pub), "\n");
        EXPECT_EQ(run(b, calcEd25519, "00", "", u"3", forgery, pem), Outcome::Failed) << pub;
        EXPECT_EQ(b.result(), line) << pub;
        // A separate bench, because the conversion item reads the same fields differently: the key
        // type in InputB and the public key in InputC.
        test::Bench c;
        c.set(Field::InputB, u"Ed25519");
        c.set(Field::InputC, test::u16(pub));
        EXPECT_EQ(calcKeyConvert(c.wb), Outcome::Failed) << pub;
        EXPECT_EQ(c.result(), line) << pub;
        std::string why;
        EXPECT_FALSE(keys::ed25519PublicKeyValid(test::bytesFromHex(pub), why)) << pub;
    }
}

// An empty signature file (or a /proc file, which gives its size as 0) is
// refused with one line, not read as no bytes of DER.
TEST(SignatureFaults, EmptySignatureFileIsRefused)
{
    test::ScratchDir dir;
    test::writeBinaryFile(dir.file("empty.sig"), {});
    // A valid private key, so the signature file is the only thing left to refuse.
    const std::string d = "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
    for (const std::string& file : {dir.file("empty.sig"), std::string("/proc/self/status")}) {
        test::Bench b;
        EXPECT_EQ(run(b, calcEcdsaP256, "00", d, u"3", file), Outcome::Failed) << file;
        EXPECT_EQ(b.result(), u"InputD: file is empty: " + test::u16(file) + u"\r\n");
    }
}

}  // namespace
}  // namespace korvex
