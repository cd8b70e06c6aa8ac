// IDEA: published vectors (big-endian words) through the little-endian word
// rule, the multiplicative inverse, and the "IDEA" item's output text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "algo/cipher/idea.h"
#include "items/cipher/idea_items.h"
#include "support/test_support.h"
#include "support/vector_file.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using test::Bench;
using test::bytesFromHex;
using test::hexOf;
using Bytes = std::vector<std::uint8_t>;

// The byte strings stay in the order the vector file has them, with big-endian words; each test
// swaps them at the point of use.
struct IdeaVector {
    Bytes key, plain, cipher;
};

std::vector<IdeaVector> loadVectors()
{
    std::vector<IdeaVector> out;
    for (const test::VectorRecord& r : test::readVectorFile("idea_vectors.txt"))
        out.push_back({bytesFromHex(r.at("key")), bytesFromHex(r.at("plaintext")), bytesFromHex(r.at("ciphertext"))});
    return out;
}

// Exchanges the two bytes of every 16-bit word: big-endian words <-> ours.
Bytes swapPairs(Bytes b)
{
    // Comparing i + 1 with the size avoids an unsigned wrap on empty input and leaves an odd last
    // byte where it is. The bytes 11 fb 2b ed become fb 11 ed 2b.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        std::swap(b[i], b[i + 1]);
    return b;
}

std::u16string hexText(const Bytes& b)
{
    return test::u16(hexOf(b));
}

// Expected texts built here check the bytes and the order of the sections. The exact spacing and
// line ends are pinned separately by the literal text in ShowsEncryptionAndDecryptionOfInputA.
std::u16string section(std::u16string_view header, const Bytes& b)
{
    return resultSection(header, b.data(), b.size());
}

// The data length must be a multiple of 8, since the division drops a partial block: 12 bytes
// would give a count of 1. The key length is not passed on, so the caller has to supply 16 bytes.
Bytes encrypt(const Bytes& data, const Bytes& key)
{
    Bytes out(data.size());
    ideaEncrypt(data.data(), out.data(), key.data(), static_cast<std::int32_t>(data.size() / 8));
    return out;
}

Bytes decrypt(const Bytes& data, const Bytes& key)
{
    Bytes out(data.size());
    ideaDecrypt(data.data(), out.data(), key.data(), static_cast<std::int32_t>(data.size() / 8));
    return out;
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform and a
// failing length can be reproduced. Each byte is the low 8 bits of one draw.
Bytes randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(gen());
    return b;
}

TEST(Idea, PublishedVectorsHoldForByteSwappedWords)
{
    const auto vectors = loadVectors();
    // Without this count a short or empty vector file would let the loop below pass with little or
    // nothing checked.
    ASSERT_EQ(vectors.size(), 11u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(hexOf(v.key) + " " + hexOf(v.plain));
        EXPECT_EQ(hexOf(encrypt(swapPairs(v.plain), swapPairs(v.key))), hexOf(swapPairs(v.cipher)));
        EXPECT_EQ(hexOf(decrypt(swapPairs(v.cipher), swapPairs(v.key))), hexOf(swapPairs(v.plain)));
    }
}

TEST(Idea, WordsAreLittleEndianSoUnswappedInputGivesAnotherResult)
{
    const auto v = loadVectors().at(0);
    EXPECT_NE(hexOf(encrypt(v.plain, v.key)), hexOf(v.cipher));
}

TEST(Idea, MulInvIsTheInverseModulo65537ForEveryWord)
{
    // In IDEA's multiplication the word 0 stands for 65536, which is -1 modulo 65537 and so its
    // own inverse. The plain product in the loop would be 0 for it, hence the separate check.
    EXPECT_EQ(ideaMulInv(0), 0);
    EXPECT_EQ(ideaMulInv(1), 1);
    for (std::uint32_t x = 2; x <= 0xFFFF; ++x) {
        // For x = 2 the inverse is 32769: the product 65538 leaves 1 modulo 65537.
        const std::uint64_t product = static_cast<std::uint64_t>(x) * ideaMulInv(static_cast<std::uint16_t>(x));
        ASSERT_EQ(product % 65537, 1u) << x;
    }
}

