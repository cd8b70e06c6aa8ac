// The second cipher operation list binds each item name to its operation.
#include <gtest/gtest.h>

#include <string>

#include "cipher/hitag2_items.h"
#include "cipher/idea_items.h"
#include "cipher/tea_items.h"
#include "support/test_support.h"
#include "workbench/operations.h"

namespace korvex {
namespace {

// Walks the returned list by index beside a table of expected pairs, so a reordered, renamed or
// missing entry fails just as a name bound to the wrong function does.
TEST(CipherMoreOperations, ListsTheSevenItems)
{
    const struct {
        std::u16string_view name;
        ItemFunction run;
    } expected[] = {
        {u"IDEA", calcIdea},   {u"TEA", calcTea},       {u"BTEA", calcBtea},         {u"XTEA", calcXtea},
        {u"XXTEA", calcXxtea}, {u"Hitag2", calcHitag2}, {u"Hitag2_", calcHitag2Ref},
    };
    const OperationList ops = cipherMoreOperations();
    // Asserted before the loop, which indexes expected by the size of ops: a longer list would
    // read past the table.
    ASSERT_EQ(ops.size(), std::size(expected));
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].name, expected[i].name) << test::u8(expected[i].name);
        EXPECT_EQ(ops[i].run, expected[i].run) << test::u8(expected[i].name);
    }
}

}  // namespace
}  // namespace korvex
