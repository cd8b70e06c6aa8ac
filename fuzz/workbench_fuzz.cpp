// libFuzzer target: any item, any field texts, optionally chosen first as the
// Item list would, then "StartCalc", for some inputs twice (an item may keep
// state or leave outputs in its fields that its next run takes up).
//
// Every item gets its share. libFuzzer left to itself mutates the inputs of
// its corpus, and the corpus fills with the items that have the most code
// (SM9, RSA), which are also the slowest: the quick items starve and the
// rate falls. So the mutator below (libFuzzer's own mutations, then the
// item byte) keeps an input's item while that item is behind and otherwise
// gives the input to the item furthest behind: first until every item has
// had kFloorRuns mutated runs, then by the time spent in each, so that every
// item gets the same time and a quick item many more runs than a slow one.
//
// Items that read files run over a small file in a scratch folder, which is
// also the folder of Bin.bin: a path to anything larger (the fuzz binary
// itself is the example of "文件校验") or of unknown length (the files of
// /proc) is replaced by the small file.
//
// At the end a short report lists the runs of every item; with
// KORVEX_FUZZ_REPORT set it goes to that file, else to stderr.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_input.h"
#include "platform/module_dir.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Clock = std::chrono::steady_clock;

// Mutated runs every item has before the time share decides.
constexpr std::uint64_t kFloorRuns = 210;
// Files larger than this are not read under fuzzing.
constexpr std::uint64_t kLargestFile = 64 * 1024;
// Other work beyond this is left out.
constexpr std::uint64_t kMaxFuzzWork = 256ull << 20;

class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

const std::vector<const korvex::CatalogueItem*>& allItems()
{
    static const std::vector<const korvex::CatalogueItem*> items = [] {
        std::vector<const korvex::CatalogueItem*> v;
        for (const korvex::Category& cat : korvex::catalogue())
            for (const korvex::CatalogueItem& item : cat.items)
                v.push_back(&item);
        return v;
    }();
    return items;
}

struct ItemStats {
    std::uint64_t runs = 0;     // every input of the item
    std::uint64_t mutated = 0;  // inputs the mutator made
    Clock::duration time{};     // in the item (guidance and both runs)
};

struct State {
    std::vector<ItemStats> stats;
    bool lastWasMutation = false;
    Clock::time_point start = Clock::now();
    std::filesystem::path scratch;
    std::u16string smallFile;
};

State& state()
{
    static State s;
    return s;
}

// The item that should run next: `current` while it is behind, else the
// one furthest behind.
std::size_t chooseItem(std::size_t current)
{
    const std::vector<ItemStats>& stats = state().stats;
    auto fewestRuns = std::min_element(stats.begin(), stats.end(),
                                       [](const ItemStats& a, const ItemStats& b) { return a.mutated < b.mutated; });
    // First the same number of mutated runs for each, up to the floor.
    if (fewestRuns->mutated < kFloorRuns)
        return stats[current].mutated <= fewestRuns->mutated ? current
                                                             : static_cast<std::size_t>(fewestRuns - stats.begin());
    // Then the same time: "behind" is within a few milliseconds of the least.
    auto leastTime = std::min_element(stats.begin(), stats.end(),
                                      [](const ItemStats& a, const ItemStats& b) { return a.time < b.time; });
    if (stats[current].time <= leastTime->time + std::chrono::milliseconds(5))
        return current;
    return static_cast<std::size_t>(leastTime - stats.begin());
}

void writeReport()
{
    const State& s = state();
    const auto& items = allItems();
    std::string text;
    std::uint64_t runs = 0, mutated = 0, leastMutated = UINT64_MAX;
    std::string leastName;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ItemStats& st = s.stats[i];
        runs += st.runs;
        mutated += st.mutated;
        if (st.mutated < leastMutated) {
            leastMutated = st.mutated;
            leastName = std::string(items[i]->alias);
        }
        char line[160];
        std::snprintf(
            line, sizeof line, "item %-28s runs %9llu  mutated %9llu  %8.3f ms/run\n",
            std::string(items[i]->alias).c_str(), static_cast<unsigned long long>(st.runs),
            static_cast<unsigned long long>(st.mutated),
            st.runs ? std::chrono::duration<double, std::milli>(st.time).count() / static_cast<double>(st.runs) : 0.0);
        text += line;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - s.start).count();
    char line[200];
    std::snprintf(line, sizeof line,
                  "items %zu  runs %llu  mutated %llu  in %.0f s: %.0f runs/s; fewest mutated runs %llu (%s)\n",
                  items.size(), static_cast<unsigned long long>(runs), static_cast<unsigned long long>(mutated),
                  seconds, seconds > 0 ? static_cast<double>(runs) / seconds : 0.0,
                  static_cast<unsigned long long>(leastMutated), leastName.c_str());
    text += line;
    if (const char* path = std::getenv("KORVEX_FUZZ_REPORT"); path && *path)
        std::ofstream(path, std::ios::binary) << text;
    else
        std::fputs(text.c_str(), stderr);
}

void atEnd()
{
    writeReport();
    std::error_code ec;
    std::filesystem::remove_all(state().scratch, ec);
}

// A path that names something large, or of no known length, becomes the
// small file. Other work a row announces as long (a PBKDF2 count in the
// millions) is what the window runs with progress and Cancel; the fuzzer
// would only see a timeout, so such inputs are left out (false).
bool keepWorkSmall(korvex::Workbench& wb, const korvex::CatalogueItem& item)
{
    if (!item.workSize || item.workSize(wb) <= kLargestFile)
        return true;
    const std::u16string path = wb.field(korvex::Field::InputA);
    wb.setField(korvex::Field::InputA, state().smallFile);
    if (item.workSize(wb) <= kLargestFile)
        return true;
    wb.setField(korvex::Field::InputA, path);
    return item.workSize(wb) <= kMaxFuzzWork;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    State& s = state();
    s.stats.resize(allItems().size());
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path(ec);
    s.scratch = base / ("korvex-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s.scratch, ec);
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<char>(i * 7 + i / 256));
    std::ofstream(s.scratch / "small.bin", std::ios::binary) << bytes;
    s.smallFile = korvex::platform::displayPath(s.scratch / "small.bin");
    std::atexit(atEnd);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size == 0 || maxSize == 0)
        return size;
    const std::size_t count = allItems().size();
    data[0] = static_cast<std::uint8_t>(chooseItem(data[0] % count));
    state().lastWasMutation = true;
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& items = allItems();
    korvex::fuzz::FuzzCase c = korvex::fuzz::decode(data, size, items.size());
    State& s = state();
    const Clock::time_point start = Clock::now();

    QuietHost host;
    korvex::Workbench wb(&host);
    wb.setBinFolder(korvex::Workbench::BinFolder{s.scratch, false});
    for (int f = 0; f < korvex::kFieldCount; ++f)
        wb.setField(static_cast<korvex::Field>(f), c.fields[f]);
    const korvex::CatalogueItem* item = items[c.item];
    if (c.guidanceFirst)
        applyGuidance(wb, item->name);
    if (!keepWorkSmall(wb, *item)) {
        s.lastWasMutation = false;
        return 0;
    }
    runItem(wb, item->name);
    if (c.runTwice && keepWorkSmall(wb, *item))
        runItem(wb, item->name);

    ItemStats& st = s.stats[c.item];
    ++st.runs;
    st.mutated += s.lastWasMutation ? 1 : 0;
    st.time += Clock::now() - start;
    s.lastWasMutation = false;
    return 0;
}
