// SHA-1 and SHA-256 of our own (the SHA extensions' path and the portable
// one) beside OpenSSL's EVP over 16 KiB and 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <openssl/evp.h>

#include "algo/digest/sha1.h"
#include "algo/digest/sha256_compress.h"
#include "platform/cpu_features.h"

namespace {

// Fills n bytes with a fixed pattern, so our digests and OpenSSL's hash the same input. The cast
// keeps the low eight bits: index 0 gives 7, index 9 gives 279 + 7 = 286, stored as 30. As 31 is
// odd, the pattern repeats only after 256 bytes.
std::vector<std::uint8_t> bytes(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return v;
}

using DigestFn = void (*)(const std::uint8_t*, std::size_t, std::uint8_t*);

// Both of our variants pass the same fn here; only the feature set differs between them.
void ours(benchmark::State& state, DigestFn fn, const korvex::platform::CpuFeatures& features)
{
    // Declared ahead of the loop so that it lives until the function returns and spans each timed
    // call.
    korvex::platform::ScopedCpuFeatures force(features);
    const auto data = bytes(static_cast<std::size_t>(state.range(0)));
    // Sized for SHA-256; SHA-1 fills the first 20 bytes.
    std::uint8_t d[32];
    for (auto _ : state) {
        fn(data.data(), data.size(), d);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void openssl(benchmark::State& state, const EVP_MD* md)
{
    const auto data = bytes(static_cast<std::size_t>(state.range(0)));
    // OpenSSL's upper bound for a digest, so the buffer fits whichever md is passed.
    std::uint8_t d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    for (auto _ : state) {
        // The one-shot call sets up and finishes a context each time, so that overhead is part of
        // the figure and weighs more at the smaller size.
        EVP_Digest(data.data(), data.size(), d, &len, md, nullptr);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_KorvexSha1(benchmark::State& s)
{
    ours(s, korvex::sha1Digest, korvex::platform::detectedCpuFeatures());
}
void BM_KorvexSha1Portable(benchmark::State& s)
{
    ours(s, korvex::sha1Digest, korvex::platform::kPortableOnly);
}
void BM_OpenSslSha1(benchmark::State& s)
{
    openssl(s, EVP_sha1());
}
void BM_KorvexSha256(benchmark::State& s)
{
    ours(s, korvex::sha256Digest, korvex::platform::detectedCpuFeatures());
}
void BM_KorvexSha256Portable(benchmark::State& s)
{
    ours(s, korvex::sha256Digest, korvex::platform::kPortableOnly);
}
void BM_OpenSslSha256(benchmark::State& s)
{
    openssl(s, EVP_sha256());
}

}  // namespace

BENCHMARK(BM_KorvexSha1)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_KorvexSha1Portable)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_OpenSslSha1)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_KorvexSha256)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_KorvexSha256Portable)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_OpenSslSha256)->Arg(16384)->Arg(1 << 20);

BENCHMARK_MAIN();
