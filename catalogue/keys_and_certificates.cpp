// "密钥与证书": DER and certificates, SM2 values in standard encodings, keys
// between their forms, ECDSA P-256, Ed25519 and RSA signatures, RSA-OAEP.
#include "catalogue/rows.h"
#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off
namespace {

// DER as the key items read it: hex, base64, PEM or a file's path.
const FieldDecl kDerInput{.zh = u"DER", .en = "DER", .option = "der", .kind = FieldKind::TextOrHex,
                          .ruleZh = u"hex、base64、PEM（任意标签）或文件路径",
                          .ruleEn = "hex, base64, PEM (any label) or a file's path"};

// SM2格式转换
const FieldDecl kSm2FormatInput{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::TextOrHex,
                                .ruleZh = u"签名、密文或公钥：hex、base64、PEM或文件路径",
                                .ruleEn = "a signature, ciphertext or public key: hex, base64, PEM or a file's path"};
// The value decides which outputs get written: 1 fills InputG with r and InputH with s, 2 fills
// only InputG with the ciphertext, and 3 fills InputC and InputD with x and y. There is no
// whenEmpty, so unlike the ciphertext order a choice has to be made.
const FieldDecl kSm2FormatKind{.zh = u"类型", .en = "kind", .option = "kind", .kind = FieldKind::Choice,
                               .ruleZh = u"1、2或3", .ruleEn = "1, 2 or 3",
                               .choices = {{u"1", u"签名", "signature"},
                                           {u"2", u"密文", "ciphertext"},
                                           {u"3", u"公钥", "public key"}}};
// Matters only for a raw ciphertext, because the GM/T 0009 DER form has the hash and the
// ciphertext as separate elements. The order can't be told from the length: with a 4-byte message
// and C1 without 04, both orders are 64 + 32 + 4 = 100 bytes, but C3 is bytes 64 to 95 in C1C3C2
// and bytes 68 to 99 in C1C2C3.
const FieldDecl kSm2CiphertextOrder{.zh = u"密文顺序", .en = "ciphertext order", .option = "order",
                                    .kind = FieldKind::Choice, .ruleZh = u"原始密文的顺序C1C3C2或C1C2C3，空为C1C3C2",
                                    .ruleEn = "the given ciphertext's order, C1C3C2 or C1C2C3, empty for C1C3C2",
                                    .choices = {{u"C1C3C2", u"C1C3C2", "C1C3C2"}, {u"C1C2C3", u"C1C2C3", "C1C2C3"}},
                                    .optional = true, .whenEmpty = u"C1C3C2"};
// Written for kind 3. The accepted raw forms differ in length, 64 bytes for x||y, 65 with the
// leading 04 and 33 when compressed, yet x comes out as the same 64 hex digits from each of them.
const FieldDecl kSm2PublicX{.zh = u"公钥x", .en = "public key x", .option = "public-x", .kind = FieldKind::Output,
                            .ruleZh = u"公钥的x，32字节hex", .ruleEn = "the public key's x, 32 bytes of hex"};
// A compressed key doesn't contain y. It has to be solved from the curve equation, and the prefix
// picks one of the two roots: 02 for the even y, 03 for the odd one.
const FieldDecl kSm2PublicY{.zh = u"公钥y", .en = "public key y", .option = "public-y", .kind = FieldKind::Output,
                            .ruleZh = u"公钥的y，32字节hex", .ruleEn = "the public key's y, 32 bytes of hex"};
// One output with two meanings, set by InputB: r for kind 1, the whole ciphertext for kind 2. A
// ciphertext given as C1C2C3 or DER is rearranged, and a leading 04 is dropped, so that
// SM2_Decrypt can take the value as it is. Keep the letter InputG in step with the guidance, which
// sends users on to the SM2 items.
const FieldDecl kSm2ROrCiphertext{.zh = u"签名r或密文", .en = "signature r or ciphertext", .option = "r-or-ciphertext",
                                  .kind = FieldKind::Output, .ruleZh = u"签名的r，或C1C3C2密文（C1不带04）",
                                  .ruleEn = "the signature's r, or the ciphertext as C1C3C2 (C1 without 04)"};
// Fixed at 32 bytes, whereas a DER INTEGER is not: a value whose top bit is set takes 33 bytes
// there because of its 00 sign byte, and one with leading zero bytes is shorter. The width must be
// normalised when converting from DER. Only kind 1 writes this field.
const FieldDecl kSm2S{.zh = u"签名s", .en = "signature s", .option = "signature-s", .kind = FieldKind::Output,
                      .ruleZh = u"签名的s，32字节hex", .ruleEn = "the signature's s, 32 bytes of hex"};

// 密钥格式转换
const FieldDecl kAnyKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::Key,
                        .ruleZh = u"PEM、DER（hex或base64）、文件路径、RSA分量或原始hex，空则转换InputC的公钥",
                        .ruleEn = "PEM, DER (hex or base64), a file's path, RSA components or raw hex, "
                                  "empty to convert InputC's public key",
                        .optional = true};
