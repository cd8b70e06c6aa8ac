// SM2 encryption and decryption: the worked example of GB/T 32918.4, the
// items' listings and codes, interop with OpenSSL's SM2 (C1 || C3 || C2
// converted to its DER form), tampering and the length limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include "algo/digest/sm3.h"
#include "algo/sm2/sm2_crypt.h"
#include "algo/sm2/sm2_curve.h"
#include "items/sm2/sm2_items.h"
#include "sm2/openssl_sm2.h"
#include "sm2/sm2_test_support.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

// Drives SM2 encryption and decryption at two levels: the item entry points, which take hex text
// from workbench fields and append their listing to Result, and SM2_EncryptMessage and
// SM2_DecryptMessage, called directly with raw 32-byte curve constants. CryptFixture supplies a
// workbench already filled with valid input, so a test changes just the field it is about.
// Ciphertexts are compared byte by byte as C1 (64 bytes), C3 (32) and C2 (message length), which
// is where the offsets 0, 64 and 96 come from. Listings are compared as whole strings, so line
// order and trailing spaces matter. Result accumulates across runs, so tests clear it before a
// second run whose whole text they check.
std::string spaced(const std::uint8_t* data, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // Two hex digits, a space and the terminating NUL fill the four bytes exactly. The last
        // byte keeps its trailing space too, as the listings do.
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x ", data[i]);
        out += piece;
    }
    return out;
}
std::string spaced(const Bytes& v)
{
    return spaced(v.data(), v.size());
}

