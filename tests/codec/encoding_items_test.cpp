// The character-encoding items: UTF-16, code page 936 and UTF-8 to and from
// hex, and Traditional/Simplified Chinese. Expected bytes come from the
// published tables (GB 2312 / GBK, RFC 3629 UTF-8, UTF-16 code units).
#include "items/codec/encoding_items.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::ResultEvents;

// The example texts of the item catalogue.
constexpr std::u16string_view kText = u"云自无心123abc";
constexpr std::u16string_view kUnicodeHex = u"4E91 81EA 65E0 5FC3 0031 0032 0033 0061 0062 0063";
constexpr std::u16string_view kGbkHex = u"d4c6 d7d4 cede d0c4 31 32 33 61 62 63 ";
constexpr std::u16string_view kUtf8Hex = u"e4ba91 e887aa e697a0 e5bf83 31 32 33 61 62 63";
constexpr std::u16string_view kTraditional = u"花開花落123abc";
constexpr std::u16string_view kSimplified = u"花开花落123abc";

std::u16string run(ItemFunction item, std::u16string_view inputA, std::u16string_view resultBefore = u"")
{
    Bench b;
    b.set(Field::Result, resultBefore);
    b.set(Field::InputA, inputA);
    item(b.wb);
    EXPECT_TRUE(b.host.messages.empty());
    return b.result();
}

struct Case {
    std::u16string input;
    std::u16string result;
};

// --- the examples round-trip --------------------------------------------------

TEST(EncodingItems, CatalogueExamplesRoundTrip)
{
    const std::u16string unicodeHex = run(calcUnicodeToHex, kText);
    EXPECT_EQ(unicodeHex, u"unicode to hex result:\r\n" + std::u16string(kUnicodeHex) + u" \r\n");
    EXPECT_EQ(run(calcHexToUnicode, kUnicodeHex), u"hex to unicode result:\r\n" + std::u16string(kText) + u"\r\n");

    EXPECT_EQ(run(calcGbkToHex, kText), kGbkHex);
    EXPECT_EQ(run(calcHexToGbk, kGbkHex), u"hex to gbk result:\r\n" + std::u16string(kText) + u"\r\n");

    EXPECT_EQ(run(calcUtf8ToHex, kText), std::u16string(kUtf8Hex) + u" ");
    EXPECT_EQ(run(calcHexToUtf8, kUtf8Hex), u"hex to utf8 result:\r\n" + std::u16string(kText) + u"\r\n");

    EXPECT_EQ(run(calcTraditionalToSimplified, kTraditional), std::u16string(kSimplified) + u"\r\n");
    EXPECT_EQ(run(calcSimplifiedToTraditional, kSimplified), std::u16string(kTraditional) + u"\r\n");
}

// --- "uicode转Hex" / "Hex转uicode" -------------------------------------------

TEST(UnicodeToHex, EmptiesResultAndShowsEveryCodeUnit)
{
    EXPECT_EQ(run(calcUnicodeToHex, u"A", u"old text\r\n"), u"unicode to hex result:\r\n0041 \r\n");
    // Outside the basic plane: the two surrogate units of U+1F600.
    EXPECT_EQ(run(calcUnicodeToHex, u"😀a"), u"unicode to hex result:\r\nD83D DE00 0061 \r\n");
    // Nothing is trimmed; line breaks are code units too.
    EXPECT_EQ(run(calcUnicodeToHex, u" \r\n"), u"unicode to hex result:\r\n0020 000D 000A \r\n");
    std::u16string lone(1, static_cast<char16_t>(0xDC00));
    EXPECT_EQ(run(calcUnicodeToHex, lone), u"unicode to hex result:\r\nDC00 \r\n");
}

TEST(UnicodeToHex, EmptyInputIsRefusedWithoutEmptyingResult)
{
    EXPECT_EQ(run(calcUnicodeToHex, u"", u"kept\r\n"), u"kept\r\nInputA len zero\r\n");
}

