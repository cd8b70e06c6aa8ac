// Every input the parser fuzz targets once failed on, kept under
// fuzz/regressions/<target>/, run again through the target's entry function
// in the ordinary build: a parser that regresses fails here, without
// clang, libFuzzer or the sanitizers. (The files directly in
// fuzz/regressions/ are the item harness's own inputs.) A file named
// pending-* is a fault not fixed yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/parser_entries.h"

namespace korvex::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = KORVEX_FUZZ_REGRESSIONS_DIR;

struct Input {
    std::string target;
    fs::path file;
};

void PrintTo(const Input& in, std::ostream* os)
{
    *os << in.file;
}

std::vector<Input> inputs()
{
    std::vector<Input> out;
    for (const ParserTarget& t : parserTargets()) {
        const fs::path dir = kRegressions / t.name;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file())
                out.push_back({std::string(t.name), entry.path()});
    }
    std::sort(out.begin(), out.end(), [](const Input& a, const Input& b) { return a.file < b.file; });
    return out;
}

class ParserRegression : public testing::TestWithParam<Input> {};

TEST_P(ParserRegression, RunsThroughItsTarget)
{
    const Input& in = GetParam();
    // An input whose fault is being fixed on another branch: the bounded
    // fuzz run still replays it; here it waits until the fix is in and the
    // file loses its prefix.
    if (in.file.filename().string().rfind("pending-", 0) == 0)
        GTEST_SKIP() << "fault not fixed yet: " << in.file;
    std::ifstream f(in.file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    ASSERT_LE(bytes.size(), kParserMaxLen) << in.file;
    const ParserTarget* target = findParserTarget(in.target);
    ASSERT_NE(target, nullptr);
    target->run(bytes.data(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Inputs, ParserRegression, testing::ValuesIn(inputs()),
                         [](const testing::TestParamInfo<Input>& info) {
                             std::string name = info.param.target + "_" + info.param.file.filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ParserRegression);

// A folder there that names no target would never be replayed.
TEST(ParserRegressions, EveryFolderIsATarget)
{
    for (const auto& entry : fs::directory_iterator(kRegressions)) {
        if (entry.is_directory()) {
            EXPECT_NE(findParserTarget(entry.path().filename().string()), nullptr) << entry.path();
        }
    }
}

}  // namespace
}  // namespace korvex::fuzz
