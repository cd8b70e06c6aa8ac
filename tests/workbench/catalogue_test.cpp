// Categories, items, guidance and example values, through the list handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "catalogue/catalogue.h"
#include "items/sm2/sm2_exchange_example.h"
#include "korvex_version.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;

// Linear search for an exact match; the first of two equal entries wins. A name not in the list
// gives -1, the value StartUpState finds in menuSelection() and itemSelection() before a choice,
// so an unknown name stands for no selection and not for some other row.
int indexOf(const std::vector<std::u16string>& entries, std::u16string_view text)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return static_cast<int>(i);
    return -1;
}

// The handler takes nothing but the Workbench and works from the selection stored there, so the
// selection has to be set before the call. Setting it alone runs no handler in these tests, which
// is why both steps are kept together here.
void chooseCategory(Workbench& wb, std::u16string_view name)
{
    wb.setMenuSelection(indexOf(wb.menuEntries(), name));
    OnMenuSelChange(wb);
}

// The name is looked up in the item list as it stands now. The item must therefore belong to the
// category chosen last or, straight after startUp(), to the first category.
void chooseItem(Workbench& wb, std::u16string_view name)
{
    wb.setItemSelection(indexOf(wb.itemEntries(), name));
    OnItemSelChange(wb);
}

TEST(Catalogue, StartUpState)
{
    Bench b;
    startUp(b.wb);
    // The first two lines are compared as literals. The third is taken from kBannerLines itself,
    // because its text after the version is not spelled out here; the next two checks fix its
    // start and its end.
    EXPECT_EQ(b.result(), u"算法验证，最多10k字节，部分源码可移植到单片机\r\n如果发现问题或好的建议可以联系\r\n" +
                              std::u16string(kBannerLines[2]));
    // Adjacent literals are joined at compile time, so KORVEX_VERSION_U16 has to expand to a
    // string literal that may stand between u"" parts.
    EXPECT_TRUE(kBannerLines[2].starts_with(u"Korvex V1.05, 20220806, release " KORVEX_VERSION_U16 u", "));
    EXPECT_TRUE(kBannerLines[2].ends_with(u"\r\n"));
    const std::vector<std::u16string> first = {u"校验或字符转换", u"字符编码转换",  u"摘要或密钥计算", u"国密SM",
                                               u"welcome donate", u"CRC与文件校验", u"固件镜像"};
    // This has to be an ASSERT: std::equal below is given no end for the second range and would
    // read past a shorter menu. As the comparison covers a prefix, categories may be added after
    // these seven without changing the test.
    ASSERT_GE(b.wb.menuEntries().size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), b.wb.menuEntries().begin()));
    // The item list is already filled at start-up, although both selections are still -1.
    EXPECT_EQ(b.wb.itemEntries().front(), u"提取Hex数据");
    EXPECT_EQ(b.wb.itemEntries().back(), u"modbus_crc");
    EXPECT_EQ(b.wb.menuSelection(), -1);
    EXPECT_EQ(b.wb.itemSelection(), -1);
}

