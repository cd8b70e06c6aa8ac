// The CRC search: every catalogued model recovered from four random samples,
// random parameter sets at every width, the cases the samples cannot settle,
// and contradictory samples.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_search.h"
#include "algo/crc/gf2_poly.h"
#include "crc/crc_reference.h"

namespace korvex {
namespace {

using crc::ByteOrder;
using crc::Model;
using crc::Sample;

// Each byte uses up one whole 64-bit draw and keeps its low 8 bits, so a message of n bytes moves
// the generator on by n draws. An added draw anywhere in a test changes the samples that follow
// it.
std::vector<std::uint8_t> randomBytes(std::mt19937_64& rng, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// The CRC from the test's own bit-by-bit model, as bytes on the wire.
Sample makeSample(const Model& m, std::vector<std::uint8_t> message, ByteOrder order)
{
    // name and check keep their defaults because referenceCrc reads neither.
    test::CrcModel r;
    r.width = m.width;
    r.poly = m.poly;
    r.init = m.init;
    r.refin = m.refin;
    r.refout = m.refout;
    r.xorout = m.xorout;
    // Must come before the message is moved into the sample below; afterwards its contents can no
    // longer be relied on.
    const std::uint64_t value = test::referenceCrc(r, message.data(), message.size());
    // Rounds up to whole bytes: width 3 gives 1 byte, width 12 gives 2, with the value
    // right-aligned in them.
    const int n = (m.width + 7) / 8;
    Sample s{std::move(message), {}};
    for (int i = 0; i < n; ++i) {
        // For the 16-bit value 0x31c3, MostFirst shifts by 8 then 0 and stores 31 c3; LeastFirst
        // stores c3 31. ByteOrder::Single takes the second branch, and with n = 1 the shift is 0
        // either way.
        const int shift = order == ByteOrder::LeastFirst ? 8 * i : 8 * (n - 1 - i);
        s.crc.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return s;
}

// Two samples of one length, two of two other lengths.
std::vector<Sample> fourSamples(std::mt19937_64& rng, const Model& m, ByteOrder order, std::size_t maxLen = 64)
{
    // Lengths run from 1 to maxLen. The redraw loops below need three distinct lengths, so a
    // maxLen under 3 would never let them finish.
    const std::size_t a = 1 + rng() % maxLen;
    std::size_t b = 1 + rng() % maxLen;
    std::size_t c = 1 + rng() % maxLen;
    while (b == a)
        b = 1 + rng() % maxLen;
    while (c == a || c == b)
        c = 1 + rng() % maxLen;
    // The XOR of two CRCs of equal length cancels init and xorout and leaves only the generator's
    // effect, so the first two samples pin the generator. The other two lengths then separate init
    // from xorout.
    return {makeSample(m, randomBytes(rng, a), order), makeSample(m, randomBytes(rng, a), order),
            makeSample(m, randomBytes(rng, b), order), makeSample(m, randomBytes(rng, c), order)};
}

// The byte order belongs to the hit and the model to one of its sets, so both levels have to
// match. Only listed sets are seen: a hit with more fitting sets than it lists can hold the model
// and still give false.
bool listed(const crc::SearchResult& r, const Model& m, ByteOrder order)
{
    for (const crc::SearchHit& h : r.hits)
        for (const crc::ParameterSet& s : h.sets)
            if (s.model == m && h.order == order)
                return true;
    return false;
}

TEST(CrcSearch, RecoversEveryCatalogueModelFromFourSamples)
{
    std::mt19937_64 rng(113);
    for (const crc::CatalogueModel& cm : crc::catalogueModels()) {
        if (!cm.supported)
            continue;
        // A CRC of up to 8 bits fills one byte and has no order. Wider ones are written low byte
        // first when the output is reflected, otherwise high byte first.
        const ByteOrder order = cm.model.width <= 8 ? ByteOrder::Single
                                : cm.model.refout   ? ByteOrder::LeastFirst
                                                    : ByteOrder::MostFirst;
        // The empty constraints tell the search neither width, generator nor byte order.
        const crc::SearchResult r = crc::searchCrc(fourSamples(rng, cm.model, order), {});
        ASSERT_TRUE(listed(r, cm.model, order)) << cm.row->name;
        bool named = false;
        // The catalogue entry is matched by address, so cm has to be a reference to the
        // catalogue's own element; a copy in the loop would never match.
        for (const crc::SearchHit& h : r.hits)
            for (const crc::ParameterSet& s : h.sets)
                named = named || (s.catalogued == &cm && h.order == order);
        EXPECT_TRUE(named) << cm.row->name;
        EXPECT_FALSE(r.generatorOpen) << cm.row->name;
    }
}

TEST(CrcSearch, RecoversRandomParameterSetsAtEveryWidth)
{
    std::mt19937_64 rng(3064);
    for (int width = 3; width <= 64; ++width) {
        for (int round = 0; round < 3; ++round) {
            const std::uint64_t mask = crc::widthMask(width);
            // The forced low bit keeps the generator's constant term: at width 3 a draw of 6
            // becomes 7. Without that term two register states could step to the same one, and
            // init could not be traced back. Braced initialisers are evaluated left to right, so
            // the draws have a fixed order.
            const Model m{width, (rng() & mask) | 1u, rng() & mask, (rng() & 1) != 0, (rng() & 1) != 0, rng() & mask};
            const ByteOrder order = width <= 8 ? ByteOrder::Single : ByteOrder::MostFirst;
            crc::SearchConstraints c;
            c.width = width;
            c.byteOrder = order;
            const crc::SearchResult r = crc::searchCrc(fourSamples(rng, m, order), c);
            bool found = false;
            // Only the generator and the reflections must match here, since several init and
            // xorout pairs may fit the same samples.
            for (const crc::SearchHit& h : r.hits)
                if (h.shape.poly == m.poly && h.shape.refin == m.refin && h.shape.refout == m.refout) {
                    found = true;
                    // Whatever is listed reproduces the samples; the model is
                    // among the listed sets when few enough fit.
                    if (h.totalSets <= crc::kListedSetsPerHit) {
                        bool has = false;
                        for (const crc::ParameterSet& s : h.sets)
                            has = has || s.model == m;
                        EXPECT_TRUE(has) << width;
                    }
                }
            EXPECT_TRUE(found) << width << " poly " << std::hex << m.poly;
        }
    }
}

TEST(CrcSearch, ContradictorySamplesFitNoCrc)
{
    const Model modbus{16, 0x8005, 0xffff, true, true, 0};
    std::mt19937_64 rng(5);
    std::vector<Sample> samples = fourSamples(rng, modbus, ByteOrder::LeastFirst);
    // Flips the lowest bit of the CRC in the one sample that has the third length. The other three
    // still agree with each other, so a search that ignored one sample would report a hit.
    samples[3].crc[0] ^= 0x01;
    crc::SearchConstraints c;
    c.width = 16;
    const crc::SearchResult r = crc::searchCrc(samples, c);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(r.minWidth, 16);
    EXPECT_EQ(r.maxWidth, 16);
}

TEST(CrcSearch, EqualLengthSamplesLeaveInitAndXoroutOpen)
{
    const Model m{32, 0x04c11db7, 0xffffffff, true, true, 0xffffffff};
    std::mt19937_64 rng(9);
    std::vector<Sample> samples;
    for (int i = 0; i < 4; ++i)
        samples.push_back(makeSample(m, randomBytes(rng, 20), ByteOrder::LeastFirst));
    crc::SearchConstraints c;
    c.width = 32;
    c.byteOrder = ByteOrder::LeastFirst;
    c.reflection = crc::Reflection::Both;
    const crc::SearchResult r = crc::searchCrc(samples, c);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_EQ(r.hits[0].poly, 0x04c11db7u);
    // At a single length init only adds a constant to the CRC, which xorout can undo. Each of the
    // 2^32 init values therefore has one matching xorout, which makes 32 open bits.
    EXPECT_EQ(r.hits[0].freeBits, 32);
    // None of these sets are equivalent: a message of another length would tell them apart.
    EXPECT_EQ(r.hits[0].equivalentBits, 0);
    // The catalogued model is among the sets and comes first.
    ASSERT_FALSE(r.hits[0].sets.empty());
    ASSERT_NE(r.hits[0].sets[0].catalogued, nullptr);
    EXPECT_EQ(r.hits[0].sets[0].catalogued->row->name, "CRC-32/ISO-HDLC");
}

TEST(CrcSearch, TwoSamplesOfDifferentLengthsSayNothingOfTheGenerator)
{
    const Model m{16, 0x1021, 0, false, false, 0};
    std::mt19937_64 rng(11);
    const std::vector<Sample> samples = {makeSample(m, randomBytes(rng, 5), ByteOrder::MostFirst),
                                         makeSample(m, randomBytes(rng, 9), ByteOrder::MostFirst)};
    crc::SearchConstraints c;
    c.width = 16;
    // No two samples share a length, so init and xorout never cancel and the generator is not
    // pinned.
    EXPECT_TRUE(crc::searchCrc(samples, c).generatorOpen);
    // With the generator given, init and xorout follow.
    c.poly = 0x1021;
    c.reflection = crc::Reflection::None;
    c.byteOrder = ByteOrder::MostFirst;
    const crc::SearchResult r = crc::searchCrc(samples, c);
    ASSERT_EQ(r.hits.size(), 1u);
    EXPECT_TRUE(listed(r, m, ByteOrder::MostFirst));
}

// (x + 1) divides 0x18005: one init/xorout bit no whole-byte data settles.
TEST(CrcSearch, GeneratorsWithFactorXPlusOneHaveEquivalentSets)
{
    const Model modbus{16, 0x8005, 0xffff, true, true, 0};
    std::mt19937_64 rng(21);
    crc::SearchConstraints c;
    c.width = 16;
    c.byteOrder = ByteOrder::LeastFirst;
    c.reflection = crc::Reflection::Both;
    const crc::SearchResult r = crc::searchCrc(fourSamples(rng, modbus, ByteOrder::LeastFirst), c);
    ASSERT_EQ(r.hits.size(), 1u);
    // 0x18005 has four terms, an even number, so x + 1 divides it. One open bit gives 2^1 = 2
    // sets, which agree on every whole-byte message; hence the bit counts as equivalent too.
    EXPECT_EQ(r.hits[0].freeBits, 1);
    EXPECT_EQ(r.hits[0].equivalentBits, 1);
    EXPECT_EQ(r.hits[0].sets.size(), 2u);
    EXPECT_TRUE(listed(r, modbus, ByteOrder::LeastFirst));
}

TEST(CrcSearch, ConstraintsNarrowTheSearch)
{
    const Model m{8, 0x07, 0, false, false, 0};
    std::mt19937_64 rng(8);
    const std::vector<Sample> samples = fourSamples(rng, m, ByteOrder::Single);
    crc::SearchConstraints c;
    c.init = 0;
    c.xorout = 0;
    c.reflection = crc::Reflection::None;
    const crc::SearchResult r = crc::searchCrc(samples, c);
    // The width is left open. One CRC byte can hold any width from 3 to 8, so that is the range
    // searched.
    EXPECT_EQ(r.minWidth, 3);
    EXPECT_EQ(r.maxWidth, 8);
    EXPECT_TRUE(listed(r, m, ByteOrder::Single));
    for (const crc::SearchHit& h : r.hits)
        for (const crc::ParameterSet& s : h.sets) {
            EXPECT_EQ(s.model.init, 0u);
            EXPECT_EQ(s.model.xorout, 0u);
            EXPECT_FALSE(s.model.refin);
        }
}

TEST(Gf2Poly, FactorsAndGcd)
{
    std::mt19937_64 rng(1);
    // (x^2 + x + 1)^2 (x + 1) (x^3 + x + 1)
    const crc::Gf2Poly a = crc::Gf2Poly::fromLow(0b111);
    const crc::Gf2Poly b = crc::Gf2Poly::fromLow(0b11);
    const crc::Gf2Poly c = crc::Gf2Poly::fromLow(0b1011);
    // The degree is 2 + 2 + 1 + 3 = 8, so the limit of 8 in the next call excludes no factor.
    const crc::Gf2Poly f = a.mul(a).mul(b).mul(c);
    std::vector<crc::Gf2Poly> factors = crc::smallFactors(f, 8, rng);
    // Factors are counted with multiplicity: the squared quadratic appears twice. Their order is
    // left free, which is why the test multiplies them back together.
    EXPECT_EQ(factors.size(), 4u);
    crc::Gf2Poly product = crc::Gf2Poly::monomial(0);
    for (const auto& p : factors)
        product = product.mul(p);
    EXPECT_EQ(product, f);
    // A degree limit of 2 leaves out the cubic and keeps the two quadratics and x + 1.
    EXPECT_EQ(crc::smallFactors(f, 2, rng).size(), 3u);
    // The second operand holds the quadratic once and x^3 + x^2 + 1, which does not divide f, so
    // the common part is a times c.
    EXPECT_EQ(crc::gcd(f, a.mul(c).mul(crc::Gf2Poly::fromLow(0b1101))), a.mul(c));
    // Degree -1 stands for the zero polynomial, so c divides f without remainder.
    EXPECT_EQ(f.mod(c).degree(), -1);
    EXPECT_EQ(f.div(c).mul(c), f);
}

}  // namespace
}  // namespace korvex