// Raw hex carries no algorithm identifier, and its length doesn't help: 32 bytes may be d on SM2,
// d on P-256 or an Ed25519 seed. PEM and DER name their curve themselves, so the row's PEM example
// leaves this empty. RSA is no choice here because its raw form is the named components in InputA.
const FieldDecl kRawKeyCurve{.zh = u"曲线", .en = "curve", .option = "curve", .kind = FieldKind::Choice,
                             .ruleZh = u"原始hex密钥的曲线：SM2、P-256或Ed25519，空为SM2",
                             .ruleEn = "the curve of a raw hex key: SM2, P-256 or Ed25519, empty for SM2",
                             .choices = {{u"SM2", u"SM2", "SM2"}, {u"P-256", u"P-256", "P-256"},
                                         {u"Ed25519", u"Ed25519", "Ed25519"}},
                             .optional = true, .whenEmpty = u"SM2"};
// Its role depends on InputA. Beside a raw private key it is compared with the public key
// belonging to that private key; with InputA empty it is itself the key to convert. That second
// use is why kAnyKey is optional too. The kind is Hex, not Key, since only raw bytes are meant
// here.
const FieldDecl kRawPublicKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Hex,
                              .ruleZh = u"原始公钥hex，和InputA的原始私钥对照；InputA空则转换它，可空",
                              .ruleEn = "a raw public key as hex, checked against InputA's raw private key, "
                                        "converted when InputA is empty; may be empty",
                              .optional = true};

// The signature items: a message or a file, a key, what to do.
const FieldDecl kMessageOrFile{.zh = u"消息", .en = "message", .option = "message", .kind = FieldKind::TextOrHex,
                               .ruleZh = u"hex，或文件路径（对文件的摘要），空为空消息",
                               .ruleEn = "hex, or a file's path (its digest is used), empty for an empty message",
                               .optional = true};
// Shared by the ECDSA_P256 and Ed25519 rows, so a changed choice affects both. 1 writes InputB and
// InputE; 2 reads the message and InputB and writes InputD; 3 reads the message, InputD and a key.
// This is why those rows declare InputB, InputD and InputE as inOut.
const FieldDecl kSignOperation{.zh = u"操作", .en = "operation", .option = "operation", .kind = FieldKind::Choice,
                               .ruleZh = u"1、2或3", .ruleEn = "1, 2 or 3",
                               .choices = {{u"1", u"生成密钥对", "generate a key pair"},
                                           {u"2", u"签名", "sign"},
                                           {u"3", u"验证", "verify"}}};
// Generating a key pair replaces whatever stands here. When verifying, this field is the fallback:
// a public key in InputE is used first, and a private key here still suffices because the public
// point is d times the base point.
const FieldDecl kEcdsaPrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key", .kind = FieldKind::Key,
                                 .ruleZh = u"PEM、DER或32字节hex的d，验证时也可放公钥；生成密钥对时写入",
                                 .ruleEn = "PEM, DER or d as 32 bytes of hex, a public key also when verifying; "
                                           "written by key generation"};
