// The digest registry: every spelling of a digest's name through the one
// reader, the sizes and blocks beside OpenSSL's, and the one-shot and
// streaming digests against the published FIPS 180-4 / RFC 1321 / GB/T
// 32905 examples and OpenSSL's EVP on random data cut at random places.
#include "algo/digest/digest.h"

#include <openssl/evp.h>

#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "digest/openssl_digest.h"
#include "support/test_support.h"

namespace korvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Spelling {
    std::u16string text;
    std::optional<DigestKind> kind;
};

// Every spelling the keyed-digest items, the image checksums and the RSA
// signatures accepted before they shared a reader is still read, and the
// others too.
TEST(DigestNames, OneReaderForEverySpelling)
{
    const Spelling cases[] = {
        // canonical names, any case
        {u"MD5", DigestKind::Md5},
        {u"md5", DigestKind::Md5},
        {u"SHA1", DigestKind::Sha1},
        {u"sha224", DigestKind::Sha224},
        {u"SHA256", DigestKind::Sha256},
        {u"sha256", DigestKind::Sha256},
        {u"Sha384", DigestKind::Sha384},
        {u"SHA512", DigestKind::Sha512},
        {u"SM3", DigestKind::Sm3},
        {u"Sm3", DigestKind::Sm3},
        // with a hyphen, as FIPS 180-4 writes them, and the image checksums' "sha-256"
        {u"SHA-1", DigestKind::Sha1},
        {u"SHA-256", DigestKind::Sha256},
        {u"sha-256", DigestKind::Sha256},
        {u"SHA-512", DigestKind::Sha512},
        // the RSA items' spellings: separators anywhere, blanks around, the size alone
        {u"SHA 256", DigestKind::Sha256},
        {u"sha_384", DigestKind::Sha384},
        {u"  SHA-512\r\n", DigestKind::Sha512},
        {u"\u3000sha256\u3000", DigestKind::Sha256},
        {u"256", DigestKind::Sha256},
        {u"384", DigestKind::Sha384},
        {u"512", DigestKind::Sha512},
        {u"224", DigestKind::Sha224},
        {u"S-H-A-2-5-6", DigestKind::Sha256},
        {u"MD-5", DigestKind::Md5},
        {u"sm3\r\n", DigestKind::Sm3},
        // SHA-3 and BLAKE2b as FIPS 202 and RFC 7693 write them, and as they are typed
        {u"SHA3-256", DigestKind::Sha3_256},
        {u"SHA3_256", DigestKind::Sha3_256},
        {u"sha3-256", DigestKind::Sha3_256},
        {u"Sha3 384", DigestKind::Sha3_384},
        {u"SHA3-512", DigestKind::Sha3_512},
        {u"BLAKE2b-512", DigestKind::Blake2b512},
        {u"blake2b512", DigestKind::Blake2b512},
        {u"BLAKE2b", DigestKind::Blake2b512},
        // names of nothing in the registry
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"-", std::nullopt},
        {u"SHA", std::nullopt},
        {u"SHA3-224", std::nullopt},
        {u"SHA3", std::nullopt},
        {u"BLAKE2s", std::nullopt},
        {u"BLAKE2b-256", std::nullopt},
        {u"SHA2", std::nullopt},
        {u"SHA-2566", std::nullopt},
        {u"1", std::nullopt},
        {u"160", std::nullopt},
        {u"SHA256X", std::nullopt},
        {u"SHA\t256", std::nullopt},
        {u"SHA.256", std::nullopt},
        {u"ＳＭ３", std::nullopt},
        {u"SM3\u00e9", std::nullopt},
        {std::u16string(u"SHA256\0", 7), std::nullopt},
        {u"SHA256SHA256", std::nullopt},
        {std::u16string(200000, u'-') + u"SM3", DigestKind::Sm3},
        {std::u16string(200000, u'A'), std::nullopt},
    };
    for (const Spelling& c : cases) {
        SCOPED_TRACE(u8(c.text.substr(0, 40)));
        EXPECT_EQ(readDigestName(c.text), c.kind);
    }
    EXPECT_EQ(readDigestName(std::string_view("sha-256")), DigestKind::Sha256);
    EXPECT_EQ(readDigestName(std::string_view(" Sm3 ")), DigestKind::Sm3);
    EXPECT_EQ(readDigestName(std::string_view("\xef\xbc\xb3M3")), std::nullopt);
    for (const DigestInfo& d : digestRegistry()) {
        EXPECT_EQ(readDigestName(u16(d.name)), d.kind) << d.name;
        EXPECT_EQ(readDigestName(u16(d.shownName)), d.kind) << d.shownName;
    }
}

