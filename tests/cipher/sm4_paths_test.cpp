// Every SM4 engine (bitsliced portable, AES-NI, VAES) gives OpenSSL's bytes:
// random keys and data of every block count up to 304 bytes and 20000
// bytes in ECB, CBC and CTR both ways, the single-block functions, the key
// schedule and the round listing; the many-block entries that CMAC, GCM and
// CCM go through, on every length 0-300 and 20000; the Wycheproof SM4-GCM
// and SM4-CCM files.
#include <cstring>

#include "aes_des_support.h"
#include "algo/cipher/aead.h"
#include "algo/cipher/sm4.h"
#include "openssl_aead.h"
#include "platform/cpu_features.h"
#include "sm4_annex_a.h"

namespace korvex::test {
namespace {

// Runs the SM4 code under three sets of CPU feature flags and holds the results against OpenSSL,
// the standard's listing or the Wycheproof rows. paths() supplies the flag sets, and every test
// puts one in force through a ScopedCpuFeatures before it sets up a key, so key schedule, mode
// calls and cipher objects run under the same flags. The many-block test only compares two ways of
// running GCM and CCM with each other; their absolute values come from the Wycheproof test.
struct PathCase {
    const char* name;
    platform::CpuFeatures features;
};

// The aesni row is the detected set with VAES switched off. On a CPU without VAES the last two
// rows hold equal flags, so the tests still run there but go over the same path twice.
std::vector<PathCase> paths()
{
    platform::CpuFeatures aesni = platform::detectedCpuFeatures();
    aesni.vaes = false;
    return {{"portable", platform::kPortableOnly}, {"aesni", aesni}, {"vaes", platform::detectedCpuFeatures()}};
}

TEST(Sm4Paths, EveryLengthMatchesOpenSslOnEveryPath)
{
    // One generator serves all three paths, so each path gets different keys and data; the key in
    // the trace text identifies the failing case.
    std::mt19937 rng(32907);
    std::vector<std::size_t> lengths;
    // Gives 0, 16, ... 288, that is 0 to 18 blocks; 304 adds 19 blocks and 20000 adds 1250.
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
            // Kept for the single-block check further down: ECB blocks are independent, so its
            // first 16 bytes are the first block encrypted alone.
            const Bytes ecb = evpCrypt(EVP_sm4_ecb(), true, key, {}, pt);
            ASSERT_EQ(hexOf(d), hexOf(ecb));
            sm4EcbDecrypt(ks, d.data(), blocks);
            ASSERT_EQ(d, pt);
            // d is the plaintext again, as the assertion above has just established, so CBC can
            // start from it without a reload.
            sm4CbcEncrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_cbc(), true, key, iv, pt)));
            sm4CbcDecrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(d, pt);
            d = pt;
            // Decrypting the plaintext as if it were ciphertext compares the decryptor with
            // OpenSSL directly. The round trip above would also pass with an error that both
            // directions share.
            sm4CbcDecrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_cbc(), false, key, iv, pt)));
            d = pt;
            // CTR applies the same keystream in both directions, so one comparison covers
            // encryption and decryption.
            sm4CtrCrypt(ks, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_ctr(), true, key, iv, pt)));
            // At length 0 there is no first block, and the begin() + 16 iterators would run past
            // the end of empty buffers.
            if (blocks > 0) {
                Bytes one(16);
                sm4EncryptBlock(ks, pt.data(), one.data());
                ASSERT_EQ(hexOf(one), hexOf(Bytes(ecb.begin(), ecb.begin() + 16)));
                const BlockCipher inv = inverseBlockCipherOf(ks);
                // Source and destination are the same buffer, so the inverse is checked in place
                // as well.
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
        // The example's plaintext is the same 16 bytes as its key, hence key.data() in both roles.
        // x[0] to x[3] hold the input words and x[4] to x[35] the 32 round outputs, so round i is
        // read at x[i + 4].
        sm4EncryptBlockTrace(ks, key.data(), x);
        // EXPECT lets the loop go on after a mismatch, so a failure lists every wrong round and
        // the first one shows where the values part.
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(ks.rk[i], kAnnexARoundKeys[i]) << "rk" << i;
            EXPECT_EQ(x[i + 4], kAnnexARoundOutputs[i]) << "X" << i + 4;
        }
        Bytes out(16);
        sm4EncryptBlock(ks, key.data(), out.data());
        EXPECT_EQ(hexOf(out), "681edf34d206965e86b3e94f536e4246");
    }
}

