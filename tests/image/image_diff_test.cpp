// The comparison walk of two images on its own: equal and differing bytes,
// ranges one side holds alone, gaps compared as their fill byte, a kept
// address range, the cap on listed ranges; and a walk over random images
// against a byte-by-byte comparison of the same addresses.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "algo/image/image_diff.h"

namespace korvex::image {
namespace {

using namespace std::string_literals;

using Parts = std::vector<std::pair<std::uint64_t, std::string>>;

Image imageOf(const Parts& parts)
{
    ImageBuilder b;
    for (const auto& [address, bytes] : parts)
        b.add(address, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return b.finish();
}

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

std::string range(const DiffRange& d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "0x%" PRIX64 "+%" PRIu64, d.first, d.size);
    return buf;
}

// The walk as one line: each listed range, then the counts.
std::string described(const DiffWalk& w)
{
    std::string s;
    for (const DiffRange& d : w.differ)
        s += "differ " + range(d) + " " + hex(d.a) + "/" + hex(d.b) + "; ";
    for (const DiffRange& d : w.onlyA)
        s += "onlyA " + range(d) + "; ";
    for (const DiffRange& d : w.onlyB)
        s += "onlyB " + range(d) + "; ";
    char counts[128];
    std::snprintf(counts, sizeof counts, "counts %" PRIu64 "/%" PRIu64 "/%" PRIu64 ", compared %" PRIu64, w.differCount,
                  w.onlyACount, w.onlyBCount, w.compared);
    return s + counts;
}

std::string walked(const Parts& a, const Parts& b, const Selection& sel = {}, std::size_t maxListed = 100)
{
    const Image ia = imageOf(a), ib = imageOf(b);
    DiffWalk w(maxListed);
    w.run(selectPieces(ia, sel), selectPieces(ib, sel));
    return described(w);
}

Selection selection(std::optional<Range> keep, std::optional<std::uint8_t> fill)
{
    Selection s;
    s.keep = keep;
    s.fill = fill;
    return s;
}

struct DiffCase {
    const char* name;
    Parts a, b;
    Selection sel;
    std::string expected;
};

class DiffWalkCases : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffWalkCases, ListsTheRangesAndCountsThem)
{
    EXPECT_EQ(walked(GetParam().a, GetParam().b, GetParam().sel), GetParam().expected);
}

const std::string k20 = "0123456789abcdefghij";

INSTANTIATE_TEST_SUITE_P(
    Image, DiffWalkCases,
    ::testing::Values(DiffCase{"Equal",
                               {{0x1000, "abcd"}, {0x2000, "ef"}},
                               {{0x1000, "abcd"}, {0x2000, "ef"}},
                               {},
                               "counts 0/0/0, compared 6"},
                      DiffCase{"BothEmpty", {}, {}, {}, "counts 0/0/0, compared 0"},
                      // Two runs apart by one equal byte stay two ranges; a run keeps its
                      // first 16 bytes of each side and counts them all.
                      DiffCase{"Differing",
                               {{0x100, "\x01\x02\x03\x04"}, {0x200, k20}},
                               {{0x100, "\x01\xF2\x03\xF4"}, {0x200, std::string(20, 'Z')}},
                               {},
                               "differ 0x101+1 02/f2; differ 0x103+1 04/f4; "
                               "differ 0x200+20 30313233343536373839616263646566/5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a; "
                               "counts 3/0/0, compared 24"},
                      // Overlapping halves: the bytes both hold are compared, the rest is
                      // one side's alone, A's before and B's after.
                      DiffCase{"OnlyInAAndOnlyInB",
                               {{0x100, "ABCDEFGH"}},
                               {{0x104, "EFGHIJKL"}},
                               {},
                               "onlyA 0x100+4; onlyB 0x108+4; counts 0/1/1, compared 4"},
                      // Compared bytes cut a side's bytes into ranges of its own.
                      DiffCase{"OneSidedRangesAroundComparedBytes",
                               {{0x10, "aaaa"}, {0x20, "bb"}},
                               {{0x12, "a"}, {0x30, "cc"}},
                               {},
                               "onlyA 0x10+2; onlyA 0x13+1; onlyA 0x20+2; onlyB 0x30+2; counts 0/3/1, compared 1"},
                      // A filled gap joins the data around it into one range of A's.
                      DiffCase{"FilledGapInOneSidedRange",
                               {{0x100, "ab"}, {0x104, "ef"}},
                               {{0x200, "x"}},
                               selection(std::nullopt, 0xFF),
                               "onlyA 0x100+6; onlyB 0x200+1; counts 0/1/1, compared 0"},
                      // Without a fill a gap is no data: B's bytes there are B's alone.
                      DiffCase{"GapWithoutFill",
                               {{0x100, "ab"}, {0x104, "ef"}},
                               {{0x100, "ab\xFF\xFF"s + "ef"}},
                               {},
                               "onlyB 0x102+2; counts 0/0/1, compared 4"},
                      // With a fill, A's gap reads as the fill byte: equal where B holds it,
                      // differing where B holds anything else.
                      DiffCase{"GapFilledEqual",
                               {{0x100, "ab"}, {0x104, "ef"}},
                               {{0x100, "ab\xFF\xFF"s + "ef"}},
                               selection(Range{0x100, 0x105}, 0xFF),
                               "counts 0/0/0, compared 6"},
                      DiffCase{"GapFilledDiffering",
                               {{0x100, "ab"}, {0x104, "ef"}},
                               {{0x100, "ab\xFF\x00"s + "ef"}},
                               selection(Range{0x100, 0x105}, 0xFF),
                               "differ 0x103+1 ff/00; counts 1/0/0, compared 6"},
                      // A kept range: what lies outside it is neither compared nor listed.
                      DiffCase{"RangeLimit",
                               {{0x0FF, "X"}, {0x100, "abcd"}, {0x300, "only"}},
                               {{0x0FF, "Y"}, {0x100, "abXd"}},
                               selection(Range{0x100, 0x1FF}, std::nullopt),
                               "differ 0x102+1 63/58; counts 1/0/0, compared 4"},
                      // Filled over a kept range, bytes neither side holds compare equal.
                      DiffCase{"RangeFilledPastBothImages",
                               {{0x100, "ab"}},
                               {{0x100, "ab"}, {0x108, "\x00"s}},
                               selection(Range{0x0F0, 0x10F}, 0x00),
                               "counts 0/0/0, compared 32"}),
    [](const ::testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

TEST(ImageDiffWalk, ListsOnlyTheFirstRangesOfEachKindAndCountsTheRest)
{
    Parts a, b;
    for (std::uint64_t k = 0; k < 5; ++k) {
        a.push_back({0x1000 + 0x10 * k, "ab"});
        b.push_back({0x1000 + 0x10 * k, "aX"});
        a.push_back({0x2000 + 0x10 * k, "a"});
        b.push_back({0x3000 + 0x10 * k, "b"});
    }
    EXPECT_EQ(walked(a, b, {}, 2), "differ 0x1001+1 62/58; differ 0x1011+1 62/58; onlyA 0x2000+1; onlyA 0x2010+1; "
                                   "onlyB 0x3000+1; onlyB 0x3010+1; counts 5/5/5, compared 10");
}

// Random sparse images against a map of address -> byte for each side: every
// address both hold and that differs lies in exactly one differing range,
// and the one-sided bytes add up to the addresses only one side holds.
TEST(ImageDiffWalk, AgreesWithAByteByByteComparison)
{
    std::mt19937_64 rng(20240611);
    std::uint64_t differingSeen = 0, oneSidedSeen = 0;
    for (int round = 0; round < 40; ++round) {
        std::map<std::uint64_t, std::uint8_t> ma, mb;
        Parts a, b;
        for (auto* side : {&a, &b}) {
            auto& m = side == &a ? ma : mb;
            const int runs = static_cast<int>(rng() % 12);
            for (int r = 0; r < runs; ++r) {
                const std::uint64_t at = 0x8000 + rng() % 0x400;
                std::string bytes(1 + rng() % 40, '\0');
                for (char& c : bytes)
                    c = static_cast<char>('a' + rng() % 3);
                // Records in any order, never overlapping what the side holds.
                bool clash = false;
                for (std::size_t k = 0; k < bytes.size(); ++k)
                    clash = clash || m.count(at + k);
                if (clash)
                    continue;
                for (std::size_t k = 0; k < bytes.size(); ++k)
                    m[at + k] = static_cast<std::uint8_t>(bytes[k]);
                side->push_back({at, bytes});
            }
        }
        std::uint64_t differing = 0, runsDiffering = 0, both = 0, onlyA = 0, onlyB = 0;
        std::optional<std::uint64_t> lastDiffering;
        for (const auto& [at, va] : ma) {
            const auto it = mb.find(at);
            if (it == mb.end()) {
                ++onlyA;
                continue;
            }
            ++both;
            if (va != it->second) {
                ++differing;
                if (!lastDiffering || *lastDiffering + 1 != at)
                    ++runsDiffering;
                lastDiffering = at;
            }
        }
        for (const auto& entry : mb)
            onlyB += ma.count(entry.first) ? 0 : 1;

        const Image ia = imageOf(a), ib = imageOf(b);
        DiffWalk w(1000);
        w.run(selectPieces(ia, {}), selectPieces(ib, {}));
        std::uint64_t listedDiffering = 0, listedA = 0, listedB = 0;
        for (const DiffRange& d : w.differ) {
            listedDiffering += d.size;
            for (std::uint64_t k = 0; k < d.size; ++k)
                EXPECT_NE(ma.at(d.first + k), mb.at(d.first + k)) << round;
        }
        for (const DiffRange& d : w.onlyA)
            listedA += d.size;
        for (const DiffRange& d : w.onlyB)
            listedB += d.size;
        EXPECT_EQ(w.compared, both) << round;
        EXPECT_EQ(listedDiffering, differing) << round;
        EXPECT_EQ(w.differCount, runsDiffering) << round;
        EXPECT_EQ(listedA, onlyA) << round;
        EXPECT_EQ(listedB, onlyB) << round;
        differingSeen += differing;
        oneSidedSeen += onlyA + onlyB;
    }
    // The rounds met both kinds, or the comparison above proved little.
    EXPECT_GT(differingSeen, 0u);
    EXPECT_GT(oneSidedSeen, 0u);
}

}  // namespace
}  // namespace korvex::image
