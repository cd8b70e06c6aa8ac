// The modes layer on its own, through BlockCipher as the authenticated modes
// use it: CTR over any length (a partial last block included), CBC and ECB
// in both directions, for AES-128/192/256 and SM4, against OpenSSL.
#include "algo/cipher/block_modes.h"

#include "aes_des_support.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/sm4.h"

namespace korvex::test {
namespace {

// Drives the block-mode templates with a forward and an inverse block function for each row of
// kVariants. Encrypted output is compared with OpenSSL, and the inverse function must then turn
// that same buffer back into the plaintext, so the order of the steps matters. Rows hold OpenSSL's
// getter functions, and the ecb getter also decides which kind of key is set up.
struct Variant {
    const char* name;
    std::size_t keyBytes;
    const EVP_CIPHER* (*ecb)();
    const EVP_CIPHER* (*cbc)();
    const EVP_CIPHER* (*ctr)();
};

const Variant kVariants[] = {
    {"AES-128", 16, EVP_aes_128_ecb, EVP_aes_128_cbc, EVP_aes_128_ctr},
    {"AES-192", 24, EVP_aes_192_ecb, EVP_aes_192_cbc, EVP_aes_192_ctr},
    {"AES-256", 32, EVP_aes_256_ecb, EVP_aes_256_cbc, EVP_aes_256_ctr},
    {"SM4", 16, EVP_sm4_ecb, EVP_sm4_cbc, EVP_sm4_ctr},
};

TEST(BlockModes, EveryModeThroughBlockCipherMatchesOpenSsl)
{
    std::mt19937 rng(38);
    for (const Variant& v : kVariants) {
        // 70 bytes are four blocks and 6 bytes over, so CTR meets every possible tail length
        // several times.
        for (std::size_t n = 0; n <= 70; ++n) {
            SCOPED_TRACE(std::string(v.name) + " length " + std::to_string(n));
            const Bytes key = randomBytes(rng, v.keyBytes), iv = randomBytes(rng, 16), pt = randomBytes(rng, n);
            // Both key objects are declared outside the branches so that they live as long as
            // forward and inverse, which are made from them.
            AesKey aes;
            Sm4Key sm4;
            BlockCipher forward, inverse;
            // SM4 is recognised by its getter; every other row is set up as AES, so a further
            // cipher needs its own branch.
            if (v.ecb == EVP_sm4_ecb) {
                sm4SetKey(sm4, key.data());
                forward = blockCipherOf(sm4);
                inverse = inverseBlockCipherOf(sm4);
            } else {
                ASSERT_TRUE(aesSetKey(aes, key.data(), key.size()));
                forward = blockCipherOf(aes);
                inverse = inverseBlockCipherOf(aes);
            }
            Bytes data = pt;
            modes::ctr<16>(forward, iv.data(), data.data(), data.size());
            ASSERT_EQ(hexOf(data), hexOf(evpCrypt(v.ctr(), true, key, iv, pt)));

            // Integer division rounds down to whole blocks: 70 / 16 * 16 is 64.
            const Bytes whole(pt.begin(), pt.begin() + static_cast<std::ptrdiff_t>(n / 16 * 16));
            data = whole;
            // Source and destination are the same buffer, so this also covers working in place.
            modes::ecb<16>(forward, data.data(), data.data(), data.size() / 16);
            ASSERT_EQ(hexOf(data), hexOf(evpCrypt(v.ecb(), true, key, {}, whole)));
            modes::ecb<16>(inverse, data.data(), data.data(), data.size() / 16);
            ASSERT_EQ(data, whole);
            data = whole;
            modes::cbcEncrypt<16>(forward, iv.data(), data.data(), data.size() / 16);
            const Bytes cbc = evpCrypt(v.cbc(), true, key, iv, whole);
            ASSERT_EQ(hexOf(data), hexOf(cbc));
            // The CBC-MAC chain plus its final encryption is the last CBC block.
            if (!whole.empty()) {
                std::uint8_t mac[16];
                const Bytes zero(16, 0);
                modes::cbcMacChain<16>(forward, zero.data(), whole.data(), whole.size() / 16, mac);
                forward(mac, mac);
                ASSERT_EQ(hexOf(mac, 16),
                          hexOf(evpCrypt(v.cbc(), true, key, zero, whole)).substr(2 * whole.size() - 32));
            }
            // data still holds the CBC ciphertext from above; the MAC steps read whole and leave
            // data alone.
            modes::cbcDecrypt<16>(inverse, iv.data(), data.data(), data.size() / 16);
            ASSERT_EQ(data, whole);
        }
    }
}

}  // namespace
}  // namespace korvex::test
