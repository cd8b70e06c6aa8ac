// Every refusal carries its reason in the outcome: korvex-cli's line on
// stderr and the window's status come from it, never from Result. Each item
// is run on its example with one box at a time made wrong, and with every
// box empty; whatever it refuses, it says why, in a line Result shows too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "support/test_support.h"

namespace korvex {
namespace {

struct Spoiled {
    const char* what;
    std::u16string_view text;
};

constexpr Spoiled kSpoilers[] = {
    {"not hex", u"zz 云 0x12,"},
    {"an odd digit", u"A1A2A"},
    {"one byte", u"41"},
    {"a big number", u"99999999999999999999999"},
    {"empty", u""},
};

void expectReason(const CatalogueItem& item, test::Bench& b, const std::string& how)
{
    std::u16string reason;
    const RunResult r = runItem(b.wb, item.name, reason);
    if (r != RunResult::Failed && r != RunResult::Trouble) {
        EXPECT_EQ(reason, u"") << item.alias << " " << how;
        return;
    }
    EXPECT_NE(reason, u"") << item.alias << " " << how << ": refused without a reason";
    EXPECT_EQ(reason.find_first_of(u"\r\n"), std::u16string::npos) << item.alias << " " << how;
    // A line of Result (or one that names its box before it: "InputA: mod
    // 2 not zero"), or a message box's text.
    std::u16string_view line = reason;
    if (line.starts_with(u"Input") && line.size() > 8 && line.substr(6, 2) == u": ")
        line.remove_prefix(8);
    const bool boxed = std::find(b.host.messages.begin(), b.host.messages.end(), reason) != b.host.messages.end();
    EXPECT_TRUE(boxed || b.wb.field(Field::Result).find(line) != std::u16string::npos)
        << item.alias << " " << how << ": the reason '" << test::u8(reason) << "' is not in Result";
}

TEST(RefusalReason, EveryRefusalSaysWhy)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            if (!item.run)
                continue;
            {
                test::Bench b;
                expectReason(item, b, "with every box empty");
            }
            for (const FieldUse& use : item.fields) {
                // A junk path to write to would leave files behind.
                if (!use.read() || use.decl->kind == FieldKind::OutputPath || use.decl->kind == FieldKind::Output)
                    continue;
                for (const Spoiled& s : kSpoilers) {
                    test::Bench b;
                    applyGuidance(b.wb, item.name);
                    b.set(use.field, s.text);
                    expectReason(item, b, test::u8(fieldName(use.field)) + " " + s.what);
                }
            }
        }
}

}  // namespace
}  // namespace korvex
