// Key agreement: X25519 (RFC 7748 5 and 6.1) and ECDH on P-256 and P-384
// (SEC 1 v2 3.3.1, the shared secret being the x coordinate of d Q), by
// OpenSSL's libcrypto. The shared secrets come in the wiping type.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "algo/keys/key_codec.h"
#include "platform/secret.h"

namespace korvex::keys {

inline constexpr std::size_t kX25519Bytes = 32;

enum class AgreementStatus {
    Ok,
    ZeroSecret,  // X25519: the all-zero output of a small-order u (RFC 7748 6.1)
    BadPeer,     // ECDH: the peer's point is not on the curve, or is infinity
    Failed       // the library failed
};

// 32 random bytes for an X25519 private key (clamped when used).
bool x25519GeneratePrivate(platform::SecretBytes& priv);
// X25519(k, 9): the public key of a private key.
bool x25519PublicKey(std::span<const std::uint8_t> priv, std::vector<std::uint8_t>& pub);
// X25519(k, u) for the peer's u; ZeroSecret when it is all zero.
AgreementStatus x25519Shared(std::span<const std::uint8_t> priv, std::span<const std::uint8_t> peer,
                             platform::SecretBytes& shared);

// ECDH of a private key and a peer's public key of the same EC type: the x
// coordinate of d Q, ecSize(type) bytes. The peer's point is checked to lie
// on the curve and not to be the point at infinity (the cofactor is 1).
AgreementStatus ecdhShared(const Key& mine, const Key& peer, platform::SecretBytes& shared);

}  // namespace korvex::keys
