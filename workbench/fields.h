// Declarations of what the rows' fields take, one per kind of thing, shared
// by every row that takes the same thing (workbench/field_decl.h says what
// each part is for). A field that only one family of items takes is
// declared in that family's items/<family>/<family>_fields.h, where both
// its items (reading through workbench/field_readers.h) and its rows see it.
//
// House style: the short name is a noun (数据 data, 密钥 key); the option is
// its English name in lower case with '-' between words; the rule is one
// short phrase that says what the box takes, as a user would type it, with
// the lengths or range and what an empty box means.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off

// --- bytes --------------------------------------------------------------------
inline const FieldDecl kHexData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                                .ruleZh = u"hex字节", .ruleEn = "bytes as hex"};
inline const FieldDecl kHexDataOrEmpty{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                                       .ruleZh = u"hex字节，可空", .ruleEn = "bytes as hex, may be empty",
                                       .optional = true};
inline const FieldDecl kHexMessage{.zh = u"消息", .en = "message", .option = "message", .kind = FieldKind::Hex,
                                   .ruleZh = u"hex字节，可空", .ruleEn = "bytes as hex, may be empty",
                                   .optional = true};
inline const FieldDecl kText{.zh = u"文本", .en = "text", .option = "text", .kind = FieldKind::Text,
                             .ruleZh = u"任意文本", .ruleEn = "any text"};

// --- block ciphers ------------------------------------------------------------
inline const FieldDecl kBlockData16{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                                    .ruleZh = u"hex，16字节的倍数", .ruleEn = "hex, a multiple of 16 bytes",
                                    .limits = {.multipleOf = 16}};
inline const FieldDecl kBlockData8{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                                   .ruleZh = u"hex，8字节的倍数", .ruleEn = "hex, a multiple of 8 bytes"};
inline const FieldDecl kAesKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                               .ruleZh = u"hex，16、24或32字节", .ruleEn = "hex, 16, 24 or 32 bytes",
                               .limits = {.oneOf = {16, 24, 32}}};
inline const FieldDecl kKey16{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                              .ruleZh = u"hex，16字节", .ruleEn = "hex, 16 bytes",
                              .limits = {.oneOf = {16}}};
inline const FieldDecl kKey8{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                             .ruleZh = u"hex，8字节", .ruleEn = "hex, 8 bytes",
                             .limits = {.oneOf = {8}}};
inline const FieldDecl kBlockMode{.zh = u"模式", .en = "mode", .option = "mode", .kind = FieldKind::Choice,
                                  .ruleZh = u"1、2或3", .ruleEn = "1, 2 or 3",
                                  .choices = {{u"1", u"ECB", "ECB"}, {u"2", u"CBC", "CBC"}, {u"3", u"CTR", "CTR"}}};
inline const FieldDecl kIv16{.zh = u"IV", .en = "IV", .option = "iv", .kind = FieldKind::Hex,
                             .ruleZh = u"hex，16字节，ECB不用", .ruleEn = "hex, 16 bytes, not used by ECB",
                             .optional = true, .limits = {.oneOf = {16}}};
inline const FieldDecl kEncryptOrDecrypt{.zh = u"方向", .en = "direction", .option = "direction",
                                         .kind = FieldKind::Choice, .ruleZh = u"1或2", .ruleEn = "1 or 2",
                                         .choices = {{u"1", u"加密", "encrypt"}, {u"2", u"解密", "decrypt"}}};
inline const FieldDecl kTraceSwitch{.zh = u"列出步骤", .en = "trace", .option = "trace", .kind = FieldKind::Choice,
                                    .ruleZh = u"1列出中间步骤，空则不列", .ruleEn = "1 lists the steps, empty does not",
                                    .choices = {{u"", u"不列出", "no trace"}, {u"1", u"列出中间步骤", "list the steps"}},
                                    .optional = true};
inline const FieldDecl kAad{.zh = u"附加数据", .en = "AAD", .option = "aad", .kind = FieldKind::Hex,
                            .ruleZh = u"hex，可空", .ruleEn = "hex, may be empty", .optional = true};
// The GCM and CCM rows of AES and SM4: one data box for both directions, the
// IV (GCM) or nonce (CCM), the tag length when encrypting and the tag
// received when decrypting (NIST SP 800-38D, SP 800-38C).
inline const FieldDecl kAeadData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex，加密时为明文，解密时为密文，0~20000字节",
                                 .ruleEn = "hex, the plaintext to encrypt or the ciphertext to decrypt, "
                                           "0 to 20000 bytes",
                                 .optional = true, .limits = {.max = 20000}};
inline const FieldDecl kGcmIv{.zh = u"IV", .en = "IV", .option = "iv", .kind = FieldKind::Hex,
                              .ruleZh = u"hex，至少1字节，一般12字节", .ruleEn = "hex, at least 1 byte, 12 the usual",
                              .limits = {.min = 1}};
