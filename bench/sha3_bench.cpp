// SHA-3 and BLAKE2b throughput beside OpenSSL's EVP_sha3_256, EVP_shake256
// and EVP_blake2b512 on the same data, 16 KiB and 1 MiB.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "algo/digest/blake2.h"
#include "algo/digest/sha3.h"

namespace {

// Measures hashing throughput by running complete digests over the front of one shared 1 MiB
// buffer. Thin BM_ wrappers choose the algorithm and hand over to korvexSha3 or openSslDigest;
// BLAKE2b on our side has its own loop because its state type and calls differ. The buffer is
// filled once from a fixed seed, so the benchmarks hash the same bytes in every run, and no
// registered size may exceed its length.
const std::vector<std::uint8_t>& sampleData()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(1 << 20);
        std::mt19937 rng(202);
        for (auto& b : d)
            b = static_cast<std::uint8_t>(rng());
        return d;
    }();
    return data;
}

void korvexSha3(benchmark::State& state, korvex::Sha3Kind kind)
{
    const auto& data = sampleData();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint8_t out[64];
    for (auto _ : state) {
        // A new state per pass, so each one covers start, feed and squeeze. 32 bytes are taken for
        // both kinds: SHA3-256's full digest and the same length from SHAKE256.
        korvex::Sha3State s;
        korvex::sha3Start(s, kind);
        korvex::sha3Feed(s, data.data(), n);
        korvex::sha3Squeeze(s, out, 32);
        benchmark::DoNotOptimize(out);
    }
    // Bytes per pass times passes: 1000 passes of 16384 give 16384000, from which the library
    // derives a rate.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void openSslDigest(benchmark::State& state, const EVP_MD* md)
{
    const auto& data = sampleData();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint8_t out[EVP_MAX_MD_SIZE];
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, data.data(), n);
        // SHAKE256 has no fixed length and must be told 32 to match our squeeze; the other digests
        // report theirs through len.
        if (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF)
            EVP_DigestFinalXOF(ctx, out, 32);
        else {
            unsigned len = 0;
            EVP_DigestFinal_ex(ctx, out, &len);
        }
        benchmark::DoNotOptimize(out);
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_KorvexSha3_256(benchmark::State& state)
{
    korvexSha3(state, korvex::Sha3Kind::Sha3_256);
}
void BM_OpenSslSha3_256(benchmark::State& state)
{
    openSslDigest(state, EVP_sha3_256());
}
void BM_KorvexShake256(benchmark::State& state)
{
    korvexSha3(state, korvex::Sha3Kind::Shake256);
}
void BM_OpenSslShake256(benchmark::State& state)
{
    openSslDigest(state, EVP_shake256());
}

void BM_KorvexBlake2b512(benchmark::State& state)
{
    const auto& data = sampleData();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::uint8_t out[64];
    for (auto _ : state) {
        korvex::Blake2bState s;
        korvex::blake2bStart(s, 64);
        korvex::blake2bFeed(s, data.data(), n);
        korvex::blake2bFinish(s, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void BM_OpenSslBlake2b512(benchmark::State& state)
{
    openSslDigest(state, EVP_blake2b512());
}

// Expands to method calls only, so it has to follow a BENCHMARK(...)-> expression.
#define SHA3_SIZES Arg(16384)->Arg(1 << 20)
BENCHMARK(BM_KorvexSha3_256)->SHA3_SIZES;
BENCHMARK(BM_OpenSslSha3_256)->SHA3_SIZES;
BENCHMARK(BM_KorvexShake256)->SHA3_SIZES;
BENCHMARK(BM_OpenSslShake256)->SHA3_SIZES;
BENCHMARK(BM_KorvexBlake2b512)->SHA3_SIZES;
BENCHMARK(BM_OpenSslBlake2b512)->SHA3_SIZES;

}  // namespace

BENCHMARK_MAIN();
