// What the number items' fields take (seen by their rows too).
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The rows are laid out by hand, a field at a time.
// clang-format off

inline const FieldDecl kInspectOffset{.zh = u"偏移", .en = "offset", .option = "offset", .kind = FieldKind::Number,
                                      .ruleZh = u"从第几个字节读起（从0起），空为0",
                                      .ruleEn = "the byte to read from, counting from 0; empty: 0",
                                      .optional = true, .whenEmpty = u"0"};
inline const FieldDecl kNumberText{.zh = u"数值", .en = "number", .option = "number", .kind = FieldKind::Text,
                                   .ruleZh = u"整数、小数（可带e指数）、0x开头的hex、inf或nan，可带负号",
                                   .ruleEn = "an integer, a decimal (with an e exponent if need be), 0x hex, inf or "
                                             "nan, with an optional sign"};
inline const FieldDecl kNumberType{.zh = u"类型", .en = "type", .option = "type", .kind = FieldKind::Text,
                                   .ruleZh = u"u8~u64、i8~i64、f16、bf16、f32、f64，或定点qN、qM.N、uqM.N（共8、16、32或64位）",
                                   .ruleEn = "u8 to u64, i8 to i64, f16, bf16, f32, f64, or fixed point qN, qM.N, "
                                             "uqM.N of 8, 16, 32 or 64 bits"};
inline const FieldDecl kByteOrder{.zh = u"字节序", .en = "byte order", .option = "order", .kind = FieldKind::Choice,
                                  .ruleZh = u"be、le、cdab或badc", .ruleEn = "be, le, cdab or badc",
                                  .choices = {{u"be", u"大端", "big-endian"}, {u"le", u"小端", "little-endian"},
                                              {u"cdab", u"16位字交换", "16-bit words swapped"},
                                              {u"badc", u"字内字节交换", "bytes of each 16-bit word swapped"}}};
inline const FieldDecl kOverflow{.zh = u"超出范围", .en = "out of range", .option = "saturate",
                                 .kind = FieldKind::Choice, .ruleZh = u"1为饱和到最近的端点，空则拒绝",
                                 .ruleEn = "1 saturates to the nearer end, empty refuses",
                                 .choices = {{u"", u"拒绝", "refuse"}, {u"1", u"饱和", "saturate"}},
                                 .optional = true};
inline const FieldDecl kFixedRounding{.zh = u"舍入", .en = "rounding", .option = "rounding", .kind = FieldKind::Choice,
                                      .ruleZh = u"定点数的舍入：空或even为就近取偶，zero为向零",
                                      .ruleEn = "fixed-point rounding: empty or even to nearest (ties to even), zero "
                                                "toward zero",
                                      .choices = {{u"", u"就近取偶", "nearest, ties to even"},
                                                  {u"even", u"就近取偶", "nearest, ties to even"},
                                                  {u"zero", u"向零舍入", "toward zero"}},
                                      .optional = true};
inline const FieldDecl kSwapData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex字节，长度为字长的倍数", .ruleEn = "bytes as hex, whole words"};
inline const FieldDecl kSwapWord{.zh = u"交换方式", .en = "swap", .option = "swap", .kind = FieldKind::Choice,
                                 .ruleZh = u"16、32、64、cdab或all", .ruleEn = "16, 32, 64, cdab or all",
                                 .choices = {{u"16", u"每个16位字的字节交换", "each 16-bit word"},
                                             {u"32", u"每个32位字的字节反转", "each 32-bit word"},
                                             {u"64", u"每个64位字的字节反转", "each 64-bit word"},
                                             {u"cdab", u"交换每个32位字的两个16位半字", "16-bit halves of each 32-bit word"},
                                             {u"all", u"整体反转", "the whole"}}};
inline const FieldDecl kRegisterValue{.zh = u"寄存器值", .en = "register value", .option = "value",
                                      .kind = FieldKind::Number, .ruleZh = u"十进制或0x开头的hex，空为0",
                                      .ruleEn = "decimal or 0x hex; empty: 0", .optional = true, .whenEmpty = u"0"};
inline const FieldDecl kBitFieldList{.zh = u"位域", .en = "fields", .option = "fields", .kind = FieldKind::Text,
                                     .ruleZh = u"名称:高位-低位，空格隔开，如 EN:0 MODE:2-1；写成 名称:位=值 则合成",
                                     .ruleEn = "name:high-low, separated by spaces, as EN:0 MODE:2-1; name:bits=value "
                                               "composes"};
inline const FieldDecl kRegisterWidth{.zh = u"位宽", .en = "width", .option = "width", .kind = FieldKind::Number,
                                      .ruleZh = u"寄存器位数8~64，空为32", .ruleEn = "register bits, 8 to 64; empty: 32",
                                      .optional = true, .whenEmpty = u"32", .limits = {.min = 8, .max = 64}};
inline const FieldDecl kBaseData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Text,
                                 .ruleZh = u"编码时为hex字节，解码时为编码后的文本",
                                 .ruleEn = "hex bytes to encode, or the encoded text to decode"};
inline const FieldDecl kBaseEncoding{.zh = u"编码", .en = "encoding", .option = "encoding", .kind = FieldKind::Choice,
                                     .ruleZh = u"base32、base32hex、base58、base58check、ascii85、z85或base16",
                                     .ruleEn = "base32, base32hex, base58, base58check, ascii85, z85 or base16",
                                     .choices = {{u"base32", u"RFC 4648 Base32", "RFC 4648 Base32"},
                                                 {u"base32hex", u"RFC 4648 Base32 hex字母表", "RFC 4648 Base32, hex alphabet"},
                                                 {u"base58", u"Base58（比特币字母表）", "Base58, the Bitcoin alphabet"},
                                                 {u"base58check", u"Base58Check", "Base58Check"},
                                                 {u"ascii85", u"Ascii85", "Ascii85"},
                                                 {u"z85", u"Z85", "Z85"},
                                                 {u"base16", u"Base16", "Base16"}}};
inline const FieldDecl kBaseDirection{.zh = u"方向", .en = "direction", .option = "direction", .kind = FieldKind::Choice,
                                      .ruleZh = u"1编码，2解码", .ruleEn = "1 encodes, 2 decodes",
                                      .choices = {{u"1", u"编码", "encode"}, {u"2", u"解码", "decode"}}};
// clang-format on

}  // namespace korvex::fields
