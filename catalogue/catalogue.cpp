#include "catalogue/catalogue.h"

#include <ctime>

#include "bytes/items.h"
#include "cipher/aes_items.h"
#include "cipher/des_items.h"
#include "cipher/hitag2_items.h"
#include "cipher/idea_items.h"
#include "cipher/sm4_items.h"
#include "cipher/tea_items.h"
#include "codec/base64_items.h"
#include "codec/encoding_items.h"
#include "codec/extract_items.h"
#include "codec/hex_text.h"
#include "crc/crc_items.h"
#include "digest/digest_items.h"
#include "filecheck/filecheck_items.h"
#include "platform/local_time.h"
#include "platform/module_dir.h"
#include "rsa/examples.h"
#include "rsa/rsa_items.h"
#include "sm2/sm2_exchange_example.h"
#include "sm2/sm2_items.h"
#include "sm9/sm9_items.h"

namespace korvex {
namespace {

using K = FieldWrite::Kind;

FieldWrite lit(Field f, std::u16string_view text)
{
    return {f, K::Literal, text};
}

constexpr std::u16string_view kHexExample = u"A1A2A3A4";
constexpr std::u16string_view kBlockExample = u"A1A2A3A4A5A6A7A83132333435363738";
constexpr std::u16string_view kKey16Example = u"7C0E5A92D4B16F38E2907A5C13D8B46F";
constexpr std::u16string_view kMacInitExample = u"4F2A9D06C8E1B375";
constexpr std::u16string_view kTextExample = u"云自无心123abc";
// GB/T 32907-2016, Annex A: key = plaintext, ciphertext 681edf34d206965e86b3e94f536e4246.
constexpr std::u16string_view kSm4Example = u"0123456789abcdeffedcba9876543210";

std::vector<FieldWrite> aesWrites(std::u16string_view key)
{
    return {lit(Field::InputA, kBlockExample), lit(Field::InputB, key), lit(Field::InputC, u"1"),
            lit(Field::InputD, u"6D21F0A8C35E97B40E8A2C6F1D93B57E")};
}

std::vector<std::u16string_view> aesLines(std::u16string_view first)
{
    std::vector<std::u16string_view> lines;
    if (!first.empty())
        lines.push_back(first);
    lines.insert(lines.end(),
                 {u"InputA输入hex数据,需要16字节的倍数\r\n", u"InputB输入hex秘钥\r\n",
                  u"InputC输入1为ECB，2为CBC，3为CTR\r\n",
                  u"InputD输入CBC或CTR对应的IV，目前程序默认Block length in bytes AES is 128b block only，即16字节hex\r\n"});
    return lines;
}

std::vector<FieldWrite> teaWrites()
{
    return {lit(Field::InputA, u"A1A2A3A4A5A6A7A8"), lit(Field::InputB, kKey16Example)};
}

std::vector<FieldWrite> rsaWrites(std::u16string_view data)
{
    return {lit(Field::InputA, data), lit(Field::InputB, kRsaExamplePublicKey),
            lit(Field::InputC, kRsaExamplePrivateKey)};
}

std::vector<Category> buildCatalogue()
{
    std::vector<Category> cats;

    cats.push_back({u"校验或字符转换", u"", {
        {u"提取Hex数据", "extract-hex", {u"去掉带格式的hex\r\n", u"0x，回车换行，逗号，空格\r\n"}, {}, calcExtractHex, 1},
        {u"转UTC时间", "utc-time",
         {u"北京时间转UTC\r\n", u"注：实际是输入的年月日-8小时得到UTC秒时间\r\n", u"inputA\r\n",
          u"YYYY-MM-DD-HH-MM-SS\r\n"},
         {{Field::InputA, K::LocalTime, u""}}, calcUtcTime, 2},
        {u"累加和计算", "sum", {}, {}, calcSum, 3},
        {u"异或计算", "xor", {}, {}, calcXor, 4},
        {u"UBlox_check_AB", "ubx-checksum", {}, {}, calcUbxChecksum, 5},
        {u"hex转义", "hex-escape", {u"举例7d 01转7d\r\n", u"举例7d 02转7e\r\n"},
         {lit(Field::InputB, u"7d 01"), lit(Field::InputC, u"7d"), lit(Field::InputD, u"7d 02"),
          lit(Field::InputE, u"7e")}, calcHexEscape, 6},
        {u"hex取反", "hex-invert", {u"hex 01 03取反后为FE FC\r\n"}, {}, calcHexInvert, 7},
        {u"hex字符串位反向", "hex-string-bit-reverse", {u"hex 8000位反向为0001\r\n"}, {}, calcHexStringBitReverse, 8, {Field::InputB, Field::InputC}},
        {u"hex单字节反向", "hex-byte-bit-reverse", {u"hex 01 03单字节反向80 C0\r\n"}, {}, calcHexByteBitReverse, 9, {Field::InputB, Field::InputC}},
        {u"hex转ascii", "hex-to-ascii", {}, {}, calcHexToAscii, 10},
        {u"ascii转hex", "ascii-to-hex", {}, {}, calcAsciiToHex, 11},
        {u"hex加空格", "hex-add-space", {}, {}, calcHexAddSpace, 12},
        {u"hex去空格", "hex-remove-space", {}, {}, calcHexRemoveSpace, 13},
        {u"hex加\\x", "hex-add-backslash-x", {}, {}, calcHexAddBackslashX, 14},
        {u"hex去\\x", "hex-remove-backslash-x", {}, {}, calcHexRemoveBackslashX, 15},
        {u"字母转大写", "to-upper", {}, {}, calcToUpper, 16},
        {u"字母转小写", "to-lower", {}, {}, calcToLower, 17},
        {u"hex转bin文件", "hex-to-bin-file", {}, {}, calcHexToBinFile, 18},
        {u"base64_Cipher", "base64-cipher", {u"base 64是把hex转为常用的ASCII字符\r\n", u"请在inputA输入hex数据\r\n"}, {}, calcBase64Cipher, 19},
        {u"base64_Decipher", "base64-decipher",
         {u"base 64 decipher 是把base64对应的ASCII转为hex\r\n", u"请在inputA输入base64后的ascii数据\r\n"}, {}, calcBase64Decipher, 20},
        {u"hex转二进制", "hex-to-bits",
         {u"建议逻辑分析仪\r\n", u"单片机定时器中断取IO电平，左移到一个字节，存满1个字节后串口发出\r\n",
          u"单片机串口波特率要大于定时采样率\r\n"},
         {}, calcHexToBits, 21},
        {u"modbus_crc", "modbus-crc", {}, {}, calcModbusCrc, 22},
    }});

    cats.push_back({u"字符编码转换", u"", {
        {u"UTF8转Hex", "utf8-to-hex", {}, {lit(Field::InputA, kTextExample)}, calcUtf8ToHex, 47},
        {u"Hex转UTF8", "hex-to-utf8", {}, {lit(Field::InputA, u"e4ba91 e887aa e697a0 e5bf83 31 32 33 61 62 63")}, calcHexToUtf8, 48},
        {u"GBK转Hex", "gbk-to-hex",
         {u"GB2312是ASCII码的扩展, 高字节是0xA1~0xF7，低字节是0xA1~0xFE\r\n",
          u"GBK是GB2312的扩展，只要高字节大于0x80就算一个汉字的开始\r\n",
          u"GB10830是GBK的扩展，增加了少数民族字体\r\n", u"GB2312 GBK GB10830都可以一试\r\n",
          u"算法采用MFC的WideCharToMultiByte的codePage是CP_ACP\r\n"},
         {lit(Field::InputA, kTextExample)}, calcGbkToHex, 49},
        {u"Hex转GBK", "hex-to-gbk", {}, {lit(Field::InputA, u"d4c6 d7d4 cede d0c4 31 32 33 61 62 63 ")}, calcHexToGbk, 50},
        {u"uicode转Hex", "unicode-to-hex", {}, {lit(Field::InputA, kTextExample)}, calcUnicodeToHex, 51},
        {u"Hex转uicode", "hex-to-unicode", {}, {lit(Field::InputA, u"4E91 81EA 65E0 5FC3 0031 0032 0033 0061 0062 0063")}, calcHexToUnicode, 52},
        {u"繁体转简体", "traditional-to-simplified", {}, {lit(Field::InputA, u"花開花落123abc")}, calcTraditionalToSimplified, 53},
        {u"简体转繁体", "simplified-to-traditional", {}, {lit(Field::InputA, u"花开花落123abc")}, calcSimplifiedToTraditional, 54},
    }});

    cats.push_back({u"摘要或密钥计算", u"", {
        {u"crc32", "crc32", {u"注意InputB自动增加了多项式polynomial\r\nInputC计算初始值\r\n", u"\r\n"},
         {lit(Field::InputA, kHexExample), lit(Field::InputB, u"0xedb88320"), lit(Field::InputC, u"0xffffffff")}, calcCrc32, 23, {Field::InputE}},
        {u"crc16", "crc16", {u"注意InputB自动增加了polynomial\r\nInputC计算初始值\r\n", u"\r\n"},
         {lit(Field::InputA, kHexExample), lit(Field::InputB, u"0x1021"), lit(Field::InputC, u"0x0000")}, calcCrc16, 24, {Field::InputE}},
        {u"crc8", "crc8",
         {u"注意InputB自动增加了polynomial\r\nInputC计算初始值\r\n", u"x8+x5+x4+1 对应 0x131\r\n",
          u"据说计算crc8多项式最高位不使用，所以去掉最高位\r\n", u"\r\n"},
         {lit(Field::InputA, kHexExample), lit(Field::InputB, u"0x07"), lit(Field::InputC, u"0x00")}, calcCrc8, 25, {Field::InputE, Field::InputF}},
        {u"MD5", "md5", {}, {}, calcMd5, 26},
        {u"HMAC_SHA1", "hmac-sha1",
         {u"HMAC 进程将密钥与消息数据混合，使用哈希函数对混合结果进行哈希计算\r\n", u"InputA输入待加密的hex数据\r\n",
          u"InputB输入hex秘钥，长度任意\r\n", u"举例\r\n"},
         {lit(Field::InputA, kHexExample), lit(Field::InputB, u"5E9C07DA")}, calcHmacSha1, 27},
        {u"SHA1", "sha1", {u"sha1\r\n", u"InputA输入hex数据\r\n", u"举例\r\n"}, {lit(Field::InputA, kHexExample)}, calcSha1, 28},
        {u"SHA256", "sha256", {u"sha256\r\n", u"InputA输入hex数据\r\n", u"举例\r\n"}, {lit(Field::InputA, kHexExample)}, calcSha256, 29},
        {u"SHA512", "sha512", {u"sha512\r\n", u"InputA输入hex数据\r\n", u"举例\r\n"}, {lit(Field::InputA, kHexExample)}, calcSha512, 30},
        {u"AES128", "aes128", aesLines(u"aes128,key = 128 bits, 16 Bytes\r\n"), aesWrites(kKey16Example), calcAes128, 31},
        {u"AES192", "aes192", aesLines(u"aes192,key = 192 bits, 24 Bytes\r\n"),
         aesWrites(u"3A7F05C9E1B82D64F09E7B3C5A1D86E24C0B9F7A3E6D5128"), calcAes192, 32},
        {u"AES256", "aes256", aesLines(u""),
         aesWrites(u"8E4D1A6C9F07B3E25D6A0C94F1B8E7237A5C0D9E2B4F6813C7E9A05D3B1F8C64"), calcAes256, 33},
        {u"DES", "des",
         {u"des，des_mac\r\n", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数\r\n",
          u"InputB输入8字节key，hex格式\r\n", u"InputC输入8字节MAC init，hex格式\r\n",
          u"明文数据不足8字节请使用 80 00 00 00 00 ...补齐\r\n"},
         {lit(Field::InputA, kBlockExample), lit(Field::InputB, u"E07B9C24A6D5138F"),
          lit(Field::InputC, kMacInitExample)}, calcDes, 34},
        {u"3DES", "3des",
         {u"3des，3des_mac\r\n", u"InputA输入明文数据/解密时输入密文，hex格式,16字节的倍数\r\n",
          u"InputB输入16字节key，hex格式\r\n", u"InputC输入8字节MAC init，hex格式\r\n"},
         {lit(Field::InputA, kBlockExample), lit(Field::InputB, kKey16Example), lit(Field::InputC, kMacInitExample)}, calc3Des, 35},
        {u"IDEA", "idea",
         {u"IDEA\r\n", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数\r\n", u"InputB输入16字节key，hex格式\r\n"},
         teaWrites(), calcIdea, 36},
        {u"TEA", "tea",
         {u"tea, ,微型加密算法（TEA）及其相关变种（XTEA，Block TEA，XXTEA）都是分组加密算法\r\n",
          u"TEA算法于1994年由剑桥大学计算机实验室设计，以简短的代码实现分组加密\r\n",
          u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数\r\n", u"InputB输入16字节key，hex格式\r\n"},
         teaWrites(), calcTea, 37},
        {u"BTEA", "btea",
         {u"block tea\r\n", u"InputA输入明文数据/解密时输入密文，hex格式,4字节的倍数\r\n", u"InputB输入16字节key，hex格式\r\n"},
         teaWrites(), calcBtea, 38},
        {u"XTEA", "xtea",
         {u"XTEA\r\n", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数\r\n", u"InputB输入16字节key，hex格式\r\n"},
         teaWrites(), calcXtea, 39},
        {u"XXTEA", "xxtea",
         {u"XXTEA\r\n", u"InputA输入明文数据/解密时输入密文，hex格式,8字节的倍数\r\n", u"InputB输入16字节key，hex格式\r\n"},
         teaWrites(), calcXxtea, 40},
        {u"RSA_1024_公钥加密", "rsa-public-encrypt",
         {u"RSA 1024公钥加密\r\n", u"InputA输入明文，hex格式\r\n", u"InputB输入公钥，base64编码\r\n",
          u"InputC输入私钥，base64编码\r\n"},
         rsaWrites(u"31323334"), calcRsaPublicEncrypt, 41},
        {u"RSA_1024_公钥解密", "rsa-public-decrypt",
         {u"RSA 1024公钥解密\r\n", u"InputA输入私钥加密后的数据，hex格式\r\n", u"InputB输入公钥，base64编码\r\n",
          u"InputC输入私钥，base64编码\r\n"},
         rsaWrites(kRsaExampleCipherP), calcRsaPublicDecrypt, 42},
        {u"RSA_1024_私钥加密", "rsa-private-encrypt",
         {u"RSA 1024私钥加密\r\n", u"InputA输入明文，hex格式\r\n", u"InputB输入公钥，base64编码\r\n",
          u"InputC输入私钥，base64编码\r\n"},
         rsaWrites(u"31323334"), calcRsaPrivateEncrypt, 43},
        {u"RSA_1024_私钥解密", "rsa-private-decrypt",
         {u"RSA 1024私钥解密\r\n", u"InputA输入公钥加密后的数据，base64编码\r\n", u"InputB输入公钥，base64编码\r\n",
          u"InputC输入私钥，base64编码\r\n"},
         rsaWrites(kRsaExampleCipherQ), calcRsaPrivateDecrypt, 44},
        {u"Hitag2", "hitag2",
         {u"Hitag2 单片机提取代码计算\r\n", u"请在inputA输入 4字节随机数\r\n", u"请在inputB输入 4字节ID\r\n",
          u"请在inputC输入 6字节秘钥\r\n", u"均为hex格式，举例\r\n"},
         {lit(Field::InputA, u"C3E8015A"), lit(Field::InputB, u"2BA43E7E"), lit(Field::InputC, u"93A6E2F0C47D")}, calcHitag2, 45},
        {u"Hitag2_", "hitag2-ref",
         {u"Hitag2网络摘取的算法\r\n", u"请在inputA输入 4字节随机数 IV\r\n", u"请在inputB输入 4字节ID\r\n",
          u"请在inputC输入 6字节秘钥\r\n", u"均为hex格式，取输出前4字节位反向\r\n"},
         {lit(Field::InputA, u"0AD7B94E"), lit(Field::InputB, u"69574349"), lit(Field::InputC, u"E6C13B8F5024")}, calcHitag2Ref, 46},
    }});

    cats.push_back({u"国密SM",
                    u"使用了一个大数运算库，不是使用Openssl，对理解原理有益\r\n"
                    u"本工具源码不单独出售，算法问题欢迎交流\r\n",
                    {
        {u"SM2秘钥对生成", "sm2-keygen",
         {u"SM是商密拼音，这个步骤是生成2个公钥和1个私钥\r\n", u"本来想做成参数输入，发现参数太多，还是简单测试吧\r\n",
          u"被边缘化的人做着边缘化的计算填充着荒诞的人生\r\n", u"私钥放入inputB, hex格式\r\n",
          u"公钥x放入inputC, hex格式\r\n", u"公钥y放入inputD, hex格式\r\n",
          u"随机数k放入inputF, hex格式, 给sm2签名和加密使用, 和私钥无关\r\n"},
         {}, calcSm2KeyPair, 55, {Field::InputB, Field::InputC, Field::InputD, Field::InputF}},
        {u"SM2签名", "sm2-sign",
         {u"一般签名，发送者用私钥对信息摘要，之后把信息和摘要发出\r\n",
          u"接收者用公钥对信息进行摘要计算，和收到的摘要比较，相同则证明验证成功\r\n",
          u"公钥和私钥可以用上一步的生成值，或自己拷贝粘贴。\r\n", u"inputA放消息\r\n",
          u"inputB私钥，inputC公钥x，inputD公钥y\r\n", u"inputE放User ID，inputF放随机数\r\n",
          u"inputG放r, inputH放s\r\n"},
         {lit(Field::InputA, kHexExample), lit(Field::InputE, u"31323334353637380102030405060708")}, calcSm2Sign, 56, {Field::InputG, Field::InputH, Field::InputF}},
        {u"SM2验证签名", "sm2-verify",
         {u"SM2验证签名步骤：\r\n", u"inputA放消息\r\n", u"inputC公钥x，inputD公钥y\r\n", u"inputE放User ID\r\n",
          u"inputG放r, inputH放s\r\n"},
         {}, calcSm2Verify, 57},
        {u"SM2_Encrypt", "sm2-encrypt",
         {u"SM2加密\r\n", u"inputA放消息\r\n", u"inputB私钥，inputC公钥x，inputD公钥y\r\n",
          u"inputF放随机数k（生成秘钥对后和每次使用后自动换新，不是私钥）\r\n",
          u"把加密后的消息，暂时放在G里面C1C3C2顺序，方便解密时拷贝到InputA，懒人一枚，人懒就要求代码勤快\r\n"},
         {lit(Field::InputA, u"A1A2A3A4A5A6A7A80102030405060708")}, calcSm2Encrypt, 58, {Field::InputG, Field::InputF}},
        {u"SM2_Decrypt", "sm2-decrypt",
         {u"SM2解密\r\n", u"inputA放消息\r\n", u"inputB私钥，inputC公钥x，inputD公钥y\r\n", u"inputF放随机数\r\n"},
         {{Field::InputA, K::CopyOf, u"", Field::InputG}}, calcSm2Decrypt, 59},
        {u"SM2_key_agreement", "sm2-key-agreement",
         {u"SM2密钥协商，GB/T 32918.3，一次算一方\r\n", u"inputA放角色，1是发起方A，2是响应方B\r\n",
          u"inputB放自己的私钥，inputC放对方公钥x||y，64 Bytes\r\n", u"inputD放对方User ID，inputE放自己的User ID\r\n",
          u"inputF放自己的随机数r（每次使用后自动换新，不是私钥），inputG放对方发来的R，x||y\r\n",
          u"inputH放密钥长度，单位Bytes，默认16\r\n",
          u"示例已填好A方，直接StartCalc；B方这样算：inputA填2，inputD和inputE互换\r\n",
          u"inputB填B私钥d4c848abf58580f6594bbd21438a0eef7adce623f3d393db166d4b4cb9cf60d8\r\n",
          u"inputC填结果里的PA，inputG填结果里的RA\r\n",
          u"inputF填B随机数7d2362fd1099263a835cbd708f8c5ed9754f3161a03081eaa039d08f94a3ec3c\r\n",
          u"两边的K相同，各自发出的S等于对方期待的S\r\n"},
         {lit(Field::InputA, u"1"), lit(Field::InputB, kSm2ExampleDA), lit(Field::InputC, kSm2ExamplePB),
          lit(Field::InputD, kSm2ExampleIdB), lit(Field::InputE, kSm2ExampleIdA), lit(Field::InputF, kSm2ExampleRandomA),
          lit(Field::InputG, kSm2ExampleRB), lit(Field::InputH, u"16")},
         calcSm2KeyAgreement, 60, {Field::InputF}},
        {u"SM3", "sm3", {u"inputA放消息\r\n"}, {lit(Field::InputA, kHexExample)}, calcSm3, 61},
        {u"SM4", "sm4",
         {u"sm4,key = 128 bits, 16 Bytes, block = 128 bits, 32轮, GB/T 32907-2016\r\n",
          u"InputA输入hex数据,需要16字节的倍数，一次同时给出加密和解密结果\r\n", u"InputB输入hex秘钥，16字节\r\n",
          u"InputC输入1为ECB，2为CBC，3为CTR\r\n", u"InputD输入CBC或CTR对应的IV，16字节hex，ECB不用\r\n",
          u"InputE输入1时列出轮密钥rk0~rk31和第一个分组每轮的输出X4~X35，写法同标准附录A，方便找第一处算错的轮\r\n"},
         {lit(Field::InputA, kSm4Example), lit(Field::InputB, kSm4Example), lit(Field::InputC, u"1"),
          lit(Field::InputD, u"FEDCBA98765432100123456789ABCDEF"), lit(Field::InputE, u"")},
         calcSm4},
        {u"SM9", "sm9",
         {u"SM9标识密码：用户的公钥就是他的标识(ID)，私钥由密钥中心用主私钥生成\r\n",
          u"inputB放签名主私钥ks，inputC放加密主私钥ke，空着则随机生成并写回\r\n",
          u"inputE放用户ID，hex格式，例如Alice = 416C696365\r\n",
          u"输出主公钥Ppub-s、Ppub-e，以及该ID的签名私钥(hid 01)、密钥交换私钥(hid 02)、加密私钥(hid 03)\r\n",
          u"G1点为x y，G2点为x1 x0 y1 y0，均不带04；例子为GB/T 38635.2附录A和C的主私钥\r\n"},
         {lit(Field::InputB, u"000130E78459D78545CB54C587E02CF480CE0B66340F319F348A1D5B1F2DC5F4"), lit(Field::InputC, u"0001EDEE3778F441F8DEA3D9FA0ACC4E07EE36C93F9A08618AF4AD85CEDE1C22"), lit(Field::InputE, u"416C696365")},
         calcSm9KeyGen, 0, {Field::InputB, Field::InputC}},
        {u"SM9签名", "sm9-sign",
         {u"SM9签名，例子为GB/T 38635.2附录A，按StartCalc即得附录的h和S\r\n", u"inputA放消息\r\n",
          u"inputB放签名私钥dsA (x y，64字节)，inputC放签名主公钥Ppub-s (x1 x0 y1 y0，128字节)\r\n",
          u"inputE放User ID，inputF放随机数r，用后自动换成新的随机数\r\n",
          u"inputG放h, inputH放S (x y，不带04)\r\n"},
         {lit(Field::InputA, u"4368696E65736520494253207374616E64617264"), lit(Field::InputB, u"A5702F05CF1315305E2D6EB64B0DEB923DB1A0BCF0CAFF90523AC8754AA6982078559A844411F9825C109F5EE3F52D720DD01785392A727BB1556952B2B013D3"),
          lit(Field::InputC, u"9F64080B3084F733E48AFF4B41B565011CE0711C5E392CFB0AB1B6791B94C40829DBA116152D1F786CE843ED24A3B573414D2177386A92DD8F14D65696EA5E3269850938ABEA0112B57329F447E3A0CBAD3E2FDB1A77F335E89E1408D0EF1C2541E00A53DDA532DA1A7CE027B7A46F741006E85F5CDFF0730E75C05FB4E3216D"), lit(Field::InputE, u"416C696365"), lit(Field::InputF, u"033C8616B06704813203DFD00965022ED15975C662337AED648835DC4B1CBE")},
         calcSm9Sign, 0, {Field::InputF, Field::InputG, Field::InputH}},
        {u"SM9验证签名", "sm9-verify",
         {u"SM9验证签名步骤：\r\n", u"inputA放消息\r\n", u"inputC放签名主公钥Ppub-s\r\n", u"inputE放User ID\r\n",
          u"inputG放h, inputH放S\r\n"},
         {lit(Field::InputA, u"4368696E65736520494253207374616E64617264"), lit(Field::InputC, u"9F64080B3084F733E48AFF4B41B565011CE0711C5E392CFB0AB1B6791B94C40829DBA116152D1F786CE843ED24A3B573414D2177386A92DD8F14D65696EA5E3269850938ABEA0112B57329F447E3A0CBAD3E2FDB1A77F335E89E1408D0EF1C2541E00A53DDA532DA1A7CE027B7A46F741006E85F5CDFF0730E75C05FB4E3216D"),
          lit(Field::InputE, u"416C696365"), lit(Field::InputG, u"823C4B21E4BD2DFE1ED92C606653E996668563152FC33F55D7BFBB9BD9705ADB"), lit(Field::InputH, u"73BF96923CE58B6AD0E13E9643A406D8EB98417C50EF1B29CEF9ADB48B6D598C856712F1C2E0968AB7769F42A99586AED139D5B8B3E15891827CC2ACED9BAA05")},
         calcSm9Verify, 0},
        {u"SM9_Encrypt", "sm9-encrypt",
         {u"SM9加密，例子为GB/T 38635.2附录D\r\n", u"inputA放消息，空消息不加密\r\n",
          u"inputC放加密主公钥Ppub-e (x y，64字节)\r\n",
          u"inputD放1为SM3-KDF序列密码，2为SM4-ECB (PKCS#7填充)\r\n",
          u"inputE放接收者ID，inputF放随机数r，用后自动换成新的随机数\r\n",
          u"密文按C1C3C2顺序放在G里面，C1为x y不带04\r\n"},
         {lit(Field::InputA, u"4368696E65736520494245207374616E64617264"), lit(Field::InputC, u"787ED7B8A51F3AB84E0A66003F32DA5C720B17ECA7137D39ABC66E3C80A892FF769DE61791E5ADC4B9FF85A31354900B202871279A8C49DC3F220F644C57A7B1"),
          lit(Field::InputD, u"1"), lit(Field::InputE, u"426F62"), lit(Field::InputF, u"AAC0541779C8FC45E3E2CB25C12B5D2576B2129AE8BB5EE2CBE5EC9E785C")},
         calcSm9Encrypt, 0, {Field::InputF, Field::InputG}},
        {u"SM9_Decrypt", "sm9-decrypt",
         {u"SM9解密\r\n", u"inputA放密文C1C3C2\r\n", u"inputB放加密私钥deB (x1 x0 y1 y0，128字节)\r\n",
          u"inputD放1为SM3-KDF序列密码，2为SM4-ECB\r\n", u"inputE放接收者ID\r\n"},
         {lit(Field::InputA, u"2445471164490618E1EE20528FF1D545B0F14C8BCAA44544F03DAB5DAC07D8FF42FFCA97D57CDDC05EA405F2E586FEB3A6930715532B8000759F13059ED59AC0BA672387BCD6DE5016A158A52BB2E7FC429197BCAB70B25AFEE37A2B9DB9F3671B5F5B0E951489682F3E64E1378CDD5DA9513B1C"), lit(Field::InputB, u"94736ACD2C8C8796CC4785E938301A139A059D3537B6414140B2D31EECF41683115BAE85F5D8BC6C3DBD9E5342979ACCCF3C2F4F28420B1CB4F8C0B59A19B1587AA5E47570DA7600CD760A0CF7BEAF71C447F3844753FE74FA7BA92CA7D3B55F27538A62E7F7BFB51DCE08704796D94C9D56734F119EA44732B50E31CDEB75C1"), lit(Field::InputD, u"1"),
          lit(Field::InputE, u"426F62")},
         calcSm9Decrypt, 0},
        {u"SM9_key_exchange", "sm9-key-exchange",
         {u"SM9密钥交换，每次计算一方，例子为GB/T 38635.2附录B的响应方B\r\n",
          u"inputD放1为发起方A，2为响应方B\r\n",
          u"inputB放本方交换私钥de (hid 02)，inputC放加密主公钥Ppub-e\r\n",
          u"inputE放IDA (发起方)，inputG放IDB (响应方)，inputF放本方随机数\r\n",
          u"inputA放对方的R：A第一次空着只算RA，随机数留到A第二次算完才换；B放RA\r\n",
          u"inputH放对方的确认值 (A放SB，B放SA)，可空；共享密钥16字节\r\n"},
         {lit(Field::InputA, u"7CBA5B19069EE66AA79D490413D11846B9BA76DD22567F809CF23B6D964BB265A9760C99CB6F706343FED05637085864958D6C90902ABA7D405FBEDF7B781599"), lit(Field::InputB, u"74CCC3AC9C383C60AF083972B96D05C75F12C8907D128A17ADAFBAB8C5A4ACF701092FF4DE89362670C21711B6DBE52DCD5F8E40C6654B3DECE573C2AB3D29B244B0294AA04290E1524FF3E3DA8CFD432BB64DE3A8040B5B88D1B5FC86A4EBC18CFC48FB4FF37F1E27727464F3C34E2153861AD08E972D1625FC1A7BD18D5539"), lit(Field::InputC, u"9174542668E8F14AB273C0945C3690C66E5DD09678B86F734C4350567ED0628354E598C6BF749A3DACC9FFFEDD9DB6866C50457CFC7AA2A4AD65C3168FF74210"),
          lit(Field::InputD, u"2"), lit(Field::InputE, u"416C696365"), lit(Field::InputF, u"018B98C44BEF9F8537FB7D071B2C928B3BC65BD3D69E1EEE213564905634FE"),
          lit(Field::InputG, u"426F62"), lit(Field::InputH, u"195D1B7256BA7E0E67C71202A25F8C94FF8241702C2F55D613AE1C6B98215172")},
         calcSm9KeyExchange, 0, {Field::InputF}},
    }});

    cats.push_back({u"welcome donate",
                    u"Korvex是业余时间做的小工具，免费使用\r\n"
                    u"如果它帮你省下了查资料和写测试代码的时间，欢迎捐助\r\n"
                    u"捐助全凭自愿，不捐助也可以一直使用全部功能\r\n"
                    u"捐助会用于维护和增加新的算法条目\r\n"
                    u"发现计算结果有误，比捐助更有帮助\r\n"
                    u"项目主页：https://korvex.example.org\r\n"
                    u"问题反馈：https://korvex.example.org/issues\r\n",
                    {}});

    cats.push_back({u"CRC与文件校验", u"", {
        {u"CRC模型计算", "crc-models",
         {u"按模型名计算CRC，113个模型取自CRC RevEng目录\r\n", u"InputA输入hex数据\r\n",
          u"InputB输入模型名或别名，不分大小写，如CRC-16/MODBUS、CRC-32C、X-25\r\n",
          u"InputB为空则计算全部模型，按宽度分组\r\n", u"InputC输入期望的CRC值（hex），相同的模型会标出\r\n",
          u"InputD输入1，生成C99查表函数，可以直接放进单片机代码\r\n"},
         {lit(Field::InputA, u"313233343536373839"), lit(Field::InputB, u"CRC-16/MODBUS"), lit(Field::InputC, u""),
          lit(Field::InputD, u"")},
         calcCrcModels},
        {u"CRC参数反推", "crc-search",
         {u"由样本反推CRC参数，用GF(2)多项式代数求解，不是穷举\r\n",
          u"InputA每行一个样本：消息hex 空格 CRC hex（CRC按线上的字节顺序）\r\n",
          u"InputB输入宽度（位），空则按CRC的字节数试每个可能的宽度\r\n",
          u"可选：InputC多项式，InputD初始值，InputE结果异或值，均为hex\r\n",
          u"InputF反射：in、out、both或none，空则都试\r\n", u"InputG CRC字节序：big或little，空则两种都试\r\n",
          u"最好给4个样本，其中两个等长，另两个长度不同\r\n"},
         {lit(Field::InputA, u"010300000001 840a\r\n1103006b0003 7687\r\n0103020064 b9af\r\n"
                             u"01100001000204000a0102 9230"),
          lit(Field::InputB, u""), lit(Field::InputC, u""), lit(Field::InputD, u""), lit(Field::InputE, u""),
          lit(Field::InputF, u""), lit(Field::InputG, u"")},
         calcCrcSearch},
        {u"文件校验", "file-checksum",
         {u"文件校验：一次读完文件，同时算出CRC-32、CRC-32C、MD5、SHA-1、SHA-256、SHA-512和SM3\r\n",
          u"InputA输入文件路径，也可以把文件拖到窗口上\r\n",
          u"InputB输入起始偏移，InputC输入长度，0x开头为hex，否则为十进制，不填则从头到尾\r\n",
          u"InputD可输入一个CRC模型名，如CRC-16/MODBUS，一起计算\r\n",
          u"大文件在后台计算，可以Cancel\r\n", u"举例：本程序自己\r\n"},
         {{Field::InputA, K::ExecutablePath, u""}, lit(Field::InputB, u""), lit(Field::InputC, u""),
          lit(Field::InputD, u"")},
         calcFileChecksum, 0, {}, fileChecksumWorkSize},
    }});
    return cats;
}

}  // namespace

const std::u16string_view kBannerLines[3] = {
    u"算法验证，最多10k字节，部分源码可移植到单片机\r\n",
    u"如果发现问题或好的建议可以联系\r\n",
    u"Korvex V1.05, 20220806, https://korvex.example.org/issues\r\n",
};

const std::vector<Category>& catalogue()
{
    static const std::vector<Category> cats = buildCatalogue();
    return cats;
}

const CatalogueItem* findCatalogueItem(std::u16string_view name)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (item.name == name)
                return &item;
    return nullptr;
}

const CatalogueItem* findCatalogueItemByAlias(std::string_view alias)
{
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            if (item.alias == alias)
                return &item;
    return nullptr;
}

std::u16string localTimeText()
{
    const std::tm local = platform::localTime(std::time(nullptr)).value_or(std::tm{});
    return formatAscii("%4d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

void startUp(Workbench& wb)
{
    for (std::u16string_view line : kBannerLines)
        wb.appendResult(line);
    for (const Category& cat : catalogue())
        wb.addMenuEntry(cat.name);
    fillItemList(wb, catalogue().front().name);
    wb.setMenuSelection(-1);
    wb.setItemSelection(-1);
}

void fillItemList(Workbench& wb, std::u16string_view category)
{
    for (const Category& cat : catalogue())
        if (cat.name == category)
            for (const CatalogueItem& item : cat.items)
                wb.addItemEntry(item.name);
}

void OnMenuSelChange(Workbench& wb)
{
    if (wb.menuSelection() < 0) {
        wb.appendResult(u"Err List index\r\n");
        return;
    }
    const std::u16string text = wb.menuEntries()[static_cast<std::size_t>(wb.menuSelection())];
    wb.clearItemList();
    for (const Category& cat : catalogue()) {
        if (cat.name != text)
            continue;
        if (!cat.intro.empty())
            wb.appendResult(cat.intro);
        fillItemList(wb, cat.name);
        return;
    }
}

void OnItemSelChange(Workbench& wb)
{
    if (wb.itemSelection() < 0) {
        wb.appendResult(u"Err List index\r\n");
        return;
    }
    const std::u16string text = wb.itemEntries()[static_cast<std::size_t>(wb.itemSelection())];
    applyGuidance(wb, text);
}

bool applyGuidance(Workbench& wb, std::u16string_view itemName)
{
    const CatalogueItem* item = findCatalogueItem(itemName);
    if (!item)
        return false;
    std::u16string joined;
    for (std::u16string_view line : item->lines)
        joined += line;
    for (const FieldWrite& w : item->writes) {
        switch (w.kind) {
        case K::Literal:
            wb.setField(w.field, w.text);
            break;
        case K::LocalTime:
            wb.setField(w.field, localTimeText());
            break;
        case K::ExecutablePath:
            wb.setField(w.field, platform::displayPath(platform::executablePath()));
            break;
        case K::CopyOf: {
            const std::u16string copy = wb.field(w.source);
            wb.setField(w.field, copy);
            break;
        }
        }
    }
    if (!joined.empty())
        wb.appendResult(joined);
    return true;
}

}  // namespace korvex
