// Cyclic redundancy checks as pure functions over byte runs: table builders,
// the three equivalent CRC-16 methods (bit by bit, half-byte table, byte
// table), CRC-32 and CRC-8 with user polynomials, and the fixed tables of the
// CRC-16 of polynomial 0x1021 and of Modbus RTU (MODBUS over Serial Line,
// V1.02: the CRC generation tables). No final XOR is applied anywhere;
// callers add one when their model has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvex::crc {

using Table32 = std::array<std::uint32_t, 256>;
using Table16 = std::array<std::uint16_t, 256>;
using Table8 = std::array<std::uint8_t, 256>;

// Bit k of `value` moved to bit width-1-k.
std::uint8_t reverseBits8(std::uint8_t value);
std::uint16_t reverseBits16(std::uint16_t value);
std::uint32_t reverseBits32(std::uint32_t value);

// --- CRC-32, least significant bit first -------------------------------------
// `reflectedPoly` is the polynomial in reflected form (0xedb88320 for
// 0x04C11DB7). The register starts at `init` as given (already reflected).
Table32 crc32TableReflected(std::uint32_t reflectedPoly);
std::uint32_t crc32Reflected(const Table32& table, std::uint32_t init, const std::uint8_t* data, std::size_t n);

// --- CRC-16, most significant bit first --------------------------------------
Table16 crc16Table(std::uint16_t poly);
// Bit by bit from bit 7 of each byte, no table.
std::uint16_t crc16Bitwise(std::uint16_t poly, std::uint16_t init, const std::uint8_t* data, std::size_t n);
// Two steps of four bits per byte; uses entries 0..15 of `table`.
std::uint16_t crc16HalfByte(const Table16& table, std::uint16_t init, const std::uint8_t* data, std::size_t n);
// One table step per byte.
std::uint16_t crc16Bytewise(const Table16& table, std::uint16_t init, const std::uint8_t* data, std::size_t n);

// The fixed table of polynomial 0x1021 (entry 1 is 0x1021, entry 2 0x2042).
extern const Table16 kCrc16Table1021;
// Byte-table CRC-16 of polynomial 0x1021 from 0 (the XMODEM check), used for
// firmware-over-the-air images.
std::uint16_t crc16Fota(const std::uint8_t* data, std::size_t n);

// --- CRC-8 --------------------------------------------------------------------
// `poly` without its x^8 term (0x07 for x^8 + x^2 + x + 1).
Table8 crc8Table(std::uint8_t poly);
// Reflected table: built from the bit-reversed polynomial, least significant
// bit first.
Table8 crc8TableReflected(std::uint8_t poly);
// crc = table[crc ^ b] for each byte; the same step serves both tables.
std::uint8_t crc8(const Table8& table, std::uint8_t init, const std::uint8_t* data, std::size_t n);

// --- Modbus RTU CRC-16 --------------------------------------------------------
// The two 256-byte tables of the Modbus specification: low and high bytes of
// the reflected table of polynomial 0xA001.
extern const std::array<std::uint8_t, 256> kModbusHighTable;
extern const std::array<std::uint8_t, 256> kModbusLowTable;
// CRC-16/MODBUS (0x8005 reflected, start 0xFFFF, no final XOR) as
// (lo << 8) | hi: the low byte is the one sent first on the wire. Any length.
std::uint16_t modbusCrc(const std::uint8_t* data, std::size_t n);

}  // namespace korvex::crc
