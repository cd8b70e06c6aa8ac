// The four RSA items: exact output for the example key pair, blocking,
// messages, the worked examples chosen from the catalogue, and interop with
// OpenSSL's PKCS#1 v1.5 in both directions.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "algo/rsa/pkcs1.h"
#include "items/rsa/examples.h"
#include "items/rsa/rsa_items.h"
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
using PkeyCtx = test::OwnedPkeyCtx;

// Gives two upper-case digits and a space per byte, so {0x31, 0x32} becomes "31 32 " with the
// trailing space. The expected Result texts depend on that last space.
std::string hexU(const Bytes& b)
{
    return hexRunOf(b, "%02X ");
}
// Lower-case twin of hexU. The items mix both forms: public decryption prints the decoded
// ciphertext in lower case and the decrypted blocks in upper case, so the expected texts must pick
// the matching helper.
std::string hexL(const Bytes& b)
{
    return hexRunOf(b, "%02x ");
}
std::string bytesHexText(const Bytes& b)
{
    return test::hexOf(b);
}

Pkey exampleKey()
{
    return test::opensslPrivateKeyFromPem(u8(kRsaExamplePrivateKey));
}

// A fresh OpenSSL key and its two PEM texts.
struct FreshKey {
    Pkey key;
    std::string publicPem;
    std::string privatePem;
};

// Builds a 1024-bit key, which gives 128-byte blocks with up to 117 data bytes; the interop test
// has both numbers written into its loops. The result of the generation is not checked here, so
// the caller asserts f.key before using the texts.
FreshKey freshKey()
{
    FreshKey f;
    f.key.reset(EVP_RSA_gen(1024));
    // A null pointer makes i2d_PUBKEY allocate the buffer itself and store its address here; the
    // buffer then belongs to this function until OPENSSL_free.
    unsigned char* der = nullptr;
    int len = i2d_PUBKEY(f.key.get(), &der);
    f.publicPem = rsatest::toPem("PUBLIC KEY", Bytes(der, der + len));
    OPENSSL_free(der);
    // Must be null again before the next i2d call. With a non-null pointer OpenSSL would write
    // into the memory just freed instead of allocating a new buffer.
    der = nullptr;
    // For an RSA key this writes the PKCS#1 RSAPrivateKey structure, which is what the label "RSA
    // PRIVATE KEY" announces.
    len = i2d_PrivateKey(f.key.get(), &der);
    f.privatePem = rsatest::toPem("RSA PRIVATE KEY", Bytes(der, der + len));
    OPENSSL_free(der);
    return f;
}

// Raw RSA through OpenSSL: the public (c = m^e) or the private (m = c^d) operation.
Bytes opensslRaw(EVP_PKEY* key, const Bytes& in, bool privateOp, int padding = RSA_NO_PADDING)
{
    // With the default RSA_NO_PADDING the input must be exactly as long as the modulus, and the
    // output is the whole block. With RSA_PKCS1_PADDING the private operation strips the padding
    // and returns just the message.
    return test::opensslRsa(key, in, privateOp, padding);
}

// Applies the public key to a type-1 block made with the private key and returns the message
// without its padding. No digest is set on the context, so the recovered bytes are the bare
// message with no DigestInfo around it.
Bytes opensslVerifyRecover(EVP_PKEY* key, const Bytes& sig)
{
    PkeyCtx ctx(EVP_PKEY_CTX_new(key, nullptr));
    EXPECT_EQ(EVP_PKEY_verify_recover_init(ctx.get()), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), 1);
    Bytes out(512);
    // Goes in as the capacity of the buffer and comes back as the length of the recovered message,
    // which may be far below the 128-byte block size; hence the resize afterwards.
    std::size_t outLen = out.size();
    EXPECT_EQ(EVP_PKEY_verify_recover(ctx.get(), out.data(), &outLen, sig.data(), sig.size()), 1);
    out.resize(outLen);
    return out;
}

// Checks a type-2 block (RFC 8017 7.2.1): 00 02, then non-zero padding
// bytes up to the first 00, then the message.
void expectType2Block(const Bytes& block, const Bytes& msg, std::size_t k)
{
    // A failed ASSERT leaves this helper but not the test that called it. It still protects the
    // indexing below, for instance when printedPadding found nothing and returned an empty block.
    ASSERT_EQ(block.size(), k);
    // Eleven is the fixed cost of a type-2 block: two leading bytes, at least eight padding bytes
    // and the 00 separator. Checking it first also keeps the unsigned subtraction for sep from
    // wrapping.
    ASSERT_GE(k, msg.size() + 11);
    EXPECT_EQ(block[0], 0x00);
    EXPECT_EQ(block[1], 0x02);
    // Index of the separator, counted back from the end. For a 4-byte message in 128 bytes it is
    // 128 - 4 - 1 = 123, so the padding takes bytes 2 to 122.
    const std::size_t sep = k - msg.size() - 1;
    for (std::size_t i = 2; i < sep; ++i)
        EXPECT_NE(block[i], 0x00) << "padding byte " << i;
    EXPECT_EQ(block[sep], 0x00);
    EXPECT_EQ(Bytes(block.begin() + static_cast<long>(sep) + 1, block.end()), msg);
}

// The padded blocks an encryption printed: the "%02X " run of `total` bytes
// after "padding data: len = <total>\r\n".
Bytes printedPadding(const std::string& output, std::size_t total)
{
    const std::string header = "padding data: len = " + std::to_string(total) + "\r\n";
    // Takes the first match, so the output must hold one padding section of this total. A missing
    // header or a run cut short yields an empty result, which expectType2Block then reports as a
    // wrong size.
    const std::size_t at = output.find(header);
    if (at == std::string::npos || at + header.size() + 3 * total > output.size())
        return {};
    // Each printed byte takes three characters, two digits and a space, so a 128-byte block is
    // read from 384 characters.
    return test::bytesFromHex(output.substr(at + header.size(), 3 * total));
}

// Builds the expected block independently of pkcs1V15Encode. Type-1 padding has no random part, so
// whole outputs can be compared with it. The message must leave room for the three fixed bytes:
// msg.size() + 3 <= k.
Bytes type1Block(const Bytes& msg, std::size_t k)
{
    // 00 01 FF .. FF 00 msg, k bytes, written in place.
    Bytes b(k, 0xFF);
    b[0] = 0x00;
    b[1] = 0x01;
    // For k = 128 and a 4-byte message the separator lands at 123 and the message at 124 to 127,
    // leaving FF at 2 to 122. An empty message puts the separator in the last byte.
    b[k - msg.size() - 1] = 0x00;
    std::copy(msg.begin(), msg.end(), b.end() - static_cast<std::ptrdiff_t>(msg.size()));
    return b;
}

// Result after the key parse alone: the prefix every item run prints first.
std::string keyTrace(const std::u16string& keyText, bool isPublic)
{
    Bench b;
    // Public key texts go into InputB and private ones into InputC, the same fields runItem fills
    // for the items.
    b.set(isPublic ? Field::InputB : Field::InputC, keyText);
    // Runs the real parser, so tests that put this trace in front of their expected text check
    // what the item adds after it, not the wording of the trace. A key text that fails to parse is
    // reported here.
    EXPECT_TRUE(isPublic ? parsePublicKeyText(b.wb) : parsePrivateKeyText(b.wb));
    return u8(b.result());
}

// What one run left behind. Short outputs are compared through result; long ones must be searched
// in appended, because Result can have been emptied on the way. The boxes stand in the order they
// were shown.
struct ItemRun {
    std::string result;    // Result as it stands after the run
    std::string appended;  // every appended text, also what the 10000-unit rule emptied away
    std::vector<std::string> boxes;
};

