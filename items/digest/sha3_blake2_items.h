// The "SHA3" and "BLAKE2" items.
//
// SHA3 (FIPS 202): InputA data, as text (UTF-8) when InputG is "1", as hex
// when it is "2" or empty; InputB SHA3-224, SHA3-256, SHA3-384, SHA3-512,
// SHAKE128 or SHAKE256; InputC the SHAKE output length in bytes (empty: 32
// for SHAKE128, 64 for SHAKE256); InputE "1" lists the 25 lanes of the
// state after absorbing.
// BLAKE2 (RFC 7693): InputA data (hex, may be empty); InputB BLAKE2b or
// BLAKE2s; InputC the digest length in bytes (empty: 64 or 32); InputD the
// key (hex, may be empty).
#pragma once

#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// FIPS 202's example message "abc": SHA3-256
// 3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532.
inline constexpr std::u16string_view kFips202AbcText = u"abc";
// RFC 7693, Appendix A: BLAKE2b-512 of "abc", ba80a53f...d4009923.
inline constexpr std::u16string_view kRfc7693AbcHex = u"616263";

Outcome calcSha3(Workbench& wb);
Outcome calcBlake2(Workbench& wb);

}  // namespace korvex