inline const FieldDecl kCcmNonce{.zh = u"nonce", .en = "nonce", .option = "nonce", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex，7~13字节", .ruleEn = "hex, 7 to 13 bytes",
                                 .limits = {.min = 7, .max = 13}};
inline const FieldDecl kGcmTagLength{.zh = u"标签长度", .en = "tag length", .option = "tag-length",
                                     .kind = FieldKind::Number, .ruleZh = u"加密时tag字节数4~16，空为16",
                                     .ruleEn = "tag length in bytes when encrypting, 4 to 16, empty for 16",
                                     .optional = true, .whenEmpty = u"16", .limits = {.min = 4, .max = 16}};
inline const FieldDecl kCcmTagLength{.zh = u"标签长度", .en = "tag length", .option = "tag-length",
                                     .kind = FieldKind::Number,
                                     .ruleZh = u"加密时tag字节数4、6、8、10、12、14或16，空为16",
                                     .ruleEn = "tag length in bytes when encrypting, 4, 6, 8, 10, 12, 14 or 16, "
                                               "empty for 16",
                                     .optional = true, .whenEmpty = u"16",
                                     .limits = {.oneOf = {4, 6, 8, 10, 12, 14, 16}}};
inline const FieldDecl kGcmTag{.zh = u"标签", .en = "tag", .option = "tag", .kind = FieldKind::Hex,
                               .ruleZh = u"解密时收到的tag，hex，4~16字节，加密时不用",
                               .ruleEn = "the tag received, hex, 4 to 16 bytes, when decrypting; not used to encrypt",
                               .optional = true, .limits = {.min = 4, .max = 16}};
inline const FieldDecl kCcmTag{.zh = u"标签", .en = "tag", .option = "tag", .kind = FieldKind::Hex,
                               .ruleZh = u"解密时收到的tag，hex，4、6、8、10、12、14或16字节，加密时不用",
                               .ruleEn = "the tag received, hex, 4, 6, 8, 10, 12, 14 or 16 bytes, when decrypting; "
                                         "not used to encrypt",
                               .optional = true, .limits = {.oneOf = {4, 6, 8, 10, 12, 14, 16}}};

// --- digests ------------------------------------------------------------------
inline const FieldDecl kDigestName{.zh = u"摘要", .en = "digest", .option = "digest", .kind = FieldKind::Text,
                                   .ruleZh = u"MD5、SHA1、SHA224、SHA256、SHA384、SHA512、SM3、SHA3-256、SHA3-384、"
                                             u"SHA3-512或BLAKE2b512",
                                   .ruleEn = "MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, SHA3-256, SHA3-384, "
                                             "SHA3-512 or BLAKE2b512"};
inline const FieldDecl kMacKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                               .ruleZh = u"hex，长度任意", .ruleEn = "hex, any length"};

// --- CRC ----------------------------------------------------------------------
inline const FieldDecl kCrcPolynomial{.zh = u"多项式", .en = "polynomial", .option = "polynomial",
                                      .kind = FieldKind::Number, .ruleZh = u"0x开头的hex", .ruleEn = "hex, with 0x"};
inline const FieldDecl kCrcInit{.zh = u"初始值", .en = "initial value", .option = "init", .kind = FieldKind::Number,
                                .ruleZh = u"0x开头的hex", .ruleEn = "hex, with 0x"};
inline const FieldDecl kCrcTable{.zh = u"查找表", .en = "lookup table", .option = "table", .kind = FieldKind::Output};

// --- RSA-1024 -----------------------------------------------------------------
inline const FieldDecl kRsaPublicKeyText{.zh = u"公钥", .en = "public key", .option = "public-key",
                                         .kind = FieldKind::Text, .ruleZh = u"PEM或其base64",
                                         .ruleEn = "PEM or its base64"};
inline const FieldDecl kRsaPrivateKeyText{.zh = u"私钥", .en = "private key", .option = "private-key",
                                          .kind = FieldKind::Text, .ruleZh = u"PEM或其base64",
                                          .ruleEn = "PEM or its base64"};

// --- key agreement ------------------------------------------------------------
// One side per run (SM2's GB/T 32918.3 and SM9's GB/T 38635.2 exchanges).
inline const FieldDecl kRole{.zh = u"角色", .en = "role", .option = "role", .kind = FieldKind::Choice,
                             .ruleZh = u"1或2", .ruleEn = "1 or 2",
                             .choices = {{u"1", u"发起方A", "initiator A"}, {u"2", u"响应方B", "responder B"}}};

// --- files --------------------------------------------------------------------
inline const FieldDecl kInputFile{.zh = u"文件", .en = "file", .option = "file", .kind = FieldKind::Path,
                                  .ruleZh = u"文件路径", .ruleEn = "a file's path"};
inline const FieldDecl kOutputFile{.zh = u"输出文件", .en = "output file", .option = "output", .kind = FieldKind::OutputPath,
                                   .ruleZh = u"要写入的文件路径", .ruleEn = "the path of the file to write"};
// clang-format on

}  // namespace korvex::fields
