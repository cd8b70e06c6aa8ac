// SM3 (GB/T 32905) and its key derivation: published vectors, the streaming
// form against the one-shot form, OpenSSL's SM3 as an independent reference,
// and the item "SM3".
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "algo/digest/sm3.h"
#include "items/digest/digest_items.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::bytesFromHex;
using test::hexOf;
using test::ResultEvents;
using Bytes = std::vector<std::uint8_t>;

// Tests SM3 at three levels: the digest, the key derivation built on it, and the calculator item
// that reads hex from a field and prints the digest. Expected values come from vector files or
// from OpenSSL, and the derivation is also rebuilt from plain digests. Streaming use is start, any
// number of feeds, then finish, where a feed takes either a single byte or a pointer and a length.
// The item tests check the text left in Result and, with a logging host, the order in which it
// gets there.
std::string sm3Hex(const Bytes& m)
{
    std::uint8_t d[kSm3DigestSize];
    sm3Digest(m.data(), static_cast<std::int32_t>(m.size()), d);
    return hexOf(d, sizeof d);
}

std::string opensslSm3Hex(const Bytes& m)
{
    return test::opensslDigestHex("SM3", m);
}

TEST(Sm3, PublishedExamples)
{
    const auto records = test::readVectorFile("sm3_gbt32905.txt");
    // Pins the number of records, so a shortened vector file fails instead of passing with fewer
    // comparisons.
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        SCOPED_TRACE(r.at("name"));
        EXPECT_EQ(sm3Hex(bytesFromHex(r.at("message"))), r.at("digest"));
    }
}

TEST(Sm3, StreamingByteByByteMatchesOneShot)
{
    const auto records = test::readVectorFile("sm3_gbt32905.txt");
    for (const auto& r : records) {
        const Bytes m = bytesFromHex(r.at("message"));
        Sm3State s;
        sm3Start(s);
        for (std::uint8_t b : m)
            sm3Feed(s, b);
        std::uint8_t d[kSm3DigestSize];
        sm3Finish(s, d);
        EXPECT_EQ(hexOf(d, sizeof d), r.at("digest")) << r.at("name");
    }
}

// Lengths around the padding boundary (55 fits one block, 56 needs two) and
// around whole blocks, cut into pieces of every awkward size.
TEST(Sm3, MatchesOpenSslAcrossLengthsAndSplits)
{
    std::mt19937 rng(32905);
    // 119 and 120 repeat the padding boundary one block later: 119 bytes plus the marker byte and
    // the 8-byte length make exactly 128, while 120 needs a third block.
    for (std::size_t len :
         {0u, 1u, 2u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u, 4095u, 20000u}) {
        Bytes m(len);
        for (auto& b : m)
            b = static_cast<std::uint8_t>(rng());
        const std::string expected = opensslSm3Hex(m);
        EXPECT_EQ(sm3Hex(m), expected) << "length " << len;

        // Pieces of 1, 3, 63 and 65 drift across the 64-byte block border, 64 stays on it, and 200
        // covers several blocks and leaves a remainder. At length 0 no feed happens at all and the
        // finish follows the start directly.
        for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 200u}) {
            Sm3State s;
            sm3Start(s);
            for (std::size_t off = 0; off < len; off += piece)
                sm3Feed(s, m.data() + off, std::min(piece, len - off));
            std::uint8_t d[kSm3DigestSize];
            sm3Finish(s, d);
            EXPECT_EQ(hexOf(d, sizeof d), expected) << "length " << len << " piece " << piece;
        }
    }
}

