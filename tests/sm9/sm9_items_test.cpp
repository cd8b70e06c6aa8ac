// The SM9 items through the item table: the annex examples as exact texts,
// fresh random numbers after each use, and the refusals of their fields.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "items/sm9/sm9_items.h"
#include "sm9_vectors.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::annexHex;
using test::Bench;
using test::u16;

// Drives the SM9 items the way a user would: guidance fills a Bench with the example fields, a
// test changes some of them, the item runs, and the outcome, the Result text and the fields are
// compared. Expected texts are rebuilt from the annex vectors. The fields also carry state between
// runs: signing leaves h and S where verification reads them, a ciphertext is copied from InputG
// to InputA, and InputF holds the next random number. A finished operation replaces that number,
// while a refusal or an exchange waiting for its second run leaves it.
const std::string kRefusal =
    "random num is a published example, only for its own key; clear inputF for a fresh one\r\n";

// "label:\r\n" and the value as "%02x " runs of 32 bytes a line.
std::u16string section(const char* label, const std::string& upperHex)
{
    // The label line is written first, so an empty value would give the label alone.
    std::string text = std::string(label) + ":\r\n";
    const auto bytes = test::bytesFromHex(upperHex);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += test::hexOf(&bytes[i], 1) + " ";
        // A break follows each 32nd byte and the last one. With 64 bytes that is after i = 31 and
        // i = 63; the latter meets both conditions but still adds one break, so a full last line
        // is not followed by an empty one.
        if (i % 32 == 31 || i + 1 == bytes.size())
            text += "\r\n";
    }
    return u16(text);
}

// Same byte format as section() but on one line, with a space after the last byte too. Each byte
// takes three characters, so 32 bytes are 96, the length of a full line in Result. Searches for
// longer values therefore cut this text at 96 or fewer characters, since Result breaks the line
// there.
std::u16string spaced(const std::string& upperHex)
{
    const auto bytes = test::bytesFromHex(upperHex);
    std::string s;
    for (std::uint8_t b : bytes)
        s += test::hexOf(&b, 1) + " ";
    return u16(s);
}

// Empties Result first, so that the text a test compares comes from this choice and run alone. The
// name has to be a row of the catalogue, because the item found is used at once.
Outcome choose(Bench& b, std::u16string_view name)
{
    b.set(Field::Result, u"");
    EXPECT_TRUE(applyGuidance(b.wb, name));
    const CatalogueItem* item = findCatalogueItem(name);
    return item->run(b.wb);
}

// Both messages are 40 digits, that is 20 bytes, which is where the "MsgLen = 20" line expected
// further down comes from.
const std::string kSignMessage = "4368696E65736520494253207374616E64617264";
const std::string kEncryptMessage = "4368696E65736520494245207374616E64617264";

TEST(Sm9Items, SignatureExampleIsAnnexA)
{
    Bench b;
    ASSERT_EQ(choose(b, u"SM9签名"), Outcome::Ok);
    // The whole Result is compared, so a changed label, order, line break or extra line fails as
    // surely as a wrong number.
    const std::u16string expected =
        section("M", kSignMessage) + section("g = e(P1, Ppub-s)", annexHex("A.g")) + section("r", annexHex("A.r")) +
        section("w = g^r", annexHex("A.w")) + section("h = H2(M||w, N)", annexHex("A.h")) +
        section("l = (r - h) mod N", annexHex("A.l")) + section("S = [l]dsA (x, y)", annexHex("A.S")) +
        u"verify result ok\r\nresult h in inputG, S in inputH\r\n";
    EXPECT_EQ(b.result(), expected);
    // The fields get h and S as one spaced line each, although Result breaks S after 32 bytes.
    EXPECT_EQ(b.get(Field::InputG), spaced(annexHex("A.h")));
    EXPECT_EQ(b.get(Field::InputH), spaced(annexHex("A.S")));
    // InputF holds a fresh random number: a second press signs anew
    const std::u16string fresh = b.get(Field::InputF);
    EXPECT_EQ(fresh.size(), 64u);
    EXPECT_NE(test::u8(fresh), "033c8616b06704813203dfd00965022ed15975c662337aed648835dc4b1cbe");
    // Runs the item directly instead of through choose(), which would load the example again and
    // put the published number back into InputF.
    ASSERT_EQ(findCatalogueItem(u"SM9签名")->run(b.wb), Outcome::Ok);
    EXPECT_NE(b.get(Field::InputG), spaced(annexHex("A.h")));
    EXPECT_NE(b.get(Field::InputF), fresh);
    // and the new signature verifies
    EXPECT_EQ(findCatalogueItem(u"SM9验证签名")->run(b.wb), Outcome::Ok);
    EXPECT_TRUE(b.result().ends_with(u"verify result ok\r\n"));
}

