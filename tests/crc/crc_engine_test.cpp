// The parametric engine and the compiled-in catalogue: every row's check
// value and residue against an independent 128-bit bit-by-bit model, every
// supported row through the engine, and the engine against the bit-by-bit
// reference on random parameters, lengths and stream splits.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_engine.h"
#include "crc/crc_reference.h"

namespace korvex {
namespace {

// Built from single characters, so there is no terminating zero and sizeof gives the nine bytes to
// be summed.
const std::uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// Copies the parameters into the reference's own type, so that the engine and the reference start
// from the same numbers but calculate separately.
test::CrcModel referenceModel(const crc::Model& m)
{
    test::CrcModel r;
    r.width = m.width;
    r.poly = m.poly;
    r.init = m.init;
    r.refin = m.refin;
    r.refout = m.refout;
    r.xorout = m.xorout;
    return r;
}

crc::Model randomModel(std::mt19937_64& rng, int width)
{
    const std::uint64_t mask = crc::widthMask(width);
    // The mask keeps poly, init and xorout within the width, as isValid demands. The polynomial's
    // lowest bit stays random, so even polynomials are tried too. Braces evaluate from left to
    // right, which fixes the order of the draws for a given seed.
    return {width, rng() & mask, rng() & mask, (rng() & 1) != 0, (rng() & 1) != 0, rng() & mask};
}

std::vector<std::uint8_t> randomBytes(std::mt19937_64& rng, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

TEST(CrcCatalogue, HoldsTheWholeCatalogue)
{
    EXPECT_EQ(crc::catalogueRows().size(), 113u);
    std::set<std::string> names;
    for (const crc::CatalogueModel& m : crc::catalogueModels()) {
        // Inserting a name a second time returns false, so a duplicate row fails here.
        EXPECT_TRUE(names.insert(std::string(m.row->name)).second) << m.row->name;
        EXPECT_EQ(m.supported, m.row->width <= 64) << m.row->name;
    }
    EXPECT_EQ(crc::catalogueRows().front().name, "CRC-3/GSM");
    EXPECT_EQ(crc::catalogueRows().back().name, "CRC-82/DARC");
}

// The data itself, all 113 rows, against the 128-bit reference.
TEST(CrcCatalogue, EveryRowsCheckAndResidueHold)
{
    for (const crc::CatalogueRow& row : crc::catalogueRows()) {
        // The numbers are kept as hex text and read into 128 bits, since the 82-bit row doesn't
        // fit in 64.
        const test::WideModel m{row.width,  test::wideHex(row.poly),  test::wideHex(row.init), row.refin,
                                row.refout, test::wideHex(row.xorout)};
        EXPECT_TRUE(test::wideCrc(m, kCheck, sizeof kCheck) == test::wideHex(row.check)) << row.name;
        EXPECT_TRUE(test::wideResidue(m) == test::wideHex(row.residue)) << row.name;
        // The check text keeps its leading zeros: width 82 needs (82 + 3) / 4 = 21 digits and
        // width 3 needs one.
        EXPECT_EQ(row.check.size(), static_cast<std::size_t>((row.width + 3) / 4)) << row.name;
    }
}

TEST(CrcEngine, EverySupportedModelGivesItsCheckValue)
{
    for (const crc::CatalogueModel& m : crc::catalogueModels()) {
        if (!m.supported)
            continue;
        const crc::Engine e(m.model);
        // The table engine, the library's bitwise routine and the test's reference must each reach
        // the catalogue value, so a failure shows which of the three is off.
        EXPECT_EQ(e.compute(kCheck, sizeof kCheck), m.check) << m.row->name;
        EXPECT_EQ(crc::bitwiseCrc(m.model, kCheck, sizeof kCheck), m.check) << m.row->name;
        EXPECT_EQ(test::referenceCrc(referenceModel(m.model), kCheck, sizeof kCheck), m.check) << m.row->name;
    }
}

TEST(CrcCatalogue, FindsByNameAndFormerNameIgnoringCase)
{
    struct Case {
        const char* query;
        const char* name;
    };
    const Case cases[] = {
        {"crc-16/modbus", "CRC-16/MODBUS"}, {"CRC-32C", "CRC-32/ISCSI"},   {"X-25", "CRC-16/IBM-SDLC"},
        {" modbus ", "CRC-16/MODBUS"},      {"crc-32", "CRC-32/ISO-HDLC"}, {"CRC-82/DARC", "CRC-82/DARC"},
        {"dow-crc", "CRC-8/MAXIM-DOW"},     {"B-CRC-32", "CRC-32/BZIP2"},
    };
    for (const Case& c : cases) {
        const crc::CatalogueModel* m = crc::findCatalogueModel(std::string_view(c.query));
        ASSERT_NE(m, nullptr) << c.query;
        EXPECT_EQ(m->row->name, c.name);
    }
    // A name must match as a whole: one letter too many, a mere beginning such as "CRC-32/" and an
    // empty query all find nothing.
    EXPECT_EQ(crc::findCatalogueModel(std::string_view("CRC-16/MODBUSX")), nullptr);
    EXPECT_EQ(crc::findCatalogueModel(std::string_view("")), nullptr);
    EXPECT_EQ(crc::findCatalogueModel(std::string_view("CRC-32/")), nullptr);

    const crc::Model modbus{16, 0x8005, 0xffff, true, true, 0};
    ASSERT_NE(crc::findCatalogueModel(modbus), nullptr);
    EXPECT_EQ(crc::findCatalogueModel(modbus)->row->name, "CRC-16/MODBUS");
    // A search by parameters needs them all equal; init differs here in a single bit.
    EXPECT_EQ(crc::findCatalogueModel(crc::Model{16, 0x8005, 0xfffe, true, true, 0}), nullptr);
}

// Random parameters at every width and both reflections, lengths around the
// eight-byte steps, against the test's own bit-by-bit model.
TEST(CrcEngine, MatchesTheBitwiseModelOnRandomParameters)
{
    // The fixed seed repeats the same models and data on each run, so a failure can be reproduced.
    std::mt19937_64 rng(20241211);
    for (int width = 1; width <= 64; ++width) {
        for (int round = 0; round < 8; ++round) {
            const crc::Model m = randomModel(rng, width);
            ASSERT_TRUE(crc::isValid(m));
            const crc::Engine e(m);
            // Lengths run from 0 to 39, which covers empty data, data shorter than one step, and
            // several steps with a remainder.
            const std::size_t n = rng() % 40;
            const std::vector<std::uint8_t> data = randomBytes(rng, n);
            const std::uint64_t want = test::referenceCrc(referenceModel(m), data.data(), n);
            EXPECT_EQ(e.compute(data.data(), n), want) << width;
            EXPECT_EQ(crc::bitwiseCrc(m, data.data(), n), want) << width;
        }
    }
}

// Any split of the data into update() calls gives the one-shot value.
TEST(CrcEngine, StreamingEqualsOneShot)
{
    std::mt19937_64 rng(7);
    for (int round = 0; round < 200; ++round) {
        const crc::Model m = randomModel(rng, 1 + static_cast<int>(rng() % 64));
        const crc::Engine e(m);
        const std::vector<std::uint8_t> data = randomBytes(rng, rng() % 300);
        // The raw register passes from call to call. finish is applied once, after the last piece;
        // its result isn't a register to go on from.
        std::uint64_t reg = e.start();
        std::size_t at = 0;
        while (at < data.size()) {
            // A step can be 0 to 19 bytes. With a zero step, update must hand the register back
            // unchanged, and the loop simply draws again.
            const std::size_t step = std::min<std::size_t>(data.size() - at, rng() % 20);
            reg = e.update(reg, data.data() + at, step);
            at += step;
        }
        EXPECT_EQ(e.finish(reg), crc::bitwiseCrc(m, data.data(), data.size()));
    }
}

// Long data takes the folding path where the processor has carry-less
// multiplication: it must agree with the tables and the bit-by-bit model for
// every width, both reflections, any register and any length.
TEST(CrcEngine, FoldingAgreesWithTablesAndTheBitwiseModel)
{
    std::mt19937_64 rng(512);
    for (int width = 1; width <= 64; ++width) {
        for (int round = 0; round < 4; ++round) {
            const crc::Model m = randomModel(rng, width);
            const crc::Engine e(m);
            // Between 67 and 1166 bytes, so at least 64 are left after the three that go in first.
            const std::vector<std::uint8_t> data = randomBytes(rng, 67 + rng() % 1100);
            const std::uint64_t reg = e.update(e.start(), data.data(), 3);  // any register
            const std::uint64_t folded = e.update(reg, data.data() + 3, data.size() - 3);
            // Raw registers are compared, before finish. Both paths must therefore keep the
            // register in the same form, or a stream could not switch between them.
            EXPECT_EQ(folded, e.updateWithTables(reg, data.data() + 3, data.size() - 3)) << width;
            EXPECT_EQ(e.finish(folded), test::referenceCrc(referenceModel(m), data.data(), data.size())) << width;
        }
    }
    const crc::Engine crc32(crc::findCatalogueModel(std::string_view("CRC-32/ISO-HDLC"))->model);
    // Shows in the log whether this machine has the instruction; the comparisons above pass either
    // way.
    std::printf("carry-less multiplication: %s\n", crc32.usesCarrylessMultiply() ? "used" : "not available");
}

TEST(CrcEngine, ValidityAndReflection)
{
    EXPECT_FALSE(crc::isValid({0, 0, 0, false, false, 0}));
    EXPECT_FALSE(crc::isValid({65, 0, 0, false, false, 0}));
    // The polynomial is given without its top term. 0x107 has nine bits and is too wide for width
    // 8, where 0x07 is the valid form.
    EXPECT_FALSE(crc::isValid({8, 0x107, 0, false, false, 0}));
    EXPECT_TRUE(crc::isValid({64, ~0ull, ~0ull, true, true, ~0ull}));
    // 1000 0000 0000 0101 read backwards is 1010 0000 0000 0001. Just the given width is turned
    // round, so 011 at width 3 becomes 110.
    EXPECT_EQ(crc::reflect(0x8005, 16), 0xa001u);
    EXPECT_EQ(crc::reflect(0x1, 64), 0x8000000000000000ull);
    EXPECT_EQ(crc::reflect(0x3, 3), 0x6u);
}

}  // namespace
}  // namespace korvex