// The BlockCipher of SM4 through its many-block entries against OpenSSL
// (ECB, CBC, CTR, CMAC over SM4-CBC, GCM's 32-bit counter against the ECB of
// the counter blocks), and GCM and CCM against the same modes run one block
// at a time (the entries stripped), on random inputs of every length.
TEST(Sm4Paths, ManyBlockEntriesMatchOpenSslAndTheOneBlockLoops)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    lengths.push_back(20000);
    for (const auto& p : paths()) {
        const platform::ScopedCpuFeatures scoped(p.features);
        // Seeded anew for each path, so all paths see the same inputs and a failure on one can be
        // compared with the others at the same length.
        std::mt19937 rng(4493);
        for (const std::size_t n : lengths) {
            SCOPED_TRACE(std::string(p.name) + " length " + std::to_string(n));
            // The additional data runs through 0 to 39 bytes as n grows, independent of block
            // borders; at n = 20000 it is empty.
            const Bytes key = randomBytes(rng, 16), pt = randomBytes(rng, n), aad = randomBytes(rng, n % 40);
            Bytes iv = randomBytes(rng, 16);
            // Separates the two counter widths: after the first block the 32-bit counter returns
            // to 0 and leaves bytes 0 to 11 alone, while the 128-bit one carries into byte 11. It
            // shows from n = 17 on, the first such length with a second block.
            if (n % 7 == 3)  // the counter carries out of its last 32 bits within the message
                for (int i = 12; i < 16; ++i)
                    iv[i] = 0xff;
            Sm4Key ks;
            sm4SetKey(ks, key.data());
            const BlockCipher forward = blockCipherOf(ks), inverse = inverseBlockCipherOf(ks);
            // Without this check a missing entry could go unnoticed, because a fallback to single
            // blocks would give the same bytes.
            ASSERT_TRUE(forward.blocks && forward.ctr && forward.cbc && forward.cbcMac && inverse.blocks &&
                        inverse.cbc);
            // Only the key pointer and the single-block function are given; the members left out
            // of the braces stay unset, which forces the one-block loops.
            const BlockCipher oneBlock{&ks, forward.encrypt};
            const std::size_t blocks = n / 16;
            // ECB and CBC take whole blocks only, so the tail is cut off: n = 300 leaves 18
            // blocks, or 288 bytes.
            const Bytes whole(pt.begin(), pt.begin() + static_cast<std::ptrdiff_t>(16 * blocks));

            Bytes d = whole;
            modes::ecb<16>(forward, d.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_ecb(), true, key, {}, whole))) << "ECB";
            modes::ecb<16>(inverse, d.data(), d.data(), blocks);
            ASSERT_EQ(d, whole) << "ECB inverse";
            modes::cbcEncrypt<16>(forward, iv.data(), d.data(), blocks);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_cbc(), true, key, iv, whole))) << "CBC";
            modes::cbcDecrypt<16>(inverse, iv.data(), d.data(), blocks);
            ASSERT_EQ(d, whole) << "CBC inverse";
            // Back to all n bytes, since CTR also has to handle a partial last block.
            d = pt;
            modes::ctr<16>(forward, iv.data(), d.data(), n);
            ASSERT_EQ(hexOf(d), hexOf(evpCrypt(EVP_sm4_ctr(), true, key, iv, pt))) << "CTR";

            // Writes out one counter block more than there are whole blocks, to cover a tail. For
            // n = 20 that is 2 blocks, 32 bytes of keystream, cut to 20 below. Only the last four
            // bytes are stepped, and a carry out of them is dropped.
            Bytes counters, c = iv;
            for (std::size_t i = 0; i < blocks + 1; ++i) {
                counters.insert(counters.end(), c.begin(), c.end());
                modes::ctrIncrement<4>(c.data() + 12);
            }
            Bytes expected = evpCrypt(EVP_sm4_ecb(), true, key, {}, counters);
            expected.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                expected[i] ^= pt[i];
            d = pt;
            modes::ctrLow32(forward, iv.data(), d.data(), n);
            ASSERT_EQ(hexOf(d), hexOf(expected)) << "CTR, 32-bit counter";

            std::uint8_t mac[16];
            cmac(forward, pt.data(), n, mac);
            ASSERT_EQ(hexOf(mac, 16), hexOf(opensslCmac("SM4-CBC", key, pt))) << "CMAC";

            for (const bool ccm : {false, true}) {
                // 13 bytes is the longest CCM nonce and leaves a 2-byte length field, up to 65535,
                // so 20000 still fits.
                const Bytes nonce(iv.begin(), iv.begin() + (ccm ? 13 : 12));
                Bytes out[2];
                for (int k = 0; k < 2; ++k) {
                    const BlockCipher& cipher = k == 0 ? forward : oneBlock;
                    Bytes tag(16);
                    out[k] = pt;
                    if (ccm)
                        ASSERT_EQ(ccmEncrypt(cipher, nonce.data(), nonce.size(), aad.data(), aad.size(), out[k].data(),
                                             n, tag.data(), 16),
                                  CcmStatus::Ok);
                    else
                        ASSERT_TRUE(gcmEncrypt(cipher, nonce.data(), nonce.size(), aad.data(), aad.size(),
                                               out[k].data(), n, tag.data(), 16));
                    // With the tag appended, the one comparison below covers ciphertext and tag
                    // together.
                    out[k].insert(out[k].end(), tag.begin(), tag.end());
                }
                ASSERT_EQ(hexOf(out[0]), hexOf(out[1])) << (ccm ? "CCM" : "GCM");
            }
        }
    }
}

