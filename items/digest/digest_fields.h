// What the keyed-digest, key-derivation and SHA3/BLAKE2 rows' fields take
// (HMAC, HKDF, PBKDF2, SHA3, BLAKE2), for their rows and their items alike;
// the digest's name is the shared fields::kDigestName.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a part at a time.
// clang-format off

inline const FieldDecl kHmacKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                                .ruleZh = u"hex，长度任意，可空", .ruleEn = "hex, any length, may be empty",
                                .optional = true};
// Secret kind, so calcHkdf reads it through secretHex into a SecretBytes. An empty value is
// accepted and goes into the extract step as a zero-length input.
inline const FieldDecl kHkdfIkm{.zh = u"IKM", .en = "IKM", .option = "ikm", .kind = FieldKind::SecretHex,
                                .ruleZh = u"hex，可空", .ruleEn = "hex, may be empty", .optional = true};
// Plain Hex rather than SecretHex: the salt is not secret, and calcHkdf keeps it in an ordinary
// vector. Passing an empty salt on as it is gives the same PRK as HashLen zero bytes, because HMAC
// pads a short key with zeros up to the block size.
inline const FieldDecl kHkdfSalt{.zh = u"salt", .en = "salt", .option = "salt", .kind = FieldKind::Hex,
                                 .ruleZh = u"hex，空则为摘要长度个00", .ruleEn = "hex, empty for HashLen zero bytes",
                                 .optional = true};
// UTF-8 text or hex by InputG; as text at most a field's capacity of bytes.
inline const FieldDecl kHkdfInfo{.zh = u"info", .en = "info", .option = "info", .kind = FieldKind::Text,
                                 .ruleZh = u"InputG为1时为文本(UTF-8)，为2时为hex，可空",
                                 .ruleEn = "text (UTF-8) when InputG is 1, hex when 2, may be empty",
                                 .optional = true};
// The order of the choices matters: calcHkdf tests for position 0 to mean text, so "1" must stay
// first. There is no default, so the format has to be given even when info is empty.
inline const FieldDecl kHkdfInfoFormat{.zh = u"info格式", .en = "info format", .option = "info-format",
                                       .kind = FieldKind::Choice, .ruleZh = u"1或2", .ruleEn = "1 or 2",
                                       .choices = {{u"1", u"文本(UTF-8)", "UTF-8 text"}, {u"2", u"hex", "hex"}}};
// RFC 5869: L is at most 255 HashLen; the item holds it to the digest named.
inline const FieldDecl kHkdfLength{.zh = u"长度", .en = "length", .option = "length", .kind = FieldKind::Number,
                                   .ruleZh = u"OKM字节数，十进制，1~255倍摘要长度",
                                   .ruleEn = "OKM bytes, decimal, 1 to 255 times the digest's length",
                                   .limits = {.min = 1}};
// The kind is Text because the same field carries either form; the password is still kept as a
// secret, since calcPbkdf2 reads it into a SecretBytes.
inline const FieldDecl kPbkdf2Password{.zh = u"口令", .en = "password", .option = "password", .kind = FieldKind::Text,
                                       .ruleZh = u"InputG为1时为文本(UTF-8)，为2时为hex，可空",
                                       .ruleEn = "text (UTF-8) when InputG is 1, hex when 2, may be empty",
                                       .optional = true};
// The form changes the bytes that are derived from: "61" read as text is the two bytes 36 31, read
// as hex the single byte 61.
inline const FieldDecl kPbkdf2Salt{.zh = u"salt", .en = "salt", .option = "salt", .kind = FieldKind::Text,
                                   .ruleZh = u"InputG为1时为文本(UTF-8)，为2时为hex，可空",
                                   .ruleEn = "text (UTF-8) when InputG is 1, hex when 2, may be empty",
                                   .optional = true};
// One choice governs both fields, so a text password with a binary salt has to be entered with
// both in hex, for example "abc" as 616263. As with info, position 0 must stay the text form,
// which calcPbkdf2 tests for.
inline const FieldDecl kPbkdf2Format{.zh = u"格式", .en = "format", .option = "format", .kind = FieldKind::Choice,
                                     .ruleZh = u"口令和salt：1或2", .ruleEn = "password and salt: 1 or 2",
                                     .choices = {{u"1", u"文本(UTF-8)", "UTF-8 text"}, {u"2", u"hex", "hex"}}};
// The upper bound lets readPbkdf2Request narrow the count to 32 bits without loss, and keeps the
// product in pbkdf2WorkSize far inside 64 bits. Raising it means checking both.
inline const FieldDecl kPbkdf2Iterations{.zh = u"迭代次数", .en = "iterations", .option = "iterations",
                                         .kind = FieldKind::Number, .ruleZh = u"十进制，1~10000000",
                                         .ruleEn = "decimal, 1 to 10000000", .limits = {.min = 1, .max = 10000000}};
// The cost grows with the length, as each digest-sized block runs the full iteration count: 1024
// bytes over a 16-byte digest are 64 blocks, so 64 times the work of one.
inline const FieldDecl kPbkdf2Length{.zh = u"长度", .en = "length", .option = "length", .kind = FieldKind::Number,
                                     .ruleZh = u"导出密钥字节数，十进制，1~1024",
                                     .ruleEn = "key bytes, decimal, 1 to 1024", .limits = {.min = 1, .max = 1024}};

