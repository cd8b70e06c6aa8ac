// CMAC, GCM and CCM over AES and SM4: the published examples (RFC 4493,
// NIST SP 800-38B/C/D, RFC 8998), OpenSSL on random inputs over every key
// size, IV/nonce, tag and associated-data length, and the refusal of every
// modified byte.
#include "algo/cipher/aead.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <functional>

#include "aes_des_support.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/sm4.h"
#include "openssl_aead.h"

namespace korvex::test {
namespace {

// A keyed AES or SM4 as a BlockCipher, chosen by the record's "cipher".
struct Keyed {
    // Both key objects are members, so the key that cipher was built from lives as long as cipher
    // does. Only one of them is set; the other stays unused.
    AesKey aes;
    Sm4Key sm4;
    BlockCipher cipher;
    Keyed(const std::string& name, const Bytes& key)
    {
        // Only the exact text "SM4" selects SM4; every other name falls through to AES. SM4 gets a
        // bare pointer with no length, so the caller must supply its full 16-byte key.
        if (name == "SM4") {
            sm4SetKey(sm4, key.data());
            cipher = blockCipherOf(sm4);
        } else {
            // The AES variant follows from the key length, so 16, 24 and 32 bytes all go by the
            // name "AES". This is EXPECT_TRUE because gtest's ASSERT macros contain a return
            // statement that a constructor cannot use.
            EXPECT_TRUE(aesSetKey(aes, key.data(), key.size()));
            cipher = blockCipherOf(aes);
        }
    }
};

std::string hex16(const Block16& b)
{
    return hexOf(b.data(), b.size());
}

TEST(Cmac, PublishedExamplesAndSubkeys)
{
    const auto rows = readVectorFile("aes_cmac_rfc4493.txt");
    // The row count guards the loop: a shortened or empty vector file would otherwise pass while
    // testing less, or nothing.
    ASSERT_EQ(rows.size(), 12u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        Keyed k("AES", bytesFromHex(r.at("key")));
        const Bytes m = bytesFromHex(r.at("message"));
        std::uint8_t mac[16];
        CmacTrace trace;
        cmac(k.cipher, m.data(), m.size(), mac, &trace);
        EXPECT_EQ(hexOf(mac, 16), r.at("mac"));
        // Subkeys are compared only for rows that carry them. A row with "k1" must also have "l"
        // and "k2", since all three are read here.
        if (r.has("k1")) {
            EXPECT_EQ(hex16(trace.l), r.at("l"));
            EXPECT_EQ(hex16(trace.k1), r.at("k1"));
            EXPECT_EQ(hex16(trace.k2), r.at("k2"));
        }
    }
}

// Lengths 0-70 (every partial block and the boundaries), a few beyond, and
// the field capacity.
std::vector<std::size_t> messageLengths()
{
    // Gives 76 lengths: 71 from the run 0-70, which passes four whole 16-byte blocks, and five
    // larger ones.
    std::vector<std::size_t> v;
    for (std::size_t n = 0; n <= 70; ++n)
        v.push_back(n);
    // 127, 128 and 129 lie around the end of the eighth block; 1000 ends half-way through a block
    // (62 * 16 + 8); 20000 is exactly 1250 blocks.
    for (std::size_t n : {127u, 128u, 129u, 1000u, 20000u})
        v.push_back(n);
    return v;
}

TEST(Cmac, MatchesOpenSslForEveryCipherAndLength)
{
    // The fixed seed makes each run draw the same keys and messages, so a failure can be repeated.
    // Adding or reordering draws changes all later inputs.
    std::mt19937 rng(4493);
    // OpenSSL builds CMAC from a CBC cipher, hence the CBC names. The three AES rows share one
    // name on our side and differ only in keyBytes, from which Keyed picks the variant.
    const struct {
        const char* openssl;
        const char* ours;
        std::size_t keyBytes;
    } ciphers[] = {
        {"AES-128-CBC", "AES", 16}, {"AES-192-CBC", "AES", 24}, {"AES-256-CBC", "AES", 32}, {"SM4-CBC", "SM4", 16}};
    for (const auto& c : ciphers) {
        for (const std::size_t n : messageLengths()) {
            const Bytes key = randomBytes(rng, c.keyBytes), m = randomBytes(rng, n);
            Keyed k(c.ours, key);
            std::uint8_t mac[16];
            cmac(k.cipher, m.data(), m.size(), mac);
            ASSERT_EQ(hexOf(mac, 16), hexOf(opensslCmac(c.openssl, key, m))) << c.openssl << " length " << n;
        }
    }
}

// ---- GCM ------------------------------------------------------------------

TEST(Gcm, PublishedExamplesBothDirections)
{
    const auto rows = readVectorFile("gcm_sp800_38d.txt");
    ASSERT_EQ(rows.size(), 7u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        Keyed k(r.at("cipher"), bytesFromHex(r.at("key")));
        const Bytes iv = bytesFromHex(r.at("iv")), aad = bytesFromHex(r.at("aad"));
        const Bytes pt = bytesFromHex(r.at("plaintext"));
        // The cipher works in place: data goes in as plaintext and comes out as ciphertext, so pt
        // is kept apart for the final comparison.
        Bytes data = pt, tag(16);
        ASSERT_TRUE(gcmEncrypt(k.cipher, iv.data(), iv.size(), aad.data(), aad.size(), data.data(), data.size(),
                               tag.data(), tag.size()));
        EXPECT_EQ(hexOf(data), r.at("ciphertext"));
        EXPECT_EQ(hexOf(tag), r.at("tag"));
        // Decrypts the ciphertext and tag just produced, not the ones from the file. The checks
        // above do not stop the test, so after a mismatch this still shows whether the two
        // directions agree with each other.
        ASSERT_TRUE(gcmDecrypt(k.cipher, iv.data(), iv.size(), aad.data(), aad.size(), data.data(), data.size(),
                               tag.data(), tag.size()));
        EXPECT_EQ(hexOf(data), hexOf(pt));
    }
}

// The trace: H, J0, one accumulator per block of A, C and the length block,
// the last accumulator is S, and T is the full tag.
TEST(Gcm, TraceOfTestCaseFour)
{
    const Bytes key = bytesFromHex("feffe9928665731c6d6a8f9467308308");
    const Bytes iv = bytesFromHex("cafebabefacedbaddecaf888");
    const Bytes aad = bytesFromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    // H and J0 depend only on the key and IV, so this filler plaintext still allows comparing them
    // with fixed values. The results that depend on the data are checked only against each other.
    Bytes data(60, 0x11), tag(12);
    Keyed k("AES", key);
    GcmTrace trace;
    ASSERT_TRUE(gcmEncrypt(k.cipher, iv.data(), iv.size(), aad.data(), aad.size(), data.data(), data.size(), tag.data(),
                           tag.size(), &trace));
    EXPECT_EQ(hex16(trace.h), "b83b533708bf535d0aa6e52980d53b78");  // H of the GCM submission's case 3/4
    // A 12-byte IV is used directly: J0 is the IV followed by the 32-bit value 1. IVs of other
    // lengths go through GHASH instead.
    EXPECT_EQ(hex16(trace.j0), "cafebabefacedbaddecaf88800000001");
    // 20 bytes of associated data take two blocks, 60 bytes of data take four (three full and one
    // of 12 bytes), and the length block makes seven.
    ASSERT_EQ(trace.ghash.size(), 2u + 4u + 1u);
    EXPECT_EQ(hex16(trace.ghash.back()), hex16(trace.s));
    // A shorter GCM tag is the leading part of the full one, so the 12 bytes returned must equal
    // the first 12 of trace.t.
    EXPECT_EQ(hexOf(trace.t.data(), 12), hexOf(tag));
}

// Random inputs drawn over the cases that matter: every key size, IV, tag
// and AAD length, plaintexts 0-70 bytes and the capacity.
struct AeadCase {
    // For CCM, iv holds the nonce. The bodies work on a copy of pt, which stays the reference for
    // the round trip.
    Bytes key, iv, aad, pt;
    std::size_t tagBytes;
};

// Values on both sides of the 16-byte boundaries, plus none at all. In CCM a two-byte length
// precedes the data, so 15 bytes already spill into a second block.
const std::size_t kAadLengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 100};

// Runs body over two sweeps: every key, IV and tag length together, then every AAD length with
// every message length. For GCM that is 3 * 7 * 13 = 273 cases plus 9 * 76 = 684. Both length
// lists must be non-empty, because the second sweep takes a remainder by their sizes. A failed
// ASSERT inside body returns from that call only, so the remaining cases still run.
template <class Body>
void forEachCase(std::mt19937& rng, const std::vector<std::size_t>& ivLengths,
                 const std::vector<std::size_t>& tagLengths, Body body)
{
    const std::vector<std::size_t> lengths = messageLengths();
    for (const std::size_t keyBytes : {16u, 24u, 32u})
        for (const std::size_t ivBytes : ivLengths)
            for (const std::size_t tagBytes : tagLengths) {
                // Each combination meets a random AAD and plaintext length;
                // the sweep below covers every pair of those.
                AeadCase c{randomBytes(rng, keyBytes), randomBytes(rng, ivBytes),
                           randomBytes(rng, kAadLengths[rng() % std::size(kAadLengths)]),
                           randomBytes(rng, lengths[rng() % lengths.size()]), tagBytes};
                body(c);
            }
    for (const std::size_t aadBytes : kAadLengths)
        for (const std::size_t n : lengths) {
            // The key size is 16 + 8 * (0, 1 or 2), that is 16, 24 or 32 bytes. Braces evaluate
            // their items left to right, which keeps the order of the draws fixed; function
            // arguments would not guarantee that.
            AeadCase c{randomBytes(rng, 16 + 8 * (rng() % 3)), randomBytes(rng, ivLengths[rng() % ivLengths.size()]),
                       randomBytes(rng, aadBytes), randomBytes(rng, n), tagLengths[rng() % tagLengths.size()]};
            body(c);
        }
}

// Names the lengths only, not the bytes; with the fixed seeds they are enough to find the failing
// case again.
std::string describe(const AeadCase& c)
{
    return "key " + std::to_string(c.key.size()) + " iv " + std::to_string(c.iv.size()) + " aad " +
           std::to_string(c.aad.size()) + " data " + std::to_string(c.pt.size()) + " tag " + std::to_string(c.tagBytes);
}

TEST(Gcm, MatchesOpenSslOnRandomInputs)
{
    std::mt19937 rng(80038);
    std::vector<std::size_t> tags;
    for (std::size_t t = 4; t <= 16; ++t)
        tags.push_back(t);
    // 12 bytes takes the direct J0 path and the other lengths the GHASH path: 1, 8 and 13 within
    // one block, 16 filling it, 17 and 60 needing several.
    forEachCase(rng, {1, 8, 12, 13, 16, 17, 60}, tags, [](const AeadCase& c) {
        // AES only, because the cases draw keys of up to 32 bytes and SM4 takes 16.
        Keyed k("AES", c.key);
        Bytes data = c.pt, tag(c.tagBytes);
        ASSERT_TRUE(gcmEncrypt(k.cipher, c.iv.data(), c.iv.size(), c.aad.data(), c.aad.size(), data.data(), data.size(),
                               tag.data(), tag.size()));
        // The reference result is the ciphertext with the tag behind it, so ours is joined the
        // same way and one comparison covers both.
        Bytes ours = data;
        ours.insert(ours.end(), tag.begin(), tag.end());
        ASSERT_EQ(hexOf(ours), hexOf(opensslAead(false, c.key, c.iv, c.aad, c.pt, c.tagBytes))) << describe(c);
        ASSERT_TRUE(gcmDecrypt(k.cipher, c.iv.data(), c.iv.size(), c.aad.data(), c.aad.size(), data.data(), data.size(),
                               tag.data(), tag.size()));
        ASSERT_EQ(data, c.pt) << describe(c);
    });
}

TEST(Gcm, RefusesUnusableIvAndTagLengths)
{
    Keyed k("AES", Bytes(16, 1));
    // The tag buffer has 17 bytes so that the longest length requested below still lies inside it.
    Bytes iv(12, 2), data(20, 3), tag(17, 4);
    for (const std::size_t t : {0u, 3u, 17u}) {
        EXPECT_FALSE(gcmEncrypt(k.cipher, iv.data(), iv.size(), nullptr, 0, data.data(), data.size(), tag.data(), t))
            << t;
        EXPECT_FALSE(gcmDecrypt(k.cipher, iv.data(), iv.size(), nullptr, 0, data.data(), data.size(), tag.data(), t))
            << t;
    }
    // The tag length is valid here, which leaves the empty IV as the only reason to refuse.
    EXPECT_FALSE(gcmEncrypt(k.cipher, iv.data(), 0, nullptr, 0, data.data(), data.size(), tag.data(), 16));
    EXPECT_EQ(data, Bytes(20, 3));
}

// ---- CCM ------------------------------------------------------------------

TEST(Ccm, PublishedExamplesBothDirections)
{
    const auto rows = readVectorFile("ccm_sp800_38c.txt");
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        Keyed k(r.at("cipher"), bytesFromHex(r.at("key")));
        const Bytes nonce = bytesFromHex(r.at("nonce"));
        Bytes aad;
        const Bytes unit = bytesFromHex(r.at("aad"));
        // A row can give a long AAD as a short unit and a count: a 2-byte unit with a count of 3
        // makes 6 bytes. Without the count the unit is used once.
        const int repeat = r.has("aad_repeat") ? std::stoi(r.at("aad_repeat")) : 1;
        for (int i = 0; i < repeat; ++i)
            aad.insert(aad.end(), unit.begin(), unit.end());
        const Bytes pt = bytesFromHex(r.at("plaintext"));
        const Bytes expectedTag = bytesFromHex(r.at("tag"));
        // The tag length comes from the row because CCM encodes it in B0. Another length changes
        // the whole tag, so a 16-byte tag could not simply be cut down as in GCM.
        Bytes data = pt, tag(expectedTag.size());
        ASSERT_EQ(ccmEncrypt(k.cipher, nonce.data(), nonce.size(), aad.data(), aad.size(), data.data(), data.size(),
                             tag.data(), tag.size()),
                  CcmStatus::Ok);
        EXPECT_EQ(hexOf(data), r.at("ciphertext"));
        EXPECT_EQ(hexOf(tag), r.at("tag"));
        ASSERT_EQ(ccmDecrypt(k.cipher, nonce.data(), nonce.size(), aad.data(), aad.size(), data.data(), data.size(),
                             tag.data(), tag.size()),
                  CcmStatus::Ok);
        EXPECT_EQ(hexOf(data), hexOf(pt));
    }
}

