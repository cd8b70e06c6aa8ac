// "SM2格式转换" between OpenSSL's encodings and Korvex's SM2 items, both
// ways: OpenSSL's DER signatures verify and its GM/T 0009 ciphertexts
// decrypt in Korvex; Korvex's signatures and ciphertexts, converted, verify
// and decrypt in OpenSSL.
#include <gtest/gtest.h>

#include "items/keys/keys_items.h"
#include "items/sm2/sm2_items.h"
#include "keys/keys_test_support.h"

namespace korvex {
namespace {

using test::resultValue;
using test::runTool;

// Gives each test a fresh SM2 key made by OpenSSL, both as PEM files for the openssl commands and
// as hex d, x and y for the SM2 items. All calls in a test share the bench b, so fields written by
// one item stay there for the next; tests rely on this for InputG and InputH and must reset the
// others themselves.
class Sm2Format : public ::testing::Test {
protected:
    // The hex values come from the key conversion item, so a failure there stops the test here,
    // before a body runs with empty d, x or y.
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        runTool("openssl genpkey -algorithm SM2 -out " + key());
        runTool("openssl pkey -in " + key() + " -pubout -out " + pub());
        // d, x and y as the SM2 items hold them.
        b.set(Field::InputA, test::u16(test::readTextFile(key())));
        ASSERT_EQ(calcKeyConvert(b.wb), Outcome::Ok);
        d = resultValue(b.result(), "私钥 d = ");
        x = resultValue(b.result(), "公钥 x = ");
        y = resultValue(b.result(), "公钥 y = ");
        ASSERT_EQ(d.size(), 64u);
    }
    std::string key() const { return dir.file("sm2.pem"); }
    std::string pub() const { return dir.file("sm2pub.pem"); }

    // Runs the format item on one input. It sets only InputA, InputB and InputE; InputC, InputD,
    // InputG and InputH keep what the item writes there. InputE is overwritten even when no order
    // is given, so a user ID held in it is lost and has to be set again before signing or
    // verifying.
    Outcome format(const std::string& a, const char16_t* mode, const char16_t* order = u"")
    {
        b.wb.clearResult();
        b.set(Field::InputA, test::u16(a));
        b.set(Field::InputB, mode);
        b.set(Field::InputE, order);
        return calcSm2Format(b.wb);
    }

