// rsaModExp with a 1024-bit modulus and a 1024-bit exponent (the work of one
// private-key block of the RSA items) beside OpenSSL's BN_mod_exp on the same
// operands. After the runs it prints the time of ours over OpenSSL's
// (1.00 = as fast, 3.00 = three times as slow).
#include <benchmark/benchmark.h>

#include <gmp.h>
#include <openssl/bn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "algo/rsa/bignum.h"

namespace {

// 128 bytes are 1024 bits, the length of the modulus, exponent, base and result alike.
constexpr std::size_t kBytes = 128;

struct Operands {
    std::vector<std::uint8_t> modulus, exponent, base;
};

// Builds the operands on first use and shares them, so the three benchmarks and sameResult work on
// the same numbers. The seed is fixed, which makes them the same from run to run too. Byte 0 is
// the most significant.
const Operands& operands()
{
    static const Operands ops = [] {
        Operands o;
        std::mt19937_64 rng(1024);
        // Takes the low 8 bits of one draw per byte. The three vectors share one generator, so
        // changing the order of the fills changes the operands.
        auto fill = [&](std::vector<std::uint8_t>& v) {
            v.resize(kBytes);
            for (auto& b : v)
                b = static_cast<std::uint8_t>(rng());
        };
        fill(o.modulus);
        fill(o.exponent);
        fill(o.base);
        o.modulus[0] |= 0x80;        // full 1024 bits
        o.modulus[kBytes - 1] |= 1;  // odd
        // A set top bit gives the exponent its full 1024 bits; the number of squarings follows
        // from that length.
        o.exponent[0] |= 0x80;
        // The modulus starts with at least 0x80 and the base with at most 0x7f, so the base is
        // smaller without a comparison.
        o.base[0] &= 0x7f;  // below the modulus
        return o;
    }();
    return ops;
}

void BM_KorvexRsaModExp(benchmark::State& state)
{
    const Operands& o = operands();
    std::uint8_t out[kBytes];
    for (auto _ : state) {
        // Takes and returns byte strings, so any conversion it does counts in its time; the
        // OpenSSL and GMP runs convert their operands before the loop.
        const korvex::RsaStatus rc =
            korvex::rsaModExp(o.modulus.data(), kBytes, o.exponent.data(), kBytes, o.base.data(), kBytes, out);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(out);
    }
}

void BM_OpenSslModExp(benchmark::State& state)
{
    const Operands& o = operands();
    // Holds OpenSSL's temporary numbers and is reused across iterations, so creating it is not
    // timed.
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* m = BN_bin2bn(o.modulus.data(), kBytes, nullptr);
    BIGNUM* e = BN_bin2bn(o.exponent.data(), kBytes, nullptr);
    BIGNUM* g = BN_bin2bn(o.base.data(), kBytes, nullptr);
    BIGNUM* r = BN_new();
    for (auto _ : state) {
        // Computes r = g^e mod m and returns 1 on success.
        if (BN_mod_exp(r, g, e, m, ctx) != 1)
            state.SkipWithError("BN_mod_exp failed");
        benchmark::DoNotOptimize(r);
    }
    for (BIGNUM* b : {m, e, g, r})
        BN_free(b);
    BN_CTX_free(ctx);
}

void BM_GmpModExp(benchmark::State& state)
{
    const Operands& o = operands();
    mpz_t m, e, g, r;
    mpz_inits(m, e, g, r, nullptr);
    // Reads 128 one-byte words, most significant first, with no unused bits: the same big-endian
    // reading as BN_bin2bn.
    mpz_import(m, kBytes, 1, 1, 1, 0, o.modulus.data());
    mpz_import(e, kBytes, 1, 1, 1, 0, o.exponent.data());
    mpz_import(g, kBytes, 1, 1, 1, 0, o.base.data());
    for (auto _ : state) {
        mpz_powm(r, g, e, m);
        benchmark::DoNotOptimize(r);
    }
    // The argument list is variadic and ends at the null pointer, here as in mpz_inits.
    mpz_clears(m, e, g, r, nullptr);
}

BENCHMARK(BM_KorvexRsaModExp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslModExp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmpModExp)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Prints the usual table first; the times are collected from the same runs afterwards.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Leaves out failed runs and aggregate rows such as mean or median. With repetitions,
            // the last one's time is what stays in the map.
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0)
                continue;
            // The adjusted time is per iteration in the run's own unit, and the multiplier is
            // units per second: 600 us / 1e6 = 0.0006 s.
            seconds[r.benchmark_name()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }
    std::map<std::string, double> seconds;
};

// The two results must agree before their times mean anything.
bool sameResult()
{
    const Operands& o = operands();
    std::uint8_t ours[kBytes];
    korvex::rsaModExp(o.modulus.data(), kBytes, o.exponent.data(), kBytes, o.base.data(), kBytes, ours);
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* m = BN_bin2bn(o.modulus.data(), kBytes, nullptr);
    BIGNUM* e = BN_bin2bn(o.exponent.data(), kBytes, nullptr);
    BIGNUM* g = BN_bin2bn(o.base.data(), kBytes, nullptr);
    BIGNUM* r = BN_new();
    BN_mod_exp(r, g, e, m, ctx);
    std::uint8_t ref[kBytes];
    // Pads with leading zeros to 128 bytes, so a result whose top bytes are zero still lines up
    // with ours in memcmp.
    BN_bn2binpad(r, ref, kBytes);
    for (BIGNUM* b : {m, e, g, r})
        BN_free(b);
    BN_CTX_free(ctx);
    return std::memcmp(ours, ref, kBytes) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before any benchmark starts; a mismatch ends the program with exit code 1 and no
    // timings.
    if (!sameResult()) {
        std::fprintf(stderr, "rsaModExp and BN_mod_exp disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up by the registered function name. An argument added to the benchmark would change
    // its reported name, and the ratio would no longer be printed.
    const auto ours = reporter.seconds.find("BM_KorvexRsaModExp");
    const auto ref = reporter.seconds.find("BM_OpenSslModExp");
    // Either entry is absent when a filter left that benchmark out or its run failed. For 600 us
    // against 200 us this prints ratio 3.00.
    if (ours != reporter.seconds.end() && ref != reporter.seconds.end() && ref->second > 0)
        std::printf("\n1024-bit modular exponentiation, ours / OpenSSL BN_mod_exp: %.1f us / %.1f us = ratio %.2f"
                    " (goal: 3.00 or less)\n",
                    ours->second * 1e6, ref->second * 1e6, ours->second / ref->second);
    const auto gmp = reporter.seconds.find("BM_GmpModExp");
    if (ours != reporter.seconds.end() && gmp != reporter.seconds.end() && gmp->second > 0)
        std::printf("1024-bit modular exponentiation, ours / GMP mpz_powm: %.1f us / %.1f us = ratio %.2f\n",
                    ours->second * 1e6, gmp->second * 1e6, ours->second / gmp->second);
    benchmark::Shutdown();
    return 0;
}