TEST(Sm9Items, VerificationAcceptsTheAnnexAndRejectsAChangedByte)
{
    Bench b;
    ASSERT_EQ(choose(b, u"SM9验证签名"), Outcome::Ok);
    // The sections follow the calculation: t and u are the two factors, their product has to be
    // the signer's w, and h2 hashed from it has to equal h. That is why A.w and A.h appear under
    // the verifier's own labels.
    const std::u16string expected = section("g = e(P1, Ppub-s)", annexHex("A.g")) +
                                    section("t = g^h'", annexHex("A.t")) +
                                    section("h1 = H1(ID||01, N)", annexHex("A.H1")) +
                                    section("P = [h1]P2 + Ppub-s (x1, x0, y1, y0)", annexHex("A.P")) +
                                    section("u = e(S', P)", annexHex("A.u")) + section("w' = u * t", annexHex("A.w")) +
                                    section("h2 = H2(M'||w', N)", annexHex("A.h")) + u"verify result ok\r\n";
    EXPECT_EQ(b.result(), expected);

    struct Change {
        Field field;
        std::size_t at;  // hex digit to change
    };
    // One digit each of the message, h, S and the ID is changed. Position 63 is the last digit of
    // the 32-byte h and 127 the last of the 64-byte S, counted in field texts written without
    // spaces.
    for (const Change c :
         {Change{Field::InputA, 0}, Change{Field::InputG, 63}, Change{Field::InputH, 127}, Change{Field::InputE, 1}}) {
        Bench v;
        applyGuidance(v.wb, u"SM9验证签名");
        std::u16string text = v.get(c.field);
        // A 0 becomes 1 and anything else becomes 0, so the digit is sure to change while the text
        // stays valid hex of the same length. The failure then comes from the verification and not
        // from reading the field.
        text[c.at] = text[c.at] == u'0' ? u'1' : u'0';
        v.set(c.field, text);
        EXPECT_EQ(findCatalogueItem(u"SM9验证签名")->run(v.wb), Outcome::Failed);
        EXPECT_TRUE(v.result().ends_with(u"verify result err\r\n")) << test::u8(v.result());
    }
}

TEST(Sm9Items, EncryptionExampleIsAnnexD)
{
    Bench b;
    ASSERT_EQ(choose(b, u"SM9_Encrypt"), Outcome::Ok);
    // H1 and QB are compared with annex C values, because both annexes encrypt to the same
    // recipient under the same master key; r and what depends on it come from annex D.
    const std::u16string expected =
        section("M", kEncryptMessage) + section("H1(IDB||03, N)", annexHex("C.H1B")) +
        section("QB = [H1]P1 + Ppub-e (x, y)", annexHex("C.QB")) + section("r", annexHex("D.r")) +
        section("C1 = [r]QB (x, y)", annexHex("D.C1")) + section("g = e(Ppub-e, P2)", annexHex("C.g")) +
        section("w = g^r", annexHex("D.w")) + section("K1", annexHex("D.K1")) + section("K2", annexHex("D.K2")) +
        section("C2 = M xor K1", annexHex("D.C2")) + section("C3 = SM3(C2||K2)", annexHex("D.C3")) +
        u"encrypt data C1(64B) + C3(32B) + C2(n), in inputG:\r\n" + spaced(annexHex("D.C")) + u"\r\n";
    // The ciphertext is expected on one unbroken line, unlike the sections above it, and InputG
    // gets the same line without the line end.
    EXPECT_EQ(b.result(), expected);
    EXPECT_EQ(b.get(Field::InputG), spaced(annexHex("D.C")));
    // 64 digits are the 32 bytes of a new random number, ready for the next encryption.
    EXPECT_EQ(b.get(Field::InputF).size(), 64u);
}