TEST(HexToUnicode, ReadsGroupsOfFourAfterRemovingPrefixes)
{
    const Case cases[] = {
        {u"4E9181EA", u"云自"},
        {u"0x4E91 0X81EA \\u65E0\\x5FC3 \\X0031", u"云自无心1"},
        {u"4e91", u"云"},                // either case
        {u"D83DDE00", u"😀"},             // a surrogate pair, unit by unit
        {u"4E91\r\n81EA\n", u"云自"},    // line ends between groups are ignored
        {u"\r\n41\t42\r\n", u"\u4142"},  // and so is any white space inside one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(run(calcHexToUnicode, c.input, u"old\r\n"), u"hex to unicode result:\r\n" + c.result + u"\r\n");
    }
}

TEST(HexToUnicode, AZeroCodeUnitEndsTheSection)
{
    EXPECT_EQ(run(calcHexToUnicode, u"0041000000420043"), u"hex to unicode result:\r\nA");
}

// A character that is no hex digit is refused where the user typed it, never
// read as part of some other code unit.
TEST(HexToUnicode, NotHexIsRefused)
{
    const Case cases[] = {
        {u"+4E9-001", u"InputA第1个字符'+'不是hex\r\n"},
        {u"4Ez1", u"InputA第3个字符'z'不是hex\r\n"},
        {u"0x4E91 \\u4Ez1", u"InputA第12个字符'z'不是hex\r\n"},
        {u"0041zz4100420043", u"InputA第5个字符'z'不是hex\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(run(calcHexToUnicode, c.input, u"kept\r\n"), u"kept\r\n" + c.result + u"InputA len 需要4的倍数\r\n");
    }
}

TEST(HexToUnicode, LengthMessage)
{
    const std::u16string message = u"InputA len 需要4的倍数\r\n";
    for (std::u16string_view input : {u"", u"  ", u"4E9", u"4E91\r\n81", u"00xx4E"}) {
        SCOPED_TRACE(test::u8(input));
        EXPECT_EQ(run(calcHexToUnicode, input, u"kept\r\n"), u"kept\r\n" + message);
    }
}

// --- "GBK转Hex" / "UTF8转Hex" -------------------------------------------------

TEST(GbkToHex, AppendsWithoutHeaderOrLineEnd)
{
    const Case cases[] = {
        {u"云自", u"d4c6 d7d4 "}, {u"a\r\nb", u"61 0d 0a 62 "},
        {u"€1", u"8031 "},    // the euro sign is the single byte 0x80, which opens a pair all the same
        {u"Ａ", u"a3c1 "},    // full-width A
        {u"😀가", u"3f 3f "},  // characters outside the code page become '?'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(run(calcGbkToHex, c.input, u"x"), u"x" + c.result);
    }
}

TEST(GbkToHex, TwoRunsJoinOnOneLine)
{
    Bench b;
    b.set(Field::InputA, u"云1");
    calcGbkToHex(b.wb);
    calcGbkToHex(b.wb);
    EXPECT_EQ(b.result(), u"d4c6 31 d4c6 31 ");
}

TEST(EncodingItems, EmptyInputAppendsNothing)
{
    // Not even an empty text: that could empty a full Result by the 10000-unit rule.
    const std::u16string full(Workbench::kResultLimit + 1, u'r');
    EXPECT_EQ(run(calcGbkToHex, u"", full), full);
    EXPECT_EQ(run(calcUtf8ToHex, u"", full), full);
}

TEST(Utf8ToHex, GroupsTheBytesOfEachCharacter)
{
    const Case cases[] = {
        {u"云a", u"e4ba91 61 "},
        {u"é", u"c3a9 "},
        {u"😀", u"f09f9880 "},  // a four-byte sequence is one group of eight digits
        {std::u16string(1, static_cast<char16_t>(0xD800)), u"efbfbd "},  // a lone surrogate becomes U+FFFD
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(run(calcUtf8ToHex, c.input), c.result);
    }
}

TEST(SpacedHex, Utf8LeadBytesAnnounceTheirSequences)
{
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"\x41\xc3\xa9", u"41 c3a9 "},
        {"\xc3\x41\x42", u"c341 42 "},  // the announced byte is taken whatever it is
        {"\x80\x41", u"8041 "},         // a stray continuation byte opens nothing
        {"\xfe\xff\x41", u"feff41 "},
        {"\xf8\x88\x80\x80\x80\x41", u"f888808080 41 "},        // five-byte form
        {"\xfc\x84\x80\x80\x80\x80\x41", u"fc8480808080 41 "},  // six-byte form
        {"\xe4\xba", u"e4ba"},                                  // incomplete at the end: no space
        {std::string("\x00\x41", 2), u"00 41 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::hexOf(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(spacedUtf8Hex(c.bytes), c.text);
    }
}

