// SM2 signatures: the worked example of GB/T 32918.2, the items' traces and
// messages, interop with OpenSSL's SM2 in both directions, and the edge cases
// of the random number, the lengths and the verification codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <openssl/evp.h>

#include "algo/sm2/sm2_sign.h"
#include "items/sm2/sm2_items.h"
#include "sm2/openssl_sm2.h"
#include "sm2/sm2_test_support.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

// The group order n, big-endian, as 64 hex digits. It ends in 23, so replacing the last two digits
// with "22" gives n - 1, which the tests below use both as a random number and as a private key.
const char kN[] = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123";

// Computes SM3 through OpenSSL, so the ZA expected in the trace test does not come from the code
// being tested. The buffer is 32 bytes because that is the length of an SM3 digest.
Bytes opensslSm3(const Bytes& data)
{
    Bytes out(32);
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &n, EVP_sm3(), nullptr);
    return out;
}

// "a1 b2 ..." as the signing item writes r and s.
std::u16string spaced(const Bytes& v)
{
    std::string out;
    for (std::uint8_t b : v) {
        // Two hex digits, the space and the terminating NUL fill the four bytes exactly: 0x0a
        // becomes "0a ". A 32-byte r or s therefore gives 96 characters, counting the space at the
        // end.
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x ", b);
        out += piece;
    }
    return u16(out);
}

// A key pair made by OpenSSL, written into the fields as the key generation
// item would, with a message, a 16-byte ID and a 32-byte random number.
struct SignFixture {
    // The default initializers of message, id and random below run before this body, so they can
    // already be written into the fields here. InputG and InputH are not set: signing puts r and s
    // there, and tests that need other values set them themselves.
    SignFixture()
    {
        // Makes a new key pair for each fixture, so two fixtures have different keys unless a test
        // copies InputB, InputC and InputD from one to the other.
        test::opensslSm2KeyPair(d, px, py);
        b.set(Field::InputB, u16(hexOf(d)));
        b.set(Field::InputC, u16(hexOf(px)));
        b.set(Field::InputD, u16(hexOf(py)));
        b.set(Field::InputA, u16(hexOf(message)));
        b.set(Field::InputE, u16(hexOf(id)));
        b.set(Field::InputF, u16(hexOf(random)));
    }
    Bytes d, px, py;
    Bytes message = bytesFromHex("A1A2A3A4A5A6A7A80102030405060708");
    Bytes id = bytesFromHex("31323334353637380102030405060708");
    // Any k of our own: a published example's k is refused with these keys.
    Bytes random = bytesFromHex("6A3F0C9B2E5D7184A0C3E6F9125B8D4F7E0A3C6B9D2F5184A7C0E3F6192B4D5E");
    Bench b;
};

TEST(Sm2Signature, GbT32918WorkedExample)
{
    const auto v = test::readVectorRecord("sm2_gbt32918_2_signature.txt");
    // The curve comes from the vector record and is passed explicitly to the hash input, to
    // signing and to verification. Later tests leave out the last argument of SM2_Sign or
    // SM2_Verify, or use sm2SignatureTables().
    const Sm2CurveBytes curve = curveFromVectors(v);
    const Bytes id = bytesFromHex(v.at("ID"));
    const Bytes px = bytesFromHex(v.at("Px"));
    const Bytes py = bytesFromHex(v.at("Py"));
    const Bytes m = bytesFromHex(v.at("M"));
    const Bytes k = bytesFromHex(v.at("k"));
    const Bytes dA = bytesFromHex(v.at("dA"));

    std::vector<std::uint8_t> zaInput;
    std::uint8_t za[32];
    sm2ComputeZA(id.data(), static_cast<std::int32_t>(id.size()), curve.a, curve.b, curve.gx, curve.gy, px.data(),
                 py.data(), zaInput, za);
    EXPECT_EQ(hexOf(za, 32), hexOf(bytesFromHex(v.at("ZA"))));
    // 194 = 2 bytes of ENTLA + 6 * 32 bytes for a, b, Gx, Gy, Px and Py. The ID comes on top of
    // that, so a 16-byte ID gives 210 bytes.
    EXPECT_EQ(zaInput.size(), id.size() + 194);

    std::uint8_t r[32], s[32];
    // An ASSERT, because r and s are compared and verified next and mean nothing if signing
    // failed.
    ASSERT_EQ(SM2_Sign(m.data(), static_cast<std::int32_t>(m.size()), za, k.data(), dA.data(), r, s, curve), 0);
    EXPECT_EQ(hexOf(r, 32), hexOf(bytesFromHex(v.at("r"))));
    EXPECT_EQ(hexOf(s, 32), hexOf(bytesFromHex(v.at("s"))));
    EXPECT_EQ(SM2_Verify(m.data(), static_cast<std::int32_t>(m.size()), za, px.data(), py.data(), r, s, curve), 0);

    Bytes changed = m;
    // One flipped bit changes the message hash while r, s, ZA and the public key stay valid. The
    // range and curve checks still pass, and the final comparison is what fails, with code 12.
    changed[0] ^= 0x01;
    EXPECT_EQ(
        SM2_Verify(changed.data(), static_cast<std::int32_t>(changed.size()), za, px.data(), py.data(), r, s, curve),
        12);
}

