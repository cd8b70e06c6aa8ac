// The "SHA3" and "BLAKE2" items: FIPS 202's and RFC 7693 Appendix A's
// examples as the exact text a user sees, the state listing against
// OpenSSL's SHAKE128, OpenSSL (EVP_sha3_*, EVP_shake*, EVP_blake2b512/
// blake2s256, BLAKE2BMAC/BLAKE2SMAC) on random data up to the longest
// field, and the refusal lines.
#include "items/digest/sha3_blake2_items.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace korvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives bytes the way the items print them, each as two hex digits and a space, with the last
// space kept. No bytes give an empty string.
std::string spaced(const Bytes& b)
{
    std::string s;
    for (const std::uint8_t v : b)
        s += hexOf(&v, 1) + " ";
    return s;
}

// Writes bytes as unbroken hex for an input field, so the item must be reading that field as hex.
// No bytes give an empty field.
std::u16string typed(const Bytes& b)
{
    return u16(hexOf(b));
}

// Computes the reference digest with OpenSSL. For SHAKE outBytes chooses the length; for a
// fixed-size digest it must be at least the digest's own size, because the final call writes the
// whole digest into a buffer of outBytes.
Bytes opensslDigest(const EVP_MD* md, const Bytes& data, std::size_t outBytes)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Bytes out(outBytes);
    unsigned n = 0;
    // The calls are chained with &&, so a null context or a failed step skips the rest and still
    // reaches the free below.
    bool ok = ctx && EVP_DigestInit_ex(ctx, md, nullptr) == 1 && EVP_DigestUpdate(ctx, data.data(), data.size()) == 1;
    // An extendable-output function takes its length in the XOF final call, while the plain one
    // writes the digest's fixed size and reports it in n.
    ok = ok && ((EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) ? EVP_DigestFinalXOF(ctx, out.data(), out.size()) == 1
                                                         : EVP_DigestFinal_ex(ctx, out.data(), &n) == 1);
    EVP_MD_CTX_free(ctx);
    // A failure is recorded but does not stop the test; the caller still gets outBytes bytes to
    // compare.
    EXPECT_TRUE(ok) << EVP_MD_get0_name(md);
    return out;
}

// Computes the keyed reference through OpenSSL's BLAKE2 MACs, which take any output length the
// variant allows, where the digest helper is used for full-length unkeyed output.
Bytes opensslBlake2Mac(const char* mac, const Bytes& key, const Bytes& data, std::size_t outBytes)
{
    EVP_MAC* m = EVP_MAC_fetch(nullptr, mac, nullptr);
    EVP_MAC_CTX* ctx = m ? EVP_MAC_CTX_new(m) : nullptr;
    // The parameter list stores the address of this variable, so it has to stay alive until the
    // MAC has been initialised.
    std::size_t size = outBytes;
    // The length must be set before hashing, because BLAKE2 mixes it into its starting state: a
    // 20-byte result is not the first 20 bytes of a 64-byte one.
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    Bytes out(outBytes);
    std::size_t n = 0;
    // Checking n against outBytes proves that the requested size was really used.
    const bool ok = ctx && EVP_MAC_init(ctx, key.data(), key.size(), params) == 1 &&
                    EVP_MAC_update(ctx, data.data(), data.size()) == 1 &&
                    EVP_MAC_final(ctx, out.data(), &n, out.size()) == 1 && n == outBytes;
    EXPECT_TRUE(ok) << mac;
    // Both free functions accept null, so a failed fetch needs no separate path.
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(m);
    return out;
}

// The cases fill this by position, so the order of the members matters. They go to InputA, InputB,
// InputC and InputG in that order.
struct Sha3Run {
    std::u16string data, variant, length, format;
};