// Records the message boxes and every text appended to Result.
class AppendRecorder : public WorkbenchHost {
public:
    void messageBox(std::u16string_view text) override { boxes.push_back(u8(text)); }
    void resultAppended(std::u16string_view text) override { appended += u8(text); }
    std::vector<std::string> boxes;
    std::string appended;
};

// Runs one item on a new workbench, so no run sees the fields of an earlier one. The host is
// declared before the workbench that holds its address, and is therefore destroyed after it.
ItemRun runItem(ItemFunction item, const std::u16string& a, const std::u16string& pub, const std::u16string& priv)
{
    AppendRecorder host;
    Workbench wb(&host);
    // Marker text that shows whether an item replaced the earlier output. Expected results of runs
    // with a good key begin with the key trace and no marker, while a key that fails to parse
    // leaves the marker standing.
    wb.setField(Field::Result, u"old output\r\n");
    wb.setField(Field::InputA, a);
    wb.setField(Field::InputB, pub);
    wb.setField(Field::InputC, priv);
    item(wb);
    return {u8(wb.field(Field::Result)), host.appended, host.boxes};
}

// Fills in both example keys whichever item runs, so a test of one direction also shows that the
// other key's presence does not disturb it.
ItemRun runExample(ItemFunction item, const std::u16string& a)
{
    return runItem(item, a, std::u16string(kRsaExamplePublicKey), std::u16string(kRsaExamplePrivateKey));
}

std::u16string hexText(const Bytes& b)
{
    return u16(bytesHexText(b));
}

// The base64 text at the end of an encryption's Result.
std::string lastLine(const std::string& result)
{
    // Relies on the base64 being the last thing appended and having no line break inside or after
    // it; text ending in "\r\n" would give an empty string. Without any '\n', rfind gives npos,
    // npos + 1 wraps to 0 and the whole text is returned.
    return result.substr(result.rfind('\n') + 1);
}

// The characters "1234", typed into InputA as the hex text 31323334.
const Bytes k1234{0x31, 0x32, 0x33, 0x34};

// --- exact output of the four items on the example key pair ---------------

TEST(RsaItems, PublicEncryptionOfTheExamplePlaintext)
{
    Pkey key = exampleKey();
    const ItemRun r = runExample(calcRsaPublicEncrypt, u"31323334");
    EXPECT_TRUE(r.boxes.empty());
    // The block carries random padding: it is checked for its form, and the
    // rest of the output must follow from the block as printed.
    const Bytes padded = printedPadding(r.result, 128);
    // Stops nothing in this test if it fails, but names the faulty byte; the comparison of the
    // whole Result follows from the same block.
    expectType2Block(padded, k1234, 128);
    // Unpadded public operation on the block the item printed. If the item had encrypted other
    // bytes than it showed, this ciphertext would not match.
    const Bytes cipher = opensslRaw(key.get(), padded, false);
    const std::string b64 = test::opensslBase64Encode(cipher);
    // The numbers follow from the 128-byte modulus: 128 - 11 = 117 data bytes per block, and 128
    // ciphertext bytes make 43 base64 groups of four, 172 characters.
    EXPECT_EQ(r.result, keyTrace(std::u16string(kRsaExamplePublicKey), true) + "orig plain hex:\r\n31 32 33 34 \r\n" +
                            "data len = 4, blocks = 1, blocksize = 117\r\n" + "padding data: len = 128\r\n" +
                            hexU(padded) + "encrypt len = 128, encrypt hex:\r\n" + hexU(cipher) + "\r\n" +
                            "base64 encode, bytes = 172\r\n" + hexRunOf(b64, "%02X ") + "\r\n\r\n" +
                            "ascii show, bytes = 172\r\n" + b64);
    // Closes the loop without the item's own printout of the block: OpenSSL decrypts and unpads
    // the ciphertext back to the message.
    EXPECT_EQ(opensslRaw(key.get(), cipher, true, RSA_PKCS1_PADDING), k1234);
}

// Type-1 padding is fixed, so the block, the ciphertext and the base64 can all be computed with
// OpenSSL before the item runs, and the full Result is compared without reading anything back from
// it.
TEST(RsaItems, PrivateEncryptionOfTheExamplePlaintext)
{
    Pkey key = exampleKey();
    const Bytes padded = type1Block(k1234, 128);
    const Bytes cipher = opensslRaw(key.get(), padded, true);
    const std::string b64 = test::opensslBase64Encode(cipher);
    const ItemRun r = runExample(calcRsaPrivateEncrypt, u"31323334");
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(r.result, keyTrace(std::u16string(kRsaExamplePrivateKey), false) + "orig plain hex:\r\n31 32 33 34 \r\n" +
                            "\r\npkcs_1_v1_5_encode:\r\n" + "data len = 4, blocks = 1, blocksize = 117\r\n" +
                            "padding data: len = 128\r\n" + hexU(padded) + "encrypt len = 128, hex:\r\n" +
                            hexU(cipher) + "base64 encode, bytes = 172, hex:\r\n" + hexRunOf(b64, "%02X ") + "\r\n" +
                            "ascii show, bytes = 172\r\n" + b64);
    // Ties the catalogue constant to the key pair: the example ciphertext P must be what OpenSSL
    // computes for this plaintext, not just what the item prints.
    EXPECT_EQ(u16(b64), kRsaExampleCipherP);
}

// Uses the catalogue's P, which the test above shows to be the private encryption of 31323334. The
// printed decrypt length is 128 because it counts the block before the padding is taken off.
TEST(RsaItems, PublicDecryptionOfExampleP)
{
    const Bytes cipher = test::opensslBase64Decode(u8(kRsaExampleCipherP));
    const ItemRun r = runExample(calcRsaPublicDecrypt, std::u16string(kRsaExampleCipherP));
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(r.result, keyTrace(std::u16string(kRsaExamplePublicKey), true) + "base64 decode result, hex:\r\n" +
                            hexL(cipher) + "\r\n" + "decrypt len = 128, hex:\r\n" + hexU(type1Block(k1234, 128)) +
                            "\r\npkcs_1_v1_5_decode:\r\n" + "31 32 33 34 \r\n");
}

TEST(RsaItems, PrivateDecryptionOfExampleQ)
{
    Pkey key = exampleKey();
    const std::string q = u8(kRsaExampleCipherQ);
    const Bytes cipher = test::opensslBase64Decode(q);
    // Q carries random type-2 padding that cannot be predicted, so the expected block comes from
    // OpenSSL's unpadded private operation and is checked for its form before it enters the
    // expected text.
    const Bytes block = opensslRaw(key.get(), cipher, true);
    expectType2Block(block, k1234, 128);
    const ItemRun r = runExample(calcRsaPrivateDecrypt, std::u16string(kRsaExampleCipherQ));
    EXPECT_TRUE(r.boxes.empty());
    // The "orig plain hex" section of this item shows the characters of the base64 text as typed,
    // hence hexRunOf(q), and the decoded ciphertext comes in its own section after it.
    EXPECT_EQ(r.result, keyTrace(std::u16string(kRsaExamplePrivateKey), false) + "orig plain hex:\r\n" +
                            hexRunOf(q, "%02x ") + "\r\n" + "base64 decode, bytes = 128, hex:\r\n" + hexU(cipher) +
                            "\r\n" + "decrypt len = 128\r\n" + hexU(block) + "\r\npkcs_1_v1_5_decode:\r\n" +
                            "31 32 33 34 \r\n");
}

// --- blocking and determinism ---------------------------------------------------

