// HMAC over every digest, HKDF and PBKDF2: the published vectors (RFC 2202,
// RFC 4231, RFC 5869, RFC 6070, RFC 7914, IEEE 802.11i) and OpenSSL's EVP
// on random inputs, SM3 included.
#include "algo/digest/hmac.h"
#include "algo/digest/kdf.h"
#include "algo/digest/sha256_compress.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <random>

#include <gtest/gtest.h>

#include "digest/openssl_digest.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Vector files name their digests in text, and this goes through the registry's own reader. An
// unknown name fails the test but still has to return something, so SHA-256 stands in and the run
// goes on.
DigestKind kindOf(const std::string& name)
{
    const auto k = readDigestName(u16(name));
    EXPECT_TRUE(k.has_value()) << name;
    return k.value_or(DigestKind::Sha256);
}

// Listed by hand: a kind added to the registry gets no HMAC, HKDF or PBKDF2 comparison with
// OpenSSL until it is added here.
constexpr DigestKind kAll[] = {DigestKind::Md5,      DigestKind::Sha1,     DigestKind::Sha224,    DigestKind::Sha256,
                               DigestKind::Sha384,   DigestKind::Sha512,   DigestKind::Sm3,       DigestKind::Sha3_256,
                               DigestKind::Sha3_384, DigestKind::Sha3_512, DigestKind::Blake2b512};

// The generator is taken by reference and moves on with each call. With a fixed seed the data
// repeat from run to run, but adding or reordering calls changes all that follow.
Bytes randomBytes(std::mt19937& rng, std::size_t n)
{
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng());
    return b;
}

TEST(Hmac, PublishedVectors)
{
    for (const auto& r : readVectorFile("hmac_sha2_rfc4231.txt")) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const DigestKind k = kindOf(r.at("digest"));
        const Bytes key = bytesFromHex(r.at("key")), data = bytesFromHex(r.at("data"));
        std::uint8_t mac[kMaxDigestBytes];
        hmac(k, key.data(), key.size(), data.data(), data.size(), mac);
        // The expected value may be shorter than the digest, as in RFC 4231's truncated case, so
        // its own length decides how many leading bytes are compared.
        const std::string expected = r.at("mac");
        EXPECT_EQ(hexOf(mac, expected.size() / 2), expected);
    }
    // RFC 2202's HMAC-SHA1 cases through the generic HMAC too.
    for (const auto& r : readVectorFile("digest_hmac_sha1_rfc2202.txt")) {
        SCOPED_TRACE(r.where());
        const Bytes key = bytesFromHex(r.at("key")), data = bytesFromHex(r.at("data"));
        std::uint8_t mac[20];
        hmac(DigestKind::Sha1, key.data(), key.size(), data.data(), data.size(), mac);
        EXPECT_EQ(hexOf(mac, 20), r.at("digest"));
    }
}

// Keys around the block sizes (64 and 128 bytes) and messages up to the
// field capacity, every digest, against OpenSSL's HMAC.
// Every Wycheproof HMAC-SHA3-256 case: a valid tag is the MAC's first
// bytes, an invalid one is not.
TEST(Hmac, WycheproofSha3_256)
{
    const auto rows = readVectorFile("hmac_sha3_256_wycheproof.txt");
    ASSERT_EQ(rows.size(), 174u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const Bytes key = bytesFromHex(r.at("key")), data = bytesFromHex(r.at("msg"));
        std::uint8_t mac[kMaxDigestBytes];
        hmac(kindOf("sha3_256"), key.data(), key.size(), data.data(), data.size(), mac);
        const std::string tag = r.at("tag");
        // Compares two truth values, so it fails both when a valid tag does not match and when an
        // invalid one does. A tag of 32 hex digits is held against the first 16 bytes of the MAC.
        EXPECT_EQ(hexOf(mac, tag.size() / 2) == tag, r.at("result") == "valid");
    }
}

