// The number rows of "数值与字节": value-inspect, value-encode, byte-swap,
// bit-fields, base-n.
#include "catalogue/rows.h"
#include "items/numbers/numbers_fields.h"
#include "items/numbers/numbers_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// clang-format off

std::vector<CatalogueItem> numberRows()
{
    // numbersAndBytes() moves these rows into its category ahead of those from byteCheckRows(), so
    // their order here is the order shown. Letters needn't be contiguous: value-inspect skips
    // InputC and InputD so that InputE is the trace switch, as in value-encode. Some results to
    // check changes against: swapping 01 02 03 04 as a 32-bit word gives 04 03 02 01, while cdab
    // gives 03 04 01 02; bits 7-4 of 0xB5 are 0xB; Z85 turns 4 bytes into 5 characters, so the 8
    // example bytes become the 10 of HelloWorld.
    return {
        {.name = u"数值解析", .alias = "value-inspect",
         .guidance = {u"数值解析：从偏移处起最多8个字节，一次列出所有读法",
                      u"u8/i8~u64/i64按大端、小端和两种16位字交换顺序（cdab、badc，Modbus寄存器对）",
                      u"IEEE-754半精度、单精度、双精度和bfloat16，带类别（正规、次正规、零、无穷、静默/信号NaN及payload）",
                      u"32/64位Unix时间、FILETIME、DOS日期时间，压缩BCD，二进制位，无符号和有符号LEB128",
                      u"InputE输入1时列出每个浮点读法的符号、阶码、尾数和精确十进制值",
                      u"举例：圆周率的双精度大端字节"},
         .examples = {put(Field::InputA, kInspectExample), put(Field::InputB, u""), put(Field::InputE, u"")},
         .run = calcValueInspect,
         .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, fields::kInspectOffset),
                    in(Field::InputE, fields::kTraceSwitch)},
         .keywords = {u"float", u"ieee", u"ieee 754", u"endian", u"modbus register", u"half precision", u"bfloat16",
                      u"unix time", u"filetime", u"bcd", u"leb128", u"浮点", u"字节序", u"数据解析"}},
        {.name = u"数值转hex", .alias = "value-encode",
         .guidance = {u"数值转hex：数值按类型和字节序写成字节",
                      u"浮点数取最近的可表示值（就近取偶），给出其精确十进制值、舍入误差和上下相邻的值",
                      u"整数和定点数超出范围时拒绝或饱和（并注明）；定点qM.N为有符号（1+M+N位），uqM.N为无符号",
                      u"InputE输入1时列出浮点结果的符号、阶码和尾数",
                      u"举例：3.3写成单精度大端"},
         .examples = {put(Field::InputA, kEncodeExample), put(Field::InputB, u"f32"), put(Field::InputC, u"be"),
                      put(Field::InputD, u""), put(Field::InputE, u""), put(Field::InputF, u"")},
         .run = calcValueEncode,
         .fields = {in(Field::InputA, fields::kNumberText), in(Field::InputB, fields::kNumberType),
                    in(Field::InputC, fields::kByteOrder), in(Field::InputD, fields::kOverflow),
                    in(Field::InputE, fields::kTraceSwitch), in(Field::InputF, fields::kFixedRounding)},
         .keywords = {u"float", u"ieee", u"ieee 754", u"endian", u"fixed point", u"q15", u"q31", u"half precision",
                      u"bfloat16", u"modbus register", u"浮点", u"定点", u"字节序"}},
        {.name = u"字节序转换", .alias = "byte-swap",
         .guidance = {u"字节序转换：每个16、32或64位字内的字节反转，或交换每个32位字的两个16位半字（cdab），或整体反转",
                      u"举例：8个字节按32位字反转"},
         .examples = {put(Field::InputA, kSwapExample), put(Field::InputB, u"32")},
         .run = calcByteSwap,
         .fields = {in(Field::InputA, fields::kSwapData), in(Field::InputB, fields::kSwapWord)},
         .keywords = {u"endian", u"byte order", u"byte swap", u"bswap", u"modbus register", u"大小端"}},
        {.name = u"位域", .alias = "bit-fields",
         .guidance = {u"位域：寄存器值按位域拆开，每个域给出hex、十进制和二进制，并画出各位",
                      u"位域写成 名称:高位-低位，单个位写成 名称:位；写成 名称:位=值 时把值写入该域，得到新的寄存器值",
                      u"举例：8位寄存器0xB5的三个域"},
         .examples = {put(Field::InputA, kBitFieldsValue), put(Field::InputB, kBitFieldsList), put(Field::InputC, u"8")},
         .run = calcBitFields,
         .fields = {in(Field::InputA, fields::kRegisterValue), in(Field::InputB, fields::kBitFieldList),
                    in(Field::InputC, fields::kRegisterWidth)},
         .keywords = {u"bit field", u"bitfield", u"register", u"mask", u"寄存器", u"位掩码"}},
        {.name = u"Base编码", .alias = "base-n",
         .guidance = {u"Base编码：Base32（RFC 4648，及其hex字母表）、Base58（比特币字母表）、Base58Check、Ascii85、Z85、Base16",
                      u"解码时空白被忽略，错误的字符给出位置",
                      u"Base58Check的校验为payload的两次SHA-256的前4字节，解码时核对；Z85编码需要4字节的倍数",
                      u"举例：ZeroMQ RFC 32（Z85）的例子，8个字节编码为HelloWorld"},
         .examples = {put(Field::InputA, kBaseExample), put(Field::InputB, u"z85"), put(Field::InputC, u"1")},
         .run = calcBaseN,
         .fields = {in(Field::InputA, fields::kBaseData), in(Field::InputB, fields::kBaseEncoding),
                    in(Field::InputC, fields::kBaseDirection)},
         .keywords = {u"base32", u"base58", u"base58check", u"ascii85", u"z85", u"base16", u"rfc 4648", u"bitcoin",
                      u"解码"}},
    };
}
// clang-format on

}  // namespace korvex::rows