// Signing writes the raw form, so switching InputC from 2 to 3 verifies the value just written.
// r||s is 32 + 32 = 64 bytes, while DER varies in length and reaches 72 bytes for P-256: 2 for the
// SEQUENCE header and twice 2 + 33 for the integers.
const FieldDecl kEcdsaSignature{.zh = u"签名", .en = "signature", .option = "signature", .kind = FieldKind::Signature,
                                .ruleZh = u"r||s（64字节）或DER，验证时读；签名后写入r||s",
                                .ruleEn = "r||s (64 bytes) or DER, read when verifying; signing writes r||s"};
// Takes precedence over InputB when verifying, so a key left here from an earlier run decides the
// result even if InputB has since changed. The raw forms can be told apart by length: 64 bytes for
// x||y, 65 with 04, 33 when compressed.
const FieldDecl kEcdsaPublicKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Key,
                                .ruleZh = u"PEM、DER或hex（x||y、04||x||y、压缩），验证时优先用，可空；生成密钥对时写入",
                                .ruleEn = "PEM, DER or hex (x||y, 04||x||y, compressed), used first when verifying, "
                                          "may be empty; written by key generation",
                                .optional = true};
// The seed is the 32-byte private key of RFC 8032, from which SHA-512 derives both the scalar and
// the nonce prefix; it is not that expanded 64-byte value. Unlike the ECDSA field, the rule offers
// no public key here, so a lone public key belongs in InputE.
const FieldDecl kEd25519PrivateKey{.zh = u"私钥", .en = "private key", .option = "private-key",
                                   .kind = FieldKind::Key,
                                   .ruleZh = u"PEM、DER或32字节hex的seed；生成密钥对时写入",
                                   .ruleEn = "PEM, DER or the seed as 32 bytes of hex; written by key generation"};
// Two 32-byte halves, 128 hex digits in total: R is an encoded curve point and S a little-endian
// integer. No DER form is offered, unlike kEcdsaSignature, so the two declarations can't be merged
// although they occupy the same InputD.
const FieldDecl kEd25519Signature{.zh = u"签名", .en = "signature", .option = "signature",
                                  .kind = FieldKind::Signature, .ruleZh = u"R||S，64字节hex，验证时读；签名后写入",
                                  .ruleEn = "R||S, 64 bytes of hex, read when verifying; written by signing"};
// An Ed25519 public key has a single 32-byte encoding, y with the sign of x in the top bit, so the
// x||y and 04 forms of the ECDSA field don't apply. As there, a value in this field wins over
// InputB when verifying.
const FieldDecl kEd25519PublicKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Key,
                                  .ruleZh = u"32字节hex或PEM，验证时优先用，可空；生成密钥对时写入",
                                  .ruleEn = "32 bytes of hex or PEM, used first when verifying, may be empty; "
                                            "written by key generation",
                                  .optional = true};

// RSA (RFC 8017)
const FieldDecl kRsaBits{.zh = u"位数", .en = "bits", .option = "bits", .kind = FieldKind::Choice,
                         .ruleZh = u"2048、3072或4096，空为2048", .ruleEn = "2048, 3072 or 4096, empty for 2048",
                         .choices = {{u"2048", u"2048位", "2048 bits"},
                                     {u"3072", u"3072位", "3072 bits"},
                                     {u"4096", u"4096位", "4096 bits"}},
                         .optional = true, .whenEmpty = u"2048"};
// Signing needs d, so n and e alone are not enough. Components are typed one to a line, as in n =
// hex. The row takes 1024 to 8192 bits, a wider range than the sizes RSA key generation offers, so
// keys made elsewhere can be used.
const FieldDecl kRsaSigningKey{.zh = u"私钥", .en = "private key", .option = "private-key", .kind = FieldKind::Key,
                               .ruleZh = u"PEM、DER（hex或base64）、文件路径，或分量n、e、d、p、q",
                               .ruleEn = "PEM, DER (hex or base64), a file's path, or the components n, e, d, p, q"};