TEST(Hmac, MatchesOpenSslForEveryDigest)
{
    std::mt19937 rng(2104);
    for (const DigestKind k : kAll) {
        // A key longer than the digest's block is hashed first. The block is 64 bytes for SHA-256
        // and 128 for SHA-512, but 136 for SHA3-256, where of these lengths 300 alone takes that
        // path.
        for (const std::size_t keyBytes : {0u, 1u, 20u, 63u, 64u, 65u, 127u, 128u, 129u, 300u}) {
            for (const std::size_t n : {0u, 1u, 55u, 56u, 64u, 111u, 112u, 128u, 1000u, 20000u}) {
                const Bytes key = randomBytes(rng, keyBytes), m = randomBytes(rng, n);
                std::uint8_t ours[kMaxDigestBytes], theirs[EVP_MAX_MD_SIZE];
                unsigned len = 0;
                hmac(k, key.data(), key.size(), m.data(), m.size(), ours);
                const std::uint8_t none = 0;  // OpenSSL refuses a null key pointer, even for length 0
                ASSERT_NE(HMAC(evpOf(k), key.empty() ? &none : key.data(), static_cast<int>(key.size()), m.data(),
                               m.size(), theirs, &len),
                          nullptr);
                // OpenSSL's own length is checked first, because it then sets how many bytes of
                // both buffers are compared.
                ASSERT_EQ(len, digestBytes(k));
                ASSERT_EQ(hexOf(ours, len), hexOf(theirs, len))
                    << digestName(k) << " key " << keyBytes << " data " << n;
            }
        }
    }
}

TEST(Hkdf, PublishedVectors)
{
    const auto rows = readVectorFile("hkdf_rfc5869.txt");
    ASSERT_EQ(rows.size(), 7u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const DigestKind k = kindOf(r.at("digest"));
        const Bytes ikm = bytesFromHex(r.at("ikm")), salt = bytesFromHex(r.at("salt")),
                    info = bytesFromHex(r.at("info"));
        std::uint8_t prk[kMaxDigestBytes];
        // The two halves are checked one after the other: the extracted key against the file, then
        // the expansion that starts from it. A failure thus shows which half is wrong.
        hkdfExtract(k, salt.data(), salt.size(), ikm.data(), ikm.size(), prk);
        EXPECT_EQ(hexOf(prk, digestBytes(k)), r.at("prk"));
        Bytes okm(static_cast<std::size_t>(std::stoi(r.at("length"))));
        std::vector<Bytes> blocks;
        ASSERT_TRUE(hkdfExpand(k, prk, digestBytes(k), info.data(), info.size(), okm.data(), okm.size(), &blocks));
        EXPECT_EQ(hexOf(okm), r.at("okm"));
        // The optional last argument collects the expansion's blocks, and their number is the
        // length divided by the digest size, rounded up: 42 bytes of SHA-256 output take (42 + 31)
        // / 32 = 2.
        EXPECT_EQ(blocks.size(), (okm.size() + digestBytes(k) - 1) / digestBytes(k));
        // The first block is kept whole, and the output begins with it. Two hex digits per byte
        // give the doubled length.
        EXPECT_EQ(hexOf(blocks[0]), r.at("okm").substr(0, 2 * digestBytes(k)));
    }
}

// Extract and expand in one call, which is what OpenSSL's HKDF does when no mode is set. The
// parameters hold pointers and not copies, so md and the byte vectors must live until the
// derivation is done.
Bytes opensslHkdf(DigestKind k, const Bytes& salt, const Bytes& ikm, const Bytes& info, std::size_t length)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    const std::string md = EVP_MD_get0_name(evpOf(k));
    // Room for the digest, key, salt, info and the end mark. Without a salt one slot stays unused,
    // which is why the index counts along.
    OSSL_PARAM params[5];
    int i = 0;
    params[i++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(md.c_str()), 0);
    params[i++] =
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(ikm.data()), ikm.size());
    // An empty salt is left out altogether. HKDF then uses a digest's length of zeros, and HMAC
    // pads an empty key with zeros to the same block, so both sides still agree.
    if (!salt.empty())
        params[i++] =
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size());
    params[i++] =
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size());
    params[i] = OSSL_PARAM_construct_end();
    Bytes out(length);
    const bool ok = ctx && EVP_KDF_derive(ctx, out.data(), out.size(), params) == 1;
    // Both free functions accept null, so a failed fetch needs no path of its own. They come
    // before the check, which only reports.
    EVP_KDF_CTX_free(ctx);
    EVP_KDF_free(kdf);
    EXPECT_TRUE(ok) << "OpenSSL HKDF failed";
    return out;
}

