// The example RSA key pair and ciphertexts that choosing an RSA item writes
// into the fields. Demonstration data: the key protects nothing.
#pragma once

#include <string_view>

namespace korvex {

extern const std::u16string_view kRsaExamplePublicKey;   // PEM, LF line ends
extern const std::u16string_view kRsaExamplePrivateKey;  // PEM, LF line ends
extern const std::u16string_view kRsaExampleCipherP;     // private-key encryption of 31323334, base64
extern const std::u16string_view kRsaExampleCipherQ;     // public-key encryption of 31323334, base64

}  // namespace korvex