// KDF as GB/T 32918.4 defines it, built here from sm3Digest over z || ct.
Bytes referenceKdf(const Bytes& z, std::size_t klen)
{
    Bytes out;
    // The counter starts at 1 and the loop ends once enough bytes exist, so klen 0 hashes nothing.
    // For klen 33 two digests are made and the second gives one byte.
    for (std::uint32_t ct = 1; out.size() < klen; ++ct) {
        Bytes in = z;
        // The counter is appended as four bytes, most significant first, whatever the byte order
        // of the machine.
        in.insert(in.end(), {std::uint8_t(ct >> 24), std::uint8_t(ct >> 16), std::uint8_t(ct >> 8), std::uint8_t(ct)});
        std::uint8_t d[kSm3DigestSize];
        sm3Digest(in.data(), static_cast<std::int32_t>(in.size()), d);
        out.insert(out.end(), d, d + std::min<std::size_t>(kSm3DigestSize, klen - out.size()));
    }
    return out;
}

TEST(Sm3DeriveKey, MatchesDerivationFromDigest)
{
    Bytes z(kSm3KdfInputSize);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // 65535 is the most the 16-bit length can carry. It takes 2048 blocks, 2047 whole ones for
    // 65504 bytes and then 31 bytes of the last.
    for (std::size_t klen : {1u, 16u, 31u, 32u, 33u, 64u, 65u, 100u, 19904u, 65535u}) {
        // Four extra bytes hold a marker, so a derivation that writes whole blocks past klen is
        // caught.
        Bytes out(klen + 4, 0xee);
        sm3DeriveKey(z.data(), static_cast<std::uint16_t>(klen), out.data());
        EXPECT_EQ(hexOf(out.data(), klen), hexOf(referenceKdf(z, klen))) << "klen " << klen;
        // Nothing beyond klen is touched.
        EXPECT_EQ(hexOf(out.data() + klen, 4), "eeeeeeee") << "klen " << klen;
    }
}

TEST(Sm3DeriveKey, BlockStructure)
{
    Bytes z(kSm3KdfInputSize, 0x5a);
    // The first two blocks are computed by hand as digests of z followed by counter 1 and counter
    // 2. They have to match the output when it ends on a block, one byte after it and in the
    // middle of it.
    Bytes zCt1 = z, zCt2 = z;
    zCt1.insert(zCt1.end(), {0, 0, 0, 1});
    zCt2.insert(zCt2.end(), {0, 0, 0, 2});
    const std::string d1 = opensslSm3Hex(zCt1), d2 = opensslSm3Hex(zCt2);

    Bytes out(33);
    sm3DeriveKey(z.data(), 32, out.data());
    EXPECT_EQ(hexOf(out.data(), 32), d1);
    sm3DeriveKey(z.data(), 33, out.data());
    // Two hex digits are one byte: the 33rd output byte is the first byte of the second block.
    EXPECT_EQ(hexOf(out.data(), 33), d1 + d2.substr(0, 2));
    sm3DeriveKey(z.data(), 16, out.data());
    EXPECT_EQ(hexOf(out.data(), 16), d1.substr(0, 32));
}

TEST(Sm3DeriveKey, ZeroLengthWritesNothing)
{
    Bytes z(kSm3KdfInputSize, 1);
    std::uint8_t out[4] = {9, 9, 9, 9};
    sm3DeriveKey(z.data(), 0, out);
    EXPECT_EQ(hexOf(out, 4), "09090909");
}

// The counter carries across bytes: block 256 uses ct = 00 00 01 00.
TEST(Sm3DeriveKey, CounterCarries)
{
    Bytes z(kSm3KdfInputSize, 0xa5);
    // 257 blocks, or 8224 bytes, which still fits the 16-bit length. Block 256 begins at offset
    // 255 * 32 = 8160, and one more block follows it.
    Bytes out(256 * 32 + 32);
    sm3DeriveKey(z.data(), static_cast<std::uint16_t>(out.size()), out.data());
    Bytes in = z;
    in.insert(in.end(), {0, 0, 1, 0});
    EXPECT_EQ(hexOf(out.data() + 255 * 32, 32), opensslSm3Hex(in));
}