// Runs the item on a new bench and returns the complete Result. The text put there first must be
// gone afterwards, since expected strings start at the header.
std::string runSha3(const Sha3Run& q, std::u16string_view trace = u"")
{
    Bench b;
    b.set(Field::Result, u"before\r\n");
    b.set(Field::InputA, q.data);
    b.set(Field::InputB, q.variant);
    b.set(Field::InputC, q.length);
    b.set(Field::InputE, trace);
    b.set(Field::InputG, q.format);
    // When the run fails, the refusal text is both printed and returned, so the caller's
    // comparison fails as well.
    EXPECT_EQ(calcSha3(b.wb), Outcome::Ok) << u8(b.result());
    return u8(b.result());
}

// FIPS 202's examples (NIST's example values): "abc" as text, the empty
// message, and the 1600-bit message of 0xa3 bytes as hex; SHAKE at the
// default lengths and at the examples' own.
TEST(Sha3Item, Fips202Examples)
{
    // 200 bytes are longer than the 136-byte rate of SHA3-256 and the 168-byte rate of SHAKE128,
    // so these cases absorb more than one block.
    const std::u16string a3 = typed(Bytes(200, 0xa3));
    // An empty format means hex, as the "616263" case shows. With no length given, SHAKE128 prints
    // 32 bytes and SHAKE256 prints 64. The first entry must stay SHA3-224 of "abc", because the
    // check after the loop takes its expected text from it by index.
    const struct {
        Sha3Run run;
        const char* text;
    } cases[] = {
        {{u"abc", u"SHA3-224", u"", u"1"},
         "sha3-224:\r\ne6 42 82 4c 3f 8c f2 4a d0 92 34 ee 7d 3c 76 6f c9 a3 a5 16 8d 0c 94 ad 73 b4 6f df \r\n"},
        {{u"abc", u"SHA3-256", u"", u"1"},
         "sha3-256:\r\n3a 98 5d a7 4f e2 25 b2 04 5c 17 2d 6b d3 90 bd 85 5f 08 6e 3e 9d 52 5b 46 bf e2 45 11 43 15 "
         "32 \r\n"},
        {{u"616263", u"SHA3-384", u"", u""},
         "sha3-384:\r\nec 01 49 82 88 51 6f c9 26 45 9f 58 e2 c6 ad 8d f9 b4 73 cb 0f c0 8c 25 96 da 7c f0 e4 9b e4 "
         "b2 98 d8 8c ea 92 7a c7 f5 39 f1 ed f2 28 37 6d 25 \r\n"},
        {{u"abc", u"SHA3-512", u"", u"1"},
         "sha3-512:\r\nb7 51 85 0b 1a 57 16 8a 56 93 cd 92 4b 6b 09 6e 08 f6 21 82 74 44 f7 0d 88 4f 5d 02 40 d2 71 "
         "2e 10 e1 16 e9 19 2a f3 c9 1a 7e c5 76 47 e3 93 40 57 34 0b 4c f4 08 d5 a5 65 92 f8 27 4e ec 53 f0 \r\n"},
        {{u"", u"SHA3-224", u"", u"2"},
         "sha3-224:\r\n6b 4e 03 42 36 67 db b7 3b 6e 15 45 4f 0e b1 ab d4 59 7f 9a 1b 07 8e 3f 5b 5a 6b c7 \r\n"},
        {{a3, u"SHA3-256", u"", u"2"},
         "sha3-256:\r\n79 f3 8a de c5 c2 03 07 a9 8e f7 6e 83 24 af bf d4 6c fd 81 b2 2e 39 73 c6 5f a1 bd 9d e3 17 "
         "87 \r\n"},
        {{u"", u"SHAKE128", u"", u"1"},
         "shake128:\r\n7f 9c 2b a4 e8 8f 82 7d 61 60 45 50 76 05 85 3e d7 3b 80 93 f6 ef bc 88 eb 1a 6e ac fa 66 ef "
         "26 \r\n"},
        {{a3, u"SHAKE128", u"16", u""}, "shake128:\r\n13 1a b8 d2 b5 94 94 6b 9c 81 33 3f 9b b6 e0 ce \r\n"},
        {{u"", u"SHAKE256", u"", u""},
         "shake256:\r\n46 b9 dd 2b 0b a8 8d 13 23 3b 3f eb 74 3e eb 24 3f cd 52 ea 62 b8 1b 82 b5 0c 27 64 6e d5 76 "
         "2f d7 5d c4 dd d8 c0 f2 00 cb 05 01 9d 67 b5 92 f6 fc 82 1c 49 47 9a b4 86 40 29 2e ac b3 b7 c4 be \r\n"},
    };
    for (const auto& c : cases) {
        // Only the first 8 characters of the data go into the trace, as the long message is 400
        // hex digits.
        SCOPED_TRACE(u8(c.run.variant) + " " + u8(c.run.data).substr(0, 8));
        EXPECT_EQ(runSha3(c.run), c.text);
    }
    // A length typed for a fixed-size digest is not used.
    EXPECT_EQ(runSha3({u"abc", u"SHA3-224", u"5", u"1"}), std::string(cases[0].text));
}

