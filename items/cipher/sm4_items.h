// The "SM4" item: ECB, CBC or CTR over the hex data of InputA, showing both
// the encryption and the decryption of that data, and on request the round
// keys and the rounds of the first block.
#pragma once

#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// GB/T 32907-2016, Annex A: key = plaintext, ECB ciphertext
// 681edf34d206965e86b3e94f536e4246. The item's example uses it for both.
inline constexpr std::u16string_view kSm4AnnexAKeyAndPlaintext = u"0123456789abcdeffedcba9876543210";

Outcome calcSm4(Workbench& wb);

}  // namespace korvex