TEST(Sm2SignItem, TraceFieldsAndVerificationInOpenSsl)
{
    SignFixture f;
    // Text already in Result must survive: the item appends its trace, so the expected text below
    // starts with this line.
    f.b.set(Field::Result, u"earlier\r\n");
    calcSm2Sign(f.b.wb);

    // The ZA input built independently: ENTLA 00 80, ID, a, b, Gx, Gy, Px, Py.
    const Sm2CurveBytes& c = sm2SignatureTables();
    // ENTLA is the ID length in bits as two big-endian bytes: 16 * 8 = 128 = 0x0080.
    Bytes zaInput = {0x00, 0x80};
    zaInput.insert(zaInput.end(), f.id.begin(), f.id.end());
    for (const std::uint8_t* part : {c.a, c.b, c.gx, c.gy})
        zaInput.insert(zaInput.end(), part, part + 32);
    zaInput.insert(zaInput.end(), f.px.begin(), f.px.end());
    zaInput.insert(zaInput.end(), f.py.begin(), f.py.end());
    std::string spacedZaInput;
    for (std::uint8_t byte : zaInput) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x ", byte);
        spacedZaInput += piece;
    }
    // The whole trace is compared, with its irregular spots: UserIDLen appears twice before the
    // ENTLA line, the high ENTLA byte prints as "0" and not "00", and "Msg Len" follows "80" with
    // no line break. That second length is the size of the ZA input, 2 + 16 + 192 = 210, not of
    // the message.
    const std::string expected = "earlier\r\n"
                                 "MsgLen = 16\r\n"
                                 "UserIDLen = 16\r\n"
                                 "RandomNumLen = 32\r\n"
                                 "UserIDLen = 16\r\n"
                                 "UserIDLen = 16, ID_bit_len = 128, ENTLA = 0 80Msg Len = 210\r\n"
                                 "ZA input = " +
                                 spacedZaInput +
                                 "\r\n"
                                 "ZA = " +
                                 hexOf(opensslSm3(zaInput)) +
                                 "\r\n"
                                 "SM2_Sign return = 0\r\n"
                                 "SM2_Verify return = 0\r\n"
                                 "result r in inputG, s in inputH\r\n";
    EXPECT_EQ(u8(f.b.result()), expected);

    const Bytes r = fieldBytes(f.b, Field::InputG);
    const Bytes s = fieldBytes(f.b, Field::InputH);
    ASSERT_EQ(r.size(), 32u);
    EXPECT_EQ(f.b.get(Field::InputG), spaced(r));  // "%02x " pairs, trailing space
    EXPECT_EQ(f.b.get(Field::InputH), spaced(s));
    // The empty first argument leaves out the private key: checking a signature needs just the
    // public point.
    test::OwnedPkey key = test::opensslSm2Key({}, f.px, f.py);
    ASSERT_TRUE(key);
    EXPECT_TRUE(test::opensslSm2Verify(key.get(), f.id, f.message, r, s));

    // The verification item reads the spaced fields back unchanged.
    f.b.set(Field::Result, u"");
    calcSm2Verify(f.b.wb);
    EXPECT_EQ(u8(f.b.result()),
              "MsgLen = 16\r\nUserIDLen = 16\r\nRandomNumLen = 32\r\nUserIDLen = 16\r\nverify result ok\r\n");
}

