// The base64 codec: RFC 4648 vectors, random data against OpenSSL's encoder
// and decoder, the capacity status and the lenient decode.
#include "algo/codec/base64.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/openssl_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

struct Vector {
    std::string data;
    std::string encoded;
};

std::vector<Vector> loadRfc4648()
{
    std::vector<Vector> out;
    for (const test::VectorRecord& r : test::readVectorFile("codec_base64_rfc4648.txt"))
        out.push_back({r.at("data"), r.at("encoding")});
    return out;
}

// The pointer is borrowed from the string and valid only while that string lives unchanged; a
// temporary passed inside a call lasts until that full expression ends.
const std::uint8_t* bytes(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Expects at least one byte: with empty data the length would stay at the capacity 1 and the
// returned string would hold a single zero byte.
std::string encode(const std::vector<std::uint8_t>& data)
{
    // Four characters for each started group of three, plus the terminator: 4 bytes give 4 * (6 /
    // 3) + 1 = 9.
    std::vector<std::uint8_t> out(4 * ((data.size() + 2) / 3) + 1);
    // The length goes in as the capacity and comes back as the number of characters, without the
    // terminator.
    std::int32_t length = static_cast<std::int32_t>(out.size());
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(base64Encode(data.data(), static_cast<std::int32_t>(data.size()), out.data(), length), 0);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

TEST(Base64, Rfc4648Vectors)
{
    const std::vector<Vector> vectors = loadRfc4648();
    // Without this count a vector file that loaded empty would let the loop pass with nothing
    // checked.
    ASSERT_EQ(vectors.size(), 7u);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.data);
        std::uint8_t out[16] = {};
        std::int32_t length = sizeof out;
        ASSERT_EQ(base64Encode(bytes(v.data), static_cast<std::int32_t>(v.data.size()), out, length), 0);
        if (v.data.empty()) {
            EXPECT_EQ(length, 16);  // n = 0 leaves the length as it was
            continue;
        }
        ASSERT_EQ(length, static_cast<std::int32_t>(v.encoded.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(length)), v.encoded);
        EXPECT_EQ(out[length], 0);

        std::uint8_t back[16] = {};
        // Starts at a value no decode can give, so a length that was never set shows up.
        std::int32_t backLength = -1;
        // The two status conventions differ: the encoder returns 0 on success, the decoder returns
        // false.
        ASSERT_FALSE(base64Decode(bytes(v.encoded), static_cast<std::int32_t>(v.encoded.size()), back, backLength));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<std::size_t>(backLength)), v.data);
    }
}

TEST(Base64, EncodesTheShortGroups)
{
    EXPECT_EQ(encode({0x31, 0x32, 0x33}), "MTIz");
    EXPECT_EQ(encode({0x31, 0x32}), "MTI=");
    EXPECT_EQ(encode({0x31}), "MQ==");
    // The first three bytes fill a group, ff fe fd giving the values 63 63 59 61 or "//79"; the
    // lone 00 gives "AA==".
    EXPECT_EQ(encode({0xff, 0xfe, 0xfd, 0x00}), "//79AA==");
}

TEST(Base64, CapacityTooSmallReportsTheNeededSize)
{
    const std::uint8_t data[4] = {1, 2, 3, 4};  // 8 characters + terminator
    std::uint8_t out[9];
    // 8 is the edge case: it would hold the characters but not the terminator.
    for (std::int32_t capacity : {0, 1, 8}) {
        std::fill(std::begin(out), std::end(out), 0xaa);
        std::int32_t length = capacity;
        EXPECT_EQ(base64Encode(data, 4, out, length), kBase64BufferTooSmall);
        // On refusal the length counts the terminator, on success (below) it does not: 9 against
        // 8.
        EXPECT_EQ(length, 9);
        for (std::uint8_t b : out)
            EXPECT_EQ(b, 0xaa) << "nothing is written";
    }
    std::int32_t length = 9;
    EXPECT_EQ(base64Encode(data, 4, out, length), 0);
    EXPECT_EQ(length, 8);
    // This string is read up to the first zero byte, so it relies on the terminator in out[8],
    // which the last fill had set to 0xaa.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "AQIDBA==");
}

