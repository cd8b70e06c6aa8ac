// AES key wrap: RFC 3394 (NIST SP 800-38F KW, the default IV A6A6A6A6A6A6A6A6)
// and RFC 5649 with padding (KWP, the alternative IV A65959A6 || MLI), over
// any 16-byte block cipher with its key set (AES here).
//
// Unwrapping checks the integrity value in constant time before anything is
// kept: on a mismatch the output stays empty and the working buffer is wiped.
// The wrapped key and every intermediate value pass only through wiping
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "algo/cipher/block_modes.h"
#include "platform/secret.h"

namespace korvex {

// The steps of the wrapping function W (RFC 3394 2.2.1, index based): after
// step t (t = n*j + i, j = 0..5, i = 1..n) the 16 bytes A || R[i]. Unwrapping
// records the steps of W^-1 in the order it takes them (t from 6n down to 1).
// KWP over a single 8-byte block has no steps: it is one block encryption.
struct KeyWrapTrace {
    platform::SecretBytes steps;  // 16 bytes a step
    std::size_t n = 0;            // 64-bit blocks of the key data (padded for KWP)
};

enum class KeyWrapStatus {
    Ok,
    BadLength,       // a length the variant does not take
    IntegrityFailed  // unwrap: the IV (and for KWP the length and padding) did not check
};

// RFC 3394: key data of at least 16 bytes, a multiple of 8. Out: 8 bytes longer.
KeyWrapStatus aesKwWrap(const BlockCipher& encrypt, std::span<const std::uint8_t> keyData, platform::SecretBytes& out,
                        KeyWrapTrace* trace = nullptr);
// RFC 3394 2.2.2 and 2.2.3: at least 24 bytes, a multiple of 8.
KeyWrapStatus aesKwUnwrap(const BlockCipher& decrypt, std::span<const std::uint8_t> wrapped, platform::SecretBytes& out,
                          KeyWrapTrace* trace = nullptr);

// RFC 5649: key data of 1 to 2^32 - 1 bytes (further bounded by the caller's
// buffers). Out: the data padded to a multiple of 8, plus 8.
KeyWrapStatus aesKwpWrap(const BlockCipher& encrypt, std::span<const std::uint8_t> keyData, platform::SecretBytes& out,
                         KeyWrapTrace* trace = nullptr);
// RFC 5649 4.2: at least 16 bytes, a multiple of 8.
KeyWrapStatus aesKwpUnwrap(const BlockCipher& decrypt, std::span<const std::uint8_t> wrapped,
                           platform::SecretBytes& out, KeyWrapTrace* trace = nullptr);

}  // namespace korvex
