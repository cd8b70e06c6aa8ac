// The fields, the output channel and the dispatcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "catalogue/catalogue.h"

namespace korvex {
namespace {

using test::Bench;

// Records every host callback in order, to check what a front end sees.
class TraceHost : public WorkbenchHost {
public:
    void messageBox(std::u16string_view text) override { events.push_back("box:" + test::u8(text)); }
    void resultAppended(std::u16string_view text) override { events.push_back("append:" + test::u8(text)); }
    void fieldChanged(Field f) override { events.push_back("set:" + test::u8(fieldName(f))); }
    std::vector<std::string> events;
};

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
        EXPECT_EQ(b.result().substr(b.result().size() - 2), u"xy");
    }
}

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
    b.wb.appendResult(std::u16string_view(u"ab\0cd", 5));
    b.wb.appendResult(std::string_view("\0x", 2));
    b.wb.appendResult(u"e");
    EXPECT_EQ(b.result(), u"abe");
}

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
    host.events.clear();
    wb.appendResult(u"new");
    wb.clearResult();
    EXPECT_EQ(host.events, (std::vector<std::string>{"set:Result", "append:new", "set:Result"}));
    EXPECT_EQ(wb.field(Field::Result), u"");
}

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
    b.set(Field::Result, u"");
    OnStartCalc(b.wb);
    OnStartCalc(b.wb);
    EXPECT_EQ(b.result(), u"Err List index\r\nErr List index\r\n");
}

// Items listed without an operation match or miss the dispatch table and
// change nothing at all.
TEST(StartCalc, ItemsWithoutOperationChangeNothing)
{
    std::vector<std::u16string_view> names;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (!item.run)
                names.push_back(item.name);
    for (std::u16string_view name : names) {
        Bench b;
        for (Field f : kAllFields)
            b.set(f, u"A1A2");
        b.wb.addItemEntry(name);
        b.wb.setItemSelection(0);
        OnStartCalc(b.wb);
        for (Field f : kAllFields)
            EXPECT_EQ(b.get(f), u"A1A2");
        EXPECT_TRUE(b.host.messages.empty());
    }
}

// The dispatch table starts with the 61 names in their fixed comparison
// order; items added since follow them. Every name is distinct.
TEST(StartCalc, DispatchTableStartsWithTheSixtyOneNamesInOrder)
{
    static constexpr std::u16string_view kFixed[61] = {
        u"提取Hex数据", u"转UTC时间", u"累加和计算", u"异或计算", u"UBlox_check_AB", u"hex转义", u"hex取反",
        u"hex字符串位反向", u"hex单字节反向", u"hex转ascii", u"ascii转hex", u"hex加空格", u"hex去空格",
        u"hex加\\x", u"hex去\\x", u"字母转大写", u"字母转小写", u"hex转bin文件", u"base64_Cipher",
        u"base64_Decipher", u"hex转二进制", u"modbus_crc", u"crc32", u"crc16", u"crc8", u"MD5", u"HMAC_SHA1",
        u"SHA1", u"SHA256", u"SHA512", u"AES128", u"AES192", u"AES256", u"DES", u"3DES", u"IDEA", u"TEA",
        u"BTEA", u"XTEA", u"XXTEA", u"RSA_1024_公钥加密", u"RSA_1024_公钥解密", u"RSA_1024_私钥加密",
        u"RSA_1024_私钥解密", u"Hitag2", u"Hitag2_", u"UTF8转Hex", u"Hex转UTF8", u"GBK转Hex", u"Hex转GBK",
        u"uicode转Hex", u"Hex转uicode", u"繁体转简体", u"简体转繁体", u"SM2秘钥对生成", u"SM2签名",
        u"SM2验证签名", u"SM2_Encrypt", u"SM2_Decrypt", u"SM2_key_agreement", u"SM3"};
    auto table = dispatchTable();
    ASSERT_GE(table.size(), 61u);
    for (std::size_t i = 0; i < 61; ++i)
        EXPECT_EQ(table[i].name, kFixed[i]) << i;
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            EXPECT_NE(table[i].name, table[j].name);
    for (std::size_t i = 61; i < table.size(); ++i)
        EXPECT_NE(table[i].run, nullptr) << test::u8(table[i].name);
    Bench b;
    EXPECT_EQ(runItem(b.wb, u"crc16 "), RunResult::NotFound);  // names compare exactly
    EXPECT_EQ(runItem(b.wb, u"no such item"), RunResult::NotFound);
}

TEST(ClearInputA, EmptiesOnlyInputA)
{
    Bench b;
    for (Field f : kAllFields)
        b.set(f, u"keep");
    b.wb.OnClearInputA();
    for (Field f : kAllFields)
        EXPECT_EQ(b.get(f), f == Field::InputA ? u"" : u"keep");
}

struct TextCase {
    const char* name;
    std::u16string input;
    std::u16string expected;
};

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
        b.set(Field::Result, u"old output\r\n");
        b.set(Field::InputA, c.input);
        runItem(b.wb, u"提取Hex数据");
        EXPECT_EQ(b.result(), c.expected) << c.name;
        EXPECT_EQ(b.get(Field::InputA), c.input) << c.name;
    }
}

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
