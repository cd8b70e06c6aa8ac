// What the fields of the key and certificate items take: DER and keys in
// the forms key-convert reads (hex, base64, PEM or a file's path), the
// signature items' operations and values, RSA's sizes, paddings and digests.
// Declared once here for their rows (catalogue/keys_and_certificates.cpp)
// and for the items that read them through workbench/field_readers.h.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a field at a time.
// clang-format off

// DER as the key items read it: hex, base64, PEM or a file's path.
inline const FieldDecl kDerInput{.zh = u"DER", .en = "DER", .option = "der", .kind = FieldKind::TextOrHex,
                                 .ruleZh = u"hex、base64、PEM（任意标签）或文件路径",
                                 .ruleEn = "hex, base64, PEM (any label) or a file's path"};

// SM2格式转换
inline const FieldDecl kSm2FormatInput{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::TextOrHex,
                                       .ruleZh = u"签名、密文或公钥：hex、base64、PEM或文件路径",
                                       .ruleEn = "a signature, ciphertext or public key: hex, base64, PEM or a file's path"};
inline const FieldDecl kSm2FormatKind{.zh = u"类型", .en = "kind", .option = "kind", .kind = FieldKind::Choice,
                                      .ruleZh = u"1、2或3", .ruleEn = "1, 2 or 3",
                                      .choices = {{u"1", u"签名", "signature"},
                                                  {u"2", u"密文", "ciphertext"},
                                                  {u"3", u"公钥", "public key"}}};
inline const FieldDecl kSm2CiphertextOrder{.zh = u"密文顺序", .en = "ciphertext order", .option = "order",
                                           .kind = FieldKind::Choice, .ruleZh = u"原始密文的顺序C1C3C2或C1C2C3，空为C1C3C2",
                                           .ruleEn = "the given ciphertext's order, C1C3C2 or C1C2C3, empty for C1C3C2",
                                           .choices = {{u"C1C3C2", u"C1C3C2", "C1C3C2"}, {u"C1C2C3", u"C1C2C3", "C1C2C3"}},
                                           .optional = true, .whenEmpty = u"C1C3C2"};
inline const FieldDecl kSm2PublicX{.zh = u"公钥x", .en = "public key x", .option = "public-x", .kind = FieldKind::Output,
                                   .ruleZh = u"公钥的x，32字节hex", .ruleEn = "the public key's x, 32 bytes of hex"};
inline const FieldDecl kSm2PublicY{.zh = u"公钥y", .en = "public key y", .option = "public-y", .kind = FieldKind::Output,
                                   .ruleZh = u"公钥的y，32字节hex", .ruleEn = "the public key's y, 32 bytes of hex"};
inline const FieldDecl kSm2ROrCiphertext{.zh = u"签名r或密文", .en = "signature r or ciphertext", .option = "r-or-ciphertext",
                                         .kind = FieldKind::Output, .ruleZh = u"签名的r，或C1C3C2密文（C1不带04）",
                                         .ruleEn = "the signature's r, or the ciphertext as C1C3C2 (C1 without 04)"};
inline const FieldDecl kSm2S{.zh = u"签名s", .en = "signature s", .option = "signature-s", .kind = FieldKind::Output,
                             .ruleZh = u"签名的s，32字节hex", .ruleEn = "the signature's s, 32 bytes of hex"};

// 密钥格式转换
inline const FieldDecl kAnyKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::Key,
                               .ruleZh = u"PEM、DER（hex或base64）、文件路径、RSA分量或原始hex，空则转换InputC的公钥",
                               .ruleEn = "PEM, DER (hex or base64), a file's path, RSA components or raw hex, "
                                         "empty to convert InputC's public key",
                               .optional = true};
inline const FieldDecl kRawKeyCurve{.zh = u"曲线", .en = "curve", .option = "curve", .kind = FieldKind::Choice,
                                    .ruleZh = u"原始hex密钥的曲线：SM2、P-256或Ed25519，空为SM2",
                                    .ruleEn = "the curve of a raw hex key: SM2, P-256 or Ed25519, empty for SM2",
                                    .choices = {{u"SM2", u"SM2", "SM2"}, {u"P-256", u"P-256", "P-256"},
                                                {u"Ed25519", u"Ed25519", "Ed25519"}},
                                    .optional = true, .whenEmpty = u"SM2"};
inline const FieldDecl kRawPublicKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Hex,
                                     .ruleZh = u"原始公钥hex，和InputA的原始私钥对照；InputA空则转换它，可空",
                                     .ruleEn = "a raw public key as hex, checked against InputA's raw private key, "
                                               "converted when InputA is empty; may be empty",
                                     .optional = true, .limits = {.oneOf = {32, 33, 64, 65}}};

