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
// "ChaCha20_Poly1305" (RFC 8439) takes the GCM layout with a 32-byte key, a
// 12-byte nonce and the 16-byte tag; InputG is not used.
#pragma once

#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// RFC 4493, example 3: AES-128, 40 bytes, CMAC dfa66747de9ae63030ca32611497c827.
inline constexpr std::u16string_view kCmacRfc4493Key = u"2B7E151628AED2A6ABF7158809CF4F3C";
inline constexpr std::u16string_view kCmacRfc4493Message =
    u"6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E5130C81C46A35CE411";

// The GCM submission's test case 4 (AES-128, 12-byte IV, 20 bytes of AAD, 60
// bytes): ciphertext 42831ec2...3d58e091, tag 5bc94fbc3221a5db94fae95ae7121a47.
inline constexpr std::u16string_view kGcmCase4Key = u"FEFFE9928665731C6D6A8F9467308308";
inline constexpr std::u16string_view kGcmCase4Iv = u"CAFEBABEFACEDBADDECAF888";
inline constexpr std::u16string_view kGcmCase4Aad = u"FEEDFACEDEADBEEFFEEDFACEDEADBEEFABADDAD2";
inline constexpr std::u16string_view kGcmCase4Plaintext =
    u"D9313225F88406E5A55909C5AFF5269A86A7A9531534F7DA2E4C303D8A318A721C3C0C95956809532FCF0E2449A6B525"
    u"B16AEDF5AA0DE657BA637B39";

// NIST SP 800-38C, C.3 (example 3): 12-byte nonce, 8-byte tag; ciphertext
// e3b201a9...a4428aa5, tag 484392fbc1b09951.
inline constexpr std::u16string_view kCcmExample3Key = u"404142434445464748494A4B4C4D4E4F";
inline constexpr std::u16string_view kCcmExample3Nonce = u"101112131415161718191A1B";
inline constexpr std::u16string_view kCcmExample3Aad = u"000102030405060708090A0B0C0D0E0F10111213";
inline constexpr std::u16string_view kCcmExample3Plaintext = u"202122232425262728292A2B2C2D2E2F3031323334353637";

// RFC 8998, Appendix A: SM4-GCM (tag 83de3541e4c2b58177e065a9bf7b62ec) and
// SM4-CCM (tag 16842d4fa186f56ab33256971fa110f4) share key, IV, AAD and
// plaintext. SM4_CMAC takes the same key and plaintext as its example.
inline constexpr std::u16string_view kRfc8998Key = u"0123456789ABCDEFFEDCBA9876543210";
inline constexpr std::u16string_view kRfc8998Iv = u"00001234567800000000ABCD";
inline constexpr std::u16string_view kRfc8998Aad = u"FEEDFACEDEADBEEFFEEDFACEDEADBEEFABADDAD2";
inline constexpr std::u16string_view kRfc8998Plaintext =
    u"AAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBCCCCCCCCCCCCCCCCDDDDDDDDDDDDDDDDEEEEEEEEEEEEEEEEFFFFFFFFFFFFFFFF"
    u"EEEEEEEEEEEEEEEEAAAAAAAAAAAAAAAA";

// RFC 8439, 2.8.2: the "sunscreen" plaintext (114 bytes) under AAD
// 50515253c0c1c2c3c4c5c6c7; ciphertext d31a8d34...61 16, tag
// 1ae10b594f09e26a7e902ecbd0600691.
inline constexpr std::u16string_view kChaChaRfc8439Key =
    u"808182838485868788898A8B8C8D8E8F909192939495969798999A9B9C9D9E9F";
inline constexpr std::u16string_view kChaChaRfc8439Nonce = u"070000004041424344454647";
inline constexpr std::u16string_view kChaChaRfc8439Aad = u"50515253C0C1C2C3C4C5C6C7";
inline constexpr std::u16string_view kChaChaRfc8439Plaintext =
    u"4C616469657320616E642047656E746C656D656E206F662074686520636C617373206F66202739393A204966204920636F"
    u"756C64206F6666657220796F75206F6E6C79206F6E652074697020666F7220746865206675747572652C2073756E73637265"
    u"656E20776F756C642062652069742E";

Outcome calcAesCmac(Workbench& wb);
Outcome calcAesGcm(Workbench& wb);
Outcome calcAesCcm(Workbench& wb);
Outcome calcSm4Cmac(Workbench& wb);
Outcome calcSm4Gcm(Workbench& wb);
Outcome calcSm4Ccm(Workbench& wb);
Outcome calcChaCha20Poly1305(Workbench& wb);

}  // namespace korvex
