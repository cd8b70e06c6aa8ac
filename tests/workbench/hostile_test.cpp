// Every item against a table of nasty field texts: nothing may crash, hang or
// touch a field the item does not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "support/test_support.h"

namespace korvex {
namespace {

// The label only names the text in a failure message. Lengths count UTF-16 code units: 20001 bytes
// of hex are 40002 digits, and the mixed CJK text is 5 * 200 = 1000 units.
std::vector<std::pair<const char*, std::u16string>> nastyTexts()
{
    std::u16string hex20001;
    for (int i = 0; i < 20001; ++i)
        hex20001 += u"a5";
    std::u16string cjk;
    for (int i = 0; i < 200; ++i)
        cjk += u"云a開1€";
    // The surrogate literal is split because \xD800 would otherwise take b2 as further hex digits.
    // The last entry passes its length, 6, since construction from the bare literal would stop at
    // the first zero.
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
        {"lone surrogate", u"a1\xD800"
                           u"b2\xDC00"},
        {"zero code units", std::u16string(u"a1\0b2\0", 6)},
    };
}

TEST(HostileInput, EveryItemSurvivesAndKeepsOtherFields)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            for (const auto& [label, text] : nastyTexts()) {
                // A fresh bench for each round keeps one text's leftovers out of the next.
                for (bool chosenFirst : {false, true}) {
                    test::Bench b;
                    for (Field f : kAllFields)
                        b.set(f, text);
                    if (chosenFirst)
                        applyGuidance(b.wb, item.name);
                    // Taken after applyGuidance, so what choosing the item writes does not count
                    // as a change made by the run.
                    std::u16string before[kFieldCount];
                    for (Field f : kAllFields)
                        before[static_cast<int>(f)] = b.get(f);
                    // The second run starts from whatever the first left in Result and the output
                    // fields.
                    runItem(b.wb, item.name);
                    runItem(b.wb, item.name);
                    for (Field f : kAllFields) {
                        if (f == Field::Result)
                            continue;
                        // Fields the row declares as outputs may change; any other must read back
                        // as it did before both runs.
                        if (std::find(item.outputs.begin(), item.outputs.end(), f) != item.outputs.end())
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