// SP 800-38C, C.1: B0, the one associated-data block and the counter blocks.
TEST(Ccm, TraceOfExampleOne)
{
    Keyed k("AES", bytesFromHex("404142434445464748494a4b4c4d4e4f"));
    const Bytes nonce = bytesFromHex("10111213141516"), aad = bytesFromHex("0001020304050607");
    Bytes data = bytesFromHex("20212223"), tag(4);
    CcmTrace trace;
    ASSERT_EQ(ccmEncrypt(k.cipher, nonce.data(), nonce.size(), aad.data(), aad.size(), data.data(), data.size(),
                         tag.data(), tag.size(), &trace),
              CcmStatus::Ok);
    // The flag byte 4f is 40 for associated data present, plus 08 for a 4-byte tag ((4 - 2) / 2 =
    // 1, shifted left by 3), plus 07 for an 8-byte length field less one. Then come the 7-byte
    // nonce and the payload length 4.
    EXPECT_EQ(hex16(trace.b0), "4f101112131415160000000000000004");
    ASSERT_EQ(trace.aadBlocks.size(), 1u);
    // The AAD length 0008 in two bytes, the eight AAD bytes, then six zero bytes to fill the
    // block.
    EXPECT_EQ(hex16(trace.aadBlocks[0]), "00080001020304050607000000000000");
    ASSERT_EQ(trace.chain.size(), 3u);  // B0, the AAD block, the payload block
    // Counter 0 masks the tag and counter 1 covers the four payload bytes. Their flag byte holds
    // only the length field size less one, hence 07.
    ASSERT_EQ(trace.counters.size(), 2u);
    EXPECT_EQ(hex16(trace.counters[0]), "07101112131415160000000000000000");
    EXPECT_EQ(hex16(trace.counters[1]), "07101112131415160000000000000001");
}

