// SHA-1, SHA-256 and HMAC-SHA1 of our own on both paths (the processor's SHA
// extensions and portable C): the FIPS 180-4 examples, then OpenSSL on every
// length 0-300 and 20000.
#include <gtest/gtest.h>

#include <openssl/hmac.h>

#include <random>
#include <string>
#include <vector>

#include "algo/digest/sha1.h"
#include "algo/digest/sha256_compress.h"
#include "platform/cpu_features.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::bytesFromHex;
using test::hexOf;
using Bytes = std::vector<std::uint8_t>;

// Runs the SHA-1, SHA-256 and HMAC-SHA1 routines once under each set of processor features,
// against stored vectors and then against OpenSSL. Each test loops over the two paths and holds a
// scoped override for the length of one iteration, so the digest calls inside it use that path.
struct Path {
    const char* name;
    platform::CpuFeatures features;
};
std::vector<Path> paths()
{
    return {{"accelerated", platform::detectedCpuFeatures()}, {"portable", platform::kPortableOnly}};
}

// Any name other than "sha1" is hashed as SHA-256, so callers have to filter names first. The
// buffer fits the larger digest, and just the first 20 bytes are printed for SHA-1.
std::string ours(const char* algorithm, const Bytes& m)
{
    std::uint8_t d[32];
    if (std::string(algorithm) == "sha1") {
        sha1Digest(m.data(), m.size(), d);
        return hexOf(d, kSha1DigestSize);
    }
    sha256Digest(m.data(), m.size(), d);
    return hexOf(d, 32);
}

TEST(ShaPaths, PublishedExamplesOnBothPaths)
{
    for (const Path& path : paths()) {
        platform::ScopedCpuFeatures force(path.features);
        int seen = 0;
        for (const auto& r : test::readVectorFile("digest_one_shot.txt")) {
            const std::string& algorithm = r.at("algorithm");
            if (algorithm != "sha1" && algorithm != "sha256")
                continue;
            ++seen;
            EXPECT_EQ(ours(algorithm.c_str(), bytesFromHex(r.at("message"))), r.at("digest"))
                << path.name << " " << r.at("name");
        }
        // Without this count, a vector file that lost its rows for these two algorithms would pass
        // with nothing compared.
        EXPECT_EQ(seen, 4);
    }
}

TEST(ShaPaths, EveryLengthMatchesOpenSslOnBothPaths)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    lengths.push_back(20000);
    // Created outside the path loop and not reseeded, so the second path gets different messages
    // and keys from the first.
    std::mt19937 rng(18004);
    for (const Path& path : paths()) {
        platform::ScopedCpuFeatures force(path.features);
        for (const std::size_t n : lengths) {
            SCOPED_TRACE(std::string(path.name) + " length " + std::to_string(n));
            // Keys are 0 to 149 bytes long, on both sides of the 64-byte HMAC block. A key longer
            // than that is hashed before use, a shorter one is padded with zeros.
            const Bytes m = test::randomBytes(n, rng()), key = test::randomBytes(rng() % 150, rng());
            ASSERT_EQ(ours("sha1", m), test::opensslDigestHex("SHA1", m));
            ASSERT_EQ(ours("sha256", m), test::opensslDigestHex("SHA256", m));
            std::uint8_t mac[kSha1DigestSize], expected[EVP_MAX_MD_SIZE];
            unsigned len = 0;
            hmacSha1(key.data(), static_cast<std::int32_t>(key.size()), m.data(), static_cast<std::int32_t>(n), mac);
            ASSERT_NE(HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), m.data(), n, expected, &len), nullptr);
            ASSERT_EQ(hexOf(mac, sizeof mac), hexOf(expected, len));
        }
    }
}

}  // namespace
}  // namespace korvex
