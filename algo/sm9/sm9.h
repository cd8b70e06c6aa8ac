// SM9 identity-based cryptography (GB/T 38635.2-2020, GM/T 0044-2016):
// master keys and user key extraction, signatures, key exchange, key
// encapsulation and public-key encryption, as pure functions over bytes.
//
// Byte forms: scalars 32 bytes big-endian; G1 points x || y (64 bytes, no 04
// prefix); G2 points x1 || x0 || y1 || y0 (128 bytes, x = x0 + x1 u);
// pairing values 384 bytes in the standard's order. Random numbers are
// inputs, so every worked example of the standard can be reproduced; a
// status asks the caller to draw another one where the standard says so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "algo/sm9/sm9_curve.h"
#include "algo/sm9/sm9_field.h"
#include "platform/secret.h"

namespace korvex {

inline constexpr std::size_t kSm9ScalarSize = 32;
inline constexpr std::size_t kSm9G1Size = 64;
inline constexpr std::size_t kSm9G2Size = 128;
inline constexpr std::size_t kSm9GtSize = 384;
inline constexpr std::size_t kSm9MacKeySize = 32;    // K2_len = 256 bits
inline constexpr std::size_t kSm9BlockKeySize = 16;  // K1 of the SM4 variant
inline constexpr std::size_t kSm9MacSize = 32;

// hid: the purpose byte appended to an identity.
inline constexpr std::uint8_t kSm9HidSign = 0x01;
inline constexpr std::uint8_t kSm9HidExchange = 0x02;
inline constexpr std::uint8_t kSm9HidEncrypt = 0x03;

using Sm9Scalar = std::array<std::uint8_t, kSm9ScalarSize>;
using Sm9G1Bytes = std::array<std::uint8_t, kSm9G1Size>;
using Sm9G2Bytes = std::array<std::uint8_t, kSm9G2Size>;
using Sm9GtBytes = std::array<std::uint8_t, kSm9GtSize>;
using Sm9Bytes = std::span<const std::uint8_t>;

// Key material: wiped when it goes out of scope.
template <std::size_t N>
using Sm9Secret = platform::SecretArray<N>;

using Sm9MasterKey = Sm9Secret<kSm9ScalarSize>;  // ks or ke
using Sm9SignUserKey = Sm9Secret<kSm9G1Size>;    // dsA, in G1
using Sm9EncUserKey = Sm9Secret<kSm9G2Size>;     // de (hid 02 or 03), in G2

enum class Sm9Status {
    Ok,
    MasterKeyOutOfRange,   // ks or ke not in [1, N-1]
    MasterKeyMustChange,   // t1 = H1(ID || hid) + master = 0 mod N
    RandomOutOfRange,      // r not in [1, N-1]
    RandomRejected,        // l = 0, K all zero, K1 all zero: draw another r
    EmptyMessage,          // encryption of nothing (K1 would be empty)
    InvalidG1Point,        // coordinate >= p, off the curve, bad length or prefix
    InvalidG2Point,        // as G1, or not of order N ([N]Q != O)
    SignatureHOutOfRange,  // h' not in [1, N-1]
    SignatureMismatch,     // h2 != h'
    CiphertextTooShort,    // fewer than 64 + 32 bytes, or no C2
    ZeroKey,               // K' or K1' all zero on decryption / decapsulation
    MacMismatch,           // C3 != SM3(C2 || K2')
    BadBlockLength,        // SM4 variant: C2 not a positive multiple of 16
    BadPadding,            // SM4 variant: PKCS#7 padding wrong
    ConfirmationMismatch,  // key exchange: S1 != SB or S2 != SA
    BadLength,             // key length 0 or too long
    RandomUnavailable,     // the system generator failed
};

// A one-line English description of a status, for messages.
const char* sm9StatusText(Sm9Status status);

// ---- auxiliary functions (GB/T 38635.2-2020, 5.4) --------------------------

// H1 (prefix 01) or H2 (prefix 02) of the concatenated parts: the first 40
// bytes of SM3(prefix || Z || 00000001) || SM3(prefix || Z || 00000002), as an
// integer, mod (N - 1), plus 1.
void sm9Hash(std::uint8_t prefix, std::initializer_list<Sm9Bytes> z, Sm9Scalar& out);
// KDF(Z, 8 * length): SM3(Z || ct) for ct = 1, 2, ..., cut to length bytes.
void sm9Kdf(std::initializer_list<Sm9Bytes> z, std::uint8_t* out, std::size_t length);

// 1 <= k <= N - 1
bool sm9ScalarInRange(const Sm9Scalar& k);
// A fresh scalar in [1, N-1] from the system generator.
Sm9Status sm9RandomScalar(Sm9Scalar& out);

// A G1 point from outside: 64 bytes, or 65 bytes beginning 04.
bool sm9ReadG1(Sm9Bytes in, sm9::G1& out);

// ---- master keys and user keys -------------------------------------------

// Ppub-s = [ks]P2
Sm9Status sm9SignMasterPublicKey(const Sm9MasterKey& ks, Sm9G2Bytes& ppubs);
// Ppub-e = [ke]P1
Sm9Status sm9EncMasterPublicKey(const Sm9MasterKey& ke, Sm9G1Bytes& ppube);

struct Sm9ExtractTrace {
    Sm9Scalar h1{};                  // H1(ID || hid, N)
    platform::Secret<Sm9Scalar> t1;  // h1 + master mod N
    platform::Secret<Sm9Scalar> t2;  // master / t1 mod N
};

// dsA = [t2]P1 with hid (01 for signatures).
Sm9Status sm9ExtractSignKey(const Sm9MasterKey& ks, Sm9Bytes id, std::uint8_t hid, Sm9SignUserKey& dsA,
                            Sm9ExtractTrace* trace = nullptr);
// de = [t2]P2 with hid (02 key exchange, 03 encryption and encapsulation).
Sm9Status sm9ExtractEncKey(const Sm9MasterKey& ke, Sm9Bytes id, std::uint8_t hid, Sm9EncUserKey& de,
                           Sm9ExtractTrace* trace = nullptr);

// A master public key read and checked once, with the pairing value every
// operation under it needs: g = e(P1, Ppub-s) for signatures,
// g = e(Ppub-e, P2) for encryption, encapsulation and key exchange.
struct Sm9SignMaster {
    sm9::G2 ppubs;
    sm9::Fp12 g;
};
struct Sm9EncMaster {
    sm9::G1 ppube;
    sm9::Fp12 g;
};

// InvalidG2Point unless Ppub-s is in G2 (on E', [N]Q = O, not infinity).
Sm9Status sm9PrepareSignMaster(Sm9Bytes ppubs, Sm9SignMaster& out);
// InvalidG1Point unless Ppub-e is a point of E (64 bytes or 04 || 64 bytes).
Sm9Status sm9PrepareEncMaster(Sm9Bytes ppube, Sm9EncMaster& out);

// Q = [H1(ID || hid, N)]P1 + Ppub-e, the point an identity is addressed by.
void sm9IdentityPoint(const Sm9EncMaster& master, Sm9Bytes id, std::uint8_t hid, sm9::G1& q, Sm9Scalar* h1 = nullptr);

// ---- signatures -----------------------------------------------------------

struct Sm9Signature {
    Sm9Scalar h{};
    Sm9G1Bytes s{};  // S = [l]dsA, x || y
};

struct Sm9SignTrace {
    Sm9GtBytes g{};                  // e(P1, Ppub-s)
    platform::Secret<Sm9GtBytes> w;  // g^r
    platform::Secret<Sm9Scalar> l;   // (r - h) mod N
};

Sm9Status sm9Sign(const Sm9SignMaster& master, const Sm9SignUserKey& dsA, Sm9Bytes message, const Sm9Scalar& r,
                  Sm9Signature& signature, Sm9SignTrace* trace = nullptr);

struct Sm9VerifyTrace {
    Sm9GtBytes g{};  // e(P1, Ppub-s)
    Sm9GtBytes t{};  // g^h'
    Sm9Scalar h1{};  // H1(ID || 01, N)
    Sm9G2Bytes p{};  // [h1]P2 + Ppub-s
    Sm9GtBytes u{};  // e(S', P)
    Sm9GtBytes w{};  // u t
    Sm9Scalar h2{};  // H2(M' || w', N)
};

// s: 64 bytes, or 65 beginning 04.
Sm9Status sm9Verify(const Sm9SignMaster& master, Sm9Bytes id, Sm9Bytes message, const Sm9Scalar& h, Sm9Bytes s,
                    Sm9VerifyTrace* trace = nullptr);

// ---- key encapsulation ----------------------------------------------------

struct Sm9EncapsulateTrace {
    Sm9Scalar h1{};
    Sm9G1Bytes qb{};
    Sm9GtBytes g{};
    platform::Secret<Sm9GtBytes> w;
};

// C = [r]QB, K = KDF(C || g^r || IDB, 8 * keyLength) with hid 03.
Sm9Status sm9Encapsulate(const Sm9EncMaster& master, Sm9Bytes idB, const Sm9Scalar& r, std::size_t keyLength,
                         std::vector<std::uint8_t>& key, Sm9G1Bytes& c, Sm9EncapsulateTrace* trace = nullptr);
// K' = KDF(C || e(C, deB) || IDB); c is 64 bytes or 04 || 64 bytes. `w`, if
// given, receives e(C, deB).
Sm9Status sm9Decapsulate(Sm9Bytes idB, const Sm9EncUserKey& deB, Sm9Bytes c, std::size_t keyLength,
                         std::vector<std::uint8_t>& key, Sm9GtBytes* w = nullptr);

// ---- public-key encryption ------------------------------------------------

enum class Sm9Cipher {
    Stream,  // C2 = M xor K1, K1 as long as M
    Sm4Ecb,  // C2 = SM4-ECB(K1, M with PKCS#7 padding), K1 16 bytes
};

struct Sm9EncryptTrace {
    Sm9Scalar h1{};
    Sm9G1Bytes qb{};
    Sm9G1Bytes c1{};
    Sm9GtBytes g{};
    platform::Secret<Sm9GtBytes> w;
    platform::SecretBytes k1, k2;
    std::vector<std::uint8_t> c2;
    Sm9Scalar c3{};
};

// C = C1 || C3 || C2 with C1 = [r]QB (64 bytes, no 04), C3 = SM3(C2 || K2).
// An empty message is refused: its K1 would be empty, and "K1 all zero"
// would hold for every r.
Sm9Status sm9Encrypt(const Sm9EncMaster& master, Sm9Bytes idB, Sm9Bytes message, const Sm9Scalar& r, Sm9Cipher cipher,
                     std::vector<std::uint8_t>& out, Sm9EncryptTrace* trace = nullptr);

struct Sm9DecryptTrace {
    platform::Secret<Sm9GtBytes> w;  // e(C1, deB)
    platform::SecretBytes k1, k2;
    Sm9Scalar u{};  // SM3(C2 || K2')
};

// No plaintext is written unless every check passed.
Sm9Status sm9Decrypt(Sm9Bytes idB, const Sm9EncUserKey& deB, Sm9Bytes ciphertext, Sm9Cipher cipher,
                     std::vector<std::uint8_t>& message, Sm9DecryptTrace* trace = nullptr);

// ---- key exchange ---------------------------------------------------------

// R = [r]Q_peer, Q_peer = [H1(ID_peer || 02)]P1 + Ppub-e: RA of the initiator
// (peer = B) or RB of the responder (peer = A).
Sm9Status sm9ExchangeEphemeral(const Sm9EncMaster& master, Sm9Bytes peerId, const Sm9Scalar& r, Sm9G1Bytes& rOut,
                               Sm9G1Bytes* qPeer = nullptr);

struct Sm9ExchangeResult {
    platform::SecretBytes key;  // SKA = SKB
    Sm9Scalar s82{};            // SB (responder sends) = S1 (initiator checks)
    Sm9Scalar s83{};            // SA (initiator sends) = S2 (responder checks)
    Sm9G1Bytes ra{}, rb{};
    platform::Secret<Sm9GtBytes> g1, g2, g3;
};

// One side's part after the other's R arrived: checks the peer's R (G1),
// computes g1, g2, g3, SK and both confirmation values. The initiator passes
// (idA = own, idB = peer), the responder (idA = peer, idB = own); IDs are
// always in the order initiator, responder. `peerTag`, if not empty, is the
// peer's confirmation (SB for the initiator, SA for the responder) and must
// match, else ConfirmationMismatch.
Sm9Status sm9ExchangeKeys(const Sm9EncMaster& master, bool initiator, Sm9Bytes idA, Sm9Bytes idB,
                          const Sm9EncUserKey& ownKey, const Sm9Scalar& ownR, Sm9Bytes peerR, std::size_t keyLength,
                          Sm9Bytes peerTag, Sm9ExchangeResult& result);

// Longest KDF output a caller may ask for (key encapsulation, exchange).
inline constexpr std::size_t kSm9MaxKeyLength = 1 << 16;

}  // namespace korvex