// Keys from our own key generation item; signatures both ways.
TEST(Sm2SignItem, InteropWithOpenSslBothWays)
{
    // Message and ID in hex, from short to long: 2 bytes with a 2-byte ID, 14 with 18, and 1000
    // with 100.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0000", "3132"},
        {"6d65737361676520646967657374", "414C494345313233405941484F4F2E434F4D"},
        {std::string(2000, 'a'), std::string(200, '7')},
    };
    for (const auto& [message, id] : cases) {
        // The first 20 digits are enough to identify a case and keep the 2000-digit message out of
        // a failure report.
        SCOPED_TRACE(message.substr(0, 20));
        Bench b;
        calcSm2KeyPair(b.wb);  // fills B, C, D and F
        b.set(Field::InputA, u16(message));
        b.set(Field::InputE, u16(id));
        calcSm2Sign(b.wb);
        EXPECT_NE(b.result().find(u"SM2_Verify return = 0\r\n"), std::u16string::npos);
        const Bytes px = fieldBytes(b, Field::InputC), py = fieldBytes(b, Field::InputD);
        // Here the private key is passed too, since OpenSSL also signs with this key below.
        test::OwnedPkey key = test::opensslSm2Key(fieldBytes(b, Field::InputB), px, py);
        ASSERT_TRUE(key);
        EXPECT_TRUE(test::opensslSm2Verify(key.get(), bytesFromHex(id), bytesFromHex(message),
                                           fieldBytes(b, Field::InputG), fieldBytes(b, Field::InputH)));

        Bytes r, s;
        ASSERT_TRUE(test::opensslSm2Sign(key.get(), bytesFromHex(id), bytesFromHex(message), r, s));
        // OpenSSL's r and s go in as plain hex without spaces, so this also shows that the
        // verification item reads both that form and the spaced form written by the signing item.
        b.set(Field::InputG, u16(hexOf(r)));
        b.set(Field::InputH, u16(hexOf(s)));
        b.set(Field::Result, u"");
        calcSm2Verify(b.wb);
        // 18 characters are "verify result ok" (16) plus CR LF. The trace lines before it vary
        // with the lengths of each case, so only the end is compared.
        EXPECT_EQ(b.result().substr(b.result().size() - 18), u"verify result ok\r\n");
    }
}

TEST(Sm2SignItem, ChangedMessageByteFailsVerification)
{
    SignFixture f;
    calcSm2Sign(f.b.wb);
    Bytes changed = f.message;
    // Turns A6 into E6 and keeps the length at 16, so the field checks pass and the signature
    // check itself has to notice the change.
    changed[5] ^= 0x40;
    f.b.set(Field::InputA, u16(hexOf(changed)));
    f.b.set(Field::Result, u"");
    calcSm2Verify(f.b.wb);
    EXPECT_EQ(u8(f.b.result()),
              "MsgLen = 16\r\nUserIDLen = 16\r\nRandomNumLen = 32\r\nUserIDLen = 16\r\nverify result err\r\n");

    // The item reports just "err". Calling SM2_Verify directly shows that the reason is code 12,
    // the final comparison, and not a range or curve check. ZA does not depend on the message, so
    // it is the one used for signing.
    std::vector<std::uint8_t> zaInput;
    std::uint8_t za[32];
    const Sm2CurveBytes& c = sm2SignatureTables();
    sm2ComputeZA(f.id.data(), 16, c.a, c.b, c.gx, c.gy, f.px.data(), f.py.data(), zaInput, za);
    const Bytes r = fieldBytes(f.b, Field::InputG), s = fieldBytes(f.b, Field::InputH);
    EXPECT_EQ(SM2_Verify(changed.data(), 16, za, f.px.data(), f.py.data(), r.data(), s.data()), 12);
}

