// "密钥与证书": DER and certificates, SM2 values in standard encodings, keys
// between their forms, ECDSA P-256 and Ed25519 signatures.
#include "catalogue/rows.h"
#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"

namespace korvex::rows {

// The outputs lists name fields that the guidance says an item fills: SM2 format conversion puts a
// public key in InputC and InputD, and signature or ciphertext values in InputG and InputH. For
// ECDSA and Ed25519, key generation fills InputB and InputE, and signing fills InputD. Viewing
// ASN.1 and converting keys declare no outputs. A row whose operation starts writing another field
// needs that field added here.
Category keysAndCertificates()
{
    // Example values must agree with the mode field beside them. The SM2 format row gives a DER
    // signature with InputB "1", the code for a signature; "2" would announce a ciphertext. Both
    // signature rows use InputC "2", signing, with a private key in InputB, and leave InputD empty
    // because the signature is written there. InputE is empty too, as a public key is only needed
    // for checking. Since no alias here appears in exampleNeeds, each example is expected to run
    // without further input.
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
             .run = calcAsn1View},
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
             .outputs = {Field::InputC, Field::InputD, Field::InputG, Field::InputH}},
            {.name = u"密钥格式转换", .alias = "key-convert",
             .guidance = {u"密钥格式转换：输入一个密钥，给出各种格式，并检查私钥和公钥是否匹配",
                          u"InputA输入密钥：PEM、DER的hex或base64、文件路径，自动识别PKCS#8、SEC1、SPKI、PKCS#1",
                          u"RSA也可以按分量输入，每行一个：n = hex、e = hex，私钥再加d、p、q（dP、dQ、qInv可省略）",
                          u"支持SM2、P-256、Ed25519和RSA；只读不加密的密钥",
                          u"InputA也可以放原始hex：私钥d（32字节）或公钥（x||y、04||x||y、压缩），InputB选曲线SM2、P-256或Ed25519，空为SM2",
                          u"InputC可放原始公钥，和InputA的原始私钥对照检查",
                          u"举例：一个SM2私钥，PKCS#8 PEM"},
             .examples = {put(Field::InputA, kSm2ExampleKeyPem), put(Field::InputB, u""), put(Field::InputC, u"")},
             .run = calcKeyConvert},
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
             .outputs = {Field::InputB, Field::InputD, Field::InputE}},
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
             .outputs = {Field::InputB, Field::InputD, Field::InputE}},
        },
    };
}

}  // namespace korvex::rows
