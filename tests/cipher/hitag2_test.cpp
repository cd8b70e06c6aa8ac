// Hitag2: the reference test vector through the 64-bit item, the byte form
// agreeing with it on reordered inputs, and the items' messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "algo/cipher/hitag2.h"
#include "items/cipher/hitag2_items.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::Bench;
using test::bytesFromHex;
using test::hexOf;
using Bytes = std::vector<std::uint8_t>;

// Puts a space after each byte, the last one included, which is how the items print: "d723"
// becomes "d7 23 ". Comparing i + 1 with the size avoids size() - 1, which would wrap round on an
// empty string.
std::string spaced(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += hex.substr(i, 2) + " ";
    return out;
}

// A new Bench for each call means the returned text is this run's output alone.
std::string runItem(ItemFunction calc, const std::string& a, const std::string& b, const std::string& c)
{
    Bench bench;
    bench.set(Field::InputA, test::u16(a));
    bench.set(Field::InputB, test::u16(b));
    bench.set(Field::InputC, test::u16(c));
    calc(bench.wb);
    return test::u8(bench.result());
}

// "Hitag2" inputs reordered for "Hitag2_": ID and random number reversed, the
// key K0..K5 as K3 K2 K1 K0 K5 K4.
struct Reordered {
    std::string random, id, key;
};

Reordered reorder(const Bytes& random, const Bytes& id, const Bytes& key)
{
    const Bytes r{random[3], random[2], random[1], random[0]};
    const Bytes i{id[3], id[2], id[1], id[0]};
    // Key 4D 49 4B 52 4F 4E becomes 52 4B 49 4D 4E 4F, which is the bit-string key 4F 4E 4D 49 4B
    // 52 read backwards. The indexes aren't checked, so key must hold six bytes.
    const Bytes k{key[3], key[2], key[1], key[0], key[5], key[4]};
    return {hexOf(r), hexOf(i), hexOf(k)};
}

TEST(Hitag2, ReferenceVectorThroughTheSixtyFourBitItem)
{
    const auto records = test::readVectorFile("hitag2_vectors.txt");
    for (const test::VectorRecord& r : records)
        EXPECT_EQ(runItem(calcHitag2Ref, r.at("iv"), r.at("id"), r.at("key")), spaced(r.at("keystream")) + "\r\n");
    EXPECT_EQ(records.size(), 1u);
}

TEST(Hitag2, ReferenceVectorAsBitStrings)
{
    // The same vector with the inputs given as bit strings, first byte's most
    // significant bit first.
    const Bytes key = bytesFromHex("4F4E4D494B52"), serial = bytesFromHex("49435769"), iv = bytesFromHex("656E4572");
    std::uint64_t x = hitag2Init(hitag2Bits(key.data(), {0, 1, 2, 3, 4, 5}),
                                 static_cast<std::uint32_t>(hitag2Bits(serial.data(), {0, 1, 2, 3})),
                                 static_cast<std::uint32_t>(hitag2Bits(iv.data(), {0, 1, 2, 3})));
    Bytes stream(16, 0);
    // Keystream bit i lands in byte i / 8 counted from the top bit: bit 0 is 0x80 of byte 0, bit 9
    // is 0x40 of byte 1. The loop draws 128 bits, enough for the 16 bytes compared.
    for (int i = 0; i < 128; ++i)
        stream[i / 8] = static_cast<std::uint8_t>(stream[i / 8] | hitag2Step(x) << (7 - i % 8));
    EXPECT_EQ(hexOf(stream), "d7237fce8cd037a95749c1e648008ab6");
}

TEST(Hitag2, ByteFormGivesTheSameKeystreamAsTheWordForm)
{
    std::mt19937 gen(2024);
    for (int round = 0; round < 200; ++round) {
        Bytes id(4), key(6), random(4);
        for (auto* v : {&id, &key, &random})
            for (auto& b : *v)
                b = static_cast<std::uint8_t>(gen());
        Hitag2Register r;
        hitag2ByteInit(r, id.data(), key.data(), random.data());
        // The byte form takes its key with K2 to K5 first and K0, K1 last, so the word form has to
        // start at bytes 4 and 5 to load the same key.
        std::uint64_t x = hitag2Init(hitag2Bits(key.data(), {4, 5, 0, 1, 2, 3}),
                                     static_cast<std::uint32_t>(hitag2Bits(id.data(), {0, 1, 2, 3})),
                                     static_cast<std::uint32_t>(hitag2Bits(random.data(), {0, 1, 2, 3})));
        // Both registers advance one bit per pass, so the first bit that differs stops the test.
        // 256 bits go well past the 32 that calcHitag2 prints.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(hitag2ByteStep(r), hitag2Step(x)) << "round " << round << " bit " << i;
    }
}

struct AgreeCase {
    const char* random;
    const char* id;
    const char* key;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const AgreeCase& c, std::ostream* os)
{
    *os << "random " << c.random << ", id " << c.id;
}

class Hitag2Agree : public ::testing::TestWithParam<AgreeCase> {};

