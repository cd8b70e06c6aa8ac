/*
 * Maps a FieldKind to a fixed English phrase; the switch has no default, so compilers that check
 * enum switches can point out an unhandled kind.
 */
#include "workbench/field_decl.h"

namespace korvex {

std::string_view fieldKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Hex:
        return "hex";
    case FieldKind::SecretHex:
        return "secret hex";
    case FieldKind::Text:
        return "text";
    case FieldKind::TextOrHex:
        return "text or hex";
    case FieldKind::Number:
        return "number";
    case FieldKind::Choice:
        return "choice";
    case FieldKind::Path:
        return "file";
    case FieldKind::OutputPath:
        return "output file";
    case FieldKind::Key:
        return "key";
    case FieldKind::Signature:
        return "signature";
    case FieldKind::Output:
        return "output";
    }
    // Reached only when kind equals none of the enumerators, such as a cast integer.
    return "";
}

}  // namespace korvex