TEST(Idea, InvertedScheduleUndoesTheCipherIncludingZeroWords)
{
    // The all-zero key makes every subkey 0, so each multiplication takes the
    // 65536 branch.
    const Bytes key(16, 0);
    std::uint16_t ek[kIdeaSubkeys], dk[kIdeaSubkeys];
    ideaExpandKey(key.data(), ek);
    ideaInvertKey(ek, dk);
    const std::uint16_t plain[4] = {0, 1, 0xFFFF, 0x8000};
    std::uint16_t c[4], p[4];
    ideaCipherBlock(plain, c, ek);
    // Decryption has no block function of its own: the same rounds run with the inverted subkeys.
    ideaCipherBlock(c, p, dk);
    EXPECT_EQ((std::vector<std::uint16_t>(p, p + 4)), (std::vector<std::uint16_t>(plain, plain + 4)));
}

TEST(IdeaItem, ShowsEncryptionAndDecryptionOfInputA)
{
    const auto v = loadVectors().at(0);
    Bench b;
    // The expected text below lacks this line, so a successful run must replace what Result held;
    // a refused run appends instead.
    b.set(Field::Result, u"old text\r\n");
    b.set(Field::InputA, hexText(swapPairs(v.plain)));
    b.set(Field::InputB, hexText(swapPairs(v.key)));
    calcIdea(b.wb);
    // Published 11FBED2B01986DE5 with each word's bytes exchanged.
    EXPECT_EQ(test::u8(b.result()), "idea encript result:\r\nfb 11 2b ed 98 01 e5 6d \r\n"
                                    "idea decript result:\r\n" +
                                        test::u8(hexRun(decrypt(swapPairs(v.plain), swapPairs(v.key)))) + "\r\n");

    // The encryption pasted back into InputA gives the plaintext back.
    b.set(Field::InputA, u"fb 11 2b ed 98 01 e5 6d");
    calcIdea(b.wb);
    // InputA now holds ciphertext, so the first section is a second encryption on top of it and
    // only the second section returns to the plaintext.
    const std::u16string expected =
        section(u"idea encript result:\r\n", encrypt(swapPairs(v.cipher), swapPairs(v.key))) +
        section(u"idea decript result:\r\n", swapPairs(v.plain));
    EXPECT_EQ(b.result(), expected);
}

TEST(IdeaItem, IdenticalBlocksGiveIdenticalResults)
{
    Bench b;
    b.set(Field::InputA, u"A1A2A3A4A5A6A7A8A1A2A3A4A5A6A7A8");
    b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
    calcIdea(b.wb);
    const std::string out = test::u8(b.result());
    const std::string header = "idea encript result:\r\n";
    ASSERT_EQ(out.substr(0, header.size()), header);
    // A block prints as 8 groups of two digits and a blank, 24 characters. Equal groups for equal
    // blocks show that no chaining or position enters the cipher.
    EXPECT_EQ(out.substr(header.size(), 24), out.substr(header.size() + 24, 24));
}

// Records every text sent to Result: past 10000 code units the box is emptied
// before the next append, so a long run is checked on what was sent.
class AppendLog : public WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
    void resultAppended(std::u16string_view text) override { sent += text; }
    std::u16string sent;
};

// Long inputs: every block is encrypted and decrypted, including past 255
// blocks (a count kept in 8 bits would process none of 2048 bytes).
class IdeaLength : public ::testing::TestWithParam<int> {};

