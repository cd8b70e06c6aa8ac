// A register's bit fields as a list "EN:0 MODE:2-1 PRESC:7-4" (name, then a
// bit or a high-low range), each optionally "=value" to compose a value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::numbers {

struct BitField {
    std::string name;
    unsigned high = 0, low = 0;
    std::optional<std::uint64_t> value;

    unsigned width() const { return high - low + 1; }
    std::uint64_t mask() const { return width() == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width()) - 1U); }
};

// Why a list was refused: what it takes, and the entry it got.
struct BitFieldFault {
    std::string takes;
    std::string entry;
};

inline constexpr std::size_t kMaxBitFields = 64;

// Entries separated by blanks or commas; at most kMaxBitFields; each name
// (a letter or '_', then letters, digits, '_'; at most 32) once; every bit
// below `width`; a value within its field.
std::optional<std::vector<BitField>> parseBitFields(std::string_view text, unsigned width, BitFieldFault& fault);

}  // namespace korvex::numbers