// GB/T 32918.4's worked encryption: the key stream recovered from the
// published C1/C2 with OpenSSL's curve arithmetic on the example curve.
TEST(Sm3DeriveKey, Gbt32918EncryptionExample)
{
    const auto v = test::readVectorRecord("sm3_kdf_gbt32918_4.txt");
    // BN_hex2bn allocates the number because it is handed a null pointer. The caller owns the
    // result, and the loop at the end of the test frees all eight.
    auto bn = [&](const char* name) {
        BIGNUM* x = nullptr;
        EXPECT_GT(BN_hex2bn(&x, v.at(name).c_str()), 0) << name;
        return x;
    };
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM *p = bn("p"), *a = bn("a"), *b = bn("b"), *n = bn("n"), *gx = bn("Gx"), *gy = bn("Gy");
    BIGNUM *dB = bn("dB"), *k = bn("k");
    EC_GROUP* group = EC_GROUP_new_curve_GFp(p, a, b, ctx);
    ASSERT_NE(group, nullptr);
    EC_POINT* g = EC_POINT_new(group);
    ASSERT_EQ(EC_POINT_set_affine_coordinates(group, g, gx, gy, ctx), 1);
    // The generator must be set before the multiplications below, since two of them use it
    // implicitly. The cofactor is one.
    ASSERT_EQ(EC_GROUP_set_generator(group, g, n, BN_value_one()), 1);

    EC_POINT* pb = EC_POINT_new(group);
    EC_POINT* c1 = EC_POINT_new(group);
    EC_POINT* s = EC_POINT_new(group);
    // EC_POINT_mul computes scalar * G + point * scalar, with null for an absent part. So pb = dB
    // * G is the recipient's public key, c1 = k * G, and s = k * pb is the shared point.
    ASSERT_EQ(EC_POINT_mul(group, pb, dB, nullptr, nullptr, ctx), 1);
    ASSERT_EQ(EC_POINT_mul(group, c1, k, nullptr, nullptr, ctx), 1);
    ASSERT_EQ(EC_POINT_mul(group, s, nullptr, pb, k, ctx), 1);

    auto affine = [&](const EC_POINT* pt) {
        BIGNUM *x = BN_new(), *y = BN_new();
        EXPECT_EQ(EC_POINT_get_affine_coordinates(group, pt, x, y, ctx), 1);
        Bytes out(64);
        // The padded form keeps leading zeros. Without it a coordinate with a zero top byte would
        // come out shorter and shift everything after it in the 64-byte string.
        BN_bn2binpad(x, out.data(), 32);
        BN_bn2binpad(y, out.data() + 32, 32);
        BN_free(x);
        BN_free(y);
        return out;
    };
    // C1 = [k]G confirms the curve set-up before the KDF is judged.
    EXPECT_EQ(hexOf(affine(c1)), v.at("C1"));
    const Bytes x2y2 = affine(s);
    const Bytes m = bytesFromHex(v.at("M"));

    // The key stream is as long as the message, and the ciphertext is the XOR of the two.
    Bytes t(m.size());
    sm3DeriveKey(x2y2.data(), static_cast<std::uint16_t>(t.size()), t.data());
    Bytes c2(m.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        c2[i] = m[i] ^ t[i];
    EXPECT_EQ(hexOf(c2), v.at("C2"));

    // C3 = SM3(x2 || M || y2), fed in three pieces without joining them.
    Sm3State st;
    sm3Start(st);
    sm3Feed(st, x2y2.data(), 32);
    // The message goes in through the single-byte feed between two 32-byte feeds, so both forms
    // have to share one buffer position.
    for (std::uint8_t byte : m)
        sm3Feed(st, byte);
    sm3Feed(st, x2y2.data() + 32, 32);
    std::uint8_t c3[kSm3DigestSize];
    sm3Finish(st, c3);
    EXPECT_EQ(hexOf(c3, sizeof c3), v.at("C3"));

    EC_POINT_free(s);
    EC_POINT_free(c1);
    EC_POINT_free(pb);
    EC_POINT_free(g);
    EC_GROUP_free(group);
    for (BIGNUM* x : {p, a, b, n, gx, gy, dB, k})
        BN_free(x);
    BN_CTX_free(ctx);
}

// ---- the item ------------------------------------------------------------

std::u16string expectedLine(const Bytes& m)
{
    // Each byte is printed as two digits and a space, the last one included, then a line end:
    // "66c7" becomes "66 c7 " and CR LF.
    std::u16string line;
    const std::string hex = opensslSm3Hex(m);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        line += char16_t(hex[i]);
        line += char16_t(hex[i + 1]);
        line += u' ';
    }
    return line + u"\r\n";
}

