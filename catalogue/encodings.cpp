// "字符编码转换": UTF-8, GBK and UTF-16 text as hex, Traditional and Simplified.
#include "catalogue/rows.h"
#include "items/codec/encoding_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off
namespace {

// Hex pasted with its prefixes: spaces, 0x, \x and \u are removed first,
// line breaks are not.
const FieldDecl kPrefixedHex{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                             .ruleZh = u"hex，可带0x、\\x或\\u，1~20000字节",
                             .ruleEn = "hex, 0x, \\x or \\u allowed, 1 to 20000 bytes"};
// UTF-16 code units, big-endian, four digits each.
const FieldDecl kUtf16Hex{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                          .ruleZh = u"hex，每4位一个UTF-16字符(大端)，可带0x、\\x或\\u",
                          .ruleEn = "hex, 4 digits per UTF-16 code unit (big-endian), 0x, \\x or \\u allowed"};

}  // namespace

// Builds the text-encoding category by value, each row tying a display name and alias to a calc
// function, one InputA field and a sample input. Rows that produce hex, and both Chinese script
// conversions, read plain text through kText. Rows that decode hex use kPrefixedHex, except the
// UTF-16 one, which takes kUtf16Hex because its digits are grouped four to a code unit. When the
// rows are in the catalogue, buildTable copies name, run and fixedTexts for runItem, while
// findItems searches name, alias and keywords. Every row sets fixedTexts, so runItem does not call
// holdOutput before running these items.
Category encodings()
{
    using fields::kText;
    // Designated initializers must keep the member order of the struct, so a new row has to list
    // its members in the same sequence as these. runItem compares names exactly, so changing a
    // name also changes what callers must pass. Keywords are matched without dropping separators,
    // unlike names and aliases: "gb-2312" does not match the keyword "gb2312", hence the separate
    // spellings "cp936" and "code page 936". The hex samples encode the same ten characters:
    // e4ba91 in UTF-8 carries the bits 0100 111010 010001, which is 4E91 in the UTF-16 row, giving
    // 18 bytes in UTF-8, 14 in GBK and 20 in UTF-16.
    return {
        .name = u"字符编码转换",
        .items = {
            {.name = u"UTF8转Hex", .alias = "utf8-to-hex", .examples = {put(Field::InputA, kTextExample)},
             .run = calcUtf8ToHex, .fields = {in(Field::InputA, kText)},
             .keywords = {u"utf-8", u"unicode", u"encode", u"中文", u"编码"}, .fixedTexts = true},
            {.name = u"Hex转UTF8", .alias = "hex-to-utf8",
             .examples = {put(Field::InputA, u"e4ba91 e887aa e697a0 e5bf83 31 32 33 61 62 63")},
             .run = calcHexToUtf8, .fields = {in(Field::InputA, kPrefixedHex)},
             .keywords = {u"utf-8", u"unicode", u"decode", u"中文", u"解码"}, .fixedTexts = true},
            {.name = u"GBK转Hex", .alias = "gbk-to-hex",
             .guidance = {u"GB2312是ASCII码的扩展, 高字节是0xA1~0xF7，低字节是0xA1~0xFE",
                          u"GBK是GB2312的扩展，只要高字节大于0x80就算一个汉字的开始",
                          u"GB10830是GBK的扩展，增加了少数民族字体", u"GB2312 GBK GB10830都可以一试",
                          u"算法采用MFC的WideCharToMultiByte的codePage是CP_ACP"},
             .examples = {put(Field::InputA, kTextExample)},
             .run = calcGbkToHex, .fields = {in(Field::InputA, kText)},
             .keywords = {u"gb2312", u"cp936", u"code page 936", u"ansi", u"encode", u"中文", u"编码"}, .fixedTexts = true},
            {.name = u"Hex转GBK", .alias = "hex-to-gbk",
             .examples = {put(Field::InputA, u"d4c6 d7d4 cede d0c4 31 32 33 61 62 63 ")},
             .run = calcHexToGbk, .fields = {in(Field::InputA, kPrefixedHex)},
             .keywords = {u"gb2312", u"cp936", u"code page 936", u"ansi", u"decode", u"中文", u"解码"}, .fixedTexts = true},
            {.name = u"uicode转Hex", .alias = "unicode-to-hex", .examples = {put(Field::InputA, kTextExample)},
             .run = calcUnicodeToHex, .fields = {in(Field::InputA, kText)},
             .keywords = {u"utf-16", u"ucs-2", u"encode", u"中文", u"编码"}, .fixedTexts = true},
            {.name = u"Hex转uicode", .alias = "hex-to-unicode",
             .examples = {put(Field::InputA, u"4E91 81EA 65E0 5FC3 0031 0032 0033 0061 0062 0063")},
             .run = calcHexToUnicode, .fields = {in(Field::InputA, kUtf16Hex)},
             .keywords = {u"utf-16", u"ucs-2", u"decode", u"中文", u"解码"}, .fixedTexts = true},
            {.name = u"繁体转简体", .alias = "traditional-to-simplified",
             .examples = {put(Field::InputA, u"花開花落123abc")},
             .run = calcTraditionalToSimplified, .fields = {in(Field::InputA, kText)},
             .keywords = {u"chinese", u"hant", u"hans", u"繁简转换", u"中文"}, .fixedTexts = true},
            {.name = u"简体转繁体", .alias = "simplified-to-traditional",
             .examples = {put(Field::InputA, u"花开花落123abc")},
             .run = calcSimplifiedToTraditional, .fields = {in(Field::InputA, kText)},
             .keywords = {u"chinese", u"hans", u"hant", u"繁简转换", u"中文"}, .fixedTexts = true},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
