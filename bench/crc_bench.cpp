// CRC engine throughput for catalogue models of several widths, CRC-32 beside
// zlib's crc32() on the same data, and the CRC search timings: width <= 32
// from 4 samples of up to 64 bytes, width 64 from 4 samples of 256 bytes, and
// one search per width over 3..64.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"
#include "algo/crc/crc_search.h"

namespace {

using korvex::crc::Model;

const std::vector<std::uint8_t>& sampleData()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(1 << 20);
        std::mt19937 rng(20241211);
        for (auto& b : d)
            b = static_cast<std::uint8_t>(rng());
        return d;
    }();
    return data;
}

const Model& catalogued(const char* name)
{
    return korvex::crc::findCatalogueModel(std::string_view(name))->model;
}

void engineThroughput(benchmark::State& state, const char* name)
{
    const korvex::crc::Engine e(catalogued(name));
    const auto& data = sampleData();
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(e.compute(data.data(), n));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CrcEngine_Crc8Smbus(benchmark::State& s)
{
    engineThroughput(s, "CRC-8/SMBUS");
}
void BM_CrcEngine_Crc12Umts(benchmark::State& s)
{
    engineThroughput(s, "CRC-12/UMTS");
}
void BM_CrcEngine_Crc16Modbus(benchmark::State& s)
{
    engineThroughput(s, "CRC-16/MODBUS");
}
void BM_CrcEngine_Crc16Xmodem(benchmark::State& s)
{
    engineThroughput(s, "CRC-16/XMODEM");
}
void BM_CrcEngine_Crc32IsoHdlc(benchmark::State& s)
{
    engineThroughput(s, "CRC-32/ISO-HDLC");
}
void BM_CrcEngine_Crc32Bzip2(benchmark::State& s)
{
    engineThroughput(s, "CRC-32/BZIP2");
}
void BM_CrcEngine_Crc64Xz(benchmark::State& s)
{
    engineThroughput(s, "CRC-64/XZ");
}
void BM_CrcEngine_Crc64Ecma182(benchmark::State& s)
{
    engineThroughput(s, "CRC-64/ECMA-182");
}

void BM_Zlib_Crc32(benchmark::State& state)
{
    const auto& data = sampleData();
    const auto n = static_cast<uInt>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), n));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

#define ENGINE_SIZES ->Arg(64)->Arg(4096)->Arg(1 << 20)
BENCHMARK(BM_CrcEngine_Crc8Smbus) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc12Umts) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc16Modbus) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc16Xmodem) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc32IsoHdlc) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc32Bzip2) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc64Xz) ENGINE_SIZES;
BENCHMARK(BM_CrcEngine_Crc64Ecma182) ENGINE_SIZES;
BENCHMARK(BM_Zlib_Crc32) ENGINE_SIZES;

// Four samples of model `m`: two of one length, two of two others.
std::vector<korvex::crc::Sample> fourSamples(const Model& m, std::size_t maxLen, std::mt19937_64& rng)
{
    const std::size_t lens[4] = {maxLen, maxLen, maxLen - 7, maxLen / 2};
    std::vector<korvex::crc::Sample> out;
    const korvex::crc::Engine e(m);
    const int bytes = (m.width + 7) / 8;
    for (std::size_t len : lens) {
        korvex::crc::Sample s;
        for (std::size_t i = 0; i < len; ++i)
            s.message.push_back(static_cast<std::uint8_t>(rng()));
        const std::uint64_t v = e.compute(s.message.data(), s.message.size());
        for (int i = bytes - 1; i >= 0; --i)
            s.crc.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        out.push_back(std::move(s));
    }
    return out;
}

Model randomModel(int width, std::mt19937_64& rng)
{
    const std::uint64_t mask = korvex::crc::widthMask(width);
    return {width, (rng() & mask) | 1u, rng() & mask, (rng() & 1) != 0, (rng() & 1) != 0, rng() & mask};
}

// Width given, both reflections and byte orders tried.
void BM_CrcSearch_GivenWidth(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const std::size_t len = static_cast<std::size_t>(state.range(1));
    std::mt19937_64 rng(static_cast<std::uint64_t>(width));
    const auto samples = fourSamples(randomModel(width, rng), len, rng);
    korvex::crc::SearchConstraints c;
    c.width = width;
    for (auto _ : state) {
        const auto r = korvex::crc::searchCrc(samples, c);
        if (r.hits.empty())
            state.SkipWithError("model not found");
        benchmark::DoNotOptimize(r.hits.data());
    }
}
BENCHMARK(BM_CrcSearch_GivenWidth)
    ->Args({8, 64})
    ->Args({16, 64})
    ->Args({24, 64})
    ->Args({32, 64})
    ->Args({64, 256})
    ->Unit(benchmark::kMillisecond);

// Width not given: every width the CRC bytes allow (one byte: 3..8, eight
// bytes: 57..64).
void BM_CrcSearch_AnyWidth(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    std::mt19937_64 rng(99);
    const auto samples = fourSamples(randomModel(width, rng), 64, rng);
    for (auto _ : state)
        benchmark::DoNotOptimize(korvex::crc::searchCrc(samples, {}).hits.data());
}
BENCHMARK(BM_CrcSearch_AnyWidth)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// For each width 3..64, a CRC of that width searched without giving the
// width (so each search covers the eight widths its CRC bytes allow): the
// whole range 3..64, every reflection and byte order, in one figure.
void BM_CrcSearch_Widths3To64(benchmark::State& state)
{
    std::mt19937_64 rng(64);
    std::vector<std::vector<korvex::crc::Sample>> perWidth;
    for (int w = 3; w <= 64; ++w)
        perWidth.push_back(fourSamples(randomModel(w, rng), 64, rng));
    for (auto _ : state)
        for (const auto& samples : perWidth)
            benchmark::DoNotOptimize(korvex::crc::searchCrc(samples, {}).hits.data());
}
BENCHMARK(BM_CrcSearch_Widths3To64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
