// AES-GCM on each of its paths, forced in turn: the one-pass loop on 256-bit
// vectors (VAES and VPCLMULQDQ) and on 128-bit ones (AES-NI and PCLMULQDQ),
// the two passes with carry-less GHASH over the portable AES, and the
// portable path throughout. Every key size against OpenSSL on random inputs
// of every length 0-300 and 20000, and the one-pass loop's inc32 wrapping.
#include <random>
#include <string>

#include "aes_des_support.h"
#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/ghash.h"
#include "openssl_aead.h"
#include "platform/cpu_features.h"

namespace korvex::test {
namespace {

struct Path {
    const char* name;
    platform::CpuFeatures features;
};

std::vector<Path> gcmPaths()
{
    platform::CpuFeatures narrow = platform::detectedCpuFeatures();
    narrow.vaes = narrow.vpclmul = false;
    platform::CpuFeatures hashOnly = narrow;
    hashOnly.aesni = false;
    return {{"as detected", platform::detectedCpuFeatures()},
            {"128-bit vectors", narrow},
            {"carry-less GHASH, portable AES", hashOnly},
            {"portable", platform::kPortableOnly}};
}

TEST(GcmPaths, EveryPathAndKeySizeMatchesOpenSslOnEveryLength)
{
    std::mt19937 rng(42017);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    lengths.push_back(20000);
    for (const Path& path : gcmPaths()) {
        const platform::ScopedCpuFeatures forced(path.features);
        for (const std::size_t keyBytes : {std::size_t{16}, std::size_t{24}, std::size_t{32}}) {
            for (const std::size_t n : lengths) {
                // Now and then an IV of another length (J0 from GHASH) and
                // associated data of many blocks.
                const std::size_t ivBytes = n % 7 == 3 ? 1 + rng() % 64 : 12;
                const std::size_t aadBytes = n % 5 == 1 ? rng() % 300 : rng() % 40;
                const Bytes key = randomBytes(rng, keyBytes), iv = randomBytes(rng, ivBytes),
                            aad = randomBytes(rng, aadBytes), pt = randomBytes(rng, n);
                SCOPED_TRACE(std::string(path.name) + " key " + std::to_string(keyBytes) + " length " +
                             std::to_string(n) + " iv " + std::to_string(ivBytes) + " aad " + std::to_string(aadBytes));
                AesKey aes;
                ASSERT_TRUE(aesSetKey(aes, key.data(), key.size()));
                Bytes data = pt, tag(16);
                ASSERT_TRUE(gcmEncrypt(blockCipherOf(aes), iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                       data.size(), tag.data(), tag.size()));
                Bytes sealed = data;
                sealed.insert(sealed.end(), tag.begin(), tag.end());
                ASSERT_EQ(hexOf(sealed), hexOf(opensslAead(false, key, iv, aad, pt, 16)));
                // A tag one bit off: refused, the ciphertext left as it was.
                const Bytes ciphertext = data;
                tag[n % 16] ^= 0x01;
                ASSERT_FALSE(gcmDecrypt(blockCipherOf(aes), iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                        data.size(), tag.data(), tag.size()));
                ASSERT_EQ(data, ciphertext);
                tag[n % 16] ^= 0x01;
                ASSERT_TRUE(gcmDecrypt(blockCipherOf(aes), iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                       data.size(), tag.data(), tag.size()));
                ASSERT_EQ(data, pt);
            }
        }
    }
}

// The one-pass loop from the counter block ...ffff fff5: the twelfth block
// wraps to ...0000 0000, the first 96 bits unchanged. The keystream is
// OpenSSL's ECB of those counter blocks, the accumulator what GHASH alone
// gives over the ciphertext, and the counter comes back past the blocks done.
TEST(GcmPaths, OnePassCounterWrapsInItsLast32Bits)
{
    const Bytes key = bytesFromHex("feffe9928665731c6d6a8f9467308308");
    const Bytes start = bytesFromHex("cafebabefacedbaddecaf888fffffff5");
    const std::size_t blocks = 40;
    Bytes counters, c = start;
    for (std::size_t i = 0; i <= blocks; ++i) {
        counters.insert(counters.end(), c.begin(), c.end());
        modes::ctrIncrement<4>(c.data() + 12);
    }
    ASSERT_EQ(hexOf(counters.data() + 16 * 11, 16), "cafebabefacedbaddecaf88800000000");
    const Bytes keystream = evpCrypt(EVP_aes_128_ecb(), true, key, {}, counters);
    std::mt19937 rng(5);
    const Bytes h = randomBytes(rng, 16), plain = randomBytes(rng, 16 * blocks);
    for (const Path& path : gcmPaths()) {
        const platform::ScopedCpuFeatures forced(path.features);
        AesKey k;
        ASSERT_TRUE(aesSetKey(k, key.data(), key.size()));
        const BlockCipher cipher = blockCipherOf(k);
        for (const bool decrypt : {false, true}) {
            SCOPED_TRACE(std::string(path.name) + (decrypt ? " decrypt" : " encrypt"));
            Ghash fused(h.data());
            Bytes data = plain, counter = start;
            const std::size_t done = fused.carrylessKey()
                                         ? cipher.gcm(cipher.key, *fused.carrylessKey(), fused.accumulator(),
                                                      counter.data(), data.data(), blocks, decrypt)
                                         : 0;
            if (platform::cpuFeatures().aesni && platform::cpuFeatures().pclmul) {
                ASSERT_GE(done, 32u);
            }
            Bytes expected = plain;
            for (std::size_t i = 0; i < 16 * done; ++i)
                expected[i] ^= keystream[i];
            EXPECT_EQ(hexOf(data), hexOf(expected));
            EXPECT_EQ(hexOf(counter), hexOf(counters.data() + 16 * done, 16));
            Ghash alone(h.data());
            alone.update(decrypt ? plain.data() : expected.data(), done);
            Bytes a(16), b(16);
            fused.value(a.data());
            alone.value(b.data());
            EXPECT_EQ(hexOf(a), hexOf(b));
        }
    }
}

}  // namespace
}  // namespace korvex::test