TEST(Sm9Items, DecryptionAcceptsTheAnnexAndRejectsAChangedByte)
{
    Bench b;
    ASSERT_EQ(choose(b, u"SM9_Decrypt"), Outcome::Ok);
    const std::string c = annexHex("D.C");
    // The primed values are the recipient's own results. They match the sender's vectors because
    // e(C1, deB) gives the w that the sender computed as g^r.
    const std::u16string expected = section("C1 (x, y)", annexHex("D.C1")) +
                                    section("w' = e(C1, deB)", annexHex("D.w")) + section("K1'", annexHex("D.K1")) +
                                    section("K2'", annexHex("D.K2")) + section("u = SM3(C2||K2')", annexHex("D.C3")) +
                                    u"C3 ok\r\ndecrypt data:\r\n" + spaced(kEncryptMessage) + u"\r\n";
    EXPECT_EQ(b.result(), expected);

    // A changed byte of C1, C3 or C2 (first and last digits of each) is
    // refused, and nothing derived from deB is shown: w' gives K1', K1' the
    // plaintext of the altered ciphertext.
    struct Flip {
        std::size_t at;
        const char16_t* refusal;
    };
    // Positions are hex digits: C1 fills 0 to 127, C3 128 to 191, and C2 starts at 192. The
    // ciphertext has 64 + 32 + 20 = 116 bytes, so its last digit is at 231. A changed C1 already
    // fails the curve check; a change in C3 or C2 shows up when the hash is compared.
    const Flip flips[] = {{0, u"C1 not on the curve\r\n"}, {127, u"C1 not on the curve\r\n"},
                          {128, u"C3 does not match\r\n"}, {191, u"C3 does not match\r\n"},
                          {192, u"C3 does not match\r\n"}, {c.size() - 1, u"C3 does not match\r\n"}};
    for (const Flip& flip : flips) {
        Bench v;
        applyGuidance(v.wb, u"SM9_Decrypt");
        std::u16string text = v.get(Field::InputA);
        text[flip.at] = text[flip.at] == u'0' ? u'1' : u'0';
        v.set(Field::InputA, text);
        // Result is emptied so that the searches below see the text of this run and nothing that
        // stood there before.
        v.set(Field::Result, u"");
        EXPECT_EQ(findCatalogueItem(u"SM9_Decrypt")->run(v.wb), Outcome::Failed);
        EXPECT_TRUE(v.result().ends_with(flip.refusal)) << flip.at << ": " << test::u8(v.result());
        for (const char16_t* derived : {u"w'", u"K1'", u"K2'", u"u = ", u"decrypt data"})
            EXPECT_EQ(v.result().find(derived), std::u16string::npos) << flip.at << " shows " << test::u8(derived);
        // Looks for the values themselves too, in case they were shown under another label. 48
        // characters are the first 16 bytes, and 24 in the message check below are 8 bytes, both
        // short enough to lie within one line of Result.
        for (const char* value : {"D.w", "D.K1", "D.K2"})
            EXPECT_EQ(v.result().find(spaced(annexHex(value)).substr(0, 48)), std::u16string::npos) << value;
        EXPECT_EQ(v.result().find(spaced(kEncryptMessage).substr(0, 24)), std::u16string::npos);
    }
}

// A value the key generation item shows under `label`, `lines` lines long.
std::u16string valueAfter(const std::u16string& out, std::u16string_view label, std::size_t lines)
{
    // The label may be just the beginning of its line, since reading starts after the next line
    // break. It has to be present in the text.
    std::size_t at = out.find(label);
    at = out.find(u"\r\n", at) + 2;
    std::u16string v;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t end = out.find(u"\r\n", at);
        // The lines are joined without their breaks but keep the space after each byte, so the
        // result is one spaced hex text that can be put into a field. Two lines make a 64-byte
        // value, four a 128-byte one.
        v += out.substr(at, end - at);
        at = end + 2;
    }
    return v;
}

// The user keys of "Carol" under the annexes' master keys, as "SM9" shows them.
struct CarolKeys {
    // Changes the ID alone and leaves the master keys of the example, so Carol's keys are valid
    // under the same public keys the other items use. A refusal of them can then not be blamed on
    // a key that does not fit. The check is an EXPECT because the ASSERT macros return from the
    // function, which a constructor does not allow.
    CarolKeys()
    {
        Bench b;
        applyGuidance(b.wb, u"SM9");
        b.set(Field::InputE, u"4361726F6C");
        EXPECT_EQ(findCatalogueItem(u"SM9")->run(b.wb), Outcome::Ok);
        dsA = valueAfter(b.result(), u"dsA = [t2]P1", 2);
        // This is the exchange key: the annex test uses a separate identifier for exchange than
        // for encryption, and the encryption key stands under hid 03.
        de02 = valueAfter(b.result(), u"de(hid 02)", 4);
    }
    std::u16string dsA, de02;
};

