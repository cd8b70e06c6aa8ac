// What the checksum and frame rows' fields take, for their rows and their
// items alike. Numbers are read by the one number rule: "0x" and hex
// digits, or decimal digits.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a part at a time.
// clang-format off

inline const FieldDecl kExpectedChecksum{.zh = u"期望值", .en = "expected value", .option = "expected",
                                         .kind = FieldKind::Number, .ruleZh = u"0x开头为hex，否则十进制，空则不比较",
                                         .ruleEn = "hex with 0x or decimal, empty for none", .optional = true,
                                         .limits = {.max = 0xffffffffu}};
// Each line holds two hex values, so the kind is Text and the declaration itself carries no
// limits. The 64 lines stand only in the rule text here; calcChecksumSearch takes the parsed
// samples from readCrcSamples.
inline const FieldDecl kChecksumSamples{.zh = u"样本", .en = "samples", .option = "samples", .kind = FieldKind::Text,
                                        .ruleZh = u"每行一个：消息hex 空格 校验值hex（按线上字节顺序），最多64行",
                                        .ruleEn = "one per line: message hex, a space, check hex (as sent), at most 64 lines"};

// The frames: the stream or the payload, the framing, the check.
inline const FieldDecl kFrameStream{.zh = u"数据流", .en = "stream", .option = "stream", .kind = FieldKind::Hex,
                                    .ruleZh = u"收到的hex字节流", .ruleEn = "the received bytes as hex"};
// Takes the place of kFrameStream in InputA when calcFrameEncode calls readFrameRequest. It is
// optional because a frame may have no contents: the body is then just the check, or nothing when
// there is no check.
inline const FieldDecl kFramePayload{.zh = u"数据", .en = "payload", .option = "payload", .kind = FieldKind::Hex,
                                     .ruleZh = u"帧的内容，hex，可空", .ruleEn = "the frame's contents as hex, may be empty",
                                     .optional = true};
// The order of the choices is a contract: readFrameRequest uses the index of the chosen one to
// look up its kFramings array, so a choice added or moved here must be added or moved there too.
inline const FieldDecl kFraming{.zh = u"分帧", .en = "framing", .option = "framing", .kind = FieldKind::Choice,
                                .ruleZh = u"cobs、slip、hdlc或length（帧头+长度字段）",
                                .ruleEn = "cobs, slip, hdlc or length (start byte and length field)",
                                .choices = {{u"cobs", u"COBS，0x00结束", "COBS"},
                                            {u"slip", u"SLIP（RFC 1055）", "SLIP"},
                                            {u"hdlc", u"0x7E/0x7D字节填充（RFC 1662）", "0x7E/0x7D stuffing"},
                                            {u"length", u"帧头+长度字段", "start byte and length"}}};
// readFrameRequest compares the index, not the word: 0 is empty, 1 is le, 2 is be. Empty can give
// two orders in one frame, since a reflected CRC is then sent low byte first while the length
// field stays high byte first.
inline const FieldDecl kFrameByteOrder{.zh = u"字节序", .en = "byte order", .option = "byte-order",
                                       .kind = FieldKind::Choice,
                                       .ruleZh = u"le或be：校验值和长度字段的字节序，空则反射CRC的校验值为le，其他为be",
                                       .ruleEn = "le or be, of the check and the length field; empty: le for a reflected CRC's check, else be",
                                       .choices = {{u"", u"按校验的惯例", "as the check is usually sent"},
                                                   {u"le", u"低字节在前", "least significant byte first"},
                                                   {u"be", u"高字节在前", "most significant byte first"}},
                                       .optional = true, .whenEmpty = u"反射CRC的校验值为le，其他为be"};
// A Text field rather than a Choice, because the names come from the checksum table and the CRC
// catalogue. readCheck looks them up and also applies the defaults for an empty field.
inline const FieldDecl kFrameCheck{.zh = u"校验", .en = "check", .option = "check", .kind = FieldKind::Text,
                                   .ruleZh = u"CRC模型名、FCS-16、FCS-32或校验和名（如SUM-8、ADLER-32），空则不校验，hdlc为FCS-16",
                                   .ruleEn = "a CRC model, FCS-16, FCS-32 or a checksum (SUM-8, ADLER-32 ...); empty: none, FCS-16 for hdlc",
                                   .optional = true, .whenEmpty = u"不校验，hdlc为FCS-16"};
// Optional only as a declaration: readFrameRequest refuses an empty field when the framing is
// length. The limit of 255 is what lets that function narrow the number to one byte without loss.
inline const FieldDecl kFrameStart{.zh = u"帧头", .en = "start byte", .option = "start", .kind = FieldKind::Number,
                                   .ruleZh = u"length分帧的帧头字节0~255，其他分帧不用",
                                   .ruleEn = "the start byte of length framing, 0 to 255; not used by the others",
                                   .optional = true, .limits = {.max = 255}};
// The field counts the payload alone, so 5 payload bytes with a 2-byte check are sent with length
// 5 and 7 bytes after it. The size also caps the payload, at 255 or 65535 bytes.
inline const FieldDecl kFrameLengthBytes{.zh = u"长度字段", .en = "length bytes", .option = "length-bytes",
                                         .kind = FieldKind::Number,
                                         .ruleZh = u"长度字段的字节数1或2，只计数据不计校验，空则为1",
                                         .ruleEn = "bytes of the length field, 1 or 2, counting the payload only; empty: 1",
                                         .optional = true, .whenEmpty = u"1", .limits = {.oneOf = {1, 2}}};
// clang-format on

}  // namespace korvex::fields
