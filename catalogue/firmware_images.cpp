// "固件镜像": firmware images in Intel HEX, S-record, TI-TXT, ELF and binary:
// what is in them, conversion, checksums stamped or verified, comparison and
// merging.
#include "catalogue/rows.h"
#include "items/image/image_fields.h"
#include "items/image/image_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
using namespace korvex::fields;

// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off
Category firmwareImages()
{
    // Each row gives an example for every input it declares, empty ones included, so a field added
    // to one list needs its partner in the other. Slots have no fixed meaning across rows: InputG
    // is kRecordBytes when converting, kChecksumOptions for checksums and kLastWins when merging,
    // so a copied row must be paired afresh. Adjacent literals without a comma join into one
    // guidance line; a comma there would split it in two. Example values must agree with the
    // guidance: in the split row 0x0+0x400 keeps 1024 bytes, and parts of 0x100 (256) give four
    // files, numbered 0 to 3.
    return {
        .name = u"固件镜像",
        .items = {
            {.name = u"镜像信息", .alias = "image-info",
             .guidance = {u"镜像信息：读Intel HEX、S-record、TI-TXT、ELF或bin文件，列出各段、空隙、入口地址和每段的CRC-32",
                          u"InputA输入文件路径，bin文件写成 路径@0x08000000",
                          u"文件有错误时逐条列出行号和原因，有错误的镜像不会被转换、写入或合并",
                          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one guidance line, split to fit
                          u"MCUboot镜像和ESP-IDF应用镜像按内容识别（.bin也一样），在内存映射之前列出头部、TLV或各段，"
                          u"重新计算其中的哈希和校验值，逐项写出match或mismatch",
                          u"大文件在后台读取，可以Cancel", u"举例：本程序自己（ELF）"},
             .examples = {executableImage(Field::InputA), put(Field::InputB, u""), put(Field::InputC, u"")},
             .run = calcImageInfo,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kInputFormat), in(Field::InputC, kBinaryBase)},
             .keywords = {u"intel hex", u"s-record", u"srec", u"ti-txt", u"elf", u"firmware", u"memory map",
                          u"segments", u"sections", u"entry point", u"固件", u"内存映射", u"段", u"mcuboot", u"tlv",
                          u"esp-idf", u"esp32", u"bootloader"},
             .workSize = imageInfoWorkSize},
            {.name = u"镜像转换", .alias = "image-convert",
             .guidance = {u"镜像转换：hex、srec、titxt、elf、bin互相转换，也可以输出C数组",
                          u"InputA输入文件路径，InputB输出文件路径（先写临时文件，同步后改名）",
                          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one guidance line, split to fit
                          u"InputC输出格式hex、srec、titxt、bin或c，空则按输出文件的扩展名，与扩展名不符时拒绝；"
                          u"加lf则行尾为LF（默认CR LF）；titxt地址超过0xFFFFF时写titxt wide",
                          u"InputD保留的地址范围，如0x08000000-0x0803FFFF或0x08000000+0x40000，可以有多个，用逗号隔开，空则全部",
                          u"InputE空隙填充字节，如0xFF；后面可跟要填充的范围，如0xFF 0x08000000-0x0800FFFF，"
                          u"多组用分号隔开；bin输出总是填充，默认0xFF",
                          u"举例：本程序自己的前1KB转为Intel HEX，写到当前目录的korvex_example.hex"},
             .examples = {executableImage(Field::InputA), put(Field::InputB, u"korvex_example.hex"),
                          put(Field::InputC, u"hex"), put(Field::InputD, u"0x0+0x400"), put(Field::InputE, u""),
                          put(Field::InputF, u""), put(Field::InputG, u""), put(Field::InputH, u"")},
             .run = calcImageConvert,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kImageOutput), in(Field::InputC, kOutputFormat),
                        in(Field::InputD, kKeepRanges), in(Field::InputE, kFills), in(Field::InputF, kOffset),
                        in(Field::InputG, kRecordBytes), in(Field::InputH, kInputFormat)},
             .keywords = {u"intel hex", u"s-record", u"srec", u"ti-txt", u"elf", u"bin", u"c array", u"crop", u"fill",
                          u"firmware", u"固件", u"格式转换"}, .workSize = imageConvertWorkSize},
            {.name = u"镜像校验写入", .alias = "image-checksum",
             .guidance = {u"镜像校验写入：在地址范围上计算校验值，空隙按填充字节算；可把值写到指定地址另存，或校验已存的值",
                          u"InputA输入文件路径，InputB输出文件路径（写入时需要）",
                          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one guidance line, split to fit
                          u"InputC校验算法：CRC模型名如CRC-32、CRC-16/MODBUS；或width=32 poly=0x04c11db7 "
                          u"init=0xffffffff refin=true refout=true xorout=0xffffffff；或sum8、sum16、sum32，"
                          u"加-neg为补码；或sha256、sm3",
                          u"InputG选项：le或be为字节序，默认le；verify校验已存的值，不符为mismatch；"
                          u"word按32位小端字读入，同单片机的CRC单元",
                          u"InputH输出格式，空则按输出文件的扩展名，扩展名不能说明时同输入；加lf则行尾为LF；"
                          u"写出时范围内的空隙也按填充字节写出",
                          u"举例：本程序自己的CRC-32"},
             .examples = {executableImage(Field::InputA), put(Field::InputB, u""), put(Field::InputC, u"CRC-32"),
                          put(Field::InputD, u""), put(Field::InputE, u"0xFF"), put(Field::InputF, u""),
                          put(Field::InputG, u"le"), put(Field::InputH, u"")},
             .run = calcImageChecksum,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kImageOutputOptional),
                        in(Field::InputC, kChecksumMethod), in(Field::InputD, kRange), in(Field::InputE, kFillByte),
                        in(Field::InputF, kValueAddress), in(Field::InputG, kChecksumOptions),
                        in(Field::InputH, kOutputFormat)},
             .keywords = {u"crc", u"stamp", u"bootloader", u"firmware", u"固件", u"校验和"},
             .workSize = imageConvertWorkSize},
            {.name = u"镜像比较", .alias = "image-diff",
             .guidance = {u"镜像比较：两个镜像逐字节比较，格式可以不同，列出不同的地址范围和只在一边的范围",
                          u"InputA、InputB输入两个文件路径，bin文件写成 路径@地址",
                          u"相同时korvex-cli的退出码为0，不同时为1，文件读不了或有错误时为2，同cmp",
                          u"举例：本程序和它自己"},
             .examples = {executableImage(Field::InputA), executableImage(Field::InputB), put(Field::InputC, u""),
                          put(Field::InputD, u"")},
             .run = calcImageDiff,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kImageFileB), in(Field::InputC, kRange),
                        in(Field::InputD, kDiffFill)},
             .keywords = {u"compare", u"intel hex", u"elf", u"firmware", u"固件"}, .workSize = imageDiffWorkSize},
            {.name = u"镜像合并", .alias = "image-merge",
             .guidance = {u"镜像合并：多个镜像合并为一个，如bootloader和应用程序",
                          u"InputA～InputD输入文件路径，bin文件写成 路径@地址，如app.bin@0x08004000",
                          u"InputD可以每行一个路径，输入个数不限",
                          u"InputE输出文件路径，InputF输出格式，空则按扩展名；加lf则行尾为LF",
                          u"地址重叠且内容不同时拒绝并给出两个来源，内容相同时照常合并并注明；InputG输入last则后面的覆盖前面的",
                          u"举例：本程序自己写为当前目录的korvex_merged.hex"},
             .examples = {executableImage(Field::InputA), put(Field::InputB, u""), put(Field::InputC, u""),
                          put(Field::InputD, u""), put(Field::InputE, u"korvex_merged.hex"), put(Field::InputF, u""),
                          put(Field::InputG, u"")},
             .run = calcImageMerge,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kMergeInput), in(Field::InputC, kMergeInput3),
                        in(Field::InputD, kMergeInputs), in(Field::InputE, kImageOutput), in(Field::InputF, kOutputFormat),
                        in(Field::InputG, kLastWins)},
             .keywords = {u"combine", u"bootloader", u"intel hex", u"firmware", u"固件"},
             .workSize = imageMergeWorkSize},
            {.name = u"镜像字节交换", .alias = "image-byte-swap",
             .guidance = {u"镜像字节交换：每个16、32或64位字内的字节倒序，地址不变，同srec_cat的-byte-swap",
                          u"InputA输入文件路径，bin文件写成 路径@地址；InputB输出文件路径",
                          u"InputC输出格式hex、srec、titxt、bin或c，空则按输出文件的扩展名",
                          u"InputE空隙填充字节，如0xFF；后面可跟要填充的范围，多组用分号隔开；bin输出总是填充，默认0xFF",
                          u"举例：本程序自己的前1KB按32位字交换，写到当前目录的korvex_swapped.hex"},
             .examples = {executableImage(Field::InputA), put(Field::InputB, u"korvex_swapped.hex"),
                          put(Field::InputC, u"hex"), put(Field::InputD, u"0x0+0x400"), put(Field::InputE, u""),
                          put(Field::InputF, u"4")},
             .run = calcImageByteSwap,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kImageOutput), in(Field::InputC, kOutputFormat),
                        in(Field::InputD, kKeepRanges), in(Field::InputE, kFills), in(Field::InputF, kWordSize)},
             .keywords = {u"byte swap", u"endian", u"big-endian", u"firmware", u"固件", u"字节序"},
             .workSize = imageConvertWorkSize},
            {.name = u"镜像拆分", .alias = "image-split",
             .guidance = {u"镜像拆分：按固定大小把镜像分成多个文件，如每个flash bank一个文件",
                          u"InputA输入文件路径，bin文件写成 路径@地址",
                          u"InputB输出文件名，其中的%d换成部分的序号0、1、2……，如bank_%d.bin",
                          u"InputC输出格式hex、srec、titxt、bin或c，空则按输出文件的扩展名",
                          u"InputD保留的地址范围，可以有多个，用逗号隔开，空则全部；从它的起始地址（空则从最低地址）开始分",
                          u"InputE空隙填充字节，如0xFF；bin输出总是填充，默认0xFF；InputF每部分的字节数，如0x10000",
                          u"没有数据的部分不写文件，序号照算",
                          u"举例：本程序自己的前1KB按256字节分成4个hex文件，写到当前目录的korvex_bank_0.hex～korvex_bank_3.hex"},
             .examples = {executableImage(Field::InputA), put(Field::InputB, u"korvex_bank_%d.hex"),
                          put(Field::InputC, u"hex"), put(Field::InputD, u"0x0+0x400"), put(Field::InputE, u""),
                          put(Field::InputF, u"0x100")},
             .run = calcImageSplit,
             .fields = {in(Field::InputA, kImageFile), in(Field::InputB, kSplitOutput), in(Field::InputC, kOutputFormat),
                        in(Field::InputD, kKeepRanges), in(Field::InputE, kFills), in(Field::InputF, kPartSize)},
             .keywords = {u"bank", u"flash bank", u"firmware", u"固件", u"分块"}, .workSize = imageConvertWorkSize},
        },
    };
}
// clang-format on

}  // namespace korvex::rows
