// Character-encoding items: UTF-16 code units, code page 936 (GBK) and UTF-8
// to and from hex, and Traditional/Simplified Chinese.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// The hex texts of "GBK转Hex" and "UTF8转Hex": "%02x" per byte and one space
// after each complete character, so the bytes of a character stay together.
// Code page 936: a byte >= 0x80 opens a pair, the next byte (any value)
// completes it. UTF-8: a lead byte announces 1..5 more bytes (any values);
// a stray continuation byte, 0xFE or 0xFF gets no space and opens nothing.
std::u16string spacedGbkHex(std::string_view bytes);
std::u16string spacedUtf8Hex(std::string_view bytes);

// The two script items: `mapping` maps InputA; a result longer than InputA
// (the room the item allows) or a failed mapping shows "LCMapStringW err".
using ScriptMapping = std::optional<std::u16string> (*)(std::u16string_view);
Outcome appendScriptMapping(Workbench& wb, ScriptMapping mapping);

Outcome calcUnicodeToHex(Workbench& wb);             // "uicode转Hex"
Outcome calcHexToUnicode(Workbench& wb);             // "Hex转uicode"
Outcome calcGbkToHex(Workbench& wb);                 // "GBK转Hex"
Outcome calcHexToGbk(Workbench& wb);                 // "Hex转GBK"
Outcome calcUtf8ToHex(Workbench& wb);                // "UTF8转Hex"
Outcome calcHexToUtf8(Workbench& wb);                // "Hex转UTF8"
Outcome calcTraditionalToSimplified(Workbench& wb);  // "繁体转简体"
Outcome calcSimplifiedToTraditional(Workbench& wb);  // "简体转繁体"

}  // namespace korvex
