// The keyed-digest items: "HMAC" (RFC 2104 over MD5, SHA-1, SHA-224/256/
// 384/512 or SM3, chosen by name), "HKDF" (RFC 5869) and "PBKDF2" (RFC 8018).
//
// HMAC: InputA message (hex), InputB key (hex), InputC digest name.
// HKDF: InputA IKM (hex), InputB salt (hex, empty: HashLen zero bytes),
// InputC info, InputD digest name, InputE output length L, InputF "1" lists
// PRK and every T(i), InputG "1" InputC is text (UTF-8), "2" hex.
// PBKDF2: InputA password, InputB salt, InputC digest name, InputD
// iterations (1 to 10000000), InputE key length (1 to 1024 bytes), InputF
// "1" lists U1, U2 of the first block and the count, InputG "1" InputA and
// InputB are text (UTF-8), "2" hex.
#pragma once

#include <cstdint>

#include "workbench/workbench.h"

namespace korvex {

Outcome calcHmac(Workbench& wb);
Outcome calcHkdf(Workbench& wb);
Outcome calcPbkdf2(Workbench& wb);

// The bytes PBKDF2 would put through its digest with the fields as they
// are (two blocks per iteration); 0 when a field would be refused.
std::uint64_t pbkdf2WorkSize(const Workbench& wb);

}  // namespace korvex