// There is no bounds check: from + n must not exceed v.size(), so tests confirm the ciphertext's
// length before cutting it up.
Bytes slice(const Bytes& v, std::size_t from, std::size_t n)
{
    return Bytes(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

// The encryption item writes this line after the trace and before its own two listings, and it
// does so even when the random number was refused. It is compared as UTF-8 bytes, so the
// punctuation has to stay full-width.
const std::string kListingNote = "C1固定64 Bytes，C2对应明文长度，C3是SM3结果32 Bytes\r\n";

// The recommended curve's constants as 32-byte arrays.
struct Constants {
    Constants()
    {
        const Sm2CurveTexts& t = sm2CurveTexts();
        // Each array decays to a pointer inside its pair, so the copied pairs still write into
        // this object's members.
        for (auto [text, out] : {std::pair{t.p, p}, {t.a, a}, {t.b, b}, {t.n, n}, {t.gx, gx}, {t.gy, gy}, {t.h, h}})
            sm2CurveTextToBytes(text, out);
    }
    std::uint8_t p[32], a[32], b[32], n[32], gx[32], gy[32], h[32];
};

// A key pair made by OpenSSL in B, C, D, the 16-byte example message in A
// and a 32-byte random number in F.
struct CryptFixture {
    // The members below, message and random included, are initialised before this body runs, so
    // their values are ready to be written into the fields.
    CryptFixture()
    {
        test::opensslSm2KeyPair(d, px, py);
        b.set(Field::InputB, u16(hexOf(d)));
        b.set(Field::InputC, u16(hexOf(px)));
        b.set(Field::InputD, u16(hexOf(py)));
        b.set(Field::InputA, u16(hexOf(message)));
        b.set(Field::InputF, u16(hexOf(random)));
    }
    // "Choosing" SM2_Decrypt copies InputG into InputA.
    void decryptWhatWasEncrypted()
    {
        // InputG holds spaced hex, so this also shows that the decryption item accepts spaces
        // between bytes in InputA.
        b.set(Field::InputA, b.get(Field::InputG));
        b.set(Field::Result, u"");
        calcSm2Decrypt(b.wb);
    }
    Bytes d, px, py;
    Bytes message = bytesFromHex("A1A2A3A4A5A6A7A80102030405060708");
    // Any k of our own: a published example's k is refused with these keys.
    Bytes random = bytesFromHex("6A3F0C9B2E5D7184A0C3E6F9125B8D4F7E0A3C6B9D2F5184A7C0E3F6192B4D5E");
    Bench b;
};

TEST(Sm2Encryption, GbT32918WorkedExample)
{
    const auto v = test::readVectorRecord("sm2_gbt32918_4_encryption.txt");
    auto get = [&](const char* name) { return bytesFromHex(v.at(name)); };
    const Bytes p = get("p"), a = get("a"), b = get("b"), n = get("n"), gx = get("Gx"), gy = get("Gy"), h = get("h");
    const Bytes dB = get("dB"), m = get("M"), k = get("k"), expected = get("C1C3C2");

    Bench bench;
    // The output buffer has the full ciphertext capacity, not the message's size; the length
    // actually used comes back through outLength.
    std::vector<std::uint8_t> out(kSm2CiphertextCapacity, 0);
    std::int32_t outLength = 0;
    ASSERT_EQ(SM2_EncryptMessage(sm2TraceTo(bench.wb), dB.data(), k.data(), 32, p.data(), a.data(), b.data(), n.data(),
                                 gx.data(), gy.data(), h.data(), m.data(), static_cast<std::int32_t>(m.size()),
                                 out.data(), outLength),
              0);
    ASSERT_EQ(outLength, static_cast<std::int32_t>(m.size() + 96));
    EXPECT_EQ(hexOf(out.data(), static_cast<std::size_t>(outLength)), hexOf(expected));
    // The trace prints C2 before C3 although the ciphertext stores C3 first, hence the slice at 96
    // ahead of the slice at 64.
    EXPECT_EQ(u8(bench.result()), "C2 result:\r\n" + spaced(slice(expected, 96, m.size())) + "\r\nC3 hash result:\r\n" +
                                      spaced(slice(expected, 64, 32)) + "\r\n");

    bench.set(Field::Result, u"");
    std::vector<std::uint8_t> plain(kSm2CiphertextCapacity, 0);
    std::int32_t plainLength = 0;
    // Decryption starts from the standard's ciphertext rather than from out, so matching mistakes
    // in the two directions cannot cancel each other.
    ASSERT_EQ(SM2_DecryptMessage(sm2TraceTo(bench.wb), dB.data(), p.data(), a.data(), b.data(), n.data(), gx.data(),
                                 gy.data(), h.data(), expected.data(), static_cast<std::int32_t>(expected.size()),
                                 plain.data(), plainLength),
              0);
    EXPECT_EQ(hexOf(plain.data(), static_cast<std::size_t>(plainLength)), hexOf(m));
    EXPECT_EQ(u8(bench.result()), "decrypt result:\r\n" + spaced(m) + "\r\n");
}

TEST(Sm2EncryptItem, ListingsFieldAndOpenSslDecryption)
{
    CryptFixture f;
    // Text already in Result has to survive, which shows that the item appends to it.
    f.b.set(Field::Result, u"earlier\r\n");
    calcSm2Encrypt(f.b.wb);
    const Bytes c = fieldBytes(f.b, Field::InputG);
    // 64 + 32 + 16 = 112; a fatal check, because the slices below rely on it.
    ASSERT_EQ(c.size(), 112u);

    // C1 = k*G by OpenSSL's reckoning, and OpenSSL decrypts the whole.
    EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_sm2);
    EC_POINT* c1 = EC_POINT_new(g);
    BIGNUM* k = BN_bin2bn(f.random.data(), 32, nullptr);
    // With no second point or scalar, EC_POINT_mul computes k times the group's generator.
    EC_POINT_mul(g, c1, k, nullptr, nullptr, nullptr);
    std::uint8_t c1Bytes[65];
    EC_POINT_point2oct(g, c1, POINT_CONVERSION_UNCOMPRESSED, c1Bytes, sizeof c1Bytes, nullptr);
    // The uncompressed form opens with a one-byte format marker, which C1 here does not carry, so
    // the comparison starts at offset 1.
    EXPECT_EQ(hexOf(c1Bytes + 1, 64), hexOf(slice(c, 0, 64)));
    BN_free(k);
    EC_POINT_free(c1);
    EC_GROUP_free(g);
    test::OwnedPkey key = test::opensslSm2Key(f.d, f.px, f.py);
    ASSERT_TRUE(key);
    const auto decrypted = test::opensslSm2Decrypt(key.get(), c);
    ASSERT_TRUE(decrypted.has_value());
    EXPECT_EQ(hexOf(*decrypted), hexOf(f.message));

    const Bytes c1c = slice(c, 0, 64), c3 = slice(c, 64, 32), c2 = slice(c, 96, 16);
    // The same three parts are listed twice in different orders: C1, C2, C3 first, then C1, C3,
    // C2. Only the second order goes into InputG.
    const std::string expected = "earlier\r\nMsgLen = 16\r\n"
                                 "C2 result:\r\n" +
                                 spaced(c2) + "\r\nC3 hash result:\r\n" + spaced(c3) + "\r\n" + kListingNote +
                                 "encrypt data C1(64B) + C2(n) + C3(32B):\r\n" + spaced(c1c) + spaced(c2) + spaced(c3) +
                                 "\r\nresult = 0.\r\nencrypt data C1(64B) + C3(32B) + C2(n):\r\n" + spaced(c) + "\r\n";
    EXPECT_EQ(u8(f.b.result()), expected);
    EXPECT_EQ(u8(f.b.get(Field::InputG)), spaced(c));

    f.decryptWhatWasEncrypted();
    EXPECT_EQ(u8(f.b.result()), "MsgLen = 112\r\ndecrypt result:\r\n" + spaced(f.message) +
                                    "\r\nresult = 0.\r\ndecrypt data:\r\n" + spaced(f.message) + "\r\n");
}

// Keys from our key generation item; ciphertexts both ways through OpenSSL.
TEST(Sm2EncryptItem, InteropWithOpenSslBothWays)
{
    // SM3 yields 32 bytes per block, so the lengths cover a partial key stream block (2), exactly
    // one (32), one plus two bytes (34) and a long run (1000 = 31 blocks and 8 bytes).
    for (std::size_t length : {2u, 32u, 34u, 1000u}) {
        SCOPED_TRACE(length);
        Bench b;
        // Has to run first: it fills the key fields and also InputF, which the encryption below
        // uses as its random number.
        calcSm2KeyPair(b.wb);
        Bytes message(length);
        // Starts 3, 10, 17 and repeats only after 256 bytes, so neighbouring 32-byte blocks differ
        // and a misplaced block would show.
        for (std::size_t i = 0; i < length; ++i)
            message[i] = static_cast<std::uint8_t>(i * 7 + 3);
        b.set(Field::InputA, u16(hexOf(message)));
        calcSm2Encrypt(b.wb);
        test::OwnedPkey key = test::opensslSm2Key(fieldBytes(b, Field::InputB), fieldBytes(b, Field::InputC),
                                                  fieldBytes(b, Field::InputD));
        ASSERT_TRUE(key);
        const auto ours = test::opensslSm2Decrypt(key.get(), fieldBytes(b, Field::InputG));
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(hexOf(*ours), hexOf(message));

        const auto theirs = test::opensslSm2Encrypt(key.get(), message);
        ASSERT_TRUE(theirs.has_value());
        b.set(Field::InputA, u16(hexOf(*theirs)));
        b.set(Field::Result, u"");
        calcSm2Decrypt(b.wb);
        const std::string tail = "result = 0.\r\ndecrypt data:\r\n" + spaced(message) + "\r\n";
        const std::string out = u8(b.result());
        // Without this check a short output would make the unsigned subtraction below wrap and
        // substr throw.
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    }
}

// The public-key fields only need 32 bytes each; the key comes from dB.
// The same random number, typed again after each run (the item renews
// InputF), gives the same ciphertext.
TEST(Sm2EncryptItem, PublicKeyFieldsTakeNoPartAndKIsDeterministic)
{
    CryptFixture f;
    calcSm2Encrypt(f.b.wb);
    const std::u16string first = f.b.get(Field::InputG);
    f.b.set(Field::InputF, u16(hexOf(f.random)));
    calcSm2Encrypt(f.b.wb);
    EXPECT_EQ(f.b.get(Field::InputG), first);
    // Well-formed 32-byte values unrelated to the private key. An unchanged ciphertext shows that
    // they pass the length checks and are otherwise ignored.
    f.b.set(Field::InputC, std::u16string(64, u'1'));
    f.b.set(Field::InputD, std::u16string(64, u'0'));
    f.b.set(Field::InputF, u16(hexOf(f.random)));
    calcSm2Encrypt(f.b.wb);
    EXPECT_EQ(f.b.get(Field::InputG), first);
}

TEST(Sm2EncryptItem, RandomNumberOutOfRange)
{
    const std::string n = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123";
    // Values 0 and 1 give code 1; n and above give code 10. The whole number is compared, not just
    // k: the first 32 bytes of "01" + n + "01" begin 01FF and lie below n, yet the 34-byte value
    // is far above it and gets code 10.
    for (const auto& [random, code] :
         std::vector<std::pair<std::string, int>>{{"0000", 1},
                                                  {"0001", 1},
                                                  {std::string(64, '0'), 1},
                                                  {n, 10},
                                                  {"01" + n + "01", 10},
                                                  // 34 bytes of value 2 whose first 32 bytes, k, are zero.
                                                  {std::string(64, '0') + "0002", 1}}) {
        SCOPED_TRACE(random);
        CryptFixture f;
        f.b.set(Field::InputF, u16(random));
        f.b.set(Field::InputG, u"old");
        calcSm2Encrypt(f.b.wb);
        // The listing shows the buffer InputC was read into: its 32 bytes,
        // then zero bytes, 64 + 16 + 32 in all.
        Bytes listing = f.px;
        listing.resize(112, 0);
        // Only the error code in the trace line varies; the item reports result 10 in each of
        // these cases.
        const std::string expected =
            "MsgLen = 16\r\nrandom num should between 1~n. error code = " + std::to_string(code) + "\r\n" +
            kListingNote + "encrypt data C1(64B) + C2(n) + C3(32B):\r\n" + spaced(listing) +
            "\r\nresult = 10.\r\nencrypt data C1(64B) + C3(32B) + C2(n):\r\n\r\n";
        EXPECT_EQ(u8(f.b.result()), expected);
        // A refused random number empties InputG, whereas a failed field check leaves the old text
        // in place.
        EXPECT_EQ(f.b.get(Field::InputG), u"");
    }
}

TEST(Sm2DecryptItem, TamperedAndShortCiphertexts)
{
    CryptFixture f;
    calcSm2Encrypt(f.b.wb);
    const Bytes good = fieldBytes(f.b, Field::InputG);
    struct Case {
        const char* what;
        Bytes ciphertext;
        std::string expected;  // after the MsgLen line
    };
    // Works on a copy, so good stays intact for the later cases and for the second key at the end.
    auto flipped = [&](std::size_t at) {
        Bytes c = good;
        c[at] ^= 0x01;
        return c;
    };
    // Offset 70 lies in C3 (64 to 95), 111 is the last byte of C2 for a 16-byte message, and 10 is
    // in C1's x. C3 and C2 damage both surface as a hash mismatch, 6. A changed C1 is no longer a
    // curve point, 3. With 96 bytes nothing is left for C2, 5, while 2 bytes already fail at the
    // point test.
    const std::vector<Case> cases = {
        {"C3", flipped(70), "result = 6.\r\ndecrypt data:\r\n\r\n"},
        {"C2", flipped(111), "result = 6.\r\ndecrypt data:\r\n\r\n"},
        {"C1", flipped(10), "Test_PointWithPara result = 3\r\n\r\nresult = 3.\r\ndecrypt data:\r\n\r\n"},
        {"96 bytes", slice(good, 0, 96), "result = 5.\r\ndecrypt data:\r\n\r\n"},
        {"2 bytes", bytesFromHex("0102"), "Test_PointWithPara result = 3\r\n\r\nresult = 3.\r\ndecrypt data:\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.b.set(Field::InputA, u16(hexOf(c.ciphertext)));
        f.b.set(Field::Result, u"");
        calcSm2Decrypt(f.b.wb);
        EXPECT_EQ(u8(f.b.result()), "MsgLen = " + std::to_string(c.ciphertext.size()) + "\r\n" + c.expected);
    }

    // A different private key: C3 does not match.
    CryptFixture other;
    other.b.set(Field::InputA, u16(hexOf(good)));
    calcSm2Decrypt(other.b.wb);
    EXPECT_EQ(u8(other.b.result()), "MsgLen = 112\r\nresult = 6.\r\ndecrypt data:\r\n\r\n");
}

// A private key that is 0 mod n makes dB*C1 the point at infinity for every
// C1, and x2 = y2 = 0 a key stream anyone can derive: such a ciphertext,
// forged without any key, must not decrypt.
TEST(Sm2DecryptItem, SharedPointAtInfinityIsRefused)
{
    const Constants k;
    const Bytes m = bytesFromHex("A1A2A3A4A5A6A7A80102030405060708");
    std::uint8_t zeros[64] = {};
    // C1 is G itself, a genuine curve point, so the point test passes and the refusal has to come
    // from the shared point.
    Bytes c(k.gx, k.gx + 32);
    c.insert(c.end(), k.gy, k.gy + 32);
    // C3 hashes x2, the message and y2; with both coordinates zero that is 32 + 16 + 32 = 80
    // bytes.
    Bytes hashed(32, 0);
    hashed.insert(hashed.end(), m.begin(), m.end());
    hashed.insert(hashed.end(), 32, 0);
    Bytes c3(32);
    sm3Digest(hashed.data(), static_cast<std::int32_t>(hashed.size()), c3.data());
    c.insert(c.end(), c3.begin(), c3.end());
    // C2 is masked with the stream derived from 64 zero bytes. The ciphertext is therefore fully
    // consistent, and C3 would match if the point at infinity were let through.
    Bytes stream(16);
    sm3DeriveKey(zeros, 16, stream.data());
    for (std::size_t i = 0; i < 16; ++i)
        c.push_back(static_cast<std::uint8_t>(m[i] ^ stream[i]));

    // Both keys are 0 mod n: zero itself, and n.
    for (const std::string& key : {std::string(64, '0'), hexOf(Bytes(k.n, k.n + 32))}) {
        SCOPED_TRACE(key);
        Bench b;
        b.set(Field::InputA, u16(hexOf(c)));
        b.set(Field::InputB, u16(key));
        // Decryption checks the length of InputF too, and two bytes are enough to pass.
        b.set(Field::InputF, u"0102");
        EXPECT_EQ(calcSm2Decrypt(b.wb), Outcome::Failed);
        EXPECT_EQ(u8(b.result()),
                  "MsgLen = 112\r\nshared point at infinity, refused\r\nresult = 8.\r\ndecrypt data:\r\n\r\n");
    }
}

TEST(Sm2EncryptItem, MessageUpTo19904Bytes)
{
    CryptFixture f;
    // Each pair of digits is one byte 0xCC. 19904 message bytes plus 96 make a 20000-byte
    // ciphertext, and InputG spends three characters on each byte.
    f.b.set(Field::InputA, std::u16string(2 * 19904, u'c'));
    calcSm2Encrypt(f.b.wb);
    EXPECT_EQ(f.b.get(Field::InputG).size(), 3u * 20000);
    f.decryptWhatWasEncrypted();
    EXPECT_NE(f.b.result().find(u"result = 0.\r\ndecrypt data:\r\n"), std::u16string::npos);

    CryptFixture tooLong;
    // Refused before the MsgLen line is written, and InputG keeps its old text.
    tooLong.b.set(Field::InputA, std::u16string(2 * 19906, u'c'));
    tooLong.b.set(Field::InputG, u"old");
    calcSm2Encrypt(tooLong.b.wb);
    EXPECT_EQ(tooLong.b.result(), u"bMsg len 19906 too long, max 19904\r\n");
    EXPECT_EQ(tooLong.b.get(Field::InputG), u"old");
}

TEST(Sm2CryptItems, FieldChecksStopAtTheFirstFailure)
{
    struct Case {
        bool encrypt;
        Field field;
        std::string text;
        std::string expected;
    };
    // One field is spoiled per case and the whole of Result is compared, so a second complaint
    // would fail the test. MsgLen appears only in the InputF cases, so the key and message checks
    // come before it and the random number check after it. The last case also shows that InputF is
    // checked before C1 is examined, as InputA still holds the plain message.
    const std::vector<Case> cases = {
        {true, Field::InputB, std::string(62, '1'), "bPrivateKey len not 32\r\n"},
        {true, Field::InputC, "", "bPublicKeyX len not 32\r\n"},
        {true, Field::InputD, std::string(66, '1'), "bPublicKeyY len not 32\r\n"},
        {true, Field::InputA, "616263", "bMsg len err\r\n"},
        {true, Field::InputA, "6", "mod 2 not zero\r\nbMsg len err\r\n"},
        {true, Field::InputF, "01", "MsgLen = 16\r\nbRandomNum len err\r\n"},
        {false, Field::InputB, "", "bPrivateKey len not 32\r\n"},
        {false, Field::InputA, "", "bMsg len err\r\n"},
        {false, Field::InputF, "010203", "MsgLen = 16\r\nbRandomNum len err\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CryptFixture f;
        f.b.set(Field::InputG, u"old");
        f.b.set(c.field, u16(c.text));
        if (c.encrypt)
            calcSm2Encrypt(f.b.wb);
        else
            calcSm2Decrypt(f.b.wb);
        EXPECT_EQ(u8(f.b.result()), c.expected);
        EXPECT_EQ(f.b.get(Field::InputG), u"old");
    }
}

TEST(Sm2Encryption, ResultCodesOfTheFunctions)
{
    const Constants k;
    Bench b;
    // Both fills lie between 1 and n - 1, as n begins with FF, so neither causes the failures
    // below.
    const Bytes m = {1, 2}, random(32, 0x11), dB(32, 0x22);
    std::vector<std::uint8_t> out(kSm2CiphertextCapacity, 0);
    // The marker -1 would be overwritten if a failing call stored a length.
    std::int32_t outLength = -1;
    auto encrypt = [&](const Bytes& key, const std::uint8_t* gy, const std::uint8_t* n) {
        return SM2_EncryptMessage(sm2TraceTo(b.wb), key.data(), random.data(), 32, k.p, k.a, k.b, n, k.gx, gy, k.h,
                                  m.data(), 2, out.data(), outLength);
    };
    std::uint8_t badGy[32], badN[32];
    std::copy(k.gy, k.gy + 32, badGy);
    // Flipping one bit of Gy takes G off the curve, code 7. Flipping one in n turns its last byte
    // 23 into 27, so n*G is no longer infinity, code 4.
    badGy[0] ^= 1;
    std::copy(k.n, k.n + 32, badN);
    badN[31] ^= 4;
    EXPECT_EQ(encrypt(dB, badGy, k.n), 7);
    EXPECT_EQ(encrypt(dB, k.gy, badN), 4);
    EXPECT_EQ(encrypt(Bytes(32, 0), k.gy, k.n), 1);          // dB*G is infinity
    EXPECT_EQ(encrypt(Bytes(k.n, k.n + 32), k.gy, k.n), 1);  // so is n*G
    EXPECT_EQ(outLength, -1);                                // left alone on failure
    EXPECT_EQ(b.result(), u"");

    std::int32_t plainLength = -1;
    // All-zero bytes give C1 = (0, 0), which is not on the curve. Getting 7 and 4 instead of the
    // point code 3 shows that the curve constants are checked before the ciphertext.
    const Bytes c(200, 0);
    EXPECT_EQ(SM2_DecryptMessage(sm2TraceTo(b.wb), dB.data(), k.p, k.a, k.b, k.n, k.gx, badGy, k.h, c.data(), 200,
                                 out.data(), plainLength),
              7);
    EXPECT_EQ(SM2_DecryptMessage(sm2TraceTo(b.wb), dB.data(), k.p, k.a, k.b, badN, k.gx, k.gy, k.h, c.data(), 200,
                                 out.data(), plainLength),
              4);
    EXPECT_EQ(plainLength, -1);
}

}  // namespace
}  // namespace korvex
