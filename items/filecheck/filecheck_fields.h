// What the file check row's fields take (its file is the shared
// fields::kInputFile), for its row and its item alike.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a part at a time.
// clang-format off

// The region, by the one number rule.
inline const FieldDecl kFileOffset{.zh = u"偏移", .en = "offset", .option = "offset", .kind = FieldKind::Number,
                                   .ruleZh = u"起始偏移，0x开头为hex，否则十进制，空为0",
                                   .ruleEn = "start offset, hex with 0x or decimal, empty for 0", .optional = true,
                                   .whenEmpty = u"0"};
inline const FieldDecl kFileLength{.zh = u"长度", .en = "length", .option = "length", .kind = FieldKind::Number,
                                   .ruleZh = u"字节数，0x开头为hex，否则十进制，空则到文件末尾",
                                   .ruleEn = "bytes, hex with 0x or decimal, empty to the end of the file",
                                   .optional = true, .whenEmpty = u"到文件末尾"};
inline const FieldDecl kExtraCrcModel{.zh = u"CRC模型", .en = "CRC model", .option = "crc-model",
                                      .kind = FieldKind::Text, .ruleZh = u"一起计算的CRC模型名，如CRC-16/MODBUS，可空",
                                      .ruleEn = "a CRC model to compute as well, such as CRC-16/MODBUS, may be empty",
                                      .optional = true};
// clang-format on

}  // namespace korvex::fields
