// ECDSA on P-256 with SHA-256 (FIPS 186-5, 6.4) and Ed25519 (RFC 8032,
// 5.1.6 and 5.1.7) over keys of key_codec.h, by OpenSSL's libcrypto.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "algo/keys/key_codec.h"

namespace korvex::keys {

void sha256(std::span<const std::uint8_t> data, std::uint8_t out[32]);

// A fresh private key (d in [1, n-1], or an Ed25519 seed) from the
// system's generator; false when the generator fails.
bool generatePrivate(KeyType type, platform::SecretBytes& priv);

// e is the 32-byte digest; the signature is DER SEQUENCE { r, s }.
bool ecdsaSignDigest(const Key& key, std::span<const std::uint8_t> e, std::vector<std::uint8_t>& der);
bool ecdsaVerifyDigest(const Key& key, std::span<const std::uint8_t> e, std::span<const std::uint8_t> der);

bool ed25519Sign(const Key& key, std::span<const std::uint8_t> message, std::vector<std::uint8_t>& signature);
bool ed25519Verify(const Key& key, std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature);

}  // namespace korvex::keys
