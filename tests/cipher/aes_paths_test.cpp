// Both AES engines give the same bytes: the AES-instruction path (where this
// processor has it) and the portable constant-time one, each forced in turn,
// against OpenSSL on random inputs of every length 0-300 and 20000 in every
// mode, and against the Wycheproof GCM, CCM and CMAC files.
#include <string>

#include "aes_des_support.h"
#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "openssl_aead.h"
#include "platform/cpu_features.h"

namespace korvex::test {
namespace {

// Runs AES under two CPU-feature settings in turn and compares the bytes with OpenSSL, with stored
// vectors, or between the two settings. A test takes an entry of kPaths, builds a
// ScopedCpuFeatures from it and only then sets up the key, so key setup and mode calls run under
// the same setting. The evpAes, cmacName, lengths and counterIv helpers feed the large sweep,
// which works on copies of one plaintext because the mode functions run in place. The remaining
// tests pin the key schedule, the 32-bit counter wrap and the Wycheproof verdicts.
struct Path {
    const char* name;
    platform::CpuFeatures features;
};

// KeyScheduleIsTheSameOnBothPaths indexes entries 0 and 1 directly, so there must be at least two.
// A third entry would be picked up by the range loops but not by that test.
const Path kPaths[] = {{"as detected", platform::detectedCpuFeatures()}, {"portable", platform::kPortableOnly}};

// The key length picks the index and the mode picks the table: 24 and "CBC" give index 1,
// EVP_aes_192_cbc. A length other than 16 or 24 counts as 256-bit, and a mode other than ECB or
// CBC gives CTR.
const EVP_CIPHER* evpAes(std::size_t keyBytes, const std::string& mode)
{
    const int i = keyBytes == 16 ? 0 : keyBytes == 24 ? 1 : 2;
    // The array is a temporary that lasts for this expression only; indexing it at once copies the
    // pointer out before it goes.
    if (mode == "ECB")
        return (const EVP_CIPHER* [3]){EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()}[i];
    if (mode == "CBC")
        return (const EVP_CIPHER* [3]){EVP_aes_128_cbc(), EVP_aes_192_cbc(), EVP_aes_256_cbc()}[i];
    return (const EVP_CIPHER* [3]){EVP_aes_128_ctr(), EVP_aes_192_ctr(), EVP_aes_256_ctr()}[i];
}

// OpenSSL's CMAC is told its block cipher by the name of the CBC variant, hence CBC names for a
// MAC.
const char* cmacName(std::size_t keyBytes)
{
    return keyBytes == 16 ? "AES-128-CBC" : keyBytes == 24 ? "AES-192-CBC" : "AES-256-CBC";
}

// Gives 302 lengths: 0 to 300 inclusive, then 20000, which is exactly 1250 blocks.
std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> v;
    for (std::size_t n = 0; n <= 300; ++n)
        v.push_back(n);
    v.push_back(20000);
    return v;
}

// A CTR IV that makes the counter carry: into the high 64 bits inside a
// group of eight blocks, or from all ff to all 00.
Bytes counterIv(std::mt19937& rng, std::size_t n)
{
    // Drawn even when it is overwritten below, so the generator advances by the same amount
    // whatever n is.
    Bytes iv = randomBytes(rng, 16);
    // Bytes 8 to 15 become the largest or nearly the largest low half. For n = 100, n % 11 is 1
    // and the last byte is fe: the blocks use fe, then ff, and the third carries into the high
    // half.
    if (n % 3 == 1) {
        for (int i = 8; i < 16; ++i)
            iv[i] = 0xff;
        iv[15] = static_cast<std::uint8_t>(0xff - n % 11);
    } else if (n % 15 == 5) {
        // n % 15 == 5 implies n % 3 == 2, so this case never competes with the one above. 20000
        // falls here too, so the longest input wraps to all 00 at its second block.
        iv.assign(16, 0xff);
    }
    return iv;
}

TEST(AesPaths, EveryModeAndLengthMatchesOpenSsl)
{
    for (const Path& path : kPaths) {
        // Must come before aesSetKey and blockCipherOf, so that the key and the cipher made from
        // it belong to the path under test.
        const platform::ScopedCpuFeatures forced(path.features);
        // Seeded inside the path loop: both paths get identical keys, texts and IVs, and a failure
        // on one alone points at that path.
        std::mt19937 rng(197);
        for (const std::size_t keyBytes : {16u, 24u, 32u}) {
            for (const std::size_t n : lengths()) {
                SCOPED_TRACE(std::string(path.name) + " key " + std::to_string(keyBytes) + " length " +
                             std::to_string(n));
                const Bytes key = randomBytes(rng, keyBytes), pt = randomBytes(rng, n);
                // The AAD length cycles through 0 to 39; at n = 300 it is 20, and at n = 20000 it
                // is 0.
                const Bytes iv = counterIv(rng, n), aad = randomBytes(rng, n % 40);
                AesKey k;
                ASSERT_TRUE(aesSetKey(k, key.data(), key.size()));
                const BlockCipher forward = blockCipherOf(k);
                // ECB, CBC and aesCtrCrypt get only whole blocks. For n = 300 that is 18 blocks or
                // 288 bytes; the other 12 bytes reach modes::ctr, CMAC, GCM and CCM. Below 16
                // bytes whole is empty.
                const std::size_t blocks = n / 16;
                const Bytes whole(pt.begin(), pt.begin() + static_cast<std::ptrdiff_t>(16 * blocks));

                for (const std::string mode : {"ECB", "CBC"}) {
                    // ECB has no IV, so OpenSSL is given an empty one.
                    const Bytes noIv = mode == "ECB" ? Bytes{} : iv;
                    Bytes data = whole;
                    mode == "ECB" ? aesEcbEncrypt(k.params, k.roundKeys.data(), data.data(), blocks)
                                  : aesCbcEncrypt(k.params, k.roundKeys.data(), iv.data(), data.data(), blocks);
                    ASSERT_EQ(hexOf(data), hexOf(evpCrypt(evpAes(keyBytes, mode), true, key, noIv, whole))) << mode;
                    // Decryption starts from the plaintext again, not from the ciphertext just
                    // made. Comparing it with OpenSSL's decryption of the same bytes keeps
                    // matching errors in the two directions from cancelling out.
                    data = whole;
                    mode == "ECB" ? aesEcbDecrypt(k.params, k.roundKeys.data(), data.data(), blocks)
                                  : aesCbcDecrypt(k.params, k.roundKeys.data(), iv.data(), data.data(), blocks);
                    ASSERT_EQ(hexOf(data), hexOf(evpCrypt(evpAes(keyBytes, mode), false, key, noIv, whole))) << mode;
                }

                // CTR over any length through the modes layer, and the whole
                // blocks through aesCtrCrypt.
                const Bytes ctrExpected = evpCrypt(evpAes(keyBytes, "CTR"), true, key, iv, pt);
                Bytes data = pt;
                modes::ctr<16>(forward, iv.data(), data.data(), n);
                ASSERT_EQ(hexOf(data), hexOf(ctrExpected)) << "CTR";
                // aesCtrCrypt refuses a length of 0, so it is called only when there is at least
                // one block.
                if (blocks != 0) {
                    data = whole;
                    const AesKeySize size = keyBytes == 16   ? AesKeySize::Aes128
                                            : keyBytes == 24 ? AesKeySize::Aes192
                                                             : AesKeySize::Aes256;
                    ASSERT_TRUE(
                        aesCtrCrypt(size, data.data(), static_cast<std::int32_t>(data.size()), key.data(), iv.data()));
                    // A CTR byte doesn't depend on the bytes after it, so the answer for whole is
                    // a prefix of the answer for pt. A block is 32 hex digits: 18 blocks compare
                    // 576.
                    ASSERT_EQ(hexOf(data), hexOf(ctrExpected).substr(0, 32 * blocks)) << "aesCtrCrypt";
                }

                std::uint8_t mac[16];
                // CMAC treats a full last block and a padded one differently; the lengths cover
                // both, and n = 0 covers the empty message.
                cmac(forward, pt.data(), n, mac);
                ASSERT_EQ(hexOf(mac, 16), hexOf(opensslCmac(cmacName(keyBytes), key, pt))) << "CMAC";

                for (const bool ccm : {false, true}) {
                    // A 13-byte CCM nonce leaves two bytes for the message length, at most 65535,
                    // which still holds 20000. GCM gets its usual 12-byte nonce.
                    const Bytes nonce(iv.begin(), iv.begin() + (ccm ? 13 : 12));
                    Bytes tag(16);
                    data = pt;
                    if (ccm)
                        ASSERT_EQ(ccmEncrypt(forward, nonce.data(), nonce.size(), aad.data(), aad.size(), data.data(),
                                             n, tag.data(), 16),
                                  CcmStatus::Ok);
                    else
                        ASSERT_TRUE(gcmEncrypt(forward, nonce.data(), nonce.size(), aad.data(), aad.size(), data.data(),
                                               n, tag.data(), 16));
                    // opensslAead returns ciphertext and tag joined, so ours are joined in the
                    // same order.
                    Bytes ours = data;
                    ours.insert(ours.end(), tag.begin(), tag.end());
                    ASSERT_EQ(hexOf(ours), hexOf(opensslAead(ccm, key, nonce, aad, pt, 16))) << (ccm ? "CCM" : "GCM");
                }
            }
        }
    }
}

// The key schedule is the same bytes on both paths (the items print it).
TEST(AesPaths, KeyScheduleIsTheSameOnBothPaths)
{
    std::mt19937 rng(5);
    for (const AesKeySize size : {AesKeySize::Aes128, AesKeySize::Aes192, AesKeySize::Aes256}) {
        const AesParameterSet p = aesParameters(size);
        for (int trial = 0; trial < 50; ++trial) {
            // Drawn outside the path loop, so both schedules come from one key.
            const Bytes key = randomBytes(rng, static_cast<std::size_t>(aesKeyBytes(p)));
            Bytes schedules[2];
            for (int i = 0; i < 2; ++i) {
                const platform::ScopedCpuFeatures forced(kPaths[i].features);
                // The whole buffer is zeroed and compared, not just the schedule. AES-128 uses 176
                // bytes of it, so a path that wrote further than the other would show as well.
                schedules[i].assign(kAesMaxRoundKeyBytes, 0);
                aesExpandKey(p, schedules[i].data(), key.data());
            }
            ASSERT_EQ(hexOf(schedules[0]), hexOf(schedules[1])) << hexOf(key);
        }
    }
}

// GCM's counter steps its last 32 bits only: from ...ffff fffa the seventh
// block wraps to ...0000 0000 with the first 96 bits unchanged; the keystream
// is OpenSSL's ECB of those counter blocks. 38 blocks: the wrap falls in the
// first group of sixteen on the wide path, the next groups run without one.
TEST(AesPaths, GcmCounterWrapsInItsLast32Bits)
{
    const Bytes key = bytesFromHex("feffe9928665731c6d6a8f9467308308");
    Bytes iv = bytesFromHex("cafebabefacedbaddecaf888fffffffa");
    Bytes counters;
    Bytes c = iv;
    // 38 blocks are 608 bytes, enough for the 600 bytes of data below; the last block serves only
    // 8 of them.
    for (int i = 0; i < 38; ++i) {
        counters.insert(counters.end(), c.begin(), c.end());
        modes::ctrIncrement<4>(c.data() + 12);
    }
    // The expected counters come from the project's own ctrIncrement, so the wrapped one is pinned
    // to a literal: fffffffa plus 6 is 0 modulo 2^32.
    ASSERT_EQ(hexOf(counters.data() + 16 * 6, 16), "cafebabefacedbaddecaf88800000000");
    const Bytes keystream = evpCrypt(EVP_aes_128_ecb(), true, key, {}, counters);
    for (const Path& path : kPaths) {
        const platform::ScopedCpuFeatures forced(path.features);
        AesKey k;
        ASSERT_TRUE(aesSetKey(k, key.data(), key.size()));
        // Encrypting zeros leaves the keystream itself in data.
        Bytes data(600, 0);
        modes::ctrLow32(blockCipherOf(k), iv.data(), data.data(), data.size());
        // 600 bytes are 1200 hex digits, so the last 16 digits of the 38-block keystream are cut
        // off.
        EXPECT_EQ(hexOf(data), hexOf(keystream).substr(0, 1200)) << path.name;
    }
}

// Wycheproof's AES-GCM, AES-CCM and AES-CMAC cases on both paths: valid ones
// encrypt to their ciphertext and tag and decrypt back, invalid ones are
// refused.
TEST(AesPaths, WycheproofAeadFilesGiveTheirVerdicts)
{
    const auto gcmRows = readVectorFile("aes_gcm_wycheproof.txt");
    const auto ccmRows = readVectorFile("aes_ccm_wycheproof.txt");
    // The exact row counts make a shortened vector file fail instead of quietly testing less.
    ASSERT_EQ(gcmRows.size(), 316u);
    ASSERT_EQ(ccmRows.size(), 552u);
    for (const Path& path : kPaths) {
        const platform::ScopedCpuFeatures forced(path.features);
        for (const bool ccm : {false, true}) {
            for (const auto& r : ccm ? ccmRows : gcmRows) {
                SCOPED_TRACE(std::string(path.name) + " " + r.where() + " " + r.at("name"));
                const Bytes key = bytesFromHex(r.at("key")), iv = bytesFromHex(r.at("iv"));
                const Bytes aad = bytesFromHex(r.at("aad")), msg = bytesFromHex(r.at("msg"));
                const Bytes ct = bytesFromHex(r.at("ct")), tag = bytesFromHex(r.at("tag"));
                const bool valid = r.at("result") == "valid";
                AesKey k;
                ASSERT_TRUE(aesSetKey(k, key.data(), key.size()));
                const BlockCipher c = blockCipherOf(k);
                Bytes data = ct;
                // ccmDecrypt returns a status and gcmDecrypt a bool; any status but Ok counts as
                // refused, whatever the reason.
                const bool opened = ccm ? ccmDecrypt(c, iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                                     data.size(), tag.data(), tag.size()) == CcmStatus::Ok
                                        : gcmDecrypt(c, iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                                     data.size(), tag.data(), tag.size());
                ASSERT_EQ(opened, valid);
                // An invalid row's ciphertext and tag need not be what encrypting msg gives, so
                // only valid rows go on.
                if (!valid)
                    continue;
                EXPECT_EQ(hexOf(data), hexOf(msg));
                // The tag length is taken from the row, so a row with a shorter tag is also
                // encrypted with that length.
                Bytes ourTag(tag.size());
                data = msg;
                ASSERT_TRUE(ccm ? ccmEncrypt(c, iv.data(), iv.size(), aad.data(), aad.size(), data.data(), data.size(),
                                             ourTag.data(), ourTag.size()) == CcmStatus::Ok
                                : gcmEncrypt(c, iv.data(), iv.size(), aad.data(), aad.size(), data.data(), data.size(),
                                             ourTag.data(), ourTag.size()));
                EXPECT_EQ(hexOf(data), hexOf(ct));
                EXPECT_EQ(hexOf(ourTag), hexOf(tag));
            }
        }
    }
}

// A verdict is reached by computing the MAC anew and comparing it with the row's tag. Here a
// refused key length is a possible outcome, not a test error, unlike in the AEAD test.
TEST(AesPaths, WycheproofCmacFileGivesItsVerdicts)
{
    const auto rows = readVectorFile("aes_cmac_wycheproof.txt");
    ASSERT_EQ(rows.size(), 311u);
    for (const Path& path : kPaths) {
        const platform::ScopedCpuFeatures forced(path.features);
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(path.name) + " " + r.where() + " " + r.at("name"));
            const Bytes key = bytesFromHex(r.at("key")), msg = bytesFromHex(r.at("msg"));
            const Bytes tag = bytesFromHex(r.at("tag"));
            AesKey k;
            // Stays false when aesSetKey refuses the key, so such a row counts as rejected.
            bool match = false;
            if (aesSetKey(k, key.data(), key.size())) {
                std::uint8_t mac[16];
                cmac(blockCipherOf(k), msg.data(), msg.size(), mac);
                // The length test comes first because the comparison reads tag.size() bytes of the
                // 16-byte mac. A shorter tag is compared with the leading bytes of the MAC.
                match = tag.size() <= 16 && equalConstantTime(mac, tag.data(), tag.size());
            }
            EXPECT_EQ(match, r.at("result") == "valid");
        }
    }
}

}  // namespace
}  // namespace korvex::test