    test::ScratchDir dir;
    test::Bench b;
    std::string d, x, y;
};

TEST_F(Sm2Format, OpensslSignatureVerifiesInKorvex)
{
    const std::string message = "firmware image 1.0";
    test::writeTextFile(dir.file("msg"), message);
    // The SM2 digest covers the signer's ID, so the distid given here has to be the same ID that
    // InputE receives below; with another one a correct signature would fail.
    runTool("openssl pkeyutl -sign -inkey " + key() + " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
            dir.file("msg") + " -out " + dir.file("sig.der"));
    const auto der = test::readBinaryFile(dir.file("sig.der"));
    ASSERT_EQ(format(test::hexOf(der), u"1"), Outcome::Ok) << test::u8(b.result());
    // Taking the signature apart into r and s and encoding it again must give back OpenSSL's exact
    // bytes.
    EXPECT_EQ(resultValue(b.result(), "DER = "), test::hexOf(der));

    // r and s went to InputG and InputH, where SM2验证签名 reads them.
    b.wb.clearResult();
    b.set(Field::InputA, test::u16(test::hexOf(std::vector<std::uint8_t>(message.begin(), message.end()))));
    b.set(Field::InputC, test::u16(x));
    b.set(Field::InputD, test::u16(y));
    b.set(Field::InputE, test::u16(test::kSm2DefaultIdHex));
    b.set(Field::InputF, u"0102");
    EXPECT_EQ(calcSm2Verify(b.wb), Outcome::Ok);
    EXPECT_NE(test::u8(b.result()).find("verify result ok"), std::string::npos);
}

TEST_F(Sm2Format, KorvexSignatureVerifiesInOpenssl)
{
    // The hex of "abcd", the same text that is written to the msg file for OpenSSL below.
    b.set(Field::InputA, u"61626364");
    b.set(Field::InputB, test::u16(d));
    b.set(Field::InputC, test::u16(x));
    b.set(Field::InputD, test::u16(y));
    b.set(Field::InputE, test::u16(test::kSm2DefaultIdHex));
    // A k of our own: a published example's k is refused with a key not its own.
    b.set(Field::InputF, u"6A3F0C9B2E5D7184A0C3E6F9125B8D4F7E0A3C6B9D2F5184A7C0E3F6192B4D5E");
    ASSERT_EQ(calcSm2Sign(b.wb), Outcome::Ok);
    // InputG holds r and InputH holds s; joined they are the 64-byte r||s that the format item
    // accepts for mode 1.
    const std::string rs = test::u8(b.get(Field::InputG) + b.get(Field::InputH));
    ASSERT_EQ(format(rs, u"1"), Outcome::Ok) << test::u8(b.result());
    test::writeBinaryFile(dir.file("sig.der"), test::bytesFromHex(resultValue(b.result(), "DER = ")));
    test::writeTextFile(dir.file("msg"), "abcd");
    EXPECT_NE(runTool("openssl pkeyutl -verify -pubin -inkey " + pub() +
                      " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " + dir.file("msg") + " -sigfile " +
                      dir.file("sig.der"))
                  .find("Signature Verified Successfully"),
              std::string::npos);
}

TEST_F(Sm2Format, OpensslCiphertextDecryptsInKorvex)
{
    test::writeTextFile(dir.file("plain"), "boot key 0123456789!");
    runTool("openssl pkeyutl -encrypt -pubin -inkey " + pub() + " -in " + dir.file("plain") + " -out " +
            dir.file("ct.der"));
    const auto der = test::readBinaryFile(dir.file("ct.der"));
    ASSERT_EQ(format(test::hexOf(der), u"2"), Outcome::Ok) << test::u8(b.result());
    // The ciphertext is split into its parts and rebuilt, and the result must match OpenSSL's DER
    // byte for byte.
    EXPECT_EQ(resultValue(b.result(), "GM/T 0009 DER = "), test::hexOf(der));

    // InputG holds C1C3C2 without 04, which SM2_Decrypt takes.
    b.wb.clearResult();
    // InputG has to be read before anything replaces it; clearResult leaves the input fields
    // alone.
    b.set(Field::InputA, b.get(Field::InputG));
    b.set(Field::InputB, test::u16(d));
    b.set(Field::InputF, u"0102");
    ASSERT_EQ(calcSm2Decrypt(b.wb), Outcome::Ok) << test::u8(b.result());
    const std::string plain = "boot key 0123456789!";
    std::string spaced;
    // Builds the dump the decrypt item prints, two hex digits and a space per byte: 'b' becomes
    // "62 ". The unsigned char keeps a byte from being sign-extended by %02x, and buf has room for
    // three characters and the terminator.
    for (unsigned char c : plain) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x ", c);
        spaced += buf;
    }
    EXPECT_NE(test::u8(b.result()).find("decrypt data:\r\n" + spaced), std::string::npos) << test::u8(b.result());
}

TEST_F(Sm2Format, KorvexCiphertextDecryptsInOpenssl)
{
    b.set(Field::InputA, u"48656c6c6f2c20534d322121");
    b.set(Field::InputB, test::u16(d));
    b.set(Field::InputC, test::u16(x));
    b.set(Field::InputD, test::u16(y));
    // A k of our own: a published example's k is refused with a key not its own.
    b.set(Field::InputF, u"1B7E3A5C9D2F4068B1C3E5A7092D4F6B8A0C2E4F6183A5C7E9B1D3F5072A4C6E");
    ASSERT_EQ(calcSm2Encrypt(b.wb), Outcome::Ok);
    // No order is named, so the item has to read the encryption's output correctly by default.
    ASSERT_EQ(format(test::u8(b.get(Field::InputG)), u"2"), Outcome::Ok) << test::u8(b.result());
    test::writeBinaryFile(dir.file("ct.der"), test::bytesFromHex(resultValue(b.result(), "GM/T 0009 DER = ")));
    // The hex encrypted above spells these 12 characters; OpenSSL prints the plaintext without a
    // newline, so the output can be compared whole.
    EXPECT_EQ(runTool("openssl pkeyutl -decrypt -inkey " + key() + " -in " + dir.file("ct.der")), "Hello, SM2!!");
}

