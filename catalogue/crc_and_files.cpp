// "CRC与文件校验": the CRC catalogue, the CRC parameter search and file checks.
#include "catalogue/rows.h"
#include "items/crc/crc_items.h"
#include "items/filecheck/filecheck_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off
namespace {

// The CRC catalogue's models: one by its name or an alias, or all of them.
const FieldDecl kCrcModelOrAll{.zh = u"模型", .en = "model", .option = "model", .kind = FieldKind::Text,
                               .ruleZh = u"CRC模型名或别名，不分大小写，空则计算全部模型",
                               .ruleEn = "a CRC model's name or alias, any case, empty for every model",
                               .optional = true, .whenEmpty = u"全部模型"};
const FieldDecl kExpectedCrc{.zh = u"期望值", .en = "expected CRC", .option = "expected", .kind = FieldKind::Number,
                             .ruleZh = u"hex，最多16位，空则不比较", .ruleEn = "hex, up to 16 digits, empty for none",
                             .optional = true};
const FieldDecl kCrcCodeSwitch{.zh = u"生成代码", .en = "C code", .option = "code", .kind = FieldKind::Choice,
                               .ruleZh = u"1生成C99查表函数，空则不生成",
                               .ruleEn = "1 writes a C99 table-driven function, empty does not",
                               .choices = {{u"", u"不生成", "no code"}, {u"1", u"生成C99查表函数", "C99 function"}},
                               .optional = true};

// The parameter search: every constraint may be left empty.
const FieldDecl kCrcSamples{.zh = u"样本", .en = "samples", .option = "samples", .kind = FieldKind::Text,
                            .ruleZh = u"每行一个：消息hex 空格 CRC hex（按线上字节顺序），最多64行",
                            .ruleEn = "one per line: message hex, a space, CRC hex (as sent), at most 64 lines"};
const FieldDecl kCrcWidth{.zh = u"宽度", .en = "width", .option = "width", .kind = FieldKind::Number,
                          .ruleZh = u"位数1~64，空则按CRC的字节数试每个宽度",
                          .ruleEn = "bits, 1 to 64, empty tries every width the CRC's bytes allow",
                          .optional = true};
const FieldDecl kSearchPolynomial{.zh = u"多项式", .en = "polynomial", .option = "polynomial",
                                  .kind = FieldKind::Number, .ruleZh = u"hex，最多16位，空则求解",
                                  .ruleEn = "hex, up to 16 digits, empty to solve for it", .optional = true};
const FieldDecl kSearchInit{.zh = u"初始值", .en = "initial value", .option = "init", .kind = FieldKind::Number,
                            .ruleZh = u"hex，最多16位，空则求解", .ruleEn = "hex, up to 16 digits, empty to solve for it",
                            .optional = true};
const FieldDecl kSearchXorout{.zh = u"结果异或值", .en = "final XOR", .option = "xorout", .kind = FieldKind::Number,
                              .ruleZh = u"hex，最多16位，空则求解", .ruleEn = "hex, up to 16 digits, empty to solve for it",
                              .optional = true};
const FieldDecl kSearchReflection{.zh = u"反射", .en = "reflection", .option = "reflect", .kind = FieldKind::Choice,
                                  .ruleZh = u"in、out、both或none，空则都试",
                                  .ruleEn = "in, out, both or none, empty tries all",
                                  .choices = {{u"in", u"输入反射", "input reflected"},
                                              {u"out", u"输出反射", "output reflected"},
                                              {u"both", u"输入输出都反射", "both reflected"},
                                              {u"none", u"都不反射", "neither reflected"}},
                                  .optional = true, .whenEmpty = u"都试"};
const FieldDecl kSearchByteOrder{.zh = u"字节序", .en = "CRC byte order", .option = "byte-order",
                                 .kind = FieldKind::Choice, .ruleZh = u"big或little，空则两种都试",
                                 .ruleEn = "big or little, empty tries both",
                                 .choices = {{u"big", u"高字节在前", "most significant byte first"},
                                             {u"little", u"低字节在前", "least significant byte first"}},
                                 .optional = true, .whenEmpty = u"两种都试"};

// The file check's region and extra model.
const FieldDecl kFileOffset{.zh = u"偏移", .en = "offset", .option = "offset", .kind = FieldKind::Number,
                            .ruleZh = u"起始偏移，0x开头为hex，否则十进制，空为0",
                            .ruleEn = "start offset, hex with 0x or decimal, empty for 0", .optional = true,
                            .whenEmpty = u"0"};
const FieldDecl kFileLength{.zh = u"长度", .en = "length", .option = "length", .kind = FieldKind::Number,
                            .ruleZh = u"字节数，0x开头为hex，否则十进制，空则到文件末尾",
                            .ruleEn = "bytes, hex with 0x or decimal, empty to the end of the file", .optional = true,
                            .whenEmpty = u"到文件末尾"};
const FieldDecl kExtraCrcModel{.zh = u"CRC模型", .en = "CRC model", .option = "crc-model", .kind = FieldKind::Text,
                               .ruleZh = u"一起计算的CRC模型名，如CRC-16/MODBUS，可空",
                               .ruleEn = "a CRC model to compute as well, such as CRC-16/MODBUS, may be empty",
                               .optional = true};

}  // namespace