// The listing is the state squeezing starts from: for SHAKE128 the first
// 21 lanes (its 168-byte rate) are its first 168 output bytes, little-endian.
TEST(Sha3Item, StateListingHoldsTheFirstOutputBlock)
{
    // Asking for 168 bytes makes the output exactly one full SHAKE128 block, enough to check each
    // lane that block is read from.
    const std::string text = runSha3({u"abc", u"SHAKE128", u"168", u"1"}, u"1");
    const Bytes out = opensslDigest(EVP_shake128(), {'a', 'b', 'c'}, 168);
    std::string expected =
        "shake128:\r\n" + spaced(out) + "\r\nshake128 state after absorbing (FIPS 202), lanes A[x,y]:\r\n";
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    // From here at is the read position in the listing and moves on by one line per lane.
    std::size_t at = expected.size();
    // Lanes are listed with x running fastest: i = 7 is A[2,1].
    for (int i = 0; i < 25; ++i) {
        const std::string head = "A[" + std::to_string(i % 5) + "," + std::to_string(i / 5) + "] = ";
        ASSERT_EQ(text.substr(at, head.size()), head);
        const std::string lane = text.substr(at + head.size(), 16);
        ASSERT_EQ(text.substr(at + head.size() + 16, 2), "\r\n");
        // The last 4 lanes are the capacity, which is not part of the output, so for those only
        // the label and the line layout can be checked.
        if (i < 21) {
            // Lane i comes from output bytes 8i to 8i + 7. They are reversed because a lane is
            // stored lowest byte first but printed as a number, highest digit first.
            Bytes le(out.begin() + 8 * i, out.begin() + 8 * i + 8);
            std::reverse(le.begin(), le.end());
            EXPECT_EQ(lane, hexOf(le)) << head;
        }
        // Each line is its label, 16 hex digits and a two-character line break, hence 18.
        at += head.size() + 18;
    }
    // Ending exactly at the end of the text shows that nothing follows the 25th lane.
    EXPECT_EQ(at, text.size());
}