TEST(RsaItems, PlaintextOf117BytesIsOneBlockAnd118AreTwo)
{
    Pkey key = exampleKey();
    // A fixed seed gives the same plaintexts in every run, so a failure can be repeated.
    std::mt19937 rng(3);
    // 117 is the largest message that fits one 128-byte block (128 - 11). One byte more must open
    // a second block, doubling the ciphertext to 256 bytes.
    for (std::size_t n : {117u, 118u}) {
        Bytes plain(n);
        for (auto& v : plain)
            v = static_cast<std::uint8_t>(rng());
        const ItemRun r = runExample(calcRsaPublicEncrypt, hexText(plain));
        EXPECT_TRUE(r.boxes.empty());
        const std::string blocks = n == 117 ? "1" : "2";
        const std::string total = n == 117 ? "128" : "256";
        EXPECT_NE(r.appended.find("data len = " + std::to_string(n) + ", blocks = " + blocks + ", blocksize = 117\r\n"),
                  std::string::npos);
        EXPECT_NE(r.appended.find("padding data: len = " + total + "\r\n"), std::string::npos);
        EXPECT_NE(r.appended.find("encrypt len = " + total + ", encrypt hex:\r\n"), std::string::npos);

        // OpenSSL's PKCS#1 v1.5 decryption takes every block back.
        const Bytes cipher = test::opensslBase64Decode(lastLine(r.appended));
        // Has to be an ASSERT: the loop below cuts fixed 128-byte slices and would read past the
        // end of a ciphertext of another length.
        ASSERT_EQ(cipher.size(), n == 117 ? 128u : 256u);
        Bytes recovered;
        // Each block was padded on its own, so each is decrypted on its own and the messages are
        // joined. For 118 bytes the parts are 117 and 1 bytes long.
        for (std::size_t off = 0; off < cipher.size(); off += 128) {
            const Bytes part = opensslRaw(
                key.get(),
                Bytes(cipher.begin() + static_cast<long>(off), cipher.begin() + static_cast<long>(off) + 128), true,
                RSA_PKCS1_PADDING);
            recovered.insert(recovered.end(), part.begin(), part.end());
        }
        EXPECT_EQ(recovered, plain);
    }
}

