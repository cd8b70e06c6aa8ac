// The hex text layer shared by every item.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "workbench/hex_readers.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;

// One input text with the bytes and the exact Result text it must give; an empty messages field
// means that the parser wrote nothing to Result.
struct ParseCase {
    const char* name;
    std::u16string text;
    std::string bytes;     // expected, lower-case hex
    std::u16string messages;
};

TEST(HexStringToBytes, TolerantParse)
{
    // Pairs are cut after trimming and after blanks and CR LF have gone, so what is left inside
    // shifts them: "a1\n7" is read as "a1" and "\n7", giving a1 07. A minus sign negates within
    // the byte: "-7" is 256 - 7 = 249, or f9.
    const ParseCase cases[] = {
        {"spaces and CR LF between pairs", u"  a1 B2\r\nc3 \r\n", "a1b2c3", u""},
        {"upper and lower case alike", u"aBcD", "abcd", u""},
        {"full-width space trimmed", u"\u3000a1a2\u3000", "a1a2", u""},
        {"lone LF kept, pairs shift", u"a1\n7", "a107", u""},
        {"tab kept and counted", u"a\t1b", "0a1b", u""},
        {"7z stops at z", u"7z", "07", u""},
        {"z7 is zero", u"z7", "00", u""},
        {"minus one", u"-1", "ff", u""},
        {"minus seven", u"-7", "f9", u""},
        {"plus sign", u"+7", "07", u""},
        {"leading blank in a pair", u"a1\u30007", "a107", u""},
        {"zz", u"zz", "00", u""},
        {"0x alone gives zero", u"0x", "00", u""},
        {"CJK pair", u"云自", "00", u""},
        {"empty", u"", "", u""},
        {"only white space", u" \r\n\t ", "", u""},
        {"odd length", u"abc", "", u"mod 2 not zero\r\n"},
        {"lone CR makes it odd", u"a1\rb2", "", u"mod 2 not zero\r\n"},
    };
    for (const ParseCase& c : cases) {
        Bench b;
        std::array<std::uint8_t, 16> out{};
        // The start value -1 shows that n is set on refusal too. Were it left alone, the cast
        // below would turn it into a huge length.
        std::int32_t n = -1;
        hexStringToBytes(b.wb, c.text, out.data(), 16, n);
        EXPECT_EQ(test::hexOf(out.data(), static_cast<std::size_t>(n)), c.bytes) << c.name;
        EXPECT_EQ(b.result(), c.messages) << c.name;
    }
}

TEST(HexStringToBytes, CapacityIsInclusive)
{
    Bench b;
    std::vector<std::uint8_t> out(5, 0xee);
    std::int32_t n = -1;
    // Ten digits make five bytes, exactly the limit, so this call succeeds without a message.
    hexStringToBytes(b.wb, u"0102030405", out.data(), 5, n);
    EXPECT_EQ(n, 5);
    hexStringToBytes(b.wb, u"010203040506", out.data(), 5, n);
    // The count falls from 5 back to 0, so a caller can't mistake the earlier length for the
    // refused one.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(b.result(), u"maxLen not enough\r\n");
    EXPECT_EQ(test::hexOf(out), "0102030405");  // nothing written on refusal
}

TEST(UnicodeToAscii, CodePage936AndCapacity)
{
    std::uint8_t out[32];
    std::int32_t n = 0;
    UnicodeToAscii(out, sizeof out, u"云自无心123abc", n);
    // Four characters of two bytes and six of one byte make n = 14. The zero at out[14] is written
    // but not counted.
    EXPECT_EQ(test::hexOf(out, static_cast<std::size_t>(n)), "d4c6d7d4ceded0c4313233616263");
    EXPECT_EQ(out[n], 0);

    n = 0;
    UnicodeToAscii(out, sizeof out, u"€", n);  // Windows 936 maps the euro sign to 0x80
    EXPECT_EQ(test::hexOf(out, static_cast<std::size_t>(n)), "80");

    n = 0;
    UnicodeToAscii(out, 5, u"云自", n);  // 4 bytes + terminator fit exactly
    EXPECT_EQ(n, 4);

    std::uint8_t guard[4] = {0xaa, 0xaa, 0xaa, 0xaa};
    n = 0;
    // Five bytes would be needed. The text is refused whole rather than cut to its first
    // character, which is why the 0xaa filling survives.
    UnicodeToAscii(guard, 4, u"云自", n);  // 4 bytes but no room for the terminator
    EXPECT_EQ(n, 0);
    EXPECT_EQ(test::hexOf(guard, 4), "aaaaaaaa");

    n = 0;
    // The literal is split because a \x escape takes in all hex digits that follow, and the b
    // would become part of the number.
    UnicodeToAscii(out, sizeof out, u"a\xD800" u"b", n);  // a lone surrogate becomes '?'
    EXPECT_EQ(test::hexOf(out, static_cast<std::size_t>(n)), "613f62");
}

