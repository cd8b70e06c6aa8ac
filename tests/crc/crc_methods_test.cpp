// The pure CRC functions: published check values, the fixed tables, and a
// cross-check against the bit-wise reference model over random polynomials,
// start values and data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crc/crc_methods.h"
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

// The reference itself must reproduce every published check value.
TEST(CrcReference, CatalogueCheckValues)
{
    const std::vector<CrcModel> models = loadCatalogue();
    ASSERT_GE(models.size(), 15u);
    for (const CrcModel& m : models)
        EXPECT_EQ(referenceCrc(m, kCheck, sizeof kCheck), m.check) << m.name;
}

// Every catalogue model that one of our functions covers gives its check value.
TEST(Crc, CatalogueModels)
{
    int covered = 0;
    for (const CrcModel& m : loadCatalogue()) {
        const std::uint8_t* d = kCheck;
        const std::size_t n = sizeof kCheck;
        if (m.width == 32 && m.refin && m.refout) {
            const auto table = crc::crc32TableReflected(crc::reverseBits32(static_cast<std::uint32_t>(m.poly)));
            const std::uint32_t reg = crc::crc32Reflected(table, crc::reverseBits32(static_cast<std::uint32_t>(m.init)), d, n);
            EXPECT_EQ(reg ^ m.xorout, m.check) << m.name;
            ++covered;
        } else if (m.width == 16 && !m.refin && !m.refout) {
            const auto p = static_cast<std::uint16_t>(m.poly);
            const auto i = static_cast<std::uint16_t>(m.init);
            const auto table = crc::crc16Table(p);
            EXPECT_EQ(crc::crc16Bitwise(p, i, d, n) ^ m.xorout, m.check) << m.name;
            EXPECT_EQ(crc::crc16HalfByte(table, i, d, n) ^ m.xorout, m.check) << m.name;
            EXPECT_EQ(crc::crc16Bytewise(table, i, d, n) ^ m.xorout, m.check) << m.name;
            ++covered;
        } else if (m.width == 8 && !m.refin && !m.refout) {
            const auto table = crc::crc8Table(static_cast<std::uint8_t>(m.poly));
            EXPECT_EQ(crc::crc8(table, static_cast<std::uint8_t>(m.init), d, n) ^ m.xorout, m.check) << m.name;
            ++covered;
        } else if (m.width == 8 && m.refin && m.refout) {
            const auto table = crc::crc8TableReflected(static_cast<std::uint8_t>(m.poly));
            const auto init = crc::reverseBits8(static_cast<std::uint8_t>(m.init));
            EXPECT_EQ(crc::crc8(table, init, d, n) ^ m.xorout, m.check) << m.name;
            ++covered;
        } else if (m.name == "CRC-16/MODBUS") {
            EXPECT_EQ(crc::modbusCrc(d, n), m.check);
            ++covered;
        }
    }
    EXPECT_GE(covered, 12);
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

TEST(Crc, ReverseBits)
{
    EXPECT_EQ(crc::reverseBits8(0x01), 0x80);
    EXPECT_EQ(crc::reverseBits8(0xe0), 0x07);
    EXPECT_EQ(crc::reverseBits16(0x8005), 0xa001);
    EXPECT_EQ(crc::reverseBits32(0x04c11db7), 0xedb88320u);
}

// Random polynomials, start values and data against the reference model.
TEST(Crc, RandomAgainstReference)
{
    std::mt19937 rng(20240601);
    for (int round = 0; round < 400; ++round) {
        const std::vector<std::uint8_t> data = randomBytes(rng, rng() % 48);
        const std::uint8_t* d = data.data();
        const std::size_t n = data.size();
        const std::uint32_t p = rng();
        const std::uint32_t i = rng();
        SCOPED_TRACE(::testing::Message() << "round " << round << " poly " << std::hex << p << " init " << i);

        // CRC-32 takes its polynomial and register in reflected form.
        const CrcModel m32{"", 32, crc::reverseBits32(p), crc::reverseBits32(i), true, true, 0, 0};
        EXPECT_EQ(crc::crc32Reflected(crc::crc32TableReflected(p), i, d, n), referenceCrc(m32, d, n));

        const auto p16 = static_cast<std::uint16_t>(p);
        const auto i16 = static_cast<std::uint16_t>(i);
        const CrcModel m16{"", 16, p16, i16, false, false, 0, 0};
        const std::uint64_t want16 = referenceCrc(m16, d, n);
        const auto t16 = crc::crc16Table(p16);
        EXPECT_EQ(crc::crc16Bitwise(p16, i16, d, n), want16);
        EXPECT_EQ(crc::crc16HalfByte(t16, i16, d, n), want16);
        EXPECT_EQ(crc::crc16Bytewise(t16, i16, d, n), want16);

        const auto p8 = static_cast<std::uint8_t>(p);
        const auto i8 = static_cast<std::uint8_t>(i);
        const CrcModel m8{"", 8, p8, i8, false, false, 0, 0};
        EXPECT_EQ(crc::crc8(crc::crc8Table(p8), i8, d, n), referenceCrc(m8, d, n));
        // The reflected method starts its register from the typed value as is.
        const CrcModel m8r{"", 8, p8, crc::reverseBits8(i8), true, true, 0, 0};
        EXPECT_EQ(crc::crc8(crc::crc8TableReflected(p8), i8, d, n), referenceCrc(m8r, d, n));

        const CrcModel modbus{"", 16, 0x8005, 0xffff, true, true, 0, 0};
        EXPECT_EQ(crc::modbusCrc(d, n), referenceCrc(modbus, d, n));
    }
}

// Longer than a 16-bit count: the CRC covers every byte.
TEST(Crc, ModbusBeyond65535Bytes)
{
    std::mt19937 rng(7);
    const std::vector<std::uint8_t> data = randomBytes(rng, 70001);
    const CrcModel modbus{"", 16, 0x8005, 0xffff, true, true, 0, 0};
    EXPECT_EQ(crc::modbusCrc(data.data(), data.size()), referenceCrc(modbus, data.data(), data.size()));
    // Differs from the CRC of the bytes a 16-bit count would have covered.
    EXPECT_NE(crc::modbusCrc(data.data(), data.size()), crc::modbusCrc(data.data(), data.size() % 65536));
}

}  // namespace
}  // namespace korvex
