// The key items refuse a field's form with the one standard line of the
// field readers: the box, its name, what it takes and what it got.
#include <gtest/gtest.h>

#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "support/test_support.h"

namespace korvex {
namespace {

// Feeds the key and certificate items fields of the wrong form and pins the exact line each one
// answers with. A table holds the cases, each with a name, the item's function, the fields to set
// and the expected line, and test::expectRefusals goes through them. These constants are hex text,
// two digits a byte, so 126 digits are 63 bytes: one short of a 64-byte signature, and thus good
// hex with a bad length.
const std::u16string k63Bytes(126, u'1');
// 64 bytes is the length of r||s and of x||y, so this passes as an EC public key by length and is
// wrong only where 32 bytes are needed, as for Ed25519.
const std::u16string k64Bytes(128, u'1');
// 65 bytes is the right length for an uncompressed point, but such a point starts with 04. With 05
// in front only the lead byte can be the reason for the refusal.
const std::u16string k65BytesFrom05 = u"05" + k64Bytes;

// The expected lines are compared as whole text, so a changed field name, list of choices or
// wording in an item has to be changed here as well. Positions in the "not hex" lines count from
// 1: in 04zz the first bad digit is character 3, in 0g it is character 2.
TEST(KeyFieldRefusals, EachItemRefusesAFieldsFormWithTheStandardLine)
{
    // Fields a case does not set play a part too. Cases that set only a choice, such as the
    // padding, digest or operation, expect the line about that choice and not one about the empty
    // key or message, so an item has to check the choice first. Where a later field is the target,
    // the earlier ones get a value that passes, such as 00 for the message. With n = 0f the
    // modulus is 15, which has 4 bits, so the components are read well and the size check refuses
    // the key.
    const test::RefusalCase cases[] = {
        {"asn1-view: not DER",
         calcAsn1View,
         {{Field::InputA, u"30 0!"}},
         u"InputA DER: hex, base64, PEM or a file's path, got '30 0!'"},
        {"asn1-view: empty", calcAsn1View, {}, u"InputA DER: hex, base64, PEM or a file's path, got nothing"},

        {"sm2-format: kind",
         calcSm2Format,
         {{Field::InputA, u"00"}, {Field::InputB, u"4"}},
         u"InputB 类型 kind: 1 (signature), 2 (ciphertext) or 3 (public key), got '4'"},
        {"sm2-format: not hex",
         calcSm2Format,
         {{Field::InputA, u"zz!"}, {Field::InputB, u"1"}},
         u"InputA 数据 data: hex, base64, PEM or a file's path, got 'zz!'"},
        {"sm2-format: signature length",
         calcSm2Format,
         {{Field::InputA, k63Bytes}, {Field::InputB, u"1"}},
         u"InputA 数据 data: r||s (64 bytes) or DER SEQUENCE {r, s}, got 63 bytes"},
        {"sm2-format: order",
         calcSm2Format,
         {{Field::InputA, u"00"}, {Field::InputB, u"2"}, {Field::InputE, u"C3"}},
         u"InputE 密文顺序 ciphertext order: C1C3C2 or C1C2C3, got 'C3'"},

        {"key-convert: curve",
         calcKeyConvert,
         {{Field::InputA, u"11"}, {Field::InputB, u"P-384"}},
         u"InputB 曲线 curve: SM2, P-256 or Ed25519, got 'P-384'"},
        {"key-convert: not a key",
         calcKeyConvert,
         {{Field::InputA, u"not a key!"}},
         u"InputA 密钥 key: a key as hex, PEM, DER or a file's path, got 'not a key!'"},
        {"key-convert: public key not hex",
         calcKeyConvert,
         {{Field::InputC, u"04zz"}},
         u"InputC 公钥 public key: hex, got 'z' (character 3)"},
        {"key-convert: public key length",
         calcKeyConvert,
         {{Field::InputC, u"0102"}},
         u"InputC 公钥 public key: 32, 33, 64 or 65 bytes, got 2"},
        {"key-convert: Ed25519 public key length",
         calcKeyConvert,
         {{Field::InputB, u"Ed25519"}, {Field::InputC, k64Bytes}},
         u"InputC 公钥 public key: an Ed25519 public key of 32 bytes, got 64 bytes"},
        {"key-convert: EC public key lead byte",
         calcKeyConvert,
         {{Field::InputA, k65BytesFrom05}},
         u"InputA 密钥 key: a public key as x||y (64 bytes), 04||x||y (65) or 02/03||x (33), got 65 bytes "
         u"starting 05"},

        {"ecdsa-p256: operation",
         calcEcdsaP256,
         {{Field::InputC, u"4"}},
         u"InputC 操作 operation: 1 (generate a key pair), 2 (sign) or 3 (verify), got '4'"},
        {"ecdsa-p256: not a key",
         calcEcdsaP256,
         {{Field::InputA, u"00"}, {Field::InputB, u"not a key!"}, {Field::InputC, u"2"}},
         u"InputB 私钥 private key: a key as hex, PEM, DER or a file's path, got 'not a key!'"},
        {"ecdsa-p256: key length",
         calcEcdsaP256,
         {{Field::InputA, u"00"}, {Field::InputB, u"0102"}, {Field::InputC, u"2"}},
         u"InputB 私钥 private key: PEM, DER, or hex of 32 bytes (d) or a public key (33, 64 or 65 bytes), "
         u"got 2 bytes of hex"},
        {"ecdsa-p256: message",
         calcEcdsaP256,
         {{Field::InputA, u"/no/such/image.bin"}, {Field::InputB, kRfc6979P256PrivateKey}, {Field::InputC, u"2"}},
         u"InputA 消息 message: hex or a file's path, got '/no/such/image.bin'"},

        {"ed25519: operation",
         calcEd25519,
         {{Field::InputC, u"0"}},
         u"InputC 操作 operation: 1 (generate a key pair), 2 (sign) or 3 (verify), got '0'"},
        {"ed25519: key length",
         calcEd25519,
         {{Field::InputA, u"00"}, {Field::InputB, u"0102"}, {Field::InputC, u"2"}},
         u"InputB 私钥 private key: PEM, DER or 32 bytes of hex, got 2 bytes of hex"},
        {"ed25519: signature not hex",
         calcEd25519,
         {{Field::InputB, kRfc8032Test2Secret}, {Field::InputC, u"3"}, {Field::InputD, u"zz"}},
         u"InputD 签名 signature: hex, got 'z' (character 1)"},
        {"ed25519: signature length",
         calcEd25519,
         {{Field::InputB, kRfc8032Test2Secret}, {Field::InputC, u"3"}, {Field::InputD, k63Bytes}},
         u"InputD 签名 signature: 64 bytes, got 63"},

        {"rsa-keygen: bits",
         calcRsaKeygen,
         {{Field::InputA, u"1024"}},
         u"InputA 位数 bits: 2048 (2048 bits), 3072 (3072 bits) or 4096 (4096 bits), got '1024'"},

        {"rsa-sign: padding",
         calcRsaSign,
         {{Field::InputC, u"3"}},
         u"InputC 填充 padding: 1 (PKCS#1 v1.5) or 2 (PSS), got '3'"},
        {"rsa-sign: digest",
         calcRsaSign,
         {{Field::InputD, u"MD5"}},
         u"InputD 摘要 digest: SHA-256, SHA-384 or SHA-512, got 'MD5'"},
        {"rsa-sign: salt length",
         calcRsaSign,
         {{Field::InputE, u"x1"}},
         u"InputE 盐长 salt length: a number (decimal or 0x hex), got 'x1'"},
        {"rsa-sign: not a key",
         calcRsaSign,
         {{Field::InputA, u"00"}, {Field::InputB, u"not a key!"}},
         u"InputB 私钥 private key: a key as hex, PEM, DER, a file's path or RSA components, got 'not a key!'"},
        {"rsa-sign: key of 4 bits",
         calcRsaSign,
         {{Field::InputA, u"00"}, {Field::InputB, u"n = 0f\ne = 03"}},
         u"key: RSA key must be 1024 to 8192 bits, got 4 bits"},

        {"rsa-verify: salt length",
         calcRsaVerify,
         {{Field::InputE, u"car"}},
         u"InputE 盐长 salt length: a number (decimal or 0x hex) or auto, got 'car'"},
        {"rsa-verify: signature not hex",
         calcRsaVerify,
         {{Field::InputA, u"00"}, {Field::InputB, kRsaExamplePublicKeyPem}, {Field::InputF, u"not a signature!"}},
         u"InputF 签名 signature: hex, base64 or a file's path, got 'not a signature!'"},
        {"rsa-verify: signature as PEM",
         calcRsaVerify,
         {{Field::InputA, u"00"}, {Field::InputB, kRsaExamplePublicKeyPem}, {Field::InputF, kRsaExamplePublicKeyPem}},
         u"InputF 签名 signature: hex, base64 or a file's path, got PEM \"PUBLIC KEY\""},

        {"rsa-oaep: direction",
         calcRsaOaep,
         {{Field::InputC, u"3"}},
         u"InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got '3'"},
        {"rsa-oaep: plaintext not hex",
         calcRsaOaep,
         {{Field::InputA, u"0g"}, {Field::InputC, u"1"}},
         u"InputA 明文 plaintext: hex, got 'g' (character 2)"},
        {"rsa-oaep: label split byte",
         calcRsaOaep,
         {{Field::InputC, u"1"}, {Field::InputD, u"123"}},
         u"InputD 标签 label: whole bytes of hex, got 3 hex digits"},
        {"rsa-oaep: no ciphertext",
         calcRsaOaep,
         {{Field::InputB, kRsaExampleKeyPem}, {Field::InputC, u"2"}},
         u"InputE 密文 ciphertext: hex, base64 or a file's path, got nothing"},
    };
    // A new refusal needs only a new entry in the table. Its name should say the item and the
    // field's fault, as many entries share the same function and differ only in one field.
    test::expectRefusals({}, cases);
}

}  // namespace
}  // namespace korvex
