// Every item against a table of nasty field texts: nothing may crash, hang or
// touch a field the item does not write.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/test_support.h"
#include "workbench/catalogue.h"

namespace korvex {
namespace {

// Fields other than Result that an item may write when it runs.
const std::map<std::u16string_view, std::set<Field>>& writtenFields()
{
    static const std::map<std::u16string_view, std::set<Field>> table = {
        {u"hex字符串位反向", {Field::InputB, Field::InputC}},
        {u"hex单字节反向", {Field::InputB, Field::InputC}},
        {u"crc32", {Field::InputE}},
        {u"crc16", {Field::InputE}},
        {u"crc8", {Field::InputE, Field::InputF}},
        {u"SM2秘钥对生成", {Field::InputB, Field::InputC, Field::InputD, Field::InputF}},
        {u"SM2签名", {Field::InputG, Field::InputH}},
        {u"SM2_Encrypt", {Field::InputG}},
    };
    return table;
}

std::vector<std::pair<const char*, std::u16string>> nastyTexts()
{
    std::u16string hex20001;
    for (int i = 0; i < 20001; ++i)
        hex20001 += u"a5";
    std::u16string cjk;
    for (int i = 0; i < 200; ++i)
        cjk += u"云a開1€";
    return {
        {"empty", u""},
        {"one character", u"7"},
        {"odd hex", u"a1a2a"},
        {"20001 bytes of hex", hex20001},
        {"100000 characters", std::u16string(100000, u'f')},
        {"only spaces", std::u16string(300, u' ')},
        {"only CR LF", u"\r\n\r\n\r\n\r\n"},
        {"non-hex", u"ghijklmnopqrstuv-=+/"},
        {"full-width digits", u"０１２３４５６７８９ＡＢ"},
        {"mixed CJK", cjk},
        {"lone surrogate", u"a1\xD800" u"b2\xDC00"},
        {"zero code units", std::u16string(u"a1\0b2\0", 6)},
    };
}

TEST(HostileInput, EveryItemSurvivesAndKeepsOtherFields)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            auto written = writtenFields().find(item.name);
            for (const auto& [label, text] : nastyTexts()) {
                for (bool chosenFirst : {false, true}) {
                    test::Bench b;
                    for (Field f : kAllFields)
                        b.set(f, text);
                    if (chosenFirst)
                        b.wb.applyGuidance(item.name);
                    std::u16string before[kFieldCount];
                    for (Field f : kAllFields)
                        before[static_cast<int>(f)] = b.get(f);
                    b.wb.runItem(item.name);
                    b.wb.runItem(item.name);
                    for (Field f : kAllFields) {
                        if (f == Field::Result)
                            continue;
                        if (written != writtenFields().end() && written->second.count(f))
                            continue;
                        EXPECT_EQ(b.get(f), before[static_cast<int>(f)])
                            << test::u8(item.name) << " / " << label << " changed " << test::u8(fieldName(f));
                    }
                }
            }
        }
}

}  // namespace
}  // namespace korvex