Category crcAndFiles()
{
    return {
        .name = u"CRC与文件校验",
        .items = {
            {.name = u"CRC模型计算", .alias = "crc-models",
             .guidance = {u"按模型名计算CRC，113个模型取自CRC RevEng目录", u"InputA输入hex数据",
                          u"InputB输入模型名或别名，不分大小写，如CRC-16/MODBUS、CRC-32C、X-25",
                          u"InputB为空则计算全部模型，按宽度分组", u"InputC输入期望的CRC值（hex），相同的模型会标出",
                          u"InputD输入1，生成C99查表函数，可以直接放进单片机代码"},
             .examples = {put(Field::InputA, u"313233343536373839"), put(Field::InputB, u"CRC-16/MODBUS"),
                          put(Field::InputC, u""), put(Field::InputD, u"")},
             .run = calcCrcModels,
             .fields = {in(Field::InputA, fields::kHexData), in(Field::InputB, kCrcModelOrAll),
                        in(Field::InputC, kExpectedCrc), in(Field::InputD, kCrcCodeSwitch)},
             .keywords = {u"modbus", u"crc-16/modbus", u"crc-32c", u"x-25", u"reveng", u"lookup table", u"c99",
                          u"firmware", u"查表", u"固件"}},
            {.name = u"CRC参数反推", .alias = "crc-search",
             .guidance = {u"由样本反推CRC参数，用GF(2)多项式代数求解，不是穷举",
                          u"InputA每行一个样本：消息hex 空格 CRC hex（CRC按线上的字节顺序）",
                          u"InputB输入宽度（位），空则按CRC的字节数试每个可能的宽度",
                          u"可选：InputC多项式，InputD初始值，InputE结果异或值，均为hex",
                          u"InputF反射：in、out、both或none，空则都试", u"InputG CRC字节序：big或little，空则两种都试",
                          u"最好给4个样本，其中两个等长，另两个长度不同"},
             .examples = {put(Field::InputA, u"010300000001 840a\r\n1103006b0003 7687\r\n0103020064 b9af\r\n"
                                             u"01100001000204000a0102 9230"),
                          put(Field::InputB, u""), put(Field::InputC, u""), put(Field::InputD, u""),
                          put(Field::InputE, u""), put(Field::InputF, u""), put(Field::InputG, u"")},
             .run = calcCrcSearch,
             .fields = {in(Field::InputA, kCrcSamples), in(Field::InputB, kCrcWidth),
                        in(Field::InputC, kSearchPolynomial), in(Field::InputD, kSearchInit),
                        in(Field::InputE, kSearchXorout), in(Field::InputF, kSearchReflection),
                        in(Field::InputG, kSearchByteOrder)},
             .keywords = {u"reverse", u"reveng", u"polynomial", u"unknown crc", u"多项式"}},
            {.name = u"文件校验", .alias = "file-checksum",
             .guidance = {u"文件校验：一次读完文件，同时算出CRC-32、CRC-32C、MD5、SHA-1、SHA-256、SHA-512、SM3、SHA3-256和BLAKE2b-512",
                          u"InputA输入文件路径，也可以把文件拖到窗口上",
                          u"InputB输入起始偏移，InputC输入长度，0x开头为hex，否则为十进制，不填则从头到尾",
                          u"InputD可输入一个CRC模型名，如CRC-16/MODBUS，一起计算", u"大文件在后台计算，可以Cancel",
                          u"举例：本程序自己"},
             .examples = {executablePath(Field::InputA), put(Field::InputB, u""), put(Field::InputC, u""),
                          put(Field::InputD, u"")},
             .run = calcFileChecksum,
             .fields = {in(Field::InputA, fields::kInputFile), in(Field::InputB, kFileOffset),
                        in(Field::InputC, kFileLength), in(Field::InputD, kExtraCrcModel)},
             .keywords = {u"sha256", u"sha-256", u"sha1", u"sha-1", u"sha512", u"md5", u"crc32", u"crc-32c", u"sm3",
                          u"hash", u"firmware", u"文件哈希", u"固件", u"校验和"},
             .workSize = fileChecksumWorkSize},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
