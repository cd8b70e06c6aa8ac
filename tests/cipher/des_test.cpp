// The DES core: published vectors (FIPS 46, FIPS 81 and the classic
// validation set), random data against OpenSSL's DES and DES-EDE, the MACs
// against CBC-MAC and retail MAC built here from OpenSSL's DES, parity bits.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level DES calls serve as the reference
#include "algo/cipher/des.h"

#include <openssl/des.h>

#include <cstring>
#include <numeric>

#include "des_reference.h"
#include "platform/cpu_features.h"

namespace korvex::test {
namespace {

// CBC-MAC as the last block of an OpenSSL DES-CBC encryption from the IV.
Bytes refCbcMac(const Bytes& key8, const Bytes& iv, const Bytes& data)
{
    DES_cblock k, ivec;
    // DES_ncbc_encrypt writes the last ciphertext block back into its ivec argument, so it gets a
    // local copy and the caller's IV stays as it was.
    std::memcpy(k, key8.data(), 8);
    std::memcpy(ivec, iv.data(), 8);
    DES_key_schedule ks;
    // The unchecked setter skips the parity and weak-key tests; a random key has odd parity in all
    // eight bytes only about once in 256.
    DES_set_key_unchecked(&k, &ks);
    Bytes out(data.size());
    DES_ncbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &ks, &ivec, DES_ENCRYPT);
    // Needs at least one whole block: with empty data, out.end() - 8 would point before the
    // buffer. A caller with no blocks has to work the MAC out another way, as
    // BothPathsMatchOpenSslOnEveryLength does.
    return Bytes(out.end() - 8, out.end());
}

// ISO/IEC 9797-1 algorithm 3: CBC-MAC under K1, then D(K2), E(K1).
Bytes refRetailMac(const Bytes& key16, const Bytes& iv, const Bytes& data)
{
    const Bytes k1(key16.begin(), key16.begin() + 8), k2(key16.begin() + 8, key16.end());
    // Read from the inside out: the CBC-MAC covers every block under K1, and only its 8-byte
    // result then goes through D(K2) and E(K1).
    return refDesEcb(k1, refDesEcb(k2, refCbcMac(k1, iv, data), false), true);
}

// Adapts the four ECB functions to Bytes. No key length is passed on, so the caller must supply 8
// bytes for desEncrypt and desDecrypt and 16 for des3Encrypt and des3Decrypt.
Bytes ours(void (*f)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*), const Bytes& key,
           const Bytes& in)
{
    // The 0xee fill marks bytes the function never wrote; PartialBlocksIgnored looks for it in the
    // tail.
    Bytes out(in.size(), 0xee);
    f(key.data(), in.data(), in.size(), out.data());
    return out;
}

Bytes ourMac(void (*f)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*),
             const Bytes& key, const Bytes& iv, const Bytes& data)
{
    Bytes mac(8);
    f(key.data(), iv.data(), data.data(), data.size(), mac.data());
    return mac;
}

TEST(DesCore, PublishedVectorsBothDirections)
{
    const auto rows = readVectorFile("des_vectors.txt");
    // A short or empty file would otherwise let the loop pass with fewer checks or none.
    ASSERT_EQ(rows.size(), 10u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.at("name"));
        const Bytes key = bytesFromHex(r.at("key")), pt = bytesFromHex(r.at("plaintext")),
                    ct = bytesFromHex(r.at("ciphertext"));
        EXPECT_EQ(hexOf(ours(desEncrypt, key, pt)), hexOf(ct));
        EXPECT_EQ(hexOf(ours(desDecrypt, key, ct)), hexOf(pt));
        // In place as well.
        Bytes inPlace = pt;
        desEncrypt(key.data(), inPlace.data(), inPlace.size(), inPlace.data());
        EXPECT_EQ(inPlace, ct);
    }
}

TEST(DesCore, BlockFunctionTakesBigEndianHalves)
{
    DesSchedule s;
    desSetKey(bytesFromHex("133457799BBCDFF1").data(), DesDirection::Encrypt, s);
    // The bytes 01 23 45 67 form the first word with 01 at the top. The two result words read
    // together are 85e813540f0ab405, the block OneBlockMac expects under the same key.
    std::uint32_t block[2] = {0x01234567u, 0x89abcdefu};
    desBlock(block, s);
    EXPECT_EQ(block[0], 0x85e81354u);
    EXPECT_EQ(block[1], 0x0f0ab405u);
}