// SHA3: the data as text or hex, the variant, and the SHAKE output length
// (FIPS 202; the default is twice the security strength, 32 or 64 bytes).
inline const FieldDecl kSha3Data{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Text,
                                 .ruleZh = u"InputG为1时为文本(UTF-8)，为2或空时为hex，可空",
                                 .ruleEn = "text (UTF-8) when InputG is 1, hex when 2 or empty, may be empty",
                                 .optional = true};
// Unlike the HKDF and PBKDF2 formats this one may be left empty, and whenEmpty then stands in for
// the typed value. It has to be the value of a listed choice; "2" is position 1, so calcSha3 reads
// the data as hex.
inline const FieldDecl kSha3DataFormat{.zh = u"数据格式", .en = "data format", .option = "format",
                                       .kind = FieldKind::Choice, .ruleZh = u"1或2，空为2", .ruleEn = "1 or 2, empty for 2",
                                       .choices = {{u"1", u"文本(UTF-8)", "UTF-8 text"}, {u"2", u"hex", "hex"}},
                                       .optional = true, .whenEmpty = u"2"};
// calcSha3 uses the position of the choice as an index into kSha3Kinds, so the two lists must keep
// the same order and length. The value also becomes the heading of the answer, in lower case.
inline const FieldDecl kSha3Variant{.zh = u"算法", .en = "variant", .option = "variant", .kind = FieldKind::Choice,
                                    .ruleZh = u"SHA3-224、SHA3-256、SHA3-384、SHA3-512、SHAKE128或SHAKE256",
                                    .ruleEn = "SHA3-224, SHA3-256, SHA3-384, SHA3-512, SHAKE128 or SHAKE256",
                                    .choices = {{u"SHA3-224", u"SHA3-224", "SHA3-224"},
                                                {u"SHA3-256", u"SHA3-256", "SHA3-256"},
                                                {u"SHA3-384", u"SHA3-384", "SHA3-384"},
                                                {u"SHA3-512", u"SHA3-512", "SHA3-512"},
                                                {u"SHAKE128", u"SHAKE128", "SHAKE128"},
                                                {u"SHAKE256", u"SHAKE256", "SHAKE256"}}};
// The minimum of 1 keeps a typed 0 out, which leaves 0 free to mean an empty field: calcSha3
// replaces it by the default of the variant. For the four SHA3 variants calcSha3 does not read
// this field at all, so whatever stands in it is not checked.
inline const FieldDecl kShakeLength{.zh = u"输出长度", .en = "output length", .option = "length",
                                    .kind = FieldKind::Number,
                                    .ruleZh = u"SHAKE输出字节数，十进制，1~20000，空为32(SHAKE128)或64(SHAKE256)，SHA3不用",
                                    .ruleEn = "SHAKE output bytes, decimal, 1 to 20000, empty for 32 (SHAKE128) or 64 "
                                              "(SHAKE256); not used by SHA3",
                                    .optional = true, .limits = {.min = 1, .max = 20000}};

// BLAKE2 (RFC 7693): the variant, the digest length and the optional key;
// BLAKE2s takes at most 32 of either, which the item holds it to.
inline const FieldDecl kBlake2Variant{.zh = u"算法", .en = "variant", .option = "variant", .kind = FieldKind::Choice,
                                      .ruleZh = u"BLAKE2b或BLAKE2s", .ruleEn = "BLAKE2b or BLAKE2s",
                                      .choices = {{u"BLAKE2b", u"BLAKE2b", "BLAKE2b"},
                                                  {u"BLAKE2s", u"BLAKE2s", "BLAKE2s"}}};
// The limit here is the wider one, of BLAKE2b, since a declaration cannot depend on another field.
// A length of 48 passes it and is then refused by calcBlake2 if the variant is BLAKE2s. An empty
// field reads as 0, which calcBlake2 turns into the variant's full length.
inline const FieldDecl kBlake2Length{.zh = u"输出长度", .en = "output length", .option = "length",
                                     .kind = FieldKind::Number,
                                     .ruleZh = u"摘要字节数，十进制，BLAKE2b为1~64，BLAKE2s为1~32，空为64或32",
                                     .ruleEn = "digest bytes, decimal, 1 to 64 for BLAKE2b, 1 to 32 for BLAKE2s, "
                                               "empty for 64 or 32",
                                     .optional = true, .limits = {.min = 1, .max = 64}};
// The limit counts bytes, not hex digits, and is again that of BLAKE2b: a 33-byte key is turned
// down in calcBlake2 for BLAKE2s only. An empty key also changes the heading, which then lacks the
// word "keyed".
inline const FieldDecl kBlake2Key{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                                  .ruleZh = u"hex，BLAKE2b至多64字节，BLAKE2s至多32字节，空为不带密钥",
                                  .ruleEn = "hex, at most 64 bytes for BLAKE2b, 32 for BLAKE2s, empty for no key",
                                  .optional = true, .limits = {.max = 64}};
// clang-format on

}  // namespace korvex::fields
