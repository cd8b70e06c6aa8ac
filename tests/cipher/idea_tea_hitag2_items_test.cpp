// The worked examples of the IDEA, TEA-family and Hitag2 items give exact
// Result texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "items/cipher/hitag2_items.h"
#include "items/cipher/idea_items.h"
#include "items/cipher/tea_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

// Worked examples run through the list by name, with the exact text each item
// leaves in Result. The expected texts were computed with a separate
// implementation of the ciphers written from their descriptions (IDEA with
// little-endian words; the TEA family with big-endian words; Hitag2 bit by
// bit over a 48-entry register), not with this code.
struct Worked {
    const char16_t* item;
    const char16_t* a;
    const char16_t* b;
    const char16_t* c;
    const char* expected;  // after the run, from a Result holding "old\r\n"
};

constexpr const char16_t* kExampleKey = u"7C0E5A92D4B16F38E2907A5C13D8B46F";

const Worked kWorked[] = {
    // The items' own example values.
    {u"IDEA", u"A1A2A3A4A5A6A7A8", kExampleKey, u"",
     "idea encript result:\r\n1d 6b 39 0d 09 80 d8 43 \r\nidea decript result:\r\n95 0f 1b 3b 25 98 da 53 \r\n"},
    {u"TEA", u"A1A2A3A4A5A6A7A8", kExampleKey, u"",
     "tea encript result:\r\n07 82 22 f4 9c 2f 3d f2 \r\ntea decript result:\r\n98 b4 55 98 60 28 50 47 \r\n"},
    {u"BTEA", u"A1A2A3A4A5A6A7A8", kExampleKey, u"",
     "btea encript result:\r\n51 c8 d9 24 a3 fe de 49 \r\nbtea decript result:\r\n9a 91 46 ac 10 48 03 d9 \r\n"},
    {u"XTEA", u"A1A2A3A4A5A6A7A8", kExampleKey, u"",
     "xtea encript result:\r\n80 23 82 4d 8f c6 f7 6f \r\nxtea decript result:\r\nbb 1a dd 70 f0 f0 85 60 \r\n"},
    {u"XXTEA", u"A1A2A3A4A5A6A7A8", kExampleKey, u"",
     "xxtea encript result:\r\n51 c8 d9 24 a3 fe de 49 \r\nxxtea decript result:\r\n9a 91 46 ac 10 48 03 d9 \r\n"},
    {u"Hitag2", u"C3E8015A", u"2BA43E7E", u"93A6E2F0C47D", "old\r\n96 f9 37 90 \r\n"},
    {u"Hitag2_", u"0AD7B94E", u"69574349", u"E6C13B8F5024",
     "old\r\n09 b1 01 36 82 4a eb 11 e5 84 f0 00 0f 98 e9 7e \r\n"},
    // The all-zero key: every subkey 0, every multiplication on the 65536 branch.
    {u"IDEA", u"0000000000000000", u"00000000000000000000000000000000", u"",
     "idea encript result:\r\n01 00 01 00 00 00 00 00 \r\nidea decript result:\r\n01 00 01 00 00 00 00 00 \r\n"},
    // 12 bytes: the last 8-byte block completed with zero bytes, 12 shown;
    // BTEA mixes the three words together.
    {u"TEA", u"A1A2A3A4A5A6A7A831323334", kExampleKey, u"",
     "tea encript result:\r\n07 82 22 f4 9c 2f 3d f2 01 8f 4a 4c \r\n"
     "tea decript result:\r\n98 b4 55 98 60 28 50 47 71 d0 94 a0 \r\n"},
    {u"XTEA", u"A1A2A3A4A5A6A7A831323334", kExampleKey, u"",
     "xtea encript result:\r\n80 23 82 4d 8f c6 f7 6f 91 30 50 d7 \r\n"
     "xtea decript result:\r\nbb 1a dd 70 f0 f0 85 60 9c 90 bb c3 \r\n"},
    {u"XXTEA", u"A1A2A3A4A5A6A7A831323334", kExampleKey, u"",
     "xxtea encript result:\r\n51 c8 d9 24 a3 fe de 49 41 91 cc 77 \r\n"
     "xxtea decript result:\r\n9a 91 46 ac 10 48 03 d9 de 6b 16 7b \r\n"},
    {u"BTEA", u"A1A2A3A4A5A6A7A831323334", kExampleKey, u"",
     "btea encript result:\r\n16 6e cd 52 df 23 6c a3 48 9f 44 08 \r\n"
     "btea decript result:\r\n1b 1b 73 4a df c1 1a 29 6d 2d dd c2 \r\n"},
    // One word, 58 cycles; 16 bytes as one block of four words, 19 cycles.
    {u"BTEA", u"A1A2A3A4", kExampleKey, u"",
     "btea encript result:\r\nae 4a 89 f8 \r\nbtea decript result:\r\n01 c6 ad ec \r\n"},
    {u"BTEA", u"A1A2A3A4A5A6A7A83132333435363738", kExampleKey, u"",
     "btea encript result:\r\n6b 07 c8 ab 56 4a a3 75 9a 6c 30 3d fb 47 ce 30 \r\n"
     "btea decript result:\r\n9a 9c 97 6c bd 31 9b 63 cc 8f f6 07 a0 6c 3e 35 \r\n"},
};

// Shown as the case's name in test lists and failures, not as raw bytes.
void PrintTo(const Worked& c, std::ostream* os)
{
    *os << test::u8(c.item) << " over " << test::u8(c.a);
}

class CipherMoreWorked : public ::testing::TestWithParam<Worked> {};

TEST_P(CipherMoreWorked, ExactResultText)
{
    const Worked& w = GetParam();
    const struct {
        std::u16string_view name;
        ItemFunction run;
    } items[] = {
        {u"IDEA", calcIdea},   {u"TEA", calcTea},       {u"BTEA", calcBtea},         {u"XTEA", calcXtea},
        {u"XXTEA", calcXxtea}, {u"Hitag2", calcHitag2}, {u"Hitag2_", calcHitag2Ref},
    };
    ItemFunction run = nullptr;
    for (const auto& item : items)
        if (item.name == w.item)
            run = item.run;
    ASSERT_NE(run, nullptr) << test::u8(w.item);
    test::Bench b;
    b.set(Field::Result, u"old\r\n");
    b.set(Field::InputA, w.a);
    b.set(Field::InputB, w.b);
    b.set(Field::InputC, w.c);
    run(b.wb);
    EXPECT_EQ(test::u8(b.result()), w.expected) << test::u8(w.item) << " " << test::u8(w.a);
}

INSTANTIATE_TEST_SUITE_P(Examples, CipherMoreWorked, ::testing::ValuesIn(kWorked));

}  // namespace
}  // namespace korvex