TEST(TextSteps, TrimRemovalAndCase)
{
    EXPECT_EQ(trim(u"\t\r\n a b \u3000\u00a0"), u"a b");
    EXPECT_EQ(removeAll(u"0x0xx1", u"0x"), u"x1");
    // Matches don't overlap: the first two letters go and the single one left over is no match.
    EXPECT_EQ(removeAll(u"aaa", u"aa"), u"a");
    EXPECT_EQ(removeAll(u"1 2\r\n3", {u" ", u"\r\n"}), u"123");
    // Letters outside ASCII stay as they are, so é isn't raised to É.
    EXPECT_EQ(toUpperAscii(u"abzé云ß"), u"ABZé云ß");
    EXPECT_EQ(toLowerAscii(u"ABZÉ"), u"abzÉ");
}

TEST(StrictHexParse, MessagesWithoutLineEnd)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string bytes;
        std::u16string message;
    };
    // The length is checked before the digits and counts code page bytes, not characters: "云1" is
    // two characters but 2 + 1 = 3 bytes, hence a length error, while "云自" has four bytes and
    // fails at the digits.
    const Case cases[] = {
        {"lower and upper alike", u" 0a 0A ", "0a0a", u""},
        {"removals applied", u"0x12,0X34", "1234", u""},
        {"empty", u"", "", u"error data length!"},
        {"odd", u"123", "", u"error data length!"},
        {"not hex", u"0g", "", u"err hex data!"},
        {"two CJK chars make 4 bytes, not hex", u"云自", "", u"err hex data!"},
        {"one CJK char and one digit: 3 bytes", u"云1", "", u"error data length!"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.set(Field::InputA, c.text);
        std::vector<std::uint8_t> out;
        bool ok = strictHexParse(b.wb, {u" ", u",", u"0x", u"0X"}, out);
        // Success and a message exclude each other, so the empty message column also stands for a
        // true return.
        EXPECT_EQ(ok, c.message.empty()) << c.name;
        EXPECT_EQ(test::hexOf(out), c.bytes) << c.name;
        EXPECT_EQ(b.result(), c.message) << c.name;
    }
}

TEST(HexRun, Formats)
{
    const std::vector<std::uint8_t> data = {0x00, 0xab, 0x7f};
    EXPECT_EQ(hexRun(data), u"00 ab 7f ");
    EXPECT_EQ(hexRun(data, "%02X "), u"00 AB 7F ");
    EXPECT_EQ(hexRun(data, "%02x"), u"00ab7f");
    EXPECT_EQ(hexRun(data, "\\x%02x"), u"\\x00\\xab\\x7f");
    EXPECT_EQ(codeUnitRun(u"云a"), u"4E91 0061 ");
    // The length 2 leaves the third byte, 7f, out, and the section closes the run with CR LF.
    EXPECT_EQ(resultSection(u"h\r\n", data.data(), 2), u"h\r\n00 ab \r\n");
    EXPECT_EQ(formatAscii("%d-%02d", 7, 3), u"7-03");
    // A long text must come back whole, with no cut at a buffer size.
    EXPECT_EQ(formatAscii("%s", std::string(600, 'q').c_str()).size(), 600u);
}

}  // namespace
}  // namespace korvex
