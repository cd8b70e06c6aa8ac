// Keys in the encodings the world exchanges them in, read and written:
//  - SM2, P-256 and P-384 (SEC 1 v2 "EC PRIVATE KEY", RFC 5915), Ed25519 (RFC 8410),
//    RSA (PKCS #1 v2.2, RFC 8017 appendix A.1);
//  - PKCS #8 "PRIVATE KEY" (RFC 5958) and SubjectPublicKeyInfo "PUBLIC KEY"
//    (RFC 5280 4.1.2.7) around each of them.
// The encodings are our own DER (asn1/); the curve arithmetic a check needs
// (a public point from d, a compressed point decompressed, a point on the
// curve) is OpenSSL's libcrypto, an implementation independent of ours.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace korvex::keys {

enum class KeyType { None, Sm2, P256, Ed25519, Rsa, P384 };

// "SM2", "P-256", "Ed25519", "RSA", "P-384".
std::string_view keyTypeName(KeyType type);
// The curve OID of an EC type (empty for others).
std::string_view curveOid(KeyType type);
// The bytes of a scalar or a coordinate of an EC type: 32, 48 for P-384;
// 0 for the others.
std::size_t ecSize(KeyType type);

struct RsaParts {
    // Big-endian magnitudes without leading zeros; the private ones empty
    // for a public key.
    std::vector<std::uint8_t> n, e;
    platform::SecretBytes d, p, q, dp, dq, qinv;
};

struct Key {
    KeyType type = KeyType::None;
    bool hasPrivate = false;
    bool hasPublic = false;
    // EC: the scalar d, ecSize bytes. Ed25519: the 32-byte seed.
    platform::SecretBytes priv;
    // EC: 04 || x || y (65 bytes, 97 for P-384). Ed25519: the 32-byte public key.
    std::vector<std::uint8_t> pub;
    RsaParts rsa;
};

// The input forms this code reads.
enum class KeyForm { Pkcs8, Spki, Sec1, Pkcs1Private, Pkcs1Public };
std::string_view keyFormName(KeyForm form);  // "PKCS#8", "SubjectPublicKeyInfo", "SEC1", "PKCS#1"

// Reads a DER key of any of the forms above, trying them by their shape.
// `error` gets one line of English when false.
bool readDerKey(std::span<const std::uint8_t> der, Key& key, KeyForm& form, std::string& error);
// Reads it as a given form (a PEM label names one).
bool readDerKeyAs(KeyForm form, std::span<const std::uint8_t> der, Key& key, std::string& error);

// The form a PEM label names; false for a label that is no key.
bool formOfPemLabel(std::string_view label, KeyForm& form);

// --- curve work (OpenSSL) ----------------------------------------------------

// 1 <= d <= n - 1 for the EC types.
bool ecPrivateInRange(KeyType type, std::span<const std::uint8_t> d);
// d*G as 04 || x || y; Ed25519: the public key of a seed (RFC 8032 5.1.5).
bool derivePublic(KeyType type, std::span<const std::uint8_t> priv, std::vector<std::uint8_t>& pub);
// 04 || x || y on the curve (and not the point at infinity).
bool ecPointOnCurve(KeyType type, std::span<const std::uint8_t> uncompressed);
// 02/03 || x to 04 || x || y; false when x gives no point.
bool ecDecompress(KeyType type, std::span<const std::uint8_t> compressed, std::vector<std::uint8_t>& uncompressed);
// 04 || x || y to 02/03 || x.
std::vector<std::uint8_t> ecCompress(std::span<const std::uint8_t> uncompressed);

// RFC 8032 5.1.3: 32 bytes that decode to a point of the curve, and not one
// of the eight points of small order (the identity among them), with which
// a signature verifies for every message. False with the reason in `error`.
bool ed25519PublicKeyValid(std::span<const std::uint8_t> pub, std::string& error);

inline constexpr std::size_t kRsaMinBits = 1024;
inline constexpr std::size_t kRsaMaxBits = 8192;

// What every RSA public key passes before it is used or written out: e odd
// and above 1, n of kRsaMinBits to kRsaMaxBits bits and odd, e below n
// (RFC 8017 3.1). False with the reason in `error`.
bool rsaPublicUsable(const RsaParts& rsa, std::string& error);

// Fills in the public half where only the private one was given, and checks
// a given public half against the private one. RSA: the public checks above,
// n = p q with p and q prime, e d = 1 modulo p - 1 and q - 1, the CRT values.
// Ed25519 without its seed: ed25519PublicKeyValid. False with the reason in
// `error`.
bool completeAndCheck(Key& key, bool& publicWasChecked, std::string& error);

// RSA from its components: n and e, and for a private key d, p and q (dP,
// dQ and qInv computed when empty). False with the reason in `error`.
bool rsaFromComponents(Key& key, std::string& error);

// --- writers -----------------------------------------------------------------

// The private forms hold the key: they come in the wiping type.
platform::SecretBytes writeSec1(const Key& key);   // EC only
platform::SecretBytes writePkcs8(const Key& key);  // private keys
std::vector<std::uint8_t> writeSpki(const Key& key);
platform::SecretBytes writePkcs1Private(const Key& key);     // RSA only
std::vector<std::uint8_t> writePkcs1Public(const Key& key);  // RSA only

}  // namespace korvex::keys