// Wycheproof's SM4-GCM and SM4-CCM cases on every path: valid ones encrypt
// to their ciphertext and tag and decrypt back, invalid ones are refused.
TEST(Sm4Paths, WycheproofAeadFilesGiveTheirVerdicts)
{
    const auto gcmRows = readVectorFile("sm4_gcm_wycheproof.txt");
    const auto ccmRows = readVectorFile("sm4_ccm_wycheproof.txt");
    // Fixed row counts make a shortened vector file fail here instead of passing with fewer cases.
    ASSERT_EQ(gcmRows.size(), 104u);
    ASSERT_EQ(ccmRows.size(), 184u);
    for (const auto& p : paths()) {
        const platform::ScopedCpuFeatures scoped(p.features);
        for (const bool ccm : {false, true}) {
            for (const auto& r : ccm ? ccmRows : gcmRows) {
                SCOPED_TRACE(std::string(p.name) + " " + r.where() + " " + r.at("name"));
                const Bytes key = bytesFromHex(r.at("key")), iv = bytesFromHex(r.at("iv"));
                const Bytes aad = bytesFromHex(r.at("aad")), msg = bytesFromHex(r.at("msg"));
                const Bytes ct = bytesFromHex(r.at("ct")), tag = bytesFromHex(r.at("tag"));
                // Any result other than the word "valid" counts as a case that must be refused.
                const bool valid = r.at("result") == "valid";
                Sm4Key ks;
                sm4SetKey(ks, key.data());
                const BlockCipher c = blockCipherOf(ks);
                Bytes data = ct;
                // CCM reports a status and GCM a bool; comparing with Ok brings both to one
                // verdict. The tag length comes from the row.
                const bool opened = ccm ? ccmDecrypt(c, iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                                     data.size(), tag.data(), tag.size()) == CcmStatus::Ok
                                        : gcmDecrypt(c, iv.data(), iv.size(), aad.data(), aad.size(), data.data(),
                                                     data.size(), tag.data(), tag.size());
                ASSERT_EQ(opened, valid);
                // A refused case ends here, so nothing is asserted about what the call left in
                // data.
                if (!valid)
                    continue;
                EXPECT_EQ(hexOf(data), hexOf(msg));
                Bytes ourTag(tag.size());
                // Encryption works in place and needs the message as input. Reloading it keeps
                // this check independent of the decrypted bytes, since a failed EXPECT above does
                // not stop the test.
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

}  // namespace
}  // namespace korvex::test
