// What a field of an item takes: its name in both languages, its option name
// for korvex-cli, its kind and its rule. One declaration per kind of thing
// (an AES key, a CRC polynomial, a firmware file), shared by every row that
// takes the same thing; the window's labels, hints and placeholders,
// korvex-cli's per-item help and named options and the manual page come from
// these declarations.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "workbench/workbench.h"

namespace korvex {

enum class FieldKind {
    Hex,         // bytes as hex, by the one hex rule
    SecretHex,   // the same, wiped after use (keys, random numbers)
    Text,        // text, used as typed (its encoding in the rule)
    TextOrHex,   // hex, base64, PEM or a file's path (key and data boxes)
    Number,      // decimal or 0x hex, within a range
    Choice,      // one of a few values
    Path,        // a file that is read
    OutputPath,  // a file that is written
    Key,         // a key in one of the forms key-convert reads
    Signature,   // a signature as raw bytes or DER
    Output,      // only written by the item (a table, a trace, a result)
};

// One value of a choice and what it means.
struct FieldChoice {
    std::u16string_view value;
    std::u16string_view zh;
    std::string_view en;
};

// What a hex field's byte count or a number field's value may be, for the
// field readers (workbench/field_readers.h) to enforce: one of `oneOf` when
// it lists any, else from `min` to `max`, and a multiple of `multipleOf`.
// A hex field is bounded by the field capacity whatever `max` says.
struct FieldLimits {
    std::vector<std::uint64_t> oneOf = {};
    std::uint64_t min = 0;
    std::uint64_t max = UINT64_MAX;
    std::uint64_t multipleOf = 1;
};

struct FieldDecl {
    std::u16string_view zh;   // short name: 数据, 密钥, 模式 ...
    std::string_view en;      // data, key, mode ...
    std::string_view option;  // korvex-cli's --option: lower case, digits, '-'
    FieldKind kind;
    // What it takes, one short phrase in each language ("16、24或32字节",
    // "16, 24 or 32 bytes"); shown as the tooltip, the placeholder and in
    // korvex-cli's help.
    std::u16string_view ruleZh = {};
    std::string_view ruleEn = {};
    std::vector<FieldChoice> choices = {};
    bool optional = false;               // may be left empty
    std::u16string_view whenEmpty = {};  // what an empty box means, if anything
    FieldLimits limits = {};
    // A number field whose values are hex by nature (CRC parameters): hex
    // digits with or without 0x, never decimal (text/number.h).
    bool hexNumber = false;
};

// A field of a row: which box, what it is, and whether the item reads it,
// writes it, or both.
struct FieldUse {
    enum class Mode { Read, Write, ReadWrite };
    Field field;
    const FieldDecl* decl;
    Mode mode = Mode::Read;

    bool read() const { return mode != Mode::Write; }
    bool written() const { return mode != Mode::Read; }
};

constexpr FieldUse in(Field f, const FieldDecl& decl)
{
    return {f, &decl, FieldUse::Mode::Read};
}
constexpr FieldUse out(Field f, const FieldDecl& decl)
{
    return {f, &decl, FieldUse::Mode::Write};
}
constexpr FieldUse inOut(Field f, const FieldDecl& decl)
{
    return {f, &decl, FieldUse::Mode::ReadWrite};
}

std::string_view fieldKindName(FieldKind kind);  // "hex", "secret hex", ...

}  // namespace korvex