TEST(Base64, EmptyInputWritesNothing)
{
    std::uint8_t out[1] = {0xaa};
    std::int32_t length = 0;
    // A null pointer is accepted with size 0, and capacity 0 is no error here because not even a
    // terminator is written.
    EXPECT_EQ(base64Encode(nullptr, 0, out, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(out[0], 0xaa);
}

TEST(Base64, DecodeRejectsLengthsBelowFourOrNotMultipleOfFour)
{
    for (const std::string text : {"", "MTI", "MTIzM", "MTIzMT", "MTIzMTI"}) {
        SCOPED_TRACE(text);
        std::uint8_t out[8] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
        // A refused text sets the length to 0, unlike the encoder's empty input, which leaves it
        // alone; 77 makes the difference visible.
        std::int32_t length = 77;
        EXPECT_TRUE(base64Decode(bytes(text), static_cast<std::int32_t>(text.size()), out, length));
        EXPECT_EQ(length, 0);
        for (std::uint8_t b : out)
            EXPECT_EQ(b, 0xaa);
    }
}

TEST(Base64, DecodeWritesTheLastGroupWhole)
{
    // "MTI=" decodes to 31 32; the third byte of the group (0) is written too,
    // and nothing beyond 3*L/4.
    std::uint8_t out[5] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
    std::int32_t length = 0;
    ASSERT_FALSE(base64Decode(bytes(std::string("MTI=")), 4, out, length));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(out[0], 0x31);
    EXPECT_EQ(out[1], 0x32);
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[3], 0xaa);

    // Reuses the buffer: out[1] still holds 0x32 from the call above, so the zero expected there
    // proves that padded positions are written.
    ASSERT_FALSE(base64Decode(bytes(std::string("MQ==")), 4, out, length));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(out[0], 0x31);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[2], 0x00);
}

TEST(Base64, DecodeMapsEveryOtherCharacterToZero)
{
    struct Case {
        std::string text;
        std::int32_t length;
        std::vector<std::uint8_t> bytes;  // the 3*L/4 bytes written
    };
    // Only "=" among the last two characters shortens the length. "MT=z" is 12 19 0 51, which
    // packs to 31 30 33 with length 3; "AAA=AAA=" writes 6 bytes and loses one for its final pad.
    const Case cases[] = {
        {"MT=z", 3, {0x31, 0x30, 0x33}},  // "=" in the middle is the value 0
        {"M*Iz", 3, {0x30, 0x02, 0x33}},  // so is any other character
        {"====", 1, {0x00, 0x00, 0x00}},  // two pads counted, not more
        {"A===", 1, {0x00, 0x00, 0x00}},        {"=A==", 1, {0x00, 0x00, 0x00}},
        {"AAA=AAA=", 5, {0, 0, 0, 0, 0, 0}},     // a pad inside does not shorten
        {"\x80\xff\t ", 3, {0x00, 0x00, 0x00}},  // bytes above 0x7f
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Sized to exactly 3*L/4 and filled with 0xaa, so the comparison below also covers the
        // bytes past the reported length.
        std::vector<std::uint8_t> out(c.bytes.size(), 0xaa);
        std::int32_t length = 0;
        ASSERT_FALSE(base64Decode(bytes(c.text), static_cast<std::int32_t>(c.text.size()), out.data(), length));
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Base64, RandomDataAgreesWithOpenSsl)
{
    std::mt19937 rng(20240517);
    // Draws int and narrows it, since the standard does not define this distribution for 8-bit
    // types.
    std::uniform_int_distribution<int> byte(0, 255);
    // Consecutive sizes go through all three remainders modulo 3, so no pad, one pad and two pads
    // each occur many times.
    for (std::size_t n = 1; n <= 300; ++n) {
        std::vector<std::uint8_t> data(n);
        for (auto& b : data)
            b = static_cast<std::uint8_t>(byte(rng));

        const std::string ours = encode(data);
        ASSERT_EQ(ours, test::opensslBase64Encode(data)) << "n = " << n;

        // The decoder writes whole groups, so there must be room for them before the cut to
        // backLength: n = 1 needs 3 bytes and keeps 1.
        std::vector<std::uint8_t> back(3 * ours.size() / 4);
        std::int32_t backLength = 0;
        ASSERT_FALSE(base64Decode(bytes(ours), static_cast<std::int32_t>(ours.size()), back.data(), backLength));
        back.resize(static_cast<std::size_t>(backLength));
        EXPECT_EQ(back, data) << "n = " << n;
    }
}

TEST(Base64, DecodeOfOpenSslTextAgreesWithOpenSslDecoder)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    // 4096 leaves remainder 1 modulo 3, so the text ends in "==".
    std::vector<std::uint8_t> data(4096);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(byte(rng));
    const std::string text = test::opensslBase64Encode(data);
    // Checks the reference pair against itself first, so that a later mismatch points to
    // base64Decode.
    ASSERT_EQ(test::opensslBase64Decode(text), data);
    // Room for the two bytes the "==" padding stands for: they stay untouched.
    std::vector<std::uint8_t> ours(3 * text.size() / 4);
    std::int32_t length = 0;
    ASSERT_FALSE(base64Decode(bytes(text), static_cast<std::int32_t>(text.size()), ours.data(), length));
    // 4096 bytes make 1366 groups, that is 5464 characters and 3 * 5464 / 4 = 4098 bytes of room.
    ASSERT_EQ(ours.size(), data.size() + 2);
    EXPECT_EQ(std::vector<std::uint8_t>(ours.begin(), ours.begin() + 4096), data);
    EXPECT_EQ(ours[4096], 0);
    EXPECT_EQ(ours[4097], 0);
    EXPECT_EQ(length, 4096);
}

}  // namespace
}  // namespace korvex
