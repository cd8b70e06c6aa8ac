// HMAC-SHA1: our SHA-1 core beside OpenSSL's HMAC on the same key and data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "algo/digest/sha1.h"

namespace {

// Byte i is (i * 31 + seed) mod 256, so seed 7 gives 7, 38, 69 and so on. Nothing is random, which
// gives both benchmarks the same key and message on every run.
std::vector<std::uint8_t> data(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return v;
}

void BM_KorvexHmacSha1(benchmark::State& state)
{
    const auto key = data(16, 7);
    const auto msg = data(static_cast<std::size_t>(state.range(0)), 1);
    std::uint8_t digest[20];
    for (auto _ : state) {
        korvex::hmacSha1(key.data(), static_cast<std::int32_t>(key.size()), msg.data(),
                         static_cast<std::int32_t>(msg.size()), digest);
        // Marks the digest as used, so the compiler cannot drop the call being timed.
        benchmark::DoNotOptimize(digest);
    }
    // Counts message bytes alone. HMAC's fixed cost for the key pads and the outer hash therefore
    // weighs much more on the 64-byte rate than on the 20000-byte one.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenSslHmacSha1(benchmark::State& state)
{
    const auto key = data(16, 7);
    const auto msg = data(static_cast<std::size_t>(state.range(0)), 1);
    unsigned char digest[EVP_MAX_MD_SIZE];
    // HMAC writes the digest length here, 20 for SHA-1; the buffer has room for the largest digest
    // OpenSSL supports.
    unsigned int len = 0;
    for (auto _ : state) {
        HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), msg.data(), msg.size(), digest, &len);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_KorvexHmacSha1)->Arg(64)->Arg(20000);
BENCHMARK(BM_OpenSslHmacSha1)->Arg(64)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
