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
#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// RFC 4231, test case 2: key "Jefe", data "what do ya want for nothing?";
// HMAC-SHA-256 5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843.
inline constexpr std::u16string_view kHmacRfc4231Case2Key = u"4A656665";
inline constexpr std::u16string_view kHmacRfc4231Case2Data =
    u"7768617420646F2079612077616E7420666F72206E6F7468696E673F";

// RFC 5869, A.1 (SHA-256, L = 42): OKM 3cb25f25...d5b887185865.
inline constexpr std::u16string_view kHkdfRfc5869A1Ikm = u"0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B0B";
inline constexpr std::u16string_view kHkdfRfc5869A1Salt = u"000102030405060708090A0B0C";
inline constexpr std::u16string_view kHkdfRfc5869A1Info = u"F0F1F2F3F4F5F6F7F8F9";

// IEEE 802.11i, H.4: the PSK of passphrase "ThisIsAPassword" and SSID
// "ThisIsASSID" (PBKDF2-HMAC-SHA1, 4096 iterations, 32 bytes) is
// 0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af.
inline constexpr std::u16string_view kPbkdf2WifiPassphrase = u"ThisIsAPassword";
inline constexpr std::u16string_view kPbkdf2WifiSsid = u"ThisIsASSID";

Outcome calcHmac(Workbench& wb);
Outcome calcHkdf(Workbench& wb);
Outcome calcPbkdf2(Workbench& wb);

// The bytes PBKDF2 would put through its digest with the fields as they
// are (two blocks per iteration); 0 when a field would be refused.
std::uint64_t pbkdf2WorkSize(const Workbench& wb);

}  // namespace korvex
