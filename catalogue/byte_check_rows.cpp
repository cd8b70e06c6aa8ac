// The checksum and frame rows of "数值与字节": checksums, checksum-search,
// frames, frame-encode.
#include "catalogue/rows.h"
#include "items/checksum/checksum_fields.h"
#include "items/checksum/checksum_items.h"
#include "workbench/fields.h"

namespace korvex::rows {
// clang-format off

namespace {

// RFC 1071 4.1's worked example: its checksum is 0x220d.
constexpr std::u16string_view kRfc1071Example = u"0001f203f4f5f6f7";
// Modbus ASCII requests with their LRC.
constexpr std::u16string_view kLrcSamples = u"010300000001 fb\r\n1103006b0003 7e\r\n0103020064 96";
// Three HDLC frames: one with an escaped 0x7e and 0x7d, the last with a wrong FCS-16.
constexpr std::u16string_view kHdlcStream = u"7eff03c02101029d4f7e017d5e7d5d0208137e0a0b0c00007e";

}  // namespace

// Builds the rows anew on each call and returns them by value. In a row, alias is the key the item
// is looked up by, examples are field writes made before a run, run is the operation, and fields
// describes the inputs. Every field a row declares also has an example value, so loading the
// example overwrites all of them; keep the two lists in step when adding an input. The designated
// initializers must follow the member order of CatalogueItem. The frames and frame-encode rows
// share their framing and check fields and their keywords, so change them together.
std::vector<CatalogueItem> byteCheckRows()
{
    // The examples can be checked by hand. For checksums, 0001 + f203 + f4f5 + f6f7 = 2ddf0, the
    // carry folds to ddf2, and its complement is 220d, the value put in InputD. For
    // checksum-search, the first sample's bytes add up to 05, whose negative is fb; its samples
    // are six, six and five bytes long, as the guidance asks for differing lengths. For frames,
    // 7d5e and 7d5d in the second frame stand for 7e and 7d (each XOR 20). The frame-encode
    // payload holds both special bytes, so ff037e7d01 becomes ff037d5e7d5d01 before its check
    // value follows.
    return {
        {.name = u"校验和", .alias = "checksums",
         .guidance = {u"一次算出常见的非CRC校验和：8/16/32位累加和及其补码和反码，16/32位字累加和（大端、小端）",
                      u"Internet校验和（RFC 1071）、Fletcher-16、Fletcher-32、Adler-32、LRC（Modbus ASCII）、异或（BCC）",
                      u"InputD输入期望的校验值（如0x220d），相同的行会标出；InputE输入1列出每个校验和的定义和中间的和"},
         .examples = {put(Field::InputA, kRfc1071Example), put(Field::InputD, u"0x220d"), put(Field::InputE, u"")},
         .run = calcChecksums,
         .fields = {in(Field::InputA, fields::kHexData), in(Field::InputD, fields::kExpectedChecksum),
                    in(Field::InputE, fields::kTraceSwitch)},
         .keywords = {u"fletcher", u"adler", u"adler-32", u"internet checksum", u"rfc 1071",
                      u"lrc", u"modbus ascii", u"xor", u"bcc", u"累加和", u"异或", u"补码"}},
        {.name = u"校验和反推", .alias = "checksum-search",
         .guidance = {u"由样本找出校验方法：累加和（字节或字，宽度、字节序、初始值、补码）、异或、Fletcher、Adler，以及CRC",
                      u"InputA每行一个样本：消息hex 空格 校验值hex（按线上的字节顺序），与CRC参数反推相同",
                      u"每个符合的方法都附C函数；样本越多越可靠，最好长度各不相同"},
         .examples = {put(Field::InputA, kLrcSamples)},
         .run = calcChecksumSearch,
         .fields = {in(Field::InputA, fields::kChecksumSamples)},
         .keywords = {u"reverse", u"unknown checksum", u"fletcher", u"adler", u"lrc", u"crc", u"c99", u"累加和"}},
        {.name = u"帧解析", .alias = "frames",
         .guidance = {u"把收到的数据流按分帧方式拆成帧，去掉转义，列出每帧的位置、长度、内容和校验结果",
                      u"InputB分帧：cobs、slip、hdlc（0x7E/0x7D）或length（InputE帧头 + InputF长度字段 + 数据 + 校验）",
                      u"InputD校验：CRC模型名、FCS-16、FCS-32或校验和名（如SUM-8），校验值在帧尾",
                      u"损坏的帧也列出，并说明原因；InputG输入1列出每帧收到的原始字节"},
         .examples = {put(Field::InputA, kHdlcStream), put(Field::InputB, u"hdlc"), put(Field::InputC, u""),
                      put(Field::InputD, u"FCS-16"), put(Field::InputE, u""), put(Field::InputF, u""),
                      put(Field::InputG, u"")},
         .run = calcFrames,
         .fields = {in(Field::InputA, fields::kFrameStream), in(Field::InputB, fields::kFraming),
                    in(Field::InputC, fields::kFrameByteOrder), in(Field::InputD, fields::kFrameCheck),
                    in(Field::InputE, fields::kFrameStart), in(Field::InputF, fields::kFrameLengthBytes),
                    in(Field::InputG, fields::kTraceSwitch)},
         .keywords = {u"framing", u"cobs", u"slip", u"rfc 1055", u"hdlc", u"ppp", u"fcs", u"byte stuffing",
                      u"uart", u"serial", u"分帧", u"串口", u"转义"}},
        {.name = u"帧封装", .alias = "frame-encode",
         .guidance = {u"把数据加上校验值，转义后封装成一帧，分帧方式和校验与帧解析相同",
                      u"hdlc只转义0x7E和0x7D；slip前后都加0xC0；cobs以0x00结束；InputG输入1列出转义前的字节"},
         .examples = {put(Field::InputA, u"ff037e7d01"), put(Field::InputB, u"hdlc"), put(Field::InputC, u""),
                      put(Field::InputD, u"FCS-16"), put(Field::InputE, u""), put(Field::InputF, u""),
                      put(Field::InputG, u"")},
         .run = calcFrameEncode,
         .fields = {in(Field::InputA, fields::kFramePayload), in(Field::InputB, fields::kFraming),
                    in(Field::InputC, fields::kFrameByteOrder), in(Field::InputD, fields::kFrameCheck),
                    in(Field::InputE, fields::kFrameStart), in(Field::InputF, fields::kFrameLengthBytes),
                    in(Field::InputG, fields::kTraceSwitch)},
         .keywords = {u"framing", u"cobs", u"slip", u"rfc 1055", u"hdlc", u"ppp", u"fcs", u"byte stuffing",
                      u"uart", u"serial", u"分帧", u"串口", u"转义"}},
    };
}
// clang-format on

}  // namespace korvex::rows