// What every row must be, however many there are: a non-empty category
// with non-empty, unique names; unique kebab-case aliases; guidance lines
// without line ends of their own; and the start-up lists as the table has them.
TEST(Catalogue, TableInvariants)
{
    // These sets live outside the loops, so names and aliases must be unique across the whole
    // catalogue and not just within a category. A second insert of the same text returns false in
    // .second, which fails the check.
    std::set<std::u16string_view> names;
    std::set<std::string_view> aliases;
    // regex_match has to cover the whole alias: "sm2-sign" passes, while "sm2--sign", "-sm2" and
    // "SM2" fail.
    const std::regex kebab("[a-z0-9]+(-[a-z0-9]+)*");
    std::set<std::u16string_view> categories;
    for (const Category& cat : catalogue()) {
        EXPECT_TRUE(categories.insert(cat.name).second) << test::u8(cat.name);
        // "welcome donate" is the one category that only introduces itself.
        EXPECT_TRUE(!cat.items.empty() || !cat.intro.empty()) << test::u8(cat.name);
        for (const CatalogueItem& item : cat.items) {
            EXPECT_FALSE(item.name.empty());
            EXPECT_TRUE(names.insert(item.name).second) << test::u8(item.name);
            EXPECT_TRUE(aliases.insert(item.alias).second) << item.alias;
            EXPECT_TRUE(std::regex_match(std::string(item.alias), kebab)) << item.alias;
            // The handlers' output has \r\n after these lines while the table holds them without;
            // a line end inside the table text would show up as an extra line.
            for (std::u16string_view line : item.guidance)
                EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string_view::npos) << test::u8(item.name);
        }
        for (std::u16string_view line : cat.intro)
            EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string_view::npos) << test::u8(cat.name);
    }
    // Dispatch covers every row exactly once.
    std::set<std::u16string_view> dispatched;
    for (const DispatchEntry& e : dispatchTable())
        EXPECT_TRUE(dispatched.insert(e.name).second) << test::u8(e.name);
    // Equality of the sets works both ways: it fails for a catalogue row that has no dispatch
    // entry and for a dispatch entry that has no row.
    EXPECT_EQ(dispatched, names);

    Bench b;
    startUp(b.wb);
    // The sizes are asserted first, because the loop indexes menuEntries() by the catalogue's
    // length.
    ASSERT_EQ(b.wb.menuEntries().size(), catalogue().size());
    for (std::size_t i = 0; i < catalogue().size(); ++i)
        EXPECT_EQ(b.wb.menuEntries()[i], catalogue()[i].name);
    ASSERT_EQ(b.wb.itemEntries().size(), catalogue().front().items.size());
    for (std::size_t i = 0; i < b.wb.itemEntries().size(); ++i)
        EXPECT_EQ(b.wb.itemEntries()[i], catalogue().front().items[i].name);
}

// The binding: every row runs a function of its own, except the items that
// are listed without an operation; no function is bound to two rows, and an
// item's outputs never name Result (which every item may write).
TEST(Catalogue, EveryRowIsBoundToItsOwnFunction)
{
    // Every listed item has an operation now; a row added without one must
    // be named here on purpose.
    const std::set<std::u16string_view> listedOnly = {};
    // Holds the functions seen so far, over all categories, so two rows sharing one are found
    // wherever they stand.
    std::set<ItemFunction> bound;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            // Rows without a function are judged by name and then skipped. Without the continue, a
            // second such row would insert the same null again and be reported as sharing a
            // function.
            if (!item.run) {
                EXPECT_TRUE(listedOnly.count(item.name)) << test::u8(item.name) << " has no function";
                continue;
            }
            EXPECT_TRUE(bound.insert(item.run).second) << test::u8(item.name) << " shares its function";
            for (Field f : item.outputs)
                EXPECT_NE(f, Field::Result) << test::u8(item.name);
        }
    // Ties the dispatch table to the catalogue by name: looking up the entry's name must lead to
    // the same function. The ASSERT_NE keeps a failed lookup from being dereferenced on the next
    // line.
    for (const DispatchEntry& e : dispatchTable()) {
        const CatalogueItem* item = findCatalogueItem(e.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(e.run, item->run) << test::u8(e.name);
    }
}

// No category is selected here; the item is found because startUp() has listed the first
// category's items. Result is cleared first to drop the banner. The expected text is guidance, as
// OnStartCalc is not called; its example is a bitwise NOT of each byte: 01 becomes FE and 03
// becomes FC.
TEST(Catalogue, ItemWorksBeforeAnyCategoryIsChosen)
{
    Bench b;
    startUp(b.wb);
    b.set(Field::Result, u"");
    chooseItem(b.wb, u"hex取反");
    EXPECT_EQ(b.result(), u"hex 01 03取反后为FE FC\r\n");
}