// The annexes' r signed or encrypted with anything but the annexes' own keys:
// one signature would give dsA = [(r - h)^-1]S away, and every encryption
// could be decrypted by anyone (and two to one recipient share C1). Refused
// before anything is computed; the fields stay as they were.
TEST(Sm9Items, PublishedRandomOnlyWithItsOwnKeys)
{
    const CarolKeys carol;
    struct Case {
        const char16_t* item;
        std::vector<std::pair<Field, std::u16string>> fields;
    };
    // Each case starts from an item's example, where InputF holds the published number, and
    // changes the key, the ID or the number so that they no longer belong together. The first case
    // is consistent in itself, with Carol's key and Carol's ID, and still has to be refused
    // because the number is the annex's.
    const Case cases[] = {
        {u"SM9签名", {{Field::InputB, carol.dsA}, {Field::InputE, u"4361726F6C"}}},
        {u"SM9_Encrypt", {{Field::InputE, u"4361726F6C"}}},         // another recipient
        {u"SM9_Encrypt", {{Field::InputF, u16(annexHex("A.r"))}}},  // another annex's r
        {u"SM9_Encrypt", {{Field::InputF, u16(annexHex("C.r"))}, {Field::InputE, u"4361726F6C"}}},
        {u"SM9_key_exchange", {{Field::InputB, carol.de02}}},  // rB with another de
        {u"SM9_key_exchange",                                  // B's rB at A, with deA
         {{Field::InputD, u"1"}, {Field::InputB, u16(annexHex("B.deA"))}, {Field::InputA, u""}, {Field::InputH, u""}}},
    };
    for (const Case& c : cases) {
        Bench b;
        applyGuidance(b.wb, c.item);
        for (const auto& [field, text] : c.fields)
            b.set(field, text);
        // Taken after the changes and before the run, because the run has to leave exactly these
        // texts in place.
        const std::u16string before = b.result(), g = b.get(Field::InputG), f = b.get(Field::InputF);
        EXPECT_EQ(findCatalogueItem(c.item)->run(b.wb), Outcome::Failed) << test::u8(c.item);
        // The start is limited to the new length, since substr throws when it begins past the end.
        // A Result that had been emptied or shortened then fails the comparison below instead of
        // ending the test with an exception.
        const std::u16string added = b.result().substr(std::min(before.size(), b.result().size()));
        // Signing and encryption read their message first and may have written its length line
        // before the refusal; the key exchange has no message and adds the refusal alone.
        EXPECT_TRUE(added == u16(kRefusal) || added == u"MsgLen = 20\r\n" + u16(kRefusal)) << test::u8(b.result());
        EXPECT_EQ(b.get(Field::InputG), g);
        EXPECT_EQ(b.get(Field::InputF), f);
    }
}

// An empty InputF draws r from the system generator, shows it and leaves a
// fresh one in InputF: two encryptions of one message to one recipient
// share nothing.
TEST(Sm9Items, EmptyRandomFieldDrawsAFreshNumber)
{
    // Two runs with the same message and recipient are kept side by side, so that a repeated
    // random number would show up as equal r and equal C1.
    std::u16string c1[2], r[2];
    for (int i = 0; i < 2; ++i) {
        Bench b;
        applyGuidance(b.wb, u"SM9_Encrypt");
        b.set(Field::InputF, u"");
        ASSERT_EQ(findCatalogueItem(u"SM9_Encrypt")->run(b.wb), Outcome::Ok) << test::u8(b.result());
        r[i] = valueAfter(b.result(), u"r (system generator):", 1);
        // Three characters a byte: the first 192 characters of the spaced ciphertext are the 64
        // bytes of C1.
        c1[i] = b.get(Field::InputG).substr(0, 3 * 64);
        EXPECT_EQ(r[i].size(), 3u * 32);
        EXPECT_EQ(b.get(Field::InputF).size(), 64u);
        // The number shown was used in this run, so the one left in InputF must be another. Result
        // writes it with spaces; turning it into bytes and back brings it into the plain form of
        // the field, without which the two would always differ.
        EXPECT_NE(u16(test::hexOf(test::bytesFromHex(test::u8(r[i])))), b.get(Field::InputF));
        // ... and the recipient can read it
        b.set(Field::InputA, b.get(Field::InputG));
        // The recipient is still the Bob of the example, so the key from annex C opens what was
        // encrypted with the drawn number.
        b.set(Field::InputB, u16(annexHex("C.deB")));
        ASSERT_EQ(findCatalogueItem(u"SM9_Decrypt")->run(b.wb), Outcome::Ok);
        EXPECT_TRUE(b.result().ends_with(spaced(kEncryptMessage) + u"\r\n"));
    }
    EXPECT_NE(r[0], r[1]);
    EXPECT_NE(c1[0], c1[1]);

    // Carol's key and ID were refused together with the published number in the test above. With a
    // drawn number the same fields have to work.
    CarolKeys carol;
    Bench s;
    applyGuidance(s.wb, u"SM9签名");
    s.set(Field::InputB, carol.dsA);
    s.set(Field::InputE, u"4361726F6C");
    // A field with nothing but spaces counts as empty and draws a number as well.
    s.set(Field::InputF, u"  ");
    ASSERT_EQ(findCatalogueItem(u"SM9签名")->run(s.wb), Outcome::Ok) << test::u8(s.result());
    EXPECT_NE(s.result().find(u"r (system generator):\r\n"), std::u16string::npos);
    EXPECT_TRUE(s.result().ends_with(u"verify result ok\r\nresult h in inputG, S in inputH\r\n"));

    // A's first key exchange run keeps the drawn rA for its second run.
    Bench a;
    applyGuidance(a.wb, u"SM9_key_exchange");
    a.set(Field::InputD, u"1");
    a.set(Field::InputB, u16(annexHex("B.deA")));
    a.set(Field::InputA, u"");
    a.set(Field::InputF, u"");
    ASSERT_EQ(findCatalogueItem(u"SM9_key_exchange")->run(a.wb), Outcome::Ok);
    // Compared in plain hex, as above, but expected to be equal this time: the second run has to
    // use the rA that RA was made from, or the two sides would not reach the same key.
    EXPECT_EQ(u16(test::hexOf(test::bytesFromHex(test::u8(valueAfter(a.result(), u"rA (system generator):", 1))))),
              a.get(Field::InputF));
}

