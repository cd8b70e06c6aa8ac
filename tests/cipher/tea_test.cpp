// TEA family: published vectors (big-endian words), Block TEA against the
// published reference routine, the short last block, and the items' output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "algo/cipher/tea.h"
#include "items/cipher/tea_items.h"
#include "support/test_support.h"
#include "support/vector_file.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using test::Bench;
using test::bytesFromHex;
using test::hexOf;
using Bytes = std::vector<std::uint8_t>;

// Checks the TEA, XTEA, XXTEA and Block TEA functions, then the calculator items that print their
// results. The byte-level tests go through run() or runInPlace() and compare with vectors or with
// publishedBtea, which referenceBtea feeds with big-endian words. The item tests put hex text into
// a Bench, call the item and compare the Result text with expectedOutput(), which is built from
// those same functions. So the item tests prove the text and the wiring, and rely on the earlier
// tests for the cipher values.
struct TeaVector {
    std::string cipher;
    Bytes key, plain, ct;
};

std::vector<TeaVector> loadVectors()
{
    std::vector<TeaVector> out;
    for (const test::VectorRecord& r : test::readVectorFile("tea_vectors.txt"))
        out.push_back({r.at("cipher"), bytesFromHex(r.at("key")), bytesFromHex(r.at("plaintext")),
                       bytesFromHex(r.at("ciphertext"))});
    return out;
}

using EcbFunction = void (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, const std::uint8_t*);

// The output buffer is exactly as long as the input, also for a length that is not a multiple of
// 8, so a function that writes the full last block would overrun it.
Bytes run(EcbFunction fn, const Bytes& data, const Bytes& key)
{
    Bytes out(data.size());
    fn(data.data(), static_cast<std::int32_t>(data.size()), out.data(), key.data());
    return out;
}

// data is taken by value, so the caller's buffer keeps its contents and can be used again for the
// other direction.
Bytes runInPlace(void (*fn)(std::uint8_t*, std::int32_t, const std::uint8_t*), Bytes data, const Bytes& key)
{
    fn(data.data(), static_cast<std::int32_t>(data.size()), key.data());
    return data;
}

// Each call starts its own generator, so the same seed gives the same bytes, and a shorter result
// is the beginning of a longer one.
Bytes randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(gen());
    return b;
}

std::u16string hexText(const Bytes& b)
{
    return test::u16(hexOf(b));
}

// The corrected Block TEA routine as Wheeler and Needham published it
// ("Correction to xtea", 1998): n > 1 encodes n words, n < -1 decodes -n.
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)))
// MX reads the locals z, y, sum, p, e and k by name, so they must keep these names and hold the
// right values at each use. For n of 0, 1 or -1 neither branch runs and v stays as it is.
void publishedBtea(std::uint32_t* v, int n, const std::uint32_t k[4])
{
    const std::uint32_t DELTA = 0x9e3779b9;
    std::uint32_t y, z, sum;
    unsigned p, rounds, e;
    if (n > 1) {
        // Short messages get more rounds: 2 words give 6 + 26 = 32, 52 words give 7, and from 53
        // words on it is 6.
        rounds = 6 + 52 / n;
        sum = 0;
        // The words form a ring: the left neighbour of word 0 is the last word.
        z = v[n - 1];
        do {
            sum += DELTA;
            e = (sum >> 2) & 3;
            // The loop leaves p at n - 1, which the MX for the last word needs to pick its key
            // word.
            for (p = 0; p < static_cast<unsigned>(n - 1); p++) {
                y = v[p + 1];
                z = v[p] += MX;
            }
            // Word 0 has already been changed in this round, and the last word is mixed with that
            // new value.
            y = v[0];
            z = v[n - 1] += MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        // Decoding starts from the sum that encoding ended with. The product wraps modulo 2^32,
        // just as the repeated additions did.
        sum = rounds * DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            // Undoes the words from last to first, so each one sees the neighbours it was encoded
            // with. The loop ends with p = 0, as the MX for word 0 needs.
            for (p = n - 1; p > 0; p--) {
                z = v[p - 1];
                y = v[p] -= MX;
            }
            z = v[n - 1];
            y = v[0] -= MX;
            // Lowered only after the whole round, because encoding raised it before its round.
            sum -= DELTA;
        } while (--rounds);
    }
}
#undef MX

