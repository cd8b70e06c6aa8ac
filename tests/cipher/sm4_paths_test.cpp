// Every SM4 engine (bitsliced portable, AES-NI, VAES) gives OpenSSL's bytes:
// random keys and data of every block count up to 304 bytes and 20000
// bytes in ECB, CBC and CTR both ways, the single-block functions, the key
// schedule and the round listing.
#include <cstring>

#include "aes_des_support.h"
#include "algo/cipher/sm4.h"
#include "platform/cpu_features.h"
#include "sm4_annex_a.h"

namespace korvex::test {
namespace {

struct PathCase {
    const char* name;
    platform::CpuFeatures features;
};

std::vector<PathCase> paths()
{
    platform::CpuFeatures aesni = platform::detectedCpuFeatures();
    aesni.vaes = false;
    return {{"portable", platform::kPortableOnly}, {"aesni", aesni}, {"vaes", platform::detectedCpuFeatures()}};
}

TEST(Sm4Paths, EveryLengthMatchesOpenSslOnEveryPath)
{
    std::mt19937 rng(32907);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; n += 16)
        lengths.push_back(n);
    lengths.push_back(304);
    lengths.push_back(20000);
    for (const auto& p : paths()) {
        const platform::ScopedCpuFeatures scoped(p.features);
        for (const std::size_t bytes : lengths) {
            const Bytes key = randomBytes(rng, 16);
            const Bytes iv = randomBytes(rng, 16);
            const Bytes pt = randomBytes(rng, bytes);
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(bytes) + " key " + hexOf(key));
            Sm4Key ks;
            sm4SetKey(ks, key.data());
            const std::size_t blocks = bytes / 16;
            Bytes d = pt;
            sm4EcbEncrypt(ks, d.data(), blocks);
            const Bytes ecb = evpCrypt(EVP_sm4_ecb(), true, key, {}, pt);
            ASSERT_EQ(hexOf(d), hexOf(ecb));
            sm4EcbDecrypt(ks, d.data(), blocks);
            ASSERT_EQ(d, pt);
            sm4CbcEncrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_cbc(), true, key, iv, pt)));
            sm4CbcDecrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(d, pt);
            d = pt;
            sm4CbcDecrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_cbc(), false, key, iv, pt)));
            d = pt;
            sm4CtrCrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_ctr(), true, key, iv, pt)));
            if (blocks > 0) {
                Bytes one(16);
                sm4EncryptBlock(ks, pt.data(), one.data());
                ASSERT_EQ(hexOf(one), hexOf(Bytes(ecb.begin(), ecb.begin() + 16)));
                const BlockCipher inv = inverseBlockCipherOf(ks);
                inv(one.data(), one.data());
                ASSERT_EQ(hexOf(one), hexOf(Bytes(pt.begin(), pt.begin() + 16)));
            }
        }
    }
}

// The key schedule and the round listing (GB/T 32907-2016, Annex A,
// example 1) on every path, with the standard's ciphertext.
TEST(Sm4Paths, KeyScheduleAndTraceOnEveryPath)
{
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    for (const auto& p : paths()) {
        SCOPED_TRACE(p.name);
        const platform::ScopedCpuFeatures scoped(p.features);
        Sm4Key ks;
        sm4SetKey(ks, key.data());
        std::uint32_t x[36];
        sm4EncryptBlockTrace(ks, key.data(), x);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(ks.rk[i], kAnnexARoundKeys[i]) << "rk" << i;
            EXPECT_EQ(x[i + 4], kAnnexARoundOutputs[i]) << "X" << i + 4;
        }
        Bytes out(16);
        sm4EncryptBlock(ks, key.data(), out.data());
        EXPECT_EQ(hexOf(out), "681edf34d206965e86b3e94f536e4246");
    }
}

}  // namespace
}  // namespace korvex::test