// A category without items leaves the list empty, so there is no item for OnStartCalc to run. It
// reports that by appending to Result, and the intro stays in front of the message.
TEST(Catalogue, DonateEmptiesItemListThenStartCalcReports)
{
    Bench b;
    startUp(b.wb);
    b.set(Field::Result, u"");
    chooseCategory(b.wb, u"welcome donate");
    EXPECT_TRUE(b.wb.itemEntries().empty());
    const std::u16string intro = b.result();
    // Counting \n counts the lines, since each \r\n holds one.
    EXPECT_EQ(std::count(intro.begin(), intro.end(), u'\n'), 7);
    OnStartCalc(b.wb);
    EXPECT_EQ(b.result(), intro + u"Err List index\r\n");
}

// Goes to a category with an intro, away to one without, and back. Result must grow by exactly one
// copy of the intro on each visit to the first, which once + once checks to the character.
TEST(Catalogue, SmCategoryAppendsIntroEveryTime)
{
    Bench b;
    startUp(b.wb);
    b.set(Field::Result, u"");
    chooseCategory(b.wb, u"国密SM");
    const std::u16string once = b.result();
    EXPECT_TRUE(once.starts_with(u"使用了一个大数运算库，不是使用Openssl，对理解原理有益\r\n"));
    EXPECT_EQ(std::count(once.begin(), once.end(), u'\n'), 2);
    EXPECT_EQ(b.wb.itemEntries().front(), u"SM2秘钥对生成");
    chooseCategory(b.wb, u"字符编码转换");
    EXPECT_EQ(b.result(), once);  // no intro for this one
    // Changing the category leaves no item selected, even though the list has just been refilled.
    EXPECT_EQ(b.wb.itemSelection(), -1);
    chooseCategory(b.wb, u"国密SM");
    EXPECT_EQ(b.result(), once + once);
}

// With nothing selected, each handler appends one error line of its own, so two calls give two
// lines.
TEST(Catalogue, NoSelectionInHandlers)
{
    Bench b;
    OnMenuSelChange(b.wb);
    OnItemSelChange(b.wb);
    EXPECT_EQ(b.result(), u"Err List index\r\nErr List index\r\n");
}

// All fields, Result included, are filled with a marker, so that clearing, overwriting or
// appending would each be noticed. The filling comes after chooseCategory, so that the check
// concerns the choice of the item alone.
TEST(Catalogue, ItemWithoutGuidanceChangesNothing)
{
    Bench b;
    startUp(b.wb);
    chooseCategory(b.wb, u"摘要或密钥计算");
    for (Field f : kAllFields)
        b.set(f, u"mine");
    chooseItem(b.wb, u"MD5");
    for (Field f : kAllFields)
        EXPECT_EQ(b.get(f), u"mine");
}

// Shows the two ways guidance writes: its text is appended to Result, while example values replace
// what is in the input fields. Choosing crc32 again must bring back its own values over "typed"
// and over whatever the crc16 choice left.
TEST(Catalogue, GuidanceRepeatsAndRewritesFields)
{
    Bench b;
    startUp(b.wb);
    chooseCategory(b.wb, u"摘要或密钥计算");
    b.set(Field::Result, u"");
    const std::u16string guidance = u"注意InputB自动增加了多项式polynomial\r\nInputC计算初始值\r\n\r\n";
    chooseItem(b.wb, u"crc32");
    b.set(Field::InputB, u"typed");
    chooseItem(b.wb, u"crc16");
    chooseItem(b.wb, u"crc32");
    // The first check shows that the earliest text is still in place after two more choices, the
    // second that the last choice added its text at the end.
    EXPECT_TRUE(b.result().starts_with(guidance));
    EXPECT_TRUE(b.result().ends_with(guidance));
    EXPECT_EQ(b.get(Field::InputA), u"A1A2A3A4");
    EXPECT_EQ(b.get(Field::InputB), u"0xedb88320");
    EXPECT_EQ(b.get(Field::InputC), u"0xffffffff");
}

// InputA is filled from InputG at the moment the guidance is applied. With InputG empty the copy
// still takes place, so "old" gives way to an empty text; with c1c3c2 in InputG the second call
// copies that.
TEST(Catalogue, Sm2DecryptCopiesInputG)
{
    Bench b;
    b.set(Field::InputA, u"old");
    applyGuidance(b.wb, u"SM2_Decrypt");
    EXPECT_EQ(b.get(Field::InputA), u"");
    b.set(Field::InputG, u"c1c3c2");
    applyGuidance(b.wb, u"SM2_Decrypt");
    EXPECT_EQ(b.get(Field::InputA), u"c1c3c2");
}

