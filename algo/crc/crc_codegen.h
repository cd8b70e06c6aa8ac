// A table-driven C99 function for one CRC model, ready to paste into
// firmware: the 256-entry table generated for the model, the register in
// uint8_t/uint16_t/uint32_t/uint64_t by width, and a comment naming the model
// and its check value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "algo/crc/crc_engine.h"

namespace korvex::crc {

// "CRC-16/MODBUS" -> "crc_16_modbus": lower case, every run of other
// characters one '_'.
std::string cIdentifier(std::string_view modelName);

// The C source, lines ended by `eol`. `model` must be valid; `check` is the
// model's CRC over "123456789", quoted in the comment.
std::string cFunction(std::string_view modelName, const Model& model, std::uint64_t check, std::string_view eol = "\n");

}  // namespace korvex::crc