// Random data as hex up to the 20000 bytes a box holds, Chinese text as its
// UTF-8 bytes, and SHAKE output lengths up to 20000, against OpenSSL.
TEST(Sha3Item, MatchesOpenSslOnRandomData)
{
    const struct {
        const char16_t* variant;
        const EVP_MD* md;
    } kinds[] = {{u"SHA3-224", EVP_sha3_224()}, {u"SHA3-256", EVP_sha3_256()}, {u"SHA3-384", EVP_sha3_384()},
                 {u"SHA3-512", EVP_sha3_512()}, {u"SHAKE128", EVP_shake128()}, {u"SHAKE256", EVP_shake256()}};
    // Raised before each use, so each pairing of length and variant has its own seed, and the
    // seeds are the same on each run.
    std::uint32_t seed = 202;
    // 136 is the rate of SHA3-256 and SHAKE256, and 168 that of SHAKE128. One byte short of the
    // rate, all the padding must fit in a single byte; at the rate itself, a whole extra block is
    // needed.
    for (const std::size_t n : {1u, 135u, 136u, 137u, 168u, 1000u, 20000u})
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::to_string(n) + " " + EVP_MD_get0_name(k.md));
            const Bytes data = randomBytes(n, ++seed);
            const bool shake = (EVP_MD_get_flags(k.md) & EVP_MD_FLAG_XOF) != 0;
            // The shorter SHAKE lengths run from 1 to 300: n = 168 asks for 169 bytes, one more
            // than a SHAKE128 block, so a second squeeze is needed. The longest input also asks
            // for the longest output.
            const std::size_t outBytes = shake ? (n == 20000 ? 20000 : n % 300 + 1) : EVP_MD_get_size(k.md);
            const std::string name = u8(k.variant);
            std::string header;
            // The header is the variant name in lower case, so "SHAKE128" becomes "shake128".
            for (const char c : name)
                header += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Fixed-size variants get an empty length field; for them the output size comes from
            // the digest.
            EXPECT_EQ(runSha3({typed(data), k.variant, shake ? u16(std::to_string(outBytes)) : u"", u"2"}),
                      header + ":\r\n" + spaced(opensslDigest(k.md, data, outBytes)) + "\r\n");
        }
    // The same bytes are given to OpenSSL directly and to the item as text, so the line break in
    // the middle must be hashed as it stands.
    const std::string chinese = "摘要或密钥计算\r\nSHA-3，FIPS 202";
    EXPECT_EQ(runSha3({u16(chinese), u"SHA3-256", u"", u"1"}),
              "sha3-256:\r\n" + spaced(opensslDigest(EVP_sha3_256(), Bytes(chinese.begin(), chinese.end()), 32)) +
                  "\r\n");
}

TEST(Sha3Item, RefusalLines)
{
    // SHAKE256 is the base because the length cases need a variant that uses InputC; a fixed-size
    // digest does not use the length typed there.
    const FieldText base[] = {{Field::InputA, u"616263"},
                              {Field::InputB, u"SHAKE256"},
                              {Field::InputC, u""},
                              {Field::InputE, u""},
                              {Field::InputG, u""}};
    // 10000 Chinese characters are 30000 bytes of UTF-8.
    const std::u16string longText(10000, u'摘');
    // Blanks count towards the position, so the 'x' in "61 6x" is character 5. Variant names must
    // match exactly, unlike the KDF items' digest names: "sha3-256" is refused.
    const RefusalCase cases[] = {
        {"data odd", calcSha3, {{Field::InputA, u"61626"}}, u"InputA 数据 data: whole bytes of hex, got 5 hex digits"},
        {"data not hex",
         calcSha3,
         {{Field::InputA, u"abc"}, {Field::InputG, u"2"}},
         u"InputA 数据 data: whole bytes of hex, got 3 hex digits"},
        {"data mistyped", calcSha3, {{Field::InputA, u"61 6x"}}, u"InputA 数据 data: hex, got 'x' (character 5)"},
        {"text too long",
         calcSha3,
         {{Field::InputA, longText}, {Field::InputG, u"1"}},
         u"InputA 数据 data: at most 20000 bytes of UTF-8, got 30000"},
        {"format 3",
         calcSha3,
         {{Field::InputG, u"3"}},
         u"InputG 数据格式 data format: 1 (UTF-8 text) or 2 (hex), got '3'"},
        {"variant lower case",
         calcSha3,
         {{Field::InputB, u"sha3-256"}},
         u"InputB 算法 variant: SHA3-224, SHA3-256, SHA3-384, SHA3-512, SHAKE128 or SHAKE256, got 'sha3-256'"},
        {"variant empty",
         calcSha3,
         {{Field::InputB, u""}},
         u"InputB 算法 variant: SHA3-224, SHA3-256, SHA3-384, SHA3-512, SHAKE128 or SHAKE256, got nothing"},
        {"length 0", calcSha3, {{Field::InputC, u"0"}}, u"InputC 输出长度 output length: 1 to 20000, got 0"},
        {"length 20001",
         calcSha3,
         {{Field::InputC, u"20001"}},
         u"InputC 输出长度 output length: 1 to 20000, got 20001"},
        {"length text",
         calcSha3,
         {{Field::InputC, u"3 2"}},
         u"InputC 输出长度 output length: 1 to 20000 (decimal or 0x hex), got '3 2'"},
        {"trace 2",
         calcSha3,
         {{Field::InputE, u"2"}},
         u"InputE 列出步骤 trace: empty (no trace) or 1 (list the steps), got '2'"},
    };
    expectRefusals(base, cases);
}

