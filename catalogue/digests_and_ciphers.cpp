// "摘要或密钥计算": CRCs with any polynomial, digests (SHA-3 and BLAKE2
// among them), HMAC, AES, ChaCha20-Poly1305, DES, IDEA, the TEA family,
// RSA-1024 and Hitag2.
#include "catalogue/rows.h"
#include "items/bytes/items.h"
#include "items/cipher/aead_items.h"
#include "items/cipher/aes_items.h"
#include "items/cipher/cipher_fields.h"
#include "items/cipher/des_items.h"
#include "items/cipher/hitag2_items.h"
#include "items/cipher/idea_items.h"
#include "items/cipher/tea_items.h"
#include "items/crc/crc_items.h"
#include "items/digest/digest_fields.h"
#include "items/digest/digest_items.h"
#include "items/digest/kdf_items.h"
#include "items/digest/sha3_blake2_items.h"
#include "items/rsa/examples.h"
#include "items/rsa/rsa_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off
namespace {

// Sixteen hex digits, or 8 bytes, the length the DES and 3DES rows ask for in InputC. Both rows
// use this one value, so a new one has to fit both. The view refers to a string literal, which
// lives as long as the table that keeps the view.
constexpr std::u16string_view kMacInitExample = u"4F2A9D06C8E1B375";

// The typed-model CRCs take their parameters as up to 8, 4 or 2 hex digits,
// "0x" and spaces left out; CRC-32's are in reflected form.
const FieldDecl kCrc32Polynomial{.zh = u"多项式", .en = "polynomial", .option = "polynomial", .kind = FieldKind::Number,
                                 .ruleZh = u"hex，至多8位，反射形式（如0xedb88320）",
                                 .ruleEn = "hex, up to 8 digits, reflected (0xedb88320)"};
const FieldDecl kCrc32Init{.zh = u"初始值", .en = "initial value", .option = "init", .kind = FieldKind::Number,
                           .ruleZh = u"hex，至多8位", .ruleEn = "hex, up to 8 digits"};
const FieldDecl kCrc16Polynomial{.zh = u"多项式", .en = "polynomial", .option = "polynomial", .kind = FieldKind::Number,
                                 .ruleZh = u"hex，至多4位（如0x1021）", .ruleEn = "hex, up to 4 digits (0x1021)"};
const FieldDecl kCrc16Init{.zh = u"初始值", .en = "initial value", .option = "init", .kind = FieldKind::Number,
                           .ruleZh = u"hex，至多4位", .ruleEn = "hex, up to 4 digits"};
const FieldDecl kCrc8Polynomial{.zh = u"多项式", .en = "polynomial", .option = "polynomial", .kind = FieldKind::Number,
                                .ruleZh = u"hex，至多2位，去掉最高位x8（如0x07）",
                                .ruleEn = "hex, up to 2 digits, without the x^8 term (0x07)"};
const FieldDecl kCrc8Init{.zh = u"初始值", .en = "initial value", .option = "init", .kind = FieldKind::Number,
                          .ruleZh = u"hex，至多2位", .ruleEn = "hex, up to 2 digits"};
const FieldDecl kCrc8ReflectedTable{.zh = u"逆序查找表", .en = "reflected lookup table", .option = "reflected-table",
                                    .kind = FieldKind::Output};

const FieldDecl kKey24{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                       .ruleZh = u"hex，24字节", .ruleEn = "hex, 24 bytes"};
const FieldDecl kKey32{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                       .ruleZh = u"hex，32字节", .ruleEn = "hex, 32 bytes"};
// AES192 and AES256 check the IV before the mode, so ECB needs one too.
const FieldDecl kIv16EveryMode{.zh = u"IV", .en = "IV", .option = "iv", .kind = FieldKind::Hex,
                               .ruleZh = u"hex，16字节，ECB也要", .ruleEn = "hex, 16 bytes, ECB too"};
// ISO/IEC 9797-1: only the first 8 bytes take part; a longer value must
// still be whole blocks.
const FieldDecl kDesMacInit{.zh = u"MAC初始值", .en = "MAC initial value", .option = "mac-init", .kind = FieldKind::Hex,
                            .ruleZh = u"hex，8字节，空为全0", .ruleEn = "hex, 8 bytes, empty for zeros",
                            .optional = true, .whenEmpty = u"0000000000000000"};
// The TEA items take any multiple of 4 bytes (the 8-byte-block ones fill a
// trailing half block with zeros).
const FieldDecl kTeaData{.zh = u"数据", .en = "data", .option = "data", .kind = FieldKind::Hex,
                         .ruleZh = u"hex，4字节的倍数", .ruleEn = "hex, a multiple of 4 bytes"};

const FieldDecl kRsaPlaintext{.zh = u"明文", .en = "plaintext", .option = "plaintext", .kind = FieldKind::Hex,
                              .ruleZh = u"hex，1~1000字节", .ruleEn = "hex, 1 to 1000 bytes"};
const FieldDecl kRsaCiphertext{.zh = u"密文", .en = "ciphertext", .option = "ciphertext", .kind = FieldKind::Text,
                               .ruleZh = u"base64，整数个密钥长度的块",
                               .ruleEn = "base64, whole blocks of the key's length"};
const FieldDecl kRsaCiphertextShort{.zh = u"密文", .en = "ciphertext", .option = "ciphertext", .kind = FieldKind::Text,
                                    .ruleZh = u"base64，整数个密钥长度的块，至多1000个字符",
                                    .ruleEn = "base64, whole blocks of the key's length, at most 1000 characters"};

// Hitag2 uses the first 4, 4 and 6 bytes of its fields.
const FieldDecl kHitag2Random{.zh = u"随机数", .en = "random number", .option = "random", .kind = FieldKind::SecretHex,
                              .ruleZh = u"hex，4字节，多出的不用", .ruleEn = "hex, 4 bytes, more are not used"};
const FieldDecl kHitag2Id{.zh = u"ID", .en = "ID", .option = "id", .kind = FieldKind::Hex,
                          .ruleZh = u"hex，4字节，多出的不用", .ruleEn = "hex, 4 bytes, more are not used"};
const FieldDecl kHitag2Key{.zh = u"密钥", .en = "key", .option = "key", .kind = FieldKind::SecretHex,
                           .ruleZh = u"hex，6字节，多出的不用", .ruleEn = "hex, 6 bytes, more are not used"};

// The three AES rows share their field layout and example data; only the
// first line and the key differ.
std::vector<std::u16string_view> aesGuidance(std::u16string_view first)
{
    // Holds views, not copies: first has to point at characters that outlive the table. The
    // callers pass string literals; the text of a temporary string would be gone by the time
    // applyGuidance joins the lines.
    std::vector<std::u16string_view> lines;
    // An empty first is left out instead of stored, since joinLines ends every line with a line
    // break and would show it as a blank one. With a title the result has five lines, without it
    // four.
    if (!first.empty())
        lines.push_back(first);
    // InputA to InputD here follow the same layout as the writes in aesExamples, and the three AES
    // rows share both. A change in what a field means has to reach this text, the example values
    // and the three run functions together.
    lines.insert(lines.end(), {u"InputA输入hex数据,需要16字节的倍数", u"InputB输入hex秘钥",
                               u"InputC输入1为ECB，2为CBC，3为CTR",
                               u"InputD输入CBC或CTR对应的IV，目前程序默认Block length in bytes AES is 128b block only，即16字节hex"});
    return lines;
}

std::vector<FieldWrite> aesExamples(std::u16string_view key)
{
    // InputC starts at 1, ECB, which uses no IV; InputD still gets 32 hex digits, or 16 bytes, so
    // InputC can be switched to 2 or 3 without further input. The key is the only part that varies
    // and has to fit its row: 16, 24 or 32 bytes for AES128, AES192 and AES256, written as 32, 48
    // or 64 hex digits. kBlockExample also feeds the DES and 3DES rows; a multiple of 16 bytes
    // suits them all.
    return {put(Field::InputA, kBlockExample), put(Field::InputB, key), put(Field::InputC, u"1"),
            put(Field::InputD, u"6D21F0A8C35E97B40E8A2C6F1D93B57E")};
}

std::vector<FieldWrite> rsaExamples(std::u16string_view data)
{
    // Both keys are written whichever operation is chosen; only InputA differs between the four
    // RSA rows. The ciphertext examples belong to this key pair, so new keys need new values for
    // kRsaExampleCipherP and kRsaExampleCipherQ, or the decrypt rows no longer recover their
    // message. The encodings differ too: by the guidance, public-key decryption reads InputA as
    // hex and private-key decryption reads it as base64.
    return {put(Field::InputA, data), put(Field::InputB, kRsaExamplePublicKey),
            put(Field::InputC, kRsaExamplePrivateKey)};
}

// A vector is filled at run time, during static initialisation, so rsaGuidance must not run before
// that: a call from another file's static initialiser could find it not yet built. Building the
// table on the first call of catalogue() avoids this as long as that call comes after main has
// begun.
const std::vector<std::u16string_view> kRsaKeyLines = {u"InputB输入公钥，base64编码", u"InputC输入私钥，base64编码"};

std::vector<std::u16string_view> rsaGuidance(std::u16string_view title, std::u16string_view data)
{
    // Here data is the sentence that describes InputA, whereas the data of rsaExamples is the
    // value written into InputA. The result has four lines: title, InputA, then the public and the
    // private key. Both arguments are kept as views and need text that outlives the table, as the
    // literals in the rows do.
    std::vector<std::u16string_view> lines = {title, data};
    lines.insert(lines.end(), kRsaKeyLines.begin(), kRsaKeyLines.end());
    return lines;
}

}  // namespace

