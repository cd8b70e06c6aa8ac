#include "support/test_support.h"

#include <openssl/evp.h>

#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace korvex::test {

std::u16string u16(std::string_view utf8)
{
    return platform::utf8ToUtf16(utf8);
}

std::string u8(std::u16string_view text)
{
    return platform::utf16ToUtf8(text);
}

std::vector<std::uint8_t> bytesFromHex(std::string_view hex)
{
    std::vector<std::uint8_t> out;
    int pending = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (pending < 0) {
            pending = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(pending << 4 | v));
            pending = -1;
        }
    }
    return out;
}

std::string hexOf(const std::uint8_t* data, std::size_t n)
{
    std::string out;
    char piece[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(piece, sizeof piece, "%02x", data[i]);
        out += piece;
    }
    return out;
}

std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

std::string opensslDigestHex(const char* name, const std::uint8_t* data, std::size_t n)
{
    std::uint8_t d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EXPECT_EQ(EVP_Digest(data, n, d, &len, EVP_get_digestbyname(name), nullptr), 1);
    return hexOf(d, len);
}

}  // namespace korvex::test
