// SM2 key agreement (GB/T 32918.3-2016, GM/T 0003.3-2012), one side of it:
// from its own key pair and ephemeral random number r and the peer's public
// key and ephemeral point, the shared point, the key K and the two optional
// confirmation values. ZA is always the initiator's (A's) user hash and ZB
// the responder's (B's), whichever side computes.
#pragma once

#include <cstdint>
#include <vector>

#include "algo/sm2/sm2_curve.h"
#include "platform/secret.h"

namespace korvex {

inline constexpr std::int32_t kSm2ExchangeMaxKeyLength = 1024;  // bytes of K

struct Sm2ExchangeInput {
    bool initiator = true;                     // A (true) or B (false)
    const std::uint8_t* privateKey = nullptr;  // d, 32 bytes
    const std::uint8_t* random = nullptr;      // r, 32 bytes
    const std::uint8_t* ownId = nullptr;
    std::int32_t ownIdLength = 0;  // at most kSm2MaxUserIdLength
    const std::uint8_t* peerId = nullptr;
    std::int32_t peerIdLength = 0;                // at most kSm2MaxUserIdLength
    const std::uint8_t* peerPublicKey = nullptr;  // x || y, 64 bytes
    const std::uint8_t* peerEphemeral = nullptr;  // the peer's R, x || y, 64 bytes
    std::int32_t keyLength = 16;                  // bytes of K, 1 .. kSm2ExchangeMaxKeyLength
};

struct Sm2ExchangeOutput {
    std::uint8_t ownPublicKey[2 * kSm2ValueSize] = {};  // P = d*G
    std::uint8_t ownEphemeral[2 * kSm2ValueSize] = {};  // R = r*G, what this side sends
    std::uint8_t za[kSm2ValueSize] = {};
    std::uint8_t zb[kSm2ValueSize] = {};
    int w = 0;                           // ceil(ceil(log2 n) / 2) - 1
    std::vector<std::uint8_t> ownXBar;   // 2^w + (x mod 2^w) of R, minimal bytes
    std::vector<std::uint8_t> peerXBar;  // the same of the peer's R
    // The secret values wipe themselves with the output.
    platform::SecretArray<kSm2ValueSize> t;           // (d + xbar * r) mod n
    platform::SecretArray<2 * kSm2ValueSize> shared;  // U (initiator) or V (responder)
    platform::SecretBytes key;                        // K = KDF(x || y || ZA || ZB, klen)
    std::uint8_t confirmSend[kSm2ValueSize] = {};     // SA (initiator, 0x03) or SB (responder, 0x02)
    std::uint8_t confirmExpect[kSm2ValueSize] = {};   // SB (initiator) or SA (responder)
};

enum class Sm2ExchangeStatus {
    Ok,
    CurveSetUp,           // the curve constants do not make a curve with G of order n
    KeyLength,            // keyLength outside 1 .. kSm2ExchangeMaxKeyLength
    PrivateKeyRange,      // d not in [1, n - 1]
    RandomRange,          // r not in [1, n - 1]
    RandomIsPrivateKey,   // r = d (mod n)
    PeerKeyNotOnCurve,    // a coordinate not below p, or not on the curve
    PeerPointNotOnCurve,  // the peer's R: the same
    SharedAtInfinity,     // U (or V) is the point at infinity
};

// One side of the exchange. Every check runs before anything is computed
// from r and d except the last (U = O); on a failure `out` holds nothing of
// use. `curve` is the recommended curve unless a test passes the example
// curve of GB/T 32918. The cofactor is 1 on both. Throws BigCurveError when
// the arithmetic fails.
Sm2ExchangeStatus sm2KeyExchange(const Sm2ExchangeInput& in, Sm2ExchangeOutput& out,
                                 const Sm2CurveBytes& curve = sm2SignatureTables());

// The first run of a side that has not had the peer's R yet: the checks of
// d and r, then P = d*G and R = r*G (x || y, 64 bytes each), what it sends.
Sm2ExchangeStatus sm2ExchangeEphemeral(const std::uint8_t* privateKey, const std::uint8_t* random,
                                       std::uint8_t* ownPublicKey, std::uint8_t* ownEphemeral,
                                       const Sm2CurveBytes& curve = sm2SignatureTables());

}  // namespace korvex
