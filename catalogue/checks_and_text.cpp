// "校验或字符转换": byte tools, hex text, base64, Modbus CRC.
#include "catalogue/rows.h"
#include "items/bytes/items.h"
#include "items/codec/base64_items.h"
#include "items/codec/extract_items.h"
#include "items/crc/crc_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off
namespace {

// The byte tools read InputA into a buffer of 15000 bytes (10000 for
// "hex转义"); an empty or unreadable box gives "return len 0".
const FieldDecl kData15000{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                           .ruleZh = u"hex，1~15000字节", .ruleEn = "hex, 1 to 15000 bytes"};
// Used by the "hex转义" row alone. It carries the same names and option as kData15000, so the user
// meets the same "data" input and just the stated range differs. The number stands in the rule
// texts as words for the reader; the Chinese and English versions have to be changed together to
// stay in step.
const FieldDecl kData10000{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                           .ruleZh = u"hex，1~10000字节", .ruleEn = "hex, 1 to 10000 bytes"};
// The strict reader: every character a hex digit or a separator, an even
// number of digits, at least one byte.
const FieldDecl kStrictData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                            .ruleZh = u"hex，至少1字节", .ruleEn = "hex, at least 1 byte"};
// base64 of 11247 bytes is 14996 letters, the most its 15000-byte buffer holds.
const FieldDecl kBase64Input{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                             .ruleZh = u"hex，1~11247字节", .ruleEn = "hex, 1 to 11247 bytes"};
// The limit is on letters, not bytes: 13332 letters are 3333 groups of 4, which decode to 9999
// bytes. The encoding row accepts more than this one can take back: 9999 bytes encode to exactly
// 13332 letters, but 10000 bytes need 13336. The kind is Text because base64 letters are mostly
// not hex digits.
const FieldDecl kBase64Text{.zh = u"base64", .en = "base64", .option = "base64", .kind = FieldKind::Text,
                            .ruleZh = u"base64字母，长度为4的倍数，最多13332个，空格换行忽略",
                            .ruleEn = "base64 letters, a multiple of 4, at most 13332, spaces and line breaks ignored"};
// Only line breaks, commas, spaces and 0x go; the rest is kept unchecked.
const FieldDecl kFormattedHex{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Text,
                              .ruleZh = u"带0x、逗号、空格或换行的hex", .ruleEn = "hex with 0x, commas, spaces or line breaks"};
// The doubled backslashes are needed in the literal: "\\x7d\\x01" reaches the user as \x7d\x01,
// while a single backslash would make the C++ compiler read an escape and store one character for
// it. The kind is Text because the backslash and the x are no hex digits.
const FieldDecl kEscapedHex{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Text,
                            .ruleZh = u"带\\x的hex，如\\x7d\\x01", .ruleEn = "hex with \\x, as \\x7d\\x01"};
// The shortest form has a four-digit year and five one-digit parts, as 2022-8-6-9-5-7 with 14
// characters; with every part padded, 2022-08-06-09-05-07 has 19. The row's example fills in the
// machine's own local time, which is Beijing time just where the machine runs at UTC+8. By the
// row's guidance 8 hours are taken off, so 2022-08-06-08-00-00 stands for midnight UTC, 1659744000
// seconds.
const FieldDecl kBeijingTime{.zh = u"北京时间", .en = "Beijing time", .option = "time", .kind = FieldKind::Text,
                             .ruleZh = u"YYYY-MM-DD-HH-MM-SS，14~19个字符",
                             .ruleEn = "YYYY-MM-DD-HH-MM-SS, 14 to 19 characters"};
// Code page 936 bytes and their terminator fit 15000 bytes.
const FieldDecl kGbkText{.zh = u"文本", .en = "text", .option = "text", .kind = FieldKind::Text,
                         .ruleZh = u"文本，GBK编码后1~14999字节", .ruleEn = "text, 1 to 14999 bytes in GBK"};
// "hex转义": two find-and-replace pairs; at least one find pattern is given.
const FieldDecl kFind1{.zh = u"查找1", .en = "find 1", .option = "find-1", .kind = FieldKind::Hex,
                       .ruleZh = u"要替换的hex，最多1000字节，空则不用", .ruleEn = "hex to replace, up to 1000 bytes, empty for none",
                       .optional = true};
// Empty means something else here than in the find box: an empty find leaves the pair out, an
// empty replacement deletes what was found. With find 7d 01 and nothing here, 01 7d 01 02 becomes
// 01 02. Both are marked optional, so the meaning of the empty box has to be told by the rule
// text.
const FieldDecl kReplace1{.zh = u"替换1", .en = "replacement 1", .option = "replace-1", .kind = FieldKind::Hex,
                          .ruleZh = u"查找1换成的hex，最多1000字节，空则删去",
                          .ruleEn = "hex put for find 1, up to 1000 bytes, empty deletes it", .optional = true};