TEST(RsaItems, PublicEncryptionPadsWithFreshRandomBytes)
{
    // Equal plaintexts must not give equal ciphertexts (RFC 8017 7.2.1): the
    // padding of each run is new, and each ciphertext still decrypts, by
    // OpenSSL and by our decrypting item.
    Pkey key = exampleKey();
    // The same five bytes as the hex text given to both runs.
    const Bytes msg{0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    const ItemRun first = runExample(calcRsaPublicEncrypt, u"A1A2A3A4A5");
    const ItemRun second = runExample(calcRsaPublicEncrypt, u"A1A2A3A4A5");
    const Bytes pad1 = printedPadding(first.result, 128);
    const Bytes pad2 = printedPadding(second.result, 128);
    expectType2Block(pad1, msg, 128);
    expectType2Block(pad2, msg, 128);
    // With a 5-byte message the padding is 128 - 5 - 3 = 120 random bytes, so two equal blocks by
    // chance are out of the question.
    EXPECT_NE(pad1, pad2);
    const Bytes c1 = test::opensslBase64Decode(lastLine(first.result));
    const Bytes c2 = test::opensslBase64Decode(lastLine(second.result));
    EXPECT_NE(c1, c2);
    for (const Bytes& c : {c1, c2}) {
        ASSERT_EQ(c.size(), 128u);
        EXPECT_EQ(opensslRaw(key.get(), c, true, RSA_PKCS1_PADDING), msg);
        const ItemRun dec = runExample(calcRsaPrivateDecrypt, u16(test::opensslBase64Encode(c)));
        EXPECT_TRUE(dec.boxes.empty());
        const std::string tail = "\r\npkcs_1_v1_5_decode:\r\nA1 A2 A3 A4 A5 \r\n";
        // Guards the next line: with a result shorter than the tail the unsigned difference would
        // wrap and substr would throw.
        ASSERT_GE(dec.result.size(), tail.size());
        EXPECT_EQ(dec.result.substr(dec.result.size() - tail.size()), tail);
    }
}

TEST(RsaItems, RoundTripsBetweenTheItemsShowOneSectionPerBlock)
{
    std::mt19937 rng(4);
    // 250 bytes split into 117 + 117 + 16, so the run covers two full blocks and a short last one.
    Bytes plain(250);
    for (auto& v : plain)
        v = static_cast<std::uint8_t>(rng());
    std::string expectedTail = "\r\npkcs_1_v1_5_decode:\r\n";
    // The decrypting items print one hex line per block rather than one joined message. The min
    // stops the third line at byte 250 instead of 351.
    for (std::size_t off = 0; off < plain.size(); off += 117)
        expectedTail += hexU(Bytes(plain.begin() + static_cast<long>(off),
                                   plain.begin() + static_cast<long>(std::min(plain.size(), off + 117)))) +
                        "\r\n";

    // Feeds the base64 of one item into its counterpart, first private to public, then public to
    // private. The comparison looks at the tail alone, since the sections before it are covered by
    // the exact-output tests.
    const ItemRun priv = runExample(calcRsaPrivateEncrypt, hexText(plain));
    const ItemRun pubDec = runExample(calcRsaPublicDecrypt, u16(lastLine(priv.appended)));
    EXPECT_TRUE(pubDec.boxes.empty());
    ASSERT_GE(pubDec.appended.size(), expectedTail.size());
    EXPECT_EQ(pubDec.appended.substr(pubDec.appended.size() - expectedTail.size()), expectedTail);

    const ItemRun pub = runExample(calcRsaPublicEncrypt, hexText(plain));
    const ItemRun privDec = runExample(calcRsaPrivateDecrypt, u16(lastLine(pub.appended)));
    // 3 blocks of 128 bytes are 512 base64 characters: within 1000.
    EXPECT_TRUE(privDec.boxes.empty());
    ASSERT_GE(privDec.appended.size(), expectedTail.size());
    EXPECT_EQ(privDec.appended.substr(privDec.appended.size() - expectedTail.size()), expectedTail);
}

// --- messages -----------------------------------------------------------------

TEST(RsaItems, InputMessages)
{
    // Runs with a good key print its trace before any input message, so the expected results start
    // with one of these two texts.
    const std::string publicTrace = keyTrace(std::u16string(kRsaExamplePublicKey), true);
    const std::string privateTrace = keyTrace(std::u16string(kRsaExamplePrivateKey), false);
    const std::u16string text1001(1001, u'A');  // 1001 ANSI bytes of base64
    struct Case {
        ItemFunction item;
        std::u16string a;
        const char* box;
        std::string result;
    };
    // Well-formed base64 of 127 bytes: it passes the decoding and fails afterwards, because 127 is
    // not a multiple of the 128-byte modulus.
    const std::string cut127 = test::opensslBase64Encode(Bytes(127, 0x11));
    // Each result shows how far the item got before its box. 2002 digits are 1001 bytes, one more
    // than the 1000 that a later test gets through. 15000 wide characters are fewer than the 19999
    // characters the public decryption accepts elsewhere, so it is the converted byte length that
    // counts. The private decryption echoes "MTI" as 4d 54 49 before decoding it, while the public
    // one prints after decoding and so shows nothing.
    const Case cases[] = {
        {calcRsaPublicEncrypt, u"", "len err", publicTrace},
        {calcRsaPrivateEncrypt, std::u16string(20001, u'0'), "len err", privateTrace},
        {calcRsaPublicEncrypt, u"313", "plain_len err", publicTrace + "mod 2 not zero\r\n"},
        {calcRsaPrivateEncrypt, std::u16string(2002, u'0'), "plain_len err", privateTrace},
        {calcRsaPublicDecrypt, u"", "len err", publicTrace},
        {calcRsaPublicDecrypt, std::u16string(15000, u'中'), "len err", publicTrace},  // 30000 bytes
        {calcRsaPrivateDecrypt, text1001, "plain_len err", privateTrace},
        {calcRsaPublicDecrypt, u"MTIzN", "base64Decode err", publicTrace},
        {calcRsaPrivateDecrypt, u"MTI", "base64Decode err", privateTrace + "orig plain hex:\r\n4d 54 49 \r\n"},
        {calcRsaPublicDecrypt, u16(cut127), "input data length mod key len not zero",
         publicTrace + "base64 decode result, hex:\r\n" + hexL(Bytes(127, 0x11)) + "\r\n"},
        {calcRsaPrivateDecrypt, u16(cut127), "input data lenght mod key len not zero",
         privateTrace + "orig plain hex:\r\n" + hexRunOf(cut127, "%02x ") + "\r\n" +
             "base64 decode, bytes = 127, hex:\r\n" + hexU(Bytes(127, 0x11)) + "\r\n"},
    };
    for (const Case& c : cases) {
        const ItemRun r = runExample(c.item, c.a);
        // Exactly one box: an item must stop at its first input error. The ASSERT also makes
        // boxes[0] valid.
        ASSERT_EQ(r.boxes.size(), 1u) << c.box;
        EXPECT_EQ(r.boxes[0], c.box);
        EXPECT_EQ(r.result, c.result) << c.box;
    }

    // A key that does not parse stops the item before InputA is read.
    const ItemRun bad = runItem(calcRsaPublicEncrypt, u"31323334", u"", std::u16string(kRsaExamplePrivateKey));
    EXPECT_EQ(bad.boxes, std::vector<std::string>{"public key len err"});
    // The old text is still there, so Result must not be cleared before the key has parsed.
    EXPECT_EQ(bad.result, "old output\r\n");
}

TEST(RsaItems, DecryptionFailures)
{
    // A block of zeros has the zero result.
    const std::string zeros = test::opensslBase64Encode(Bytes(128, 0));
    const ItemRun priv = runExample(calcRsaPrivateDecrypt, u16(zeros));
    EXPECT_EQ(priv.boxes, std::vector<std::string>{"rsa decode error"});
    // The private item stops at the failed block and prints no decrypt section, unlike the public
    // item below.
    EXPECT_EQ(priv.appended.find("decrypt len"), std::string::npos);

    // The public item goes on: the failing block shows zeros, the blocks
    // after it their ciphertext; then the decoding fails.
    Bytes two(128, 0);
    const Bytes p = test::opensslBase64Decode(u8(kRsaExampleCipherP));
    two.insert(two.end(), p.begin(), p.end());
    const ItemRun pub = runExample(calcRsaPublicDecrypt, u16(test::opensslBase64Encode(two)));
    // Two boxes in this order, one for the failed exponentiation and one for the decoding of the
    // zero block that it left.
    EXPECT_EQ(pub.boxes, (std::vector<std::string>{"rsa decode error", "pkcs_1_v1_5_decode error"}));
    // Expecting hexU(two) says both things at once: the first block appears as zeros, and the
    // second as the untouched ciphertext P, not as its decrypted form.
    EXPECT_NE(pub.appended.find("decrypt len = 256, hex:\r\n" + hexU(two) + "\r\npkcs_1_v1_5_decode:\r\n"),
              std::string::npos);
    // 23 is the length of the heading with its line breaks: 19 characters plus two pairs of
    // "\r\n". Ending there means no decoded line was added, not even for the second block.
    EXPECT_EQ(pub.result.substr(pub.result.size() - 23), "\r\npkcs_1_v1_5_decode:\r\n");

    // A block that is no PKCS#1 v1.5 block after decryption.
    Pkey key = exampleKey();
    Bytes notPadded(128, 0x5A);
    // The leading 00 keeps the number below the modulus, as unpadded RSA requires. The second byte
    // stays 5A, which is neither block type 1 nor 2, so the exponentiation succeeds and the
    // decoding is what fails.
    notPadded[0] = 0;
    const Bytes c = opensslRaw(key.get(), notPadded, false);
    const ItemRun garbage = runExample(calcRsaPrivateDecrypt, u16(test::opensslBase64Encode(c)));
    EXPECT_EQ(garbage.boxes, std::vector<std::string>{"pkcs_1_v1_5_decode error"});
    // The item prints the decrypted block and the heading before it decodes, so the rejected block
    // is visible in the output.
    EXPECT_NE(garbage.appended.find("decrypt len = 128\r\n" + hexU(notPadded) + "\r\npkcs_1_v1_5_decode:\r\n"),
              std::string::npos);
}

// --- short moduli ---------------------------------------------------------------

// A public key text for any modulus, laid out as the walk reads it (one-byte
// long-form lengths keep the modulus tag at byte 25).
std::u16string publicKeyFor(const Bytes& modulus)
{
    // The header takes 3 + 15 + 4 + 3 = 25 bytes, which puts the modulus tag at byte 25. The
    // lengths of the two surrounding sequences and of the bit string stay 00; the parser accepts
    // that, so one header serves for moduli of different sizes.
    Bytes der{0x30, 0x81, 0x00, 0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01,
              0x01, 0x01, 0x05, 0x00, 0x03, 0x81, 0x00, 0x00, 0x30, 0x81, 0x00, 0x02, 0x81};
    // One length byte covers the modulus and the 00 in front of it, so a modulus may have at most
    // 254 bytes. 128 bytes give 0x81, 10 bytes give 0x0B.
    der.push_back(static_cast<std::uint8_t>(modulus.size() + 1));
    // Sign byte of the INTEGER: the moduli used here start with C3, A6 or another byte whose top
    // bit is set, and would read as negative without it.
    der.push_back(0x00);
    der.insert(der.end(), modulus.begin(), modulus.end());
    der.insert(der.end(), {0x02, 0x03, 0x01, 0x00, 0x01});
    return u16(rsatest::toPem("PUBLIC KEY", der));
}

TEST(RsaItems, ModuliOfElevenBytesOrLessCarryNoBlocks)
{
    // A block holds k - 11 data bytes, so 10 gives -1 and 11 gives 0. Both must be caught before
    // the block count is worked out; the smallest usable size, 12, is tested further down.
    for (std::size_t k : {10u, 11u}) {
        Bytes modulus(k, 0xC3);
        const ItemRun r = runItem(calcRsaPublicEncrypt, u"31", publicKeyFor(modulus), u"");
        EXPECT_TRUE(r.boxes.empty());
        // This case is reported as a line in Result, not as a message box, and it ends the run.
        const std::string line = "need first input public key then know data blocks length\r\n";
        ASSERT_GE(r.result.size(), line.size());
        EXPECT_EQ(r.result.substr(r.result.size() - line.size()), line) << k;
        EXPECT_EQ(r.appended.find("data len"), std::string::npos);

        // The same for the private item, with a private key of that modulus.
        Bytes der{0x30, 0x00, 0x02, 0x01, 0x00, 0x02, static_cast<std::uint8_t>(k)};
        for (std::uint8_t v : modulus)
            der.push_back(v);
        for (std::uint8_t v : {0x02, 0x03, 0x01, 0x00, 0x01})
            der.push_back(v);
        // The six one-byte numbers that follow the exponent in an RSA private key: private
        // exponent, two primes and three CRT values. They just have to parse, since the run ends
        // before any exponentiation.
        for (std::uint8_t v : {5, 3, 5, 1, 1, 1}) {
            der.push_back(0x02);
            der.push_back(0x01);
            der.push_back(v);
        }
        const ItemRun pr = runItem(calcRsaPrivateEncrypt, u"31", u"", u16(rsatest::toPem("RSA PRIVATE KEY", der)));
        EXPECT_TRUE(pr.boxes.empty());
        // The private item prints the plaintext and the encode heading first and notices the short
        // modulus after that, so both stand before the hint.
        const std::string tail = "orig plain hex:\r\n31 \r\n\r\npkcs_1_v1_5_encode:\r\n"
                                 "input private key then know data blocks length\r\n";
        ASSERT_GE(pr.result.size(), tail.size());
        EXPECT_EQ(pr.result.substr(pr.result.size() - tail.size()), tail) << k;
    }
}

TEST(RsaItems, EvenModulusFailsEveryExponentiation)
{
    // The public encryption reports the failure and goes on with a zero
    // result; the public decryption shows the zero block and stops at its
    // decoding.
    Bytes modulus(128, 0xA6);
    const ItemRun enc = runItem(calcRsaPublicEncrypt, u"31323334", publicKeyFor(modulus), u"");
    // The box does not end the encryption: the failed block is kept as 128 zero bytes, and those
    // are printed and base64-encoded like a real ciphertext.
    EXPECT_EQ(enc.boxes, std::vector<std::string>{"rsa encode error"});
    const Bytes zeros(128, 0);
    const std::string b64 = test::opensslBase64Encode(zeros);
    const std::string tail = "encrypt len = 128, encrypt hex:\r\n" + hexU(zeros) + "\r\n" +
                             "base64 encode, bytes = 172\r\n" + hexRunOf(b64, "%02X ") + "\r\n\r\n" +
                             "ascii show, bytes = 172\r\n" + b64;
    ASSERT_GE(enc.appended.size(), tail.size());
    EXPECT_EQ(enc.appended.substr(enc.appended.size() - tail.size()), tail);

    const ItemRun dec = runItem(calcRsaPublicDecrypt, std::u16string(kRsaExampleCipherP), publicKeyFor(modulus), u"");
    // Here the zeros run into the decoding, which rejects a block starting 00 00, so a second box
    // follows the first.
    EXPECT_EQ(dec.boxes, (std::vector<std::string>{"rsa decode error", "pkcs_1_v1_5_decode error"}));
    EXPECT_NE(dec.appended.find("decrypt len = 128, hex:\r\n" + hexU(zeros) + "\r\npkcs_1_v1_5_decode:\r\n"),
              std::string::npos);
}

TEST(RsaItems, BlocksBeyondThePaddedDataAreaAreRefused)
{
    // A 96-bit modulus: 12-byte blocks of one data byte each.
    BIGNUM* p = BN_new();
    BIGNUM* q = BN_new();
    BIGNUM* n = BN_new();
    BIGNUM* e = BN_new();
    BIGNUM* d = BN_new();
    BIGNUM* phi = BN_new();
    BN_CTX* ctx = BN_CTX_new();
    Bytes modulus(12);
    // Repeats until the modulus fills exactly 12 bytes and 65537 has an inverse modulo phi;
    // BN_mod_inverse returns null when they share a factor. The size test comes first, so d is
    // computed for an accepted modulus only.
    do {
        ASSERT_EQ(BN_generate_prime_ex(p, 48, 0, nullptr, nullptr, nullptr), 1);
        ASSERT_EQ(BN_generate_prime_ex(q, 48, 0, nullptr, nullptr, nullptr), 1);
        // n must be formed before the two subtractions below, which turn p and q into p - 1 and q
        // - 1 for phi.
        BN_mul(n, p, q, ctx);
        BN_set_word(e, 65537);
        BN_sub_word(p, 1);
        BN_sub_word(q, 1);
        BN_mul(phi, p, q, ctx);
    } while (BN_num_bytes(n) != 12 || BN_mod_inverse(d, e, phi, ctx) == nullptr);
    // BN_bn2bin writes no leading zeros, so it fills the 12-byte buffer exactly because the loop
    // let no shorter modulus through.
    BN_bn2bin(n, modulus.data());

    // 171 blocks need 2052 bytes: refused before any block is shown.
    const ItemRun refused = runItem(calcRsaPublicEncrypt, hexText(Bytes(171, 0x42)), publicKeyFor(modulus), u"");
    EXPECT_TRUE(refused.boxes.empty());
    const std::string tail = "data len = 171, blocks = 171, blocksize = 1\r\n"
                             "padding data len = 2052, more than 2048, plaintext too long for this key\r\n";
    ASSERT_GE(refused.result.size(), tail.size());
    EXPECT_EQ(refused.result.substr(refused.result.size() - tail.size()), tail);

    // 170 blocks fill 2040 bytes and are all encrypted.
    Bytes plain(170);
    // The values 1 to 170 are all different, so a lost, repeated or swapped block shows up as a
    // wrong message byte.
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>(i + 1);
    const ItemRun ok = runItem(calcRsaPublicEncrypt, hexText(plain), publicKeyFor(modulus), u"");
    EXPECT_TRUE(ok.boxes.empty());
    EXPECT_NE(ok.appended.find("padding data: len = 2040\r\n"), std::string::npos);
    const Bytes cipher = test::opensslBase64Decode(lastLine(ok.appended));
    // Needed before the loop, which reads 170 slices of 12 bytes directly from the buffer.
    ASSERT_EQ(cipher.size(), 2040u);
    for (std::size_t i = 0; i < 170; ++i) {
        BIGNUM* c = BN_bin2bn(cipher.data() + 12 * i, 12, nullptr);
        BIGNUM* m = BN_new();
        // Decrypts with the plain bignum formula m = c^d mod n, independently of the code under
        // test.
        BN_mod_exp(m, c, d, n, ctx);
        Bytes block(12);
        // The block begins with 00, which a plain BN_bn2bin would drop, giving 11 bytes. The
        // padded variant restores the full width that expectType2Block asks for.
        BN_bn2binpad(m, block.data(), 12);
        // With 12 bytes and a 1-byte message the padding is at its minimum: 2 + 8 + 1 + 1 = 12.
        expectType2Block(block, Bytes{plain[i]}, 12);
        BN_free(c);
        BN_free(m);
    }
    for (BIGNUM* b : {p, q, n, e, d, phi})
        BN_free(b);
    BN_CTX_free(ctx);
}

// --- PKCS#1 v1.5 blocks ------------------------------------------------------------

TEST(Pkcs1V15, EncodeCodes)
{
    // Filled with a marker value so that an early write by a failing call can be seen.
    Bytes out(128, 0xEE);
    // Works in both directions: the capacity on the way in, the block length k on the way out.
    std::int32_t outLength = 128;
    const Bytes msg(118, 0x01);
    // 117 bytes would fit a 1024-bit key, so the block type 3 is the sole reason for the refusal.
    // In the next call the type is valid and the length, 118 > 128 - 11, is what fails.
    EXPECT_EQ(pkcs1V15Encode(msg.data(), 117, 3, 1024, out.data(), outLength), Pkcs1Status::InvalidBlockType);
    EXPECT_EQ(pkcs1V15Encode(msg.data(), 118, 1, 1024, out.data(), outLength), Pkcs1Status::MessageTooLong);
    // One byte below the 128 needed. The call must fail without touching the buffer but still
    // store the required 128 in outLength, so a caller can learn the size from the failure.
    outLength = 127;
    EXPECT_EQ(pkcs1V15Encode(msg.data(), 117, 1, 1024, out.data(), outLength), Pkcs1Status::BufferTooSmall);
    EXPECT_EQ(outLength, 128);
    EXPECT_EQ(out[0], 0xEE);  // nothing written
    // A capacity above k is allowed. The block is written from the start of the buffer and
    // outLength drops to 128; nothing is filled up to 200.
    outLength = 200;
    EXPECT_EQ(pkcs1V15Encode(msg.data(), 117, 1, 1024, out.data(), outLength), Pkcs1Status::Ok);
    EXPECT_EQ(outLength, 128);
    // At the maximum length of 117 the padding shrinks to exactly eight FF bytes, at 2 to 9, with
    // the separator at 10.
    EXPECT_EQ(out, type1Block(Bytes(117, 0x01), 128));
    // k = ceil(bits / 8).
    outLength = 200;
    Bytes out2(200);
    // 1017 bits are one more than 127 whole bytes (1016 bits), so k rounds up to 128. Rounding
    // down would give blocks one byte too short for the modulus.
    EXPECT_EQ(pkcs1V15Encode(msg.data(), 5, 2, 1017, out2.data(), outLength), Pkcs1Status::Ok);
    EXPECT_EQ(outLength, 128);
}

TEST(Pkcs1V15, Type2PaddingIsRandomAndNonZero)
{
    // 64 blocks of 1021 padding bytes: every byte value 01..FF turns up, 00
    // never, and no two blocks share their padding.
    const Bytes msg{0x31, 0x00};
    std::vector<Bytes> blocks;
    std::vector<bool> seen(256, false);
    for (int run = 0; run < 64; ++run) {
        Bytes out(1024);
        std::int32_t outLength = 1024;
        ASSERT_EQ(pkcs1V15Encode(msg.data(), 2, 2, 8192, out.data(), outLength), Pkcs1Status::Ok);
        EXPECT_EQ(outLength, 1024);
        expectType2Block(out, msg, 1024);
        // The separator sits at 1024 - 2 - 1 = 1021, so this visits the padding alone and leaves
        // out the separator and the message, whose 00 bytes would otherwise mark seen[0].
        for (std::size_t i = 2; i < 1024 - 3; ++i)
            seen[out[i]] = true;
        for (const Bytes& earlier : blocks)
            EXPECT_NE(out, earlier);
        blocks.push_back(out);
    }
    EXPECT_FALSE(seen[0]);
    // Over 65000 padding bytes are drawn for 255 possible values, about 255 of each on average, so
    // with an even random source a missing value points to a range error and not to chance.
    for (unsigned v = 1; v < 256; ++v)
        EXPECT_TRUE(seen[v]) << v;
}

TEST(Pkcs1V15, DecodeRules)
{
    struct Case {
        const char* name;
        Bytes block;
        bool ok;
        Bytes message;
    };
    // Writes the given first bytes and fills up to k with one value. The fill serves as message or
    // as padding, depending on whether the head already contains the separator.
    auto block = [](std::initializer_list<std::uint8_t> head, std::size_t k, std::uint8_t fill) {
        Bytes b(head);
        b.resize(k, fill);
        return b;
    };
    // Type 1 has no minimum padding here: one FF, and in the next block none at all, still decode.
    // The messages are what follows the separator, 16 - 4 = 12 and 16 - 3 = 13 bytes.
    Bytes oneShortPad = block({0x00, 0x01, 0xFF, 0x00}, 16, 0x61);  // 1 byte of FF
    Bytes noPad = block({0x00, 0x01, 0x00}, 16, 0x62);
    // Separator in the last byte: the decoding succeeds with an offset equal to the block size,
    // which means an empty message. The same shape is refused for type 2 further down.
    Bytes emptyType1 = block({0x00, 0x01}, 16, 0xFF);
    emptyType1.back() = 0x00;
    Bytes allFf = block({0x00, 0x01}, 16, 0xFF);
    // Eight non-zero bytes at 2 to 9 and the separator at 10: the shortest type-2 padding
    // accepted, leaving 16 - 11 = 5 message bytes. The next block has seven and must fail.
    Bytes type2Ok = block({0x00, 0x02, 1, 3, 5, 7, 9, 11, 13, 15, 0x00}, 16, 0x63);
    Bytes type2Short = block({0x00, 0x02, 1, 3, 5, 7, 9, 11, 13, 0x00}, 16, 0x64);
    // Thirteen padding bytes are more than enough, so the refusal comes from the position of the
    // 00: type 2 does not accept an empty message.
    Bytes type2ZeroLast = block({0x00, 0x02}, 16, 0x55);
    type2ZeroLast.back() = 0x00;
    Bytes type2NoZero = block({0x00, 0x02}, 16, 0x55);
    // This copy and the one for type 3 change a single byte of the block that decodes, so the
    // changed byte alone explains the failure.
    Bytes lead = type2Ok;
    lead[0] = 0x01;
    Bytes type3 = type2Ok;
    type3[1] = 0x03;
    // The last row has the head of the accepted "type 1, no FF" block but is 10 bytes long, which
    // isolates the lower limit of 11 on the block size.
    const Case cases[] = {
        {"type 1, one FF", oneShortPad, true, Bytes(12, 0x61)},
        {"type 1, no FF", noPad, true, Bytes(13, 0x62)},
        {"type 1, empty message", emptyType1, true, Bytes{}},
        {"type 1, no 00", allFf, false, {}},
        {"type 2, 8 padding bytes", type2Ok, true, Bytes(5, 0x63)},
        {"type 2, 7 padding bytes", type2Short, false, {}},
        {"type 2, 00 only last", type2ZeroLast, false, {}},
        {"type 2, no 00", type2NoZero, false, {}},
        {"first byte not 00", lead, false, {}},
        {"block type 3", type3, false, {}},
        {"k below 11", block({0x00, 0x01, 0x00}, 10, 0x65), false, {}},
    };
    for (const Case& c : cases) {
        std::int32_t offset = -1;
        const bool ok = pkcs1V15Decode(c.block.data(), static_cast<std::int32_t>(c.block.size()), offset);
        EXPECT_EQ(ok, c.ok) << c.name;
        // The offset has a meaning only after a successful decode. Asking for c.ok too keeps a
        // wrongly accepted block from being compared as well; the line above has already reported
        // it.
        if (ok && c.ok) {
            EXPECT_EQ(Bytes(c.block.begin() + offset, c.block.end()), c.message) << c.name;
        }
    }
}

// --- interop with OpenSSL ------------------------------------------------------------

TEST(RsaInterop, OpenSslTakesOurOutputAndWeTakeItsOutput)
{
    FreshKey f = freshKey();
    // Without this a failed key generation would carry on with a null key and unusable PEM texts.
    ASSERT_TRUE(f.key);
    const std::u16string pub = u16(f.publicPem);
    const std::u16string priv = u16(f.privatePem);
    std::mt19937 rng(8);
    // One byte, a short block, a full block, and 200 bytes that split into 117 + 83. The key is
    // new in every run, but the plaintexts come from a fixed seed.
    for (std::size_t n : {1u, 20u, 117u, 200u}) {
        Bytes plain(n);
        for (auto& v : plain)
            v = static_cast<std::uint8_t>(rng());
        std::string expectedTail = "\r\npkcs_1_v1_5_decode:\r\n";
        for (std::size_t off = 0; off < n; off += 117)
            expectedTail += hexU(Bytes(plain.begin() + static_cast<long>(off),
                                       plain.begin() + static_cast<long>(std::min(n, off + 117)))) +
                            "\r\n";

        // Our public encryption, OpenSSL's PKCS#1 v1.5 decryption.
        const ItemRun enc = runItem(calcRsaPublicEncrypt, hexText(plain), pub, priv);
        // A box means the output may not end in base64, so the rest of this comparison would only
        // produce confusing failures.
        ASSERT_TRUE(enc.boxes.empty());
        const Bytes cipher = test::opensslBase64Decode(lastLine(enc.appended));
        Bytes recovered;
        for (std::size_t off = 0; off < cipher.size(); off += 128) {
            const Bytes part = opensslRaw(
                f.key.get(),
                Bytes(cipher.begin() + static_cast<long>(off), cipher.begin() + static_cast<long>(off) + 128), true,
                RSA_PKCS1_PADDING);
            recovered.insert(recovered.end(), part.begin(), part.end());
        }
        EXPECT_EQ(recovered, plain) << n;

        // Our private encryption, OpenSSL's verify-recover.
        const ItemRun sig = runItem(calcRsaPrivateEncrypt, hexText(plain), pub, priv);
        ASSERT_TRUE(sig.boxes.empty());
        const Bytes sigBytes = test::opensslBase64Decode(lastLine(sig.appended));
        // The buffer still holds the result of the first direction; without clearing it the
        // comparison would see the plaintext twice.
        recovered.clear();
        for (std::size_t off = 0; off < sigBytes.size(); off += 128) {
            const Bytes part =
                opensslVerifyRecover(f.key.get(), Bytes(sigBytes.begin() + static_cast<long>(off),
                                                        sigBytes.begin() + static_cast<long>(off) + 128));
            recovered.insert(recovered.end(), part.begin(), part.end());
        }
        EXPECT_EQ(recovered, plain) << n;

        // OpenSSL's encryption (random padding), our private decryption.
        Bytes theirs;
        // OpenSSL pads and encrypts one block per call and takes at most 117 bytes for this key,
        // so the splitting that the items do themselves is done by hand here.
        for (std::size_t off = 0; off < n; off += 117) {
            const Bytes part = opensslRaw(f.key.get(),
                                          Bytes(plain.begin() + static_cast<long>(off),
                                                plain.begin() + static_cast<long>(std::min(n, off + 117))),
                                          false, RSA_PKCS1_PADDING);
            theirs.insert(theirs.end(), part.begin(), part.end());
        }
        const ItemRun dec = runItem(calcRsaPrivateDecrypt, u16(test::opensslBase64Encode(theirs)), pub, priv);
        EXPECT_TRUE(dec.boxes.empty()) << n;
        ASSERT_GE(dec.appended.size(), expectedTail.size());
        EXPECT_EQ(dec.appended.substr(dec.appended.size() - expectedTail.size()), expectedTail) << n;
    }
}

// --- key numbers missing after a successful parse ------------------------------------

// A SubjectPublicKeyInfo laid out as the walk reads it, around the given
// modulus and exponent INTEGER elements (tag, length and content).
std::u16string publicKeyWith(const Bytes& modulusTlv, const Bytes& exponentTlv)
{
    // The same 25-byte header as in publicKeyFor, but here the caller supplies whole elements, so
    // a test can give the modulus or the exponent a length of zero.
    Bytes der{0x30, 0x81, 0x00, 0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
              0x01, 0x01, 0x01, 0x05, 0x00, 0x03, 0x81, 0x00, 0x00, 0x30, 0x81, 0x00};
    der.insert(der.end(), modulusTlv.begin(), modulusTlv.end());
    der.insert(der.end(), exponentTlv.begin(), exponentTlv.end());
    return u16(rsatest::toPem("PUBLIC KEY", der));
}

// Encodes one INTEGER element. The long form puts 81 before the length, so 129 content bytes
// become 02 81 81 and the content. There is a single length byte, so the content must stay within
// 255 bytes, or 127 in short form.
Bytes tlv(const Bytes& content, bool longForm)
{
    Bytes out{0x02};
    if (longForm)
        out.push_back(0x81);
    out.push_back(static_cast<std::uint8_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

TEST(RsaItems, PublicKeyWithoutExponentOrModulusStopsAfterItsSections)
{
    // Starts with the sign byte, which makes the content 129 bytes together with the modulus.
    Bytes modulusContent{0x00};
    const Bytes n = test::opensslBase64Decode(rsatest::pemBody(u8(kRsaExamplePublicKey)));
    // The example modulus: 128 bytes from byte 29 of the example DER.
    const Bytes modulus(n.begin() + 29, n.begin() + 157);
    modulusContent.insert(modulusContent.end(), modulus.begin(), modulus.end());

    // Exponent 02 01 00: its 00 byte is dropped, leaving length 0.
    const std::u16string noExponent = publicKeyWith(tlv(modulusContent, true), Bytes{0x02, 0x01, 0x00});
    // keyTrace also expects the parse to succeed: a missing number is no parse error and is found
    // by the items later.
    const std::string noExponentTrace = keyTrace(noExponent, true);
    const std::string emptyExponent = "key data type: 02\r\nlen = 01\r\nExponential:\r\n\r\n";
    ASSERT_GE(noExponentTrace.size(), emptyExponent.size());
    EXPECT_EQ(noExponentTrace.substr(noExponentTrace.size() - emptyExponent.size()), emptyExponent);
    {
        const ItemRun r = runItem(calcRsaPublicEncrypt, u"31323334", noExponent, u"");
        // The exponent is looked at after the padding, so the padded block is already printed when
        // the box appears, and the Result ends with it.
        EXPECT_EQ(r.boxes, std::vector<std::string>{"public pem exp len none"});
        const Bytes padded = printedPadding(r.result, 128);
        expectType2Block(padded, k1234, 128);
        EXPECT_EQ(r.result, noExponentTrace + "orig plain hex:\r\n31 32 33 34 \r\n" +
                                "data len = 4, blocks = 1, blocksize = 117\r\n" + "padding data: len = 128\r\n" +
                                hexU(padded));
    }
    {
        const Bytes q = test::opensslBase64Decode(u8(kRsaExampleCipherQ));
        const ItemRun r = runItem(calcRsaPublicDecrypt, std::u16string(kRsaExampleCipherQ), noExponent, u"");
        EXPECT_EQ(r.boxes, std::vector<std::string>{"public pem exp len none"});
        // The decryption decodes and prints the ciphertext first, then stops on the missing
        // exponent before any decrypt section.
        EXPECT_EQ(r.result, noExponentTrace + "base64 decode result, hex:\r\n" + hexL(q) + "\r\n");
    }

    // Modulus 02 00: length 0 (the next byte is the exponent's tag, not 00).
    const std::u16string noModulus = publicKeyWith(Bytes{0x02, 0x00}, Bytes{0x02, 0x03, 0x01, 0x00, 0x01});
    const std::string noModulusTrace = keyTrace(noModulus, true);
    // A modulus of length 0 prints its section with no length line and an empty data line, and the
    // walk goes on to read the exponent correctly.
    EXPECT_NE(noModulusTrace.find("key data type: 02\r\nkey data:\r\n\r\nkey data type: 02\r\nlen = 03\r\n"
                                  "Exponential:\r\n01 00 01 \r\n"),
              std::string::npos);
    {
        // "MTIz" decodes to three bytes. The box names the missing modulus, so that check must
        // come before the block-length test, which would otherwise divide by a modulus length of
        // zero.
        const ItemRun r = runItem(calcRsaPublicDecrypt, u"MTIz", noModulus, u"");
        EXPECT_EQ(r.boxes, std::vector<std::string>{"public pem len none"});
        EXPECT_EQ(r.result, noModulusTrace + "base64 decode result, hex:\r\n31 32 33 \r\n");
    }
    {
        // For encryption a missing modulus is treated like one too short for any data: a hint line
        // and no box, as with the 10-byte modulus above.
        const ItemRun r = runItem(calcRsaPublicEncrypt, u"31", noModulus, u"");
        EXPECT_TRUE(r.boxes.empty());
        EXPECT_EQ(r.result, noModulusTrace + "orig plain hex:\r\n31 \r\n" +
                                "need first input public key then know data blocks length\r\n");
    }
}

TEST(RsaItems, PrivateKeyWithoutPrivateExponentStopsAfterItsSections)
{
    // The example modulus and exponent, a privateExponent of length 0 and
    // small CRT values.
    const Bytes exampleDer = test::opensslBase64Decode(rsatest::pemBody(u8(kRsaExamplePrivateKey)));
    // The example DER: 30 82 02 5C at 0, version 02 01 00 at 4, the modulus
    // 02 81 81 00 <128 bytes> at 7, the exponent 02 03 01 00 01 at 139.
    Bytes der{0x30, 0x82, 0x00, 0x00};
    // Copies version, modulus and exponent unchanged: 3 + 132 + 5 bytes, from 4 up to but not
    // including 144.
    der.insert(der.end(), exampleDer.begin() + 4, exampleDer.begin() + 144);
    // The empty private exponent: a tag and a length of 0 with no content.
    der.insert(der.end(), {0x02, 0x00});
    for (std::uint8_t v : {5, 3, 1, 1, 2}) {
        der.push_back(0x02);
        der.push_back(0x01);
        der.push_back(v);
    }
    const std::u16string key = u16(rsatest::toPem("RSA PRIVATE KEY", der));
    const std::string trace = keyTrace(key, false);
    // The parser reports the empty number as len = 0 and carries on, so prime1 with the value 05
    // must be read right after it.
    EXPECT_NE(
        trace.find("01 00 01 \r\n\r\nprivateExponent data: len = 0\r\n\r\n\r\nprime1 data: len = 1\r\n05 \r\n\r\n"),
        std::string::npos);
    {
        // As with the missing public exponent, the type-1 block is built and printed first; the
        // key is found unusable at the exponentiation.
        const ItemRun r = runItem(calcRsaPrivateEncrypt, u"31323334", u"", key);
        EXPECT_EQ(r.boxes, std::vector<std::string>{"please open private pem then parse it"});
        EXPECT_EQ(r.result, trace + "orig plain hex:\r\n31 32 33 34 \r\n" + "\r\npkcs_1_v1_5_encode:\r\n" +
                                "data len = 4, blocks = 1, blocksize = 117\r\n" + "padding data: len = 128\r\n" +
                                hexU(type1Block(k1234, 128)));
    }
    {
        const std::string p = u8(kRsaExampleCipherP);
        const ItemRun r = runItem(calcRsaPrivateDecrypt, std::u16string(kRsaExampleCipherP), u"", key);
        // The same box as for encryption. It comes after the base64 has been decoded and shown,
        // and before any decrypt section.
        EXPECT_EQ(r.boxes, std::vector<std::string>{"please open private pem then parse it"});
        EXPECT_EQ(r.result, trace + "orig plain hex:\r\n" + hexRunOf(p, "%02x ") + "\r\n" +
                                "base64 decode, bytes = 128, hex:\r\n" + hexU(test::opensslBase64Decode(p)) + "\r\n");
    }
}

// --- text limits of the decryptions -----------------------------------------------------

TEST(RsaItems, CiphertextTextLimits)
{
    const std::string publicTrace = keyTrace(std::u16string(kRsaExamplePublicKey), true);
    const std::string privateTrace = keyTrace(std::u16string(kRsaExamplePrivateKey), false);

    // The public item converts into a 20000-byte buffer: 19999 characters
    // and their terminating zero fit, 20000 do not.
    {
        // 19999 is not a multiple of four, so a decoding error is expected. Getting that box
        // instead of "len err" is the proof that the length was accepted.
        const ItemRun r = runExample(calcRsaPublicDecrypt, std::u16string(19999, u'A'));
        EXPECT_EQ(r.boxes, std::vector<std::string>{"base64Decode err"});
        EXPECT_EQ(r.result, publicTrace);
    }
    {
        // 20000 is a multiple of four and would decode, so the box can only come from the length
        // check.
        const ItemRun r = runExample(calcRsaPublicDecrypt, std::u16string(20000, u'A'));
        EXPECT_EQ(r.boxes, std::vector<std::string>{"len err"});
        EXPECT_EQ(r.result, publicTrace);
    }

    // The private item takes exactly 1000 bytes of text (750 bytes, not a
    // whole number of 128-byte blocks).
    const Bytes raw(750, 0x5C);
    const std::string text = test::opensslBase64Encode(raw);
    ASSERT_EQ(text.size(), 1000u);
    const ItemRun r = runExample(calcRsaPrivateDecrypt, u16(text));
    EXPECT_EQ(r.boxes, std::vector<std::string>{"input data lenght mod key len not zero"});
    EXPECT_EQ(r.appended, privateTrace + "orig plain hex:\r\n" + hexRunOf(text, "%02x ") + "\r\n" +
                              "base64 decode, bytes = 750, hex:\r\n" + hexU(raw) + "\r\n");
}

TEST(RsaItems, ThousandBytePlaintextThroughPrivateEncryptionAndPublicDecryption)
{
    std::mt19937 rng(11);
    // The largest plaintext, 2000 hex digits. It splits into 8 * 117 + 64 bytes, so nine blocks
    // give 9 * 128 = 1152 bytes and 1536 base64 characters.
    Bytes plain(1000);
    for (auto& v : plain)
        v = static_cast<std::uint8_t>(rng());
    const ItemRun enc = runExample(calcRsaPrivateEncrypt, hexText(plain));
    EXPECT_TRUE(enc.boxes.empty());
    // Searched in appended, not in Result: the three hex runs alone take 3456 + 3456 + 4608 =
    // 11520 characters, past the 10000 units at which Result is emptied.
    EXPECT_NE(enc.appended.find("\r\npkcs_1_v1_5_encode:\r\ndata len = 1000, blocks = 9, blocksize = 117\r\n"
                                "padding data: len = 1152\r\n"),
              std::string::npos);
    EXPECT_NE(enc.appended.find("encrypt len = 1152, hex:\r\n"), std::string::npos);
    EXPECT_NE(enc.appended.find("base64 encode, bytes = 1536, hex:\r\n"), std::string::npos);
    const std::string b64 = lastLine(enc.appended);
    ASSERT_EQ(b64.size(), 1536u);

    // 1536 characters: beyond the private item's 1000, within the public one's.
    const ItemRun dec = runExample(calcRsaPublicDecrypt, u16(b64));
    EXPECT_TRUE(dec.boxes.empty());
    std::string expectedTail = "\r\npkcs_1_v1_5_decode:\r\n";
    for (std::size_t off = 0; off < plain.size(); off += 117)
        expectedTail += hexU(Bytes(plain.begin() + static_cast<long>(off),
                                   plain.begin() + static_cast<long>(std::min(plain.size(), off + 117)))) +
                        "\r\n";
    ASSERT_GE(dec.appended.size(), expectedTail.size());
    EXPECT_EQ(dec.appended.substr(dec.appended.size() - expectedTail.size()), expectedTail);
    EXPECT_NE(dec.appended.find("decrypt len = 1152, hex:\r\n"), std::string::npos);

    // Gives the same text to the private item to show that the two decryptions have separate
    // limits: 1536 characters are refused here by length, before the padding type could matter.
    const ItemRun privDec = runExample(calcRsaPrivateDecrypt, u16(b64));
    EXPECT_EQ(privDec.boxes, std::vector<std::string>{"plain_len err"});
}

TEST(RsaItems, TypeOneBlockWithAnEmptyMessageShowsAnEmptySection)
{
    Pkey key = exampleKey();
    // The block is 00 01, 125 bytes of FF and a final 00. Type 1 permits this, so the item must
    // treat a message of length zero as a success.
    const Bytes block = type1Block(Bytes{}, 128);
    const Bytes cipher = opensslRaw(key.get(), block, true);
    const ItemRun r = runExample(calcRsaPublicDecrypt, u16(test::opensslBase64Encode(cipher)));
    EXPECT_TRUE(r.boxes.empty());
    // The decoded section consists of the line break alone, and no box is shown.
    EXPECT_EQ(r.result, keyTrace(std::u16string(kRsaExamplePublicKey), true) + "base64 decode result, hex:\r\n" +
                            hexL(cipher) + "\r\n" + "decrypt len = 128, hex:\r\n" + hexU(block) +
                            "\r\npkcs_1_v1_5_decode:\r\n" + "\r\n");
}

}  // namespace
}  // namespace korvex
