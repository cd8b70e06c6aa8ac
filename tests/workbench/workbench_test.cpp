// The fields, the output channel and the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;

// Records every host callback in order, to check what a front end sees.
class TraceHost : public WorkbenchHost {
public:
    // Each event is a prefix and a text. "set:" carries the field's name and not its new content,
    // so tests that need the content read the field as well.
    void messageBox(std::u16string_view text) override { events.push_back("box:" + test::u8(text)); }
    void resultAppended(std::u16string_view text) override { events.push_back("append:" + test::u8(text)); }
    void fieldChanged(Field f) override { events.push_back("set:" + test::u8(fieldName(f))); }
    std::vector<std::string> events;
};

// Result is emptied when it already holds more than 10000 code units; the length of the new text
// plays no part. From 10000 units "xy" gives 10002, while from 10001 the old text goes and 2
// remain.
TEST(AppendResult, LimitIsTestedBeforeEachAppend)
{
    struct Case {
        std::size_t before;
        std::size_t after;  // length once "xy" is appended
    };
    for (Case c : {Case{0, 2}, Case{9999, 10001}, Case{10000, 10002}, Case{10001, 2}, Case{25000, 2}}) {
        Bench b;
        b.set(Field::Result, std::u16string(c.before, u'r'));
        b.wb.appendResult(u"xy");
        EXPECT_EQ(b.result().size(), c.after) << "before=" << c.before;
        // The new text must be whole at the end in either case, whether or not the old text was
        // dropped.
        EXPECT_EQ(b.result().substr(b.result().size() - 2), u"xy");
    }
}

// Each "\r\n" counts as two units, so 5000 of them sit exactly on the limit. The next append is
// kept and takes Result to 30000, and only the one after that, "z", finds it over the limit and
// empties it.
TEST(AppendResult, CrLfCountsTwoAndAnAppendMayOvershoot)
{
    Bench b;
    std::u16string lines;
    for (int i = 0; i < 5000; ++i)
        lines += u"\r\n";  // exactly 10000 code units
    b.wb.appendResult(lines);
    b.wb.appendResult(std::u16string(20000, u'a'));  // kept: 10000 is not over the limit
    EXPECT_EQ(b.result().size(), 30000u);
    b.wb.appendResult(u"z");
    EXPECT_EQ(b.result(), u"z");
}

TEST(AppendResult, TextEndsAtZeroCodeUnit)
{
    Bench b;
    // The length is passed so that the view really contains the zero; without it the view would
    // end at "ab" and the cut would go untested.
    b.wb.appendResult(std::u16string_view(u"ab\0cd", 5));
    // Starts with a zero and so adds nothing. The "e" that follows lands directly after "ab",
    // which shows that the zero itself is not stored either.
    b.wb.appendResult(std::string_view("\0x", 2));
    b.wb.appendResult(u"e");
    EXPECT_EQ(b.result(), u"abe");
}

// A byte becomes the code unit of the same value: 0xFF turns into U+00FF, although it is not valid
// UTF-8 on its own.
TEST(AppendResult, AsciiOverloadMapsBytesToLatin1)
{
    Bench b;
    b.wb.appendResult(std::string_view("A\xff"));
    EXPECT_EQ(b.result(), u"A\u00ff");
}

TEST(AppendResult, HostSeesEmptyingThenAppendInOrder)
{
    TraceHost host;
    Workbench wb(&host);
    wb.setField(Field::Result, std::u16string(10001, u'x'));
    // Filling the field is reported to the host too, so those events are dropped before the part
    // under test.
    host.events.clear();
    wb.appendResult(u"new");
    wb.clearResult();
    // The first "set:Result" is the emptying, as 10001 units are over the limit; the last one
    // comes from clearResult().
    EXPECT_EQ(host.events, (std::vector<std::string>{"set:Result", "append:new", "set:Result"}));
    EXPECT_EQ(wb.field(Field::Result), u"");
}