// The signature items: a message or a file, a key, what to do.
inline const FieldDecl kMessageOrFile{.zh = u"消息", .en = "message", .option = "message", .kind = FieldKind::TextOrHex,
                                      .ruleZh = u"hex，或文件路径（对文件的摘要），空为空消息",
                                      .ruleEn = "hex, or a file's path (its digest is used), empty for an empty message",
                                      .optional = true};
inline const FieldDecl kSignOperation{.zh = u"操作", .en = "operation", .option = "operation", .kind = FieldKind::Choice,
                                      .ruleZh = u"1、2或3", .ruleEn = "1, 2 or 3",
                                      .choices = {{u"1", u"生成密钥对", "generate a key pair"},
                                                  {u"2", u"签名", "sign"},
                                                  {u"3", u"验证", "verify"}}};
inline const FieldDecl kEcdsaPrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key", .kind = FieldKind::Key,
                                        .ruleZh = u"PEM、DER或32字节hex的d，验证时也可放公钥；生成密钥对时写入",
                                        .ruleEn = "PEM, DER or d as 32 bytes of hex, a public key also when verifying; "
                                                  "written by key generation"};
inline const FieldDecl kEcdsaSignature{.zh = u"签名", .en = "signature", .option = "signature", .kind = FieldKind::Signature,
                                       .ruleZh = u"r||s（64字节）或DER，验证时读；签名后写入r||s",
                                       .ruleEn = "r||s (64 bytes) or DER, read when verifying; signing writes r||s"};
inline const FieldDecl kEcdsaPublicKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Key,
                                       .ruleZh = u"PEM、DER或hex（x||y、04||x||y、压缩），验证时优先用，可空；生成密钥对时写入",
                                       .ruleEn = "PEM, DER or hex (x||y, 04||x||y, compressed), used first when verifying, "
                                                 "may be empty; written by key generation",
                                       .optional = true};
inline const FieldDecl kEd25519PrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key",
                                          .kind = FieldKind::Key,
                                          .ruleZh = u"PEM、DER或32字节hex的seed；生成密钥对时写入",
                                          .ruleEn = "PEM, DER or the seed as 32 bytes of hex; written by key generation"};
inline const FieldDecl kEd25519Signature{.zh = u"签名", .en = "signature", .option = "signature",
                                         .kind = FieldKind::Signature, .ruleZh = u"R||S，64字节hex，验证时读；签名后写入",
                                         .ruleEn = "R||S, 64 bytes of hex, read when verifying; written by signing",
                                         .limits = {.oneOf = {64}}};
inline const FieldDecl kEd25519PublicKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Key,
                                         .ruleZh = u"32字节hex或PEM，验证时优先用，可空；生成密钥对时写入",
                                         .ruleEn = "32 bytes of hex or PEM, used first when verifying, may be empty; "
                                                   "written by key generation",
                                         .optional = true};

// RSA (RFC 8017)
inline const FieldDecl kRsaBits{.zh = u"位数", .en = "bits", .option = "bits", .kind = FieldKind::Choice,
                                .ruleZh = u"2048、3072或4096，空为2048", .ruleEn = "2048, 3072 or 4096, empty for 2048",
                                .choices = {{u"2048", u"2048位", "2048 bits"},
                                            {u"3072", u"3072位", "3072 bits"},
                                            {u"4096", u"4096位", "4096 bits"}},
                                .optional = true, .whenEmpty = u"2048"};
inline const FieldDecl kRsaSigningKey{.zh = u"私钥", .en = "private key", .option = "private-key", .kind = FieldKind::Key,
                                      .ruleZh = u"PEM、DER（hex或base64）、文件路径，或分量n、e、d、p、q",
                                      .ruleEn = "PEM, DER (hex or base64), a file's path, or the components n, e, d, p, q"};
inline const FieldDecl kRsaVerifyingKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Key,
                                        .ruleZh = u"公钥或私钥：PEM、DER（hex或base64）、文件路径，或分量n、e",
                                        .ruleEn = "a public or private key: PEM, DER (hex or base64), a file's path, "
                                                  "or the components n, e"};
inline const FieldDecl kRsaOaepKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::Key,
                                   .ruleZh = u"加密用公钥或私钥，解密用私钥：PEM、DER、文件路径或分量",
                                   .ruleEn = "a public or private key to encrypt, a private key to decrypt: "
                                             "PEM, DER, a file's path or components"};
inline const FieldDecl kRsaPadding{.zh = u"填充", .en = "padding", .option = "padding", .kind = FieldKind::Choice,
                                   .ruleZh = u"1为PKCS#1 v1.5，2为PSS，空为PSS", .ruleEn = "1 for PKCS#1 v1.5, 2 for PSS, empty for PSS",
                                   .choices = {{u"1", u"PKCS#1 v1.5", "PKCS#1 v1.5"}, {u"2", u"PSS", "PSS"}},
                                   .optional = true, .whenEmpty = u"PSS"};
