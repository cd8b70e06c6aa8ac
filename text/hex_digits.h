// The one rule by which a field's text gives bytes as hex. A pasted dump, a
// C array or a column of a log all give their bytes; anything that is not
// plainly a separator is refused with its place, never read as some other
// byte:
// - white space anywhere (space, tab, CR, LF and the other Unicode spaces)
//   is ignored;
// - a "0x" or "0X" in front of a byte is ignored, and so is a comma between
//   bytes; a comma after the first digit of a byte splits that byte and is
//   refused;
// - every other character that is not a hex digit is refused.
// Texts of hex digits, spaces and CR LF therefore give exactly the digit
// pairs they always gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvex {

int hexDigitValue(char16_t c);  // 0..15, or -1 for anything else

enum class HexFault { None, NotHex, SplitByte };

struct HexScan {
    HexFault fault = HexFault::None;
    std::size_t index = 0;   // with a fault: the code unit of the text at fault
    std::size_t digits = 0;  // without: the number of hex digits

    bool ok() const { return fault == HexFault::None; }
};

// Checks `text` by the rule and counts its digits; reads nothing else and
// keeps no copy (field text may be a key).
HexScan scanHexText(std::u16string_view text);

// The bytes of a text that scanned without a fault and with an even number
// of digits: out receives digits / 2 bytes.
void packHexText(std::u16string_view text, std::uint8_t* out);

// The character of `typed` at its code unit `index`, as a refusal shows it:
// its position counting characters from 1 (a surrogate pair is one), and the
// character in quotes, or U+XXXX for one a user cannot see.
struct CharacterAt {
    std::size_t position = 1;
    std::u16string shown;
};
CharacterAt characterAt(std::u16string_view typed, std::size_t index);

// The refusal line with its "\r\n", e.g. "InputB第32个字符'x'不是hex": the
// position counts characters (a surrogate pair is one) of `typed` up to its
// code unit `index`; characters a user cannot see are named as U+XXXX.
std::u16string hexFaultLine(std::u16string_view fieldName, std::u16string_view typed, std::size_t index,
                            HexFault fault);

}  // namespace korvex
