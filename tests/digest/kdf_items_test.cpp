// The "HMAC", "HKDF" and "PBKDF2" items: published vectors as the exact text
// a user sees, the step listings, every refusal line (Result kept), text and
// hex inputs, the work size and Cancel.
#include "items/digest/kdf_items.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::test {
namespace {

// Cuts the hex into pairs and puts a space after each, the last included, because the items print
// bytes that way: "0dc0" becomes "0d c0 ". The letter case is kept, and an odd last digit would be
// dropped.
std::string spaced(const std::string& hex)
{
    std::string s;
    // Testing i + 1 against the size, rather than i against size() - 1, keeps an empty string from
    // wrapping the unsigned bound.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        s += hex.substr(i, 2) + " ";
    return s;
}

// Turns a digest name into the form the result header prints, so "SHA256" becomes "sha256".
std::string lower(std::string s)
{
    // The cast to unsigned char comes first because std::tolower is undefined for negative char
    // values.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(HmacItem, Rfc4231ExactText)
{
    for (const auto& r : readVectorFile("hmac_sha2_rfc4231.txt")) {
        // The comparison below wants the whole MAC as the item prints it, so a shortened one could
        // not match.
        if (r.at("name").find("case 5") != std::string::npos)
            continue;  // truncated in the RFC
        SCOPED_TRACE(r.at("name"));
        Bench b;
        // Text left in Result beforehand has to disappear: the expected string starts at the
        // header, so a successful run replaces Result, where a refusal adds to it.
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, u16(r.at("data")));
        b.set(Field::InputB, u16(r.at("key")));
        // The name goes in as lower case here, while other tests type it in capitals; both have to
        // be read as the same digest.
        b.set(Field::InputC, u16(lower(r.at("digest"))));
        // A failed ASSERT leaves the whole test, so the records after the failing one are not run.
        ASSERT_EQ(calcHmac(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), "hmac-" + lower(r.at("digest")) + ":\r\n" + spaced(r.at("mac")) + "\r\n");
    }
}

TEST(HkdfItem, Rfc5869ExactTextAndSteps)
{
    for (const auto& r : readVectorFile("hkdf_rfc5869.txt")) {
        SCOPED_TRACE(r.at("name"));
        Bench b;
        b.set(Field::InputA, u16(r.at("ikm")));
        b.set(Field::InputB, u16(r.at("salt")));
        b.set(Field::InputC, u16(r.at("info")));
        b.set(Field::InputD, u16(r.at("digest")));
        b.set(Field::InputE, u16(r.at("length")));
        // "1" in InputF asks for the step listing; the "2" in InputG makes the item read info as
        // hex.
        b.set(Field::InputF, u"1");
        b.set(Field::InputG, u"2");
        ASSERT_EQ(calcHkdf(b.wb), Outcome::Ok);
        const std::string out = u8(b.result());
        // The expected start runs from the OKM through the PRK line to the label of T(1). What
        // follows that label is not compared, so the T values themselves are not covered here.
        const std::string head = "hkdf-" + lower(r.at("digest")) + " okm:\r\n" + spaced(r.at("okm")) + "\r\n" +
                                 "hkdf steps (RFC 5869):\r\nPRK = " + spaced(r.at("prk")) + "\r\nT(1) = ";
        // substr shortens its count when the output is too short, so a truncated result shows up
        // as a mismatch.
        EXPECT_EQ(out.substr(0, head.size()), head);
    }
}

// Runs the same derivation twice, changing only how info is written, and wants identical output.
// Reading the character as the single byte f0 instead of its UTF-8 form would change the OKM.
TEST(HkdfItem, InfoAsText)
{
    Bench b;
    b.set(Field::InputA, u"0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B");
    // An empty salt is valid input for HKDF and must not be refused.
    b.set(Field::InputB, u"");
    b.set(Field::InputC, u"\u00f0");  // one character, two UTF-8 bytes c3 b0
    b.set(Field::InputD, u"SHA256");
    b.set(Field::InputE, u"32");
    b.set(Field::InputG, u"1");
    ASSERT_EQ(calcHkdf(b.wb), Outcome::Ok);
    const std::string asText = u8(b.result());
    // The same bench is used again, so the key, salt, digest and length carry over. Result still
    // holds the first output, and the equality below therefore also shows that a second run does
    // not append.
    b.set(Field::InputC, u"C3B0");
    b.set(Field::InputG, u"2");
    ASSERT_EQ(calcHkdf(b.wb), Outcome::Ok);
    EXPECT_EQ(u8(b.result()), asText);
}

TEST(Pbkdf2Item, PublishedVectorsAsHexAndWifiAsText)
{
    for (const auto& r : readVectorFile("pbkdf2_vectors.txt")) {
        // The limit lets counts such as 4096 through and keeps the slow ones out of this test.
        if (std::stoul(r.at("iterations")) > 5000)
            continue;  // the 80000-iteration case runs in the core test
        SCOPED_TRACE(r.at("name"));
        Bench b;
        b.set(Field::InputA, u16(r.at("password")));
        b.set(Field::InputB, u16(r.at("salt")));
        b.set(Field::InputC, u16(r.at("digest")));
        b.set(Field::InputD, u16(r.at("iterations")));
        b.set(Field::InputE, u16(r.at("length")));
        b.set(Field::InputG, u"2");
        ASSERT_EQ(calcPbkdf2(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), "pbkdf2-hmac-" + lower(r.at("digest")) + " dk:\r\n" + spaced(r.at("dk")) + "\r\n");
    }
    Bench b;
    b.set(Field::InputA, u"ThisIsAPassword");
    b.set(Field::InputB, u"ThisIsASSID");
    b.set(Field::InputC, u"SHA1");
    b.set(Field::InputD, u"4096");
    // SHA1 gives 20 bytes a block, so 32 bytes need two blocks, the second cut to 12. The step
    // listing covers only the first.
    b.set(Field::InputE, u"32");
    b.set(Field::InputF, u"1");
    // One format field governs both password and salt: neither of these texts is hex, and with "2"
    // the vectors above give both as hex.
    b.set(Field::InputG, u"1");
    ASSERT_EQ(calcPbkdf2(b.wb), Outcome::Ok);
    const std::string out = u8(b.result());
    const std::string dk = "pbkdf2-hmac-sha1 dk:\r\n" +
                           spaced("0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af") + "\r\n";
    // Only the start is compared, since the step listing follows the key in the same Result.
    EXPECT_EQ(out.substr(0, dk.size()), dk);
    EXPECT_NE(out.find("pbkdf2 steps (RFC 8018), first block:\r\nU1 = "), std::string::npos);
    EXPECT_NE(out.find("\r\nU2 = "), std::string::npos);
    // The listing must end with the iteration count; "c = 4096" and its line break are exactly 10
    // characters.
    EXPECT_EQ(out.substr(out.size() - 10), "c = 4096\r\n");
}

// Each bad field gives its one standard line after what Result held.
TEST(KdfItems, RefusalLines)
{
    // These fields are acceptable as they stand, so the line each case expects comes from the
    // fields that case overrides.
    const test::FieldText hmacBase[] = {{Field::InputA, u"0011"}, {Field::InputB, u"2233"}, {Field::InputC, u"SHA256"}};
    // Positions count from 1: in "00g1" the 'g' is character 3. An empty field is reported as "got
    // nothing", and "SHA3" is refused because it gives no size.
    const test::RefusalCase hmacCases[] = {
        {"HMAC digest",
         calcHmac,
         {{Field::InputC, u"SHA3"}},
         u"InputC 摘要 digest: MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, SHA3-256, SHA3-384, SHA3-512 or "
         u"BLAKE2b512, got 'SHA3'"},
        {"HMAC digest empty",
         calcHmac,
         {{Field::InputC, u""}},
         u"InputC 摘要 digest: MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, SHA3-256, SHA3-384, SHA3-512 or "
         u"BLAKE2b512, got nothing"},
        {"HMAC odd key", calcHmac, {{Field::InputB, u"ABC"}}, u"InputB 密钥 key: whole bytes of hex, got 3 hex digits"},
        {"HMAC key not hex", calcHmac, {{Field::InputB, u"00g1"}}, u"InputB 密钥 key: hex, got 'g' (character 3)"},
        {"HMAC message not hex",
         calcHmac,
         {{Field::InputA, u"x0"}},
         u"InputA 消息 message: hex, got 'x' (character 1)"},
    };
    test::expectRefusals(hmacBase, hmacCases);

    const test::FieldText hkdfBase[] = {{Field::InputA, u"0011"},   {Field::InputB, u"2233"}, {Field::InputC, u"44"},
                                        {Field::InputD, u"SHA256"}, {Field::InputE, u"32"},   {Field::InputG, u"2"}};
    // The upper length is 255 blocks of the digest, so 255 * 32 = 8160 for both SHA256 and SM3. A
    // value that parses is printed as a plain decimal, 0x2001 as 8193; text that does not parse,
    // such as "-1", is quoted as typed.
    const test::RefusalCase hkdfCases[] = {
        {"HKDF IKM not hex", calcHkdf, {{Field::InputA, u"zz"}}, u"InputA IKM: hex, got 'z' (character 1)"},
        {"HKDF info not hex", calcHkdf, {{Field::InputC, u"4"}}, u"InputC info: whole bytes of hex, got 1 hex digit"},
        {"HKDF digest",
         calcHkdf,
         {{Field::InputD, u"SHA-3"}},
         u"InputD 摘要 digest: MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, SHA3-256, SHA3-384, SHA3-512 or "
         u"BLAKE2b512, got 'SHA-3'"},
        {"HKDF length 0", calcHkdf, {{Field::InputE, u"0"}}, u"InputE 长度 length: at least 1, got 0"},
        {"HKDF length 8161",
         calcHkdf,
         {{Field::InputE, u"8161"}},
         u"InputE 长度 length: 1 to 8160 for SHA256, got 8161"},
        {"HKDF length SM3",
         calcHkdf,
         {{Field::InputD, u"SM3"}, {Field::InputE, u"0x2001"}},
         u"InputE 长度 length: 1 to 8160 for SM3, got 8193"},
        {"HKDF length text",
         calcHkdf,
         {{Field::InputE, u"-1"}},
         u"InputE 长度 length: at least 1 (decimal or 0x hex), got '-1'"},
        {"HKDF format",
         calcHkdf,
         {{Field::InputG, u"3"}},
         u"InputG info格式 info format: 1 (UTF-8 text) or 2 (hex), got '3'"},
        {"HKDF trace",
         calcHkdf,
         {{Field::InputF, u"2"}},
         u"InputF 列出步骤 trace: empty (no trace) or 1 (list the steps), got '2'"},
    };
    test::expectRefusals(hkdfBase, hkdfCases);

    const test::FieldText pbkdf2Base[] = {{Field::InputA, u"0011"},   {Field::InputB, u"2233"},
                                          {Field::InputC, u"SHA256"}, {Field::InputD, u"2"},
                                          {Field::InputE, u"32"},     {Field::InputG, u"2"}};
    // The limit counts bytes after conversion, not characters: 10000 of these would just fit, and
    // one more goes over.
    const std::u16string longText(10001, u'\u00e9');  // 20002 bytes of UTF-8
    // 10000001 parses and is reported as a number, but the twenty nines do not fit in 64 bits, so
    // they are quoted like any unreadable text. An empty format is refused here, whereas the SHA3
    // item reads it as hex.
    const test::RefusalCase pbkdf2Cases[] = {
        {"PBKDF2 password text too long",
         calcPbkdf2,
         {{Field::InputG, u"1"}, {Field::InputA, longText}},
         u"InputA 口令 password: at most 20000 bytes of UTF-8, got 20002"},
        {"PBKDF2 password not hex",
         calcPbkdf2,
         {{Field::InputA, u"0q"}},
         u"InputA 口令 password: hex, got 'q' (character 2)"},
        {"PBKDF2 digest",
         calcPbkdf2,
         {{Field::InputC, u"SHA-1024"}},
         u"InputC 摘要 digest: MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, SHA3-256, SHA3-384, SHA3-512 or "
         u"BLAKE2b512, got 'SHA-1024'"},
        {"PBKDF2 iterations 0",
         calcPbkdf2,
         {{Field::InputD, u"0"}},
         u"InputD 迭代次数 iterations: 1 to 10000000, got 0"},
        {"PBKDF2 iterations over",
         calcPbkdf2,
         {{Field::InputD, u"10000001"}},
         u"InputD 迭代次数 iterations: 1 to 10000000, got 10000001"},
        {"PBKDF2 iterations huge",
         calcPbkdf2,
         {{Field::InputD, u"99999999999999999999"}},
         u"InputD 迭代次数 iterations: 1 to 10000000 (decimal or 0x hex), got '99999999999999999999'"},
        {"PBKDF2 iterations spaced",
         calcPbkdf2,
         {{Field::InputD, u"4 096"}},
         u"InputD 迭代次数 iterations: 1 to 10000000 (decimal or 0x hex), got '4 096'"},
        {"PBKDF2 length 0", calcPbkdf2, {{Field::InputE, u"0"}}, u"InputE 长度 length: 1 to 1024, got 0"},
        {"PBKDF2 length 1025", calcPbkdf2, {{Field::InputE, u"1025"}}, u"InputE 长度 length: 1 to 1024, got 1025"},
        {"PBKDF2 format",
         calcPbkdf2,
         {{Field::InputG, u""}},
         u"InputG 格式 format: 1 (UTF-8 text) or 2 (hex), got nothing"},
    };
    test::expectRefusals(pbkdf2Base, pbkdf2Cases);
}

// The digest field goes through the one digest-name reader: the spellings
// the RSA and image items took read here too, and give the same text.
TEST(KdfItems, DigestNamedAsEveryDigestIsNamed)
{
    // Pairs each item with the field that holds its digest name, which is InputC for HMAC and
    // PBKDF2 but InputD for HKDF.
    struct Item {
        Outcome (*fn)(Workbench&);
        Field digest;
    };
    for (const Item item :
         {Item{calcHmac, Field::InputC}, Item{calcHkdf, Field::InputD}, Item{calcPbkdf2, Field::InputC}}) {
        // Fills one set of fields that suits all three items and returns the whole Result, so two
        // spellings can be compared by their complete output.
        auto run = [&item](std::u16string_view name) {
            Bench b;
            b.set(Field::InputA, u"0011");
            b.set(Field::InputB, u"2233");
            b.set(Field::InputC, u"44");
            // InputD is the iteration count for PBKDF2. For HKDF it is the digest field and gets
            // overwritten below.
            b.set(Field::InputD, item.fn == calcPbkdf2 ? u"2" : u"");
            b.set(Field::InputE, u"32");
            b.set(Field::InputG, u"2");
            // This has to come after the general values, because it replaces the "44" in InputC or
            // the text in InputD, depending on the item.
            b.set(item.digest, name);
            // EXPECT is needed because the lambda returns a string, and the bare return inside
            // ASSERT would not compile.
            EXPECT_EQ(item.fn(b.wb), Outcome::Ok) << u8(name) << ": " << u8(b.result());
            return u8(b.result());
        };
        const std::string expected = run(u"SHA256");
        // The header shows the standard name, not what was typed, which is why differently spelled
        // runs can give equal text.
        EXPECT_NE(expected.find("sha256"), std::string::npos);
        // Case, hyphens, underscores, blanks and a trailing line break make no difference, and a
        // bare "256" means SHA256.
        for (const char16_t* name : {u"sha-256", u" SHA 256 ", u"sha_256", u"256", u"Sha256\r\n"})
            EXPECT_EQ(run(name), expected) << u8(name);
        EXPECT_EQ(run(u"sm-3"), run(u"SM3"));
    }
}

// A host that cancels the run once it has seen some progress.
struct CancellingHost : WorkbenchHost {
    void messageBox(std::u16string_view) override {}
    // Returning true lets the calculation go on and false cancels it. The values are stored before
    // the answer, so last keeps the position at which the run was stopped.
    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        last = done;
        this->total = total;
        // A report at 0 passes without being counted, because || skips the increment. Of the later
        // ones the first two return true and the third, with calls at 3, returns false.
        return done == 0 || ++calls < 3;
    }
    std::uint64_t last = 0, total = 0;
    int calls = 0;
};

