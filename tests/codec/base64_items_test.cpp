// The items "base64_Cipher" and "base64_Decipher": exact output sections and
// every message.
#include "items/codec/base64_items.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;

// Records every text that reaches Result, so that sections longer than the
// 10000-unit rule lets Result keep can still be checked one by one.
struct AppendLog : WorkbenchHost {
    void messageBox(std::u16string_view) override {}
    void resultAppended(std::u16string_view text) override { appends.emplace_back(text); }
    std::vector<std::u16string> appends;
};

std::u16string repeat(std::u16string_view piece, std::size_t times)
{
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::vector<std::u16string> appendsOf(ItemFunction item, const std::u16string& inputA)
{
    AppendLog log;
    Workbench wb(&log);
    wb.setField(Field::InputA, inputA);
    item(wb);
    return log.appends;
}

std::u16string runCipher(std::u16string_view inputA)
{
    Bench b;
    b.set(Field::InputA, inputA);
    calcBase64Cipher(b.wb);
    return b.result();
}

std::u16string runDecipher(std::u16string_view inputA)
{
    Bench b;
    b.set(Field::InputA, inputA);
    calcBase64Decipher(b.wb);
    return b.result();
}

TEST(Base64Cipher, ShowsTheTextAsCharactersAndCodes)
{
    EXPECT_EQ(runCipher(u"313233"), u"ascii type show\r\nMTIz\r\nhex type show\r\n4d 54 49 7a \r\n");
    EXPECT_EQ(runCipher(u" 31 32\r"), u"ascii type show\r\nMTI=\r\nhex type show\r\n4d 54 49 3d \r\n");
    EXPECT_EQ(runCipher(u"ff0A"), u"ascii type show\r\n/wo=\r\nhex type show\r\n2f 77 6f 3d \r\n");
}

TEST(Base64Cipher, KeepsWhatResultHeldAndDoesNotEmptyIt)
{
    Bench b;
    b.set(Field::Result, u"before\r\n");
    b.set(Field::InputA, u"31");
    calcBase64Cipher(b.wb);
    EXPECT_EQ(b.result(), u"before\r\nascii type show\r\nMQ==\r\nhex type show\r\n4d 51 3d 3d \r\n");
}

TEST(Base64Cipher, Messages)
{
    struct Case {
        std::u16string input;
        std::u16string result;
    };
    const Case cases[] = {
        {u"", u"error data length!"},
        {u"   ", u"error data length!"},
        {u"313", u"error data length!"},
        {u"0g", u"InputA第2个字符'g'不是hex\r\nerr hex data!"},
        {u"31\r\n32,", u"ascii type show\r\nMTI=\r\nhex type show\r\n4d 54 49 3d \r\n"},  // the one hex rule
        {u"3１", u"InputA第2个字符'１'不是hex\r\nerr hex data!"},  // a full-width digit is no hex digit
        {u"\\U4E91", u"InputA第1个字符'\\'不是hex\r\nerr hex data!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(runCipher(c.input), c.result);
    }
}

TEST(Base64Cipher, LongestDataThatFitsAndOneByteMore)
{
    // 11247 bytes give 14996 characters, with the terminator 14997 <= 15000.
    // aa aa aa encodes to "qqqq".
    const auto appends = appendsOf(calcBase64Cipher, std::u16string(2 * 11247, u'a'));
    ASSERT_EQ(appends.size(), 2u);
    EXPECT_EQ(appends[0], u"ascii type show\r\n" + std::u16string(14996, u'q') + u"\r\n");
    EXPECT_EQ(appends[1], u"hex type show\r\n" + repeat(u"71 ", 14996) + u"\r\n");

    EXPECT_EQ(runCipher(std::u16string(2 * 11248, u'a')), u"base64Encode error!");
}

TEST(Base64Decipher, ShowsTheBytesAsCharactersAndCodes)
{
    struct Case {
        std::u16string input;
        std::u16string result;
    };
    const Case cases[] = {
        {u"MTIz", u"ascii type show\r\n123\r\nhex type show\r\n31 32 33 \r\n"},
        // decoded length 2 although the last group is decoded whole
        {u"MTI=", u"ascii type show\r\n12\r\nhex type show\r\n31 32 \r\n"},
        // split over lines, with spaces: removed before anything else
        {u"  MT\r\nIz\nMT\rI= \r\n", u"ascii type show\r\n12312\r\nhex type show\r\n31 32 33 31 32 \r\n"},
        // "=" in the middle is the value 0
        {u"MT=zMQ==", u"ascii type show\r\n103"
                      u"1\r\nhex type show\r\n31 30 33 31 \r\n"},
        // bytes above 0x7f show as the characters of the same code
        {u"/+A=", u"ascii type show\r\n\u00ff\u00e0\r\nhex type show\r\nff e0 \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(runDecipher(c.input), c.result);
    }
}

TEST(Base64Decipher, AZeroByteEndsTheCharacterSection)
{
    // 31 00 32: the character section stops at the zero byte; the code
    // section is a separate append and arrives whole.
    EXPECT_EQ(runDecipher(u"MQAy"), u"ascii type show\r\n1hex type show\r\n31 00 32 \r\n");
}

TEST(Base64Decipher, Messages)
{
    struct Case {
        std::u16string input;
        std::u16string result;
    };
    const Case cases[] = {
        {u"", u"not all base64 letter"},       {u" \r\n ", u"not all base64 letter"},
        {u"MT\tIz", u"not all base64 letter"},  // tabs stay and are not letters
        {u"MTI-", u"not all base64 letter"},   {u"MTI_", u"not all base64 letter"},
        {u"ＭTIz", u"not all base64 letter"},  // full-width letter
        {u"MTIzM", u"mod 4 not zero"},         {u"MTI", u"mod 4 not zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.input));
        EXPECT_EQ(runDecipher(c.input), c.result);
    }
}

// The decoded bytes are held in 10000 bytes: 13332 characters decode to 9999
// bytes and are taken; a longer text is refused before decoding instead of
// being written past the buffer.
TEST(Base64Decipher, TextLongerThanTheBufferHoldsIsRefused)
{
    // "MMMM" decodes to 30 c3 0c.
    const auto appends = appendsOf(calcBase64Decipher, std::u16string(13332, u'M'));
    ASSERT_EQ(appends.size(), 2u);
    EXPECT_EQ(appends[0], u"ascii type show\r\n" + repeat(u"0\u00c3\u000c", 3333) + u"\r\n");
    EXPECT_EQ(appends[1], u"hex type show\r\n" + repeat(u"30 c3 0c ", 3333) + u"\r\n");

    EXPECT_EQ(runDecipher(std::u16string(13336, u'M')), u"base64 text too long!");
    EXPECT_EQ(runDecipher(std::u16string(400000, u'A')), u"base64 text too long!");
}

}  // namespace
}  // namespace korvex
