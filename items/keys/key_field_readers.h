// The readers of the key items' own kinds of field, beside the typed ones
// of workbench/field_readers.h and refusing with the same line:
//
//     InputB 私钥 private key: a key as hex, PEM, DER or a file's path, got nothing
//
// A key, signature or DER box takes hex, base64, PEM or the path of a file
// holding DER or PEM (algo/keys/der_input.h); a choice a row lets be empty
// takes the declaration's whenEmpty choice.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "workbench/field_readers.h"

namespace korvex {

// What a box of the decl's kind takes, in the words of a refusal: "a key as
// hex, PEM, DER or a file's path" (Key), "a signature as hex, base64 or a
// file's path" (Signature), "hex, base64, PEM or a file's path".
std::u16string_view derFormsText(const FieldDecl& decl);

// Where a file named in the box cannot be read, its line: "InputB: file is
// empty: ..." with the box's name in front, or without it.
enum class FileLine { Named, Bare };

// The DER of a key, signature or DER box. Empty, not one of the forms, or
// PEM that does not parse: the standard line (`takes` replaces
// derFormsText). A named file that cannot be read: the file's own line.
// False after the line.
bool readDerField(FieldReader& r, Workbench& wb, Field f, const FieldDecl& decl, keys::DerInput& input,
                  FileLine fileLine = FileLine::Named, std::u16string_view takes = {});

// A key from a key box's DER or PEM: the standard line for a box of the
// wrong form (readDerField), one line for an encrypted key or a PEM label
// that is no key, and `prefix` + the codec's reason for a key it refuses
// ("key: EC curve ... not supported"). `form` is the form it was read as.
// False after the line.
bool readKeyOfDerField(FieldReader& r, Workbench& wb, Field f, const FieldDecl& decl, keys::Key& key,
                       keys::KeyForm& form, std::u16string_view prefix);

// Another way of writing a choice ("p256", "pss", "sha384"): the index of
// the choice it names, if any.
using ChoiceAlias = std::optional<std::size_t> (*)(std::u16string_view typed);

// The choice `typed` names: the declaration's whenEmpty (the value or the
// Chinese name of one of its choices) when it is blank and the row lets it
// be, a value as listed (blanks around it ignored), or what `alias` makes
// of it. Nothing for anything else.
std::optional<std::size_t> matchChoice(const FieldDecl& decl, std::u16string_view typed, ChoiceAlias alias = nullptr);

// matchChoice over the box, and FieldReader::choice's refusal where it
// names no choice.
std::optional<std::size_t> readChoice(FieldReader& r, const Workbench& wb, Field f, const FieldDecl& decl,
                                      ChoiceAlias alias = nullptr);

// The outcome after a reader above returned false: the reader's refusal,
// or the refusal line the item appended (noted in the workbench).
inline Outcome readerOutcome(const FieldReader& r, const Workbench& wb)
{
    return r.refused() ? r.refusal() : Outcome::refused(wb.refusal());
}

}  // namespace korvex