// Writing the text in place changes nothing a caller or host sees: the
// limit, the emptying, the cut at a zero code unit, the order.
TEST(AppendResult, InPlaceGivesWhatACopyGives)
{
    // Zeros at each place in a group of four units and past it.
    const std::u16string texts[] = {u"xy",
                                    std::u16string(u"ab\0cd", 5),
                                    u"",
                                    std::u16string(u"\0abcdefg", 8),
                                    std::u16string(u"a\0bcd", 5),
                                    std::u16string(u"abcdefg\0", 8),
                                    std::u16string(u"abcdefgh\0ij", 11),
                                    std::u16string(u"abcdefghijkl")};
    // 0 and 5 stay under the limit and 10001 forces the emptying. With 5 units already present,
    // the new text does not begin at a multiple of four.
    for (const std::size_t before : {std::size_t{0}, std::size_t{5}, std::size_t{10001}})
        for (const std::u16string& text : texts) {
            // One host for each workbench, so that the two event lists can be compared as wholes.
            TraceHost copyHost, moveHost;
            Workbench copied(&copyHost), moved(&moveHost);
            copied.setField(Field::Result, std::u16string(before, u'r'));
            moved.setField(Field::Result, std::u16string(before, u'r'));
            copied.appendResult(std::u16string_view(text));
            // The callback gets the Result string and appends to it, zeros included. Cutting the
            // text at the first zero is left to appendResultInPlace().
            moved.appendResultInPlace([&text](std::u16string& r) { r += text; });
            EXPECT_EQ(moved.field(Field::Result), copied.field(Field::Result)) << before << " " << test::u8(text);
            EXPECT_EQ(moveHost.events, copyHost.events) << before << " " << test::u8(text);
        }
}

// A workbench made without a host must skip the callbacks: the message is dropped, while Result is
// still written.
TEST(AppendResult, WithoutHostNothingIsLost)
{
    Workbench wb;
    wb.appendResult(u"a");
    wb.messageBox(u"dropped");
    EXPECT_EQ(wb.field(Field::Result), u"a");
}

TEST(StartCalc, NoSelectionReportsEveryTime)
{
    Bench b;
    startUp(b.wb);
    // Clears whatever startUp() wrote, so that the two error lines are all that is compared. The
    // second line shows that a repeated press appends and does not replace.
    b.set(Field::Result, u"");
    OnStartCalc(b.wb);
    OnStartCalc(b.wb);
    EXPECT_EQ(b.result(), u"Err List index\r\nErr List index\r\n");
}

// Items listed without an operation match or miss the dispatch table and
// change nothing at all.
TEST(StartCalc, ItemsWithoutOperationChangeNothing)
{
    // An empty run marks a row that is listed without an operation.
    std::vector<std::u16string_view> names;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (!item.run)
                names.push_back(item.name);
    for (std::u16string_view name : names) {
        Bench b;
        for (Field f : kAllFields)
            b.set(f, u"A1A2");
        // Puts the name straight into the item list, so index 0 selects it without going through
        // start-up and the category menu.
        b.wb.addItemEntry(name);
        b.wb.setItemSelection(0);
        OnStartCalc(b.wb);
        // Result is included here: such an item may not even print a line.
        for (Field f : kAllFields)
            EXPECT_EQ(b.get(f), u"A1A2");
        EXPECT_TRUE(b.host.messages.empty());
    }
}

// Names compare exactly: a near miss runs nothing.
TEST(StartCalc, NamesCompareExactly)
{
    // The trailing space alone makes this a different name.
    Bench b;
    EXPECT_EQ(runItem(b.wb, u"crc16 "), RunResult::NotFound);
    EXPECT_EQ(runItem(b.wb, u"no such item"), RunResult::NotFound);
}

// Result counts among the fields that must keep their text.
TEST(ClearInputA, EmptiesOnlyInputA)
{
    Bench b;
    for (Field f : kAllFields)
        b.set(f, u"keep");
    b.wb.OnClearInputA();
    for (Field f : kAllFields)
        EXPECT_EQ(b.get(f), f == Field::InputA ? u"" : u"keep");
}

// Shared by the two hex clean-up tests below; name labels a failing row.
struct TextCase {
    const char* name;
    std::u16string input;
    std::u16string expected;
};

