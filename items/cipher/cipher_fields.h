// What the cipher rows' own fields take, for their rows and their items
// alike: ChaCha20-Poly1305's key, nonce and tag (RFC 8439, 2.8).
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a field at a time.
// clang-format off

inline const FieldDecl kChaChaKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                                  .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes", .limits = {.oneOf = {32}}};
inline const FieldDecl kChaChaNonce{.zh = u"nonce", .en = "nonce", .option = "nonce", .kind = FieldKind::Hex,
                                    .ruleZh = u"hex，12字节", .ruleEn = "hex, 12 bytes", .limits = {.oneOf = {12}}};
inline const FieldDecl kChaChaTag{.zh = u"标签", .en = "tag", .option = "tag", .kind = FieldKind::Hex,
                                  .ruleZh = u"解密时收到的tag，hex，16字节，加密时不用",
                                  .ruleEn = "the tag received, hex, 16 bytes, when decrypting; not used to encrypt",
                                  .optional = true, .limits = {.oneOf = {16}}};
// AES密钥封装: the key data or the wrapped key, the direction, the variant.
inline const FieldDecl kKeyWrapData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::SecretHex,
                                    .ruleZh = u"hex，封装时为要封装的密钥，解封时为封装结果，1~4096字节",
                                    .ruleEn = "hex, the key to wrap or the wrapped key to unwrap, 1 to 4096 bytes",
                                    .limits = {.min = 1, .max = 4096}};
inline const FieldDecl kKeyWrapDirection{.zh = u"方向", .en = "direction", .option = "direction",
                                         .kind = FieldKind::Choice, .ruleZh = u"1或2", .ruleEn = "1 or 2",
                                         .choices = {{u"1", u"封装", "wrap"}, {u"2", u"解封", "unwrap"}}};
inline const FieldDecl kKeyWrapVariant{.zh = u"填充", .en = "padding", .option = "padding", .kind = FieldKind::Choice,
                                       .ruleZh = u"KW为RFC 3394，KWP为RFC 5649带填充，空为KW",
                                       .ruleEn = "KW for RFC 3394, KWP for RFC 5649 with padding, empty for KW",
                                       .choices = {{u"KW", u"RFC 3394", "RFC 3394"},
                                                   {u"KWP", u"RFC 5649带填充", "RFC 5649 with padding"}},
                                       .optional = true, .whenEmpty = u"KW"};
// clang-format on

}  // namespace korvex::fields
