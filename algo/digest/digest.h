// The digests of the toolbox, in one registry: MD5 (RFC 1321), SHA-1 and
// SHA-224/256/384/512 (FIPS 180-4), SM3 (GB/T 32905-2016), SHA3-256/384/512
// (FIPS 202) and BLAKE2b-512 (RFC 7693), with their names, sizes and blocks,
// the one reader of a digest's name, and one-shot and streaming hashing over
// them. MD5 and the SHA-1/SHA-2 run on OpenSSL's EVP, which uses the
// processor's SHA extensions where it has them; SM3, SHA-3 and BLAKE2b are
// ours (sm3.h, sha3.h, blake2.h).
//
// Everything that picks a digest by name (HMAC, HKDF, PBKDF2, the file
// checks, the image checksums, the RSA signatures) goes through here, so a
// name typed for one is read the same way by every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korvex {

enum class DigestKind { Md5, Sha1, Sha224, Sha256, Sha384, Sha512, Sm3, Sha3_256, Sha3_384, Sha3_512, Blake2b512 };

inline constexpr std::size_t kMaxDigestBytes = 64;
// SHA3-224's rate, the largest block of a fixed-size digest (FIPS 202, 6.1).
inline constexpr std::size_t kMaxDigestBlockBytes = 144;

struct DigestInfo {
    DigestKind kind;
    const char* name;        // "SHA256", "SHA3-256": the keyed-digest items' lines ("hmac-sha256:")
    const char* shownName;   // "SHA-256": the file checks', image checksums' and signatures' lines
    std::size_t bytes;       // the digest's size
    std::size_t blockBytes;  // the block HMAC pads its key to: 64, 128 for SHA-384/512 and BLAKE2b, the
                             // rate for SHA-3 (136, 104, 72; FIPS 202, 6.1)
};

// Every digest, in the order of DigestKind.
std::span<const DigestInfo> digestRegistry();
const DigestInfo& digestInfo(DigestKind kind);

inline const char* digestName(DigestKind kind)
{
    return digestInfo(kind).name;
}
inline const char* digestShownName(DigestKind kind)
{
    return digestInfo(kind).shownName;
}
inline std::size_t digestBytes(DigestKind kind)
{
    return digestInfo(kind).bytes;
}
inline std::size_t digestBlockBytes(DigestKind kind)
{
    return digestInfo(kind).blockBytes;
}

// A digest's name as a user types it: "MD5", "SHA1", "SHA224", "SHA256",
// "SHA384", "SHA512", "SM3", "SHA3-256", "SHA3-384", "SHA3-512",
// "BLAKE2b-512" (or "BLAKE2b" alone), in any case, with white space around it
// (Unicode's, a full-width space included) and any '-', '_' or space inside
// ("SHA-256", "sha_256", "SHA 256", "Sm3", "sha3_256"); the
// SHA-2 sizes alone ("256") name SHA-224/256/384/512. ASCII only; nullopt
// for anything else, the empty text included (an item that has a default
// for an empty field says so itself).
std::optional<DigestKind> readDigestName(std::u16string_view text);
std::optional<DigestKind> readDigestName(std::string_view text);

// A running digest of any kind; copying copies the state (HMAC starts each
// MAC from copies of its two padded states).
class DigestStream {
public:
    explicit DigestStream(DigestKind kind);
    DigestStream(const DigestStream& other);
    DigestStream& operator=(const DigestStream& other);
    ~DigestStream();

    void update(const std::uint8_t* data, std::size_t length);
    void update(std::span<const std::uint8_t> data) { update(data.data(), data.size()); }
    // Writes bytes() bytes and ends the stream: a stream is used again only
    // after a copy is assigned to it (the copies HMAC runs on cost nothing
    // for a restart nobody needs).
    void finish(std::uint8_t* digest);
    std::vector<std::uint8_t> finish();

    DigestKind kind() const { return kind_; }
    std::size_t bytes() const { return digestBytes(kind_); }
    std::size_t blockBytes() const { return digestBlockBytes(kind_); }

private:
    struct Impl;
    DigestKind kind_;
    std::unique_ptr<Impl> impl_;
};

// The digest of `length` bytes into digestBytes(kind) bytes at `out`.
void computeDigest(DigestKind kind, const std::uint8_t* data, std::size_t length, std::uint8_t* out);
std::vector<std::uint8_t> computeDigest(DigestKind kind, std::span<const std::uint8_t> data);

}  // namespace korvex