// Verification computes with n and e only. A private key is accepted because it contains both,
// which lets the key used for signing be pasted here unchanged.
const FieldDecl kRsaVerifyingKey{.zh = u"公钥", .en = "public key", .option = "public-key", .kind = FieldKind::Key,
                                 .ruleZh = u"公钥或私钥：PEM、DER（hex或base64）、文件路径，或分量n、e",
                                 .ruleEn = "a public or private key: PEM, DER (hex or base64), a file's path, "
                                           "or the components n, e"};
// One field serves both directions, and InputC decides what it must hold: encryption needs just n
// and e, which either kind of key has, while decryption needs d. A public key therefore works for
// 1 but not for 2.
const FieldDecl kRsaOaepKey{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::Key,
                            .ruleZh = u"加密用公钥或私钥，解密用私钥：PEM、DER、文件路径或分量",
                            .ruleEn = "a public or private key to encrypt, a private key to decrypt: "
                                      "PEM, DER, a file's path or components"};
// Used by both the signing and the verifying row, and the two sides must choose the same scheme
// for a signature to hold. The choice also decides whether InputE matters, since PKCS#1 v1.5 has
// no salt. With PSS and a non-empty random salt, signing the same message twice gives different
// signatures.
const FieldDecl kRsaPadding{.zh = u"填充", .en = "padding", .option = "padding", .kind = FieldKind::Choice,
                            .ruleZh = u"1为PKCS#1 v1.5，2为PSS，空为PSS", .ruleEn = "1 for PKCS#1 v1.5, 2 for PSS, empty for PSS",
                            .choices = {{u"1", u"PKCS#1 v1.5", "PKCS#1 v1.5"}, {u"2", u"PSS", "PSS"}},
                            .optional = true, .whenEmpty = u"PSS"};
// More than the message hash depends on this: PSS uses the same digest inside MGF1, and an empty
// salt length follows it, giving 32, 48 or 64 bytes. The RSA_OAEP row doesn't use this field, as
// its digest is fixed at SHA-256.
const FieldDecl kRsaDigest{.zh = u"摘要", .en = "digest", .option = "digest", .kind = FieldKind::Choice,
                           .ruleZh = u"SHA-256、SHA-384或SHA-512，空为SHA-256",
                           .ruleEn = "SHA-256, SHA-384 or SHA-512, empty for SHA-256",
                           .choices = {{u"SHA-256", u"SHA-256", "SHA-256"},
                                       {u"SHA-384", u"SHA-384", "SHA-384"},
                                       {u"SHA-512", u"SHA-512", "SHA-512"}},
                           .optional = true, .whenEmpty = u"SHA-256"};
// PSS needs the digest, the salt and 2 more bytes to fit in EM. A 2048-bit key with SHA-256 leaves
// room for 256 - 32 - 2 = 222 bytes of salt. A 1024-bit key with SHA-512 leaves 128 - 64 - 2 = 62,
// so there even the default of 64 is too long and a shorter salt must be given.
const FieldDecl kPssSaltLength{.zh = u"盐长", .en = "salt length", .option = "salt-length", .kind = FieldKind::Number,
                               .ruleZh = u"PSS盐的字节数，空为摘要长度",
                               .ruleEn = "the PSS salt's length in bytes, empty for the digest's length",
                               .optional = true};
// Separate from kPssSaltLength because auto makes sense only when verifying, where an EM already
// exists. Its DB is zero bytes, then 01, then the salt, so the salt's length can be read off. For
// 2048 bits and SHA-256, DB has 223 bytes: 190 zeros, the 01 and a 32-byte salt.
const FieldDecl kPssSaltLengthOrAuto{.zh = u"盐长", .en = "salt length", .option = "salt-length",
                                     .kind = FieldKind::Number,
                                     .ruleZh = u"PSS盐的字节数，auto为按EM里的长度，空为摘要长度",
                                     .ruleEn = "the PSS salt's length in bytes, auto for the length EM shows, "
                                               "empty for the digest's length",
                                     .optional = true};
