// File checks end to end, from the path to the values, on a file in the page
// cache, beside sha256sum run on the same file in the same run:
// - SHA-256 alone through the file checks against sha256sum (goal: at least
//   0.9 of its throughput);
// - all nine algorithms in one read against the slowest of them alone
//   (goal: within 1.3 times its time).
// The file is $KORVEX_BENCH_FILE, or one of $KORVEX_BENCH_FILE_MB MiB
// (default 256) made in the temporary directory. Wall-clock time: the work
// spreads over threads and a child process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "algo/filecheck/file_checksum.h"

#include <sys/resource.h>

namespace {

using korvex::filecheck::Algorithm;

std::filesystem::path benchFile()
{
    static const std::filesystem::path path = [] {
        if (const char* given = std::getenv("KORVEX_BENCH_FILE"))
            return std::filesystem::path(given);
        const char* mb = std::getenv("KORVEX_BENCH_FILE_MB");
        const std::uintmax_t size = std::uintmax_t(mb ? std::atoi(mb) : 256) << 20;
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "korvex-filecheck-bench.bin";
        std::error_code ec;
        if (std::filesystem::file_size(p, ec) != size) {
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            std::mt19937_64 rng(1);
            std::vector<std::uint64_t> block(1 << 17);
            for (std::uintmax_t done = 0; done < size; done += block.size() * 8) {
                for (auto& w : block)
                    w = rng();
                out.write(reinterpret_cast<const char*>(block.data()),
                          static_cast<std::streamsize>(std::min<std::uintmax_t>(block.size() * 8, size - done)));
            }
        }
        return p;
    }();
    return path;
}

// CPU seconds of the whole process so far, every thread counted.
double processCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

std::uintmax_t fileSize()
{
    return std::filesystem::file_size(benchFile());
}

void fileChecksum(benchmark::State& state, unsigned algorithms, unsigned threads)
{
    korvex::filecheck::ChecksumRequest req;
    req.path = benchFile();
    req.algorithms = algorithms;
    req.threads = threads;
    // Into the page cache before the clock starts.
    korvex::filecheck::checksumFile(req);
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        const auto rep = korvex::filecheck::checksumFile(req);
        if (rep.status != korvex::filecheck::ChecksumStatus::Ok)
            state.SkipWithError("file check failed");
        benchmark::DoNotOptimize(rep.values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize()));
    // CPU seconds a run, all threads: on a machine shared with other work
    // the wall clock cannot show what free cores would give.
    state.counters["cpu_s"] =
        benchmark::Counter((processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations()));
}

void sha256sum(benchmark::State& state)
{
    const std::string command = "sha256sum '" + benchFile().string() + "' >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sha256sum failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize()));
}

const std::pair<const char*, Algorithm> kSingles[] = {
    {"CRC-32", Algorithm::Crc32}, {"CRC-32C", Algorithm::Crc32c},    {"MD5", Algorithm::Md5},
    {"SHA-1", Algorithm::Sha1},   {"SHA-256", Algorithm::Sha256},    {"SHA-512", Algorithm::Sha512},
    {"SM3", Algorithm::Sm3},      {"SHA3-256", Algorithm::Sha3_256}, {"BLAKE2b-512", Algorithm::Blake2b512},
};

class WallClockReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                std::string name = r.benchmark_name();
                if (const auto cut = name.find("/real_time"); cut != std::string::npos)
                    name.erase(cut);
                seconds[name] = r.GetAdjustedRealTime() * 1e-3;  // unit: ms
                if (const auto it = r.counters.find("cpu_s"); it != r.counters.end())
                    cpu[name] = it->second.value;
            }
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("sha256sum", sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const auto& [name, algorithm] : kSingles)
        benchmark::RegisterBenchmark((std::string("file-checksum/") + name).c_str(), fileChecksum,
                                     static_cast<unsigned>(algorithm), 0u)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("file-checksum/all nine", fileChecksum, korvex::filecheck::kAllAlgorithms, 0u)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("file-checksum/all nine, one worker", fileChecksum, korvex::filecheck::kAllAlgorithms,
                                 1u)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    WallClockReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& s = reporter.seconds;
    const double mib = static_cast<double>(fileSize()) / (1 << 20);
    std::printf("\nFile checks over %.0f MiB (%s), wall-clock:\n", mib, benchFile().string().c_str());
    if (s.count("sha256sum") && s.count("file-checksum/SHA-256"))
        std::printf("  SHA-256 alone: %.0f MiB/s vs sha256sum %.0f MiB/s, ratio %.2f (goal >= 0.90)\n",
                    mib / s.at("file-checksum/SHA-256"), mib / s.at("sha256sum"),
                    s.at("sha256sum") / s.at("file-checksum/SHA-256"));
    std::string slowest;
    for (const auto& [name, algorithm] : kSingles) {
        const std::string key = std::string("file-checksum/") + name;
        if (s.count(key) && (slowest.empty() || s.at(key) > s.at(slowest)))
            slowest = key;
    }
    if (!slowest.empty() && s.count("file-checksum/all nine"))
        std::printf("  all nine in one read: %.3f s vs the slowest alone (%s) %.3f s, ratio %.2f (goal <= 1.30)\n",
                    s.at("file-checksum/all nine"), slowest.c_str(), s.at(slowest),
                    s.at("file-checksum/all nine") / s.at(slowest));
    const auto& c = reporter.cpu;
    if (!slowest.empty() && c.count("file-checksum/all nine") && c.count(slowest)) {
        // On two free cores the run takes at least its CPU time over two and
        // at least the slowest algorithm's own time.
        const double twoCores = std::max(c.at(slowest), c.at("file-checksum/all nine") / 2);
        std::printf("  CPU time: all nine %.3f s, the slowest alone %.3f s; on two free cores about %.3f s, "
                    "ratio %.2f\n",
                    c.at("file-checksum/all nine"), c.at(slowest), twoCores, twoCores / c.at(slowest));
    }
    benchmark::Shutdown();
    return 0;
}