TEST(Hkdf, MatchesOpenSslAndRefusesLengths)
{
    std::mt19937 rng(5869);
    for (const DigestKind k : kAll) {
        const std::size_t h = digestBytes(k);
        // The block counter in HKDF is a single byte starting at 1, so 255 digests is the longest
        // output: 8160 bytes for SHA-256. The lengths around h cover a cut block, a whole one and
        // one byte into the second.
        for (const std::size_t length : {std::size_t{1}, h - 1, h, h + 1, 3 * h, 255 * h}) {
            // About a third of the salts are made empty on purpose; a plain draw below 100 would
            // seldom give one.
            const Bytes salt = randomBytes(rng, rng() % 3 == 0 ? 0 : rng() % 100);
            const Bytes ikm = randomBytes(rng, 1 + rng() % 100), info = randomBytes(rng, rng() % 100);
            std::uint8_t prk[kMaxDigestBytes];
            hkdfExtract(k, salt.data(), salt.size(), ikm.data(), ikm.size(), prk);
            Bytes okm(length);
            ASSERT_TRUE(hkdfExpand(k, prk, h, info.data(), info.size(), okm.data(), okm.size()));
            ASSERT_EQ(hexOf(okm), hexOf(opensslHkdf(k, salt, ikm, info, length))) << digestName(k) << " " << length;
        }
        std::uint8_t prk[kMaxDigestBytes] = {}, out[1] = {};
        // Zero bytes of output are refused, and so is one byte past the limit, 8161 for SHA-256.
        // The info is null with length 0 in both calls, so the output length is what sets them
        // apart from the calls above.
        EXPECT_FALSE(hkdfExpand(k, prk, h, nullptr, 0, out, 0));
        Bytes tooLong(255 * h + 1);
        EXPECT_FALSE(hkdfExpand(k, prk, h, nullptr, 0, tooLong.data(), tooLong.size()));
    }
}

// FIPS 180-4's one-block example ("abc") on both paths, then both paths on
// random states and blocks (the extensions' path runs where the processor has
// them, as on the test machine).
TEST(Sha256Compress, OneBlockExampleAndBothPathsAgree)
{
    // The message is padded by hand, as the compression function takes a finished block: 0x80
    // behind "abc", zeros, and the length in bits, 3 * 8 = 24, in the last byte.
    std::uint8_t block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    for (const auto fn : {sha256Compress, sha256CompressPortable}) {
        std::uint32_t state[8];
        // A fresh copy for each function, because the state is updated in place and the second one
        // must not start from the first one's result.
        std::copy(std::begin(kSha256InitialHash), std::end(kSha256InitialHash), state);
        fn(state, block);
        // The first and last words of the published digest of "abc", ba7816bf and f20015ad.
        // Comparing them as numbers leaves out the step that writes them big-endian.
        EXPECT_EQ(state[0], 0xba7816bfu);
        EXPECT_EQ(state[7], 0xf20015adu);
    }
    std::mt19937 rng(1804);
    for (int trial = 0; trial < 1000; ++trial) {
        std::uint32_t a[8], b[8];
        // Both paths must start from the same state. It is random rather than the initial hash, as
        // the blocks after the first in a long message start from other states too.
        for (int i = 0; i < 8; ++i)
            a[i] = b[i] = static_cast<std::uint32_t>(rng());
        for (auto& v : block)
            v = static_cast<std::uint8_t>(rng());
        sha256Compress(a, block);
        sha256CompressPortable(b, block);
        ASSERT_TRUE(std::equal(a, a + 8, b)) << trial;
    }
}

TEST(Pbkdf2, PublishedVectors)
{
    for (const auto& r : readVectorFile("pbkdf2_vectors.txt")) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const DigestKind k = kindOf(r.at("digest"));
        const Bytes p = bytesFromHex(r.at("password")), s = bytesFromHex(r.at("salt"));
        Bytes dk(static_cast<std::size_t>(std::stoi(r.at("length"))));
        ASSERT_EQ(pbkdf2(k, p.data(), p.size(), s.data(), s.size(),
                         static_cast<std::uint32_t>(std::stoul(r.at("iterations"))), dk.data(), dk.size()),
                  platform::RunEnd::Done);
        EXPECT_EQ(hexOf(dk), r.at("dk"));
    }
}

