// The hex text layer shared by every item.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

using test::Bench;

struct ParseCase {
    const char* name;
    std::u16string text;
    std::string bytes;  // expected, lower-case hex
    std::u16string messages;
};

// The one hex rule: separators are ignored, every other character that is
// not a hex digit is refused where it stands, and texts of digits, spaces and
// CR LF give the pairs they always gave.
TEST(HexStringToBytes, OneRuleForEveryField)
{
    const ParseCase cases[] = {
        {"spaces and CR LF between pairs", u"  a1 B2\r\nc3 \r\n", "a1b2c3", u""},
        {"upper and lower case alike", u"aBcD", "abcd", u""},
        {"space inside a pair, as always", u"a 1b2", "a1b2", u""},
        {"full-width space ignored", u"\u3000a1\u3000a2\u3000", "a1a2", u""},
        {"tab-separated bytes", u"31\t32\t33", "313233", u""},
        {"lone LF between lines", u"a1\nb2\n", "a1b2", u""},
        {"lone CR between lines", u"a1\rb2", "a1b2", u""},
        {"C array", u"0x31, 0x32,0X33,", "313233", u""},
        {"0x before a longer run", u"0x3132", "3132", u""},
        {"empty", u"", "", u""},
        {"only white space", u" \r\n\t ", "", u""},
        {"typo in the last pair", u"4f3x", "", u"InputB第4个字符'x'不是hex\r\n"},
        {"letter beyond f", u"Gc", "", u"InputB第1个字符'G'不是hex\r\n"},
        {"minus sign", u"-1", "", u"InputB第1个字符'-'不是hex\r\n"},
        {"plus sign", u"a1+7", "", u"InputB第3个字符'+'不是hex\r\n"},
        {"0x inside a byte", u"a0x1", "", u"InputB第3个字符'x'不是hex\r\n"},
        {"0x with no byte after it", u"a10x", "", u"InputB第4个字符'x'不是hex\r\n"},
        {"comma splitting a byte", u"0x1,0x2", "", u"InputB第4个字符','把一个字节分成了两半\r\n"},
        {"single digits with commas", u"1,2,3,4", "", u"InputB第2个字符','把一个字节分成了两半\r\n"},
        {"CJK character", u"a1云自", "", u"InputB第3个字符'云'不是hex\r\n"},
        {"position counts a surrogate pair once", u"\U0001F600a1z", "", u"InputB第1个字符'\U0001F600'不是hex\r\n"},
        {"after a surrogate pair", u"a1\U0001F600", "", u"InputB第3个字符'\U0001F600'不是hex\r\n"},
        {"a character one cannot see", u"a1\u200bb2", "", u"InputB第3个字符U+200B不是hex\r\n"},
        {"a control character", u"a1\x01", "", u"InputB第3个字符U+0001不是hex\r\n"},
        {"odd length", u"abc", "", u"mod 2 not zero\r\n"},
        {"odd with separators", u"a1 b", "", u"mod 2 not zero\r\n"},
    };
    for (const ParseCase& c : cases) {
        Bench b;
        b.set(Field::InputB, c.text);
        std::array<std::uint8_t, 16> out{};
        std::int32_t n = -1;
        const bool ok = hexStringToBytes(b.wb, Field::InputB, out.data(), 16, n);
        EXPECT_EQ(ok, c.messages.empty()) << c.name;
        EXPECT_EQ(test::hexOf(out.data(), static_cast<std::size_t>(n)), c.bytes) << c.name;
        EXPECT_EQ(b.result(), c.messages) << c.name;
    }
}

TEST(HexStringToBytes, CapacityIsInclusive)
{
    Bench b;
    std::vector<std::uint8_t> out(5, 0xee);
    std::int32_t n = -1;
    b.set(Field::InputA, u"0102030405");
    hexStringToBytes(b.wb, Field::InputA, out.data(), 5, n);
    EXPECT_EQ(n, 5);
    b.set(Field::InputA, u"010203040506");
    hexStringToBytes(b.wb, Field::InputA, out.data(), 5, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(b.result(), u"maxLen not enough\r\n");
    EXPECT_EQ(test::hexOf(out), "0102030405");  // nothing written on refusal
}

// A text some removal passes have shortened still names the character where
// the user typed it.
TEST(HexStringToBytes, FaultPlacedInTheTypedText)
{
    const std::u16string typed = u"0x41 \\x42 4z";
    std::vector<std::size_t> origin;
    const std::u16string text = removeAllMapped(typed, {u" ", u"0x", u"\\x"}, origin);
    EXPECT_EQ(text, u"41424z");
    Bench b;
    std::uint8_t out[8];
    std::int32_t n = -1;
    EXPECT_FALSE(hexStringToBytes(b.wb, u"InputA", text, out, 8, n, typed, &origin));
    EXPECT_EQ(b.result(), u"InputA第12个字符'z'不是hex\r\n");
}

TEST(UnicodeToAscii, CodePage936AndCapacity)
{
    std::uint8_t out[32];
    std::int32_t n = 0;
    UnicodeToAscii(out, sizeof out, u"云自无心123abc", n);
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
    UnicodeToAscii(guard, 4, u"云自", n);  // 4 bytes but no room for the terminator
    EXPECT_EQ(n, 0);
    EXPECT_EQ(test::hexOf(guard, 4), "aaaaaaaa");

    n = 0;
    UnicodeToAscii(out, sizeof out,
                   u"a\xD800"
                   u"b",
                   n);  // a lone surrogate becomes '?'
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

TEST(StrictHexParse, OneRuleAndMessagesWithoutLineEnd)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string bytes;
        std::u16string message;
    };
    const Case cases[] = {
        {"lower and upper alike", u" 0a 0A ", "0a0a", u""},
        {"C array", u"0x12,0X34", "1234", u""},
        {"lines and tabs", u"12\r\n34\n56\t78", "12345678", u""},
        {"empty", u"", "", u"error data length!"},
        {"odd", u"123", "", u"error data length!"},
        {"not hex", u"0g", "", u"InputA第2个字符'g'不是hex\r\nerr hex data!"},
        {"CJK", u"云自", "", u"InputA第1个字符'云'不是hex\r\nerr hex data!"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.set(Field::InputA, c.text);
        std::vector<std::uint8_t> out;
        bool ok = strictHexParse(b.wb, out);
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