TEST(Sm9Items, EncryptThenDecryptWithFreshKeys)
{
    Bench b;
    // master keys of the example, fresh ones for the ID "Carol"
    applyGuidance(b.wb, u"SM9");
    // An empty master key field makes the item draw a key and write it back, which is how it can
    // be read from InputC after the run. The signature master key stays that of the example.
    b.set(Field::InputC, u"");
    b.set(Field::InputE, u"4361726F6C");
    ASSERT_EQ(findCatalogueItem(u"SM9")->run(b.wb), Outcome::Ok);
    const std::u16string ke = b.get(Field::InputC);
    EXPECT_EQ(ke.size(), 64u);
    const std::u16string keygen = b.result();
    const std::u16string ppube = valueAfter(keygen, u"Ppub-e = [ke]P1", 2);
    // Encryption uses the key under hid 03. The one under hid 02 belongs to the key exchange and
    // would not open the ciphertext.
    const std::u16string de = valueAfter(keygen, u"de(hid 03)", 4);
    for (const char16_t* mode : {u"1", u"2"}) {
        Bench e;
        applyGuidance(e.wb, u"SM9_Encrypt");
        // The shortest message allowed. As a stream it gives 64 + 32 + 1 = 97 bytes, the least the
        // decryption item accepts; in the block mode the one byte is padded to a full block of 16.
        e.set(Field::InputA, u"00");
        e.set(Field::InputC, ppube);
        e.set(Field::InputD, mode);
        e.set(Field::InputE, u"4361726F6C");
        e.set(Field::InputF, u"");  // the annex's r is for Bob only: a fresh one
        ASSERT_EQ(findCatalogueItem(u"SM9_Encrypt")->run(e.wb), Outcome::Ok) << test::u8(e.result());
        // InputD and InputE stay from the encryption, so the decryption runs with the same cipher
        // and ID; the ciphertext and Carol's private key are what it needs in addition.
        e.set(Field::InputA, e.get(Field::InputG));
        e.set(Field::InputB, de);
        ASSERT_EQ(findCatalogueItem(u"SM9_Decrypt")->run(e.wb), Outcome::Ok) << test::u8(e.result());
        // One byte and nothing after it: in mode 2 this also shows that the padding was taken off
        // again.
        EXPECT_TRUE(e.result().ends_with(u"decrypt data:\r\n00 \r\n"));
    }
}

TEST(Sm9Items, KeyGenerationExampleShowsTheAnnexKeys)
{
    Bench b;
    ASSERT_EQ(choose(b, u"SM9"), Outcome::Ok);
    // Compares the first 32 bytes of each value, one full line of Result. B.H1A is among them
    // because the item also makes the exchange key for the same ID, whose hash takes another
    // identifier byte than the signing one.
    for (const char* name : {"A.Ppub-s", "C.Ppub-e", "A.H1", "A.t1", "A.t2", "A.dsA", "B.H1A"})
        EXPECT_NE(b.result().find(spaced(annexHex(name)).substr(0, 96)), std::u16string::npos) << name;
}