// Same rule as kFind1, but a declaration of its own, since the row shows both boxes and their
// names and options must differ. Each find is optional by itself; that the two can't both be empty
// is a rule across fields, which neither declaration expresses.
const FieldDecl kFind2{.zh = u"查找2", .en = "find 2", .option = "find-2", .kind = FieldKind::Hex,
                       .ruleZh = u"要替换的hex，最多1000字节，空则不用", .ruleEn = "hex to replace, up to 1000 bytes, empty for none",
                       .optional = true};
// The row's examples use the second pair for 7d 02 to 7e, next to 7d 01 to 7d, so 31 7d 02 32
// gives 31 7e 32. Find and replacement need not have the same length: this example shrinks the
// data by a byte, and a longer replacement makes it grow.
const FieldDecl kReplace2{.zh = u"替换2", .en = "replacement 2", .option = "replace-2", .kind = FieldKind::Hex,
                          .ruleZh = u"查找2换成的hex，最多1000字节，空则删去",
                          .ruleEn = "hex put for find 2, up to 1000 bytes, empty deletes it", .optional = true};
// Both bit-reverse items trace the bits they read and wrote.
const FieldDecl kInputBits{.zh = u"输入位", .en = "input bits", .option = "input-bits", .kind = FieldKind::Output};
// An Output kind has no rule text, as the user types nothing here. Both rows attach it with out(),
// which is how InputB and InputC get into their `outputs` when the catalogue is built. The two
// rows differ in what they reverse: 80 00 taken as one string of 16 bits gives 00 01, while 01 03
// taken byte by byte, 00000001 00000011, gives 10000000 11000000, or 80 C0.
const FieldDecl kOutputBits{.zh = u"输出位", .en = "output bits", .option = "output-bits", .kind = FieldKind::Output};

}  // namespace

