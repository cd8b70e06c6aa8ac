// HMAC, RFC 2104 (FIPS 198-1), over the registry's digest streams.
#include "algo/digest/hmac.h"

#include <cstring>

#include "platform/secret.h"

namespace korvex {

// ---- HMAC -----------------------------------------------------------------

HmacKey::HmacKey(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes)
    : kind_(kind), inner_(kind), outer_(kind), workIn_(kind), workOut_(kind)
{
    // K0: the key, or its digest when longer than a block, then zeros.
    const std::size_t block = inner_.blockBytes();
    // Sized for the largest block so that one array serves every kind; the loops below use only
    // its first block bytes.
    platform::SecretArray<kMaxDigestBlockBytes> k0;
    // A key of exactly one block is used as it is: with SHA-256, 64 bytes are copied, while 65
    // bytes are replaced by their 32-byte digest.
    if (keyBytes > block) {
        DigestStream h(kind);
        h.update(key, keyBytes);
        h.finish(k0.data());
    } else if (keyBytes != 0) {
        std::memcpy(k0.data(), key, keyBytes);
    }
    platform::SecretArray<kMaxDigestBlockBytes> pad;
    for (std::size_t i = 0; i < block; ++i)
        pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x36);
    // Each stream absorbs one full block here, so later MACs don't repeat the key's work.
    inner_.update(pad.data(), block);
    for (std::size_t i = 0; i < block; ++i)
        pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x5c);
    outer_.update(pad.data(), block);
}

// Hashes the three parts as one message; where they are split doesn't affect the result. Although
// const, it overwrites workIn_ and workOut_, so calls on one key must not overlap.
void HmacKey::mac3(const std::uint8_t* p1, std::size_t n1, const std::uint8_t* p2, std::size_t n2,
                   const std::uint8_t* p3, std::size_t n3, std::uint8_t* out) const
{
    // finish ends a stream, so the keyed states are copied and stay ready for the next call.
    workIn_ = inner_;
    workOut_ = outer_;
    platform::SecretArray<kMaxDigestBytes> inner;
    workIn_.update(p1, n1);
    workIn_.update(p2, n2);
    workIn_.update(p3, n3);
    workIn_.finish(inner.data());
    workOut_.update(inner.data(), bytes());
    workOut_.finish(out);
}

void HmacKey::mac(const std::uint8_t* message, std::size_t length, std::uint8_t* out) const
{
    mac3(message, length, nullptr, 0, nullptr, 0, out);
}

void hmac(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* message,
          std::size_t length, std::uint8_t* out)
{
    HmacKey(kind, key, keyBytes).mac(message, length, out);
}

}  // namespace korvex
