// HMAC (RFC 2104, FIPS 198-1) over every digest of the registry (digest.h).
//
// An HmacKey holds the digest states after K0 ^ ipad and K0 ^ opad, so each
// further MAC under the same key costs the message's blocks plus one block
// each side; HKDF's and PBKDF2's blocks (kdf.h) run on that.
#pragma once

#include <cstddef>
#include <cstdint>

#include "algo/digest/digest.h"

namespace korvex {

class HmacKey {
public:
    HmacKey(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes);
    // HMAC(K, message) into digestBytes(kind) bytes; `out` may be the message.
    // Not for use from two threads at once (the working states are shared).
    void mac(const std::uint8_t* message, std::size_t length, std::uint8_t* out) const;
    // HMAC(K, part1 || part2 || part3) without joining the parts.
    void mac3(const std::uint8_t* p1, std::size_t n1, const std::uint8_t* p2, std::size_t n2, const std::uint8_t* p3,
              std::size_t n3, std::uint8_t* out) const;
    std::size_t bytes() const { return digestBytes(kind_); }

private:
    DigestKind kind_;
    DigestStream inner_, outer_;             // after K0 ^ ipad and K0 ^ opad
    mutable DigestStream workIn_, workOut_;  // copies of them for each MAC
};

void hmac(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* message,
          std::size_t length, std::uint8_t* out);

}  // namespace korvex