inline const FieldDecl kRsaDigest{.zh = u"摘要", .en = "digest", .option = "digest", .kind = FieldKind::Choice,
                                  .ruleZh = u"SHA-256、SHA-384或SHA-512，空为SHA-256",
                                  .ruleEn = "SHA-256, SHA-384 or SHA-512, empty for SHA-256",
                                  .choices = {{u"SHA-256", u"SHA-256", "SHA-256"},
                                              {u"SHA-384", u"SHA-384", "SHA-384"},
                                              {u"SHA-512", u"SHA-512", "SHA-512"}},
                                  .optional = true, .whenEmpty = u"SHA-256"};
inline const FieldDecl kPssSaltLength{.zh = u"盐长", .en = "salt length", .option = "salt-length", .kind = FieldKind::Number,
                                      .ruleZh = u"PSS盐的字节数，空为摘要长度",
                                      .ruleEn = "the PSS salt's length in bytes, empty for the digest's length",
                                      .optional = true};
inline const FieldDecl kPssSaltLengthOrAuto{.zh = u"盐长", .en = "salt length", .option = "salt-length",
                                            .kind = FieldKind::Number,
                                            .ruleZh = u"PSS盐的字节数，auto为按EM里的长度，空为摘要长度",
                                            .ruleEn = "the PSS salt's length in bytes, auto for the length EM shows, "
                                                      "empty for the digest's length",
                                            .optional = true};
inline const FieldDecl kRsaSignature{.zh = u"签名", .en = "signature", .option = "signature", .kind = FieldKind::Signature,
                                     .ruleZh = u"hex、base64或文件路径，验证时读；签名后写入",
                                     .ruleEn = "hex, base64 or a file's path, read when verifying; written by signing"};
inline const FieldDecl kOaepPlaintext{.zh = u"明文", .en = "plaintext", .option = "plaintext", .kind = FieldKind::SecretHex,
                                      .ruleZh = u"hex，加密时读，可空", .ruleEn = "hex, read when encrypting, may be empty",
                                      .optional = true};
inline const FieldDecl kOaepLabel{.zh = u"标签", .en = "label", .option = "label", .kind = FieldKind::Hex,
                                  .ruleZh = u"标签L，hex，可空", .ruleEn = "the label L as hex, may be empty", .optional = true};
inline const FieldDecl kOaepCiphertext{.zh = u"密文", .en = "ciphertext", .option = "ciphertext", .kind = FieldKind::TextOrHex,
                                       .ruleZh = u"hex、base64或文件路径，解密时读；加密后写入",
                                       .ruleEn = "hex, base64 or a file's path, read when decrypting; written by encryption"};
// X25519 and ECDH: a private key (empty for a fresh one), the peer's public key.
inline const FieldDecl kX25519PrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key",
                                         .kind = FieldKind::SecretHex,
                                         .ruleZh = u"hex，32字节，空则随机生成并写入",
                                         .ruleEn = "hex, 32 bytes, empty for a fresh random one (written back)",
                                         .optional = true, .limits = {.oneOf = {32}}};
inline const FieldDecl kX25519PeerKey{.zh = u"对方公钥", .en = "peer public key", .option = "peer-key",
                                      .kind = FieldKind::Hex, .ruleZh = u"对方的公钥u，hex，32字节，空则只给出密钥对",
                                      .ruleEn = "the peer's public key u, hex, 32 bytes, empty for the key pair only",
                                      .optional = true, .limits = {.oneOf = {32}}};
inline const FieldDecl kEcdhPrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key", .kind = FieldKind::Key,
                                       .ruleZh = u"PEM、DER或hex的d（32或48字节），空则随机生成并写入",
                                       .ruleEn = "PEM, DER or d as hex (32 or 48 bytes), empty for a fresh random one "
                                                 "(written back)",
                                       .optional = true};
inline const FieldDecl kEcdhPeerKey{.zh = u"对方公钥", .en = "peer public key", .option = "peer-key", .kind = FieldKind::Key,
                                    .ruleZh = u"PEM、DER或hex（x||y、04||x||y、压缩），空则只给出密钥对",
                                    .ruleEn = "PEM, DER or hex (x||y, 04||x||y, compressed), empty for the key pair only",
                                    .optional = true};
inline const FieldDecl kEcdhCurve{.zh = u"曲线", .en = "curve", .option = "curve", .kind = FieldKind::Choice,
                                  .ruleZh = u"P-256或P-384，空为P-256", .ruleEn = "P-256 or P-384, empty for P-256",
                                  .choices = {{u"P-256", u"P-256", "P-256"}, {u"P-384", u"P-384", "P-384"}},
                                  .optional = true, .whenEmpty = u"P-256"};
// clang-format on

}  // namespace korvex::fields