Category digestsAndCiphers()
{
    const std::vector<FieldWrite> teaExamples = {put(Field::InputA, u"A1A2A3A4A5A6A7A8"),
                                                 put(Field::InputB, kKey16Example)};
    return {
        .name = u"摘要或密钥计算",
        .items = {
            {.name = u"crc32", .alias = "crc32",
             .guidance = {u"注意InputB自动增加了多项式polynomial", u"InputC计算初始值", u""},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"0xedb88320"),
                          put(Field::InputC, u"0xffffffff")},
             .run = calcCrc32,
             .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, kCrc32Polynomial),
                        in(Field::InputC, kCrc32Init), out(Field::InputE, fields::kCrcTable)},
             .keywords = {u"crc-32", u"zip", u"ethernet", u"polynomial", u"多项式", u"校验"},
             .fixedTexts = true},
            {.name = u"crc16", .alias = "crc16",
             .guidance = {u"注意InputB自动增加了polynomial", u"InputC计算初始值", u""},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"0x1021"), put(Field::InputC, u"0x0000")},
             .run = calcCrc16,
             .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, kCrc16Polynomial),
                        in(Field::InputC, kCrc16Init), out(Field::InputE, fields::kCrcTable)},
             .keywords = {u"crc-16", u"polynomial", u"lookup table", u"多项式", u"查找表", u"校验"},
             .fixedTexts = true},
            {.name = u"crc8", .alias = "crc8",
             .guidance = {u"注意InputB自动增加了polynomial", u"InputC计算初始值", u"x8+x5+x4+1 对应 0x131",
                          u"据说计算crc8多项式最高位不使用，所以去掉最高位", u""},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"0x07"), put(Field::InputC, u"0x00")},
             .run = calcCrc8,
             .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, kCrc8Polynomial),
                        in(Field::InputC, kCrc8Init), out(Field::InputE, fields::kCrcTable),
                        out(Field::InputF, kCrc8ReflectedTable)},
             .keywords = {u"crc-8", u"polynomial", u"lookup table", u"多项式", u"查找表", u"校验"},
             .fixedTexts = true},
            {.name = u"MD5", .alias = "md5", .run = calcMd5, .fields = {in(Field::InputA, fields::kHexData)},
             .keywords = {u"digest", u"hash", u"rfc 1321", u"摘要", u"哈希"},
             .fixedTexts = true},
            {.name = u"HMAC_SHA1", .alias = "hmac-sha1",
             .guidance = {u"HMAC 进程将密钥与消息数据混合，使用哈希函数对混合结果进行哈希计算",
                          u"InputA输入待加密的hex数据", u"InputB输入hex秘钥，长度任意", u"举例"},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"5E9C07DA")},
             .run = calcHmacSha1,
             .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, fields::kMacKey)},
             .keywords = {u"sha-1", u"rfc 2104", u"消息认证码"},
             .fixedTexts = true},
            {.name = u"HMAC", .alias = "hmac",
             .guidance = {u"HMAC，RFC 2104，摘要可选MD5、SHA1、SHA224、SHA256、SHA384、SHA512、SM3、SHA3-256、SHA3-384、SHA3-512、BLAKE2b512，例子为RFC 4231 test case 2",
                          u"InputC输入摘要名，如SHA256、SHA-256、sm3"},
             .examples = {put(Field::InputA, kHmacRfc4231Case2Data), put(Field::InputB, kHmacRfc4231Case2Key),
                          put(Field::InputC, u"SHA256")},
             .run = calcHmac,
             .fields = {in(Field::InputA, fields::kHexMessage), in(Field::InputB, fields::kHmacKey),
                        in(Field::InputC, fields::kDigestName)},
             .keywords = {u"sha256", u"sha-256", u"sm3", u"rfc 2104", u"rfc 4231", u"消息认证码"}},
            {.name = u"HKDF", .alias = "hkdf",
             .guidance = {u"HKDF，RFC 5869，先extract得PRK，再expand得OKM，例子为RFC 5869 A.1",
                          u"InputF输入1时列出PRK和每个T(i)"},
             .examples = {put(Field::InputA, kHkdfRfc5869A1Ikm), put(Field::InputB, kHkdfRfc5869A1Salt),
                          put(Field::InputC, kHkdfRfc5869A1Info), put(Field::InputD, u"SHA256"),
                          put(Field::InputE, u"42"), put(Field::InputF, u""), put(Field::InputG, u"2")},
             .run = calcHkdf,
             .fields = {in(Field::InputA, fields::kHkdfIkm), in(Field::InputB, fields::kHkdfSalt),
                        in(Field::InputC, fields::kHkdfInfo),
                        in(Field::InputD, fields::kDigestName), in(Field::InputE, fields::kHkdfLength),
                        in(Field::InputF, fields::kTraceSwitch), in(Field::InputG, fields::kHkdfInfoFormat)},
             .keywords = {u"key derivation", u"rfc 5869", u"密钥派生"}},
            {.name = u"PBKDF2", .alias = "pbkdf2",
             .guidance = {u"PBKDF2，RFC 8018，PRF为HMAC，例子为Wi-Fi (WPA2)的PSK：口令和SSID为文本，4096次，32字节",
                          u"InputA输入口令，InputB输入salt (Wi-Fi即SSID)，InputG为1时两者按文本(UTF-8)，为2时按hex",
                          u"InputD输入迭代次数，1~10000000，次数多时窗口显示进度，可Cancel",
                          u"InputF输入1时列出第一块的U1、U2和迭代次数"},
             .examples = {put(Field::InputA, kPbkdf2WifiPassphrase), put(Field::InputB, kPbkdf2WifiSsid),
                          put(Field::InputC, u"SHA1"), put(Field::InputD, u"4096"), put(Field::InputE, u"32"),
                          put(Field::InputF, u""), put(Field::InputG, u"1")},
             .run = calcPbkdf2,
             .fields = {in(Field::InputA, fields::kPbkdf2Password), in(Field::InputB, fields::kPbkdf2Salt),
                        in(Field::InputC, fields::kDigestName), in(Field::InputD, fields::kPbkdf2Iterations),
                        in(Field::InputE, fields::kPbkdf2Length), in(Field::InputF, fields::kTraceSwitch),
                        in(Field::InputG, fields::kPbkdf2Format)},
             .keywords = {u"key derivation", u"password", u"wpa2", u"wi-fi", u"rfc 8018", u"密钥派生", u"口令"},
             .workSize = pbkdf2WorkSize},
            {.name = u"SHA1", .alias = "sha1", .guidance = {u"sha1", u"InputA输入hex数据", u"举例"},
             .examples = {put(Field::InputA, kHexExample)}, .run = calcSha1,
             .fields = {in(Field::InputA, fields::kHexData)},
             .keywords = {u"sha-1", u"digest", u"hash", u"fips 180-4", u"摘要", u"哈希"}, .fixedTexts = true},
            {.name = u"SHA256", .alias = "sha256", .guidance = {u"sha256", u"InputA输入hex数据", u"举例"},
             .examples = {put(Field::InputA, kHexExample)}, .run = calcSha256,
             .fields = {in(Field::InputA, fields::kHexData)},
             .keywords = {u"sha-256", u"sha-2", u"digest", u"hash", u"fips 180-4", u"摘要", u"哈希"}, .fixedTexts = true},
            {.name = u"SHA512", .alias = "sha512", .guidance = {u"sha512", u"InputA输入hex数据", u"举例"},
             .examples = {put(Field::InputA, kHexExample)}, .run = calcSha512,
             .fields = {in(Field::InputA, fields::kHexData)},
             .keywords = {u"sha-512", u"sha-2", u"digest", u"hash", u"fips 180-4", u"摘要", u"哈希"}, .fixedTexts = true},
            {.name = u"SHA3", .alias = "sha3",
             .guidance = {u"SHA-3，FIPS 202，SHA3-224/256/384/512及可变长输出的SHAKE128/256，例子为FIPS 202的abc",
                          u"InputA输入数据，InputG为1时按文本(UTF-8)，为2或空时按hex",
                          u"InputB输入算法名，SHAKE时InputC输入输出字节数",
                          u"InputE输入1时列出吸收完后的状态，即25个lane A[x,y]"},
             .examples = {put(Field::InputA, kFips202AbcText), put(Field::InputB, u"SHA3-256"), put(Field::InputC, u""),
                          put(Field::InputE, u""), put(Field::InputG, u"1")},
             .run = calcSha3,
             .fields = {in(Field::InputA, fields::kSha3Data), in(Field::InputB, fields::kSha3Variant),
                        in(Field::InputC, fields::kShakeLength), in(Field::InputE, fields::kTraceSwitch),
                        in(Field::InputG, fields::kSha3DataFormat)},
             .keywords = {u"sha-3", u"sha3-256", u"keccak", u"shake", u"shake128", u"shake256", u"xof", u"digest",
                          u"hash", u"fips 202", u"摘要", u"哈希"}},
            {.name = u"BLAKE2", .alias = "blake2",
             .guidance = {u"BLAKE2，RFC 7693，BLAKE2b（64位字，至多64字节）和BLAKE2s（32位字，至多32字节），例子为RFC 7693 Appendix A",
                          u"InputA输入hex数据，可空", u"InputB输入BLAKE2b或BLAKE2s，InputC输入摘要字节数",
                          u"InputD输入hex秘钥时为带密钥的BLAKE2（MAC），空为不带密钥"},
             .examples = {put(Field::InputA, kRfc7693AbcHex), put(Field::InputB, u"BLAKE2b"), put(Field::InputC, u""),
                          put(Field::InputD, u"")},
             .run = calcBlake2,
             .fields = {in(Field::InputA, fields::kHexDataOrEmpty), in(Field::InputB, fields::kBlake2Variant),
                        in(Field::InputC, fields::kBlake2Length), in(Field::InputD, fields::kBlake2Key)},
             .keywords = {u"blake2b", u"blake2s", u"digest", u"hash", u"keyed hash", u"mac", u"rfc 7693", u"摘要",
                          u"哈希", u"消息认证码"}},
            {.name = u"AES128", .alias = "aes128", .guidance = aesGuidance(u"aes128,key = 128 bits, 16 Bytes"),
             .examples = aesExamples(kKey16Example), .run = calcAes128,
             .fields = {in(Field::InputA, fields::kBlockData16), in(Field::InputB, fields::kKey16),
                        in(Field::InputC, fields::kBlockMode), in(Field::InputD, fields::kIv16)},
             .keywords = {u"aes-128", u"rijndael", u"block cipher", u"fips 197", u"分组密码", u"加密", u"解密"},
             .fixedTexts = true},
            {.name = u"AES192", .alias = "aes192", .guidance = aesGuidance(u"aes192,key = 192 bits, 24 Bytes"),
             .examples = aesExamples(u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128"), .run = calcAes192,
             .fields = {in(Field::InputA, fields::kBlockData16), in(Field::InputB, kKey24),
                        in(Field::InputC, fields::kBlockMode), in(Field::InputD, kIv16EveryMode)},
             .keywords = {u"aes-192", u"rijndael", u"block cipher", u"fips 197", u"分组密码", u"加密", u"解密"},
             .fixedTexts = true},
            {.name = u"AES256", .alias = "aes256", .guidance = aesGuidance(u""),
             .examples = aesExamples(u"8E4D1A6C9F07B3E25D6A0C94F1B8E7237A5C0D9E2B4F6813C7E9A05D3B1F8C64"),
             .run = calcAes256,
             .fields = {in(Field::InputA, fields::kBlockData16), in(Field::InputB, kKey32),
                        in(Field::InputC, fields::kBlockMode), in(Field::InputD, kIv16EveryMode)},
             .keywords = {u"aes-256", u"rijndael", u"block cipher", u"fips 197", u"分组密码", u"加密", u"解密"},
             .fixedTexts = true},
            {.name = u"AES_CMAC", .alias = "aes-cmac",
             .guidance = {u"AES-CMAC，NIST SP 800-38B / RFC 4493，MAC 16字节，例子为RFC 4493 example 3",
                          u"InputE输入1时列出L、子密钥K1、K2和与之异或后的最后一块"},
             .examples = {put(Field::InputA, kCmacRfc4493Message), put(Field::InputB, kCmacRfc4493Key),
                          put(Field::InputE, u"")},
             .run = calcAesCmac,
             .fields = {in(Field::InputA, fields::kHexMessage), in(Field::InputB, fields::kAesKey),
                        in(Field::InputE, fields::kTraceSwitch)},
             .keywords = {u"omac", u"rfc 4493", u"sp 800-38b", u"消息认证码"}},
            {.name = u"AES_GCM", .alias = "aes-gcm",
             .guidance = {u"AES-GCM，NIST SP 800-38D，AES-128/192/256按秘钥长度，例子为GCM test case 4",
                          u"InputE输入1时列出H、J0、每块之后的GHASH值X1、X2...、S和T",
                          u"解密时InputH的tag不符则只提示，不给出明文"},
             .examples = {put(Field::InputA, kGcmCase4Plaintext), put(Field::InputB, kGcmCase4Key),
                          put(Field::InputC, u"1"), put(Field::InputD, kGcmCase4Iv), put(Field::InputE, u""),
                          put(Field::InputF, kGcmCase4Aad), put(Field::InputG, u"16"), put(Field::InputH, u"")},
             .run = calcAesGcm,
             .fields = {in(Field::InputA, fields::kAeadData), in(Field::InputB, fields::kAesKey),
                        in(Field::InputC, fields::kEncryptOrDecrypt), in(Field::InputD, fields::kGcmIv),
                        in(Field::InputE, fields::kTraceSwitch), in(Field::InputF, fields::kAad),
                        in(Field::InputG, fields::kGcmTagLength), in(Field::InputH, fields::kGcmTag)},
             .keywords = {u"aead", u"gmac", u"authenticated encryption", u"sp 800-38d", u"认证加密"}},
            {.name = u"AES_CCM", .alias = "aes-ccm",
             .guidance = {u"AES-CCM，NIST SP 800-38C，AES-128/192/256按秘钥长度，例子为SP 800-38C example 3",
                          u"InputE输入1时列出B0、格式化后的AAD块A1...、CBC-MAC链Y0...和计数块Ctr0...",
                          u"解密时InputH的tag不符则只提示，不给出明文"},
             .examples = {put(Field::InputA, kCcmExample3Plaintext), put(Field::InputB, kCcmExample3Key),
                          put(Field::InputC, u"1"), put(Field::InputD, kCcmExample3Nonce), put(Field::InputE, u""),
                          put(Field::InputF, kCcmExample3Aad), put(Field::InputG, u"8"), put(Field::InputH, u"")},
             .run = calcAesCcm,
             .fields = {in(Field::InputA, fields::kAeadData), in(Field::InputB, fields::kAesKey),
                        in(Field::InputC, fields::kEncryptOrDecrypt), in(Field::InputD, fields::kCcmNonce),
                        in(Field::InputE, fields::kTraceSwitch), in(Field::InputF, fields::kAad),
                        in(Field::InputG, fields::kCcmTagLength), in(Field::InputH, fields::kCcmTag)},
             .keywords = {u"aead", u"authenticated encryption", u"sp 800-38c", u"rfc 3610", u"认证加密"}},
            {.name = u"ChaCha20_Poly1305", .alias = "chacha20-poly1305",
             .guidance = {u"ChaCha20-Poly1305，RFC 8439，秘钥32字节，nonce 12字节，tag 16字节，例子为RFC 8439 2.8.2",
                          u"InputA输入hex数据，加密时为明文，解密时为密文", u"InputC输入1为加密，2为解密",
                          u"InputE输入1时列出Poly1305一次性密钥、补齐后的每块Block1...和每块之后的累加器Acc1...",
                          u"解密时InputH输入收到的hex tag，先验证tag，不符则只提示，不给出明文"},
             .examples = {put(Field::InputA, kChaChaRfc8439Plaintext), put(Field::InputB, kChaChaRfc8439Key),
                          put(Field::InputC, u"1"), put(Field::InputD, kChaChaRfc8439Nonce), put(Field::InputE, u""),
                          put(Field::InputF, kChaChaRfc8439Aad), put(Field::InputH, u"")},
             .run = calcChaCha20Poly1305,
             .fields = {in(Field::InputA, fields::kAeadData), in(Field::InputB, fields::kChaChaKey),
                        in(Field::InputC, fields::kEncryptOrDecrypt), in(Field::InputD, fields::kChaChaNonce),
                        in(Field::InputE, fields::kTraceSwitch), in(Field::InputF, fields::kAad),
                        in(Field::InputH, fields::kChaChaTag)},
             .keywords = {u"aead", u"authenticated encryption", u"rfc 8439", u"rfc 7539", u"stream cipher", u"认证加密",
                          u"流密码"}},
            {.name = u"DES", .alias = "des",
             .guidance = {u"des，des_mac", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数",
                          u"InputB输入8字节key，hex格式", u"InputC输入8字节MAC init，hex格式",
                          u"明文数据不足8字节请使用 80 00 00 00 00 ...补齐"},
             .examples = {put(Field::InputA, kBlockExample), put(Field::InputB, u"E07B9C24A6D5138F"),
                          put(Field::InputC, kMacInitExample)},
             .run = calcDes,
             .fields = {in(Field::InputA, fields::kBlockData8), in(Field::InputB, fields::kKey8),
                        in(Field::InputC, kDesMacInit)},
             .keywords = {u"block cipher", u"des mac", u"fips 46-3", u"分组密码", u"加密", u"解密"},
             .fixedTexts = true},
            {.name = u"3DES", .alias = "3des",
             .guidance = {u"3des，3des_mac", u"InputA输入明文数据/解密时输入密文，hex格式,16字节的倍数",
                          u"InputB输入16字节key，hex格式", u"InputC输入8字节MAC init，hex格式"},
             .examples = {put(Field::InputA, kBlockExample), put(Field::InputB, kKey16Example),
                          put(Field::InputC, kMacInitExample)},
             .run = calc3Des,
             .fields = {in(Field::InputA, fields::kBlockData16), in(Field::InputB, fields::kKey16),
                        in(Field::InputC, kDesMacInit)},
             .keywords = {u"triple des", u"tdes", u"tdea", u"des3", u"block cipher", u"分组密码", u"加密", u"解密"},
             .fixedTexts = true},
            {.name = u"IDEA", .alias = "idea",
             .guidance = {u"IDEA", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcIdea,
             .fields = {in(Field::InputA, fields::kBlockData8), in(Field::InputB, fields::kKey16)},
             .keywords = {u"block cipher", u"分组密码", u"加密", u"解密"}, .fixedTexts = true},
            {.name = u"TEA", .alias = "tea",
             .guidance = {u"tea, ,微型加密算法（TEA）及其相关变种（XTEA，Block TEA，XXTEA）都是分组加密算法",
                          u"TEA算法于1994年由剑桥大学计算机实验室设计，以简短的代码实现分组加密",
                          u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcTea,
             .fields = {in(Field::InputA, kTeaData), in(Field::InputB, fields::kKey16)},
             .keywords = {u"tiny encryption", u"block cipher", u"微型加密", u"分组密码"}, .fixedTexts = true},
            {.name = u"BTEA", .alias = "btea",
             .guidance = {u"block tea", u"InputA输入明文数据/解密时输入密文，hex格式,4字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcBtea,
             .fields = {in(Field::InputA, kTeaData), in(Field::InputB, fields::kKey16)},
             .keywords = {u"block tea", u"tiny encryption", u"微型加密", u"分组密码"}, .fixedTexts = true},
            {.name = u"XTEA", .alias = "xtea",
             .guidance = {u"XTEA", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcXtea,
             .fields = {in(Field::InputA, kTeaData), in(Field::InputB, fields::kKey16)},
             .keywords = {u"tiny encryption", u"block cipher", u"微型加密", u"分组密码"}, .fixedTexts = true},
            {.name = u"XXTEA", .alias = "xxtea",
             .guidance = {u"XXTEA", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcXxtea,
             .fields = {in(Field::InputA, kTeaData), in(Field::InputB, fields::kKey16)},
             .keywords = {u"corrected block tea", u"tiny encryption", u"微型加密", u"分组密码"}, .fixedTexts = true},
            {.name = u"RSA_1024_公钥加密", .alias = "rsa-public-encrypt",
             .guidance = rsaGuidance(u"RSA 1024公钥加密", u"InputA输入明文，hex格式"),
             .examples = rsaExamples(u"31323334"), .run = calcRsaPublicEncrypt,
             .fields = {in(Field::InputA, kRsaPlaintext), in(Field::InputB, fields::kRsaPublicKeyText)},
             .keywords = {u"rsa-1024", u"public key", u"非对称"},
             .fixedTexts = true},
            {.name = u"RSA_1024_公钥解密", .alias = "rsa-public-decrypt",
             .guidance = rsaGuidance(u"RSA 1024公钥解密", u"InputA输入私钥加密后的数据，hex格式"),
             .examples = rsaExamples(kRsaExampleCipherP), .run = calcRsaPublicDecrypt,
             .fields = {in(Field::InputA, kRsaCiphertext), in(Field::InputB, fields::kRsaPublicKeyText)},
             .keywords = {u"rsa-1024", u"public key", u"非对称"},
             .fixedTexts = true},
            {.name = u"RSA_1024_私钥加密", .alias = "rsa-private-encrypt",
             .guidance = rsaGuidance(u"RSA 1024私钥加密", u"InputA输入明文，hex格式"),
             .examples = rsaExamples(u"31323334"), .run = calcRsaPrivateEncrypt,
             .fields = {in(Field::InputA, kRsaPlaintext), in(Field::InputC, fields::kRsaPrivateKeyText)},
             .keywords = {u"rsa-1024", u"private key", u"非对称"},
             .fixedTexts = true},
            {.name = u"RSA_1024_私钥解密", .alias = "rsa-private-decrypt",
             .guidance = rsaGuidance(u"RSA 1024私钥解密", u"InputA输入公钥加密后的数据，base64编码"),
             .examples = rsaExamples(kRsaExampleCipherQ), .run = calcRsaPrivateDecrypt,
             .fields = {in(Field::InputA, kRsaCiphertextShort), in(Field::InputC, fields::kRsaPrivateKeyText)},
             .keywords = {u"rsa-1024", u"private key", u"非对称"},
             .fixedTexts = true},
            {.name = u"Hitag2", .alias = "hitag2",
             .guidance = {u"Hitag2 单片机提取代码计算", u"请在inputA输入 4字节随机数", u"请在inputB输入 4字节ID",
                          u"请在inputC输入 6字节秘钥", u"均为hex格式，举例"},
             .examples = {put(Field::InputA, u"C3E8015A"), put(Field::InputB, u"2BA43E7E"),
                          put(Field::InputC, u"93A6E2F0C47D")},
             .run = calcHitag2,
             .fields = {in(Field::InputA, kHitag2Random), in(Field::InputB, kHitag2Id), in(Field::InputC, kHitag2Key)},
             .keywords = {u"rfid", u"125 khz", u"transponder", u"immobiliser", u"stream cipher", u"流密码", u"射频卡"},
             .fixedTexts = true},
            {.name = u"Hitag2_", .alias = "hitag2-ref",
             .guidance = {u"Hitag2网络摘取的算法", u"请在inputA输入 4字节随机数 IV", u"请在inputB输入 4字节ID",
                          u"请在inputC输入 6字节秘钥", u"均为hex格式，取输出前4字节位反向"},
             .examples = {put(Field::InputA, u"0AD7B94E"), put(Field::InputB, u"69574349"),
                          put(Field::InputC, u"E6C13B8F5024")},
             .run = calcHitag2Ref,
             .fields = {in(Field::InputA, kHitag2Random), in(Field::InputB, kHitag2Id), in(Field::InputC, kHitag2Key)},
             .keywords = {u"rfid", u"125 khz", u"transponder", u"immobiliser", u"stream cipher", u"流密码", u"射频卡"},
             .fixedTexts = true},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
