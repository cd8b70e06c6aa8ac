// RSA for firmware signing and key transport, RFC 8017 (PKCS #1 v2.2):
//  - EMSA-PKCS1-v1_5 (9.2) and EMSA-PSS with MGF1 (9.1, B.2.1) signatures
//    over SHA-256, SHA-384 and SHA-512;
//  - RSAES-OAEP (7.1) with SHA-256 and MGF1-SHA-256;
//  - key generation with e = 65537 (the primes are libcrypto's).
// The encodings are ours, written out step by step so the items can show
// each value. The modular exponentiation is OpenSSL's libcrypto: the public
// one as BN_mod_exp, the private one through its RSA key (CRT, blinding,
// constant-time exponentiation), at every size from 1024 to 8192 bits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/keys/key_codec.h"
#include "platform/run_end.h"
#include "platform/secret.h"

namespace korvex::keys {

using Bytes = std::vector<std::uint8_t>;

// The signatures' hash: a digest of the registry, SHA-256, SHA-384 or
// SHA-512 (the ones whose DigestInfo the encodings know; isRsaHash says).
using RsaHash = DigestKind;
bool isRsaHash(DigestKind kind);
std::string_view rsaHashName(RsaHash hash);  // "SHA-256", ...
std::size_t rsaHashLength(RsaHash hash);     // 32, 48, 64

Bytes rsaDigest(RsaHash hash, std::span<const std::uint8_t> data);
// The digest of a file read in chunks (any size); Failed with the reason,
// which names the file in UTF-8.
// `goOn`, when given, hears the bytes read so far after each chunk; false
// stops the reading (Cancelled).
platform::RunEnd rsaDigestFile(RsaHash hash, const std::filesystem::path& path, Bytes& out, std::uint64_t& size,
                               std::string& error, const std::function<bool(std::uint64_t)>& goOn = nullptr);
// MGF1 of RFC 8017 B.2.1: `length` bytes from `seed`.
Bytes mgf1(RsaHash hash, std::span<const std::uint8_t> seed, std::size_t length);

// Bit length of a big-endian magnitude (0 for none).
std::size_t bitLength(std::span<const std::uint8_t> magnitude);

// An RSA key made ready for its operations: the public half always, the
// private half when the key has one.
class RsaEngine {
public:
    RsaEngine();
    ~RsaEngine();
    RsaEngine(const RsaEngine&) = delete;
    RsaEngine& operator=(const RsaEngine&) = delete;

    // False with the reason in `error` (size outside 1024..8192 bits, an
    // even modulus, a key libcrypto cannot take).
    bool load(const Key& key, std::string& error);
    std::size_t modulusBits() const { return bits_; }
    std::size_t modulusBytes() const { return (bits_ + 7) / 8; }
    bool hasPrivate() const;

    // Input of modulusBytes() bytes, as an integer below n (false otherwise);
    // output of modulusBytes() bytes.
    bool publicOp(std::span<const std::uint8_t> in, Bytes& out) const;
    bool privateOp(std::span<const std::uint8_t> in, platform::SecretBytes& out) const;

private:
    struct State;
    std::unique_ptr<State> s_;
    std::size_t bits_ = 0;
};

// --- EMSA-PKCS1-v1_5 (RFC 8017 9.2) ------------------------------------------

// DigestInfo = DER of AlgorithmIdentifier || digest (the prefixes of note 1).
Bytes digestInfo(RsaHash hash, std::span<const std::uint8_t> digest);
// EM = 00 || 01 || FF...FF || 00 || DigestInfo; false when emLen is too short.
bool emsaPkcs1v15Encode(RsaHash hash, std::span<const std::uint8_t> mHash, std::size_t emLen, Bytes& em);

// --- EMSA-PSS (RFC 8017 9.1) -------------------------------------------------

// Every value of the encoding and of its check, as one works them by hand.
struct PssTrace {
    Bytes salt, mPrime, h, dbMask, db, maskedDb, em;
    Bytes hCheck;  // verification: H' = Hash(M')
};

// emBits = modBits - 1. False when the salt does not fit (emLen < hLen + sLen + 2).
bool emsaPssEncode(RsaHash hash, std::span<const std::uint8_t> mHash, std::span<const std::uint8_t> salt,
                   std::size_t emBits, PssTrace& t);
// The largest salt a key of modBits takes with this hash.
std::size_t pssMaxSalt(RsaHash hash, std::size_t modBits);

enum class VerifyFault { None, BadPadding, HashMismatch };
// EMSA-PSS-VERIFY (9.1.2). saltLength < 0 takes the salt length the
// encoding shows. On a fault `why` says which step failed; `t` holds what was
// computed up to there.
VerifyFault emsaPssVerify(RsaHash hash, std::span<const std::uint8_t> mHash, std::span<const std::uint8_t> em,
                          std::size_t emBits, long saltLength, PssTrace& t, std::string& why);

// --- RSAES-OAEP (RFC 8017 7.1), SHA-256 and MGF1-SHA-256 --------------------

struct OaepTrace {
    Bytes lHash;
    platform::SecretBytes db, seed, dbMask, seedMask, maskedSeed, maskedDb, em, message;
};

// The longest message a k-byte modulus takes: k - 2 hLen - 2.
std::size_t oaepMaxMessage(std::size_t k);
// EME-OAEP encoding with a 32-byte seed; false when the message is too long.
bool oaepEncode(std::span<const std::uint8_t> label, std::span<const std::uint8_t> message,
                std::span<const std::uint8_t> seed, std::size_t k, OaepTrace& t);
// EME-OAEP decoding of a k-byte EM. Every check runs to the end whatever
// fails first, and the one answer is good or not (7.1.2 note: no detail
// may tell the failures apart).
bool oaepDecode(std::span<const std::uint8_t> label, std::span<const std::uint8_t> em, OaepTrace& t);

// --- random numbers and key generation ---------------------------------------

// Bytes from the system's generator (a PSS salt, an OAEP seed); false when
// it fails.
bool randomBytes(std::span<std::uint8_t> out);

// A fresh key of `bits` bits with e = 65537 from the system's generator.
// `goOn`, when given, is asked between prime candidates with a count of
// them so far; false stops the search (Cancelled). Failed with the reason
// in `error`.
platform::RunEnd rsaGenerate(std::size_t bits, Key& key, std::string& error,
                             const std::function<bool(std::uint64_t)>& goOn = nullptr);

}  // namespace korvex::keys
