// The CRC methods a firmware author writes by hand, kept beside the
// parametric engine (crc_engine.h) so that each can be compared with it: the
// one-byte lookup table of a model, the three equivalent CRC-16 methods (bit
// by bit, half-byte table, byte table), and the fixed tables of the CRC-16 of
// polynomial 0x1021 and of Modbus RTU (MODBUS over Serial Line, V1.02: the
// CRC generation tables). No final XOR is applied by the CRC-16 methods;
// callers add one when their model has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "algo/crc/crc_engine.h"

namespace korvex::crc {

using Table16 = std::array<std::uint16_t, 256>;

// The one-byte lookup table of the engine's model as firmware writes it:
// entry i is the register after eight shifts of i, in the low `width` bits,
// reflected for refin models (the table of the reflected polynomial).
std::array<std::uint64_t, 256> lookupTable(const Engine& engine);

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

// --- Modbus RTU CRC-16 --------------------------------------------------------
// The two 256-byte tables of the Modbus specification: low and high bytes of
// the reflected table of polynomial 0xA001.
extern const std::array<std::uint8_t, 256> kModbusHighTable;
extern const std::array<std::uint8_t, 256> kModbusLowTable;
// CRC-16/MODBUS (0x8005 reflected, start 0xFFFF, no final XOR) as
// (lo << 8) | hi: the low byte is the one sent first on the wire. Any length.
std::uint16_t modbusCrc(const std::uint8_t* data, std::size_t n);

}  // namespace korvex::crc
