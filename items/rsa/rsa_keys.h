// RSA key text: PEM armour stripped, the base64 body decoded and the DER
// walked by a small fixed-layout decoder, with every step printed to Result.
// The public key is an X.509 SubjectPublicKeyInfo (RFC 5280 4.1) of about
// 1024 bits; the private key a PKCS#1 RSAPrivateKey (RFC 8017 A.1.2).
#pragma once

#include <cstdint>
#include <string>

#include "platform/secret.h"
#include "workbench/workbench.h"

namespace korvex {

inline constexpr int kRsaKeyStoreBytes = 1024;
inline constexpr int kRsaKeyTextMaxChars = 1000;

// The numbers the last parse found, unsigned big-endian. A length above
// kRsaKeyStoreBytes is stored as 0 with nothing copied.
struct RsaKeyNumbers {
    // Public part, from the public key text.
    std::uint8_t publicModulus[kRsaKeyStoreBytes];
    std::uint16_t publicModulusLength;
    std::uint8_t publicExponent[kRsaKeyStoreBytes];
    std::uint16_t publicExponentLength;
    // Private part, from the private key text.
    std::uint8_t privateModulus[kRsaKeyStoreBytes];
    std::uint16_t privateModulusLength;
    std::uint8_t privatePublicExponent[kRsaKeyStoreBytes];
    std::uint8_t privateExponent[kRsaKeyStoreBytes];
    std::uint16_t privateExponentLength;
    std::uint8_t prime1[kRsaKeyStoreBytes];
    std::uint8_t prime2[kRsaKeyStoreBytes];
    std::uint8_t exponent1[kRsaKeyStoreBytes];
    std::uint8_t exponent2[kRsaKeyStoreBytes];
    std::uint8_t coefficient[kRsaKeyStoreBytes];
};

// Key numbers are secrets: each item parses its key text before it reads the
// store and wipes the store when it ends.
using RsaKeyStore = platform::Secret<RsaKeyNumbers>;

// The process-wide store shared by the four RSA items.
RsaKeyStore& rsaKeyStore();

// The bytes as characters of the same codes (the "%0c" run of the traces).
std::u16string formatCharRun(const std::uint8_t* data, std::int32_t n);

// Keeps the base64 body of a PEM block: the armour lines and every tab, LF,
// CR and space go; text without any "-" is taken whole less its CR and LF
// bytes. `body` may be `bytes` itself (the body is never longer). Returns the
// number of body bytes.
std::int32_t extractPemBody(const std::uint8_t* bytes, std::int32_t count, std::uint8_t* body);

// Parse InputB (public) or InputC (private): empty Result, print the trace,
// fill the public or private part of the store. False when the item must
// stop (the reason has been shown as a message box or a section).
bool parsePublicKeyText(Workbench& wb);
bool parsePrivateKeyText(Workbench& wb);

}  // namespace korvex