// The reference routine over big-endian words of a byte buffer.
Bytes referenceBtea(const Bytes& data, const Bytes& keyBytes, bool decode)
{
    auto load = [](const std::uint8_t* p) {
        // The casts come before the shifts so that a first byte of 0x80 or more does not shift
        // into the sign bit of an int.
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    };
    std::uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = load(keyBytes.data() + 4 * i);
    // Counts whole words only; the callers pass multiples of 4 bytes.
    const int n = static_cast<int>(data.size() / 4);
    std::vector<std::uint32_t> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = load(data.data() + 4 * i);
    // The sign of n selects the direction, so a single word would come back unchanged either way.
    publishedBtea(v.data(), decode ? -n : n, k);
    Bytes out(data.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<std::uint8_t>(v[i] >> (24 - 8 * j));
    return out;
}

TEST(Tea, PublishedVectors)
{
    const auto vectors = loadVectors();
    // A fixed count makes a shortened vector file fail instead of passing with fewer cases.
    ASSERT_EQ(vectors.size(), 78u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.cipher + " " + hexOf(v.key) + " " + hexOf(v.plain));
        // Every row not named XTEA is run as TEA.
        const bool x = v.cipher == "XTEA";
        EXPECT_EQ(hexOf(run(x ? xteaEncrypt : teaEncrypt, v.plain, v.key)), hexOf(v.ct));
        EXPECT_EQ(hexOf(run(x ? xteaDecrypt : teaDecrypt, v.ct, v.key)), hexOf(v.plain));
    }
}

TEST(Tea, BlockTeaMatchesThePublishedRoutine)
{
    const Bytes key = randomBytes(16, 5);
    // The lengths cover different round counts: 2, 3, 4 and 5 words take 32, 23, 19 and 16 rounds,
    // 52 words take 7, and 53 and 250 words take 6.
    for (std::size_t n : {8u, 12u, 16u, 20u, 52u * 4, 53u * 4, 1000u}) {
        SCOPED_TRACE(n);
        const Bytes data = randomBytes(n, static_cast<std::uint32_t>(n));
        const Bytes enc = runInPlace(bteaEncrypt, data, key);
        EXPECT_EQ(hexOf(enc), hexOf(referenceBtea(data, key, false)));
        // Decodes data that was never encoded, which compares the decoder with the reference by
        // itself; the next line adds the round trip.
        EXPECT_EQ(hexOf(runInPlace(bteaDecrypt, data, key)), hexOf(referenceBtea(data, key, true)));
        EXPECT_EQ(hexOf(runInPlace(bteaDecrypt, enc, key)), hexOf(data));
    }
}

TEST(Tea, XxteaIsTwoWordBlockTeaPerBlock)
{
    const Bytes key = randomBytes(16, 11);
    const Bytes data = randomBytes(24, 12);
    const Bytes enc = run(xxteaEncrypt, data, key);
    // Each 8-byte block must match the reference run on that block alone, so nothing is chained
    // from one block to the next.
    for (std::size_t i = 0; i < data.size(); i += 8) {
        const Bytes block(data.begin() + i, data.begin() + i + 8);
        EXPECT_EQ(hexOf(Bytes(enc.begin() + i, enc.begin() + i + 8)), hexOf(referenceBtea(block, key, false)));
    }
    EXPECT_EQ(hexOf(run(xxteaDecrypt, enc, key)), hexOf(data));
}

TEST(Tea, KeyAndDataWordsAreBigEndian)
{
    // Key bytes 00 01 02 03 ... form k[0] = 0x00010203 and data bytes
    // 00 00 00 01 the word 1: the reference routine on explicit words agrees.
    const Bytes key = bytesFromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes data = bytesFromHex("0000000100000002");
    std::uint32_t v[2] = {1, 2};
    const std::uint32_t k[4] = {0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f};
    publishedBtea(v, 2, k);
    // Room for 16 hex digits and the closing zero.
    char expected[17];
    std::snprintf(expected, sizeof expected, "%08x%08x", v[0], v[1]);
    EXPECT_EQ(hexOf(run(xxteaEncrypt, data, key)), expected);
}

// A length of 4 mod 8: the last block is completed with zero bytes; nothing
// beyond the given length is read or written (the buffers are exactly n
// bytes, so the sanitizer build would see any overrun).
struct EcbPair {
    const char* name;
    EcbFunction encrypt;
    EcbFunction decrypt;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const EcbPair& c, std::ostream* os)
{
    *os << c.name;
}

// Adds nothing to the base class; it only ties the tests to their parameter type.
class TeaShortLastBlock : public ::testing::TestWithParam<EcbPair> {};

