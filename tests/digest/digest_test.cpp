// SHA-1 and HMAC-SHA1 of our own against RFC 2202 and OpenSSL, and the
// digest items' exact output over mbed TLS.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <map>
#include <string>
#include <vector>

#include "algo/digest/sha1.h"
#include "items/digest/digest_items.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::bytesFromHex;
using test::hexOf;
using test::opensslDigestHex;
using test::randomBytes;
using test::ResultEvents;
using Bytes = std::vector<std::uint8_t>;

// The reference side of the HMAC comparisons. Its check is an EXPECT because a gtest ASSERT
// returns without a value and so does not compile in a function that returns a string.
std::string opensslHmacSha1Hex(const Bytes& key, const Bytes& m)
{
    std::uint8_t d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EXPECT_NE(HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), m.data(), m.size(), d, &len), nullptr);
    return hexOf(d, len);
}

// The casts are there because hmacSha1 takes 32-bit signed lengths; the longest key or message
// passed here is 20000 bytes.
std::string ourHmacHex(const Bytes& key, const Bytes& m)
{
    std::uint8_t d[kSha1DigestSize];
    hmacSha1(key.data(), static_cast<std::int32_t>(key.size()), m.data(), static_cast<std::int32_t>(m.size()), d);
    return hexOf(d, sizeof d);
}

// Two hex digits per byte with nothing between them, so 20000 bytes become 40000 characters of
// field text.
std::u16string hexText(const Bytes& b)
{
    return test::u16(hexOf(b));
}

// "header" + "%02x " per byte of the digest given as plain hex + "\r\n".
std::u16string section(const char* header, const std::string& hex)
{
    std::u16string s = test::u16(header);
    // A blank follows the last byte too: "a999" becomes "a9 99 " and then the line end. The step
    // of two counts on an even number of digits.
    for (std::size_t i = 0; i < hex.size(); i += 2)
        s += test::u16(hex.substr(i, 2) + " ");
    return s + u"\r\n";
}

// ---- sha1InPlace -----------------------------------------------------------

TEST(Sha1InPlace, PublishedVectors)
{
    for (const auto& r : test::readVectorFile("digest_one_shot.txt")) {
        if (r.at("algorithm") != "sha1")
            continue;
        Bytes buf = bytesFromHex(r.at("message"));
        // The message length has to be taken before the resize, since afterwards size() is the
        // padded length.
        const auto n = static_cast<std::int32_t>(buf.size());
        // sha1InPlace writes its padding behind the message in this same buffer, so the room must
        // exist before the call. "abc" needs 3 + 9 bytes and gets one whole block of 64.
        buf.resize(sha1PaddedSize(buf.size()));
        std::uint8_t d[kSha1DigestSize];
        sha1InPlace(buf.data(), n, d);
        EXPECT_EQ(hexOf(d, sizeof d), r.at("digest")) << r.at("name");
    }
}

TEST(Sha1InPlace, PadsInsideTheBufferAndMatchesOpenSsl)
{
    // 55 bytes are the most that fit one block with the padding (55 + 1 + 8 = 64), and 56 take a
    // second block. 119 and 120 are the same edge between two blocks and three.
    for (std::size_t len : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 4096u}) {
        const Bytes m = randomBytes(len, 180 + static_cast<std::uint32_t>(len));
        Bytes buf = m;
        // The new room is filled with 0xee, not zeros, so that the check for zero padding below
        // fails if sha1InPlace leaves a byte unwritten.
        buf.resize(sha1PaddedSize(len), 0xee);
        std::uint8_t d[kSha1DigestSize];
        sha1InPlace(buf.data(), static_cast<std::int32_t>(len), d);
        EXPECT_EQ(hexOf(d, sizeof d), opensslDigestHex("SHA1", m)) << len;

        // 0x80 behind the data, zeros, the bit length big-endian at the end.
        const std::size_t padded = buf.size();
        // These three checks together pin the size to the smallest multiple of 64 that holds the
        // data, the 0x80 and eight length bytes: 64 for 55 bytes, 128 for 56.
        EXPECT_EQ(padded % 64, 0u);
        EXPECT_GE(padded, len + 9);
        EXPECT_LT(padded, len + 9 + 64);
        EXPECT_EQ(buf[len], 0x80);
        const std::uint64_t bits = std::uint64_t(len) * 8;
        // The zeros lie between the 0x80 and the length field. For 55 bytes the range is empty (56
        // to 56); for 56 bytes it runs from 57 to 119.
        for (std::size_t i = len + 1; i < padded - 8; ++i)
            ASSERT_EQ(buf[i], 0) << len;
        // Read from the last byte backwards, lowest bits first. 1000 bytes are 8000 bits, 0x1f40,
        // so the buffer ends in 1f 40.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(buf[padded - 1 - i], std::uint8_t(bits >> (8 * i))) << len;
    }
}

