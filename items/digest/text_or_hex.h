// A box that holds its bytes as text (UTF-8) or as hex, as a format box
// beside it says: HKDF's info, PBKDF2's password and salt, SHA3's data.
#pragma once

#include "platform/secret.h"
#include "workbench/field_readers.h"

namespace korvex {

// A field as its UTF-8 bytes, as typed (line breaks are the CR LF the field
// holds), at most a field's capacity of them. False after the refusal line.
bool readUtf8(FieldReader& r, Field f, const FieldDecl& decl, platform::SecretBytes& out);

// A field as text or hex, as the format choice says.
bool readTextOrHex(FieldReader& r, Field f, const FieldDecl& decl, bool asText, platform::SecretBytes& out);

}  // namespace korvex
