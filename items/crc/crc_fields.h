// What the CRC catalogue and CRC search rows' fields take, for their rows
// and their items alike. CRC values and parameters are hex by nature: hex
// digits with or without 0x ("8005" is 0x8005), as CRC tables print them.
#pragma once

#include "workbench/field_decl.h"

namespace korvex::fields {
// The declarations are laid out by hand, a part at a time.
// clang-format off

// The CRC catalogue's models: one by its name or an alias, or all of them.
inline const FieldDecl kCrcModelOrAll{.zh = u"模型", .en = "model", .option = "model", .kind = FieldKind::Text,
                                      .ruleZh = u"CRC模型名或别名，不分大小写，空则计算全部模型",
                                      .ruleEn = "a CRC model's name or alias, any case, empty for every model",
                                      .optional = true, .whenEmpty = u"全部模型"};
// Read by calcCrcModels through readOptionalNumber, which turns a blank field into "no
// comparison", so a typed 0 still compares against zero. No limits are declared: a value wider
// than a model is accepted and compared as it stands.
inline const FieldDecl kExpectedCrc{.zh = u"期望值", .en = "expected CRC", .option = "expected",
                                    .kind = FieldKind::Number, .ruleZh = u"hex（可带0x），空则不比较",
                                    .ruleEn = "hex, 0x optional, empty for none", .optional = true, .hexNumber = true};
// The order of the choices is part of the contract: r.choice gives a position, and calcCrcModels
// asks for code when that position is 1. A new choice has to go after the existing two.
inline const FieldDecl kCrcCodeSwitch{.zh = u"生成代码", .en = "C code", .option = "code", .kind = FieldKind::Choice,
                                      .ruleZh = u"1生成C99查表函数，空则不生成",
                                      .ruleEn = "1 writes a C99 table-driven function, empty does not",
                                      .choices = {{u"", u"不生成", "no code"}, {u"1", u"生成C99查表函数", "C99 function"}},
                                      .optional = true};

// The parameter search: every constraint may be left empty.
inline const FieldDecl kCrcSamples{.zh = u"样本", .en = "samples", .option = "samples", .kind = FieldKind::Text,
                                   .ruleZh = u"每行一个：消息hex 空格 CRC hex（按线上字节顺序），最多64行",
                                   .ruleEn = "one per line: message hex, a space, CRC hex (as sent), at most 64 lines"};
// Unlike the CRC values around it, this is not marked hexNumber. readSearchInput relies on the
// limits when it casts the value to int, and then applies a further lower bound taken from the
// samples: a two-byte CRC refuses widths up to 8.
inline const FieldDecl kCrcWidth{.zh = u"宽度", .en = "width", .option = "width", .kind = FieldKind::Number,
                                 .ruleZh = u"位数1~64，空则按CRC的字节数试每个宽度",
                                 .ruleEn = "bits, 1 to 64, empty tries every width the CRC's bytes allow",
                                 .optional = true, .limits = {.min = 1, .max = 64}};
// Empty and 0 differ: a blank field leaves the constraint unset and the search solves for the
// polynomial, while a typed 0 is passed on as a fixed value.
inline const FieldDecl kSearchPolynomial{.zh = u"多项式", .en = "polynomial", .option = "polynomial",
                                         .kind = FieldKind::Number, .ruleZh = u"hex（可带0x），空则求解",
                                         .ruleEn = "hex, 0x optional, empty to solve for it", .optional = true, .hexNumber = true};
// A typed value fixes the start register for the search. Left blank, init is solved together with
// xorout, and the report then says how many bits of the pair the samples leave undecided.
inline const FieldDecl kSearchInit{.zh = u"初始值", .en = "initial value", .option = "init", .kind = FieldKind::Number,
                                   .ruleZh = u"hex（可带0x），空则求解",
                                   .ruleEn = "hex, 0x optional, empty to solve for it", .optional = true, .hexNumber = true};
// Same rule as the initial value: blank means unknown, and 0 means the CRC is known to have no
// final XOR.
inline const FieldDecl kSearchXorout{.zh = u"结果异或值", .en = "final XOR", .option = "xorout",
                                     .kind = FieldKind::Number, .ruleZh = u"hex（可带0x），空则求解",
                                     .ruleEn = "hex, 0x optional, empty to solve for it", .optional = true, .hexNumber = true};
// readSearchInput uses the chosen position as an index into its kReflections table, so these five
// entries and that table must keep the same order: "both" is position 3 and selects
// Reflection::Both.
inline const FieldDecl kSearchReflection{.zh = u"反射", .en = "reflection", .option = "reflect",
                                         .kind = FieldKind::Choice, .ruleZh = u"in、out、both或none，空则都试",
                                         .ruleEn = "in, out, both or none, empty tries all",
                                         .choices = {{u"", u"都试", "try all"},
                                                     {u"in", u"输入反射", "input reflected"},
                                                     {u"out", u"输出反射", "output reflected"},
                                                     {u"both", u"输入输出都反射", "both reflected"},
                                                     {u"none", u"都不反射", "neither reflected"}},
                                         .optional = true, .whenEmpty = u"都试"};
// readSearchInput tests the positions by number, 1 for big and 2 for little; position 0 leaves the
// order unset so both are tried. With a one-byte CRC either typed order becomes Single.
inline const FieldDecl kSearchByteOrder{.zh = u"字节序", .en = "CRC byte order", .option = "byte-order",
                                        .kind = FieldKind::Choice, .ruleZh = u"big或little，空则两种都试",
                                        .ruleEn = "big or little, empty tries both",
                                        .choices = {{u"", u"两种都试", "try both"},
                                                    {u"big", u"高字节在前", "most significant byte first"},
                                                    {u"little", u"低字节在前", "least significant byte first"}},
                                        .optional = true, .whenEmpty = u"两种都试"};
// clang-format on

}  // namespace korvex::fields
