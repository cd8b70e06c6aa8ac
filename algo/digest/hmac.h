// HMAC (RFC 2104, FIPS 198-1) over every digest of the module: MD5, SHA-1,
// SHA-224/256/384/512 (mbed TLS's streaming digests) and SM3 (our own), and
// the key derivations built on it: HKDF (RFC 5869) and PBKDF2 (RFC 8018).
//
// An HmacKey holds the hash states after K0 ^ ipad and K0 ^ opad, so each
// further MAC under the same key costs the message's blocks plus one block
// each side; PBKDF2's iterations run on that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace korvex {

enum class DigestKind { Md5, Sha1, Sha224, Sha256, Sha384, Sha512, Sm3 };

inline constexpr std::size_t kMaxDigestBytes = 64;

// "MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "SM3", in any case,
// with or without a hyphen after "SHA" ("SHA-256"); nothing else.
std::optional<DigestKind> digestByName(std::u16string_view name);
// The canonical name, as the list above writes it.
const char* digestName(DigestKind kind);
std::size_t digestBytes(DigestKind kind);
// The compression function's block: 64 bytes, 128 for SHA-384 and SHA-512.
std::size_t digestBlockBytes(DigestKind kind);

// A running hash of any kind; copying copies the state.
class HashState {
public:
    explicit HashState(DigestKind kind);
    HashState(const HashState& other);
    HashState& operator=(const HashState& other);
    ~HashState();

    void update(const std::uint8_t* data, std::size_t length);
    // Writes digestBytes(kind) bytes; the state must be started again (or
    // copied over) before further use.
    void finish(std::uint8_t* digest);
    DigestKind kind() const { return kind_; }
    std::size_t blockBytes() const;

private:
    struct Impl;
    DigestKind kind_;
    std::unique_ptr<Impl> impl_;
};

class HmacKey {
public:
    HmacKey(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes);
    // HMAC(K, message) into digestBytes(kind) bytes; `out` may be the message.
// Not for use from two threads at once (the working states are shared).
    void mac(const std::uint8_t* message, std::size_t length, std::uint8_t* out) const;
    // HMAC(K, part1 || part2 || part3) without joining the parts.
    void mac3(const std::uint8_t* p1, std::size_t n1, const std::uint8_t* p2, std::size_t n2,
              const std::uint8_t* p3, std::size_t n3, std::uint8_t* out) const;
    std::size_t bytes() const { return digestBytes(kind_); }

private:
    DigestKind kind_;
    HashState inner_, outer_;           // after K0 ^ ipad and K0 ^ opad
    mutable HashState workIn_, workOut_;  // copies of them for each MAC
};

void hmac(DigestKind kind, const std::uint8_t* key, std::size_t keyBytes, const std::uint8_t* message,
          std::size_t length, std::uint8_t* out);

// ---- HKDF, RFC 5869 -------------------------------------------------------

// PRK = HMAC(salt, IKM); an empty salt stands for HashLen zero bytes.
void hkdfExtract(DigestKind kind, const std::uint8_t* salt, std::size_t saltBytes, const std::uint8_t* ikm,
                 std::size_t ikmBytes, std::uint8_t* prk);
inline std::size_t hkdfMaxOutput(DigestKind kind) { return 255 * digestBytes(kind); }
// OKM = the first L bytes of T(1) || T(2) || ...; false for L = 0 or above
// 255 * HashLen. Each T(i) is appended to `blocks` when it is given.
bool hkdfExpand(DigestKind kind, const std::uint8_t* prk, std::size_t prkBytes, const std::uint8_t* info,
                std::size_t infoBytes, std::uint8_t* okm, std::size_t length,
                std::vector<std::vector<std::uint8_t>>* blocks = nullptr);

// ---- PBKDF2, RFC 8018, 5.2 ------------------------------------------------

struct Pbkdf2Trace {
    std::vector<std::uint8_t> u1, u2;  // of the first block (U2 empty for one iteration)
};

// DK of `length` bytes. `progress`, when given, is called now and then with
// the iterations done so far out of iterations * blocks and returns false to
// stop; pbkdf2 then returns false (DK is wiped). Also false for zero
// iterations or length.
bool pbkdf2(DigestKind kind, const std::uint8_t* password, std::size_t passwordBytes, const std::uint8_t* salt,
            std::size_t saltBytes, std::uint32_t iterations, std::uint8_t* dk, std::size_t length,
            Pbkdf2Trace* trace = nullptr, const std::function<bool(std::uint64_t, std::uint64_t)>& progress = {});

}  // namespace korvex
