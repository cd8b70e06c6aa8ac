// "RSA密钥生成", "RSA签名", "RSA验证签名" and "RSA_OAEP" against OpenSSL 3:
// keys from `openssl genpkey` read, signatures (PKCS#1 v1.5, PSS with other
// salt lengths and hashes, over hex data and over a file) verified by each
// side, OAEP with a label both ways, the traces checked by hand, and a line
// for each bad input.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <openssl/rsa.h>

#include "algo/keys/rsa_schemes.h"
#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "keys/keys_test_support.h"
#include "support/openssl_support.h"

namespace korvex {
namespace {

using test::resultValue;
using test::runTool;

// RSA keys made by `openssl genpkey` once per test program, by size: 1025
// bits gives the PSS encoding one byte less than the modulus.
struct OpensslKey {
    std::string privPath, pubPath, privPem, pubPem;
};

const OpensslKey& opensslKey(int bits)
{
    static test::ScratchDir dir;
    static std::map<int, OpensslKey> keys;
    auto it = keys.find(bits);
    if (it != keys.end())
        return it->second;
    OpensslKey k;
    k.privPath = dir.file("rsa" + std::to_string(bits) + ".pem");
    k.pubPath = dir.file("rsa" + std::to_string(bits) + "pub.pem");
    runTool("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " + k.privPath +
            " 2>/dev/null");
    runTool("openssl pkey -in " + k.privPath + " -pubout -out " + k.pubPath);
    k.privPem = test::readTextFile(k.privPath);
    k.pubPem = test::readTextFile(k.pubPath);
    return keys.emplace(bits, k).first->second;
}

struct Fields {
    std::string a{}, key{};
    std::u16string c = u"2", d = u"SHA-256", e{}, f{};
};

Outcome run(test::Bench& b, Outcome (*item)(Workbench&), const Fields& f)
{
    b.wb.clearResult();
    b.set(Field::InputA, test::u16(f.a));
    b.set(Field::InputB, test::u16(f.key));
    b.set(Field::InputC, f.c);
    b.set(Field::InputD, f.d);
    b.set(Field::InputE, f.e);
    b.set(Field::InputF, f.f);
    return item(b.wb);
}

std::string lastLine(const std::u16string& result)
{
    const std::string r = test::u8(result);
    const std::size_t at = r.rfind("\r\n", r.size() >= 3 ? r.size() - 3 : 0);
    return at == std::string::npos ? r : r.substr(at + 2);
}

std::string opensslPssOptions(const std::string& salt)
{
    return " -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:" + salt;
}

struct CrossCase {
    const char* name;
    int bits;
    const char16_t* padding;  // InputC
    const char* hash;         // InputD and the `openssl dgst` option
    const char16_t* salt;     // InputE
    std::string opensslSalt;  // what the verifier is told ("" for v1.5)
    bool file;                // the message is a file given by path
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const CrossCase& c, std::ostream* os)
{
    *os << c.name;
}

class RsaCross : public ::testing::TestWithParam<CrossCase> {};

// Korvex's signature verifies in OpenSSL and OpenSSL's in Korvex, the same
// message and key either side.
TEST_P(RsaCross, SignaturesVerifyEitherWay)
{
    const CrossCase& c = GetParam();
    const OpensslKey& key = opensslKey(c.bits);
    test::ScratchDir dir;
    const std::vector<std::uint8_t> message = test::randomBytes(c.file ? (1 << 20) + 3 : 100, 27);
    test::writeBinaryFile(dir.file("m"), message);
    Fields f{.a = c.file ? dir.file("m") : test::hexOf(message),
             .key = key.privPem,
             .c = c.padding,
             .d = test::u16(c.hash),
             .e = c.salt};
    const std::string dgst = std::string("openssl dgst -") + c.hash;
    const std::string pss = c.opensslSalt.empty() ? "" : opensslPssOptions(c.opensslSalt);

    test::Bench b;
    ASSERT_EQ(run(b, calcRsaSign, f), Outcome::Ok) << test::u8(b.result());
    EXPECT_EQ(resultValue(b.result(), c.file ? "file " : "MsgLen = "),
              c.file ? std::to_string(message.size()) + " bytes" : "100");
    test::writeBinaryFile(dir.file("sig"), test::bytesFromHex(test::u8(b.get(Field::InputF))));
    EXPECT_EQ(runTool(dgst + " -verify " + key.pubPath + pss + " -signature " + dir.file("sig") + " " + dir.file("m")),
              "Verified OK\n");

    runTool(dgst + " -sign " + key.privPath + pss + " -out " + dir.file("osig") + " " + dir.file("m"));
    f.key = key.pubPem;
    f.f = test::u16(test::hexOf(test::readBinaryFile(dir.file("osig"))));
    EXPECT_EQ(run(b, calcRsaVerify, f), Outcome::Ok) << test::u8(b.result());
    EXPECT_EQ(lastLine(b.result()), "verify result ok\r\n");
    // The signature given as the path of its file.
    f.f = test::u16(dir.file("osig"));
    EXPECT_EQ(run(b, calcRsaVerify, f), Outcome::Ok) << test::u8(b.result());
}

const CrossCase kCrossCases[] = {
    {"V15Sha256Rsa2048", 2048, u"1", "sha256", u"", "", false},
    {"V15Sha512Rsa1024", 1024, u"1", "sha512", u"", "", false},
    {"PssSha256DefaultSaltRsa2048", 2048, u"2", "sha256", u"", "32", false},
    {"PssSha384Salt20Rsa3072", 3072, u"2", "sha384", u"20", "20", false},
    {"PssSha512Salt0Rsa2048", 2048, u"PSS", "sha512", u"0", "0", false},
    {"PssSha512MaxSaltRsa1024", 1024, u"2", "sha512", u"62", "62", false},
    {"PssSha256Rsa1025EmShorterThanModulus", 1025, u"2", "sha256", u"32", "32", false},
    {"PssSha512FileRsa2048", 2048, u"2", "sha512", u"", "64", true},
    {"V15Sha384FileRsa3072", 3072, u"1", "sha384", u"", "", true},
};
INSTANTIATE_TEST_SUITE_P(Openssl, RsaCross, ::testing::ValuesIn(kCrossCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The v1.5 signature of the example key over "abc", every line from
// OpenSSL or RFC 8017 9.2 (deterministic, so the whole text is pinned).
TEST(RsaSign, Pkcs1v15TextIsExact)
{
    const std::string keyPem = test::u8(kRsaExampleKeyPem);
    test::OwnedPkey pkey = test::opensslPrivateKeyFromPem(keyPem);
    ASSERT_TRUE(pkey);
    const std::string digest = test::opensslDigestHex("SHA256", test::bytesFromHex("616263"));
    const std::string digestInfo = "3031300d060960864801650304020105000420" + digest;
    const std::string em = "0001" + std::string(2 * (256 - 3 - 51), 'f') + "00" + digestInfo;
    const std::vector<std::uint8_t> sig = test::opensslRsa(pkey.get(), test::bytesFromHex(em), true, RSA_NO_PADDING);
    test::Bench b;
    ASSERT_EQ(run(b, calcRsaSign, {.a = "616263", .key = keyPem, .c = u"1"}), Outcome::Ok);
    const std::string n = resultValue(b.result(), "公钥 n = ");
    EXPECT_EQ(n.size(), 512u);
    EXPECT_EQ(test::u8(b.result()), "MsgLen = 3\r\nmHash = SHA-256(M) = " + digest +
                                        "\r\nRSA 2048 bits, PKCS#1 v1.5, SHA-256\r\nDigestInfo = " + digestInfo +
                                        "\r\nEM = 00||01||FF..FF||00||DigestInfo = " + em +
                                        "\r\nS = EM^d mod n = " + test::hexOf(sig) + "\r\n公钥 n = " + n +
                                        "\r\n公钥 e = 010001\r\n签名S放入inputF\r\n");
    EXPECT_EQ(test::u8(b.get(Field::InputF)), test::hexOf(sig));
}

std::vector<std::uint8_t> xorOf(const std::string& a, const std::string& b)
{
    std::vector<std::uint8_t> x = test::bytesFromHex(a);
    const std::vector<std::uint8_t> y = test::bytesFromHex(b);
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        x[i] ^= y[i];
    return x;
}

// InputD goes through the one digest-name reader: every spelling it took
// before still names its hash, and the digests the encodings do not know
// are refused with the item's own line.
TEST(RsaSign, HashNamedAsEveryDigestIsNamed)
{
    const OpensslKey& key = opensslKey(1024);
    test::Bench b;
    const std::pair<std::u16string, const char*> named[] = {
        {u"", "SHA-256"},        {u"256", "SHA-256"}, {u"sha256", "SHA-256"},  {u" SHA 256 ", "SHA-256"},
        {u"sha_384", "SHA-384"}, {u"384", "SHA-384"}, {u"SHA-512", "SHA-512"}, {u"s-h-a-5-1-2", "SHA-512"},
        {u"MD5", nullptr},       {u"SM3", nullptr},   {u"sha224", nullptr},    {u"SHA3-256", nullptr},
    };
    for (const auto& [d, shown] : named) {
        SCOPED_TRACE(test::u8(d));
        const Outcome o = run(b, calcRsaSign, {.a = "00", .key = key.privPem, .c = u"1", .d = d});
        if (shown) {
            ASSERT_EQ(o, Outcome::Ok) << test::u8(b.result());
            EXPECT_NE(test::u8(b.result()).find(std::string("mHash = ") + shown + "(M) = "), std::string::npos);
        } else {
            EXPECT_EQ(o, Outcome::Failed);
            EXPECT_EQ(test::u8(b.result()),
                      "InputD 摘要 digest: SHA-256, SHA-384 or SHA-512, got '" + test::u8(d) + "'\r\n");
        }
    }
}

// The PSS trace holds as a user checks it by hand: S^e is EM, EM is
// maskedDB || H || bc, H is the hash of M', DB is maskedDB xor dbMask.
TEST(RsaSign, PssTraceChecksByHand)
{
    const OpensslKey& key = opensslKey(2048);
    test::OwnedPkey pkey = test::opensslPrivateKeyFromPem(key.privPem);
    test::Bench b;
    ASSERT_EQ(run(b, calcRsaSign, {.a = "00010203", .key = key.privPem, .d = u"384", .e = u"17"}), Outcome::Ok);
    const auto v = [&b](const std::string& label) { return resultValue(b.result(), label); };
    const std::string mHash = v("mHash = SHA-384(M) = ");
    EXPECT_EQ(mHash, test::opensslDigestHex("SHA384", test::bytesFromHex("00010203")));
    const std::string salt = v("salt = "), h = v("H = SHA-384(M') = "), em = v("EM = maskedDB||H||bc = ");
    EXPECT_EQ(salt.size(), 34u);
    EXPECT_EQ(v("M' = 00*8||mHash||salt = "), std::string(16, '0') + mHash + salt);
    EXPECT_EQ(h, test::opensslDigestHex("SHA384", test::bytesFromHex(v("M' = 00*8||mHash||salt = "))));
    EXPECT_EQ(v("DB = PS||01||salt = "), std::string(2 * (255 - 48 - 17 - 1), '0') + "01" + salt);
    EXPECT_EQ(test::hexOf(xorOf(v("DB = PS||01||salt = "), v("dbMask = MGF1(H) = "))).substr(2),
              v("maskedDB = DB xor dbMask = ").substr(2));
    EXPECT_EQ(em, v("maskedDB = DB xor dbMask = ") + h + "bc");
    const std::vector<std::uint8_t> s = test::bytesFromHex(v("S = EM^d mod n = "));
    EXPECT_EQ(test::hexOf(test::opensslRsa(pkey.get(), s, false, RSA_NO_PADDING)), em);
    EXPECT_NE(test::u8(b.result()).find("RSA 2048 bits, PSS, SHA-384, MGF1-SHA-384, salt 17 bytes\r\n"),
              std::string::npos);
}

// Each way a signature fails says why, after the trace of what was computed.
TEST(RsaVerify, FailuresSayWhy)
{
    const OpensslKey& key = opensslKey(2048);
    test::ScratchDir dir;
    test::writeTextFile(dir.file("m"), "image v1");
    const std::string m = test::hexOf(test::readBinaryFile(dir.file("m")));
    runTool("openssl dgst -sha256 -sign " + key.privPath + " -out " + dir.file("v15") + " " + dir.file("m"));
    runTool("openssl dgst -sha256 -sign " + key.privPath + opensslPssOptions("32") + " -out " + dir.file("pss") + " " +
            dir.file("m"));
    const std::string v15 = test::hexOf(test::readBinaryFile(dir.file("v15")));
    const std::string pss = test::hexOf(test::readBinaryFile(dir.file("pss")));
    const std::string other = m + "00";
    struct Case {
        const char* name;
        std::string a;
        const char16_t* padding;
        const char16_t* hash;
        const char16_t* salt;
        std::string sig;
        std::string line;
    };
    const Case cases[] = {
        {"one byte short", m, u"1", u"", u"", v15.substr(2), "signature is 255 bytes, a 2048-bit key needs 256"},
        {"S not below n", m, u"1", u"", u"", std::string(512, 'f'), "signature S is not below n"},
        {"v1.5 other message", other, u"1", u"", u"", v15, "hash mismatch: the digest in EM is not mHash"},
        {"v1.5 other hash", m, u"1", u"SHA-512", u"", v15, "bad padding: EM is not 00 01 FF..FF 00 DigestInfo"},
        {"PSS read as v1.5", m, u"1", u"", u"", pss, "bad padding: EM is not 00 01 FF..FF 00 DigestInfo"},
        {"v1.5 read as PSS", m, u"2", u"", u"", v15, "bad padding: EM does not end in bc"},
        {"PSS other message", other, u"2", u"", u"", pss, "hash mismatch: H' is not H"},
        {"PSS other salt length", m, u"2", u"", u"20", pss, "bad padding: DB holds a salt of 32 bytes, not 20"},
        {"PSS other hash", m, u"2", u"SHA-384", u"32", pss, "bad padding: DB is not PS || 01 || salt"},
    };
    for (const Case& c : cases) {
        test::Bench b;
        EXPECT_EQ(run(b, calcRsaVerify,
                      {.a = c.a, .key = key.pubPem, .c = c.padding, .d = c.hash, .e = c.salt, .f = test::u16(c.sig)}),
                  Outcome::Failed)
            << c.name;
        EXPECT_EQ(lastLine(b.result()), "verify result err: " + c.line + "\r\n") << c.name;
    }
    // The salt length read from the encoding.
    test::Bench b;
    EXPECT_EQ(run(b, calcRsaVerify, {.a = m, .key = key.pubPem, .e = u"auto", .f = test::u16(pss)}), Outcome::Ok);
    EXPECT_NE(test::u8(b.result()).find("salt length from EM\r\n"), std::string::npos);
}

// Key pairs of each size: OpenSSL reads and checks the private key and
// finds the same public key; nothing secret but the PEM is printed.
TEST(RsaKeygen, KeysAreReadByOpensslAndSign)
{
    test::ScratchDir dir;
    for (const char16_t* bits : {u"2048", u"3072", u""}) {
        test::Bench b;
        b.set(Field::InputA, bits);
        ASSERT_EQ(calcRsaKeygen(b.wb), Outcome::Ok);
        const std::string priv = test::resultPem(b.result(), "PRIVATE KEY");
        const std::string pub = test::resultPem(b.result(), "PUBLIC KEY");
        test::writeTextFile(dir.file("k.pem"), priv);
        EXPECT_EQ(runTool("openssl pkey -in " + dir.file("k.pem") + " -check -noout"), "Key is valid\n");
        EXPECT_EQ(runTool("openssl pkey -in " + dir.file("k.pem") + " -pubout"), pub);
        const std::string modulus = runTool("openssl rsa -in " + dir.file("k.pem") + " -noout -modulus");
        const std::string n = resultValue(b.result(), "n = ");
        std::string upper = n;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(modulus, "Modulus=" + upper + "\n");
        const std::string head = std::u16string(bits).empty() ? "2048" : test::u8(bits);
        // The first line and n, then the two PEM blocks and nothing else.
        const std::string crlf = test::u8(b.result());
        const std::string expectStart =
            "RSA密钥对 " + head + " bits, e = 65537\r\nn = " + n + "\r\n-----BEGIN PRIVATE KEY-----";
        EXPECT_EQ(crlf.compare(0, expectStart.size(), expectStart), 0);
        std::string lf;
        for (char ch : crlf)
            if (ch != '\r')
                lf.push_back(ch);
        EXPECT_EQ(lf.substr(lf.find("-----BEGIN")), priv + pub);
        if (bits == std::u16string_view(u"2048")) {
            Fields f{.a = "0102", .key = priv};
            ASSERT_EQ(run(b, calcRsaSign, f), Outcome::Ok);
            f.key = pub;
            f.f = b.get(Field::InputF);
            EXPECT_EQ(run(b, calcRsaVerify, f), Outcome::Ok);
        }
    }
    test::Bench b;
    b.set(Field::InputA, u"1024");
    EXPECT_EQ(calcRsaKeygen(b.wb), Outcome::Failed);
    EXPECT_EQ(b.result(), u"InputA 位数 bits: 2048 (2048 bits), 3072 (3072 bits) or 4096 (4096 bits), got '1024'\r\n");
}

// The window's Cancel stops the prime search; nothing of a key is printed.
TEST(RsaKeygen, CancelStopsThePrimeSearch)
{
    struct StopAtOnce : WorkbenchHost {
        void messageBox(std::u16string_view) override {}
        bool progress(std::uint64_t done, std::uint64_t total) override
        {
            lastTotal = done < total ? total : 0;
            return false;
        }
        std::uint64_t lastTotal = 0;
    };
    // The work announced grows as bits^4.
    const std::pair<const char16_t*, std::uint64_t> sizes[] = {
        {u"2048", 64ull << 20}, {u"3072", 324ull << 20}, {u"4096", 1024ull << 20}, {u"", 64ull << 20}};
    for (const auto& [bits, work] : sizes) {
        StopAtOnce host;
        Workbench wb(&host);
        wb.setField(Field::InputA, bits);
        EXPECT_EQ(rsaKeygenWorkSize(wb), work) << test::u8(bits);
        EXPECT_EQ(calcRsaKeygen(wb), Outcome::Failed);
        EXPECT_EQ(host.lastTotal, work);
        EXPECT_EQ(wb.field(Field::Result), u"calculation cancelled\r\n");
    }
}

// The file digest says how it ended: read to the end (OpenSSL's digest),
// stopped by its caller (no reason, nothing to print but the one line),
// or failed with a reason that names the file.
TEST(RsaDigestFile, EndsDoneCancelledOrFailed)
{
    test::ScratchDir dir;
    const std::vector<std::uint8_t> image = test::randomBytes((1 << 20) + 3, 12);
    test::writeBinaryFile(dir.file("image.bin"), image);
    keys::Bytes digest;
    std::uint64_t size = 0;
    std::string error;
    EXPECT_EQ(keys::rsaDigestFile(keys::RsaHash::Sha256, dir.file("image.bin"), digest, size, error),
              platform::RunEnd::Done);
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(test::hexOf(digest), test::opensslDigestHex("SHA256", image));
    EXPECT_EQ(error, "");
    EXPECT_EQ(keys::rsaDigestFile(keys::RsaHash::Sha256, dir.file("image.bin"), digest, size, error,
                                  [](std::uint64_t) { return false; }),
              platform::RunEnd::Cancelled);
    EXPECT_EQ(error, "");
    EXPECT_EQ(keys::rsaDigestFile(keys::RsaHash::Sha256, dir.file("missing.bin"), digest, size, error),
              platform::RunEnd::Failed);
    EXPECT_NE(error.find("missing.bin"), std::string::npos) << error;
}

// A firmware image is long work for the window: its size is announced, the
// reading reports its progress and stops on Cancel.
TEST(RsaSign, FileReadingReportsProgressAndStops)
{
    test::ScratchDir dir;
    const std::vector<std::uint8_t> image = test::randomBytes((3 << 20) + 5, 11);
    test::writeBinaryFile(dir.file("image.bin"), image);
    test::ProgressWatch host;
    Workbench wb(&host);
    wb.setField(Field::InputA, test::u16(dir.file("image.bin")));
    wb.setField(Field::InputB, kRsaExampleKeyPem);
    wb.setField(Field::InputC, u"1");
    EXPECT_EQ(messageFileWorkSize(wb), image.size());
    ASSERT_EQ(calcRsaSign(wb), Outcome::Ok) << test::u8(wb.field(Field::Result));
    EXPECT_EQ(host.last, std::make_pair(std::uint64_t{image.size()}, std::uint64_t{image.size()}));
    EXPECT_EQ(resultValue(wb.field(Field::Result), "mHash = SHA-256(file) = "),
              test::opensslDigestHex("SHA256", image));
    host.stop = true;
    wb.clearResult();
    EXPECT_EQ(calcRsaSign(wb), Outcome::Failed);
    EXPECT_EQ(wb.field(Field::Result), u"calculation cancelled\r\n");
    wb.setField(Field::InputA, u"0102");
    EXPECT_EQ(messageFileWorkSize(wb), 0u);
    // Text no file name can be (a lone surrogate has no UTF-8 form): no long
    // work, and the item says what InputA is not.
    wb.setField(Field::InputA, std::u16string(u"firmware.bin") + char16_t(0xD800));
    EXPECT_EQ(messageFileWorkSize(wb), 0u);
    wb.clearResult();
    EXPECT_EQ(calcRsaSign(wb), Outcome::Failed);
    EXPECT_EQ(wb.field(Field::Result), u"InputA 消息 message: hex or a file's path, got 'firmware.bin" +
                                           std::u16string(1, char16_t(0xD800)) + u"'\r\n");
}

// OAEP with a label: Korvex's ciphertext decrypts in OpenSSL, OpenSSL's in
// Korvex, and the decryption trace's EM is the raw private operation.
TEST(RsaOaep, LabelledCiphertextsCrossWithOpenssl)
{
    const OpensslKey& key = opensslKey(2048);
    test::OwnedPkey pkey = test::opensslPrivateKeyFromPem(key.privPem);
    test::ScratchDir dir;
    const std::string label = "6669726d77617265";  // "firmware"
    const std::string opts = " -pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha256 -pkeyopt rsa_mgf1_md:sha256"
                             " -pkeyopt rsa_oaep_label:" +
                             label;
    for (const std::size_t length : {std::size_t{0}, std::size_t{16}, std::size_t{190}}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> m = test::randomBytes(length, 5);
        test::Bench b;
        Fields f{.a = test::hexOf(m), .key = key.pubPem, .c = u"1", .d = test::u16(label)};
        ASSERT_EQ(run(b, calcRsaOaep, f), Outcome::Ok) << test::u8(b.result());
        EXPECT_EQ(resultValue(b.result(), "lHash = SHA-256(L) = "),
                  test::opensslDigestHex("SHA256", test::bytesFromHex(label)));
        test::writeBinaryFile(dir.file("c"), test::bytesFromHex(test::u8(b.get(Field::InputE))));
        runTool("openssl pkeyutl -decrypt -inkey " + key.privPath + opts + " -in " + dir.file("c") + " -out " +
                dir.file("p"));
        EXPECT_EQ(test::readBinaryFile(dir.file("p")), m);

        test::writeBinaryFile(dir.file("m"), m);
        runTool("openssl pkeyutl -encrypt -pubin -inkey " + key.pubPath + opts + " -in " + dir.file("m") + " -out " +
                dir.file("oc"));
        const std::vector<std::uint8_t> c = test::readBinaryFile(dir.file("oc"));
        f = {.a = "", .key = key.privPem, .c = u"2", .d = test::u16(label), .e = test::u16(test::hexOf(c))};
        ASSERT_EQ(run(b, calcRsaOaep, f), Outcome::Ok) << test::u8(b.result());
        EXPECT_EQ(resultValue(b.result(), "M = "), test::hexOf(m));
        EXPECT_EQ(resultValue(b.result(), "EM = C^d mod n = "),
                  test::hexOf(test::opensslRsa(pkey.get(), c, true, RSA_NO_PADDING)));
    }
}

// Every failed decryption is the one line, whatever went wrong.
TEST(RsaOaep, DecryptionFailuresAreOneLine)
{
    const OpensslKey& key = opensslKey(2048);
    test::Bench b;
    ASSERT_EQ(run(b, calcRsaOaep, {.a = "31323334", .key = key.pubPem, .c = u"1", .d = u"aa"}), Outcome::Ok);
    const std::string c = test::u8(b.get(Field::InputE));
    std::string flipped = c;
    flipped[300] = flipped[300] == '0' ? '1' : '0';
    const struct {
        const char* name;
        std::string label, ciphertext;
    } cases[] = {
        {"other label", "ab", c},
        {"no label", "", c},
        {"one bit changed", "aa", flipped},
        {"one byte short", "aa", c.substr(2)},
        {"C not below n", "aa", std::string(512, 'f')},
    };
    for (const auto& x : cases) {
        EXPECT_EQ(
            run(b, calcRsaOaep, {.key = key.privPem, .c = u"2", .d = test::u16(x.label), .e = test::u16(x.ciphertext)}),
            Outcome::Failed)
            << x.name;
        EXPECT_EQ(b.result(), u"decryption error\r\n") << x.name;
    }
}

// A line for each bad input, nothing else written.
TEST(RsaFaults, EachBadInputGetsItsLine)
{
    const OpensslKey& key = opensslKey(1024);
    test::ScratchDir dir;
    runTool("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + dir.file("ec.pem"));
    // A public key of 8200 bits by its components (n odd, top bit set).
    const std::string bigN = "8" + std::string(2047, '3') + "01";
    struct Case {
        const char* name;
        Outcome (*item)(Workbench&);
        Fields f;
        const char16_t* line;
    };
    const Case cases[] = {
        {"key too small",
         calcRsaVerify,
         {.a = "00", .key = test::readTextFile(std::string(KORVEX_TEST_DATA_DIR) + "/rsa_512_public.pem"), .f = u"00"},
         u"key: RSA key must be 1024 to 8192 bits, got 512 bits\r\n"},
        {"key too large",
         calcRsaVerify,
         {.a = "00", .key = "n = " + bigN + "\ne = 010001", .f = u"00"},
         u"key: RSA key must be 1024 to 8192 bits, got 8200 bits\r\n"},
        {"P-256 key",
         calcRsaSign,
         {.a = "00", .key = test::readTextFile(dir.file("ec.pem"))},
         u"key: a P-256 key, not RSA\r\n"},
        {"bad PEM",
         calcRsaSign,
         {.a = "00", .key = "-----BEGIN PRIVATE KEY-----\nMIIEvQIB!!ADANBg\n-----END PRIVATE KEY-----"},
         u"InputB 私钥 private key: a key as hex, PEM, DER, a file's path or RSA components, got PEM (bad base64 "
         u"between BEGIN and END)\r\n"},
        {"no key",
         calcRsaSign,
         {.a = "00"},
         u"InputB 私钥 private key: a key as hex, PEM, DER, a file's path or RSA components, got nothing\r\n"},
        {"key neither text nor file",
         calcRsaSign,
         {.a = "00", .key = "not a key!"},
         u"InputB 私钥 private key: a key as hex, PEM, DER, a file's path or RSA components, got 'not a key!'\r\n"},
        {"public key to sign",
         calcRsaSign,
         {.a = "00", .key = key.pubPem},
         u"signing needs a private key in InputB\r\n"},
        {"salt too long",
         calcRsaSign,
         {.a = "00", .key = key.privPem, .d = u"SHA-512", .e = u"63"},
         u"PSS salt of 63 bytes does not fit a 1024-bit key with SHA-512 (at most 62)\r\n"},
        {"padding",
         calcRsaSign,
         {.a = "00", .key = key.privPem, .c = u"3"},
         u"InputC 填充 padding: 1 (PKCS#1 v1.5) or 2 (PSS), got '3'\r\n"},
        {"hash",
         calcRsaVerify,
         {.a = "00", .key = key.pubPem, .d = u"SHA-1"},
         u"InputD 摘要 digest: SHA-256, SHA-384 or SHA-512, got 'SHA-1'\r\n"},
        {"salt text",
         calcRsaSign,
         {.a = "00", .key = key.privPem, .e = u"auto"},
         u"InputE 盐长 salt length: a number (decimal or 0x hex), got 'auto'\r\n"},
        {"salt of many digits",
         calcRsaVerify,
         {.a = "00", .key = key.pubPem, .e = u"99999999999999999999999", .f = u"00"},
         u"InputE 盐长 salt length: a number (decimal or 0x hex) or auto, got '99999999999999999999999'\r\n"},
        {"message neither hex nor file",
         calcRsaSign,
         {.a = "/no/such/image.bin", .key = key.privPem},
         u"InputA 消息 message: hex or a file's path, got '/no/such/image.bin'\r\n"},
        {"no signature",
         calcRsaVerify,
         {.a = "00", .key = key.pubPem},
         u"InputF 签名 signature: hex, base64 or a file's path, got nothing\r\n"},
        {"OAEP message too long",
         calcRsaOaep,
         {.a = std::string(2 * 63, '1'), .key = key.pubPem, .c = u"1", .d = u""},
         u"message too long for OAEP: 63 bytes, a 1024-bit key takes at most 62\r\n"},
        {"OAEP decrypt with a public key",
         calcRsaOaep,
         {.key = key.pubPem, .c = u"2", .d = u"", .e = u"00"},
         u"decryption needs a private key in InputB\r\n"},
        {"OAEP operation",
         calcRsaOaep,
         {.a = "00", .key = key.pubPem, .c = u"3"},
         u"InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got '3'\r\n"},
    };
    for (const Case& c : cases) {
        test::Bench b;
        EXPECT_EQ(run(b, c.item, c.f), Outcome::Failed) << c.name;
        EXPECT_EQ(b.result(), c.line) << c.name;
        EXPECT_EQ(b.get(Field::InputF), c.f.f) << c.name;
    }
    // 8192 bits is the largest size taken: the signature is worked through.
    test::Bench b;
    const std::string n8192 = "8" + std::string(2045, '3') + "01";
    EXPECT_EQ(run(b, calcRsaVerify,
                  {.a = "00", .key = "n = " + n8192 + "\ne = 010001", .f = test::u16(std::string(2046, '0') + "02")}),
              Outcome::Failed);
    EXPECT_NE(test::u8(b.result()).find("RSA 8192 bits, PSS"), std::string::npos);
    EXPECT_EQ(lastLine(b.result()).rfind("verify result err: bad padding", 0), 0u) << test::u8(b.result());
}

// Keys in the other forms 密钥格式转换 reads: PKCS#1 PEM, DER as hex, the
// components.
TEST(RsaSign, KeysInEveryForm)
{
    const OpensslKey& key = opensslKey(1024);
    const std::string pkcs1 = runTool("openssl rsa -in " + key.privPath + " -traditional 2>/dev/null");
    const std::string derHex = test::hexOf(test::bytesFromHex(
        runTool("openssl pkey -in " + key.privPath + " -outform DER | od -An -tx1 -v | tr -d ' \\n'")));
    const std::string text = runTool("openssl rsa -in " + key.privPath + " -noout -text 2>/dev/null");
    const auto component = [&text](const std::string& name) {
        // "name:" then lines "    00:c3:..." indented under it.
        std::string hex;
        std::size_t at = text.find('\n', text.find("\n" + name + ":") + 1) + 1;
        while (at < text.size() && text[at] == ' ') {
            const std::size_t end = text.find('\n', at);
            for (std::size_t i = at; i < end && i < text.size(); ++i)
                if (std::isxdigit(static_cast<unsigned char>(text[i])))
                    hex.push_back(text[i]);
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return hex;
    };
    const std::string components = "n = " + component("modulus") + "\ne = 010001\nd = " + component("privateExponent") +
                                   "\np = " + component("prime1") + "\nq = " + component("prime2");
    test::Bench b;
    ASSERT_EQ(run(b, calcRsaSign, {.a = "0102", .key = key.privPem, .c = u"1"}), Outcome::Ok);
    const std::u16string expected = b.get(Field::InputF);
    for (const std::string& form : {pkcs1, derHex, components}) {
        EXPECT_EQ(run(b, calcRsaSign, {.a = "0102", .key = form, .c = u"1"}), Outcome::Ok) << test::u8(b.result());
        EXPECT_EQ(b.get(Field::InputF), expected);
    }
}

}  // namespace
}  // namespace korvex