TEST(Sm9Items, KeyExchangeBothSidesOfAnnexB)
{
    Bench b;
    // The example is the responder's run with SA already filled in, so a single run goes through
    // to the checked key.
    ASSERT_EQ(choose(b, u"SM9_key_exchange"), Outcome::Ok);
    for (const char* name : {"B.QA", "B.RB", "B.g1", "B.g2", "B.g3", "B.SB", "B.SA", "B.SK"})
        EXPECT_NE(b.result().find(spaced(annexHex(name)).substr(0, 96)), std::u16string::npos) << name;
    EXPECT_TRUE(b.result().ends_with(section("SKB", annexHex("B.SK"))));
    // The key has to come directly after the line that accepts SA.
    EXPECT_TRUE(b.result().ends_with(u"S2 = SA ok\r\n" + section("SKB", annexHex("B.SK"))));

    // A: first run makes RA and keeps rA; the second finishes with RB and SB
    Bench a;
    applyGuidance(a.wb, u"SM9_key_exchange");
    a.set(Field::InputD, u"1");
    // The published rA is allowed here because it comes together with the annex's own key for A.
    a.set(Field::InputB, u16(annexHex("B.deA")));
    a.set(Field::InputF, u16(annexHex("B.rA")));
    a.set(Field::InputA, u"");
    a.set(Field::InputH, u"");
    ASSERT_EQ(findCatalogueItem(u"SM9_key_exchange")->run(a.wb), Outcome::Ok);
    EXPECT_NE(a.result().find(section("RA = [rA]QB (x, y), to B", annexHex("B.RA"))), std::u16string::npos);
    // After the first run rA must still be in the field, because the second run computes with it
    // again.
    EXPECT_EQ(a.get(Field::InputF), u16(annexHex("B.rA")));
    a.set(Field::InputA, u16(annexHex("B.RB")));
    a.set(Field::InputH, u16(annexHex("B.SB")));
    ASSERT_EQ(findCatalogueItem(u"SM9_key_exchange")->run(a.wb), Outcome::Ok);
    EXPECT_TRUE(a.result().ends_with(u"S1 = SB ok\r\n" + section("SKA", annexHex("B.SK"))));
    // The exchange is finished, so rA is used up and a new number takes its place.
    EXPECT_NE(a.get(Field::InputF), u16(annexHex("B.rA")));

    // a wrong SB fails the exchange and shows no key
    a.set(Field::InputF, u16(annexHex("B.rA")));
    std::u16string sb = u16(annexHex("B.SB"));
    sb[0] = u'0';
    a.set(Field::InputH, sb);
    EXPECT_EQ(findCatalogueItem(u"SM9_key_exchange")->run(a.wb), Outcome::Failed);
    EXPECT_TRUE(a.result().ends_with(u"S1 != SB\r\n"));
    // The run before this one had shown the key under SKA, so its absence also shows that Result
    // was emptied and not just added to.
    for (const char16_t* derived : {u"g1:", u"g2:", u"g3:", u"S1 (0x82)", u"SA (0x83)", u"SKA"})
        EXPECT_EQ(a.result().find(derived), std::u16string::npos) << test::u8(derived);
    // A failed confirmation uses up rA too. This differs from a refusal of a field, which stops
    // before any calculation and leaves InputF alone.
    EXPECT_NE(a.get(Field::InputF), u16(annexHex("B.rA")));

    // B without SA keeps rB for a last run that checks SA; a wrong SA there
    // shows no key.
    Bench r;
    applyGuidance(r.wb, u"SM9_key_exchange");
    // Without SA the responder can compute the key but cannot confirm it, so the item shows the
    // key and asks for one more run.
    r.set(Field::InputH, u"");
    ASSERT_EQ(findCatalogueItem(u"SM9_key_exchange")->run(r.wb), Outcome::Ok);
    EXPECT_TRUE(r.result().ends_with(section("SKB", annexHex("B.SK")) +
                                     u"next: SA from A in inputH checks it, rB stays in inputF\r\n"));
    // The text is kept exactly as it was entered: the example leaves out the first two digits of
    // the vector, and the item does not fill it up to 64.
    EXPECT_EQ(r.get(Field::InputF), u16(annexHex("B.rB")).substr(2));  // as the example writes it
    std::u16string sa = u16(annexHex("B.SA"));
    // Changes the last of the 64 digits of SA, which keeps its length at 32 bytes and so gets it
    // past the length check to the comparison.
    sa[63] = sa[63] == u'0' ? u'1' : u'0';
    r.set(Field::InputH, sa);
    EXPECT_EQ(findCatalogueItem(u"SM9_key_exchange")->run(r.wb), Outcome::Failed);
    EXPECT_TRUE(r.result().ends_with(u"S2 != SA\r\n"));
    EXPECT_EQ(r.result().find(u"SKB"), std::u16string::npos);
}

// The example fields of a row, as a refusal table's base.
std::vector<test::FieldText> exampleOf(std::u16string_view name)
{
    // Copies the example as plain field texts, so that each refusal case can start from complete,
    // accepted input and change just the field it is about.
    std::vector<test::FieldText> base;
    for (const FieldWrite& w : findCatalogueItem(name)->examples)
        base.push_back({w.field, w.text});
    return base;
}

// The numbers count hex digits, two to a byte. 66 digits are 33 bytes, one more than a scalar may
// have. 128, 200 and 256 digits give 64, 100 and 128 bytes, long enough to pass the length checks
// for a point, a ciphertext and a key, so that the curve and group checks are reached. kS65 has
// the right length of 65 bytes but begins with 05 instead of 04.
const std::u16string kOnes66(66, u'1'), kZero64(64, u'0'), kOnes128(128, u'1'), kOnes200(200, u'1'),
    kOnes256(256, u'1'), kS65(u"05" + std::u16string(128, u'1'));
// N, the order of the groups: one more than the largest scalar.
constexpr std::u16string_view kN = u"B640000002A3A6F1D603AB4FF58EC74449F2934B18EA8BEEE56EE19CD69ECF25";