TEST(Ccm, MatchesOpenSslOnRandomInputs)
{
    std::mt19937 rng(80038 + 'C');
    // These are all the nonce and tag lengths CCM defines. The longest nonce still allows 65535
    // bytes of payload, so the 20000-byte messages fit every case.
    forEachCase(rng, {7, 8, 9, 10, 11, 12, 13}, {4, 6, 8, 10, 12, 14, 16}, [](const AeadCase& c) {
        Keyed k("AES", c.key);
        Bytes data = c.pt, tag(c.tagBytes);
        ASSERT_EQ(ccmEncrypt(k.cipher, c.iv.data(), c.iv.size(), c.aad.data(), c.aad.size(), data.data(), data.size(),
                             tag.data(), tag.size()),
                  CcmStatus::Ok);
        Bytes ours = data;
        ours.insert(ours.end(), tag.begin(), tag.end());
        ASSERT_EQ(hexOf(ours), hexOf(opensslAead(true, c.key, c.iv, c.aad, c.pt, c.tagBytes))) << describe(c);
        ASSERT_EQ(ccmDecrypt(k.cipher, c.iv.data(), c.iv.size(), c.aad.data(), c.aad.size(), data.data(), data.size(),
                             tag.data(), tag.size()),
                  CcmStatus::Ok);
        ASSERT_EQ(data, c.pt) << describe(c);
    });
}