// The key agreement's guidance gives B's example private key and random
// number; with them and the initiator's output the responder's side runs
// through the item list and agrees on K.
TEST(Catalogue, Sm2KeyAgreementGuidanceRunsTheResponderSide)
{
    // Bench a plays the initiator with the guidance values unchanged. applyGuidance and runItem
    // take the item by name, so neither startUp() nor a selection is needed.
    Bench a;
    applyGuidance(a.wb, u"SM2_key_agreement");
    const std::u16string guidance = a.result();
    // The guidance text must quote the same constants that are put into B's fields below, so that
    // what a user copies from it is what this test runs.
    EXPECT_NE(guidance.find(u"inputB填B私钥" + std::u16string(kSm2ExampleDB) + u"\r\n"), std::u16string::npos);
    EXPECT_NE(guidance.find(u"inputF填B随机数" + std::u16string(kSm2ExampleRandomB) + u"\r\n"), std::u16string::npos);
    ASSERT_EQ(runItem(a.wb, u"SM2_key_agreement"), RunResult::Ok);
    const std::string outA = test::u8(a.result());
    // Returns the text from the end of header up to the next line end, that is, one line of
    // output. The header must occur in out and include its own \r\n, as the value stands on the
    // line below it.
    auto section = [](const std::string& out, const std::string& header) {
        const std::size_t from = out.find(header) + header.size();
        return out.substr(from, out.find("\r\n", from) - from);
    };

    Bench b;
    applyGuidance(b.wb, u"SM2_key_agreement");
    // The value 2 in InputA makes this bench the responder. It and the fields below are set after
    // applyGuidance, which would otherwise write the initiator's example over them.
    b.set(Field::InputA, u"2");
    // The two IDs trade places, because what is one's own and what is the other side's is reversed
    // for B. One text has to be held in a variable, since the first set overwrites InputE.
    const std::u16string idA = b.get(Field::InputE);
    b.set(Field::InputE, b.get(Field::InputD));
    b.set(Field::InputD, idA);
    b.set(Field::InputB, kSm2ExampleDB);
    // From here on B works with what A really printed: A's public key goes to InputC and A's RA to
    // InputG, so the test covers the hand-over of the output texts as well as the arithmetic.
    b.set(Field::InputC, test::u16(section(outA, "own public key PA = d*G, x || y:\r\n")));
    b.set(Field::InputG, test::u16(section(outA, "RA = r*G, send to B, x || y:\r\n")));
    b.set(Field::InputF, kSm2ExampleRandomB);
    ASSERT_EQ(runItem(b.wb, u"SM2_key_agreement"), RunResult::Ok);
    const std::string outB = test::u8(b.result());
    const std::string k = "K = KDF(x || y || ZA || ZB, 16):\r\n";
    // The headers are equal on both sides, so the same k finds the 16-byte key in each output.
    EXPECT_EQ(section(outA, k), section(outB, k));
    // B's RB || SB is what the example gives A; A's RA || SA passes B's check.
    EXPECT_EQ(test::hexOf(test::bytesFromHex(section(outB, "inputG of A, RB || SB:\r\n"))),
              test::hexOf(test::bytesFromHex(test::u8(kSm2ExampleRBSB))));
    // The second run differs in InputG alone, which now carries SA after RA. That makes B check SA
    // too, and the search demands the "ok" line directly followed by the same K that A printed.
    b.set(Field::InputG, test::u16(section(outA, "inputG of B, RA || SA:\r\n")));
    ASSERT_EQ(runItem(b.wb, u"SM2_key_agreement"), RunResult::Ok);
    EXPECT_NE(test::u8(b.result()).find("S2 = SA ok\r\n" + k + section(outA, k)), std::string::npos);
}