TEST_P(TeaShortLastBlock, MissingBytesAreZero)
{
    const auto& c = GetParam();
    const Bytes key = randomBytes(16, 21);
    // All three are 4 mod 8, so adding 4 bytes below always completes the last block.
    for (std::size_t n : {4u, 12u, 20u}) {
        SCOPED_TRACE(n);
        const Bytes data = randomBytes(n, 22);
        Bytes padded = data;
        padded.resize(n + 4, 0);
        // Both directions follow the same rule. Because the last 4 bytes of the completed block
        // are cut off, a short ciphertext does not hold enough to recover its last block.
        for (auto fn : {c.encrypt, c.decrypt}) {
            const Bytes full = run(fn, padded, key);
            EXPECT_EQ(hexOf(run(fn, data, key)), hexOf(Bytes(full.begin(), full.begin() + n)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, TeaShortLastBlock,
                         ::testing::Values(EcbPair{"TEA", teaEncrypt, teaDecrypt},
                                           EcbPair{"XTEA", xteaEncrypt, xteaDecrypt},
                                           EcbPair{"XXTEA", xxteaEncrypt, xxteaDecrypt}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- items ---------------------------------------------------------------------

struct ItemCase {
    const char* name;
    ItemFunction calc;
    const char* prefix;   // of the headers
    EcbFunction encrypt;  // null for BTEA
    EcbFunction decrypt;
};

// BTEA has null functions because its routines work in place on the whole buffer and do not fit
// EcbFunction; the tests take the null as the sign to call runInPlace().
const ItemCase kItems[] = {
    {"TEA", calcTea, "tea", teaEncrypt, teaDecrypt},
    {"BTEA", calcBtea, "btea", nullptr, nullptr},
    {"XTEA", calcXtea, "xtea", xteaEncrypt, xteaDecrypt},
    {"XXTEA", calcXxtea, "xxtea", xxteaEncrypt, xxteaDecrypt},
};

// Both sections are computed from the same input: the second is the input decrypted, not the first
// section turned back. The spellings "encript" and "decript" are part of the expected text and
// must match the items exactly.
std::string expectedOutput(const ItemCase& c, const Bytes& data, const Bytes& key)
{
    Bytes enc, dec;
    if (c.encrypt) {
        enc = run(c.encrypt, data, key);
        dec = run(c.decrypt, data, key);
    } else {
        enc = runInPlace(bteaEncrypt, data, key);
        dec = runInPlace(bteaDecrypt, data, key);
    }
    return std::string(c.prefix) + " encript result:\r\n" + test::u8(hexRun(enc)) + "\r\n" + c.prefix +
           " decript result:\r\n" + test::u8(hexRun(dec)) + "\r\n";
}

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.name;
}

class TeaItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(TeaItem, ShowsBothSectionsAndPastingBackGivesThePlaintext)
{
    const auto& c = GetParam();
    const Bytes key = randomBytes(16, 31);
    for (std::size_t n : {8u, 16u, 40u}) {
        SCOPED_TRACE(n);
        const Bytes data = randomBytes(n, 32);
        Bench b;
        // The full comparison below leaves no place for this old text, so a successful run has to
        // replace it; the failure cases expect the opposite.
        b.set(Field::Result, u"old\r\n");
        b.set(Field::InputA, hexText(data));
        b.set(Field::InputB, hexText(key));
        c.calc(b.wb);
        EXPECT_EQ(test::u8(b.result()), expectedOutput(c, data, key));

        const Bytes enc = c.encrypt ? run(c.encrypt, data, key) : runInPlace(bteaEncrypt, data, key);
        // Only InputA changes; the key from the first run is still in InputB.
        b.set(Field::InputA, hexText(enc));
        c.calc(b.wb);
        // Looks for the decrypt section alone, since the encrypt section now shows the ciphertext
        // encrypted a second time.
        EXPECT_NE(b.result().find(test::u16(std::string(c.prefix) + " decript result:\r\n") + hexRun(data) + u"\r\n"),
                  std::u16string::npos);
    }
}

TEST_P(TeaItem, LengthFourModEightIsAcceptedAndShowsNBytes)
{
    const auto& c = GetParam();
    const Bytes key = randomBytes(16, 41);
    const Bytes data = randomBytes(12, 42);
    Bench b;
    b.set(Field::InputA, hexText(data));
    b.set(Field::InputB, hexText(key));
    c.calc(b.wb);
    EXPECT_EQ(test::u8(b.result()), expectedOutput(c, data, key));
    // BTEA is left out because 12 bytes are three whole words to it, with nothing to fill up.
    if (c.encrypt) {  // the zero-completed block, cut to 12 bytes
        Bytes padded = data;
        padded.resize(16, 0);
        const Bytes full = run(c.encrypt, padded, key);
        const std::string section =
            std::string(c.prefix) + " encript result:\r\n" + test::u8(hexRun(full.data(), 12)) + "\r\n";
        // Compares just the start of the result, up to the end of the encrypt section.
        EXPECT_EQ(test::u8(b.result()).substr(0, section.size()), section);
    }
}

TEST_P(TeaItem, Failures)
{
    const auto& c = GetParam();
    // 6 bytes is not a multiple of 4, an odd digit count gives two messages, and the keys are 15,
    // 17 and 0 bytes long. The 4-byte InputA in the key cases has an accepted length, so only the
    // key is reported.
    const struct {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"", "000102030405060708090A0B0C0D0E0F", "InputA len err\r\n"},
        {"A1A2A3A4A5A6", "000102030405060708090A0B0C0D0E0F", "InputA len err\r\n"},
        {"A1A2A3A", "000102030405060708090A0B0C0D0E0F", "mod 2 not zero\r\nInputA len err\r\n"},
        {"A1A2A3A4", "000102030405060708090A0B0C0D0E", "InputB key len err\r\n"},
        {"A1A2A3A4", "000102030405060708090A0B0C0D0E0F10", "InputB key len err\r\n"},
        {"A1A2A3A4", "", "InputB key len err\r\n"},
    };
    for (const auto& f : cases) {
        SCOPED_TRACE(std::string(f.a) + " / " + f.b);
        Bench b;
        // On failure the earlier text must stay, with the message added after it.
        b.set(Field::Result, u"before\r\n");
        b.set(Field::InputA, test::u16(f.a));
        b.set(Field::InputB, test::u16(f.b));
        c.calc(b.wb);
        EXPECT_EQ(test::u8(b.result()), std::string("before\r\n") + f.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Items, TeaItem, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TeaItems, PublishedVectorThroughTheItems)
{
    Bench b;
    b.set(Field::InputA, u"0000000000000000");
    b.set(Field::InputB, u"00000000000000000000000000000000");
    calcTea(b.wb);
    // 47 characters are the 21 of the header line, 8 times 3 for the bytes with their spaces, and
    // the line end; the longer xtea header makes it 48.
    EXPECT_EQ(test::u8(b.result()).substr(0, 47), "tea encript result:\r\n41 ea 3a 0a 94 ba a9 40 \r\n");
    calcXtea(b.wb);
    EXPECT_EQ(test::u8(b.result()).substr(0, 48), "xtea encript result:\r\nde e9 d4 d8 f7 13 1e d9 \r\n");
}

// With 8 bytes both ciphers do one two-word run of 32 rounds. With 16 bytes BTEA mixes all four
// words in 19 rounds, while XXTEA runs two separate blocks.
TEST(TeaItems, EightByteBteaEqualsXxteaSixteenDoesNot)
{
    auto output = [](ItemFunction calc, const char* a) {
        Bench b;
        b.set(Field::InputA, test::u16(a));
        b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
        calc(b.wb);
        return test::u8(b.result());
    };
    auto asXxtea = [](std::string text) {  // the BTEA text under XXTEA's headers
        // The loop ends because the replacement does not itself contain "btea ". With equal
        // headers, a difference can only come from the bytes.
        for (std::size_t pos; (pos = text.find("btea ")) != std::string::npos;)
            text.replace(pos, 5, "xxtea ");
        return text;
    };
    const char* eight = "A1A2A3A4A5A6A7A8";
    const char* sixteen = "A1A2A3A4A5A6A7A8A1A2A3A4A5A6A7A8";
    EXPECT_EQ(asXxtea(output(calcBtea, eight)), output(calcXxtea, eight));
    EXPECT_NE(asXxtea(output(calcBtea, sixteen)), output(calcXxtea, sixteen));
}

TEST(TeaItems, FourByteBteaRunsOnTheSingleWordAndDoesNotRoundTrip)
{
    const Bytes key = bytesFromHex("000102030405060708090A0B0C0D0E0F");
    const Bytes data = bytesFromHex("A1A2A3A4");
    const Bytes enc = runInPlace(bteaEncrypt, data, key);
    // 58 cycles, the one word its own neighbour on both sides.
    const std::uint32_t k[4] = {0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f};
    std::uint32_t v = 0xA1A2A3A4, sum = 0;
    // 58 is 6 + 52 / 1. The published routine does nothing for one word, so the expected value is
    // worked out here instead of through referenceBtea.
    for (int cycle = 0; cycle < 58; ++cycle) {
        sum += 0x9E3779B9;
        // y and z both take the word before it changes, and with p = 0 the key index is just e.
        const std::uint32_t e = (sum >> 2) & 3, y = v, z = v;
        v += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[e] ^ z));
    }
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08x", v);
    EXPECT_EQ(hexOf(enc), expected);
    // The mixing term depends on the word it changes, so decoding computes it from a different
    // value and the subtraction does not cancel the addition.
    EXPECT_NE(hexOf(runInPlace(bteaDecrypt, enc, key)), hexOf(data));

    Bench b;
    b.set(Field::InputA, u"A1A2A3A4");
    b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
    calcBtea(b.wb);
    // The second section is the original data decrypted, as in the other item tests, not enc
    // decrypted.
    EXPECT_EQ(b.result(), resultSection(u"btea encript result:\r\n", enc.data(), 4) +
                              resultSection(u"btea decript result:\r\n", runInPlace(bteaDecrypt, data, key).data(), 4));
}

}  // namespace
}  // namespace korvex
