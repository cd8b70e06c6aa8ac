// The items "base64_Cipher" (hex data to base64 text) and "base64_Decipher"
// (base64 text to bytes).
#pragma once

#include <cstdint>

#include "workbench/workbench.h"

namespace korvex {

// Capacity of the encoded text of "base64_Cipher", terminator included.
inline constexpr std::int32_t kBase64CipherCapacity = 15000;
// Capacity of the decoded bytes of "base64_Decipher".
inline constexpr std::int32_t kBase64DecipherCapacity = 10000;
// Longest text "base64_Decipher" takes: 4 * floor(10000 / 3) characters,
// whose 3*L/4 decoded bytes (last group written whole) still fit.
inline constexpr std::int32_t kBase64DecipherMaxText = 4 * (kBase64DecipherCapacity / 3);

Outcome calcBase64Cipher(Workbench& wb);
Outcome calcBase64Decipher(Workbench& wb);

}  // namespace korvex
