// "校验或字符转换": byte tools, hex text, base64, Modbus CRC.
#include "items/bytes/items.h"
#include "items/codec/base64_items.h"
#include "items/codec/extract_items.h"
#include "items/crc/crc_items.h"
#include "catalogue/rows.h"

namespace korvex::rows {

// Each row ties an exact item name to its function, and the name is the lookup key: after a change
// of even one character, such as the single backslash that the source spells as two, the old name
// no longer finds the item. Names, aliases and guidance are views of string literals, so the
// Category can be copied or moved without its text going stale. This category comes first in the
// table, so its items are the ones listed at start-up.
Category checksAndText()
{
    // Both bit-reverse items trace the bits they read and wrote.
    const std::vector<Field> bitTrace = {Field::InputB, Field::InputC};
    // The localTime entry stores a kind and no text, so the clock is read when 转UTC时间 is chosen,
    // not when the table is built. The hex转义 examples work in pairs: InputB 7d 01 with InputC 7d,
    // InputD 7d 02 with InputE 7e. The two bit-reverse rows differ in span: 8000 reversed as one
    // 16-bit string gives 0001, while byte by byte it would give 0100. Designated initialisers
    // must follow the member order of CatalogueItem, or the row does not compile.
    return {
        .name = u"校验或字符转换",
        .items = {
            {.name = u"提取Hex数据", .alias = "extract-hex",
             .guidance = {u"去掉带格式的hex", u"0x，回车换行，逗号，空格"},
             .run = calcExtractHex},
            {.name = u"转UTC时间", .alias = "utc-time",
             .guidance = {u"北京时间转UTC", u"注：实际是输入的年月日-8小时得到UTC秒时间", u"inputA", u"YYYY-MM-DD-HH-MM-SS"},
             .examples = {localTime(Field::InputA)},
             .run = calcUtcTime},
            {.name = u"累加和计算", .alias = "sum", .run = calcSum},
            {.name = u"异或计算", .alias = "xor", .run = calcXor},
            {.name = u"UBlox_check_AB", .alias = "ubx-checksum", .run = calcUbxChecksum},
            {.name = u"hex转义", .alias = "hex-escape",
             .guidance = {u"举例7d 01转7d", u"举例7d 02转7e"},
             .examples = {put(Field::InputB, u"7d 01"), put(Field::InputC, u"7d"), put(Field::InputD, u"7d 02"),
                          put(Field::InputE, u"7e")},
             .run = calcHexEscape},
            {.name = u"hex取反", .alias = "hex-invert", .guidance = {u"hex 01 03取反后为FE FC"}, .run = calcHexInvert},
            {.name = u"hex字符串位反向", .alias = "hex-string-bit-reverse", .guidance = {u"hex 8000位反向为0001"},
             .run = calcHexStringBitReverse, .outputs = bitTrace},
            {.name = u"hex单字节反向", .alias = "hex-byte-bit-reverse", .guidance = {u"hex 01 03单字节反向80 C0"},
             .run = calcHexByteBitReverse, .outputs = bitTrace},
            {.name = u"hex转ascii", .alias = "hex-to-ascii", .run = calcHexToAscii},
            {.name = u"ascii转hex", .alias = "ascii-to-hex", .run = calcAsciiToHex},
            {.name = u"hex加空格", .alias = "hex-add-space", .run = calcHexAddSpace},
            {.name = u"hex去空格", .alias = "hex-remove-space", .run = calcHexRemoveSpace},
            {.name = u"hex加\\x", .alias = "hex-add-backslash-x", .run = calcHexAddBackslashX},
            {.name = u"hex去\\x", .alias = "hex-remove-backslash-x", .run = calcHexRemoveBackslashX},
            {.name = u"字母转大写", .alias = "to-upper", .run = calcToUpper},
            {.name = u"字母转小写", .alias = "to-lower", .run = calcToLower},
            {.name = u"hex转bin文件", .alias = "hex-to-bin-file", .run = calcHexToBinFile},
            {.name = u"base64_Cipher", .alias = "base64-cipher",
             .guidance = {u"base 64是把hex转为常用的ASCII字符", u"请在inputA输入hex数据"},
             .run = calcBase64Cipher},
            {.name = u"base64_Decipher", .alias = "base64-decipher",
             .guidance = {u"base 64 decipher 是把base64对应的ASCII转为hex", u"请在inputA输入base64后的ascii数据"},
             .run = calcBase64Decipher},
            {.name = u"hex转二进制", .alias = "hex-to-bits",
             .guidance = {u"建议逻辑分析仪", u"单片机定时器中断取IO电平，左移到一个字节，存满1个字节后串口发出",
                          u"单片机串口波特率要大于定时采样率"},
             .run = calcHexToBits},
            {.name = u"modbus_crc", .alias = "modbus-crc", .run = calcModbusCrc},
        },
    };
}

}  // namespace korvex::rows