// The random number's range is checked at its entered length; k is the first
// 32 bytes of its zero-filled buffer.
TEST(Sm2SignItem, RandomNumberRange)
{
    struct Case {
        std::string random;
        int code;  // 0: signed
    };
    const std::string n = kN;
    // Code 1 means the entered value is below 2, code 10 that it is n or more, so 2 to n - 1 is
    // accepted. "0001" is refused as the value 1, although zero-filling would make its k 00 01 00
    // ... 00, a large number.
    const std::vector<Case> cases = {
        {"0000", 1},
        {"00000000", 1},
        {std::string(64, '0'), 1},
        {"0001", 1},
        {n, 10},
        {std::string(64, 'F'), 10},
        {"0001" + n, 10},  // 34 bytes: above n whatever follows
        // 34 bytes of value 2, but k (its first 32 bytes) would be 0.
        {std::string(64, '0') + "0002", 1},
        {"0002", 0},
        {"FFFF", 0},                  // k = FFFF00...00 lies above n, and still signs
        {n.substr(0, 62) + "22", 0},  // n - 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.random);
        SignFixture f;
        f.b.set(Field::InputF, u16(c.random));
        calcSm2Sign(f.b.wb);
        const std::string out = u8(f.b.result());
        if (c.code != 0) {
            // A refused number still ends with the "result r in inputG" line, but SM2_Sign is not
            // reached and InputG receives 32 zero bytes. A caller therefore cannot take a filled
            // InputG as a sign of success.
            const std::string line = "random num should between 1~n. error code = " + std::to_string(c.code) +
                                     "\r\nresult r in inputG, s in inputH\r\n";
            ASSERT_GE(out.size(), line.size());
            EXPECT_EQ(out.substr(out.size() - line.size()), line);
            EXPECT_EQ(out.find("SM2_Sign return"), std::string::npos);
            EXPECT_EQ(f.b.get(Field::InputG), spaced(Bytes(32, 0)));
            continue;
        }
        EXPECT_NE(out.find("SM2_Sign return = 0\r\nSM2_Verify return = 0\r\n"), std::string::npos);
        test::OwnedPkey key = test::opensslSm2Key({}, f.px, f.py);
        EXPECT_TRUE(test::opensslSm2Verify(key.get(), f.id, f.message, fieldBytes(f.b, Field::InputG),
                                           fieldBytes(f.b, Field::InputH)));
    }

    // Two bytes are k followed by 30 zero bytes: the same signature as the
    // 32-byte number written out.
    SignFixture shortK;
    shortK.b.set(Field::InputF, u"0102");
    calcSm2Sign(shortK.b.wb);
    SignFixture longK;
    // The fixtures have different key pairs, so the first one's is copied over. Message and ID are
    // the same by default, which leaves k as the one thing that could make the signatures differ.
    longK.b.set(Field::InputB, shortK.b.get(Field::InputB));
    longK.b.set(Field::InputC, shortK.b.get(Field::InputC));
    longK.b.set(Field::InputD, shortK.b.get(Field::InputD));
    // 4 digits + 60 zeros = 64 digits, the full 32 bytes.
    longK.b.set(Field::InputF, u"0102" + std::u16string(60, u'0'));
    calcSm2Sign(longK.b.wb);
    EXPECT_EQ(shortK.b.get(Field::InputG), longK.b.get(Field::InputG));
    EXPECT_EQ(shortK.b.get(Field::InputH), longK.b.get(Field::InputH));
}

