// The find line's matching (catalogue/find.h): names and aliases first, then
// the keywords the rows declare, any case; and what the keywords must be.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/find.h"
#include "support/test_support.h"

namespace korvex {
namespace {

std::vector<std::u16string_view> namesOf(const std::vector<ItemMatch>& found)
{
    std::vector<std::u16string_view> names;
    for (const ItemMatch& m : found)
        names.push_back(m.item->name);
    return names;
}

bool holdsFolded(std::u16string_view text, std::u16string_view part)
{
    std::u16string t(text), p(part);
    for (std::u16string* s : {&t, &p})
        for (char16_t& c : *s)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
    return t.find(p) != std::u16string::npos;
}

std::u16string widen(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

// What the find line is asked most: the item of that name comes first, the
// items that cover it follow.
TEST(Find, OwnNameFirstThenKeywords)
{
    const std::vector<Category>& cats = catalogue();
    struct Case {
        std::u16string_view typed;
        std::u16string_view first;
        bool firstByName;                            // else by a keyword: no name holds the text
        std::vector<std::u16string_view> alsoFinds;  // by a keyword, after every name match
    };
    const Case cases[] = {
        {u"modbus", u"modbus_crc", true, {u"CRC模型计算"}},
        {u"sha256", u"SHA256", true, {u"文件校验", u"HMAC"}},
        {u"SHA-256", u"SHA256", true, {u"文件校验", u"HMAC"}},  // the name without its separators
        {u"aes gcm", u"AES_GCM", true, {}},
        {u"intel", u"镜像信息", false, {u"镜像转换", u"镜像比较", u"镜像合并"}},
        {u"elf", u"镜像信息", false, {u"镜像转换", u"镜像比较"}},
        {u"memory map", u"镜像信息", false, {}},
        {u"firmware", u"hex转bin文件", false, {u"CRC模型计算", u"文件校验", u"镜像信息", u"镜像合并"}},
        {u"  ＭＯＤＢＵＳ ", u"modbus_crc", true, {u"CRC模型计算"}},  // full-width letters, spaces around
        {u"国密", u"SM2秘钥对生成", false, {u"SM4", u"SM9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.typed));
        const std::vector<ItemMatch> found = findItems(cats, c.typed);
        ASSERT_FALSE(found.empty());
        const std::vector<std::u16string_view> names = namesOf(found);
        // Name and alias matches come first, then keyword matches, each in
        // the lists' order; no item twice.
        const auto firstByKeyword =
            std::find_if(found.begin(), found.end(), [](const ItemMatch& m) { return m.byKeyword; });
        EXPECT_TRUE(std::all_of(firstByKeyword, found.end(), [](const ItemMatch& m) { return m.byKeyword; }));
        EXPECT_EQ(std::set<std::u16string_view>(names.begin(), names.end()).size(), names.size());
        EXPECT_EQ(found.front().byKeyword, !c.firstByName);
        EXPECT_EQ(names.front(), c.first);
        for (std::u16string_view also : c.alsoFinds) {
            const auto at = std::find(names.begin(), names.end(), also);
            ASSERT_NE(at, names.end()) << test::u8(also);
            EXPECT_TRUE(found[static_cast<std::size_t>(at - names.begin())].byKeyword) << test::u8(also);
        }
    }
}

// A hand-made table shows the ranking alone: an item found by its name
// stands before one found by a keyword even where the table lists it later,
// and an item found both ways is listed once, as found by its name.
TEST(Find, RankingOverASmallTable)
{
    const std::vector<Category> cats = {
        {.name = u"one",
         .items = {{.name = u"Alpha", .alias = "alpha", .keywords = {u"gamma"}},
                   {.name = u"Beta", .alias = "beta", .keywords = {u"gamma ray", u"beta"}}}},
        {.name = u"two", .items = {{.name = u"Gamma", .alias = "g"}, {.name = u"Delta", .alias = "delta-gamma"}}},
    };
    struct Case {
        std::u16string_view typed;
        std::vector<std::u16string_view> names;
    };
    const Case cases[] = {
        {u"gamma", {u"Gamma", u"Delta", u"Alpha", u"Beta"}},
        {u"GAMMA R", {u"Beta"}},
        {u"beta", {u"Beta"}},
        {u"DELTA_GAMMA", {u"Delta"}},  // its alias, the separator aside
        {u"-", {u"Delta"}},            // a separator alone matches only as typed
        {u"a", {u"Alpha", u"Beta", u"Gamma", u"Delta"}},
        {u"", {}},
        {u" \u3000", {}},
        {u"zeta", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::u8(c.typed));
        const std::vector<ItemMatch> found = findItems(cats, c.typed);
        EXPECT_EQ(namesOf(found), c.names);
        for (const ItemMatch& m : found)
            EXPECT_EQ(m.category->items.data() <= m.item &&
                          m.item < m.category->items.data() + m.category->items.size(),
                      true);
    }
    EXPECT_FALSE(findItems(cats, u"gamma")[1].byKeyword);  // "delta-gamma", its alias
    EXPECT_TRUE(findItems(cats, u"gamma")[2].byKeyword);
}

// Every row says what else it is found by; each keyword is lower case, without
// spaces around it, listed once, and not already in the item's name or alias.
TEST(Find, EveryRowDeclaresKeywords)
{
    for (const Category& cat : catalogue()) {
        for (const CatalogueItem& item : cat.items) {
            SCOPED_TRACE(test::u8(item.name));
            EXPECT_FALSE(item.keywords.empty());
            std::set<std::u16string_view> seen;
            for (std::u16string_view k : item.keywords) {
                SCOPED_TRACE(test::u8(k));
                EXPECT_FALSE(k.empty());
                EXPECT_TRUE(seen.insert(k).second);
                EXPECT_NE(k.front(), u' ');
                EXPECT_NE(k.back(), u' ');
                EXPECT_TRUE(std::none_of(k.begin(), k.end(), [](char16_t ch) { return ch >= u'A' && ch <= u'Z'; }));
                EXPECT_FALSE(holdsFolded(item.name, k) || holdsFolded(widen(item.alias), k));
            }
        }
    }
}

// However long or strange the text, matching ends and finds only what it
// should.
TEST(Find, LongAndOddTexts)
{
    const std::u16string longText(100000, u'a');
    EXPECT_TRUE(findItems(catalogue(), longText).empty());
    const std::u16string odd = {u'\0', u'\xd800', u'\xffff'};
    EXPECT_TRUE(findItems(catalogue(), odd).empty());
    EXPECT_FALSE(findItems(catalogue(), u"\\x").empty());  // hex加\x, hex去\x
}

}  // namespace korvex