TEST(Pbkdf2Item, WorkSizeAndCancel)
{
    // The host is declared before the workbench that points to it, so it is destroyed after it.
    CancellingHost host;
    Workbench wb(&host);
    wb.setField(Field::InputA, u"pw");
    wb.setField(Field::InputB, u"salt");
    wb.setField(Field::InputC, u"SM3");
    // The highest count allowed, which makes the run long enough to reach the third counted report
    // well before its end.
    wb.setField(Field::InputD, u"10000000");
    // With this length the total comes to 2,560,000,000, more than a signed 32-bit int holds,
    // hence the ull in the check below.
    wb.setField(Field::InputE, u"40");
    wb.setField(Field::InputG, u"1");
    // Two SM3 blocks (40 bytes of 32-byte blocks), two 64-byte compressions per iteration.
    EXPECT_EQ(pbkdf2WorkSize(wb), 2ull * 10000000 * 2 * 64);
    // Cancelling must treat Result as a refusal does: the old text stays and one line is added
    // after it.
    wb.setField(Field::Result, u"kept\r\n");
    EXPECT_EQ(calcPbkdf2(wb), Outcome::Failed);
    EXPECT_EQ(u8(wb.field(Field::Result)), "kept\r\ncalculation cancelled\r\n");
    // The size is worked out again from the same fields, so this also relies on the cancelled run
    // leaving its inputs unchanged.
    EXPECT_EQ(host.total, pbkdf2WorkSize(wb)) << "progress counts what workSize announced";
    EXPECT_LT(host.last, host.total);
    // A count the item would refuse gives a work size of 0 instead of an error.
    wb.setField(Field::InputD, u"0");
    EXPECT_EQ(pbkdf2WorkSize(wb), 0u);
}

}  // namespace
}  // namespace korvex::test

