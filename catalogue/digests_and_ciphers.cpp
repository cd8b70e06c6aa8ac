// "摘要或密钥计算": CRCs with any polynomial, digests, HMAC, AES, DES, IDEA,
// the TEA family, RSA-1024 and Hitag2.
#include "items/bytes/items.h"
#include "catalogue/rows.h"
#include "items/cipher/aes_items.h"
#include "items/cipher/des_items.h"
#include "items/cipher/hitag2_items.h"
#include "items/cipher/idea_items.h"
#include "items/cipher/tea_items.h"
#include "items/crc/crc_items.h"
#include "items/digest/digest_items.h"
#include "items/rsa/examples.h"
#include "items/rsa/rsa_items.h"

namespace korvex::rows {
namespace {

constexpr std::u16string_view kMacInitExample = u"4F2A9D06C8E1B375";

// The three AES rows share their field layout and example data; only the
// first line and the key differ.
std::vector<std::u16string_view> aesGuidance(std::u16string_view first)
{
    std::vector<std::u16string_view> lines;
    if (!first.empty())
        lines.push_back(first);
    lines.insert(lines.end(), {u"InputA输入hex数据,需要16字节的倍数", u"InputB输入hex秘钥",
                               u"InputC输入1为ECB，2为CBC，3为CTR",
                               u"InputD输入CBC或CTR对应的IV，目前程序默认Block length in bytes AES is 128b block only，即16字节hex"});
    return lines;
}

std::vector<FieldWrite> aesExamples(std::u16string_view key)
{
    return {put(Field::InputA, kBlockExample), put(Field::InputB, key), put(Field::InputC, u"1"),
            put(Field::InputD, u"6D21F0A8C35E97B40E8A2C6F1D93B57E")};
}

std::vector<FieldWrite> rsaExamples(std::u16string_view data)
{
    return {put(Field::InputA, data), put(Field::InputB, kRsaExamplePublicKey),
            put(Field::InputC, kRsaExamplePrivateKey)};
}

const std::vector<std::u16string_view> kRsaKeyLines = {u"InputB输入公钥，base64编码", u"InputC输入私钥，base64编码"};

std::vector<std::u16string_view> rsaGuidance(std::u16string_view title, std::u16string_view data)
{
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
             .run = calcCrc32, .outputs = {Field::InputE}},
            {.name = u"crc16", .alias = "crc16",
             .guidance = {u"注意InputB自动增加了polynomial", u"InputC计算初始值", u""},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"0x1021"), put(Field::InputC, u"0x0000")},
             .run = calcCrc16, .outputs = {Field::InputE}},
            {.name = u"crc8", .alias = "crc8",
             .guidance = {u"注意InputB自动增加了polynomial", u"InputC计算初始值", u"x8+x5+x4+1 对应 0x131",
                          u"据说计算crc8多项式最高位不使用，所以去掉最高位", u""},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"0x07"), put(Field::InputC, u"0x00")},
             .run = calcCrc8, .outputs = {Field::InputE, Field::InputF}},
            {.name = u"MD5", .alias = "md5", .run = calcMd5},
            {.name = u"HMAC_SHA1", .alias = "hmac-sha1",
             .guidance = {u"HMAC 进程将密钥与消息数据混合，使用哈希函数对混合结果进行哈希计算",
                          u"InputA输入待加密的hex数据", u"InputB输入hex秘钥，长度任意", u"举例"},
             .examples = {put(Field::InputA, kHexExample), put(Field::InputB, u"5E9C07DA")},
             .run = calcHmacSha1},
            {.name = u"SHA1", .alias = "sha1", .guidance = {u"sha1", u"InputA输入hex数据", u"举例"},
             .examples = {put(Field::InputA, kHexExample)}, .run = calcSha1},
            {.name = u"SHA256", .alias = "sha256", .guidance = {u"sha256", u"InputA输入hex数据", u"举例"},
             .examples = {put(Field::InputA, kHexExample)}, .run = calcSha256},
            {.name = u"SHA512", .alias = "sha512", .guidance = {u"sha512", u"InputA输入hex数据", u"举例"},
             .examples = {put(Field::InputA, kHexExample)}, .run = calcSha512},
            {.name = u"AES128", .alias = "aes128", .guidance = aesGuidance(u"aes128,key = 128 bits, 16 Bytes"),
             .examples = aesExamples(kKey16Example), .run = calcAes128},
            {.name = u"AES192", .alias = "aes192", .guidance = aesGuidance(u"aes192,key = 192 bits, 24 Bytes"),
             .examples = aesExamples(u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128"), .run = calcAes192},
            {.name = u"AES256", .alias = "aes256", .guidance = aesGuidance(u""),
             .examples = aesExamples(u"8E4D1A6C9F07B3E25D6A0C94F1B8E7237A5C0D9E2B4F6813C7E9A05D3B1F8C64"),
             .run = calcAes256},
            {.name = u"DES", .alias = "des",
             .guidance = {u"des，des_mac", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数",
                          u"InputB输入8字节key，hex格式", u"InputC输入8字节MAC init，hex格式",
                          u"明文数据不足8字节请使用 80 00 00 00 00 ...补齐"},
             .examples = {put(Field::InputA, kBlockExample), put(Field::InputB, u"E07B9C24A6D5138F"),
                          put(Field::InputC, kMacInitExample)},
             .run = calcDes},
            {.name = u"3DES", .alias = "3des",
             .guidance = {u"3des，3des_mac", u"InputA输入明文数据/解密时输入密文，hex格式,16字节的倍数",
                          u"InputB输入16字节key，hex格式", u"InputC输入8字节MAC init，hex格式"},
             .examples = {put(Field::InputA, kBlockExample), put(Field::InputB, kKey16Example),
                          put(Field::InputC, kMacInitExample)},
             .run = calc3Des},
            {.name = u"IDEA", .alias = "idea",
             .guidance = {u"IDEA", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcIdea},
            {.name = u"TEA", .alias = "tea",
             .guidance = {u"tea, ,微型加密算法（TEA）及其相关变种（XTEA，Block TEA，XXTEA）都是分组加密算法",
                          u"TEA算法于1994年由剑桥大学计算机实验室设计，以简短的代码实现分组加密",
                          u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcTea},
            {.name = u"BTEA", .alias = "btea",
             .guidance = {u"block tea", u"InputA输入明文数据/解密时输入密文，hex格式,4字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcBtea},
            {.name = u"XTEA", .alias = "xtea",
             .guidance = {u"XTEA", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcXtea},
            {.name = u"XXTEA", .alias = "xxtea",
             .guidance = {u"XXTEA", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数", u"InputB输入16字节key，hex格式"},
             .examples = teaExamples, .run = calcXxtea},
            {.name = u"RSA_1024_公钥加密", .alias = "rsa-public-encrypt",
             .guidance = rsaGuidance(u"RSA 1024公钥加密", u"InputA输入明文，hex格式"),
             .examples = rsaExamples(u"31323334"), .run = calcRsaPublicEncrypt},
            {.name = u"RSA_1024_公钥解密", .alias = "rsa-public-decrypt",
             .guidance = rsaGuidance(u"RSA 1024公钥解密", u"InputA输入私钥加密后的数据，hex格式"),
             .examples = rsaExamples(kRsaExampleCipherP), .run = calcRsaPublicDecrypt},
            {.name = u"RSA_1024_私钥加密", .alias = "rsa-private-encrypt",
             .guidance = rsaGuidance(u"RSA 1024私钥加密", u"InputA输入明文，hex格式"),
             .examples = rsaExamples(u"31323334"), .run = calcRsaPrivateEncrypt},
            {.name = u"RSA_1024_私钥解密", .alias = "rsa-private-decrypt",
             .guidance = rsaGuidance(u"RSA 1024私钥解密", u"InputA输入公钥加密后的数据，base64编码"),
             .examples = rsaExamples(kRsaExampleCipherQ), .run = calcRsaPrivateDecrypt},
            {.name = u"Hitag2", .alias = "hitag2",
             .guidance = {u"Hitag2 单片机提取代码计算", u"请在inputA输入 4字节随机数", u"请在inputB输入 4字节ID",
                          u"请在inputC输入 6字节秘钥", u"均为hex格式，举例"},
             .examples = {put(Field::InputA, u"C3E8015A"), put(Field::InputB, u"2BA43E7E"),
                          put(Field::InputC, u"93A6E2F0C47D")},
             .run = calcHitag2},
            {.name = u"Hitag2_", .alias = "hitag2-ref",
             .guidance = {u"Hitag2网络摘取的算法", u"请在inputA输入 4字节随机数 IV", u"请在inputB输入 4字节ID",
                          u"请在inputC输入 6字节秘钥", u"均为hex格式，取输出前4字节位反向"},
             .examples = {put(Field::InputA, u"0AD7B94E"), put(Field::InputB, u"69574349"),
                          put(Field::InputC, u"E6C13B8F5024")},
             .run = calcHitag2Ref},
        },
    };
}

}  // namespace korvex::rows
