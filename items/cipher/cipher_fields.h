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
// clang-format on

}  // namespace korvex::fields
