// The CRC methods written by hand and the lookup tables: published check
// values, the fixed tables, and a cross-check against the bit-by-bit
// reference model over random polynomials, start values and data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "algo/crc/crc_engine.h"
#include "algo/crc/crc_methods.h"
#include "crc/crc_reference.h"
#include "support/vector_file.h"

namespace korvex {
namespace {

using test::CrcModel;
using test::referenceCrc;

const std::uint8_t kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

std::vector<CrcModel> loadCatalogue()
{
    std::vector<CrcModel> models;
    for (const test::VectorRecord& r : test::readVectorFile("crc_catalogue.txt")) {
        CrcModel m;
        m.name = r.at("name");
        m.width = std::stoi(r.at("width"));
        m.poly = std::stoull(r.at("poly"), nullptr, 16);
        m.init = std::stoull(r.at("init"), nullptr, 16);
        m.refin = r.at("refin") == "true";
        m.refout = r.at("refout") == "true";
        m.xorout = std::stoull(r.at("xorout"), nullptr, 16);
        m.check = std::stoull(r.at("check"), nullptr, 16);
        models.push_back(m);
    }
    return models;
}

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// The reference and the engine reproduce every published check value; the
// CRC-16 models of the most significant bit first go through all three
// methods a firmware author writes by hand.
TEST(Crc, CatalogueCheckValues)
{
    const std::vector<CrcModel> models = loadCatalogue();
    ASSERT_GE(models.size(), 15u);
    int crc16Models = 0;
    for (const CrcModel& m : models) {
        const std::uint8_t* d = kCheck;
        const std::size_t n = sizeof kCheck;
        EXPECT_EQ(referenceCrc(m, d, n), m.check) << m.name;
        EXPECT_EQ(crc::compute({m.width, m.poly, m.init, m.refin, m.refout, m.xorout}, d, n), m.check) << m.name;
        if (m.width == 16 && !m.refin && !m.refout) {
            const auto p = static_cast<std::uint16_t>(m.poly);
            const auto i = static_cast<std::uint16_t>(m.init);
            const auto table = crc::crc16Table(p);
            EXPECT_EQ(crc::crc16Bitwise(p, i, d, n) ^ m.xorout, m.check) << m.name;
            EXPECT_EQ(crc::crc16HalfByte(table, i, d, n) ^ m.xorout, m.check) << m.name;
            EXPECT_EQ(crc::crc16Bytewise(table, i, d, n) ^ m.xorout, m.check) << m.name;
            ++crc16Models;
        }
        if (m.name == "CRC-16/MODBUS") {
            EXPECT_EQ(crc::modbusCrc(d, n), m.check);
        }
    }
    EXPECT_GE(crc16Models, 3);
}

// Entry i of a lookup table is the CRC of the one byte i from a zero
// register, in the register's own form (reflected for refin models).
TEST(Crc, LookupTableIsTheCrcOfEachByte)
{
    std::mt19937 rng(1021);
    for (int width : {8, 16, 32}) {
        for (bool reflected : {false, true}) {
            const std::uint64_t poly = rng() & crc::widthMask(width);
            const CrcModel m{"", width, poly, 0, reflected, reflected, 0, 0};
            const auto table = crc::lookupTable(crc::Engine({width, poly, rng(), reflected, reflected, rng()}));
            for (unsigned i = 0; i < 256; ++i) {
                const auto b = static_cast<std::uint8_t>(i);
                ASSERT_EQ(table[i], referenceCrc(m, &b, 1)) << width << (reflected ? " reflected " : " ") << i;
            }
        }
    }
    // The tables the CRC-32 and CRC-8 items have always shown.
    const auto crc32 = crc::lookupTable(crc::Engine({32, 0x04c11db7, 0, true, true, 0}));
    EXPECT_EQ(crc32[1], 0x77073096u);
    EXPECT_EQ(crc32[255], 0x2d02ef8du);
    EXPECT_EQ(crc::lookupTable(crc::Engine({8, 0x07, 0, true, true, 0}))[1], 0x91u);
}

TEST(Crc, FixedTableOf1021)
{
    const CrcModel xmodem{"", 16, 0x1021, 0, false, false, 0, 0};
    for (unsigned i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        EXPECT_EQ(crc::kCrc16Table1021[i], referenceCrc(xmodem, &b, 1)) << i;
    }
    EXPECT_EQ(crc::kCrc16Table1021, crc::crc16Table(0x1021));
    EXPECT_EQ(crc::kCrc16Table1021[1], 0x1021);
    EXPECT_EQ(crc::kCrc16Table1021[2], 0x2042);
    EXPECT_EQ(crc::crc16Fota(kCheck, sizeof kCheck), 0x31c3);
}

// The Modbus tables are the low and high bytes of the reflected table of
// 0xA001, i.e. the one-byte CRCs of the reflected model of 0x8005 from 0.
TEST(Crc, ModbusTables)
{
    const CrcModel arc{"", 16, 0x8005, 0, true, true, 0, 0};
    for (unsigned i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        const unsigned entry = crc::kModbusLowTable[i] << 8 | crc::kModbusHighTable[i];
        EXPECT_EQ(entry, referenceCrc(arc, &b, 1)) << i;
    }
    const std::uint8_t high[] = {0x00, 0xC1, 0x81, 0x40};
    const std::uint8_t low[] = {0x00, 0xC0, 0xC1, 0x01};
    EXPECT_TRUE(std::equal(std::begin(high), std::end(high), crc::kModbusHighTable.begin()));
    EXPECT_TRUE(std::equal(std::begin(low), std::end(low), crc::kModbusLowTable.begin()));
}

TEST(Crc, ModbusFrame)
{
    // Read holding register 0 of slave 1: sent as 01 03 00 00 00 01 84 0a.
    const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(crc::modbusCrc(frame, sizeof frame), 0x0a84);
    EXPECT_EQ(crc::modbusCrc(nullptr, 0), 0xffff);
}

// Random polynomials, start values and data: the three CRC-16 methods
// against the reference model.
TEST(Crc, Crc16MethodsAgainstReference)
{
    std::mt19937 rng(20240601);
    for (int round = 0; round < 400; ++round) {
        const std::vector<std::uint8_t> data = randomBytes(rng, rng() % 48);
        const std::uint8_t* d = data.data();
        const std::size_t n = data.size();
        const auto p = static_cast<std::uint16_t>(rng());
        const auto i = static_cast<std::uint16_t>(rng());
        SCOPED_TRACE(::testing::Message() << "round " << round << " poly " << std::hex << p << " init " << i);
        const std::uint64_t want = referenceCrc(CrcModel{"", 16, p, i, false, false, 0, 0}, d, n);
        const auto table = crc::crc16Table(p);
        EXPECT_EQ(crc::crc16Bitwise(p, i, d, n), want);
        EXPECT_EQ(crc::crc16HalfByte(table, i, d, n), want);
        EXPECT_EQ(crc::crc16Bytewise(table, i, d, n), want);
    }
}

}  // namespace
}  // namespace korvex
