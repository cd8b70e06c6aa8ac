// The authenticated-mode items over AES and SM4: "AES_CMAC", "AES_GCM",
// "AES_CCM" (AES-128/192/256 chosen by the key's length) and "SM4_CMAC",
// "SM4_GCM", "SM4_CCM".
//
// CMAC: InputA message (hex, may be empty), InputB key, InputE "1" lists L,
// K1, K2 and the last block.
// GCM and CCM: InputA data (hex, 0 to 20000 bytes), InputB key, InputC "1"
// encrypt or "2" decrypt, InputD IV (GCM, any length, 12 bytes the usual) or
// nonce (CCM, 7 to 13 bytes), InputE "1" lists the steps, InputF associated
// data (hex, may be empty), InputG the tag length in bytes for encryption
// (empty: 16), InputH the tag (hex) to check for decryption.
#pragma once

#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// RFC 4493, example 3: AES-128, 40 bytes, CMAC dfa66747de9ae63030ca32611497c827.
inline constexpr std::u16string_view kCmacRfc4493Key = u"2B7E151628AED2A6ABF7158809CF4F3C";
inline constexpr std::u16string_view kCmacRfc4493Message =
    u"6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E5130C81C46A35CE411";

Outcome calcAesCmac(Workbench& wb);
Outcome calcAesGcm(Workbench& wb);
Outcome calcAesCcm(Workbench& wb);
Outcome calcSm4Cmac(Workbench& wb);
Outcome calcSm4Gcm(Workbench& wb);
Outcome calcSm4Ccm(Workbench& wb);

}  // namespace korvex
