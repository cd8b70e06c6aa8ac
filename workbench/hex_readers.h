// The hex readers items use on their fields: they parse by the one hex rule
// (text/hex_digits.h), and report a bad text with their own line in Result.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/field_capacity.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "workbench/workbench.h"

namespace korvex {

// A field's text as bytes. Separators are ignored and anything else that is
// not a hex digit appends the field's refusal line ("InputB第32个字符'x'不是
// hex\r\n"); an odd number of digits appends "mod 2 not zero\r\n"; more than
// `capacity` bytes appends "maxLen not enough\r\n". Each leaves outLength 0,
// so the item goes on as for an empty field (its own "return len 0" or
// length line follows). An empty text gives outLength 0 and no message.
// `out` must hold `capacity` bytes; bytes beyond outLength are left alone.
// False when one of the lines was appended.
bool hexStringToBytes(Workbench& wb, Field field, std::uint8_t* out, std::int32_t capacity, std::int32_t& outLength);

// The same for a text that is not a field as typed: `fieldName` names it in
// the refusal line, and `typed` with `origin` (the index in `typed` of each
// code unit of `text`, as removeAllMapped gives it) place the character at
// fault in what the user typed. Without `origin`, `text` is what was typed.
bool hexStringToBytes(Workbench& wb, std::u16string_view fieldName, std::u16string_view text, std::uint8_t* out,
                      std::int32_t capacity, std::int32_t& outLength, std::u16string_view typed = {},
                      const std::vector<std::size_t>* origin = nullptr);

// Strict parse of InputA (the items that never took a malformed pair): the
// one hex rule, then an even, non-zero number of digits. On failure it
// appends "error data length!" or, after the field's refusal line, "err hex
// data!" (neither with a line end) and returns false.
bool strictHexParse(Workbench& wb, std::vector<std::uint8_t>& out);

// The refusal line of a hex fault, appended to Result and noted as the run's
// reason.
void appendHexFault(Workbench& wb, std::u16string_view fieldName, std::u16string_view typed, std::size_t index,
                    HexFault fault);

}  // namespace korvex