TEST(DesCore, RandomDataMatchesOpenSsl)
{
    std::mt19937 rng(46);
    for (int trial = 0; trial < 200; ++trial) {
        const Bytes key = randomBytes(rng, 8), key16 = randomBytes(rng, 16);
        const Bytes data = randomBytes(rng, 8 * (1 + rng() % 40));
        SCOPED_TRACE("key " + hexOf(key) + " key16 " + hexOf(key16));
        ASSERT_EQ(hexOf(ours(desEncrypt, key, data)), hexOf(refDesEcb(key, data, true)));
        ASSERT_EQ(hexOf(ours(desDecrypt, key, data)), hexOf(refDesEcb(key, data, false)));
        ASSERT_EQ(hexOf(ours(des3Encrypt, key16, data)), hexOf(evpCrypt(EVP_des_ede_ecb(), true, key16, {}, data)));
        ASSERT_EQ(hexOf(ours(des3Decrypt, key16, data)), hexOf(evpCrypt(EVP_des_ede_ecb(), false, key16, {}, data)));
    }
}

TEST(DesCore, MacsMatchConstructionsFromOpenSsl)
{
    std::mt19937 rng(9797);
    for (int trial = 0; trial < 200; ++trial) {
        const Bytes key16 = randomBytes(rng, 16);
        const Bytes key8(key16.begin(), key16.begin() + 8);
        const Bytes iv = trial % 4 == 0 ? Bytes(8, 0) : randomBytes(rng, 8);
        const Bytes data = randomBytes(rng, 8 * (1 + rng() % 20));
        SCOPED_TRACE("key " + hexOf(key16) + " iv " + hexOf(iv) + " blocks " + std::to_string(data.size() / 8));
        ASSERT_EQ(hexOf(ourMac(desCbcMac, key8, iv, data)), hexOf(refCbcMac(key8, iv, data)));
        ASSERT_EQ(hexOf(ourMac(desRetailMac, key16, iv, data)), hexOf(refRetailMac(key16, iv, data)));
    }
}

// The AVX2 rounds and the portable ones give OpenSSL's bytes for every length
// 0..300 and 20000 (whole blocks only, so odd block counts end on the single
// block after the pairs), ECB both ways and the MACs.
TEST(DesCore, BothPathsMatchOpenSslOnEveryLength)
{
    platform::CpuFeatures avx2 = platform::detectedCpuFeatures();
    if (!avx2.avx2)
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(4663);
    std::vector<std::size_t> lengths(301);
    std::iota(lengths.begin(), lengths.end(), 0);
    lengths.push_back(20000);
    for (const std::size_t length : lengths) {
        const Bytes key16 = randomBytes(rng, 16), data = randomBytes(rng, length), iv = randomBytes(rng, 8);
        const Bytes key8(key16.begin(), key16.begin() + 8);
        // Division rounds down to whole blocks: length 7 gives 0 bytes, 13 gives 8 and 300 gives
        // 296, which is 37 blocks and so an odd count.
        const Bytes whole(data.begin(), data.begin() + static_cast<long>(length / 8 * 8));
        SCOPED_TRACE("length " + std::to_string(length));
        const Bytes des = refDesEcb(key8, whole, true), desInv = refDesEcb(key8, whole, false);
        const Bytes des3 = evpCrypt(EVP_des_ede_ecb(), true, key16, {}, whole);
        const Bytes des3Inv = evpCrypt(EVP_des_ede_ecb(), false, key16, {}, whole);
        // Below one block the CBC-MAC is DES(K1, IV); the retail MAC goes on from it.
        const Bytes cbcMac = whole.empty() ? refDesEcb(key8, iv, true) : refCbcMac(key8, iv, whole);
        const Bytes k2(key16.begin() + 8, key16.end());
        // Built from cbcMac rather than through refRetailMac, which would call refCbcMac and so
        // can't take empty input.
        const Bytes retailMac = refDesEcb(key8, refDesEcb(k2, cbcMac, false), true);
        for (const platform::CpuFeatures& features : {avx2, platform::kPortableOnly}) {
            // The object has a name so that it lasts to the end of the loop body; an unnamed
            // temporary would be destroyed before the first check.
            const platform::ScopedCpuFeatures forced(features);
            SCOPED_TRACE(features.avx2 ? "avx2" : "portable");
            ASSERT_EQ(hexOf(ours(desEncrypt, key8, whole)), hexOf(des));
            ASSERT_EQ(hexOf(ours(desDecrypt, key8, whole)), hexOf(desInv));
            ASSERT_EQ(hexOf(ours(des3Encrypt, key16, whole)), hexOf(des3));
            ASSERT_EQ(hexOf(ours(des3Decrypt, key16, whole)), hexOf(des3Inv));
            // The MACs get data with its remainder while the expected values cover whole only, so
            // these two checks also show that trailing bytes don't count. At length 13, 13 bytes
            // go in and the MAC must be that of the first 8.
            ASSERT_EQ(hexOf(ourMac(desCbcMac, key8, iv, data)), hexOf(cbcMac));
            ASSERT_EQ(hexOf(ourMac(desRetailMac, key16, iv, data)), hexOf(retailMac));
        }
    }
}