// Comes first in the catalogue, so its items are the ones listed at start-up before a category is
// chosen. Row order is the order in the Item list. The table keeps string views, not copies of the
// text, so whatever a row names must live as long as the program, as string literals do.
Category checksAndText()
{
    using fields::kText;
    // Designated initialisers must follow the order in which CatalogueItem declares its members:
    // name, alias, guidance, examples, run, fields, keywords, and fixedTexts last. A member put
    // out of order does not compile, and one left out keeps its default. The category gives no
    // intro, so choosing it adds no lines to Result. Every row here sets fixedTexts, so the output
    // and refusal texts of these items must stay as they are. A row without guidance or examples,
    // such as "sum", leaves the fields and Result alone when it is chosen, and whatever InputA
    // held is still there for the run.
    return {
        .name = u"校验或字符转换",
        .items = {
            {.name = u"提取Hex数据", .alias = "extract-hex",
             .guidance = {u"去掉带格式的hex", u"0x，回车换行，逗号，空格"},
             .run = calcExtractHex, .fields = {in(Field::InputA, kFormattedHex)},
             .keywords = {u"hex dump", u"c array", u"数组", u"去格式", u"paste"}, .fixedTexts = true},
            {.name = u"转UTC时间", .alias = "utc-time",
             .guidance = {u"北京时间转UTC", u"注：实际是输入的年月日-8小时得到UTC秒时间", u"inputA", u"YYYY-MM-DD-HH-MM-SS"},
             .examples = {localTime(Field::InputA)},
             .run = calcUtcTime, .fields = {in(Field::InputA, kBeijingTime)},
             .keywords = {u"unix time", u"timestamp", u"epoch", u"时间戳", u"北京时间"}, .fixedTexts = true},
            {.name = u"累加和计算", .alias = "sum", .run = calcSum,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"checksum", u"sum8", u"校验和"}, .fixedTexts = true},
            {.name = u"异或计算", .alias = "xor", .run = calcXor,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"checksum", u"bcc", u"xor checksum", u"异或校验", u"校验和"}, .fixedTexts = true},
            {.name = u"UBlox_check_AB", .alias = "ubx-checksum", .run = calcUbxChecksum,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"u-blox", u"gps", u"gnss", u"fletcher", u"校验和"}, .fixedTexts = true},
            {.name = u"hex转义", .alias = "hex-escape",
             .guidance = {u"举例7d 01转7d", u"举例7d 02转7e"},
             .examples = {put(Field::InputB, u"7d 01"), put(Field::InputC, u"7d"), put(Field::InputD, u"7d 02"),
                          put(Field::InputE, u"7e")},
             .run = calcHexEscape,
             .fields = {in(Field::InputA, kData10000), in(Field::InputB, kFind1), in(Field::InputC, kReplace1),
                        in(Field::InputD, kFind2), in(Field::InputE, kReplace2)},
             .keywords = {u"byte stuffing", u"replace", u"替换", u"hdlc", u"ppp"},
             .fixedTexts = true},
            {.name = u"hex取反", .alias = "hex-invert", .guidance = {u"hex 01 03取反后为FE FC"}, .run = calcHexInvert,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"bitwise not", u"complement", u"按位取反", u"反码"}, .fixedTexts = true},
            {.name = u"hex字符串位反向", .alias = "hex-string-bit-reverse", .guidance = {u"hex 8000位反向为0001"},
             .run = calcHexStringBitReverse,
             .fields = {in(Field::InputA, kData15000), out(Field::InputB, kInputBits), out(Field::InputC, kOutputBits)},
             .keywords = {u"bit reverse", u"reflect", u"lsb first", u"位反转", u"位序"},
             .fixedTexts = true},
            {.name = u"hex单字节反向", .alias = "hex-byte-bit-reverse", .guidance = {u"hex 01 03单字节反向80 C0"},
             .run = calcHexByteBitReverse,
             .fields = {in(Field::InputA, kData15000), out(Field::InputB, kInputBits), out(Field::InputC, kOutputBits)},
             .keywords = {u"bit reverse", u"reflect", u"lsb first", u"位反转", u"位序"},
             .fixedTexts = true},
            {.name = u"hex转ascii", .alias = "hex-to-ascii", .run = calcHexToAscii,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"text", u"string", u"decode", u"字符串", u"文本"}, .fixedTexts = true},
            {.name = u"ascii转hex", .alias = "ascii-to-hex", .run = calcAsciiToHex,
             .fields = {in(Field::InputA, kGbkText)},
             .keywords = {u"text", u"string", u"encode", u"字符串", u"文本"}, .fixedTexts = true},
            {.name = u"hex加空格", .alias = "hex-add-space", .run = calcHexAddSpace,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"format", u"spaces", u"格式化", u"分隔"}, .fixedTexts = true},
            {.name = u"hex去空格", .alias = "hex-remove-space", .run = calcHexRemoveSpace,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"format", u"spaces", u"compact", u"格式化"}, .fixedTexts = true},
            {.name = u"hex加\\x", .alias = "hex-add-backslash-x", .run = calcHexAddBackslashX,
             .fields = {in(Field::InputA, kData15000)},
             .keywords = {u"c string", u"escape", u"转义", u"字符串常量"}, .fixedTexts = true},
            {.name = u"hex去\\x", .alias = "hex-remove-backslash-x", .run = calcHexRemoveBackslashX,
             .fields = {in(Field::InputA, kEscapedHex)},
             .keywords = {u"c string", u"escape", u"转义", u"字符串常量"}, .fixedTexts = true},
            {.name = u"字母转大写", .alias = "to-upper", .run = calcToUpper,
             .fields = {in(Field::InputA, kText)},
             .keywords = {u"uppercase", u"capital", u"letter case", u"大小写"}, .fixedTexts = true},
            {.name = u"字母转小写", .alias = "to-lower", .run = calcToLower,
             .fields = {in(Field::InputA, kText)},
             .keywords = {u"lowercase", u"letter case", u"大小写"}, .fixedTexts = true},
            {.name = u"hex转bin文件", .alias = "hex-to-bin-file", .run = calcHexToBinFile,
             .fields = {in(Field::InputA, kStrictData)},
             .keywords = {u"binary file", u"write file", u"firmware", u"二进制文件", u"保存", u"固件"}, .fixedTexts = true},
            {.name = u"base64_Cipher", .alias = "base64-cipher",
             .guidance = {u"base 64是把hex转为常用的ASCII字符", u"请在inputA输入hex数据"},
             .run = calcBase64Cipher, .fields = {in(Field::InputA, kBase64Input)},
             .keywords = {u"encode", u"rfc 4648", u"pem", u"编码"}, .fixedTexts = true},
            {.name = u"base64_Decipher", .alias = "base64-decipher",
             .guidance = {u"base 64 decipher 是把base64对应的ASCII转为hex", u"请在inputA输入base64后的ascii数据"},
             .run = calcBase64Decipher, .fields = {in(Field::InputA, kBase64Text)},
             .keywords = {u"decode", u"rfc 4648", u"pem", u"解码"}, .fixedTexts = true},
            {.name = u"hex转二进制", .alias = "hex-to-bits",
             .guidance = {u"建议逻辑分析仪", u"单片机定时器中断取IO电平，左移到一个字节，存满1个字节后串口发出",
                          u"单片机串口波特率要大于定时采样率"},
             .run = calcHexToBits, .fields = {in(Field::InputA, kStrictData)},
             .keywords = {u"binary", u"bit string", u"位"}, .fixedTexts = true},
            {.name = u"modbus_crc", .alias = "modbus-crc", .run = calcModbusCrc,
             .fields = {in(Field::InputA, kStrictData)},
             .keywords = {u"crc-16/modbus", u"rtu", u"plc", u"工控", u"校验"}, .fixedTexts = true},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