TEST(Sm2SignItem, FieldChecksStopAtTheFirstFailure)
{
    struct Case {
        Field field;
        std::string text;
        // Comparing the whole Result also proves that no later check or trace line ran after the
        // failure.
        std::string expected;  // whole Result
    };
    // The expected texts fix the order of the checks: key and message errors come before any trace
    // line, the ID is checked after MsgLen, and the random number after UserIDLen. An odd digit
    // count (63) adds its own line before the length error. Three-byte messages, IDs and random
    // numbers are refused, while two-byte ones are accepted in other tests.
    const std::vector<Case> cases = {
        {Field::InputB, std::string(62, '1'), "bPrivateKey len not 32\r\n"},
        {Field::InputB, "", "bPrivateKey len not 32\r\n"},
        {Field::InputB, std::string(63, '1'), "mod 2 not zero\r\nbPrivateKey len not 32\r\n"},
        {Field::InputC, std::string(66, '1'), "bPublicKeyX len not 32\r\n"},
        {Field::InputD, "12", "bPublicKeyY len not 32\r\n"},
        {Field::InputA, "616263", "bMsg len err\r\n"},
        {Field::InputA, " \r\n ", "bMsg len err\r\n"},
        {Field::InputA, std::string(40002, '1'), "maxLen not enough\r\nbMsg len err\r\n"},
        {Field::InputE, "313233", "MsgLen = 16\r\nbUserID len err\r\n"},
        {Field::InputF, "010203", "MsgLen = 16\r\nUserIDLen = 16\r\nbRandomNum len err\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new fixture for each case, so exactly one field is bad.
        SignFixture f;
        f.b.set(c.field, u16(c.text));
        calcSm2Sign(f.b.wb);
        EXPECT_EQ(u8(f.b.result()), c.expected);
        EXPECT_EQ(f.b.get(Field::InputG), u"");
    }
}

TEST(Sm2VerifyItem, FieldChecksStopAtTheFirstFailure)
{
    struct Case {
        Field field;
        std::string text;
        std::string expected;
    };
    // InputG and InputH are checked here as well, and like the public key and message errors they
    // come before the MsgLen line.
    const std::vector<Case> cases = {
        {Field::InputG, std::string(62, '1'), "R len not 32\r\n"},
        {Field::InputH, "", "S len not 32\r\n"},
        {Field::InputC, std::string(62, '1'), "bPublicKeyX len not 32\r\n"},
        {Field::InputD, std::string(62, '1'), "bPublicKeyY len not 32\r\n"},
        {Field::InputA, "", "bMsg len err\r\n"},
        {Field::InputE, "31", "MsgLen = 16\r\nbUserID len err\r\n"},
        {Field::InputF, "010203", "MsgLen = 16\r\nUserIDLen = 16\r\nbRandomNum len err\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SignFixture f;
        // 32 bytes of 0x11 pass the length checks for r and s, so the other cases get as far as
        // their own field. The case's text is set afterwards because it may replace one of these
        // two.
        f.b.set(Field::InputG, std::u16string(64, u'1'));
        f.b.set(Field::InputH, std::u16string(64, u'1'));
        f.b.set(c.field, u16(c.text));
        calcSm2Verify(f.b.wb);
        EXPECT_EQ(u8(f.b.result()), c.expected);
    }
}

// Checking a device's signature needs no random number: an empty InputF is
// not refused, and the result is the same as with one.
TEST(Sm2VerifyItem, EmptyRandomNumberIsAccepted)
{
    SignFixture f;
    ASSERT_EQ(calcSm2Sign(f.b.wb), Outcome::Ok);
    // "0102" is not the number that was used for signing, yet the signature verifies: its value
    // does not enter the check. An empty field just drops the RandomNumLen line from the trace.
    for (const std::u16string random : {u"", u"0102"}) {
        SCOPED_TRACE(u8(random));
        f.b.wb.clearResult();
        f.b.set(Field::InputF, random);
        EXPECT_EQ(calcSm2Verify(f.b.wb), Outcome::Ok);
        EXPECT_EQ(u8(f.b.result()), std::string("MsgLen = 16\r\nUserIDLen = 16\r\n") +
                                        (random.empty() ? "" : "RandomNumLen = 2\r\n") +
                                        "UserIDLen = 16\r\nverify result ok\r\n");
    }
}

// A private key that is not the public key's (one digit mistyped) makes a
// signature InputC/InputD cannot verify: it is not given out, and the item
// fails with one line after the trace.
TEST(Sm2SignItem, MistypedPrivateKeyGivesNoSignature)
{
    SignFixture f;
    Bytes wrong = f.d;
    // Flipping the lowest bit keeps the key 32 bytes long, so the length check passes. The
    // mismatch shows up when the item verifies its own signature against InputC and InputD and
    // gets code 12.
    wrong[31] ^= 0x01;
    f.b.set(Field::InputB, u16(hexOf(wrong)));
    // Old values are put in first, so the empty fields expected at the end show that the item
    // clears them and does not leave an earlier signature standing.
    f.b.set(Field::InputG, u"11 22");
    f.b.set(Field::InputH, u"33 44");
    EXPECT_EQ(calcSm2Sign(f.b.wb), Outcome::Failed);
    const std::string out = u8(f.b.result());
    EXPECT_TRUE(out.ends_with("SM2_Sign return = 0\r\nSM2_Verify return = 12\r\n"
                              "private key does not match public key, no signature\r\n"))
        << out;
    EXPECT_EQ(out.find("result r in inputG"), std::string::npos);
    EXPECT_EQ(f.b.get(Field::InputG), u"");
    EXPECT_EQ(f.b.get(Field::InputH), u"");
}

// ENTLA holds the ID's length in bits in 16 bits: an ID of 8190 bytes (the
// longest even one) signs and verifies, in OpenSSL too; 8192 bytes
// would wrap ENTLA to 0 and sign under a wrong ZA, and is refused.
TEST(Sm2SignItem, UserIdUpTo8191Bytes)
{
    SignFixture longest;
    // Two digits per byte. 8190 * 8 = 65520 still fits in 16 bits, as does 8191 * 8 = 65528, while
    // 8192 * 8 = 65536 does not.
    longest.b.set(Field::InputE, std::u16string(2 * 8190, u'5'));
    calcSm2Sign(longest.b.wb);
    const std::string out = u8(longest.b.result());
    EXPECT_NE(out.find("SM2_Sign return = 0\r\nSM2_Verify return = 0\r\n"), std::string::npos);
    // OpenSSL, whose ENTL is 16 bits as well, accepts the signature.
    const test::OwnedPkey key = test::opensslSm2Key(longest.d, longest.px, longest.py);
    EXPECT_TRUE(test::opensslSm2Verify(key.get(), bytesFromHex(std::string(2 * 8190, '5')), longest.message,
                                       fieldBytes(longest.b, Field::InputG), fieldBytes(longest.b, Field::InputH)));
    // Result is not emptied in between, so the verification trace follows the signing trace and
    // only the ending is checked.
    calcSm2Verify(longest.b.wb);
    EXPECT_TRUE(u8(longest.b.result()).ends_with("verify result ok\r\n"));

    for (bool sign : {true, false}) {
        SignFixture tooLong;
        tooLong.b.set(Field::InputE, std::u16string(2 * 8192, u'5'));
        // The verification item checks r and s before the ID, so both need 32 bytes for the ID
        // error to be reached. The signing item gives the same text with these fields filled.
        tooLong.b.set(Field::InputG, std::u16string(64, u'1'));
        tooLong.b.set(Field::InputH, std::u16string(64, u'1'));
        if (sign)
            calcSm2Sign(tooLong.b.wb);
        else
            calcSm2Verify(tooLong.b.wb);
        EXPECT_EQ(u8(tooLong.b.result()), "MsgLen = 16\r\nbUserID len 8192 too long, max 8191\r\n");
    }
}

// A private key with no inverse of 1 + dA gives s = 0 (code 7); the fields
// still get 32 bytes each.
TEST(Sm2SignItem, KeyNMinus1GivesCode7)
{
    SignFixture f;
    // dA = n - 1 makes 1 + dA = n, which is 0 mod n.
    f.b.set(Field::InputB, u16(std::string(kN).substr(0, 62) + "22"));
    calcSm2Sign(f.b.wb);
    const std::string out = u8(f.b.result());
    // With code 7 the item skips its own verification but still prints the result line. This
    // differs from a mismatched private key, where verification runs, no result line follows and
    // both fields end up empty.
    EXPECT_NE(out.find("SM2_Sign return = 7\r\nresult r in inputG, s in inputH\r\n"), std::string::npos);
    EXPECT_EQ(out.find("SM2_Verify"), std::string::npos);
    EXPECT_EQ(f.b.get(Field::InputH), spaced(Bytes(32, 0)));
}

TEST(Sm2Verify, ResultCodes)
{
    SignFixture f;
    calcSm2Sign(f.b.wb);
    const Bytes r = fieldBytes(f.b, Field::InputG), s = fieldBytes(f.b, Field::InputH);
    std::vector<std::uint8_t> zaInput;
    std::uint8_t za[32];
    const Sm2CurveBytes& c = sm2SignatureTables();
    sm2ComputeZA(f.id.data(), 16, c.a, c.b, c.gx, c.gy, f.px.data(), f.py.data(), zaInput, za);
    const Bytes zero(32, 0);
    const Bytes n = bytesFromHex(kN);
    // s = n - r makes t = (r + s) mod n zero.
    Bytes nMinusR(32);
    {
        unsigned borrow = 0;
        // Subtracts byte by byte from the least significant end. With r ending in 30, 0x23 - 0x30
        // = -13 is stored as 0xF3 and 1 is borrowed from the next byte. Since r is below n, no
        // borrow is left at the end.
        for (int i = 31; i >= 0; --i) {
            const int v = n[static_cast<std::size_t>(i)] - r[static_cast<std::size_t>(i)] - static_cast<int>(borrow);
            nMinusR[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xff);
            borrow = v < 0 ? 1 : 0;
        }
    }
    Bytes badPy = f.py;
    badPy[31] ^= 1;
    struct Case {
        const char* what;
        Bytes px, py, r, s;
        int code;
    };
    // Apart from "swapped", each case changes one input of the valid signature, so the code names
    // the check that failed. For "t zero", n - r lies within 1 to n - 1 and passes the range check
    // for s, leaving the sum to be caught. In "swapped" both values are in range and the point is
    // good, so only the final comparison can refuse it.
    const std::vector<Case> cases = {
        {"valid", f.px, f.py, r, s, 0},       {"r zero", f.px, f.py, zero, s, 8},
        {"r = n", f.px, f.py, n, s, 8},       {"s zero", f.px, f.py, r, zero, 9},
        {"s = n", f.px, f.py, r, n, 9},       {"t zero", f.px, f.py, r, nMinusR, 10},
        {"off curve", f.px, badPy, r, s, 11}, {"swapped", f.px, f.py, s, r, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(SM2_Verify(f.message.data(), 16, za, k.px.data(), k.py.data(), k.r.data(), k.s.data()), k.code);
    }

    // An all-zero r through the item.
    f.b.set(Field::InputG, u16(std::string(64, '0')));
    f.b.set(Field::Result, u"");
    calcSm2Verify(f.b.wb);
    EXPECT_EQ(f.b.result().substr(f.b.result().size() - 19), u"verify result err\r\n");
}

TEST(Sm2Signature, CurveSetUpCodes)
{
    Sm2CurveBytes offCurve = sm2SignatureTables();
    // Moves the base point off the curve, which set-up reports as code 1.
    offCurve.gy[31] ^= 1;
    Sm2CurveBytes wrongOrder = sm2SignatureTables();
    // Turns the last byte 23 into 21, giving n - 2. The base point is still on the curve but this
    // is not its order, hence code 4.
    wrongOrder.n[31] ^= 2;
    // Filler values: set-up fails before they matter. In the SM2_Verify calls the same bytes serve
    // as both coordinates, and the set-up code is still what comes back, not 11 for a bad point.
    const Bytes key(32, 7), m = {1, 2}, za(32, 0), k(32, 9);
    std::uint8_t r[32], s[32];
    EXPECT_EQ(SM2_Sign(m.data(), 2, za.data(), k.data(), key.data(), r, s, offCurve), 1);
    EXPECT_EQ(SM2_Sign(m.data(), 2, za.data(), k.data(), key.data(), r, s, wrongOrder), 4);
    EXPECT_EQ(SM2_Verify(m.data(), 2, za.data(), key.data(), key.data(), k.data(), k.data(), offCurve), 1);
    EXPECT_EQ(SM2_Verify(m.data(), 2, za.data(), key.data(), key.data(), k.data(), k.data(), wrongOrder), 4);

    BigCurve arith;
    Sm2CurveObjects curve;
    // Must succeed first, because it fills curve.n, which the range checks below compare against.
    ASSERT_EQ(SM2_SetupCurve(arith, curve), 0);
    // The return value is the reverse of what the name suggests: 0 means the value lies in 1 to n
    // - 1, and 1 means it does not. The four calls test both sides of each limit: 0 and 1, then n
    // - 1 and n.
    EXPECT_EQ(Test_InRange(arith.mirvar(0), curve.n), 1);
    EXPECT_EQ(Test_InRange(arith.mirvar(1), curve.n), 0);
    Big nm1;
    arith.decr(curve.n, 1, nm1);
    EXPECT_EQ(Test_InRange(nm1, curve.n), 0);
    EXPECT_EQ(Test_InRange(curve.n, curve.n), 1);
}

}  // namespace
}  // namespace korvex