// Each refusal leaves Result as it was plus its one line (after the length
// line of a message read before the refused field): Result is emptied only
// after every check passed, and a refused run uses no random number.
TEST(Sm9Items, RefusalsKeepResultAndNameTheField)
{
    // Each case names the calculation, the fields it changes and the line expected. Positions in
    // the messages count from 1 over the text as typed: in "01 0x2z" the space and the 0x are
    // accepted but counted, which makes z character 7, and in "01,02;" the semicolon is character
    // 6. Scalars are tested at both ends of their range, with 0 and with N itself, and by length
    // with 33 bytes.
    const struct {
        const char16_t* item;
        std::vector<test::RefusalCase> cases;
    } tables[] = {
        {u"SM9",
         {{"ks not hex",
           calcSm9KeyGen,
           {{Field::InputB, u"g1"}},
           u"InputB 签名主私钥 signature master key: hex, got 'g' (character 1)"},
          {"ks zero",
           calcSm9KeyGen,
           {{Field::InputB, u"00"}},
           u"InputB 签名主私钥 signature master key: 1 to N-1, got 0"},
          {"ke 33 bytes",
           calcSm9KeyGen,
           {{Field::InputC, kOnes66}},
           u"InputC 加密主私钥 encryption master key: 1 to 32 bytes, got 33"},
          {"ID empty", calcSm9KeyGen, {{Field::InputE, u""}}, u"InputE 用户ID user ID: at least 1 byte, got nothing"}}},
        {u"SM9签名",
         {{"message empty", calcSm9Sign, {{Field::InputA, u""}}, u"InputA 消息 message: 1 to 19888 bytes, got nothing"},
          {"dsA not hex",
           calcSm9Sign,
           {{Field::InputB, u"01 0x2z"}},
           u"InputB 签名私钥 signature private key: hex, got 'z' (character 7)",
           Outcome::Failed,
           false},
          {"dsA 2 bytes",
           calcSm9Sign,
           {{Field::InputB, u"0102"}},
           u"InputB 签名私钥 signature private key: 64 bytes, got 2",
           Outcome::Failed,
           false},
          {"Ppub-s 2 bytes",
           calcSm9Sign,
           {{Field::InputC, u"0102"}},
           u"InputC 签名主公钥 signature master public key: 128 bytes, got 2",
           Outcome::Failed,
           false},
          {"ID empty",
           calcSm9Sign,
           {{Field::InputE, u""}},
           u"InputE 用户ID user ID: at least 1 byte, got nothing",
           Outcome::Failed,
           false},
          {"r zero",
           calcSm9Sign,
           {{Field::InputF, u"00"}},
           u"InputF 随机数 random number: 1 to N-1, got 0",
           Outcome::Failed,
           false},
          {"r = N",
           calcSm9Sign,
           {{Field::InputF, kN}},
           u"InputF 随机数 random number: 1 to N-1, got N or more",
           Outcome::Failed,
           false},
          {"r 33 bytes",
           calcSm9Sign,
           {{Field::InputF, kOnes66}},
           u"InputF 随机数 random number: 1 to 32 bytes, got 33",
           Outcome::Failed,
           false}}},
        {u"SM9验证签名",
         {{"h 1 byte", calcSm9Verify, {{Field::InputG, u"01"}}, u"InputG 签名h signature h: 32 bytes, got 1"},
          {"S 1 byte", calcSm9Verify, {{Field::InputH, u"01"}}, u"InputH 签名S signature S: 64 or 65 bytes, got 1"},
          {"S 65 bytes without 04",
           calcSm9Verify,
           {{Field::InputH, kS65}},
           u"InputH 签名S signature S: 64 bytes, or 04 and 64 bytes, got 65 bytes not beginning with 04"}}},
        {u"SM9_Encrypt",
         {{"message empty",
           calcSm9Encrypt,
           {{Field::InputA, u""}},
           u"InputA 消息 message: 1 to 19888 bytes, got nothing"},
          {"Ppub-e 1 byte",
           calcSm9Encrypt,
           {{Field::InputC, u"01"}},
           u"InputC 加密主公钥 encryption master public key: 64 bytes, got 1",
           Outcome::Failed,
           false},
          {"Ppub-e off the curve",
           calcSm9Encrypt,
           {{Field::InputC, kOnes128}},
           u"Ppub-e not on the curve",
           Outcome::Failed,
           false},
          {"cipher 3",
           calcSm9Encrypt,
           {{Field::InputD, u"3"}},
           u"InputD 加密方式 cipher: 1 (the SM3-KDF stream) or 2 (SM4-ECB with PKCS#7 padding), got '3'",
           Outcome::Failed,
           false},
          {"recipient empty",
           calcSm9Encrypt,
           {{Field::InputE, u""}},
           u"InputE 接收者ID recipient ID: at least 1 byte, got nothing",
           Outcome::Failed,
           false}}},
        {u"SM9_Decrypt",
         {{"ciphertext 2 bytes",
           calcSm9Decrypt,
           {{Field::InputA, u"0102"}},
           u"InputA 密文 ciphertext: at least 97 bytes, got 2"},
          {"ciphertext not hex",
           calcSm9Decrypt,
           {{Field::InputA, u"01,02;"}},
           u"InputA 密文 ciphertext: hex, got ';' (character 6)"},
          {"C1 off the curve",
           calcSm9Decrypt,
           {{Field::InputA, kOnes200}},
           u"C1 not on the curve",
           Outcome::Failed,
           false},
          {"deB 2 bytes",
           calcSm9Decrypt,
           {{Field::InputB, u"0102"}},
           u"InputB 加密私钥 encryption private key: 128 bytes, got 2",
           Outcome::Failed,
           false},
          {"deB not in G2", calcSm9Decrypt, {{Field::InputB, kOnes256}}, u"deB not in G2", Outcome::Failed, false},
          {"cipher x",
           calcSm9Decrypt,
           {{Field::InputD, u"x"}},
           u"InputD 加密方式 cipher: 1 (the SM3-KDF stream) or 2 (SM4-ECB with PKCS#7 padding), got 'x'",
           Outcome::Failed,
           false},
          {"SM4-ECB of 19 bytes",
           calcSm9Decrypt,
           {{Field::InputD, u"2"}},
           u"C2 length not a multiple of 16",
           Outcome::Failed,
           false}}},
        {u"SM9_key_exchange",
         {{"role empty",
           calcSm9KeyExchange,
           {{Field::InputD, u""}},
           u"InputD 角色 role: 1 (initiator A) or 2 (responder B), got nothing"},
          {"role 3",
           calcSm9KeyExchange,
           {{Field::InputD, u"3"}},
           u"InputD 角色 role: 1 (initiator A) or 2 (responder B), got '3'"},
          {"de 2 bytes",
           calcSm9KeyExchange,
           {{Field::InputB, u"0102"}},
           u"InputB 交换私钥 exchange private key: 128 bytes, got 2"},
          {"IDB empty",
           calcSm9KeyExchange,
           {{Field::InputG, u""}},
           u"InputG 响应方ID responder ID: at least 1 byte, got nothing"},
          {"RA empty at B",
           calcSm9KeyExchange,
           {{Field::InputA, u""}},
           u"InputA 对方R peer R: 64 bytes (RA) in B's run, got nothing"},
          {"RA 2 bytes", calcSm9KeyExchange, {{Field::InputA, u"0102"}}, u"InputA 对方R peer R: 64 bytes, got 2"},
          {"SA 1 byte",
           calcSm9KeyExchange,
           {{Field::InputH, u"01"}},
           u"InputH 对方确认值 peer confirmation: 32 bytes, got 1"}}},
    };
    for (const auto& t : tables) {
        // Adds the item name to each failure message, since several items have cases of the same
        // name, such as "ID empty".
        SCOPED_TRACE(test::u8(t.item));
        const std::vector<test::FieldText> base = exampleOf(t.item);
        test::expectRefusals(base, t.cases);
        // A second pass on a new Bench for each case, because this one watches InputF instead of
        // Result.
        for (const test::RefusalCase& c : t.cases) {
            Bench b;
            for (const test::FieldText& f : base)
                b.set(f.field, f.text);
            for (const test::FieldText& f : c.fields)
                b.set(f.field, f.text);
            // Read after the case's own changes, as some cases put a bad number into InputF
            // themselves; that text has to stay as well.
            const std::u16string fieldF = b.get(Field::InputF);
            // The outcome is not looked at here; this pass is about the random number alone.
            c.run(b.wb);
            EXPECT_EQ(b.get(Field::InputF), fieldF) << c.what << ": a refused run uses no random number";
        }
    }
}

