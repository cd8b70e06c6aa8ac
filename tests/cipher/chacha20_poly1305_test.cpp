// ChaCha20, Poly1305 and ChaCha20-Poly1305: RFC 8439's examples (2.3.2,
// 2.4.2, 2.5.2, 2.6.2, 2.8.2 and Appendix A), every Wycheproof case, and
// both paths (AVX2 and portable) against OpenSSL's EVP_chacha20 and
// EVP_chacha20_poly1305 on random inputs of every length 0..300 and 20000.
#include "algo/cipher/chacha20_poly1305.h"

#include <openssl/evp.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/cpu_features.h"
#include "support/openssl_support.h"
#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies just the characters, with no terminating zero, so size() is the text length that goes
// into the cipher and the Poly1305 length block.
Bytes ascii(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// 114 bytes: one full 64-byte ChaCha20 block plus 50, and seven full 16-byte Poly1305 blocks plus
// 2, so each use of it also runs a partial last block.
const Bytes kSunscreen =
    ascii("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would "
          "be it.");

// Each test runs once with whatever the processor has and once on the
// portable path alone.
class BothPaths : public ::testing::TestWithParam<bool> {
protected:
    BothPaths() : features_(GetParam() ? platform::detectedCpuFeatures() : platform::kPortableOnly) {}
    // A member rather than a local of the constructor, so the choice of path lasts through the
    // test body; gtest builds a new fixture for each test and parameter.
    platform::ScopedCpuFeatures features_;
};
// The lambda replaces gtest's numeric suffix, so a failure names its path, as in
// ChaCha/BothPaths.MatchesOpenSslOnEveryLength/portable.
INSTANTIATE_TEST_SUITE_P(ChaCha, BothPaths, ::testing::Values(true, false),
                         [](const auto& run) { return run.param ? "accelerated" : "portable"; });

TEST_P(BothPaths, Rfc8439BlockAndKeyStreamExamples)
{
    struct Case {
        const char* key;
        std::uint32_t counter;
        const char* nonce;
        // Its length also sets how much is compared: 64 bytes in the first three cases, 32 in the
        // last.
        const char* keyStream;  // the first bytes of the key stream from `counter`
    };
    const Case cases[] = {
        // 2.3.2
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 1, "000000090000004a00000000",
         "10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4ed2826446079faa0914c2d705d98b02a2b5129cd1de16"
         "4eb9cbd083e8a2503c4e"},
        // A.1 #1 and #2: the all-zero key and nonce, counters 0 and 1
        {"0000000000000000000000000000000000000000000000000000000000000000", 0, "000000000000000000000000",
         "76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7da41597c5157488d7724e03fb8d84a376a43b8f41518"
         "a11cc387b669b2ee6586"},
        {"0000000000000000000000000000000000000000000000000000000000000000", 1, "000000000000000000000000",
         "9f07e7be5551387a98ba977c732d080dcb0f29a048e3656912c6533e32ee7aed29b721769ce64e43d57133b074d839d531ed1f28510a"
         "fb45ace10a1f4b794d6f"},
        // 2.6.2: the Poly1305 key is block 0's first 32 bytes
        {"808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f", 0, "000000000001020304050607",
         "8ad5a08b905f81cc815040274ab29471a833b637e3fd0da508dbb8e2fdd1a646"},
    };
    for (const Case& c : cases) {
        const Bytes key = bytesFromHex(c.key), nonce = bytesFromHex(c.nonce), expected = bytesFromHex(c.keyStream);
        // Always a full block, even where the case lists only 32 bytes, because chacha20Block has
        // no length argument.
        std::uint8_t block[64];
        chacha20Block(key.data(), c.counter, nonce.data(), block);
        EXPECT_EQ(hexOf(block, expected.size()), c.keyStream);
        // XOR with zeros leaves the bare key stream, so chacha20Xor can be held against the same
        // expected text as chacha20Block. Passing one pointer as input and output also tests
        // working in place.
        Bytes stream(expected.size());
        chacha20Xor(key.data(), c.counter, nonce.data(), stream.data(), stream.data(), stream.size());
        EXPECT_EQ(hexOf(stream), c.keyStream);
    }
    // 2.4.2: the sunscreen text from counter 1.
    const Bytes key = bytesFromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const Bytes nonce = bytesFromHex("000000000000004a00000000");
    Bytes data = kSunscreen;
    // 114 bytes use all of block 1 and the first 50 bytes of block 2, so this also checks that the
    // counter advances.
    chacha20Xor(key.data(), 1, nonce.data(), data.data(), data.data(), data.size());
    EXPECT_EQ(hexOf(data),
              "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639d624"
              "e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf74a35be6"
              "b40b8eedf2785e42874d");
}