TEST(Ccm, RefusesNonceTagAndLengthOutOfRange)
{
    Keyed k("AES", Bytes(16, 1));
    Bytes nonce(14, 2), data(20, 3), tag(18, 4);
    // Each row breaks one rule only, so the expected status does not depend on the order of the
    // checks. A tag of 5 bytes is within the range but odd, which CCM does not allow.
    const struct {
        std::size_t nonceBytes, tagBytes, length;
        CcmStatus status;
    } cases[] = {
        {6, 8, 20, CcmStatus::BadNonceLength}, {14, 8, 20, CcmStatus::BadNonceLength},
        {0, 8, 20, CcmStatus::BadNonceLength}, {12, 2, 20, CcmStatus::BadTagLength},
        {12, 5, 20, CcmStatus::BadTagLength},  {12, 18, 20, CcmStatus::BadTagLength},
        {12, 0, 20, CcmStatus::BadTagLength},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            ccmEncrypt(k.cipher, nonce.data(), c.nonceBytes, nullptr, 0, data.data(), c.length, tag.data(), c.tagBytes),
            c.status)
            << c.nonceBytes << " " << c.tagBytes;
        EXPECT_EQ(data, Bytes(20, 3));
    }
    // A 13-byte nonce leaves two bytes for the length: 65535 at most.
    Bytes big(65536, 5);
    EXPECT_EQ(ccmEncrypt(k.cipher, nonce.data(), 13, nullptr, 0, big.data(), big.size(), tag.data(), 16),
              CcmStatus::PayloadTooLong);
    // One byte less, with everything else the same, is accepted, which pins the limit from both
    // sides.
    EXPECT_EQ(ccmEncrypt(k.cipher, nonce.data(), 13, nullptr, 0, big.data(), big.size() - 1, tag.data(), 16),
              CcmStatus::Ok);
}

