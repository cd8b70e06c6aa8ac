// Helpers shared by the AES, DES and SM4 tests: expected result
// sections, a host that records every append, the 128-bit CTR counter cases,
// and OpenSSL as the independent reference (tests only).
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::test {

using Bytes = std::vector<std::uint8_t>;

// "%02x " per byte, as the items print.
inline std::string spacedHex(const Bytes& b)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (auto v : b) {
        s += digits[v >> 4];
        s += digits[v & 15];
        s += ' ';
    }
    return s;
}

// Header line, hex run, CR LF.
inline std::u16string section(const std::string& header, const Bytes& b)
{
    return u16(header + spacedHex(b) + "\r\n");
}

// Upper-case hex without separators, as a user would type it.
inline std::u16string typed(const Bytes& b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::u16string s;
    for (auto v : b) {
        s += static_cast<char16_t>(digits[v >> 4]);
        s += static_cast<char16_t>(digits[v & 15]);
    }
    return s;
}

inline Bytes randomBytes(std::mt19937& rng, std::size_t n)
{
    Bytes b(n);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(rng());
    return b;
}

// One EVP pass without padding; `iv` may be empty for ECB.
inline Bytes evpCrypt(const EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Bytes out(in.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len1 = 0, len2 = 0;
    const bool ok =
        ctx &&
        EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, out.data(), &len1, in.data(), static_cast<int>(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, out.data() + len1, &len2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_TRUE(ok) << "OpenSSL cipher failed";
    out.resize(static_cast<std::size_t>(len1 + len2));
    return out;
}

// A 128-bit big-endian CTR counter before and after one increment.
struct CounterStep {
    const char* before;
    const char* after;
};

// The carry within a byte, across bytes, across the 64-bit halves, into the
// top bit, and the wrap of the whole counter to zero.
inline constexpr CounterStep kCounterSteps[] = {
    {"00000000000000000000000000000000", "00000000000000000000000000000001"},
    {"000000000000000000000000000000fe", "000000000000000000000000000000ff"},
    {"000000000000000000000000000000ff", "00000000000000000000000000000100"},
    {"0000000000000000000000000000ffff", "00000000000000000000000000010000"},
    {"00000000000000000000000000ff00ff", "00000000000000000000000000ff0100"},
    {"0000000000000000ffffffffffffffff", "00000000000000010000000000000000"},
    {"7fffffffffffffffffffffffffffffff", "80000000000000000000000000000000"},
    {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
};

// Puts every case of kCounterSteps through `increment` (one counter, in place).
inline void expectCounterSteps(void (*increment)(std::uint8_t*))
{
    for (const auto& c : kCounterSteps) {
        Bytes counter = bytesFromHex(c.before);
        increment(counter.data());
        EXPECT_EQ(hexOf(counter), c.after) << c.before;
    }
}

// The first two CTR keystream blocks from the counter `step.before` (the IV)
// and `step.after` (the next counter): OpenSSL's single-block ECB of the two
// counters written out.
inline Bytes ecbOfCounters(const EVP_CIPHER* ecb, const Bytes& key, const CounterStep& step)
{
    Bytes counters = bytesFromHex(step.before);
    const Bytes second = bytesFromHex(step.after);
    counters.insert(counters.end(), second.begin(), second.end());
    return evpCrypt(ecb, true, key, {}, counters);
}

// Records every text appended to Result, so sections emptied away by the
// 10000-unit rule can still be checked.
class AppendRecorder : public RecordingHost {
public:
    void resultAppended(std::u16string_view text) override { appends.emplace_back(text); }
    std::vector<std::u16string> appends;
};

}  // namespace korvex::test