std::string repeat(const char* hexByte, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += hexByte;
    return s;
}

TEST(Poly1305, Rfc8439Examples)
{
    // The key and message are std::string because most are joined from pieces at run time.
    struct Case {
        std::string key;
        std::string message;
        const char* tag;
    };
    const std::string forum = hexOf(ascii("Cryptographic Forum Research Group"));
    // A Poly1305 key is r followed by s, both little-endian, so r1 and r2 are the numbers 1 and 2.
    // With s0 nothing is added at the end, and the tag is the low 128 bits of the reduced
    // accumulator.
    const std::string r1 = "01" + repeat("00", 15), r2 = "02" + repeat("00", 15), s0 = repeat("00", 16);
    // Each full block counts as its little-endian value plus 2^128. In the first edge case (2^129
    // - 1) * 2 = 2^130 - 2, which reduces to 3. In the second, 2^129 + 4 plus s = 2^128 - 1 leaves
    // 3 once the bits above 2^128 are dropped. In the third the blocks add up to 2^130 + 2^128,
    // which reduces to 2^128 + 5, tag 5. The fourth reduces to exactly 2^128, tag 0. The last
    // gives 2^130 - 6, one below the modulus, which must stay unreduced.
    const Case cases[] = {
        // 2.5.2
        {"85d6be7857556d337f4452fe42d506a80103808afb0db2fd4abff6af4149f51b", forum, "a8061dc1305136c6c22b8baf0c0127a9"},
        // A.3 #1: the zero key over 64 zero bytes
        {repeat("00", 32), repeat("00", 64), "00000000000000000000000000000000"},
        // A.3 #5 to #9: the edge cases of the reduction mod 2^130 - 5
        {r2 + s0, repeat("ff", 16), "03000000000000000000000000000000"},
        {r2 + repeat("ff", 16), "02" + repeat("00", 15), "03000000000000000000000000000000"},
        {r1 + s0, repeat("ff", 16) + "f0" + repeat("ff", 15) + "11" + repeat("00", 15),
         "05000000000000000000000000000000"},
        {r1 + s0, repeat("ff", 16) + "fb" + repeat("fe", 15) + repeat("01", 16), "00000000000000000000000000000000"},
        {r2 + s0, "fd" + repeat("ff", 15), "faffffffffffffffffffffffffffffff"},
    };
    for (const Case& c : cases) {
        const Bytes key = bytesFromHex(c.key), m = bytesFromHex(c.message);
        std::uint8_t tag[16];
        poly1305(key.data(), m.data(), m.size(), tag);
        EXPECT_EQ(hexOf(tag, 16), c.tag) << c.message;
    }
}