TEST(Pbkdf2, MatchesOpenSslForEveryDigest)
{
    std::mt19937 rng(8018);
    for (const DigestKind k : kAll) {
        const std::size_t h = digestBytes(k);
        for (const std::uint32_t iterations : {1u, 2u, 3u, 1000u}) {
            // A cut first block, one whole block, one byte into the second, and two blocks with
            // five bytes of a third.
            for (const std::size_t length : {std::size_t{1}, h, h + 1, 2 * h + 5}) {
                // Passwords run to 139 bytes, past the 64- and 128-byte blocks, so some are hashed
                // before they serve as the HMAC key. Either value can also be empty.
                const Bytes p = randomBytes(rng, rng() % 140), s = randomBytes(rng, rng() % 70);
                Bytes ours(length), theirs(length);
                Pbkdf2Trace trace;
                ASSERT_EQ(pbkdf2(k, p.data(), p.size(), s.data(), s.size(), iterations, ours.data(), length, &trace),
                          platform::RunEnd::Done);
                ASSERT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(p.data()), static_cast<int>(p.size()),
                                            s.data(), static_cast<int>(s.size()), static_cast<int>(iterations),
                                            evpOf(k), static_cast<int>(length), theirs.data()),
                          1);
                ASSERT_EQ(hexOf(ours), hexOf(theirs)) << digestName(k) << " c " << iterations << " dkLen " << length;
                // U1 = PRF(P, S || INT(1)); for one iteration T1 = U1.
                Bytes salted = s;
                // The block number as four bytes, high byte first, behind the salt.
                for (const std::uint8_t b : {0, 0, 0, 1})
                    salted.push_back(b);
                std::uint8_t u1[kMaxDigestBytes];
                hmac(k, p.data(), p.size(), salted.data(), salted.size(), u1);
                ASSERT_EQ(hexOf(trace.u1), hexOf(u1, h));
                // With one iteration there is no second HMAC, so the trace must leave u2 empty;
                // from two on it must hold something.
                ASSERT_EQ(trace.u2.empty(), iterations == 1);
            }
        }
    }
}

TEST(Pbkdf2, ProgressSeesTheWholeRunAndCanStopIt)
{
    const std::uint8_t p[] = {'p'}, s[] = {'s'};
    // 40 bytes of SHA-256 output need a second block of which 8 bytes are used. Its iterations
    // count in full, hence 2 * 40000 in the total below.
    std::uint8_t dk[40];
    std::uint64_t last = 0, total = 0;
    int calls = 0;
    ASSERT_EQ(pbkdf2(DigestKind::Sha256, p, 1, s, 1, 40000, dk, sizeof dk, nullptr,
                     [&](std::uint64_t d, std::uint64_t t) {
                         // The count may stand still between calls but not go back. Returning true
                         // lets the run continue.
                         EXPECT_GE(d, last);
                         last = d;
                         total = t;
                         ++calls;
                         return true;
                     }),
              platform::RunEnd::Done);
    EXPECT_EQ(total, 80000u);  // two blocks of 32 bytes
    // The last call has to report the full count, so that a progress display ends at its total.
    EXPECT_EQ(last, total);
    EXPECT_GT(calls, 2);
    EXPECT_EQ(pbkdf2(DigestKind::Sha256, p, 1, s, 1, 40000, dk, sizeof dk, nullptr,
                     [](std::uint64_t, std::uint64_t) { return false; }),
              platform::RunEnd::Cancelled);
    // The buffer still held the whole key of the first run, so 80 zero digits show that the
    // stopped run cleared all 40 bytes and did not merely leave them alone.
    EXPECT_EQ(hexOf(dk, sizeof dk), std::string(80, '0')) << "a stopped run leaves no partial key";
    // Zero iterations and a zero output length are refused as Failed, a result distinct from
    // Cancelled.
    EXPECT_EQ(pbkdf2(DigestKind::Sha256, p, 1, s, 1, 0, dk, sizeof dk), platform::RunEnd::Failed);
    EXPECT_EQ(pbkdf2(DigestKind::Sha256, p, 1, s, 1, 1, dk, 0), platform::RunEnd::Failed);
}

}  // namespace
}  // namespace korvex::test