// ---- hmacSha1 --------------------------------------------------------------

TEST(HmacSha1, Rfc2202)
{
    const auto records = test::readVectorFile("digest_hmac_sha1_rfc2202.txt");
    // The loop would pass without a word on an empty or shortened vector file; the count rules
    // that out.
    ASSERT_EQ(records.size(), 7u);
    for (const auto& r : records)
        EXPECT_EQ(ourHmacHex(bytesFromHex(r.at("key")), bytesFromHex(r.at("data"))), r.at("digest"))
            << "case " << r.at("case");
}

// Key blocks: 64 bytes used as is, 65 hashed first, and keys longer than the
// item's buffer would leave room for in-place padding.
TEST(HmacSha1, KeyLengthsAgainstOpenSsl)
{
    const Bytes m = randomBytes(100, 2104);
    for (std::size_t keyLen : {1u, 20u, 63u, 64u, 65u, 128u, 19959u, 19960u, 20000u}) {
        const Bytes key = randomBytes(keyLen, static_cast<std::uint32_t>(keyLen));
        EXPECT_EQ(ourHmacHex(key, m), opensslHmacSha1Hex(key, m)) << "key length " << keyLen;
    }
}

// 3959 bytes was the most a fixed inner buffer could hold; every length up to
// the item's 20000 must give the right HMAC.
TEST(HmacSha1, MessageLengthsAgainstOpenSsl)
{
    const Bytes key = randomBytes(20, 2202);
    // The inner hash runs over a 64-byte key block and then the message. 3959 bytes fill their
    // last block exactly (64 + 3959 + 9 = 4032), and one byte more takes another block.
    for (std::size_t len : {0u, 1u, 55u, 56u, 64u, 119u, 120u, 3959u, 3960u, 4032u, 4096u, 20000u}) {
        const Bytes m = randomBytes(len, static_cast<std::uint32_t>(len) + 7);
        EXPECT_EQ(ourHmacHex(key, m), opensslHmacSha1Hex(key, m)) << "message length " << len;
    }
}

TEST(HmacSha1, LeavesKeyAndMessageUntouched)
{
    // 70 bytes of key are more than the 64-byte block, so this takes the path that hashes the key
    // first. The copies are handed over and the originals kept for comparison, as sha1InPlace by
    // itself does write into the buffer it is given.
    const Bytes key = randomBytes(70, 1), m = randomBytes(130, 2);
    Bytes k2 = key, m2 = m;
    std::uint8_t d[kSha1DigestSize];
    hmacSha1(k2.data(), 70, m2.data(), 130, d);
    EXPECT_EQ(k2, key);
    EXPECT_EQ(m2, m);
}

// ---- the items ------------------------------------------------------------

struct ItemCase {
    ItemFunction run;
    // Brings its own line end, since section() puts one only behind the digest bytes.
    const char* header;
    bool keepsResult;  // "MD5" appends below what Result held
};

// "SHA512" is left out because one run of it prints three digests, which does not fit one header
// and one digest per record. The map is built at the first call and returned by reference, so
// find() and end() in a caller belong to the same map.
const std::map<std::string, ItemCase>& itemCases()  // keyed by the algorithm names of the vector file
{
    static const std::map<std::string, ItemCase> cases = {
        {"md5", {calcMd5, "digest:\r\n", true}},
        {"sha1", {calcSha1, "digest:\r\n", false}},
        {"sha256", {calcSha256, "digest:\r\n", false}},
    };
    return cases;
}

// Result starts with a line of earlier text, so the returned string shows whether the item
// appended to it or emptied it first. Items without a key leave inputB at its empty default.
std::u16string runItem(ItemFunction run, const std::u16string& inputA, const std::u16string& inputB = u"")
{
    test::Bench b;
    b.set(Field::Result, u"earlier\r\n");
    b.set(Field::InputA, inputA);
    b.set(Field::InputB, inputB);
    run(b.wb);
    return b.result();
}

std::u16string sha512ItemOutput(const std::string& h512, const std::string& h384, const std::string& h224)
{
    return section("sha512 digest:\r\n", h512) + section("sha384 digest:\r\n", h384) +
           section("sha224 digest:\r\n", h224);
}