TEST_P(BothPaths, Rfc8439AeadExampleAndItsTrace)
{
    const Bytes key = bytesFromHex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const Bytes nonce = bytesFromHex("070000004041424344454647");
    const Bytes aad = bytesFromHex("50515253c0c1c2c3c4c5c6c7");
    Bytes data = kSunscreen;
    std::uint8_t tag[16];
    ChaChaPolyTrace trace;
    // Encrypts data in place. ASSERT stops the test here on failure, as all that follows reads the
    // ciphertext, the tag or the trace.
    ASSERT_TRUE(chacha20Poly1305Encrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(), data.size(), tag,
                                        &trace));
    EXPECT_EQ(hexOf(data),
              "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca9671282fafb69da92728b1a71de0a"
              "9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc3ff4def08e4b7a9d"
              "e576d26586cec64b6116");
    EXPECT_EQ(hexOf(tag, 16), "1ae10b594f09e26a7e902ecbd0600691");
    // 2.8.2's Poly1305 key; one padded AAD block, eight of ciphertext (114
    // bytes), the lengths 12 and 114.
    EXPECT_EQ(hexOf(trace.polyKey.data(), 32), "7bac2b252db447af09b67a55a4e955840ae1d6731075d9eb2a9375783ed553ff");
    // 114 bytes make seven full blocks and one of 2 bytes, so 1 + 8 + 1 = 10. ASSERT keeps the
    // indexing and back() below within the vectors.
    ASSERT_EQ(trace.blocks.size(), 10u);
    ASSERT_EQ(trace.accumulators.size(), 10u);
    EXPECT_EQ(hexOf(trace.blocks[0].data(), 16), "50515253c0c1c2c3c4c5c6c700000000");
    EXPECT_EQ(hexOf(trace.blocks[1].data(), 16), "d31a8d34648e60db7b86afbc53ef7ec2");
    // The last two ciphertext bytes, 61 16, followed by 14 zero bytes of padding.
    EXPECT_EQ(hexOf(trace.blocks[8].data(), 16), "61160000000000000000000000000000");
    // Two 64-bit little-endian lengths in bytes: 0x0c is 12 for the AAD and 0x72 is 114 for the
    // ciphertext.
    EXPECT_EQ(hexOf(trace.blocks[9].data(), 16), "0c000000000000007200000000000000");
    // The last accumulator plus s is the tag (2.5).
    const auto& h = trace.accumulators.back();
    // Adds byte by byte from the lowest. A step is at most 255 + 255 + 1 = 511, so the carry is 0
    // or 1. The carry out of byte 15 is dropped, which makes the sum mod 2^128 as the tag
    // requires; s is the second half of polyKey.
    unsigned carry = 0;
    std::uint8_t sum[16];
    for (int i = 0; i < 16; ++i) {
        carry += h[i] + trace.polyKey[16 + i];
        sum[i] = static_cast<std::uint8_t>(carry);
        carry >>= 8;
    }
    EXPECT_EQ(hexOf(sum, 16), "1ae10b594f09e26a7e902ecbd0600691");

    ChaChaPolyTrace back;
    ASSERT_TRUE(chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(), data.size(), tag,
                                        &back));
    EXPECT_EQ(data, kSunscreen);
    // The MAC covers the ciphertext in both directions, so opening must pass through the same
    // accumulators as sealing.
    EXPECT_EQ(back.accumulators, trace.accumulators);

    // A wrong tag: nothing released, the trace emptied of the blocks.
    Bytes sealed = data;
    // data holds the plaintext again after the decryption, so it is sealed afresh in its own
    // buffer; the same key and nonce give the same tag again.
    ASSERT_TRUE(
        chacha20Poly1305Encrypt(key.data(), nonce.data(), aad.data(), aad.size(), sealed.data(), sealed.size(), tag));
    const Bytes kept = sealed;
    tag[0] ^= 0x80;
    ChaChaPolyTrace refused;
    EXPECT_FALSE(chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), sealed.data(), sealed.size(),
                                         tag, &refused));
    // The buffer must still hold the ciphertext, since decryption works in place and would
    // otherwise show plaintext that failed its check.
    EXPECT_EQ(sealed, kept);
    EXPECT_TRUE(refused.blocks.empty());
    EXPECT_TRUE(refused.accumulators.empty());
}

// A.5: the decryption example, its tag checked before anything is released.
TEST_P(BothPaths, Rfc8439AppendixA5Decryption)
{
    const Bytes key = bytesFromHex("1c9240a5eb55d38af333888604f6b5f0473917c1402b80099dca5cbc207075c0");
    const Bytes nonce = bytesFromHex("000000000102030405060708");
    const Bytes aad = bytesFromHex("f33388860000000000004e91");
    const Bytes tag = bytesFromHex("eead9d67890cbb22392336fea1851f38");
    // 265 bytes: four full 64-byte blocks and 9 bytes more.
    Bytes data = bytesFromHex(
        "64a0861575861af460f062c79be643bd5e805cfd345cf389f108670ac76c8cb24c6cfc18755d43eea09ee94e382d26b0bdb7b73c321b"
        "0100d4f03b7f355894cf332f830e710b97ce98c8a84abd0b948114ad176e008d33bd60f982b1ff37c8559797a06ef4f0ef61c186324e"
        "2b3506383606907b6a7c02b0f9f6157b53c867e4b9166c767b804d46a59b5216cde7a4e99040c5a40433225ee282a1b0a06c523eaf45"
        "34d7f83fa1155b0047718cbc546a0d072b04b3564eea1b422273f548271a0bb2316053fa76991955ebd63159434ecebb4e466dae5a10"
        "73a6727627097a1049e617d91d361094fa68f0ff77987130305beaba2eda04df997b714d6c6f2c29a6ad5cb4022b02709b");
    const Bytes sent = data;
    Bytes badTag = tag;
    // The lowest bit of the last tag byte, where the test above flips the top bit of the first, so
    // a comparison that stops short at either end is caught.
    badTag[15] ^= 1;
    EXPECT_FALSE(chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(), data.size(),
                                         badTag.data()));
    EXPECT_EQ(data, sent);
    // Opens the same buffer that was just refused, which works only because the refusal left it
    // unchanged.
    ASSERT_TRUE(chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(), data.size(),
                                        tag.data()));
    const std::string text(data.begin(), data.end());
    EXPECT_EQ(text.substr(0, 44), "Internet-Drafts are draft documents valid fo");
    EXPECT_EQ(text.size(), 265u);
    // Counted in bytes: each curly quote is three in UTF-8, so 3 + 18 + 3 = 24.
    EXPECT_EQ(text.substr(text.size() - 24), "\xe2\x80\x9cwork in progress./\xe2\x80\x9d");
}