TEST(DigestRegistry, SizesAndBlocksAreOpenSsls)
{
    ASSERT_EQ(digestRegistry().size(), 11u);
    for (const DigestInfo& d : digestRegistry()) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(&digestInfo(d.kind), &d);
        EXPECT_EQ(d.bytes, static_cast<std::size_t>(EVP_MD_get_size(evpOf(d.kind))));
        EXPECT_EQ(d.blockBytes, static_cast<std::size_t>(EVP_MD_get_block_size(evpOf(d.kind))));
        EXPECT_LE(d.bytes, kMaxDigestBytes);
        EXPECT_LE(d.blockBytes, kMaxDigestBlockBytes);
    }
}

// "abc" in each standard's own example (FIPS 180-4 appendices via the NIST
// examples, RFC 1321 A.5, GB/T 32905-2016 A.1, the FIPS 202 examples, RFC
// 7693 Appendix A).
TEST(DigestRegistry, PublishedAbcDigests)
{
    const std::pair<DigestKind, const char*> cases[] = {
        {DigestKind::Md5, "900150983cd24fb0d6963f7d28e17f72"},
        {DigestKind::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {DigestKind::Sha224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {DigestKind::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {DigestKind::Sha384,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {DigestKind::Sha512,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {DigestKind::Sm3, "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"},
        {DigestKind::Sha3_256, "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {DigestKind::Sha3_384,
         "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
        {DigestKind::Sha3_512,
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf4"
         "08d5a56592f8274eec53f0"},
        {DigestKind::Blake2b512,
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8db"
         "f1925ab92386edd4009923"},
    };
    const Bytes abc = {'a', 'b', 'c'};
    for (const auto& [kind, hex] : cases) {
        EXPECT_EQ(hexOf(computeDigest(kind, abc)), hex) << digestName(kind);
        std::uint8_t out[kMaxDigestBytes];
        computeDigest(kind, abc.data(), abc.size(), out);
        EXPECT_EQ(hexOf(out, digestBytes(kind)), hex) << digestName(kind);
    }
}

TEST(DigestRegistry, StreamsMatchOpenSslCutAnywhereAndCopied)
{
    std::mt19937 rng(180);
    for (const DigestInfo& d : digestRegistry()) {
        SCOPED_TRACE(d.name);
        for (const std::size_t n : {std::size_t{0}, std::size_t{1}, d.blockBytes - 9, d.blockBytes,
                                    3 * d.blockBytes + 17, std::size_t{100000}}) {
            Bytes data(n);
            for (auto& b : data)
                b = static_cast<std::uint8_t>(rng());
            Bytes theirs(d.bytes);
            unsigned int len = 0;
            ASSERT_EQ(EVP_Digest(data.data(), n, theirs.data(), &len, evpOf(d.kind), nullptr), 1);
            DigestStream s(d.kind);
            const std::size_t cut = n == 0 ? 0 : rng() % n;
            s.update(data.data(), cut);
            // A copy taken midway goes on on its own; the original is untouched by it.
            DigestStream copy(s);
            copy.update(data.data() + cut, n - cut);
            s.update(std::span(data).subspan(cut));
            EXPECT_EQ(hexOf(s.finish()), hexOf(theirs)) << n;
            EXPECT_EQ(hexOf(copy.finish()), hexOf(theirs)) << n;
            // Assigning over a finished stream of another kind makes it that kind.
            DigestStream other(d.kind == DigestKind::Sm3 ? DigestKind::Md5 : DigestKind::Sm3);
            DigestStream fresh(d.kind);
            fresh.update(data);
            other = fresh;
            EXPECT_EQ(other.kind(), d.kind);
            EXPECT_EQ(hexOf(other.finish()), hexOf(theirs)) << n;
        }
    }
}

}  // namespace
}  // namespace korvex::test