// Feeds each raw form the item prints back into it. With the one-byte plaintext "x" a form is 65 +
// 32 + 1 = 98 bytes with the 04 and 97 without it, so the item has to recognise C1 both ways.
TEST_F(Sm2Format, EveryCiphertextFormGivesTheSameFive)
{
    test::writeTextFile(dir.file("plain"), "x");
    runTool("openssl pkeyutl -encrypt -pubin -inkey " + pub() + " -in " + dir.file("plain") + " -out " +
            dir.file("ct.der"));
    ASSERT_EQ(format(test::hexOf(test::readBinaryFile(dir.file("ct.der"))), u"2"), Outcome::Ok);
    // The comparison starts at the first line break, which leaves the opening line of the Result
    // out of it.
    const std::u16string reference = b.result().substr(b.result().find(u"\r\n"));
    const std::pair<const char*, const char16_t*> forms[] = {{"C1C3C2 = ", u""},
                                                             {"C1C2C3 = ", u"C1C2C3"},
                                                             {"C1C3C2 (C1不带04) = ", u"C1C3C2"},
                                                             {"C1C2C3 (C1不带04) = ", u"C1||C2||C3"}};
    // A copy, because format clears the Result on each pass and the later labels still have to be
    // looked up in the first output.
    const std::u16string all = b.result();
    for (const auto& [label, order] : forms) {
        ASSERT_EQ(format(resultValue(all, label), u"2", order), Outcome::Ok) << label << test::u8(b.result());
        EXPECT_EQ(b.result().substr(b.result().find(u"\r\n")), reference) << label;
    }
}

// The SPKI is read once for x, y and the compressed point. Then the key is given as bare x||y, as
// 04||x||y and compressed, and each must lead back to the same PEM text that OpenSSL wrote.
TEST_F(Sm2Format, PublicKeyInEveryFormGivesTheSpkiOpensslWrites)
{
    const std::string spki = test::readTextFile(pub());
    ASSERT_EQ(format(spki, u"3"), Outcome::Ok) << test::u8(b.result());
    EXPECT_EQ(test::u8(b.get(Field::InputC)), x);
    EXPECT_EQ(test::u8(b.get(Field::InputD)), y);
    const std::string compressed = resultValue(b.result(), "压缩 = ");
    for (const std::string& form : {x + y, "04" + x + y, compressed}) {
        ASSERT_EQ(format(form, u"3"), Outcome::Ok) << form;
        EXPECT_EQ(test::resultPem(b.result(), "PUBLIC KEY"), spki) << form;
    }
}

TEST_F(Sm2Format, BadInputGetsItsLine)
{
    // The order of the SM2 group; as s it is the smallest value past the allowed range [1, n-1].
    const std::string n = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123";
    const std::string one = std::string(63, '0') + "1";
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("p256.pem"));
    const std::string p256 = runTool("openssl pkey -in " + dir.file("p256.pem") + " -pubout");
    struct Case {
        const char* name;
        std::string a;
        const char16_t* mode;
        const char16_t* order;
        const char16_t* line;
    };
    // The DER case has length 26 (38 bytes): 2 + 33 for r, which begins with 01 and so is positive
    // but too long, and 3 for s = 1. In the C1 case 97 bytes of 0x11 are long enough for C1
    // without 04, C3 and one byte of C2, so the length passes and the curve check refuses it. The
    // "order" case expects the order's line although its data, 00, is no ciphertext either, so the
    // order is checked first.
    const Case cases[] = {
        {"mode", "00", u"4", u"", u"InputB 类型 kind: 1 (signature), 2 (ciphertext) or 3 (public key), got '4'\r\n"},
        {"signature of 63 bytes", std::string(126, '1'), u"1", u"",
         u"InputA 数据 data: r||s (64 bytes) or DER SEQUENCE {r, s}, got 63 bytes\r\n"},
        {"s = n", one + n, u"1", u"", u"s out of range [1, n-1]\r\n"},
        {"r = 0", std::string(64, '0') + one, u"1", u"", u"r out of range [1, n-1]\r\n"},
        {"DER r of 33 bytes", "3026022101" + std::string(64, '1') + "020101", u"1", u"",
         u"DER signature: r or s is negative or longer than 32 bytes\r\n"},
        {"C1 off the curve", std::string(2 * 97, '1'), u"2", u"",
         u"C1 is not a point of the SM2 curve (with or without 04)\r\n"},
        {"order", "00", u"2", u"C2C1C3", u"InputE 密文顺序 ciphertext order: C1C3C2 or C1C2C3, got 'C2C1C3'\r\n"},
        {"point off the curve", "04" + std::string(128, '1'), u"3", u"", u"public point is not on the SM2 curve\r\n"},
        {"P-256 SPKI", p256, u"3", u"", u"SPKI holds a P-256 key, not SM2\r\n"},
        {"empty", "", u"1", u"", u"InputA 数据 data: hex, base64, PEM or a file's path, got nothing\r\n"},
    };
    for (const Case& c : cases) {
        b.set(Field::Result, u"");
        EXPECT_EQ(format(c.a, c.mode, c.order), Outcome::Failed) << c.name;
        EXPECT_EQ(b.result(), c.line) << c.name;
    }
}

}  // namespace
}  // namespace korvex