// RFC 7693, Appendix A and B: "abc" at the full lengths, the item's example.
TEST(Blake2Item, Rfc7693AppendixExamples)
{
    // The header gives the output size in bits, so 64 bytes appear as 512 and 32 bytes as 256.
    const struct {
        const char16_t* variant;
        const char* text;
    } cases[] = {
        {u"BLAKE2b", "blake2b-512:\r\nba 80 a5 3f 98 1c 4d 0d 6a 27 97 b6 9f 12 f6 e9 4c 21 2f 14 68 5a c4 b7 4b 12 bb "
                     "6f db ff a2 d1 7d 87 c5 39 2a ab 79 2d c2 52 d5 de 45 33 cc 95 18 d3 8a a8 db f1 92 5a b9 23 86 "
                     "ed d4 00 99 23 \r\n"},
        {u"BLAKE2s", "blake2s-256:\r\n50 8c 5e 8c 32 7c 14 e2 e1 a7 2b a3 4e eb 45 2f 37 45 8b 20 9e d6 3a 29 4d 99 "
                     "9b 4c 86 67 59 82 \r\n"},
    };
    for (const auto& c : cases) {
        Bench b;
        b.set(Field::Result, u"before\r\n");
        // Length and key are left unset, which selects the full length and no key.
        b.set(Field::InputA, kRfc7693AbcHex);
        b.set(Field::InputB, c.variant);
        ASSERT_EQ(calcBlake2(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), c.text);
    }
}

// Random data, lengths and keys against OpenSSL's digests (unkeyed, full
// length) and its BLAKE2 MACs (keyed, any length), up to the longest box.
TEST(Blake2Item, MatchesOpenSslOnRandomData)
{
    std::uint32_t seed = 7693;
    // The lengths lie on and around the 64-byte block of BLAKE2s and the 128-byte block of
    // BLAKE2b. A message that fills a block exactly must still have that block handled as the last
    // one.
    for (const std::size_t n : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u, 20000u}) {
        SCOPED_TRACE(n);
        const Bytes data = randomBytes(n, ++seed);
        // The unkeyed runs come first because they need the length and key fields empty; the keyed
        // runs below fill both and do not clear them.
        Bench b;
        b.set(Field::InputA, typed(data));
        b.set(Field::InputB, u"BLAKE2b");
        ASSERT_EQ(calcBlake2(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), "blake2b-512:\r\n" + spaced(opensslDigest(EVP_blake2b512(), data, 64)) + "\r\n");
        b.set(Field::InputB, u"BLAKE2s");
        ASSERT_EQ(calcBlake2(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), "blake2s-256:\r\n" + spaced(opensslDigest(EVP_blake2s256(), data, 32)) + "\r\n");

        // The remainders keep each length in its variant's range: n = 63 gives the largest, 64 and
        // 32, and n = 64 gives 1 for both.
        const std::size_t bOut = 1 + n % 64, sOut = 1 + n % 32;
        // Adding 1 keeps the keys from being empty, which would mean an unkeyed hash. Dividing by
        // 3 first makes the BLAKE2s key length vary apart from its output length: n = 63 gives a
        // 22-byte key with 32 bytes of output.
        const Bytes bKey = randomBytes(1 + n % 64, ++seed), sKey = randomBytes(1 + (n / 3) % 32, ++seed);
        b.set(Field::InputB, u"BLAKE2b");
        b.set(Field::InputC, u16(std::to_string(bOut)));
        b.set(Field::InputD, typed(bKey));
        ASSERT_EQ(calcBlake2(b.wb), Outcome::Ok);
        // The size in the header is in bits: n = 129 gives 2 bytes and the header "blake2b-16
        // keyed".
        EXPECT_EQ(u8(b.result()), "blake2b-" + std::to_string(8 * bOut) + " keyed:\r\n" +
                                      spaced(opensslBlake2Mac("BLAKE2BMAC", bKey, data, bOut)) + "\r\n");
        b.set(Field::InputB, u"BLAKE2s");
        // Length and key must both be replaced along with the variant. At n = 127 the BLAKE2b run
        // leaves 64 in each, more than the 32 BLAKE2s allows.
        b.set(Field::InputC, u16(std::to_string(sOut)));
        b.set(Field::InputD, typed(sKey));
        ASSERT_EQ(calcBlake2(b.wb), Outcome::Ok);
        EXPECT_EQ(u8(b.result()), "blake2s-" + std::to_string(8 * sOut) + " keyed:\r\n" +
                                      spaced(opensslBlake2Mac("BLAKE2SMAC", sKey, data, sOut)) + "\r\n");
    }
}