// The value depends on the clock, so just its shape can be tested: four digits, then five groups
// of two, joined by hyphens, with nothing before or after. The guidance text is constant and is
// compared in full.
TEST(Catalogue, UtcTimeWritesTheMomentOfChoice)
{
    Bench b;
    applyGuidance(b.wb, u"转UTC时间");
    const std::string text = test::u8(b.get(Field::InputA));
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d)"))) << text;
    EXPECT_EQ(b.result(),
              u"北京时间转UTC\r\n注：实际是输入的年月日-8小时得到UTC秒时间\r\ninputA\r\nYYYY-MM-DD-HH-MM-SS\r\n");
}

// A sample of example writes, as the catalogue must give them.
TEST(Catalogue, ExampleValues)
{
    // One expectation: after the guidance of item is applied, field holds exactly value.
    struct Case {
        std::u16string_view item;
        Field field;
        std::u16string_view value;
    };
    // The comparison is exact, down to letter case and spaces: the Hex转GBK value ends in a space,
    // the Hex转uicode one does not.
    const Case cases[] = {
        {u"hex转义", Field::InputE, u"7e"},
        {u"Hex转GBK", Field::InputA, u"d4c6 d7d4 cede d0c4 31 32 33 61 62 63 "},
        {u"Hex转uicode", Field::InputA, u"4E91 81EA 65E0 5FC3 0031 0032 0033 0061 0062 0063"},
        {u"繁体转简体", Field::InputA, u"花開花落123abc"},
        {u"crc8", Field::InputB, u"0x07"},
        {u"HMAC_SHA1", Field::InputB, u"5E9C07DA"},
        {u"AES192", Field::InputB, u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128"},
        {u"AES256", Field::InputD, u"6D21F0A8C35E97B40E8A2C6F1D93B57E"},
        {u"DES", Field::InputB, u"E07B9C24A6D5138F"},
        {u"3DES", Field::InputC, u"4F2A9D06C8E1B375"},
        {u"BTEA", Field::InputA, u"A1A2A3A4A5A6A7A8"},
        {u"Hitag2_", Field::InputC, u"E6C13B8F5024"},
        {u"SM2签名", Field::InputE, u"31323334353637380102030405060708"},
        {u"SM2_Encrypt", Field::InputA, u"A1A2A3A4A5A6A7A80102030405060708"},
        {u"RSA_1024_私钥加密", Field::InputA, u"31323334"},
    };
    // A new Bench for each case keeps a value written by an earlier item from satisfying a later
    // check.
    for (const Case& c : cases) {
        Bench b;
        applyGuidance(b.wb, c.item);
        EXPECT_EQ(b.get(c.field), c.value) << test::u8(c.item);
    }
    Bench aes;
    applyGuidance(aes.wb, u"AES256");
    EXPECT_TRUE(aes.result().starts_with(u"InputA输入hex数据,需要16字节的倍数\r\n"));
}

// The 61 items that StartCalc ran from the start (SM4 and SM9 were listed
// without an operation then). They keep their example writes as they were.
constexpr std::u16string_view kFirstItems[] = {u"提取Hex数据",
                                               u"转UTC时间",
                                               u"累加和计算",
                                               u"异或计算",
                                               u"UBlox_check_AB",
                                               u"hex转义",
                                               u"hex取反",
                                               u"hex字符串位反向",
                                               u"hex单字节反向",
                                               u"hex转ascii",
                                               u"ascii转hex",
                                               u"hex加空格",
                                               u"hex去空格",
                                               u"hex加\\x",
                                               u"hex去\\x",
                                               u"字母转大写",
                                               u"字母转小写",
                                               u"hex转bin文件",
                                               u"base64_Cipher",
                                               u"base64_Decipher",
                                               u"hex转二进制",
                                               u"modbus_crc",
                                               u"crc32",
                                               u"crc16",
                                               u"crc8",
                                               u"MD5",
                                               u"HMAC_SHA1",
                                               u"SHA1",
                                               u"SHA256",
                                               u"SHA512",
                                               u"AES128",
                                               u"AES192",
                                               u"AES256",
                                               u"DES",
                                               u"3DES",
                                               u"IDEA",
                                               u"TEA",
                                               u"BTEA",
                                               u"XTEA",
                                               u"XXTEA",
                                               u"RSA_1024_公钥加密",
                                               u"RSA_1024_公钥解密",
                                               u"RSA_1024_私钥加密",
                                               u"RSA_1024_私钥解密",
                                               u"Hitag2",
                                               u"Hitag2_",
                                               u"UTF8转Hex",
                                               u"Hex转UTF8",
                                               u"GBK转Hex",
                                               u"Hex转GBK",
                                               u"uicode转Hex",
                                               u"Hex转uicode",
                                               u"繁体转简体",
                                               u"简体转繁体",
                                               u"SM2秘钥对生成",
                                               u"SM2签名",
                                               u"SM2验证签名",
                                               u"SM2_Encrypt",
                                               u"SM2_Decrypt",
                                               u"SM2_key_agreement",
                                               u"SM3"};

// Their rows say so: their texts are fixed, and no other row's are.
TEST(Catalogue, TheFirstItemsAreTheRowsWithFixedTexts)
{
    // Both lists are sorted, so their order in the table does not matter. They stay vectors and
    // not sets so that a name occurring twice, or one too many or too few, makes them unequal.
    std::vector<std::u16string_view> fixed;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (item.fixedTexts)
                fixed.push_back(item.name);
    std::vector<std::u16string_view> first(std::begin(kFirstItems), std::end(kFirstItems));
    std::sort(fixed.begin(), fixed.end());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(fixed, first);
}

// Every other item writes every field it reads when chosen (an empty text
// where it has no example), so whatever the previous item left in the
// fields, StartCalc gives the worked example: "文件校验" chosen after "SM4"
// once took SM4's key in InputB for an offset.
TEST(Catalogue, LaterItemsGiveTheirExampleWhateverThePreviousItemLeft)
{
    // Counts the items that get past the filter below, for the check after the loops.
    int checked = 0;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items) {
            // Left out are rows that have nothing to run and the fixed rows, whose example writes
            // do not follow this rule.
            if (!item.run || item.fixedTexts)
                continue;
            SCOPED_TRACE(item.alias);
            // The reference run, on fields that hold nothing but the item's own example. Result is
            // cleared between guidance and run, so that the later comparison sees the run's output
            // alone.
            Bench clean;
            applyGuidance(clean.wb, item.name);
            clean.set(Field::Result, u"");
            const RunResult expected = runItem(clean.wb, item.name);
            EXPECT_EQ(expected, RunResult::Ok) << test::u8(clean.result());
            // Items that draw a fresh random number show a different text on
            // every run; for them the outcome is what is compared.
            Bench again;
            // Repeats the reference run on another new Bench. If the two texts differ although the
            // steps were the same, the output varies by itself and cannot be compared below.
            applyGuidance(again.wb, item.name);
            again.set(Field::Result, u"");
            runItem(again.wb, item.name);
            const bool sameText = again.result() == clean.result();

            // Three kinds of leftovers: 32 hex digits, a text that reads as a small number, and
            // one that is not hex at all. An input the item reads but its guidance does not write
            // would keep one of these and could change the outcome.
            for (std::u16string_view left : {u"0123456789abcdeffedcba9876543210", u"1", u"zz"}) {
                Bench used;
                for (Field f : kAllFields)
                    if (f != Field::Result)
                        used.set(f, left);
                // The order is the point of the test: leftovers first, then the guidance over
                // them, then the run. Result is not filled above, as it is cleared here anyway.
                applyGuidance(used.wb, item.name);
                used.set(Field::Result, u"");
                EXPECT_EQ(runItem(used.wb, item.name), expected) << test::u8(left);
                if (sameText) {
                    EXPECT_EQ(used.result(), clean.result()) << test::u8(left);
                }
            }
            ++checked;
        }
    // Guards against passing without testing: if the filter skipped nearly all rows, the loops
    // would find no failure, and this lower bound would.
    EXPECT_GE(checked, 10);
}

}  // namespace
}  // namespace korvex
