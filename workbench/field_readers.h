// The field readers: one typed reader per kind of field, each holding the
// field to its declaration (workbench/field_decl.h) and refusing with one
// standard line that names the box, what it takes and what it got:
//
//     InputB 密钥 key: 16, 24 or 32 bytes, got 15
//     InputD IV IV: hex, got 'g' (character 3)
//     InputC 方向 direction: 1 (encrypt) or 2 (decrypt), got '3'
//
// An item reads its fields into a request, stops at the first refusal, and
// returns the reader's outcome, which carries that line as its reason:
//
//     FieldReader r(wb);
//     Request q;
//     if (!r.hex(Field::InputA, fields::kAeadData, q.data) || !r.secretHex(Field::InputB, fields::kAesKey, q.key))
//         return r.refusal();
//
// The line goes to Result with its "\r\n" before the reader returns, so an
// item that goes on shows it where it always did. Rules other than the
// declaration's (a key length that depends on the mode) are refused
// through refuse(), with the same line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"
#include "workbench/field_decl.h"
#include "workbench/workbench.h"

namespace korvex {

class FieldReader {
public:
    explicit FieldReader(Workbench& wb) : wb_(wb) {}

    // Hex bytes by the one hex rule, their count within the declaration's
    // limits (and the field capacity); an empty optional field gives no
    // bytes. False after the refusal line.
    bool hex(Field f, const FieldDecl& decl, std::vector<std::uint8_t>& out);
    // The same into a wiping buffer (keys, random numbers).
    bool secretHex(Field f, const FieldDecl& decl, platform::SecretBytes& out);
    // A number by the one number rule (decimal or 0x), within the limits;
    // an empty optional field gives the declaration's whenEmpty value (or 0).
    std::optional<std::uint64_t> number(Field f, const FieldDecl& decl);
    // One of the declaration's choices, exactly as listed (an empty optional
    // box as the choice its whenEmpty names, if it names one): its index.
    std::optional<std::size_t> choice(Field f, const FieldDecl& decl);
    // Text as typed; an empty required field is refused.
    std::optional<std::u16string> text(Field f, const FieldDecl& decl);
    // A path to read or to write: required, as typed.
    std::optional<std::u16string> path(Field f, const FieldDecl& decl);

    // A refusal of the field by a rule of the item's own: `takes` is what
    // it takes, `got` what it got. Returns the failed outcome.
    Outcome refuse(Field f, const FieldDecl& decl, std::u16string_view takes, std::u16string_view got);

    // Whether a read refused, and the outcome that says why.
    bool refused() const { return !reason_.empty(); }
    Outcome refusal() const { return Outcome::refused(reason_); }

private:
    bool readHex(Field f, const FieldDecl& decl, std::uint8_t* out, std::size_t& count);

    Workbench& wb_;
    std::u16string reason_;
};

// What a declaration's limits take, in the words of a refusal: "16, 24 or
// 32 bytes", "7 to 13 bytes", "a multiple of 16 bytes", "4 to 16". `unit`
// is "byte" for hex fields and empty for numbers.
std::u16string limitsText(const FieldLimits& limits, std::string_view unit);

// What was typed, as a refusal quotes it after "got": at most 24
// characters, on one line, in single quotes ("'CRC-99'").
std::u16string quotedTyped(std::u16string_view typed);
// The same, or "nothing" for a blank box: for rules of an item's own over
// text (a name that is not in a list).
std::u16string typedAsGot(std::u16string_view typed);

// "InputB 密钥 key": the box and the field's names, as refusals and
// korvex-cli's help begin.
std::u16string fieldTitle(Field f, const FieldDecl& decl);

// What was typed, as a refusal quotes it ("'g1 6'"): trimmed, at most 24
// characters, on one line.
std::u16string quotedTyped(std::u16string_view typed);

}  // namespace korvex
