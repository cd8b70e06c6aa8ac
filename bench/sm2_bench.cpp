// SM2 signing and verification, ours beside OpenSSL's own SM2 on the same key,
// user ID and message. Both sides include the user hash ZA and the message
// hash: ours through sm2ComputeZA + SM2_Sign / SM2_Verify (each of which sets
// the curve up, n*G check included), OpenSSL's through EVP_DigestSign /
// EVP_DigestVerify with SM3 and the distinguishing ID. Our k is drawn fresh
// for every signature, as OpenSSL draws its own.
// After the runs it prints ours/OpenSSL time ratios (1.00 = as fast; the goal
// is 2.00 or less).
#include <benchmark/benchmark.h>

#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "algo/sm2/sm2_curve.h"
#include "algo/sm2/sm2_sign.h"
#include "tests/sm2/openssl_sm2.h"

namespace {

using korvex::test::Bytes;

struct Setup {
    Setup()
    {
        korvex::test::opensslSm2KeyPair(d, px, py);
        key = korvex::test::opensslSm2Key(d, px, py);
        message.resize(64);
        for (std::size_t i = 0; i < message.size(); ++i)
            message[i] = static_cast<std::uint8_t>(i * 13 + 1);
        // One signature of each side to verify.
        korvex::test::opensslSm2Sign(key.get(), id, message, r, s);
    }
    Bytes d, px, py;
    korvex::test::OwnedPkey key;
    Bytes id = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38};
    Bytes message;
    Bytes r, s;
};

const Setup& setup()
{
    static const Setup s;
    return s;
}

void za(const Setup& s, std::uint8_t* out)
{
    const korvex::Sm2CurveBytes& c = korvex::sm2SignatureTables();
    std::vector<std::uint8_t> input;
    korvex::sm2ComputeZA(s.id.data(), static_cast<std::int32_t>(s.id.size()), c.a, c.b, c.gx, c.gy, s.px.data(),
                         s.py.data(), input, out);
}

void BM_KorvexSm2Sign(benchmark::State& state)
{
    const Setup& s = setup();
    std::uint8_t k[32], r[32], sig[32], zaBytes[32];
    for (auto _ : state) {
        RAND_priv_bytes(k, sizeof k);
        za(s, zaBytes);
        if (korvex::SM2_Sign(s.message.data(), static_cast<std::int32_t>(s.message.size()), zaBytes, k, s.d.data(), r,
                             sig) != 0)
            state.SkipWithError("SM2_Sign failed");
        benchmark::DoNotOptimize(sig);
    }
}

void BM_OpenSslSm2Sign(benchmark::State& state)
{
    const Setup& s = setup();
    Bytes r, sig;
    for (auto _ : state) {
        if (!korvex::test::opensslSm2Sign(s.key.get(), s.id, s.message, r, sig))
            state.SkipWithError("EVP_DigestSign failed");
        benchmark::DoNotOptimize(sig.data());
    }
}

void BM_KorvexSm2Verify(benchmark::State& state)
{
    const Setup& s = setup();
    std::uint8_t zaBytes[32];
    for (auto _ : state) {
        za(s, zaBytes);
        if (korvex::SM2_Verify(s.message.data(), static_cast<std::int32_t>(s.message.size()), zaBytes, s.px.data(),
                               s.py.data(), s.r.data(), s.s.data()) != 0)
            state.SkipWithError("SM2_Verify refused a valid signature");
    }
}

void BM_OpenSslSm2Verify(benchmark::State& state)
{
    const Setup& s = setup();
    for (auto _ : state) {
        if (!korvex::test::opensslSm2Verify(s.key.get(), s.id, s.message, s.r, s.s))
            state.SkipWithError("EVP_DigestVerify refused a valid signature");
    }
}

BENCHMARK(BM_KorvexSm2Sign);
BENCHMARK(BM_OpenSslSm2Sign);
BENCHMARK(BM_KorvexSm2Verify);
BENCHMARK(BM_OpenSslSm2Verify);

// Keeps each benchmark's real and CPU time per iteration (the median when
// repetitions are asked for) so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const std::string name = r.run_name.function_name;
            if (median || (r.run_type == Run::RT_Iteration && !medianSeen.count(name))) {
                realTime[name] = r.GetAdjustedRealTime();
                cpuTime[name] = r.GetAdjustedCPUTime();
                if (median)
                    medianSeen[name] = true;
            }
        }
    }
    std::map<std::string, double> realTime, cpuTime;
    std::map<std::string, bool> medianSeen;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nours/OpenSSL time ratio (goal: 2.00 or less)\n");
    for (const char* op : {"Sign", "Verify"}) {
        const std::string ours = std::string("BM_KorvexSm2") + op;
        const std::string theirs = std::string("BM_OpenSslSm2") + op;
        if (reporter.cpuTime.count(ours) && reporter.cpuTime.count(theirs) && reporter.cpuTime[theirs] > 0 &&
            reporter.realTime[theirs] > 0)
            std::printf("  %-6s CPU time %.2f, real time %.2f\n", op, reporter.cpuTime[ours] / reporter.cpuTime[theirs],
                        reporter.realTime[ours] / reporter.realTime[theirs]);
    }
    return 0;
}
