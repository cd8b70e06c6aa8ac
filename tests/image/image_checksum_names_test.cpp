// The image checksums' digests are named as every digest is named (the one
// reader of algo/digest/digest.h); the others stay no checksum method.
#include "algo/image/image_checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace korvex::image {
namespace {

TEST(ImageChecksumMethod, DigestsByTheirOneReader)
{
    const std::pair<const char*, const char*> cases[] = {
        {"sha256", "SHA-256"}, {"sha-256", "SHA-256"}, {"SHA256", "SHA-256"}, {" SHA_256\r\n", "SHA-256"},
        {"256", "SHA-256"},    {"sm3", "SM3"},         {"SM3", "SM3"},        {"Sm-3", "SM3"},
        {"md5", nullptr},      {"sha512", nullptr},    {"sha", nullptr},      {"sm4", nullptr},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        std::string why;
        const std::optional<ChecksumMethod> m = parseChecksumMethod(text, why);
        if (!shown) {
            EXPECT_FALSE(m.has_value());
            EXPECT_FALSE(why.empty());
            continue;
        }
        ASSERT_TRUE(m.has_value()) << why;
        EXPECT_EQ(m->name, shown);
        EXPECT_EQ(m->kind, std::string(shown) == "SM3" ? ChecksumMethod::Kind::Sm3 : ChecksumMethod::Kind::Sha256);
    }
}

}  // namespace
}  // namespace korvex::image