TEST(SpacedHex, GbkHighBytesOpenPairs)
{
    EXPECT_EQ(spacedGbkHex("\xd4\xc6\x31"), u"d4c6 31 ");
    EXPECT_EQ(spacedGbkHex("\x81\x30\x81\x30"), u"8130 8130 ");
    EXPECT_EQ(spacedGbkHex("\x31\xd4"), u"31 d4");  // an unfinished pair gets no space
    EXPECT_EQ(spacedGbkHex(""), u"");
}

// --- "Hex转GBK" / "Hex转UTF8" -------------------------------------------------

TEST(HexToGbk, DecodesTheBytes)
{
    const Case cases[] = {
        {u"d4c6d7d4", u"云自"},
        {u"d4 c6 d7 d4", u"云自"},
        {u"0xd4\\xc6 0Xd7\\Xd4", u"云自"},
        {u"\r\nd4c6\r\nd7d4\r\n", u"云自"},  // CR LF pairs go in the parser
        {u"80", u"€"},
        {u"a3c1", u"Ａ"},
        {u"d431", u"\ufffd1"},  // a lead byte without a valid trail byte
        {u"41d4", u"A\ufffd"},  // a lead byte at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(run(calcHexToGbk, c.input, u"old\r\n"), u"hex to gbk result:\r\n" + c.result + u"\r\n");
    }
    // A zero byte ends the text of the section.
    EXPECT_EQ(run(calcHexToGbk, u"4100d4c6"), u"hex to gbk result:\r\nA");
}

