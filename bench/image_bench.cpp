// Firmware images end to end, from the paths in the fields to the file on
// disk, beside srec_cat (Debian's srecord) doing the same in the same run, on
// a 16 MiB image at 0x08000000 (files in the page cache):
// - hex -> bin, bin -> hex, hex -> srec and stamping a CRC-32 over the whole
//   image (goal: at least 10 times srec_cat's speed each);
// - image-info of a 180 MB Intel HEX file (goal: under 1 s);
// - peak memory of a run, measured in a child process (goal: at most 1.5
//   times the image's data bytes plus a constant).
// Wall-clock time: srec_cat is a child process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "items/image/image_items.h"

namespace {

namespace fs = std::filesystem;
using namespace korvex;

constexpr std::uint64_t kBase = 0x08000000;
constexpr std::size_t kImageBytes = std::size_t{16} << 20;
constexpr std::size_t kInfoDataBytes = std::size_t{65} << 20;  // about 180 MB of Intel HEX

fs::path dir()
{
    static const fs::path d = [] {
        const fs::path p = fs::temp_directory_path() / "korvex-image-bench";
        fs::create_directories(p);
        return p;
    }();
    return d;
}

void writeImageFile(const fs::path& p, std::size_t bytes, image::Format f)
{
    std::error_code ec;
    if (fs::exists(p, ec))
        return;
    std::vector<std::uint8_t> data(bytes);
    std::mt19937_64 rng(16);
    for (std::size_t i = 0; i < bytes; i += 8) {
        const std::uint64_t w = rng();
        for (std::size_t k = 0; k < 8 && i + k < bytes; ++k)
            data[i + k] = static_cast<std::uint8_t>(w >> (8 * k));
    }
    image::ImageBuilder b(bytes);
    b.add(kBase, data.data(), data.size());
    const image::Image img = b.finish();
    image::OutputFile out;
    out.open(p);
    image::WriteOptions o;
    o.format = f;
    image::writeImage(out, image::selectPieces(img, {}), o);
    out.commit();
}

const fs::path& hexFile()
{
    static const fs::path p = [] {
        const fs::path q = dir() / "image16.hex";
        writeImageFile(q, kImageBytes, image::Format::IntelHex);
        return q;
    }();
    return p;
}

const fs::path& binFile()
{
    static const fs::path p = [] {
        const fs::path q = dir() / "image16.bin";
        writeImageFile(q, kImageBytes, image::Format::Binary);
        return q;
    }();
    return p;
}

const fs::path& bigHexFile()
{
    static const fs::path p = [] {
        const fs::path q = dir() / "image180.hex";
        writeImageFile(q, kInfoDataBytes, image::Format::IntelHex);
        return q;
    }();
    return p;
}

class QuietHost : public WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

std::u16string u(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

Outcome runItem(Outcome (*fn)(Workbench&), std::initializer_list<std::pair<Field, std::string>> fields)
{
    QuietHost host;
    Workbench wb(&host);
    for (const auto& [f, text] : fields)
        wb.setField(f, u(text));
    return fn(wb);
}

struct Job {
    const char* name;
    std::function<bool()> korvex;
    std::string srecCat;  // the same job for srec_cat
};

std::string hex08(std::uint64_t v)
{
    char b[32];
    std::snprintf(b, sizeof b, "0x%08llX", static_cast<unsigned long long>(v));
    return b;
}

std::vector<Job> jobs()
{
    const std::string hex = hexFile().string(), bin = binFile().string();
    const std::string out = (dir() / "out").string();
    const std::string end = hex08(kBase + kImageBytes), last = hex08(kBase + kImageBytes - 5),
                      crcAt = hex08(kBase + kImageBytes - 4);
    return {
        {"hex_to_bin",
         [=] {
             return runItem(calcImageConvert, {{Field::InputA, hex}, {Field::InputB, out + ".bin"}}) == Outcome::Ok;
         },
         "srec_cat " + hex + " -intel -offset -" + hex08(kBase) + " -o " + out + ".bin -binary"},
        // The containers, beside srec_cat's hex -> bin of the same image
        // (it writes neither): the goal is 5x its time.
        {"hex_to_uf2",
         [=] {
             return runItem(calcImageConvert, {{Field::InputA, hex},
                                               {Field::InputB, out + ".uf2"},
                                               {Field::InputC, "uf2 family=STM32F4"}}) == Outcome::Ok;
         },
         "srec_cat " + hex + " -intel -offset -" + hex08(kBase) + " -o " + out + "_u.bin -binary"},
        {"hex_to_dfu",
         [=] {
             return runItem(calcImageConvert, {{Field::InputA, hex},
                                               {Field::InputB, out + ".dfu"},
                                               {Field::InputC, "dfu vid=0x0483 pid=0xDF11"}}) == Outcome::Ok;
         },
         "srec_cat " + hex + " -intel -offset -" + hex08(kBase) + " -o " + out + "_d.bin -binary"},
        {"bin_to_hex",
         [=] {
             return runItem(calcImageConvert,
                            {{Field::InputA, bin + "@" + hex08(kBase)}, {Field::InputB, out + ".hex"}}) == Outcome::Ok;
         },
         "srec_cat " + bin + " -binary -offset " + hex08(kBase) + " -o " + out + ".hex -intel"},
        {"hex_to_srec",
         [=] {
             return runItem(calcImageConvert, {{Field::InputA, hex}, {Field::InputB, out + ".srec"}}) == Outcome::Ok;
         },
         "srec_cat " + hex + " -intel -o " + out + ".srec -motorola"},
        {"crc32_stamp",
         [=] {
             return runItem(calcImageChecksum, {{Field::InputA, hex},
                                                {Field::InputB, out + "_crc.hex"},
                                                {Field::InputC, "CRC-32"},
                                                {Field::InputD, hex08(kBase) + "-" + last},
                                                {Field::InputF, crcAt}}) == Outcome::Ok;
         },
         "srec_cat " + hex + " -intel -crop " + hex08(kBase) + " " + crcAt + " -crc32-l-e " + crcAt + " -o " + out +
             "_crc.hex -intel"},
    };
}

void BM_Korvex(benchmark::State& state, std::size_t job)
{
    const Job j = jobs()[job];
    for (auto _ : state)
        if (!j.korvex())
            state.SkipWithError("the item failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageBytes));
}

double childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

// The "CPU" column of a child process is this process's own; the child's
// user + system time is the counter child_cpu_ms (per run).
void BM_SrecCat(benchmark::State& state, std::size_t job)
{
    const Job j = jobs()[job];
    const double before = childCpuMs();
    for (auto _ : state)
        if (std::system((j.srecCat + " 2>/dev/null").c_str()) != 0)
            state.SkipWithError("srec_cat failed (is srecord installed?)");
    state.counters["child_cpu_ms"] = (childCpuMs() - before) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kImageBytes));
}

void BM_ImageInfo180MB(benchmark::State& state)
{
    const std::string path = bigHexFile().string();
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    for (auto _ : state)
        if (runItem(calcImageInfo, {{Field::InputA, path}}) != Outcome::Ok)
            state.SkipWithError("image-info failed");
}

// Peak resident memory of one run in a fresh child, over the image's data.
void BM_PeakMemory(benchmark::State& state, std::size_t job)
{
    const Job j = jobs()[job];
    double peakMiB = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(j.korvex() ? 0 : 1);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["data_MiB"] = static_cast<double>(kImageBytes) / (1 << 20);
}

const int registered = [] {
    const std::vector<Job> all = jobs();
    for (std::size_t k = 0; k < all.size(); ++k) {
        benchmark::RegisterBenchmark((std::string("Image/") + all[k].name + "/korvex").c_str(), BM_Korvex, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("Image/") + all[k].name + "/srec_cat").c_str(), BM_SrecCat, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("Image/") + all[k].name + "/peak_memory").c_str(), BM_PeakMemory, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("Image/image_info_180MB_hex", BM_ImageInfo180MB)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