TEST(Blake2Item, RefusalLines)
{
    const FieldText base[] = {
        {Field::InputA, u"616263"}, {Field::InputB, u"BLAKE2s"}, {Field::InputC, u""}, {Field::InputD, u""}};
    // Each key is one byte over its variant's limit: 32 for BLAKE2s and 64 for BLAKE2b.
    const std::u16string key33 = typed(Bytes(33, 7)), key65 = typed(Bytes(65, 7));
    // The base variant is BLAKE2s, yet a length of 0 or "x" is answered with the general range 1
    // to 64. Only a number inside that range but too large for the variant, such as 33, gets the
    // line that names BLAKE2s. A bare "BLAKE2" is refused, with no default chosen.
    const RefusalCase cases[] = {
        {"data odd", calcBlake2, {{Field::InputA, u"616"}}, u"InputA 数据 data: whole bytes of hex, got 3 hex digits"},
        {"variant 2b",
         calcBlake2,
         {{Field::InputB, u"BLAKE2"}},
         u"InputB 算法 variant: BLAKE2b or BLAKE2s, got 'BLAKE2'"},
        {"variant empty", calcBlake2, {{Field::InputB, u""}}, u"InputB 算法 variant: BLAKE2b or BLAKE2s, got nothing"},
        {"length 0", calcBlake2, {{Field::InputC, u"0"}}, u"InputC 输出长度 output length: 1 to 64, got 0"},
        {"BLAKE2b length 65",
         calcBlake2,
         {{Field::InputB, u"BLAKE2b"}, {Field::InputC, u"65"}},
         u"InputC 输出长度 output length: 1 to 64, got 65"},
        {"BLAKE2s length 33",
         calcBlake2,
         {{Field::InputC, u"33"}},
         u"InputC 输出长度 output length: 1 to 32 for BLAKE2s, got 33"},
        {"length text",
         calcBlake2,
         {{Field::InputC, u"x"}},
         u"InputC 输出长度 output length: 1 to 64 (decimal or 0x hex), got 'x'"},
        {"BLAKE2s key 33",
         calcBlake2,
         {{Field::InputD, key33}},
         u"InputD 密钥 key: at most 32 bytes for BLAKE2s, got 33"},
        {"BLAKE2b key 65",
         calcBlake2,
         {{Field::InputB, u"BLAKE2b"}, {Field::InputD, key65}},
         u"InputD 密钥 key: at most 64 bytes, got 65"},
        {"key odd", calcBlake2, {{Field::InputD, u"123"}}, u"InputD 密钥 key: whole bytes of hex, got 3 hex digits"},
    };
    expectRefusals(base, cases);
}

}  // namespace
}  // namespace korvex::test