// The same declaration is out in the signing row and in in the verifying row, at InputF in both.
// Its rule text therefore has to describe both uses. The signature is as long as the modulus, 256
// bytes for a 2048-bit key.
const FieldDecl kRsaSignature{.zh = u"签名", .en = "signature", .option = "signature", .kind = FieldKind::Signature,
                              .ruleZh = u"hex、base64或文件路径，验证时读；签名后写入",
                              .ruleEn = "hex, base64 or a file's path, read when verifying; written by signing"};
// Optional because OAEP can encrypt an empty message. The upper limit comes from the key: modulus
// bytes minus two digests minus 2, so 256 - 64 - 2 = 190 bytes for 2048 bits with SHA-256. The row
// declares it as in, so it isn't a field that decryption writes back to.
const FieldDecl kOaepPlaintext{.zh = u"明文", .en = "plaintext", .option = "plaintext", .kind = FieldKind::SecretHex,
                               .ruleZh = u"hex，加密时读，可空", .ruleEn = "hex, read when encrypting, may be empty",
                               .optional = true};
// The label isn't part of the ciphertext; only its hash, lHash, goes into DB. Decryption must be
// given the same label as encryption, and a different one ends in the same decryption error as
// other failures, with no hint that the label was the cause.
const FieldDecl kOaepLabel{.zh = u"标签", .en = "label", .option = "label", .kind = FieldKind::Hex,
                           .ruleZh = u"标签L，hex，可空", .ruleEn = "the label L as hex, may be empty", .optional = true};
// Declared inOut so that a round trip needs only InputC changed from 1 to 2: encryption leaves its
// result where decryption reads it, replacing what was there. OAEP draws a random seed, so
// encrypting the same plaintext again gives another value of the same length, 256 bytes for a
// 2048-bit key.
const FieldDecl kOaepCiphertext{.zh = u"密文", .en = "ciphertext", .option = "ciphertext", .kind = FieldKind::TextOrHex,
                                .ruleZh = u"hex、base64或文件路径，解密时读；加密后写入",
                                .ruleEn = "hex, base64 or a file's path, read when decrypting; written by encryption"};

}  // namespace

