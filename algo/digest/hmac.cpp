// HMAC, RFC 2104 (FIPS 198-1), over the registry's digest streams.
#include "algo/digest/hmac.h"

#include <cstring>

#include "platform/secure_wipe.h"

namespace korvex {

// ---- HMAC -----------------------------------------------------------------

HmacKey::HmacKey(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes)
    : kind_(kind), inner_(kind), outer_(kind), workIn_(kind), workOut_(kind)
{
    // K0: the key, or its digest when longer than a block, then zeros.
    const std::size_t block = inner_.blockBytes();
    std::uint8_t k0[kMaxDigestBlockBytes] = {};
    if (keyBytes > block) {
        DigestStream h(kind);
        h.update(key, keyBytes);
        h.finish(k0);
    } else if (keyBytes != 0) {
        std::memcpy(k0, key, keyBytes);
    }
    std::uint8_t pad[kMaxDigestBlockBytes];
    for (std::size_t i = 0; i < block; ++i)
        pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x36);
    inner_.update(pad, block);
    for (std::size_t i = 0; i < block; ++i)
        pad[i] = static_cast<std::uint8_t>(k0[i] ^ 0x5c);
    outer_.update(pad, block);
    platform::secureWipe(k0, sizeof k0);
    platform::secureWipe(pad, sizeof pad);
}

void HmacKey::mac3(const std::uint8_t* p1, std::size_t n1, const std::uint8_t* p2, std::size_t n2,
                   const std::uint8_t* p3, std::size_t n3, std::uint8_t* out) const
{
    workIn_ = inner_;
    workOut_ = outer_;
    std::uint8_t inner[kMaxDigestBytes];
    workIn_.update(p1, n1);
    workIn_.update(p2, n2);
    workIn_.update(p3, n3);
    workIn_.finish(inner);
    workOut_.update(inner, bytes());
    workOut_.finish(out);
    platform::secureWipe(inner, sizeof inner);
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
