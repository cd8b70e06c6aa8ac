// "CRC与文件校验": the CRC catalogue, the CRC parameter search and file checks.
#include "catalogue/rows.h"
#include "items/crc/crc_fields.h"
#include "items/crc/crc_items.h"
#include "items/filecheck/filecheck_fields.h"
#include "items/filecheck/filecheck_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off

Category crcAndFiles()
{
    return {
        .name = u"CRC与文件校验",
        .items = {
            {.name = u"CRC模型计算", .alias = "crc-models",
             .guidance = {u"按模型名计算CRC，113个模型取自CRC RevEng目录",
                          u"InputB输入模型名或别名，如CRC-16/MODBUS、CRC-32C、X-25",
                          u"InputB为空则计算全部模型，按宽度分组", u"InputC输入期望的CRC值（如0x4b37），相同的模型会标出",
                          u"InputD输入1，生成C99查表函数，可以直接放进单片机代码"},
             .examples = {put(Field::InputA, u"313233343536373839"), put(Field::InputB, u"CRC-16/MODBUS"),
                          put(Field::InputC, u""), put(Field::InputD, u"")},
             .run = calcCrcModels,
             .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, fields::kCrcModelOrAll),
                        in(Field::InputC, fields::kExpectedCrc), in(Field::InputD, fields::kCrcCodeSwitch)},
             .keywords = {u"modbus", u"crc-16/modbus", u"crc-32c", u"x-25", u"reveng", u"lookup table", u"c99",
                          u"firmware", u"查表", u"固件"}},
            {.name = u"CRC参数反推", .alias = "crc-search",
             .guidance = {u"由样本反推CRC参数，用GF(2)多项式代数求解，不是穷举",
                          u"InputA每行一个样本：消息hex 空格 CRC hex（CRC按线上的字节顺序）",
                          u"可选：InputC多项式，InputD初始值，InputE结果异或值，均为hex",
                          u"最好给4个样本，其中两个等长，另两个长度不同"},
             .examples = {put(Field::InputA, u"010300000001 840a\r\n1103006b0003 7687\r\n0103020064 b9af\r\n"
                                             u"01100001000204000a0102 9230"),
                          put(Field::InputB, u""), put(Field::InputC, u""), put(Field::InputD, u""),
                          put(Field::InputE, u""), put(Field::InputF, u""), put(Field::InputG, u"")},
             .run = calcCrcSearch,
             .fields = {in(Field::InputA, fields::kCrcSamples), in(Field::InputB, fields::kCrcWidth),
                        in(Field::InputC, fields::kSearchPolynomial), in(Field::InputD, fields::kSearchInit),
                        in(Field::InputE, fields::kSearchXorout), in(Field::InputF, fields::kSearchReflection),
                        in(Field::InputG, fields::kSearchByteOrder)},
             .keywords = {u"reverse", u"reveng", u"polynomial", u"unknown crc", u"多项式"}},
            {.name = u"文件校验", .alias = "file-checksum",
             .guidance = {u"文件校验：一次读完文件，同时算出CRC-32、CRC-32C、MD5、SHA-1、SHA-256、SHA-512、SM3、SHA3-256和BLAKE2b-512",
                          u"InputA输入文件路径，也可以把文件拖到窗口上",
                          u"InputD可输入一个CRC模型名，如CRC-16/MODBUS，一起计算", u"大文件在后台计算，可以Cancel",
                          u"举例：本程序自己"},
             .examples = {executablePath(Field::InputA), put(Field::InputB, u""), put(Field::InputC, u""),
                          put(Field::InputD, u"")},
             .run = calcFileChecksum,
             .fields = {in(Field::InputA, fields::kInputFile), in(Field::InputB, fields::kFileOffset),
                        in(Field::InputC, fields::kFileLength), in(Field::InputD, fields::kExtraCrcModel)},
             .keywords = {u"sha256", u"sha-256", u"sha1", u"sha-1", u"sha512", u"md5", u"crc32", u"crc-32c", u"sm3",
                          u"hash", u"firmware", u"文件哈希", u"固件", u"校验和"},
             .workSize = fileChecksumWorkSize},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
