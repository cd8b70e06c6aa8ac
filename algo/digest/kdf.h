// The key derivations built on HMAC (hmac.h): HKDF (RFC 5869) and PBKDF2
// (RFC 8018, 5.2), over every digest of the registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "algo/digest/digest.h"
#include "platform/run_end.h"
#include "platform/secret.h"

namespace korvex {

// ---- HKDF, RFC 5869 -------------------------------------------------------

// PRK = HMAC(salt, IKM); an empty salt stands for HashLen zero bytes.
void hkdfExtract(DigestKind kind, const std::uint8_t* salt, std::size_t saltBytes, const std::uint8_t* ikm,
                 std::size_t ikmBytes, std::uint8_t* prk);
inline std::size_t hkdfMaxOutput(DigestKind kind)
{
    return 255 * digestBytes(kind);
}
// OKM = the first L bytes of T(1) || T(2) || ...; false for L = 0 or above
// 255 * HashLen. Each T(i) is appended to `blocks` when it is given.
bool hkdfExpand(DigestKind kind, const std::uint8_t* prk, std::size_t prkBytes, const std::uint8_t* info,
                std::size_t infoBytes, std::uint8_t* okm, std::size_t length,
                std::vector<std::vector<std::uint8_t>>* blocks = nullptr);

// ---- PBKDF2, RFC 8018, 5.2 ------------------------------------------------

struct Pbkdf2Trace {
    platform::SecretBytes u1, u2;  // of the first block (U2 empty for one iteration)
};

// DK of `length` bytes. `progress`, when given, is called now and then with
// the iterations done so far out of iterations * blocks and returns false to
// stop: pbkdf2 then ends Cancelled and DK is wiped. Failed for zero
// iterations or length.
platform::RunEnd pbkdf2(DigestKind kind, const std::uint8_t* password, std::size_t passwordBytes,
                        const std::uint8_t* salt, std::size_t saltBytes, std::uint32_t iterations, std::uint8_t* dk,
                        std::size_t length, Pbkdf2Trace* trace = nullptr,
                        const std::function<bool(std::uint64_t, std::uint64_t)>& progress = {});

}  // namespace korvex
