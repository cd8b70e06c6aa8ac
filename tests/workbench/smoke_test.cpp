/*
 * Checks that the test support builds and one append reaches Result.
 */
#include <gtest/gtest.h>
#include "support/test_support.h"
TEST(Smoke, Builds) { korvex::test::Bench b; b.wb.appendResult(u"x"); EXPECT_EQ(b.result(), u"x"); }