TEST_P(IdeaLength, EveryBlockIsProcessed)
{
    const int n = GetParam();
    // Adding n to the seed gives each length its own data, while the key is the same for all of
    // them.
    const Bytes data = randomBytes(n, 7u + n);
    const Bytes key = randomBytes(16, 99);
    AppendLog log;
    Workbench wb(&log);
    wb.setField(Field::InputA, hexText(data));
    wb.setField(Field::InputB, hexText(key));
    calcIdea(wb);

    // Expected: each block on its own through the published-vector-checked core.
    Bytes enc(n), dec(n);
    // Passing a count of 1 keeps the expected bytes independent of the block loop under test. The
    // step of 8 requires n to be a multiple of 8.
    for (int i = 0; i < n; i += 8) {
        ideaEncrypt(data.data() + i, enc.data() + i, key.data(), 1);
        ideaDecrypt(data.data() + i, dec.data() + i, key.data(), 1);
    }
    EXPECT_EQ(log.sent, section(u"idea encript result:\r\n", enc) + section(u"idea decript result:\r\n", dec));

    // And the encryption pasted back decrypts to the data.
    log.sent.clear();
    wb.setField(Field::InputA, hexText(enc));
    calcIdea(wb);
    // The decryption section comes last, so it is cut from the end by its own length; the
    // encryption section before it is not compared.
    EXPECT_EQ(log.sent.substr(log.sent.size() - section(u"idea decript result:\r\n", data).size()),
              section(u"idea decript result:\r\n", data));
}

// 2040, 2048 and 2056 bytes are 255, 256 and 257 blocks, on both sides of the 8-bit limit; 20000
// bytes are 2500 blocks.
INSTANTIATE_TEST_SUITE_P(Lengths, IdeaLength, ::testing::Values(8, 2040, 2048, 2056, 20000));

// The expected text leaves out the line already in Result, which the test puts in front.
struct IdeaFailure {
    const char* inputA;
    const char* inputB;
    const char* expected;
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const IdeaFailure& c, std::ostream* os)
{
    *os << "digits " << std::strlen(c.inputA) << "/" << std::strlen(c.inputB);
}

class IdeaItemFailure : public ::testing::TestWithParam<IdeaFailure> {};

TEST_P(IdeaItemFailure, AppendsTheMessageAndKeepsResult)
{
    const auto& c = GetParam();
    Bench b;
    b.set(Field::Result, u"before\r\n");
    b.set(Field::InputA, test::u16(c.inputA));
    b.set(Field::InputB, test::u16(c.inputB));
    calcIdea(b.wb);
    EXPECT_EQ(test::u8(b.result()), std::string("before\r\n") + c.expected);
}

// Each case spoils one field only, so the message can be traced to it. Keys of 15 and 17 bytes
// enclose the required 16, and an odd digit count gives two lines: the hex reader's and then the
// field's.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdeaItemFailure,
    ::testing::Values(IdeaFailure{"", "000102030405060708090A0B0C0D0E0F", "InputA len err\r\n"},
                      IdeaFailure{"A1A2A3A4", "000102030405060708090A0B0C0D0E0F", "InputA len err\r\n"},
                      IdeaFailure{"A1A2A3A4A5A6A7A", "000102030405060708090A0B0C0D0E0F",
                                  "mod 2 not zero\r\nInputA len err\r\n"},
                      IdeaFailure{"A1A2A3A4A5A6A7A8", "", "InputB key len err\r\n"},
                      IdeaFailure{"A1A2A3A4A5A6A7A8", "000102030405060708090A0B0C0D0E", "InputB key len err\r\n"},
                      IdeaFailure{"A1A2A3A4A5A6A7A8", "000102030405060708090A0B0C0D0E0F10", "InputB key len err\r\n"},
                      IdeaFailure{"A1A2A3A4A5A6A7A8", "0001020", "mod 2 not zero\r\nInputB key len err\r\n"}));

TEST(IdeaItem, DataBeyondTheCapacityIsRefused)
{
    Bench b;
    // These 40016 digits are 20008 bytes, one block more than the longest accepted length above.
    // Being a multiple of 8, they can only be refused for their size.
    b.set(Field::InputA, std::u16string(2 * 20008, u'a'));
    b.set(Field::InputB, u"000102030405060708090A0B0C0D0E0F");
    calcIdea(b.wb);
    EXPECT_EQ(test::u8(b.result()), "maxLen not enough\r\nInputA len err\r\n");
}

}  // namespace
}  // namespace korvex