TEST_P(BothPaths, EveryWycheproofCaseGetsItsVerdict)
{
    for (const auto& r : readVectorFile("chacha20_poly1305_wycheproof.txt")) {
        SCOPED_TRACE(r.where() + " " + r.at("name"));
        const Bytes key = bytesFromHex(r.at("key")), nonce = bytesFromHex(r.at("nonce"));
        const Bytes aad = bytesFromHex(r.at("aad")), msg = bytesFromHex(r.at("msg"));
        const Bytes ct = bytesFromHex(r.at("ct")), tag = bytesFromHex(r.at("tag"));
        // Any other word in the result field counts as a refusal to expect.
        const bool valid = r.at("result") == "valid";
        if (nonce.size() != kChaChaNonceBytes) {
            // The nonce's 12 bytes are in the functions' type: a caller holds
            // any other length back (the cases are all invalid).
            EXPECT_FALSE(valid);
            continue;
        }
        Bytes data = ct;
        // The size test must come first: the function gets the tag as a bare pointer without a
        // length, so a shorter tag would be read past its end.
        const bool opened =
            tag.size() == kPoly1305TagBytes && chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(),
                                                                       data.data(), data.size(), tag.data());
        EXPECT_EQ(opened, valid);
        // Holds the buffer to both outcomes: the plaintext after a good tag, the untouched
        // ciphertext after a refusal.
        EXPECT_EQ(data, valid ? msg : ct);
        // Sealing is compared for valid cases alone, since an invalid case's ciphertext and tag
        // need not be what its message seals to.
        if (valid) {
            Bytes sealed = msg;
            std::uint8_t mine[16];
            ASSERT_TRUE(chacha20Poly1305Encrypt(key.data(), nonce.data(), aad.data(), aad.size(), sealed.data(),
                                                sealed.size(), mine));
            EXPECT_EQ(hexOf(sealed), r.at("ct"));
            EXPECT_EQ(hexOf(mine, 16), r.at("tag"));
        }
    }
}

using OwnedCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, OpensslDeleter<EVP_CIPHER_CTX_free>>;

// OpenSSL's ChaCha20-Poly1305 seal: ciphertext || tag.
Bytes opensslSeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& msg)
{
    // The checks in this helper are EXPECT because gtest's ASSERT macros return without a value
    // and so don't compile in a function that returns Bytes.
    OwnedCipherCtx ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    // The extra 16 bytes hold the tag behind the ciphertext.
    Bytes out(msg.size() + 16);
    EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()), 1);
    if (!aad.empty()) {
        // A null output pointer tells OpenSSL that the input is AAD; it has to go in before the
        // message.
        EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), nullptr, &n, aad.data(), static_cast<int>(aad.size())), 1);
    }
    if (!msg.empty()) {
        EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), out.data(), &n, msg.data(), static_cast<int>(msg.size())), 1);
    }
    // Adds no bytes for this cipher, but it completes the tag, which can be fetched only
    // afterwards.
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), out.data() + msg.size(), &n), 1);
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, 16, out.data() + msg.size()), 1);
    return out;
}

// OpenSSL's raw ChaCha20: its 16-byte IV is the counter (little-endian) and the nonce.
Bytes opensslChaCha(const Bytes& key, std::uint32_t counter, const Bytes& nonce, const Bytes& msg)
{
    // Counter 0xfffffff3 becomes f3 ff ff ff in bytes 0 to 3. The nonce must be 12 bytes to fill
    // the rest exactly; a longer one would write past the end.
    Bytes iv(16);
    for (int i = 0; i < 4; ++i)
        iv[i] = static_cast<std::uint8_t>(counter >> (8 * i));
    std::copy(nonce.begin(), nonce.end(), iv.begin() + 4);
    OwnedCipherCtx ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    Bytes out(msg.size());
    EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_chacha20(), nullptr, key.data(), iv.data()), 1);
    if (!msg.empty()) {
        EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), out.data(), &n, msg.data(), static_cast<int>(msg.size())), 1);
    }
    // No final call is needed: a stream cipher holds back no partial block, so the update has
    // already written all of out.
    return out;
}

