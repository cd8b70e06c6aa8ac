// SHA-3, SHAKE (FIPS 202) and BLAKE2b/BLAKE2s (RFC 7693): the published
// examples, the self-test of RFC 7693 Appendix E over every output length
// it names, keyed and not, and OpenSSL (EVP_sha3_*, EVP_shake128/256,
// EVP_blake2b512/blake2s256, BLAKE2BMAC/BLAKE2SMAC) on random inputs of
// every length 0..300 and 20000, fed in pieces; SHA-3 on both its paths.
#include "algo/digest/blake2.h"
#include "algo/digest/sha3.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/cpu_features.h"
#include "support/test_support.h"

namespace korvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compares the SHA-3, SHAKE and BLAKE2 routines with fixed hex answers and with OpenSSL's result
// for the same input. Both sides are turned into hex before they are compared, so a failure prints
// readable digests. The SHA-3 cases that use the fixture run under its processor-feature override,
// while the BLAKE2 cases run with whatever features are in force. A streaming state is started,
// then fed, then squeezed (SHA-3) or finished (BLAKE2), in that order. The OpenSSL digest helper
// and the list of lengths serve both families.
Bytes ascii(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// The SHA-3 tests run once with whatever the processor has (the ANDN
// rounds) and once on the portable path alone.
class Sha3Paths : public ::testing::TestWithParam<bool> {
protected:
    // A parameter of true selects the detected features and false the portable set. Because the
    // override is a member, it is in place before the test body starts and lasts until the fixture
    // is destroyed.
    Sha3Paths() : features_(GetParam() ? platform::detectedCpuFeatures() : platform::kPortableOnly) {}
    platform::ScopedCpuFeatures features_;
};
// The suffix follows the parameter, so a failure names the run it came from. It says which
// features were requested, not which ones the processor turned out to have.
INSTANTIATE_TEST_SUITE_P(Sha3, Sha3Paths, ::testing::Values(true, false),
                         [](const auto& run) { return run.param ? "accelerated" : "portable"; });

TEST_P(Sha3Paths, PublishedExamples)
{
    struct Case {
        Sha3Kind kind;
        Bytes message;
        // 0 in the SHA-3 rows asks for the kind's own digest length. SHAKE has no length of its
        // own, so its rows give one.
        std::size_t outBytes;
        const char* digest;
    };
    // Round brackets matter here: they make 200 bytes of 0xa3, where braces would make a vector of
    // the two values 200 and 0xa3. At 200 bytes the message is longer than one block of both kinds
    // that use it, 136 bytes for SHA3-256 and SHAKE256 and 168 for SHAKE128, so absorbing has to
    // cross a block border.
    const Bytes a3(200, 0xa3);  // the NIST examples' 1600-bit message
    const Case cases[] = {
        {Sha3Kind::Sha3_224, {}, 0, "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
        {Sha3Kind::Sha3_224, ascii("abc"), 0, "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
        {Sha3Kind::Sha3_256, ascii("abc"), 0, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {Sha3Kind::Sha3_256, a3, 0, "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
        {Sha3Kind::Sha3_384, ascii("abc"), 0,
         "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
        {Sha3Kind::Sha3_512, ascii("abc"), 0,
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf4"
         "08d5a56592f8274eec53f0"},
        // SHAKE at the lengths of the examples
        {Sha3Kind::Shake128, {}, 32, "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
        {Sha3Kind::Shake128, a3, 16, "131ab8d2b594946b9c81333f9bb6e0ce"},
        {Sha3Kind::Shake256,
         {},
         64,
         "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762fd75dc4ddd8c0f200cb05019d67b592f6fc821c4947"
         "9ab48640292eacb3b7c4be"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hexOf(sha3(c.kind, c.message, c.outBytes)), c.digest);
        // Squeezed a byte at a time, the same stream.
        Sha3State s;
        sha3Start(s, c.kind);
        // For the rows with an empty message, data() may be a null pointer, so feeding has to
        // accept that together with a size of 0.
        sha3Feed(s, c.message.data(), c.message.size());
        // The length comes from the expected text, two digits a byte, because outBytes is 0 for
        // the fixed-length kinds. The 56 digits of a SHA3-224 answer give 28 bytes.
        Bytes out(std::string_view(c.digest).size() / 2);
        for (auto& b : out)
            sha3Squeeze(s, &b, 1);
        EXPECT_EQ(hexOf(out), c.digest);
    }
}

// The trace is the state the squeezing starts from: its first bytes are the digest.
TEST(Sha3, TraceIsTheStateAfterAbsorbing)
{
    Sha3Trace trace{};
    const Bytes d = sha3(Sha3Kind::Sha3_256, ascii("abc"), 0, &trace);
    EXPECT_EQ(hexOf(trace.data(), 32), hexOf(d));
    Sha3Trace shake{};
    // SHAKE128 yields 168 bytes from each state, so asking for 173 forces one more permutation for
    // the last 5. The trace must still hold the state from before that permutation, which is why
    // just the first 168 bytes are compared.
    const Bytes out = sha3(Sha3Kind::Shake128, ascii("abc"), 168 + 5, &shake);
    EXPECT_EQ(hexOf(shake.data(), 168), hexOf(out.data(), 168));
}

// For a fixed-length digest, outBytes must be at least that digest's size: EVP_DigestFinal_ex
// writes the whole digest and is not told how large the buffer is. Only the extendable-output
// branch honours an arbitrary length.
Bytes opensslDigest(const EVP_MD* md, const Bytes& data, std::size_t outBytes)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    Bytes out(outBytes);
    unsigned n = 0;
    // These are EXPECT checks because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A failed call is reported and the function still returns its buffer.
    EXPECT_EQ(EVP_DigestInit_ex(ctx, md, nullptr), 1);
    EXPECT_EQ(EVP_DigestUpdate(ctx, data.data(), data.size()), 1);
    if (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) {
        EXPECT_EQ(EVP_DigestFinalXOF(ctx, out.data(), out.size()), 1);
    } else {
        EXPECT_EQ(EVP_DigestFinal_ex(ctx, out.data(), &n), 1);
    }
    EVP_MD_CTX_free(ctx);
    return out;
}

// Gives 302 lengths: 0 to 300, then 20000. The dense part passes the block borders of both
// families, for instance 72, 144, 216 and 288 for SHA3-512 and 128 and 256 for BLAKE2b.
std::vector<std::size_t> everyLength()
{
    std::vector<std::size_t> v;
    for (std::size_t n = 0; n <= 300; ++n)
        v.push_back(n);
    v.push_back(20000);
    return v;
}

TEST_P(Sha3Paths, MatchesOpenSslOnEveryLengthFedInPieces)
{
    const std::pair<Sha3Kind, const EVP_MD*> kinds[] = {
        {Sha3Kind::Sha3_224, EVP_sha3_224()}, {Sha3Kind::Sha3_256, EVP_sha3_256()},
        {Sha3Kind::Sha3_384, EVP_sha3_384()}, {Sha3Kind::Sha3_512, EVP_sha3_512()},
        {Sha3Kind::Shake128, EVP_shake128()}, {Sha3Kind::Shake256, EVP_shake256()},
    };
    std::uint32_t seed = 202;
    for (const std::size_t n : everyLength()) {
        // The seed moves on once per length, not per kind, so all six kinds hash the same data at
        // a given length.
        const Bytes data = randomBytes(n, ++seed);
        for (const auto& [kind, md] : kinds) {
            SCOPED_TRACE(std::to_string(n) + " " + EVP_MD_get0_name(md));
            // SHAKE: output lengths short and over several blocks (up to 3 * 168 + 7).
            const std::size_t outBytes = sha3DigestBytes(kind) != 0 ? sha3DigestBytes(kind) : 1 + (n * 7) % 512;
            const Bytes theirs = opensslDigest(md, data, outBytes);
            Sha3State s;
            sha3Start(s, kind);
            // At n = 300 the pieces are 100 and 200 bytes. Below 3 the first piece is empty, which
            // must leave the state as it was.
            const std::size_t cut = n / 3;
            sha3Feed(s, data.data(), cut);
            sha3Feed(s, data.data() + cut, n - cut);
            Bytes ours(outBytes);
            // Output is also taken in two uneven parts: 32 bytes come as 17 and 15. With 1 or 2
            // bytes the first call takes everything and the second is skipped.
            const std::size_t first = outBytes / 2 + 1;
            sha3Squeeze(s, ours.data(), std::min(first, outBytes));
            if (first < outBytes)
                sha3Squeeze(s, ours.data() + first, outBytes - first);
            ASSERT_EQ(hexOf(ours), hexOf(theirs));
        }
    }
}

// RFC 7693 Appendix E: the BLAKE2b-256 (BLAKE2s-256) of the digests of
// generated inputs at every output length it lists, unkeyed and keyed.
void selftestSequence(std::uint8_t* out, std::size_t length, std::uint32_t seed)
{
    // A Fibonacci-style sequence in 32-bit arithmetic whose wrap-around is intended, each output
    // byte being the top byte of a sum. With seed 3, a starts at 0x9C07E307, the sums are
    // 0x9C07E308, 0x9C07E309 and 0x380FC611, and the bytes are 9c 9c 38.
    std::uint32_t a = 0xDEAD4BADu * seed, b = 1;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t t = a + b;
        a = b;
        b = t;
        out[i] = static_cast<std::uint8_t>(t >> 24);
    }
}

TEST(Blake2, Rfc7693SelfTestAndAppendixA)
{
    {
        // This outer state hashes the digests themselves: 4 output lengths times 6 input lengths,
        // each unkeyed and then keyed, makes 48. The order of feeding is part of the expected
        // value, so the loops and the two feeds must not be swapped.
        Blake2bState all;
        ASSERT_TRUE(blake2bStart(all, 32));
        for (const std::size_t outlen : {20, 32, 48, 64})
            for (const std::size_t inlen : {0, 3, 128, 129, 255, 1024}) {
                std::uint8_t in[1024], key[64], md[64];
                selftestSequence(in, inlen, static_cast<std::uint32_t>(inlen));
                // The temporary vector returned by the one-shot call lives until the end of the
                // full expression, so its pointer stays valid while it is being fed.
                blake2bFeed(all, blake2b({in, inlen}, outlen).data(), outlen);
                // The key is as long as the output, so the keyed half also tries four key lengths,
                // up to the maximum of 64.
                selftestSequence(key, outlen, static_cast<std::uint32_t>(outlen));
                Blake2bState keyed;
                ASSERT_TRUE(blake2bStart(keyed, outlen, key, outlen));
                blake2bFeed(keyed, in, inlen);
                blake2bFinish(keyed, md);
                blake2bFeed(all, md, outlen);
            }
        std::uint8_t res[32];
        blake2bFinish(all, res);
        EXPECT_EQ(hexOf(res, 32), "c23a7800d98123bd10f506c61e29da5603d763b8bbad2e737f5e765a7bccd475");
    }
    {
        Blake2sState all;
        ASSERT_TRUE(blake2sStart(all, 32));
        // The BLAKE2s round has the same shape at half the size: blocks are 64 bytes, so 64 and 65
        // take the place of 128 and 129, and outputs and keys end at 32.
        for (const std::size_t outlen : {16, 20, 28, 32})
            for (const std::size_t inlen : {0, 3, 64, 65, 255, 1024}) {
                std::uint8_t in[1024], key[32], md[32];
                selftestSequence(in, inlen, static_cast<std::uint32_t>(inlen));
                blake2sFeed(all, blake2s({in, inlen}, outlen).data(), outlen);
                selftestSequence(key, outlen, static_cast<std::uint32_t>(outlen));
                Blake2sState keyed;
                ASSERT_TRUE(blake2sStart(keyed, outlen, key, outlen));
                blake2sFeed(keyed, in, inlen);
                blake2sFinish(keyed, md);
                blake2sFeed(all, md, outlen);
            }
        std::uint8_t res[32];
        blake2sFinish(all, res);
        EXPECT_EQ(hexOf(res, 32), "6a411f08ce25adcdfb02aba641451cec53c598b24f4fc787fbdc88797f4c1dfe");
    }
    // Appendix A and B: "abc".
    EXPECT_EQ(hexOf(blake2b(ascii("abc"))),
              "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d3"
              "8aa8dbf1925ab92386edd4009923");
    // With no length and no key given, the one-shot forms return the full digest, 64 bytes for
    // BLAKE2b and 32 for BLAKE2s.
    EXPECT_EQ(hexOf(blake2s(ascii("abc"))), "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
}

TEST(Blake2, RefusesLengthsOutOfRange)
{
    Blake2bState b;
    Blake2sState s;
    // One byte longer than the largest BLAKE2b key, so that the refused key lengths 65 and 33
    // still describe real memory.
    const std::uint8_t key[65] = {};
    EXPECT_FALSE(blake2bStart(b, 0));
    EXPECT_FALSE(blake2bStart(b, 65));
    EXPECT_FALSE(blake2bStart(b, 64, key, 65));
    // The longest key is accepted with the shortest output: the two limits are independent. The
    // same state object is used again after refused starts.
    EXPECT_TRUE(blake2bStart(b, 1, key, 64));
    EXPECT_FALSE(blake2sStart(s, 0));
    EXPECT_FALSE(blake2sStart(s, 33));
    EXPECT_FALSE(blake2sStart(s, 32, key, 33));
    EXPECT_TRUE(blake2sStart(s, 1, key, 32));
    // The one-shot forms have no status to return, so they report a refused length by an empty
    // result.
    EXPECT_TRUE(blake2b({}, 65).empty());
    EXPECT_TRUE(blake2s({}, 33).empty());
}

// OpenSSL's keyed BLAKE2 (its MACs, any size) and its plain 512/256-bit digests.
Bytes opensslBlake2Mac(const char* mac, const Bytes& key, const Bytes& data, std::size_t outBytes)
{
    // A null from the fetch or from the context is carried into ok, whose short-circuit keeps the
    // later calls from using it. Both free functions accept null.
    EVP_MAC* m = EVP_MAC_fetch(nullptr, mac, nullptr);
    EVP_MAC_CTX* ctx = m ? EVP_MAC_CTX_new(m) : nullptr;
    // The parameter array stores the address of this variable, not its value, so it has to stay
    // alive until the init call has read it.
    std::size_t size = outBytes;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    Bytes out(outBytes);
    std::size_t n = 0;
    const bool ok = ctx && EVP_MAC_init(ctx, key.data(), key.size(), params) == 1 &&
                    EVP_MAC_update(ctx, data.data(), data.size()) == 1 &&
                    EVP_MAC_final(ctx, out.data(), &n, out.size()) == 1 && n == outBytes;
    EXPECT_TRUE(ok) << mac;
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(m);
    return out;
}

TEST(Blake2, MatchesOpenSslOnEveryLengthKeyedAndNot)
{
    std::uint32_t seed = 7693;
    for (const std::size_t n : everyLength()) {
        SCOPED_TRACE(n);
        const Bytes data = randomBytes(n, ++seed);
        EXPECT_EQ(hexOf(blake2b(data)), hexOf(opensslDigest(EVP_blake2b512(), data, 64)));
        EXPECT_EQ(hexOf(blake2s(data)), hexOf(opensslDigest(EVP_blake2s256(), data, 32)));
        // Output lengths run through 1 to 64 and 1 to 32. The BLAKE2s key length uses n / 3, so it
        // does not move in step with the output: n = 300 gives 13 bytes of output and a 5-byte
        // key.
        const std::size_t bOut = 1 + n % 64, sOut = 1 + n % 32;
        const Bytes bKey = randomBytes(1 + n % 64, ++seed), sKey = randomBytes(1 + (n / 3) % 32, ++seed);
        // Fed in two pieces, the first a whole number of blocks when n allows.
        Blake2bState b;
        ASSERT_TRUE(blake2bStart(b, bOut, bKey.data(), bKey.size()));
        // At n = 128 the second piece is empty. The full block already fed must then be treated as
        // the last one, which BLAKE2 compresses with its final flag set, so it cannot be processed
        // before more input or the finish arrives.
        const std::size_t cut = n >= 128 ? 128 : n / 2;
        blake2bFeed(b, data.data(), cut);
        blake2bFeed(b, data.data() + cut, n - cut);
        Bytes ours(bOut);
        blake2bFinish(b, ours.data());
        EXPECT_EQ(hexOf(ours), hexOf(opensslBlake2Mac("BLAKE2BMAC", bKey, data, bOut)));
        EXPECT_EQ(hexOf(blake2s(data, sOut, sKey)), hexOf(opensslBlake2Mac("BLAKE2SMAC", sKey, data, sOut)));
    }
}

}  // namespace
}  // namespace korvex::test