TEST(DigestItems, PublishedVectors)
{
    std::map<std::string, std::map<std::string, std::string>> byMessage;  // message -> algorithm -> digest
    for (const auto& r : test::readVectorFile("digest_one_shot.txt")) {
        // Stored before the algorithm is looked up, so that digests without an entry in
        // itemCases(), such as sha384, are kept for the "SHA512" check after the loop.
        byMessage[r.at("message")][r.at("algorithm")] = r.at("digest");
        const auto it = itemCases().find(r.at("algorithm"));
        if (it == itemCases().end())
            continue;
        const ItemCase& c = it->second;
        const std::u16string expected = (c.keepsResult ? u"earlier\r\n" : u"") + section(c.header, r.at("digest"));
        EXPECT_EQ(runItem(c.run, test::u16(r.at("message"))), expected) << r.at("algorithm") << " " << r.at("name");
    }
    // "SHA512" on "abc": FIPS 180-4's SHA-512, SHA-384 and SHA-224 in that order.
    const auto& abc = byMessage.at("616263");
    // The blanks between the bytes are part of the test: the item must read this as the same
    // message that the file spells 616263.
    EXPECT_EQ(runItem(calcSha512, u"61 62 63"), sha512ItemOutput(abc.at("sha512"), abc.at("sha384"), abc.at("sha224")));
}

// 55 and 56 bytes need one and two padding blocks in SHA-1/SHA-256/MD5; 111
// and 112 do the same in SHA-512. All items against OpenSSL.
TEST(DigestItems, PaddingBoundariesAgainstOpenSsl)
{
    // SHA-512 pads with 0x80 and a 16-byte length in blocks of 128: 111 + 17 = 128 still fits, 112
    // does not. 20000 bytes is the most an item takes.
    for (std::size_t len : {55u, 56u, 64u, 111u, 112u, 128u, 20000u}) {
        const Bytes m = randomBytes(len, 55 + static_cast<std::uint32_t>(len));
        const std::u16string text = hexText(m);
        EXPECT_EQ(runItem(calcMd5, text), u"earlier\r\n" + section("digest:\r\n", opensslDigestHex("MD5", m))) << len;
        EXPECT_EQ(runItem(calcSha1, text), section("digest:\r\n", opensslDigestHex("SHA1", m))) << len;
        EXPECT_EQ(runItem(calcSha256, text), section("digest:\r\n", opensslDigestHex("SHA256", m))) << len;
        EXPECT_EQ(runItem(calcSha512, text),
                  sha512ItemOutput(opensslDigestHex("SHA512", m), opensslDigestHex("SHA384", m),
                                   opensslDigestHex("SHA224", m)))
            << len;
        const Bytes key = randomBytes(16, 3);
        EXPECT_EQ(runItem(calcHmacSha1, text, hexText(key)), section("digest:\r\n", opensslHmacSha1Hex(key, m))) << len;
    }
}

TEST(DigestItems, NoBytesInInputA)
{
    struct Case {
        std::u16string input;
        std::u16string appended;
    };
    // Blank text counts as no bytes. Three digits leave half a byte over, and 40002 digits are
    // 20001 bytes, one more than the items hold; each of these two reports its own line before the
    // zero length.
    const Case cases[] = {
        {u"", u"return len 0\r\n"},
        {u" \r\n ", u"return len 0\r\n"},
        {u"616", u"mod 2 not zero\r\nreturn len 0\r\n"},
        {std::u16string(40002, u'a'), u"maxLen not enough\r\nreturn len 0\r\n"},
    };
    // InputB holds a good key throughout, so calcHmacSha1 is refused for its message alone. The
    // earlier text must survive every refusal, in the items that empty Result on success as well.
    for (ItemFunction run : {calcMd5, calcSha1, calcSha256, calcSha512, calcHmacSha1}) {
        for (const Case& c : cases)
            EXPECT_EQ(runItem(run, c.input, u"0102"), u"earlier\r\n" + c.appended) << c.input.size();
    }
}

TEST(HmacSha1Item, Rfc2202CasesAndKeyErrors)
{
    for (const auto& r : test::readVectorFile("digest_hmac_sha1_rfc2202.txt"))
        EXPECT_EQ(runItem(calcHmacSha1, test::u16(r.at("data")), test::u16(r.at("key"))),
                  section("digest:\r\n", r.at("digest")))
            << "case " << r.at("case");

    // HMAC itself is defined for an empty key, but the item refuses one. An odd number of digits
    // in the key gives the same lines as in the message.
    EXPECT_EQ(runItem(calcHmacSha1, u"6162", u""), u"earlier\r\nreturn len 0\r\n");
    EXPECT_EQ(runItem(calcHmacSha1, u"6162", u"010"), u"earlier\r\nmod 2 not zero\r\nreturn len 0\r\n");
}

