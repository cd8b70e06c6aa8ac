// One hex rule for every item: over an item's own example, the same bytes
// written with tabs, lone line feeds or as a C array give the same answer,
// and a mistyped digit or a minus sign is refused with the field's line
// instead of being read as some other byte.
#include <gtest/gtest.h>

#include <string>

#include <unicode/uchar.h>

#include "catalogue/catalogue.h"
#include "support/test_support.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"

namespace korvex {
namespace {

struct HexFieldCase {
    std::u16string_view item;
    Field field;
    std::u16string_view data = {};  // InputA, where the example leaves it empty
};

// Items of every family, each with one of the fields it reads as hex.
const HexFieldCase kCases[] = {
    {u"累加和计算", Field::InputA}, {u"hex转义", Field::InputB, u"0102A1B2C3D4E5F6A1B2"},
    {u"modbus_crc", Field::InputA}, {u"hex转二进制", Field::InputA},
    {u"Hex转GBK", Field::InputA},   {u"Hex转uicode", Field::InputA},
    {u"crc16", Field::InputA},      {u"CRC模型计算", Field::InputA},
    {u"MD5", Field::InputA},        {u"HMAC", Field::InputB},
    {u"HKDF", Field::InputA},       {u"SM3", Field::InputA},
    {u"AES128", Field::InputB},     {u"AES_GCM", Field::InputD},
    {u"AES_CMAC", Field::InputA},   {u"DES", Field::InputB},
    {u"TEA", Field::InputA},        {u"SM4", Field::InputA},
    {u"Hitag2", Field::InputC},     {u"SM9验证签名", Field::InputA},
};

struct ItemRun {
    RunResult outcome;
    std::u16string result;
};

ItemRun runWith(const HexFieldCase& c, const std::u16string* text)
{
    test::Bench b;
    applyGuidance(b.wb, c.item);
    if (!c.data.empty())
        b.set(Field::InputA, c.data);
    if (text != nullptr)
        b.set(c.field, *text);
    b.set(Field::Result, u"");
    const RunResult outcome = runItem(b.wb, c.item);
    return {outcome, b.result()};
}

std::u16string digitsOf(std::u16string_view text)
{
    std::u16string digits;
    for (char16_t ch : text)
        if (hexDigitValue(ch) >= 0)
            digits += ch;
        else if (ch != u' ')
            return {};
    return digits;
}

// The example's digits, two by two, joined as `before` + pair + `after`.
std::u16string rewritten(std::u16string_view digits, std::u16string_view before, std::u16string_view after)
{
    std::u16string out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out += before;
        out += digits.substr(i, 2);
        out += after;
    }
    return out;
}

TEST(OneHexRule, SeparatorsKeepTheAnswerAndTyposAreRefused)
{
    for (const HexFieldCase& c : kCases) {
        SCOPED_TRACE(test::u8(c.item) + " " + test::u8(fieldName(c.field)));
        test::Bench probe;
        ASSERT_TRUE(applyGuidance(probe.wb, c.item));
        // Items whose example leaves the data to the user get some.
        std::u16string digits = digitsOf(probe.get(c.field));
        if (digits.empty())
            digits = c.field == Field::InputA ? u"0102A1B2C3D4E5F6" : u"A1B2";
        const ItemRun example = runWith(c, &digits);
        ASSERT_EQ(example.outcome, RunResult::Ok) << test::u8(example.result);

        const std::u16string same[] = {
            rewritten(digits, u"", u"\t"),
            rewritten(digits, u"\n", u""),
            rewritten(digits, u"0x", u", "),
            u"\t" + digits + u"\r\n",
        };
        for (const std::u16string& text : same) {
            SCOPED_TRACE(test::u8(text));
            const ItemRun run = runWith(c, &text);
            EXPECT_EQ(run.outcome, RunResult::Ok);
            EXPECT_EQ(run.result, example.result);
        }

        // The items of fixed texts keep their line; every other item
        // refuses with the field readers' standard one.
        const CatalogueItem* row = findCatalogueItem(c.item);
        ASSERT_NE(row, nullptr);
        const FieldDecl* decl = nullptr;
        for (const FieldUse& use : row->fields)
            if (use.field == c.field)
                decl = use.decl;
        ASSERT_NE(decl, nullptr);
        const std::u16string name(fieldName(c.field));
        auto line = [&](std::size_t position, std::u16string_view shown) {
            const std::u16string at = test::u16(std::to_string(position));
            return row->fixedTexts ? name + u"第" + at + u"个字符'" + std::u16string(shown) + u"'不是hex\r\n"
                                   : fieldTitle(c.field, *decl) + u": hex, got '" + std::u16string(shown) +
                                         u"' (character " + at + u")\r\n";
        };

        const struct {
            std::u16string text;
            std::u16string line;
        } refused[] = {
            {digits.substr(0, digits.size() - 1) + u"x", line(digits.size(), u"x")},
            {u"-" + digits.substr(1), line(1, u"-")},
            {digits.substr(0, 2) + u"\u3000Gc" + digits.substr(4), line(4, u"G")},
        };
        for (const auto& r : refused) {
            SCOPED_TRACE(test::u8(r.text));
            const ItemRun run = runWith(c, &r.text);
            EXPECT_EQ(run.outcome, RunResult::Failed);
            EXPECT_NE(run.result.find(r.line), std::u16string::npos) << test::u8(run.result);
        }
    }
}

// The white space between hex digits is Unicode's, ASCII included (which
// is told without ICU): the same answer for every code unit.
TEST(OneHexRule, WhiteSpaceIsUnicodesForEveryCodeUnit)
{
    for (std::uint32_t c = 0; c <= 0xffff; ++c)
        ASSERT_EQ(isWideSpace(static_cast<char16_t>(c)), u_isUWhiteSpace(static_cast<UChar32>(c)) != 0) << c;
}

}  // namespace
}  // namespace korvex