namespace korvex::test {
namespace {

// The example constants the rows write give the published values.
TEST(KdfItems, ExampleConstantsGiveThePublishedValues)
{
    // One bench serves all three items in turn, so each block must overwrite every field the next
    // item reads. InputF stays unset throughout, which keeps step listings out of the exact
    // comparisons.
    Bench b;
    b.set(Field::InputA, kHmacRfc4231Case2Data);
    b.set(Field::InputB, kHmacRfc4231Case2Key);
    b.set(Field::InputC, u"SHA256");
    ASSERT_EQ(calcHmac(b.wb), Outcome::Ok);
    EXPECT_EQ(u8(b.result()),
              "hmac-sha256:\r\n" + spaced("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843") + "\r\n");
    b.set(Field::InputA, kHkdfRfc5869A1Ikm);
    b.set(Field::InputB, kHkdfRfc5869A1Salt);
    b.set(Field::InputC, kHkdfRfc5869A1Info);
    b.set(Field::InputD, u"SHA256");
    // 42 bytes of SHA256 output take two blocks, the second cut to 10 bytes.
    b.set(Field::InputE, u"42");
    b.set(Field::InputG, u"2");
    ASSERT_EQ(calcHkdf(b.wb), Outcome::Ok);
    EXPECT_EQ(u8(b.result()),
              "hkdf-sha256 okm:\r\n" +
                  spaced("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865") +
                  "\r\n");
    b.set(Field::InputA, kPbkdf2WifiPassphrase);
    b.set(Field::InputB, kPbkdf2WifiSsid);
    b.set(Field::InputC, u"SHA1");
    b.set(Field::InputD, u"4096");
    b.set(Field::InputE, u"32");
    // The format must go back from hex to text here, since the HKDF block left "2" in this field.
    b.set(Field::InputG, u"1");
    ASSERT_EQ(calcPbkdf2(b.wb), Outcome::Ok);
    // The same key is expected as for the typed password and SSID in the Wi-Fi case above, so the
    // constants and those literals must keep describing the same input.
    EXPECT_EQ(u8(b.result()), "pbkdf2-hmac-sha1 dk:\r\n" +
                                  spaced("0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af") + "\r\n");
}

}  // namespace
}  // namespace korvex::test
