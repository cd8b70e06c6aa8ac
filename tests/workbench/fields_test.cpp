// Every row declares the fields its item reads and writes, each with a name
// in both languages, an option name and what it takes; an item that reads a
// box its row does not declare fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "catalogue/catalogue.h"
#include "support/test_support.h"

namespace korvex {
namespace {

const FieldUse* declared(const CatalogueItem& item, Field f)
{
    for (const FieldUse& use : item.fields)
        if (use.field == f)
            return &use;
    return nullptr;
}

std::string undeclaredReads(const CatalogueItem& item, unsigned reads)
{
    std::string names;
    for (Field f : kAllFields) {
        if (f == Field::Result || !(reads & (1u << static_cast<int>(f))))
            continue;
        const FieldUse* use = declared(item, f);
        if (use == nullptr || !use->read()) {
            names += ' ';
            names += test::u8(fieldName(f));
        }
    }
    return names;
}

// Run on its example, and again with junk in every box the row does not
// declare: the item reads no other box, and the junk changes nothing.
TEST(DeclaredFields, EveryItemReadsOnlyTheFieldsItsRowDeclares)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            if (!item.run)
                continue;
            SCOPED_TRACE(item.alias);
            for (bool junk : {false, true}) {
                test::Bench b;
                if (junk)
                    for (Field f : kAllFields)
                        if (f != Field::Result && declared(item, f) == nullptr)
                            b.set(f, u"zz 云 0x12,");
                applyGuidance(b.wb, item.name);
                if (junk)  // an example may write a box the row does not declare
                    for (Field f : kAllFields)
                        if (f != Field::Result && declared(item, f) == nullptr)
                            b.set(f, u"zz 云 0x12,");
                runItem(b.wb, item.name);
                EXPECT_EQ(undeclaredReads(item, b.wb.fieldsRead()), "")
                    << item.alias << " reads a field its row does not declare";
            }
        }
}

bool isOptionName(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    }) && s.front() != '-';
}

TEST(DeclaredFields, EachHasNamesAnOptionAndARule)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            SCOPED_TRACE(item.alias);
            if (item.run) {
                EXPECT_FALSE(item.fields.empty()) << "an item with an operation declares its fields";
            }
            std::set<Field> boxes;
            std::set<std::string_view> options;
            for (const FieldUse& use : item.fields) {
                SCOPED_TRACE(test::u8(fieldName(use.field)));
                ASSERT_NE(use.decl, nullptr);
                const FieldDecl& s = *use.decl;
                EXPECT_NE(use.field, Field::Result);
                EXPECT_TRUE(boxes.insert(use.field).second) << "declared twice";
                EXPECT_FALSE(s.zh.empty());
                EXPECT_FALSE(s.en.empty());
                EXPECT_TRUE(isOptionName(s.option)) << s.option;
                // --A ... --H stay; a name must not look like a letter option
                EXPECT_GT(s.option.size(), 1u) << s.option;
                EXPECT_TRUE(options.insert(s.option).second) << "option " << s.option << " twice in one row";
                if (use.read()) {
                    EXPECT_FALSE(s.ruleZh.empty()) << "a field that is read says what it takes";
                    EXPECT_FALSE(s.ruleEn.empty());
                }
                EXPECT_EQ(s.kind == FieldKind::Choice, !s.choices.empty());
                if (s.kind == FieldKind::Output) {
                    EXPECT_EQ(use.mode, FieldUse::Mode::Write) << "an output field is only written";
                }
            }
            // Written fields are the row's outputs, and outputs are declared.
            for (Field f : item.outputs) {
                const FieldUse* use = declared(item, f);
                EXPECT_TRUE(use != nullptr && use->written()) << test::u8(fieldName(f)) << " is written, not declared";
            }
        }
}

}  // namespace
}  // namespace korvex