TEST(Sm3Item, DigestAloneInResult)
{
    const std::u16string expected = expectedLine({0x61, 0x62, 0x63, 0x64});
    // Spaces and line ends between, before and after the digits are ignored, so all four spellings
    // mean the same four bytes.
    for (std::u16string input : {u"61626364", u"61 62 63 64", u"  61 62\r\n63 64 ", u"61626364\r\n"}) {
        test::Bench b;
        b.set(Field::Result, u"guidance\r\n");
        b.set(Field::InputA, input);
        calcSm3(b.wb);
        EXPECT_EQ(b.result(), expected) << test::u8(input);
    }
}

// The order of what reaches Result: the "MsgLen" line is sent, then Result is
// emptied directly, then the digest line is sent.
TEST(Sm3Item, MsgLenLineIsSentThenEmptiedWithResult)
{
    ResultEvents log;
    Workbench wb;
    wb.setField(Field::Result, u"guidance\r\n");
    wb.setField(Field::InputA, u"61 62 63 64");
    // The host is attached after the fields are filled, so the log starts with what the
    // calculation itself sends.
    wb.setHost(&log);
    calcSm3(wb);
    const std::vector<std::u16string> expected = {u"MsgLen = 4\r\n", u"<Result emptied>",
                                                  expectedLine({0x61, 0x62, 0x63, 0x64})};
    EXPECT_EQ(log.events, expected);

    // A refused message sends its one line and empties nothing.
    wb.setField(Field::InputA, u"616263");
    // Drops the events of the first run and of changing the input, leaving the refusal alone to be
    // compared.
    log.events.clear();
    calcSm3(wb);
    EXPECT_EQ(log.events, std::vector<std::u16string>{u"bMsg len err\r\n"});
}

TEST(Sm3Item, RefusesEmptyOddAndMalformed)
{
    // A refusal keeps what Result already held and adds its lines after it. An odd digit count
    // gives two lines, the parser's own and then the length error.
    struct Case {
        std::u16string input;
        std::u16string appended;
    };
    const Case cases[] = {
        {u"", u"bMsg len err\r\n"},
        {u"   ", u"bMsg len err\r\n"},
        {u"616263", u"bMsg len err\r\n"},                   // three bytes: odd byte count
        {u"61626", u"mod 2 not zero\r\nbMsg len err\r\n"},  // odd digit count
    };
    for (const Case& c : cases) {
        test::Bench b;
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, c.input);
        calcSm3(b.wb);
        EXPECT_EQ(b.result(), u"before\r\n" + c.appended) << test::u8(c.input);
    }
}

TEST(Sm3Item, CapacityIs20000Bytes)
{
    Bytes m(20000);
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<std::uint8_t>(i);
    std::u16string hex;
    for (std::uint8_t byte : m) {
        const char* digits = "0123456789abcdef";
        hex += char16_t(digits[byte >> 4]);
        hex += char16_t(digits[byte & 15]);
    }
    test::Bench b;
    b.set(Field::InputA, hex);
    calcSm3(b.wb);
    EXPECT_EQ(b.result(), expectedLine(m));

    test::Bench over;
    // Two more bytes, not one: 20002 is still even, so the refusal comes from the capacity and not
    // from the rule against odd byte counts.
    over.set(Field::InputA, hex + u"0000");
    calcSm3(over.wb);
    EXPECT_EQ(over.result(), u"maxLen not enough\r\nbMsg len err\r\n");
}

}  // namespace
}  // namespace korvex