// Message and key of the item's full 20000 bytes each.
TEST(HmacSha1Item, FullCapacityMessageAndKey)
{
    const Bytes m = randomBytes(20000, 11), key = randomBytes(20000, 12);
    EXPECT_EQ(runItem(calcHmacSha1, hexText(m), hexText(key)), section("digest:\r\n", opensslHmacSha1Hex(key, m)));
    // One byte past the 3959 of the message length test above, with a key that is used as is and
    // one that is hashed first.
    const Bytes m3960 = randomBytes(3960, 13), key64 = randomBytes(64, 14), key65 = randomBytes(65, 15);
    EXPECT_EQ(runItem(calcHmacSha1, hexText(m3960), hexText(key64)),
              section("digest:\r\n", opensslHmacSha1Hex(key64, m3960)));
    EXPECT_EQ(runItem(calcHmacSha1, hexText(m3960), hexText(key65)),
              section("digest:\r\n", opensslHmacSha1Hex(key65, m3960)));
}

// Where each item empties Result and how many texts it sends: "MD5" never
// empties it; "SHA1", "SHA256" and "HMAC_SHA1" empty it once the digest is
// computed and send one section; "SHA512" empties it and sends three.
// A refused input sends its lines and empties nothing.
std::vector<std::u16string> resultEvents(ItemFunction run, std::u16string_view inputA, std::u16string_view inputB)
{
    // Declared before the workbench, which is given its address, so that it is destroyed after it.
    ResultEvents log;
    Workbench wb;
    wb.setField(Field::Result, u"earlier\r\n");
    wb.setField(Field::InputA, inputA);
    wb.setField(Field::InputB, inputB);
    // Set after the fields are filled, so the log starts with what the item does and not with the
    // earlier text.
    wb.setHost(&log);
    run(wb);
    return log.events;
}

TEST(DigestItems, EmptyingOfResultAndOrderOfSections)
{
    // "abc": the RFC 1321 and FIPS 180-4 digests; HMAC with the key "key"
    // against OpenSSL.
    const std::u16string md5 = section("digest:\r\n", "900150983cd24fb0d6963f7d28e17f72");
    const std::u16string sha1 = section("digest:\r\n", "a9993e364706816aba3e25717850c26c9cd0d89d");
    const std::u16string sha256 =
        section("digest:\r\n", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::u16string hmac = section("digest:\r\n", opensslHmacSha1Hex({0x6b, 0x65, 0x79}, {0x61, 0x62, 0x63}));
    // The entry that stands in the log for an emptying, to tell it from a text that was sent.
    const std::u16string emptied = u"<Result emptied>";

    EXPECT_EQ(resultEvents(calcMd5, u"616263", u""), std::vector<std::u16string>{md5});
    EXPECT_EQ(resultEvents(calcSha1, u"616263", u""), (std::vector<std::u16string>{emptied, sha1}));
    EXPECT_EQ(resultEvents(calcSha256, u"616263", u""), (std::vector<std::u16string>{emptied, sha256}));
    EXPECT_EQ(resultEvents(calcHmacSha1, u"616263", u"6b6579"), (std::vector<std::u16string>{emptied, hmac}));

    const auto sha512 = resultEvents(calcSha512, u"616263", u"");
    // One emptying and three sections. This must be an ASSERT, since the lines below index the
    // entries.
    ASSERT_EQ(sha512.size(), 4u);
    EXPECT_EQ(sha512[0], emptied);
    // Sixteen characters are the whole header: fourteen of "sha512 digest:" and the line end.
    EXPECT_EQ(sha512[1].substr(0, 16), u"sha512 digest:\r\n");
    EXPECT_EQ(sha512[2].substr(0, 16), u"sha384 digest:\r\n");
    EXPECT_EQ(sha512[3].substr(0, 16), u"sha224 digest:\r\n");

    // The two lines arrive as separate texts and no emptying comes before them. The key is good
    // here, so calcHmacSha1 gives the same two as the others.
    for (ItemFunction run : {calcMd5, calcSha1, calcSha256, calcSha512, calcHmacSha1})
        EXPECT_EQ(resultEvents(run, u"61626", u"6b6579"),
                  (std::vector<std::u16string>{u"mod 2 not zero\r\n", u"return len 0\r\n"}));
    // The message is good and the key blank. No emptying is logged, so the key has to be checked
    // before Result is touched.
    EXPECT_EQ(resultEvents(calcHmacSha1, u"616263", u" "), std::vector<std::u16string>{u"return len 0\r\n"});
}

}  // namespace
}  // namespace korvex
