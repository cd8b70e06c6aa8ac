// What the SM9 items' fields take (GB/T 38635.2): declared once for the rows
// (catalogue/chinese_ciphers.cpp) and the items (sm9_items.cpp), which read
// them through workbench/field_readers.h. Scalars are read as integers of 1
// to 32 bytes (the standard's values often leave leading zero bytes out);
// that they lie in [1, N-1] is the items' own check.
#pragma once

#include "text/field_capacity.h"
#include "workbench/field_decl.h"

namespace korvex::fields {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off

// A message must leave room for C1 (64 bytes), C3 (32) and a whole padding
// block (16) so that its ciphertext fits the decryption's field buffer.
inline constexpr std::uint64_t kSm9MaxMessageBytes = kFieldCapacity - 64 - 32 - 16;

// An empty field passes because of optional, so min = 1 binds only a key that is given. The limits
// count bytes, not value: a single 00 fits them and is left to the range check. As an inline
// variable this is one object program-wide, so row and item share the same limits.
inline const FieldDecl kSm9SignMasterKey{.zh = u"签名主私钥", .en = "signature master key", .option = "sign-master-key",
                                         .kind = FieldKind::SecretHex,
                                         .ruleZh = u"ks，hex，1~32字节，值1~N-1，空则随机生成并写回",
                                         .ruleEn = "ks, hex, 1 to 32 bytes, 1 to N-1; empty draws one and writes it here",
                                         .optional = true, .limits = {.min = 1, .max = 32}};
// Kept apart from ks because the two master keys yield public keys in different groups: ke gives a
// 64-byte point, ks a 128-byte one.
inline const FieldDecl kSm9EncMasterKey{.zh = u"加密主私钥", .en = "encryption master key", .option = "enc-master-key",
                                        .kind = FieldKind::SecretHex,
                                        .ruleZh = u"ke，hex，1~32字节，值1~N-1，空则随机生成并写回",
                                        .ruleEn = "ke, hex, 1 to 32 bytes, 1 to N-1; empty draws one and writes it here",
                                        .optional = true, .limits = {.min = 1, .max = 32}};
// The limit counts the bytes the hex stands for: the ID Alice is entered as 416c696365, five
// bytes.
inline const FieldDecl kSm9UserId{.zh = u"用户ID", .en = "user ID", .option = "user-id", .kind = FieldKind::Hex,
                                  .ruleZh = u"hex，不可空", .ruleEn = "hex, not empty", .limits = {.min = 1}};
// The recipient's key is derived from these exact bytes, so an ID that differs in one byte
// encrypts to someone else.
inline const FieldDecl kSm9RecipientId{.zh = u"接收者ID", .en = "recipient ID", .option = "recipient-id",
                                       .kind = FieldKind::Hex, .ruleZh = u"hex，不可空", .ruleEn = "hex, not empty",
                                       .limits = {.min = 1}};
// 19888 is 20000 - 112, and both rule texts spell it out by hand: change them together with
// kSm9MaxMessageBytes. At the limit the message is 1243 whole SM4 blocks, so padding adds a full
// block: 19904 + 64 + 32 = 20000.
inline const FieldDecl kSm9Message{.zh = u"消息", .en = "message", .option = "message", .kind = FieldKind::Hex,
                                   .ruleZh = u"hex，1~19888字节", .ruleEn = "hex, 1 to 19888 bytes",
                                   .limits = {.min = 1, .max = kSm9MaxMessageBytes}};
// A G1 point as two 32-byte coordinates. Unlike signature S, no leading 04 is accepted, as 65
// bytes is not among the lengths.
inline const FieldDecl kSm9SignKey{.zh = u"签名私钥", .en = "signature private key", .option = "sign-key",
                                   .kind = FieldKind::SecretHex, .ruleZh = u"dsA，hex，x y，64字节",
                                   .ruleEn = "dsA, hex, x y, 64 bytes", .limits = {.oneOf = {64}}};
// A G2 point: each coordinate is a pair of 32-byte numbers, the higher part first. Swapping x1
// with x0 keeps the length at 128, so the limit cannot catch a wrong order.
inline const FieldDecl kSm9SignMasterPublicKey{.zh = u"签名主公钥", .en = "signature master public key",
                                               .option = "ppub-s", .kind = FieldKind::Hex,
                                               .ruleZh = u"Ppub-s，hex，x1 x0 y1 y0，128字节",
                                               .ruleEn = "Ppub-s, hex, x1 x0 y1 y0, 128 bytes",
                                               .limits = {.oneOf = {128}}};
// The sizes are the reverse of the signature side: here the public key is the 64-byte point and
// the private key the 128-byte one. A master public key entered in the other's field therefore
// fails on length.
inline const FieldDecl kSm9EncMasterPublicKey{.zh = u"加密主公钥", .en = "encryption master public key",
                                              .option = "ppub-e", .kind = FieldKind::Hex,
                                              .ruleZh = u"Ppub-e，hex，x y，64字节",
                                              .ruleEn = "Ppub-e, hex, x y, 64 bytes", .limits = {.oneOf = {64}}};
// Secret like a key: in a signature S = [r - h]dsA, so whoever knows r can work dsA out of h and
// S. Two signatures with one r also reveal it, since S1 - S2 = [h2 - h1]dsA, hence the renewal
// after use.
inline const FieldDecl kSm9Random{.zh = u"随机数", .en = "random number", .option = "random",
                                  .kind = FieldKind::SecretHex,
                                  .ruleZh = u"r，hex，1~32字节，值1~N-1，空则由系统生成，用后换新",
                                  .ruleEn = "r, hex, 1 to 32 bytes, 1 to N-1; empty draws one; renewed after use",
                                  .optional = true, .limits = {.min = 1, .max = 32}};
// Fixed at 32 bytes, unlike the scalars typed in: an h that starts with a zero byte must keep it,
// as 31 bytes is refused.
inline const FieldDecl kSm9SignatureH{.zh = u"签名h", .en = "signature h", .option = "signature-h",
                                      .kind = FieldKind::Hex, .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes",
                                      .limits = {.oneOf = {32}}};
// 65 bytes only with the 04 of an uncompressed point before x y (the item
// checks the 04).
inline const FieldDecl kSm9SignatureS{.zh = u"签名S", .en = "signature S", .option = "signature-s",
                                      .kind = FieldKind::Hex, .ruleZh = u"hex，x y，64字节，可带04",
                                      .ruleEn = "hex, x y, 64 bytes, 04 before them allowed",
                                      .limits = {.oneOf = {64, 65}}};
// The C1 C3 C2 layout does not record this choice, so decryption must be given the same one. For a
// 16-byte message C2 is 16 bytes with 1, but 32 with 2. whenEmpty has to be one of the values
// listed in choices.
inline const FieldDecl kSm9Cipher{.zh = u"加密方式", .en = "cipher", .option = "cipher", .kind = FieldKind::Choice,
                                  .ruleZh = u"1或2，空为1", .ruleEn = "1 or 2, empty for 1",
                                  .choices = {{u"1", u"SM3-KDF序列密码", "the SM3-KDF stream"},
                                              {u"2", u"SM4-ECB (PKCS#7填充)", "SM4-ECB with PKCS#7 padding"}},
                                  .optional = true, .whenEmpty = u"1"};
// 97 is C1 (64) + C3 (32) + at least one byte of C2. The limit serves both ciphers; with SM4
// padding the shortest ciphertext is 112 bytes.
inline const FieldDecl kSm9Ciphertext{.zh = u"密文", .en = "ciphertext", .option = "ciphertext",
                                      .kind = FieldKind::Hex,
                                      .ruleZh = u"hex，C1C3C2顺序，C1为x y不带04，长于96字节",
                                      .ruleEn = "hex, C1 C3 C2 in that order, C1 as x y without 04, more than 96 bytes",
                                      .limits = {.min = 97}};
// Same length and coordinate order as Ppub-s, so length cannot tell them apart; only this one is
// declared secret.
inline const FieldDecl kSm9EncKey{.zh = u"加密私钥", .en = "encryption private key", .option = "enc-key",
                                  .kind = FieldKind::SecretHex, .ruleZh = u"deB，hex，x1 x0 y1 y0，128字节",
                                  .ruleEn = "deB, hex, x1 x0 y1 y0, 128 bytes", .limits = {.oneOf = {128}}};
// The hid byte is hashed with the ID when the key is issued, so an encryption key (hid 03) for the
// same ID is a different point. It has the same 128 bytes and passes this limit, but leads to no
// common key.
inline const FieldDecl kSm9ExchangeKey{.zh = u"交换私钥", .en = "exchange private key", .option = "exchange-key",
                                       .kind = FieldKind::SecretHex,
                                       .ruleZh = u"本方de (hid 02)，hex，x1 x0 y1 y0，128字节",
                                       .ruleEn = "one's own de (hid 02), hex, x1 x0 y1 y0, 128 bytes",
                                       .limits = {.oneOf = {128}}};
// Named by role, not as own and peer: both sides enter the same two IDs in the same fields,
// because the key derivation hashes IDA before IDB.
inline const FieldDecl kSm9IdA{.zh = u"发起方ID", .en = "initiator ID", .option = "id-a", .kind = FieldKind::Hex,
                               .ruleZh = u"IDA，hex，不可空", .ruleEn = "IDA, hex, not empty", .limits = {.min = 1}};
// Already needed in A's first run, since RA is computed from the responder's ID.
inline const FieldDecl kSm9IdB{.zh = u"响应方ID", .en = "responder ID", .option = "id-b", .kind = FieldKind::Hex,
                               .ruleZh = u"IDB，hex，不可空", .ruleEn = "IDB, hex, not empty", .limits = {.min = 1}};
// Has the same option name as kSm9Random, so one item cannot offer both without a clash. Its rule
// promises no renewal: A needs the r behind RA again once RB arrives.
inline const FieldDecl kSm9ExchangeRandom{.zh = u"随机数", .en = "random number", .option = "random",
                                          .kind = FieldKind::SecretHex,
                                          .ruleZh = u"本方r，hex，1~32字节，值1~N-1，空则由系统生成",
                                          .ruleEn = "one's own r, hex, 1 to 32 bytes, 1 to N-1; empty draws one",
                                          .optional = true, .limits = {.min = 1, .max = 32}};
// Empty only in A's first run (the item checks the role).
inline const FieldDecl kSm9PeerR{.zh = u"对方R", .en = "peer R", .option = "peer-r", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex，x y，64字节，A第一次为空",
                                 .ruleEn = "hex, x y, 64 bytes; empty in A's first run", .optional = true,
                                 .limits = {.oneOf = {64}}};
// The 32 bytes are one SM3 digest. Being optional beside oneOf leaves two accepted forms, nothing
// or the full value; a shortened one is an error, not a missing confirmation.
inline const FieldDecl kSm9PeerConfirmation{.zh = u"对方确认值", .en = "peer confirmation",
                                            .option = "peer-confirmation", .kind = FieldKind::Hex,
                                            .ruleZh = u"A放SB，B放SA，hex，32字节，可空",
                                            .ruleEn = "SB for A, SA for B, hex, 32 bytes, may be empty",
                                            .optional = true, .limits = {.oneOf = {32}}};

// clang-format on
}  // namespace korvex::fields
