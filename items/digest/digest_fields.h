// What the keyed-digest and key-derivation rows' fields take (HMAC, HKDF,
// PBKDF2), for their rows and their items alike; the digest's name is the
// shared fields::kDigestName.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a part at a time.
// clang-format off

inline const FieldDecl kHmacKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                                .ruleZh = u"hex，长度任意，可空", .ruleEn = "hex, any length, may be empty",
                                .optional = true};
inline const FieldDecl kHkdfIkm{.zh = u"IKM", .en = "IKM", .option = "ikm", .kind = FieldKind::SecretHex,
                                .ruleZh = u"hex，可空", .ruleEn = "hex, may be empty", .optional = true};
inline const FieldDecl kHkdfSalt{.zh = u"salt", .en = "salt", .option = "salt", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex，空则为摘要长度个00", .ruleEn = "hex, empty for HashLen zero bytes",
                                 .optional = true};
// UTF-8 text or hex by InputG; as text at most a field's capacity of bytes.
inline const FieldDecl kHkdfInfo{.zh = u"info", .en = "info", .option = "info", .kind = FieldKind::Text,
                                 .ruleZh = u"InputG为1时为文本(UTF-8)，为2时为hex，可空",
                                 .ruleEn = "text (UTF-8) when InputG is 1, hex when 2, may be empty",
                                 .optional = true};
inline const FieldDecl kHkdfInfoFormat{.zh = u"info格式", .en = "info format", .option = "info-format",
                                       .kind = FieldKind::Choice, .ruleZh = u"1或2", .ruleEn = "1 or 2",
                                       .choices = {{u"1", u"文本(UTF-8)", "UTF-8 text"}, {u"2", u"hex", "hex"}}};
// RFC 5869: L is at most 255 HashLen; the item holds it to the digest named.
inline const FieldDecl kHkdfLength{.zh = u"长度", .en = "length", .option = "length", .kind = FieldKind::Number,
                                   .ruleZh = u"OKM字节数，十进制，1~255倍摘要长度",
                                   .ruleEn = "OKM bytes, decimal, 1 to 255 times the digest's length",
                                   .limits = {.min = 1}};
inline const FieldDecl kPbkdf2Password{.zh = u"口令", .en = "password", .option = "password", .kind = FieldKind::Text,
                                       .ruleZh = u"InputG为1时为文本(UTF-8)，为2时为hex，可空",
                                       .ruleEn = "text (UTF-8) when InputG is 1, hex when 2, may be empty",
                                       .optional = true};
inline const FieldDecl kPbkdf2Salt{.zh = u"salt", .en = "salt", .option = "salt", .kind = FieldKind::Text,
                                   .ruleZh = u"InputG为1时为文本(UTF-8)，为2时为hex，可空",
                                   .ruleEn = "text (UTF-8) when InputG is 1, hex when 2, may be empty",
                                   .optional = true};
inline const FieldDecl kPbkdf2Format{.zh = u"格式", .en = "format", .option = "format", .kind = FieldKind::Choice,
                                     .ruleZh = u"口令和salt：1或2", .ruleEn = "password and salt: 1 or 2",
                                     .choices = {{u"1", u"文本(UTF-8)", "UTF-8 text"}, {u"2", u"hex", "hex"}}};
inline const FieldDecl kPbkdf2Iterations{.zh = u"迭代次数", .en = "iterations", .option = "iterations",
                                         .kind = FieldKind::Number, .ruleZh = u"十进制，1~10000000",
                                         .ruleEn = "decimal, 1 to 10000000", .limits = {.min = 1, .max = 10000000}};
inline const FieldDecl kPbkdf2Length{.zh = u"长度", .en = "length", .option = "length", .kind = FieldKind::Number,
                                     .ruleZh = u"导出密钥字节数，十进制，1~1024",
                                     .ruleEn = "key bytes, decimal, 1 to 1024", .limits = {.min = 1, .max = 1024}};
// clang-format on

}  // namespace korvex::fields
