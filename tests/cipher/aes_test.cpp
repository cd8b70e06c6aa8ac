// The AES core: published vectors (FIPS 197, NIST SP 800-38A), the key
// schedule, the CTR counter, and random data against OpenSSL.
#include "algo/cipher/aes.h"

#include <cstring>

#include "aes_des_support.h"

namespace korvex::test {
namespace {

// Checks AES key expansion, parameters, counter stepping and the ECB, CBC and CTR loops against
// fixed values and OpenSSL. The vector and random tests go through ourCrypt, which works out the
// key size from the key's length, expands the key for ECB and CBC, and hands the raw key to
// aesCtrCrypt for CTR. The openssl helper picks the reference cipher from the same length and mode
// name. Both selectors take a length other than 16 or 24 as AES-256, so callers must pass real AES
// key lengths.
AesKeySize sizeForKey(std::size_t keyBytes)
{
    return keyBytes == 16 ? AesKeySize::Aes128 : keyBytes == 24 ? AesKeySize::Aes192 : AesKeySize::Aes256;
}

// A mode other than ECB or CBC gives CTR here, while ourCrypt treats a mode other than CTR or ECB
// as CBC. A new mode name therefore needs a branch in both.
const EVP_CIPHER* openssl(std::size_t keyBytes, const std::string& mode)
{
    if (mode == "ECB")
        return keyBytes == 16 ? EVP_aes_128_ecb() : keyBytes == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    if (mode == "CBC")
        return keyBytes == 16 ? EVP_aes_128_cbc() : keyBytes == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    return keyBytes == 16 ? EVP_aes_128_ctr() : keyBytes == 24 ? EVP_aes_192_ctr() : EVP_aes_256_ctr();
}

// Our mode loops, as the items run them; encrypt or decrypt in place.
void ourCrypt(const std::string& mode, bool encrypt, const Bytes& key, const Bytes& iv, Bytes& data)
{
    const AesParameterSet p = aesParameters(sizeForKey(key.size()));
    std::uint8_t rk[kAesMaxRoundKeyBytes];
    // A partial last block would be dropped here, so ECB and CBC callers pass whole blocks.
    const std::size_t blocks = data.size() / 16;
    // CTR is its own inverse, so encrypt is not looked at. The branch returns before aesExpandKey
    // because aesCtrCrypt takes the key itself.
    if (mode == "CTR") {
        // A failed ASSERT leaves ourCrypt only; the calling test carries on and compares data as
        // it stands.
        ASSERT_TRUE(aesCtrCrypt(sizeForKey(key.size()), data.data(), static_cast<std::int32_t>(data.size()), key.data(),
                                iv.data()));
        return;
    }
    aesExpandKey(p, rk, key.data());
    if (mode == "ECB") {
        encrypt ? aesEcbEncrypt(p, rk, data.data(), blocks) : aesEcbDecrypt(p, rk, data.data(), blocks);
    } else {
        encrypt ? aesCbcEncrypt(p, rk, iv.data(), data.data(), blocks)
                : aesCbcDecrypt(p, rk, iv.data(), data.data(), blocks);
    }
}

TEST(AesCore, PublishedVectorsBothDirections)
{
    const auto rows = readVectorFile("aes_vectors.txt");
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.at("name"));
        const Bytes key = bytesFromHex(r.at("key"));
        // Rows without an IV get 16 zero bytes, so ourCrypt always receives a full-length one.
        const Bytes iv = r.has("iv") ? bytesFromHex(r.at("iv")) : Bytes(16, 0);
        const Bytes pt = bytesFromHex(r.at("plaintext"));
        const Bytes ct = bytesFromHex(r.at("ciphertext"));
        const Bytes ivBefore = iv;
        Bytes data = pt;
        ourCrypt(r.at("mode"), true, key, iv, data);
        EXPECT_EQ(hexOf(data), hexOf(ct));
        // Works on the output of the encryption above, so this is a round trip back to the
        // plaintext.
        ourCrypt(r.at("mode"), false, key, iv, data);
        EXPECT_EQ(hexOf(data), hexOf(pt));
        EXPECT_EQ(iv, ivBefore) << "the IV is only read";
    }
}

// FIPS 197, Appendix A: the last four words of each key expansion. The
// AES-192 case shows that the extra SubWord (i mod Nk = 4) is not taken for
// Nk = 6.
TEST(AesCore, KeyExpansionLastRoundKey)
{
    struct Case {
        AesKeySize size;
        const char* key;
        const char* lastRoundKey;
    } cases[] = {
        {AesKeySize::Aes128, "2b3f4c92420bce57e3989dce43c2c7c5", "d094dc219b719efa0d181bdcb99b7195"},
        {AesKeySize::Aes192, "8efce3ba4155384898a7bdf66435bfbf5e4c0cdc298278fc", "e947b88cba4d9a6ff99127ec69b844ac"},
        {AesKeySize::Aes256, "603e01f07fb708a8cd9928c3910cfcdb4f14896a908d0f7920f142acd9071d5f",
         "fe4890d1e6188d0b046df344706c631e"},
    };
    for (const auto& c : cases) {
        const AesParameterSet p = aesParameters(c.size);
        std::uint8_t rk[kAesMaxRoundKeyBytes] = {};
        const Bytes key = bytesFromHex(c.key);
        // Checked before aesExpandKey, which gets only a pointer to the key and no length.
        ASSERT_EQ(static_cast<std::size_t>(aesKeyBytes(p)), key.size());
        aesExpandKey(p, rk, key.data());
        const int n = aesRoundKeyBytes(p);
        // The last round key is the final 16 bytes of the schedule: for AES-128, 176 bytes in all,
        // it starts at offset 160.
        EXPECT_EQ(hexOf(rk + n - 16, 16), c.lastRoundKey);
        EXPECT_EQ(hexOf(rk, key.size()), c.key) << "the first Nk words are the key";
    }
}