TEST(HexToUtf8, DecodesTheBytes)
{
    const Case cases[] = {
        {u"e4ba91e887aa", u"云自"}, {u"\\xe4\\xba\\x91", u"云"}, {u"f09f9880", u"😀"},
        {u"ff41", u"\ufffdA"},      {u"e4ba41", u"\ufffdA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(run(calcHexToUtf8, c.input, u"old\r\n"), u"hex to utf8 result:\r\n" + c.result + u"\r\n");
    }
}

TEST(HexToText, LengthMessage)
{
    for (ItemFunction item : {calcHexToGbk, calcHexToUtf8}) {
        for (std::u16string_view input : {u"", u" ", u"d4c", u"0x", u"d4c6\n7"}) {
            SCOPED_TRACE(test::u8(input));
            EXPECT_EQ(run(item, input, u"kept\r\n"), u"kept\r\nInputA hex位数错误\r\n");
        }
    }
}

TEST(HexToText, ParserMessagesAreEmptiedWithResult)
{
    // Line ends between the bytes are no part of them.
    EXPECT_EQ(run(calcHexToGbk, u"d4\nc6\n", u"old\r\n"), u"hex to gbk result:\r\n云\r\n");
    // A character that is no hex digit is refused where it was typed.
    EXPECT_EQ(run(calcHexToGbk, u"\\xd4\\xg6", u"old\r\n"),
              u"old\r\nInputA第7个字符'g'不是hex\r\nInputA hex位数错误\r\n");
    // More than the 20000-byte buffer: the parser's message goes when Result
    // is emptied and the section stays empty.
    EXPECT_EQ(run(calcHexToUtf8, std::u16string(2 * 20001, u'4'), u"old\r\n"), u"hex to utf8 result:\r\n\r\n");

    // Exactly 20000 bytes are taken.
    const std::u16string out = run(calcHexToUtf8, std::u16string(2 * 20000, u'4'));
    EXPECT_EQ(out, u"hex to utf8 result:\r\n" + std::u16string(20000, u'D') + u"\r\n");
}

// Where each item empties Result and which texts it sends, in order.
TEST(EncodingItems, EmptyingOfResultAndOrderOfTexts)
{
    const std::u16string emptied = u"<Result emptied>";
    const struct {
        ItemFunction item;
        std::u16string input;
        std::vector<std::u16string> events;
    } cases[] = {
        {calcUnicodeToHex, u"云1", {emptied, u"unicode to hex result:\r\n4E91 0031 \r\n"}},
        {calcUnicodeToHex, u"", {u"InputA len zero\r\n"}},
        {calcHexToUnicode, u"4E91", {emptied, u"hex to unicode result:\r\n云\r\n"}},
        {calcHexToUnicode, u"4E9", {u"InputA len 需要4的倍数\r\n"}},
        {calcGbkToHex, u"云1", {u"d4c6 31 "}},
        {calcUtf8ToHex, u"云1", {u"e4ba91 31 "}},
        {calcHexToGbk, u"d4c6", {emptied, u"hex to gbk result:\r\n云\r\n"}},
        {calcHexToUtf8, u"e4ba91", {emptied, u"hex to utf8 result:\r\n云\r\n"}},
        {calcHexToGbk, u"d4c", {u"InputA hex位数错误\r\n"}},
        {calcHexToGbk, u"\td4c", {u"InputA hex位数错误\r\n"}},
        {calcHexToGbk, u"d4cz", {u"InputA第4个字符'z'不是hex\r\n", u"InputA hex位数错误\r\n"}},
        // The parser's own message is sent, then emptied away with Result.
        {calcHexToUtf8,
         std::u16string(2 * 20001, u'4'),
         {u"maxLen not enough\r\n", emptied, u"hex to utf8 result:\r\n\r\n"}},
        {calcTraditionalToSimplified, u"花開", {u"花开\r\n"}},
        {calcSimplifiedToTraditional, u"", {u"\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::u8(c.input.substr(0, 16)));
        ResultEvents log;
        Workbench wb;
        wb.setField(Field::Result, u"old\r\n");
        wb.setField(Field::InputA, c.input);
        wb.setHost(&log);
        c.item(wb);
        EXPECT_EQ(log.events, c.events);
    }
}

// --- "繁体转简体" / "简体转繁体" ----------------------------------------------

TEST(ScriptItems, MapAndAppendWithLineEnd)
{
    EXPECT_EQ(run(calcTraditionalToSimplified, u"", u"x"), u"x\r\n");
    EXPECT_EQ(run(calcSimplifiedToTraditional, u"", u"x"), u"x\r\n");
    EXPECT_EQ(run(calcTraditionalToSimplified, u"這個問題很簡單。ABC", u"x"), u"x这个问题很简单。ABC\r\n");
    EXPECT_EQ(run(calcSimplifiedToTraditional, u"这个问题很简单。ABC", u"x"), u"x這個問題很簡單。ABC\r\n");
    // Characters outside the basic plane and lone surrogates pass unchanged.
    std::u16string odd = u"😀開";
    odd.push_back(static_cast<char16_t>(0xD800));
    EXPECT_EQ(run(calcTraditionalToSimplified, odd),
              u"😀开" + std::u16string(1, static_cast<char16_t>(0xD800)) + u"\r\n");
}

// The script mapping of this platform never lengthens a text, so the room
// rule of the items is shown with stand-in mappings.
std::optional<std::u16string> lengthening(std::u16string_view text)
{
    return std::u16string(text) + u"x";
}
std::optional<std::u16string> failing(std::u16string_view)
{
    return std::nullopt;
}
std::optional<std::u16string> shortening(std::u16string_view text)
{
    return std::u16string(text.substr(1));
}

TEST(ScriptItems, AResultLongerThanTheInputShowsTheMessageBox)
{
    for (ScriptMapping mapping : {lengthening, failing}) {
        Bench b;
        b.set(Field::Result, u"kept");
        b.set(Field::InputA, u"花開");
        appendScriptMapping(b.wb, mapping);
        EXPECT_EQ(b.result(), u"kept");
        EXPECT_EQ(b.host.messages, std::vector<std::u16string>{u"LCMapStringW err"});
    }
    Bench b;
    b.set(Field::InputA, u"花開");
    appendScriptMapping(b.wb, shortening);
    EXPECT_EQ(b.result(), u"開\r\n");
    EXPECT_TRUE(b.host.messages.empty());
}

}  // namespace
}  // namespace korvex