// An h of 0 is a signature that does not verify: the trace is not shown,
// the verdict is.
TEST(Sm9Items, VerificationOfAZeroH)
{
    Bench b;
    applyGuidance(b.wb, u"SM9验证签名");
    // 64 zeros are 32 bytes, the right length, so the value passes the field check and is judged
    // by the range check of the verification.
    b.set(Field::InputG, kZero64);
    const Outcome outcome = calcSm9Verify(b.wb);
    EXPECT_EQ(outcome.status(), Outcome::Failed);
    // Comparing the whole Result also shows that no g, t or u was written before the verdict.
    EXPECT_EQ(b.result(), u"h not in [1, N-1]\r\nverify result err\r\n");
    // The reason is kept apart from the text as well, without the line end and without the
    // verdict.
    EXPECT_EQ(b.wb.refusal(), u"h not in [1, N-1]");
}

// An empty cipher box is the SM3-KDF stream, as "1".
TEST(Sm9Items, EmptyCipherIsTheStream)
{
    // Both boxes load the same example with the same published random number. This makes the two
    // results comparable character by character; with drawn numbers they would differ whatever the
    // cipher.
    Bench one, empty;
    applyGuidance(one.wb, u"SM9_Encrypt");
    applyGuidance(empty.wb, u"SM9_Encrypt");
    empty.set(Field::InputD, u"");
    ASSERT_EQ(calcSm9Encrypt(one.wb), Outcome::Ok);
    ASSERT_EQ(calcSm9Encrypt(empty.wb), Outcome::Ok);
    EXPECT_EQ(empty.result(), one.result());
}

}  // namespace
}  // namespace korvex