// Builds the category anew on each call and returns it by value. The order of the items is the
// order in the item list. A row's run function finds its inputs by Field letter, so the letters in
// guidance, examples and fields have to be changed together with what that function reads.
Category keysAndCertificates()
{
    // Designated initializers must follow the member order of Category and CatalogueItem, so
    // workSize stays after keywords. Each in or inOut field has a put among the examples, with an
    // empty string where the default or no value is meant; pure outputs may go without, as in
    // sm2-format. The four signature rows share messageFileWorkSize because their message may be a
    // file, while key generation has a work size of its own.
    return {
        .name = u"密钥与证书",
        .items = {
            {.name = u"ASN.1解析", .alias = "asn1-view",
             .guidance = {u"ASN.1解析：按DER逐层列出，每行是偏移、层数d、头长hl、长度l、标签（U通用 A应用 C上下文 P私有 + 编号）",
                          u"InputA输入DER，hex、base64、PEM（任意标签）都可以，也可以输入文件路径",
                          u"OID给出名称（含国密SM2、SM3、SM4），INTEGER给出hex和位数，字符串和时间直接显示",
                          u"BIT STRING和OCTET STRING里面是DER的会展开；X.509证书和证书请求会标出各字段",
                          u"严格按DER检查：长度不是最短、不定长、多余的尾部字节、嵌套过深，都报出偏移",
                          u"举例：一张SM2自签名证书"},
             .examples = {put(Field::InputA, kSm2ExampleCertificatePem)},
             .run = calcAsn1View,
             .fields = {in(Field::InputA, kDerInput)},
             .keywords = {u"der", u"ber", u"x.509", u"certificate", u"csr", u"pem", u"oid", u"证书"}},
            {.name = u"SM2格式转换", .alias = "sm2-format",
             .guidance = {u"SM2格式转换：其他库和设备给出的DER、GM/T 0009格式，和本工具SM2条目用的hex互相转换",
                          u"InputB输入1为签名，2为密文，3为公钥",
                          u"签名：InputA放r||s（64字节）或DER SEQUENCE {r, s}，r和s写入inputG、inputH，可直接用SM2验证签名",
                          u"密文：InputA放C1C3C2、C1C2C3（C1带不带04都可以）或GM/T 0009 DER {x, y, hash, ciphertext}",
                          u"InputE输入原始密文的顺序C1C3C2或C1C2C3，空为C1C3C2；不带04的C1C3C2写入inputG，SM2_Decrypt可直接用",
                          u"公钥：InputA放x||y、04||x||y、压缩的02/03||x或SPKI（PEM也可以），x和y写入inputC、inputD",
                          u"举例：一个DER编码的SM2签名"},
             .examples = {put(Field::InputA, kSm2ExampleSignatureDer), put(Field::InputB, u"1"),
                          put(Field::InputE, u"")},
             .run = calcSm2Format,
             .fields = {in(Field::InputA, kSm2FormatInput), in(Field::InputB, kSm2FormatKind),
                        out(Field::InputC, kSm2PublicX), out(Field::InputD, kSm2PublicY),
                        in(Field::InputE, kSm2CiphertextOrder), out(Field::InputG, kSm2ROrCiphertext),
                        out(Field::InputH, kSm2S)},
             .keywords = {u"der", u"gm/t 0009", u"c1c3c2", u"c1c2c3", u"signature", u"public key", u"国密", u"签名",
                          u"公钥"}},
            {.name = u"密钥格式转换", .alias = "key-convert",
             .guidance = {u"密钥格式转换：输入一个密钥，给出各种格式，并检查私钥和公钥是否匹配",
                          u"InputA输入密钥：PEM、DER的hex或base64、文件路径，自动识别PKCS#8、SEC1、SPKI、PKCS#1",
                          u"RSA也可以按分量输入，每行一个：n = hex、e = hex，私钥再加d、p、q（dP、dQ、qInv可省略）",
                          u"支持SM2、P-256、Ed25519和RSA；只读不加密的密钥",
                          u"InputA也可以放原始hex：私钥d（32字节）或公钥（x||y、04||x||y、压缩），InputB选曲线SM2、P-256或Ed25519，空为SM2",
                          u"InputC可放原始公钥，和InputA的原始私钥对照检查",
                          u"举例：一个SM2私钥，PKCS#8 PEM"},
             .examples = {put(Field::InputA, kSm2ExampleKeyPem), put(Field::InputB, u""), put(Field::InputC, u"")},
             .run = calcKeyConvert,
             .fields = {in(Field::InputA, kAnyKey), in(Field::InputB, kRawKeyCurve), in(Field::InputC, kRawPublicKey)},
             .keywords = {u"pem", u"der", u"pkcs#8", u"pkcs #8", u"sec1", u"spki", u"pkcs#1", u"p-256", u"ed25519",
                          u"rsa", u"私钥", u"公钥"}},
            {.name = u"ECDSA_P256", .alias = "ecdsa-p256",
             .guidance = {u"ECDSA签名，曲线P-256，摘要SHA-256，FIPS 186-5",
                          u"InputA放消息hex，或文件路径（对文件的SHA-256签名）",
                          u"InputB放私钥：PEM、DER或32字节hex的d；验证时也可以放公钥",
                          u"InputC输入1生成密钥对，2签名，3验证",
                          u"InputD放签名，r||s（64字节）或DER都可以；签名后写入r||s",
                          u"InputE可放公钥，验证时优先用它；生成密钥对时写入公钥",
                          u"举例：RFC 6979附录A.2.5的密钥和消息sample"},
             .examples = {put(Field::InputA, kRfc6979SampleMessage), put(Field::InputB, kRfc6979P256PrivateKey),
                          put(Field::InputC, u"2"), put(Field::InputD, u""), put(Field::InputE, u"")},
             .run = calcEcdsaP256,
             .fields = {in(Field::InputA, kMessageOrFile), inOut(Field::InputB, kEcdsaPrivateKey),
                        in(Field::InputC, kSignOperation), inOut(Field::InputD, kEcdsaSignature),
                        inOut(Field::InputE, kEcdsaPublicKey)},
             .keywords = {u"p-256", u"secp256r1", u"prime256v1", u"signature", u"fips 186-5", u"rfc 6979", u"数字签名",
                          u"验签"},
             .workSize = messageFileWorkSize},
            {.name = u"Ed25519", .alias = "ed25519",
             .guidance = {u"Ed25519签名，RFC 8032",
                          u"InputA放消息hex，或文件路径（对文件的SHA-256签名）",
                          u"InputB放私钥：PEM、DER或32字节hex的seed",
                          u"InputC输入1生成密钥对，2签名，3验证",
                          u"InputD放签名R||S，64字节；签名后写入",
                          u"InputE可放公钥（32字节hex或PEM），验证时优先用它；生成密钥对时写入公钥",
                          u"举例：RFC 8032 7.1的TEST 2"},
             .examples = {put(Field::InputA, kRfc8032Test2Message), put(Field::InputB, kRfc8032Test2Secret),
                          put(Field::InputC, u"2"), put(Field::InputD, u""), put(Field::InputE, u"")},
             .run = calcEd25519,
             .fields = {in(Field::InputA, kMessageOrFile), inOut(Field::InputB, kEd25519PrivateKey),
                        in(Field::InputC, kSignOperation), inOut(Field::InputD, kEd25519Signature),
                        inOut(Field::InputE, kEd25519PublicKey)},
             .keywords = {u"eddsa", u"curve25519", u"signature", u"rfc 8032", u"数字签名", u"验签"},
             .workSize = messageFileWorkSize},
            {.name = u"RSA密钥生成", .alias = "rsa-keygen",
             .guidance = {u"RSA密钥生成，e = 65537，随机数取自系统",
                          u"InputA输入位数2048、3072或4096，空为2048",
                          u"输出n（hex）、私钥PKCS#8 PEM和公钥SPKI PEM，可直接用于RSA签名、RSA验证签名、RSA_OAEP",
                          u"举例：2048位"},
             .examples = {put(Field::InputA, u"2048")},
             .run = calcRsaKeygen,
             .fields = {in(Field::InputA, kRsaBits)},
             .keywords = {u"key pair", u"rsa-2048", u"pkcs#8", u"密钥对"},
             .workSize = rsaKeygenWorkSize},
            {.name = u"RSA签名", .alias = "rsa-sign",
             .guidance = {u"RSA签名，PKCS#1 v1.5或PSS（MGF1用同一摘要），RFC 8017，密钥1024到8192位",
                          u"InputA放消息hex，或文件路径（对文件的摘要签名）",
                          u"InputB放私钥：PEM、DER（hex或base64）、文件路径，或按分量每行一个n = hex、e = hex、d、p、q",
                          u"InputC输入1为PKCS#1 v1.5，2为PSS，空为PSS",
                          u"InputD输入摘要SHA-256、SHA-384或SHA-512，空为SHA-256",
                          u"InputE输入PSS盐长（字节），空为摘要长度",
                          u"签名写入inputF；过程给出mHash、EM，PSS还给出salt、M'、H、DB和掩码",
                          u"举例：一个RSA-2048演示密钥，PSS，SHA-256，消息abc"},
             .examples = {put(Field::InputA, u"616263"), put(Field::InputB, kRsaExampleKeyPem), put(Field::InputC, u"2"),
                          put(Field::InputD, u"SHA-256"), put(Field::InputE, u""), put(Field::InputF, u"")},
             .run = calcRsaSign,
             .fields = {in(Field::InputA, kMessageOrFile), in(Field::InputB, kRsaSigningKey),
                        in(Field::InputC, kRsaPadding), in(Field::InputD, kRsaDigest),
                        in(Field::InputE, kPssSaltLength), out(Field::InputF, kRsaSignature)},
             .keywords = {u"signature", u"pss", u"pkcs#1", u"rfc 8017", u"sha-256", u"数字签名"},
             .workSize = messageFileWorkSize},
            {.name = u"RSA验证签名", .alias = "rsa-verify",
             .guidance = {u"RSA验证签名，PKCS#1 v1.5或PSS（MGF1用同一摘要），RFC 8017，密钥1024到8192位",
                          u"InputA放消息hex，或文件路径（对文件的摘要验证）",
                          u"InputB放公钥或私钥：PEM、DER（hex或base64）、文件路径，或按分量每行一个n = hex、e = hex",
                          u"InputC输入1为PKCS#1 v1.5，2为PSS，空为PSS",
                          u"InputD输入摘要SHA-256、SHA-384或SHA-512，空为SHA-256",
                          u"InputE输入PSS盐长（字节），空为摘要长度，auto为按EM里的长度",
                          u"InputF放签名：hex、base64或文件路径；结果给出有效或无效及原因（填充错误、长度错误、摘要不符）",
                          u"举例：OpenSSL对abc的PSS签名，SHA-256，盐长32"},
             .examples = {put(Field::InputA, u"616263"), put(Field::InputB, kRsaExamplePublicKeyPem),
                          put(Field::InputC, u"2"), put(Field::InputD, u"SHA-256"), put(Field::InputE, u""),
                          put(Field::InputF, kRsaExamplePssSignature)},
             .run = calcRsaVerify,
             .fields = {in(Field::InputA, kMessageOrFile), in(Field::InputB, kRsaVerifyingKey),
                        in(Field::InputC, kRsaPadding), in(Field::InputD, kRsaDigest),
                        in(Field::InputE, kPssSaltLengthOrAuto), in(Field::InputF, kRsaSignature)},
             .keywords = {u"signature", u"pss", u"pkcs#1", u"rfc 8017", u"验签"},
             .workSize = messageFileWorkSize},
            {.name = u"RSA_OAEP", .alias = "rsa-oaep",
             .guidance = {u"RSA OAEP加密和解密，SHA-256，MGF1-SHA-256，RFC 8017，密钥1024到8192位",
                          u"InputA放明文hex（加密）",
                          u"InputB放密钥：加密用公钥或私钥，解密用私钥；PEM、DER、文件路径或分量",
                          u"InputC输入1加密，2解密",
                          u"InputD放标签L（hex），可以为空",
                          u"InputE放密文（解密时读取）；加密后写入密文",
                          u"过程给出lHash、DB、seed、掩码和EM；解密失败只给出decryption error",
                          u"举例：用RSA-2048演示密钥加密31323334"},
             .examples = {put(Field::InputA, u"31323334"), put(Field::InputB, kRsaExampleKeyPem), put(Field::InputC, u"1"),
                          put(Field::InputD, u""), put(Field::InputE, u"")},
             .run = calcRsaOaep,
             .fields = {in(Field::InputA, kOaepPlaintext), in(Field::InputB, kRsaOaepKey),
                        in(Field::InputC, fields::kEncryptOrDecrypt), in(Field::InputD, kOaepLabel),
                        inOut(Field::InputE, kOaepCiphertext)},
             .keywords = {u"encrypt", u"decrypt", u"pkcs#1", u"rfc 8017", u"加密", u"解密"}},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