// With one block the CBC-MAC is DES(K, D1 ^ IV).
TEST(DesCore, OneBlockMac)
{
    const Bytes key = bytesFromHex("133457799BBCDFF1");
    const Bytes iv = bytesFromHex("0102030405060708");
    const Bytes data = bytesFromHex("002146638cadcae7");  // 0123456789abcdef ^ iv
    // The XOR cancels the IV: 00 ^ 01 = 01, 21 ^ 02 = 23, and so on to e7 ^ 08 = ef, leaving the
    // plaintext block used in BlockFunctionTakesBigEndianHalves.
    EXPECT_EQ(hexOf(ourMac(desCbcMac, key, iv, data)), "85e813540f0ab405");
}

// The low bit of each key byte is a parity bit: flipping it changes nothing.
TEST(DesCore, ParityBitsIgnored)
{
    std::mt19937 rng(463);
    for (int trial = 0; trial < 20; ++trial) {
        const Bytes key16 = randomBytes(rng, 16);
        const Bytes data = randomBytes(rng, 32);
        for (std::size_t i = 0; i < 16; ++i) {
            Bytes flipped = key16;
            flipped[i] ^= 1;
            // Bytes 0 to 7 are K1 and double as the single DES key; flips in bytes 8 to 15 touch
            // K2, which only the two-key functions read.
            if (i < 8) {
                const Bytes k(key16.begin(), key16.begin() + 8), f(flipped.begin(), flipped.begin() + 8);
                for (auto dir : {DesDirection::Encrypt, DesDirection::Decrypt}) {
                    DesSchedule a, b;
                    desSetKey(k.data(), dir, a);
                    desSetKey(f.data(), dir, b);
                    // Comparing the schedules is stricter than comparing output: the parity bit
                    // must not reach any round-key word, in either direction.
                    ASSERT_EQ(0, std::memcmp(a.words, b.words, sizeof a.words)) << "byte " << i;
                }
                ASSERT_EQ(ours(desEncrypt, f, data), ours(desEncrypt, k, data));
            }
            ASSERT_EQ(ours(des3Encrypt, flipped, data), ours(des3Encrypt, key16, data)) << "byte " << i;
            ASSERT_EQ(ours(des3Decrypt, flipped, data), ours(des3Decrypt, key16, data)) << "byte " << i;
            ASSERT_EQ(ourMac(desRetailMac, flipped, Bytes(8, 0), data), ourMac(desRetailMac, key16, Bytes(8, 0), data));
        }
    }
}

// Two-key triple DES with K2 = K1 collapses to single DES.
TEST(DesCore, TripleDesWithEqualKeysIsDes)
{
    std::mt19937 rng(67);
    for (int trial = 0; trial < 20; ++trial) {
        const Bytes k = randomBytes(rng, 8);
        Bytes kk = k;
        kk.insert(kk.end(), k.begin(), k.end());
        const Bytes data = randomBytes(rng, 64);
        // E(K), D(K), E(K) leaves one E(K), because the middle step undoes the first.
        EXPECT_EQ(ours(des3Encrypt, kk, data), ours(desEncrypt, k, data));
        EXPECT_EQ(ours(des3Decrypt, kk, data), ours(desDecrypt, k, data));
        // The closing D(K2) and E(K1) cancel when the keys are equal, so the plain CBC-MAC
        // remains.
        EXPECT_EQ(ourMac(desRetailMac, kk, Bytes(8, 7), data), ourMac(desCbcMac, k, Bytes(8, 7), data));
    }
}

// Whole blocks only: a remainder is left alone, and below 8 bytes nothing happens.
TEST(DesCore, PartialBlocksIgnored)
{
    const Bytes key = bytesFromHex("133457799BBCDFF1");
    const Bytes key16 = bytesFromHex("133457799BBCDFF10123456789abcdef");
    for (std::size_t length : {0u, 1u, 7u, 9u, 15u}) {
        const Bytes in(length, 0x11);
        for (auto f : {desEncrypt, desDecrypt}) {
            const Bytes out = ours(f, key, in);
            const std::size_t whole = length / 8 * 8;
            // Checks the tail alone: at length 9, byte 8 must still be 0xee. The first 8 bytes
            // aren't compared here.
            EXPECT_EQ(Bytes(out.begin() + static_cast<long>(whole), out.end()), Bytes(length - whole, 0xee)) << length;
        }
        for (auto f : {des3Encrypt, des3Decrypt}) {
            const Bytes out = ours(f, key16, in);
            const std::size_t whole = length / 8 * 8;
            EXPECT_EQ(Bytes(out.begin() + static_cast<long>(whole), out.end()), Bytes(length - whole, 0xee)) << length;
        }
    }
}

}  // namespace
}  // namespace korvex::test