TEST(AesCore, ParameterSets)
{
    struct Case {
        AesKeySize size;
        // roundKeyBytes is 16 * (nr + 1), one round key more than there are rounds: 16 * 11 = 176,
        // 16 * 13 = 208, 16 * 15 = 240.
        int nk, nr, flag, roundKeyBytes;
    } cases[] = {
        {AesKeySize::Aes128, 4, 10, 0, 176}, {AesKeySize::Aes192, 6, 12, 0, 208}, {AesKeySize::Aes256, 8, 14, 1, 240}};
    for (const auto& c : cases) {
        AesParameterSet p;
        aesSetParameters(p, c.size);
        EXPECT_EQ(p.nk, c.nk);
        EXPECT_EQ(p.nr, c.nr);
        EXPECT_EQ(p.aes256, c.flag);
        EXPECT_EQ(aesRoundKeyBytes(p), c.roundKeyBytes);
    }
}

TEST(AesCore, CounterIncrementCarriesAndWraps)
{
    expectCounterSteps(aesCtrIncrement);
}

// The keystream blocks are the encryptions of IV, IV+1, ...: built here from
// single-block ECB so the wrap of an all-ff counter is shown directly.
TEST(AesCore, CtrKeystreamAcrossCarryAndWrap)
{
    const Bytes key = bytesFromHex("000102030405060708090a0b0c0d0e0f");
    // before is used as the IV, and after is the counter expected for the second block.
    const CounterStep cases[] = {
        {"000000000000000000000000000000ff", "00000000000000000000000000000100"},
        {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        const Bytes iv = bytesFromHex(c.before);
        const Bytes keystream = ecbOfCounters(EVP_aes_128_ecb(), key, c);
        // Two blocks of zeros turn into the keystream itself; the second one shows whether the
        // counter stepped correctly.
        Bytes data(32, 0);
        ASSERT_TRUE(aesCtrCrypt(AesKeySize::Aes128, data.data(), 32, key.data(), iv.data()));
        EXPECT_EQ(hexOf(data), hexOf(keystream)) << c.before;
    }
}

TEST(AesCore, CtrRefusesPartialBlocksAndLeavesDataAlone)
{
    const Bytes key(32, 0x42), iv(16, 0x24);
    // 17 and 31 contain a whole block that must not be processed either. -16 is a multiple of 16,
    // so a remainder check alone would let it through.
    for (std::int32_t length : {0, 1, 15, 17, 31, -16}) {
        // Longer than any length tried, so a write inside or just past the given length shows up.
        Bytes data(48, 0x5a);
        EXPECT_FALSE(aesCtrCrypt(AesKeySize::Aes256, data.data(), length, key.data(), iv.data())) << length;
        EXPECT_EQ(data, Bytes(48, 0x5a)) << length;
    }
}

// Random keys, IVs and lengths in every mode and key size, against OpenSSL.
TEST(AesCore, RandomDataMatchesOpenSsl)
{
    std::mt19937 rng(20260115);
    for (const std::size_t keyBytes : {16u, 24u, 32u}) {
        for (const std::string mode : {"ECB", "CBC", "CTR"}) {
            for (int trial = 0; trial < 20; ++trial) {
                const Bytes key = randomBytes(rng, keyBytes);
                Bytes iv = randomBytes(rng, 16);
                // The random IV is drawn first and then replaced, so trial 0 uses up the generator
                // like the others.
                if (trial == 0)
                    iv.assign(16, 0xff);  // counter wraps after the first block
                // One to 64 blocks, 16 to 1024 bytes; never zero, which aesCtrCrypt would refuse.
                const Bytes pt = randomBytes(rng, 16 * (1 + rng() % 64));
                SCOPED_TRACE(mode + " key " + hexOf(key) + " iv " + hexOf(iv));
                const Bytes expected = evpCrypt(openssl(keyBytes, mode), true, key, mode == "ECB" ? Bytes{} : iv, pt);
                Bytes data = pt;
                ourCrypt(mode, true, key, iv, data);
                ASSERT_EQ(hexOf(data), hexOf(expected));
                // Both sides decrypt the plaintext bytes as if they were ciphertext, so decryption
                // is checked without relying on our encryption.
                const Bytes back = evpCrypt(openssl(keyBytes, mode), false, key, mode == "ECB" ? Bytes{} : iv, pt);
                data = pt;
                ourCrypt(mode, false, key, iv, data);
                ASSERT_EQ(hexOf(data), hexOf(back));
            }
        }
    }
}

}  // namespace
}  // namespace korvex::test