TEST_P(BothPaths, MatchesOpenSslOnEveryLength)
{
    std::vector<std::size_t> lengths;
    // Covers every remainder modulo 16 and 64, with zero to four full ChaCha20 blocks in front.
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    lengths.push_back(20000);
    // 4607 bytes, one short of 72 full ChaCha20 blocks, so a long run ends in the longest possible
    // partial block.
    lengths.push_back(4096 + 511);
    // Raised before each use, so every input has its own seed and a failing length can be
    // reproduced. Length 0 uses 8440 to 8443 for key, nonce, AAD and message.
    std::uint32_t seed = 8439;
    for (const std::size_t n : lengths) {
        SCOPED_TRACE(n);
        const Bytes key = randomBytes(32, ++seed), nonce = randomBytes(12, ++seed);
        // The AAD length runs from 0 to 36, apart from the message length: both are empty at n =
        // 0, and at n = 37 only the AAD is.
        const Bytes aad = randomBytes(n % 37, ++seed), msg = randomBytes(n, ++seed);
        const Bytes theirs = opensslSeal(key, nonce, aad, msg);
        Bytes data = msg;
        std::uint8_t tag[16];
        ASSERT_TRUE(
            chacha20Poly1305Encrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(), data.size(), tag));
        // Appends the tag so that one comparison with OpenSSL's output covers ciphertext and tag.
        data.insert(data.end(), tag, tag + 16);
        ASSERT_EQ(hexOf(data), hexOf(theirs));
        // Every tag byte matters; the ciphertext is left as it came.
        Bytes ct(theirs.begin(), theirs.end() - 16);
        Bytes badTag(theirs.end() - 16, theirs.end());
        // n picks the byte and the bit: n = 19 flips bit 3 of byte 3. Any 16 lengths in a row
        // reach all 16 tag bytes.
        badTag[n % 16] ^= static_cast<std::uint8_t>(1u << (n % 8));
        Bytes opened = ct;
        EXPECT_FALSE(chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), opened.data(),
                                             opened.size(), badTag.data()));
        EXPECT_EQ(opened, ct);
        // Uses the tag computed here, already shown equal to OpenSSL's, on the buffer the refused
        // call left alone.
        EXPECT_TRUE(chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), opened.data(),
                                            opened.size(), tag));
        EXPECT_EQ(opened, msg);
        // Raw ChaCha20 from a counter near the top of its range.
        const std::uint32_t counter = 0xfffffff0u + static_cast<std::uint32_t>(n % 8);
        Bytes stream = msg;
        chacha20Xor(key.data(), counter, nonce.data(), stream.data(), stream.data(), stream.size());
        // Compares only while the blocks fit below 2^32. At n = 300 the counter is 0xfffffff4 and
        // 5 blocks fit; 20000 and 4607 bytes need 313 and 72 blocks where at most 16 are left, so
        // their output is not compared. The 64-bit sum keeps the test itself from wrapping.
        if (static_cast<std::uint64_t>(counter) + (n + 63) / 64 <= 0x100000000ull) {
            EXPECT_EQ(hexOf(stream), hexOf(opensslChaCha(key, counter, nonce, msg)));
        }
    }
}

TEST(ChaChaPoly, RefusesAPayloadBeyondTheCounter)
{
    // Parentheses matter: this is 32 bytes of value 1, while braces would make a vector of the two
    // bytes 32 and 1.
    const Bytes key(32, 1), nonce(12, 2);
    // One real byte stands behind the huge length, so the refusal has to come from the length
    // alone, before the payload is read or written.
    std::uint8_t byte = 0, tag[16] = {};
    // One byte over the limit, the smallest length that must be refused.
    const std::size_t tooLong = static_cast<std::size_t>(kChaChaPolyMaxBytes + 1);
    EXPECT_FALSE(chacha20Poly1305Encrypt(key.data(), nonce.data(), nullptr, 0, &byte, tooLong, tag));
    EXPECT_FALSE(chacha20Poly1305Decrypt(key.data(), nonce.data(), nullptr, 0, &byte, tooLong, tag));
    EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace korvex::test
