// The "SM4" item chosen from the catalogue as a user would: its guidance
// lines, its example values, and "StartCalc" on them at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "catalogue/catalogue.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::u8;

// Selects by position, as a list box does: the offset of the matching entry becomes the selection,
// then the change handler is called. It returns void because ASSERT_NE needs that, and a failed
// one leaves only this helper, not the calling test.
void choose(Workbench& wb, std::u16string_view category, std::u16string_view item)
{
    const auto& menu = wb.menuEntries();
    const auto cat = std::find(menu.begin(), menu.end(), category);
    ASSERT_NE(cat, menu.end());
    wb.setMenuSelection(static_cast<int>(cat - menu.begin()));
    OnMenuSelChange(wb);
    // Read only after OnMenuSelChange, so that the list is the one for the category just selected.
    const auto& items = wb.itemEntries();
    const auto it = std::find(items.begin(), items.end(), item);
    ASSERT_NE(it, items.end());
    wb.setItemSelection(static_cast<int>(it - items.begin()));
    OnItemSelChange(wb);
}

TEST(Sm4Example, GuidanceAndExampleValues)
{
    Bench b;
    startUp(b.wb);
    choose(b.wb, u"国密SM", u"SM4");
    // Emptied so that the exact comparison below sees only what applyGuidance writes.
    b.set(Field::Result, u"");
    ASSERT_TRUE(applyGuidance(b.wb, u"SM4"));
    EXPECT_EQ(
        b.result(),
        u"sm4,key = 128 bits, 16 Bytes, block = 128 bits, 32轮, GB/T 32907-2016\r\n"
        u"InputA输入hex数据,需要16字节的倍数，一次同时给出加密和解密结果\r\n"
        u"InputE输入1时列出轮密钥rk0~rk31和第一个分组每轮的输出X4~X35，写法同标准附录A，方便找第一处算错的轮\r\n");
    // 32 hex digits are 16 bytes, one whole block, which meets the multiple of 16 the guidance
    // asks for.
    EXPECT_EQ(b.get(Field::InputA), u"0123456789abcdeffedcba9876543210");
    EXPECT_EQ(b.get(Field::InputB), u"0123456789abcdeffedcba9876543210");
    EXPECT_EQ(b.get(Field::InputC), u"1");
    EXPECT_EQ(b.get(Field::InputD), u"FEDCBA98765432100123456789ABCDEF");
    const CatalogueItem* row = findCatalogueItemByAlias("sm4");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, u"SM4");
}

// GB/T 32907-2016, Annex A, example 1 as soon as the item is chosen.
TEST(Sm4Example, StartCalcShowsTheWorkedExample)
{
    Bench b;
    startUp(b.wb);
    choose(b.wb, u"国密SM", u"SM4");
    OnStartCalc(b.wb);
    // Both directions work on the same InputA, so the decrypt line is not the encryption undone
    // and does not show 01 23 45 again.
    EXPECT_EQ(u8(b.result()), "sm4 ecb encrypt:\r\n68 1e df 34 d2 06 96 5e 86 b3 e9 4f 53 6e 42 46 \r\n"
                              "sm4 ecb decrypt:\r\n93 38 37 5e 82 ee c1 cb be f6 5e df 87 57 a6 31 \r\n");
    EXPECT_TRUE(b.host.messages.empty());
    EXPECT_EQ(runItem(b.wb, u"SM4"), RunResult::Ok);
    // Only InputC differs from the run that just gave Ok, so the refusal comes from its value
    // alone.
    b.set(Field::InputC, u"4");
    EXPECT_EQ(runItem(b.wb, u"SM4"), RunResult::Failed);
}

}  // namespace
}  // namespace korvex
