// The digest items over hex text: "MD5" and "SHA512" through mbed TLS's
// generic one-shot digest; "SHA1", "SHA256" and "HMAC_SHA1" through our own
// SHA-1 and SHA-256, which use the processor's SHA extensions (mbed TLS has
// none on x86).
// mbedtls_md_info_from_type + mbedtls_md read the same in mbed TLS 2.28 and
// 3.x, where the per-algorithm *_ret functions are gone.
#include <mbedtls/md.h>

#include <array>
#include <cstdint>
#include <string>

#include "algo/digest/sha1.h"
#include "algo/digest/sha256_compress.h"
#include "items/digest/digest_items.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

using InputBuffer = std::array<std::uint8_t, kFieldCapacity>;

// Parses a field into `buffer`; on no bytes appends "return len 0\r\n" (after
// any parser message) and returns 0.
std::int32_t parseInput(Workbench& wb, Field field, InputBuffer& buffer)
{
    std::int32_t n = 0;
    hexStringToBytes(wb, field, buffer.data(), kFieldCapacity, n);
    if (n == 0)
        wb.appendRefusal("return len 0\r\n");
    return n;
}

// One digest of the n bytes into `out` (sized for the algorithm); 0 or the
// library's error code.
int digestOf(mbedtls_md_type_t type, const std::uint8_t* data, std::int32_t n, std::uint8_t* out)
{
    return mbedtls_md(mbedtls_md_info_from_type(type), data, static_cast<std::size_t>(n), out);
}

std::u16string digestSection(const char* header, const std::uint8_t* digest, std::size_t size)
{
    std::u16string text = widenLatin1(header);
    text += hexRun(digest, size, "%02x ");
    text += u"\r\n";
    return text;
}

}  // namespace

Outcome calcMd5(Workbench& wb)
{
    InputBuffer data{};
    const std::int32_t n = parseInput(wb, Field::InputA, data);
    if (n == 0)
        return Outcome::Failed;
    std::uint8_t digest[16];
    const int r = digestOf(MBEDTLS_MD_MD5, data.data(), n, digest);
    if (r != 0) {
        return refuse(wb, formatAscii("mbedtls_md5_ret return %d\r\n", r));
    }
    wb.appendResult(digestSection("digest:\r\n", digest, sizeof digest));
    return Outcome::Ok;
}

Outcome calcHmacSha1(Workbench& wb)
{
    InputBuffer message{};
    const std::int32_t n = parseInput(wb, Field::InputA, message);
    if (n == 0)
        return Outcome::Failed;
    InputBuffer key{};
    const std::int32_t keyLength = parseInput(wb, Field::InputB, key);
    if (keyLength == 0)
        return Outcome::Failed;
    std::uint8_t digest[kSha1DigestSize];
    hmacSha1(key.data(), keyLength, message.data(), n, digest);
    wb.clearResult();
    wb.appendResult(digestSection("digest:\r\n", digest, sizeof digest));
    return Outcome::Ok;
}

namespace {

// The SHA items have no failure line of their own: a digest of the bytes
// read cannot fail.
Outcome runShaDigest(Workbench& wb, void (*digestFn)(const std::uint8_t*, std::size_t, std::uint8_t*), std::size_t size)
{
    InputBuffer data{};
    const std::int32_t n = parseInput(wb, Field::InputA, data);
    if (n == 0)
        return Outcome::Failed;
    std::uint8_t digest[64] = {};
    digestFn(data.data(), static_cast<std::size_t>(n), digest);
    wb.clearResult();
    wb.appendResult(digestSection("digest:\r\n", digest, size));
    return Outcome::Ok;
}

}  // namespace

Outcome calcSha1(Workbench& wb)
{
    return runShaDigest(wb, sha1Digest, kSha1DigestSize);
}
Outcome calcSha256(Workbench& wb)
{
    return runShaDigest(wb, sha256Digest, 32);
}

Outcome calcSha512(Workbench& wb)
{
    InputBuffer data{};
    const std::int32_t n = parseInput(wb, Field::InputA, data);
    if (n == 0)
        return Outcome::Failed;
    wb.clearResult();
    // One buffer for the three digests: SHA-384 and SHA-224 fill its front.
    std::uint8_t digest[64] = {};
    digestOf(MBEDTLS_MD_SHA512, data.data(), n, digest);
    wb.appendResult(digestSection("sha512 digest:\r\n", digest, 64));
    digestOf(MBEDTLS_MD_SHA384, data.data(), n, digest);
    wb.appendResult(digestSection("sha384 digest:\r\n", digest, 48));
    digestOf(MBEDTLS_MD_SHA224, data.data(), n, digest);
    wb.appendResult(digestSection("sha224 digest:\r\n", digest, 28));
    return Outcome::Ok;
}

}  // namespace korvex
