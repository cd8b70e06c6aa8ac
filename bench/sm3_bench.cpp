// SM3 throughput of our sm3Digest beside OpenSSL's EVP_sm3 on the same data.
// After the runs it prints, per message size, our speed as a fraction of
// OpenSSL's (1.00 = as fast).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "algo/digest/sm3.h"

namespace {

// The buffer is filled once, on the first call, and both benchmarks hash its leading n bytes, so
// they work on the same data. The fixed seed gives the same contents in every run.
const std::vector<std::uint8_t>& sampleData()
{
    static const std::vector<std::uint8_t> data = [] {
        // 1 << 20 is also the largest size in SM3_SIZES. A larger Arg needs a larger buffer here,
        // or the hash would read past its end.
        std::vector<std::uint8_t> d(1 << 20);
        std::mt19937 rng(32905);
        for (auto& b : d)
            b = static_cast<std::uint8_t>(rng());
        return d;
    }();
    return data;
}

void BM_KorvexSm3(benchmark::State& state)
{
    const auto& data = sampleData();
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::uint8_t digest[korvex::kSm3DigestSize];
    for (auto _ : state) {
        korvex::sm3Digest(data.data(), n, digest);
        benchmark::DoNotOptimize(digest);
    }
    // The library turns this byte total into the bytes_per_second counter that RatioReporter
    // reads; without it the closing table has no rows.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenSslSm3(benchmark::State& state)
{
    const auto& data = sampleData();
    const auto n = static_cast<std::size_t>(state.range(0));
    const EVP_MD* md = EVP_sm3();
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    for (auto _ : state) {
        if (EVP_Digest(data.data(), n, digest, &len, md, nullptr) != 1)
            state.SkipWithError("EVP_Digest failed");
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// 64 bytes: one block plus padding; 4 KiB and 20000: item-sized messages;
// 1 MiB: bulk throughput.
#define SM3_SIZES Arg(64)->Arg(4096)->Arg(20000)->Arg(1 << 20)
BENCHMARK(BM_KorvexSm3)->SM3_SIZES;
BENCHMARK(BM_OpenSslSm3)->SM3_SIZES;

// Keeps each run's throughput so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregates such as mean and median are left out, so with repetitions the last single
            // run under a name is the one that stays in the map.
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                speed[r.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> speed;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSM3 throughput, ours / OpenSSL EVP_sm3:\n");
    // The map sorts names as text, so the sizes print in the order 1048576, 20000, 4096, 64.
    for (const auto& [name, ours] : reporter.speed) {
        const std::string prefix = "BM_KorvexSm3/";
        if (name.rfind(prefix, 0) != 0)
            continue;
        const std::string size = name.substr(prefix.size());
        // BM_KorvexSm3/4096 gives the size 4096 and looks up BM_OpenSslSm3/4096. A size is skipped
        // when a filter dropped its partner, and the check for zero guards the division.
        const auto ref = reporter.speed.find("BM_OpenSslSm3/" + size);
        if (ref == reporter.speed.end() || ref->second <= 0)
            continue;
        std::printf("  %8s bytes: %7.1f MB/s vs %7.1f MB/s  ratio %.2f\n", size.c_str(), ours / 1e6, ref->second / 1e6,
                    ours / ref->second);
    }
    benchmark::Shutdown();
    return 0;
}