// ---- Every modified byte is refused ----------------------------------------

// Encrypts once, then flips one bit in each byte of ciphertext, tag, IV and
// AAD in turn: every decryption must fail and leave nothing of the plaintext.
TEST(Aead, EveryModifiedByteIsRefused)
{
    std::mt19937 rng(1);
    for (const bool ccm : {false, true}) {
        for (const std::string cipherName : {"AES", "SM4"}) {
            SCOPED_TRACE(std::string(ccm ? "CCM " : "GCM ") + cipherName);
            // The AAD (16 + 1) and plaintext (2 * 16 + 5) both end in a partial block, so bytes in
            // padded blocks are modified too.
            const Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, ccm ? 13 : 12);
            const Bytes aad = randomBytes(rng, 17), pt = randomBytes(rng, 37);
            Keyed k(cipherName, key);
            Bytes ct = pt, tag(ccm ? 8 : 12);
            if (ccm)
                ASSERT_EQ(ccmEncrypt(k.cipher, iv.data(), iv.size(), aad.data(), aad.size(), ct.data(), ct.size(),
                                     tag.data(), tag.size()),
                          CcmStatus::Ok);
            else
                ASSERT_TRUE(gcmEncrypt(k.cipher, iv.data(), iv.size(), aad.data(), aad.size(), ct.data(), ct.size(),
                                       tag.data(), tag.size()));
            // The ciphertext is taken by value because decryption overwrites it, and ct must
            // survive for the next attempt. The lambda returns a value, so it can use only EXPECT
            // checks, not ASSERT.
            const auto tryDecrypt = [&](Bytes c, const Bytes& t, const Bytes& v, const Bytes& a) {
                const Bytes before = c;
                bool ok;
                if (ccm) {
                    CcmTrace trace;
                    ok = ccmDecrypt(k.cipher, v.data(), v.size(), a.data(), a.size(), c.data(), c.size(), t.data(),
                                    t.size(), &trace) == CcmStatus::Ok;
                    // The CCM tag is computed over the plaintext, so decryption has to come before
                    // the check and a failure must clear the buffer. The trace must not keep
                    // values from the refused message either.
                    if (!ok) {
                        EXPECT_EQ(c, Bytes(c.size(), 0)) << "the plaintext is wiped";
                        EXPECT_TRUE(trace.counters.empty() && trace.chain.empty());
                    }
                } else {
                    ok = gcmDecrypt(k.cipher, v.data(), v.size(), a.data(), a.size(), c.data(), c.size(), t.data(),
                                    t.size());
                    // The GCM tag covers the ciphertext, so it can be checked first and a refused
                    // buffer still holds its input.
                    if (!ok) {
                        EXPECT_EQ(c, before) << "nothing is decrypted";
                    }
                }
                return ok;
            };
            // The unmodified message must pass first; otherwise a decryption that refuses
            // everything would satisfy the loop below.
            ASSERT_TRUE(tryDecrypt(ct, tag, iv, aad));
            for (Bytes* field : {&ct, &tag, const_cast<Bytes*>(&iv), const_cast<Bytes*>(&aad)}) {
                for (std::size_t i = 0; i < field->size(); ++i) {
                    // Restoring the saved field after each attempt keeps exactly one byte wrong at
                    // a time. The XOR mask always has one bit set, so the byte is sure to differ.
                    const Bytes kept = *field;
                    (*field)[i] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    EXPECT_FALSE(tryDecrypt(ct, tag, iv, aad)) << "byte " << i;
                    *field = kept;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvex::test