TEST_P(Hitag2Agree, ItemsAgreeOnReorderedInputs)
{
    const auto& c = GetParam();
    const Bytes random = bytesFromHex(c.random), id = bytesFromHex(c.id), key = bytesFromHex(c.key);
    const std::string byteForm = runItem(calcHitag2, c.random, c.id, c.key);
    // Four bytes at three characters each plus the line end make 14, so the line end starts at
    // index 12; the word form prints 16 bytes, hence 50 and 48 below.
    ASSERT_EQ(byteForm.size(), 4u * 3 + 2);
    EXPECT_EQ(byteForm.substr(12), "\r\n");

    const Reordered re = reorder(random, id, key);
    const std::string wordForm = runItem(calcHitag2Ref, re.random, re.id, re.key);
    ASSERT_EQ(wordForm.size(), 16u * 3 + 2);
    EXPECT_EQ(wordForm.substr(48), "\r\n");
    EXPECT_EQ(byteForm.substr(0, 12), wordForm.substr(0, 12));
}

// The all-zero and all-FF cases read the same after reordering, so there both items get identical
// text.
INSTANTIATE_TEST_SUITE_P(Inputs, Hitag2Agree,
                         ::testing::Values(AgreeCase{"C3E8015A", "2BA43E7E",
                                                     "93A6E2F0C47D"},  // the item's example values
                                           AgreeCase{"0AD7B94E", "69574349", "E6C13B8F5024"},
                                           AgreeCase{"656E4572", "49435769", "4D494B524F4E"},  // the reference vector
                                           AgreeCase{"00000000", "00000000", "000000000000"},
                                           AgreeCase{"FFFFFFFF", "FFFFFFFF", "FFFFFFFFFFFF"}));

TEST(Hitag2, ReferenceVectorThroughTheByteItem)
{
    // Key 4F 4E 4D 49 4B 52 as a bit string is typed K2..K5 K0 K1 here.
    EXPECT_EQ(runItem(calcHitag2, "656E4572", "49435769", "4D494B524F4E"), "d7 23 7f ce \r\n");
}

TEST(Hitag2, NeitherItemEmptiesResultAndExtraBytesAreIgnored)
{
    Bench b;
    // The preset text shows that the item appends to Result instead of replacing it.
    b.set(Field::Result, u"kept\r\n");
    // Each input carries two bytes more than needed, with a space or line break in two of them.
    // The first 4, 4 and 6 bytes are those of the reference vector, so the output must match it.
    b.set(Field::InputA, u"656E4572 AABB");
    b.set(Field::InputB, u"49435769\r\n0102");
    b.set(Field::InputC, u"4D494B524F4E0000");
    calcHitag2(b.wb);
    EXPECT_EQ(test::u8(b.result()), "kept\r\nd7 23 7f ce \r\n");
}

struct FailureCase {
    const char* a;
    const char* b;
    const char* c;
    const char* expected;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << "digits " << std::strlen(c.a) << "/" << std::strlen(c.b) << "/" << std::strlen(c.c);
}

class Hitag2Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Hitag2Failure, BothItems)
{
    const auto& f = GetParam();
    // Both items must append the same message and no keystream.
    for (ItemFunction calc : {calcHitag2, calcHitag2Ref}) {
        Bench b;
        b.set(Field::Result, u"kept\r\n");
        b.set(Field::InputA, test::u16(f.a));
        b.set(Field::InputB, test::u16(f.b));
        b.set(Field::InputC, test::u16(f.c));
        calc(b.wb);
        EXPECT_EQ(test::u8(b.result()), std::string("kept\r\n") + f.expected);
    }
}

// FailureCase keeps just the pointer from c_str(), so the string has to live at namespace scope,
// still there when the tests run.
const std::string kTooLong(102, 'a');  // 51 bytes, one over the capacity

// Inputs are checked in order and the first fault ends the run: the last case has three wrong
// lengths, yet InputA alone is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hitag2Failure,
    ::testing::Values(FailureCase{"", "2BA43E7E", "93A6E2F0C47D", "return len 0\r\n"},
                      FailureCase{"C3E8015A", "", "93A6E2F0C47D", "return len 0\r\n"},
                      FailureCase{"C3E8015A", "2BA43E7E", "", "return len 0\r\n"},
                      FailureCase{"C3E8015", "2BA43E7E", "93A6E2F0C47D", "mod 2 not zero\r\nreturn len 0\r\n"},
                      FailureCase{"C3E8015A", "2BA43E7E", kTooLong.c_str(), "maxLen not enough\r\nreturn len 0\r\n"},
                      FailureCase{"C3E801", "2BA43E7E", "93A6E2F0C47D", "InputA len err, 4 bytes needed\r\n"},
                      FailureCase{"C3E8015A", "2B", "93A6E2F0C47D", "InputB len err, 4 bytes needed\r\n"},
                      FailureCase{"C3E8015A", "2BA43E7E", "93A6E2F0C4", "InputC len err, 6 bytes needed\r\n"},
                      FailureCase{"C3", "2B", "93", "InputA len err, 4 bytes needed\r\n"}));

TEST(Hitag2, ExactlyFiftyBytesAreAccepted)
{
    // 100 digits are 50 bytes, one fewer than kTooLong. The bytes past the needed 4, 4 and 6 are
    // ignored, so the output has its usual 14 characters.
    const std::string fifty(100, 'a');
    EXPECT_EQ(runItem(calcHitag2, fifty, fifty, fifty).size(), 4u * 3 + 2);
}

}  // namespace
}  // namespace korvex