// The order of removal shows in the cases. "00xx" loses its inner 0x once, and the 0x that then
// forms is kept. In "0 x12" the prefix is looked for before the space goes, so the joined "0x12"
// survives.
TEST(ExtractHex, RemovesSeparatorsAndReplacesResult)
{
    const TextCase cases[] = {
        {"dump over two lines", u"0x12, 0x34\r\n0X56", u"123456"},
        {"0x removed once", u"00xx", u"0x"},
        {"prefix split by space survives", u"0 x12", u"0x12"},
        {"tabs and full-width comma stay", u"12\t34，56", u"12\t34，56"},
        {"lone CR and LF go", u"12\r34\n56", u"123456"},
        {"empty", u"", u""},
    };
    for (const TextCase& c : cases) {
        Bench b;
        // Old text that must be gone afterwards: this item replaces Result where most tests here
        // see appending.
        b.set(Field::Result, u"old output\r\n");
        b.set(Field::InputA, c.input);
        runItem(b.wb, u"提取Hex数据");
        EXPECT_EQ(b.result(), c.expected) << c.name;
        EXPECT_EQ(b.get(Field::InputA), c.input) << c.name;
    }
}

// \x and \X go together with spaces and line breaks, but a backslash without an x stays. The
// output follows the text already in Result, with no line break before or after it.
TEST(HexRemoveBackslashX, AppendsWithoutLineBreak)
{
    const TextCase cases[] = {
        {"mixed case escapes", u"\\x7d\\x01 \\X02", u"7d0102"},
        {"line breaks removed", u"\\x01\r\n\\x02", u"0102"},
        {"backslash alone stays", u"\\7d", u"\\7d"},
    };
    for (const TextCase& c : cases) {
        Bench b;
        b.set(Field::Result, u"before");
        b.set(Field::InputA, c.input);
        runItem(b.wb, u"hex去\\x");
        EXPECT_EQ(b.result(), u"before" + c.expected) << c.name;
    }
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

// A held run's output reaches Result in one append: the 10000-unit rule
// empties Result once before it, never between its parts; emptying Result
// drops what was held, as it drops what Result showed.
TEST(HeldOutput, OneAppendForTheWholeRun)
{
    test::ResultEvents events;
    Workbench wb(&events);
    wb.setField(Field::Result, std::u16string(Workbench::kResultLimit + 1, u'x'));
    events.events.clear();
    wb.holdOutput();
    wb.appendResult(std::u16string(12000, u'c'));
    wb.appendResult(u"tag\r\n");
    EXPECT_TRUE(events.events.empty());
    wb.releaseOutput();
    EXPECT_EQ(wb.field(Field::Result), std::u16string(12000, u'c') + u"tag\r\n");
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0], u"<Result emptied>");

    wb.holdOutput();
    wb.appendResult(u"dropped\r\n");
    wb.clearResult();
    wb.appendResult(u"kept\r\n");
    wb.releaseOutput();
    EXPECT_EQ(wb.field(Field::Result), u"kept\r\n");
}

// Through runItem, a GCM encryption of the longest data keeps its
// ciphertext: the tag no longer empties Result after it.
TEST(HeldOutput, LongCiphertextKeepsItsTag)
{
    test::Bench b;
    ASSERT_TRUE(applyGuidance(b.wb, u"AES_GCM"));
    std::u16string data;
    for (int i = 0; i < 20000; ++i)
        data += u"5a";
    b.set(Field::InputA, data);
    b.set(Field::InputC, u"1");
    ASSERT_EQ(runItem(b.wb, u"AES_GCM"), RunResult::Ok);
    const std::u16string& result = b.result();
    EXPECT_TRUE(result.starts_with(u"aes-128 gcm encrypt:\r\n") || result.starts_with(u"aes-256 gcm encrypt:\r\n") ||
                result.starts_with(u"aes-192 gcm encrypt:\r\n"))
        << test::u8(result.substr(0, 40));
    EXPECT_NE(result.find(u"tag:\r\n"), std::u16string::npos);
    EXPECT_GT(result.size(), 3u * 20000);
}

}  // namespace
}  // namespace korvex
