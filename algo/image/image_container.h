// What the UF2 and DfuSe readers and writers share: the UF2 board family
// IDs with their chips, and the CRC of the DFU 1.1 suffix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvex::image {

struct Uf2Family {
    std::uint32_t id;
    const char* name;  // the short name a build names it by ("RP2040")
    const char* chip;  // "Raspberry Pi RP2040"
};

// The families of the public UF2 family list, sorted by short name.
std::span<const Uf2Family> uf2Families();
const Uf2Family* uf2FamilyById(std::uint32_t id);
// By short name, case ignored; nullptr for a name not in the list.
const Uf2Family* uf2FamilyByName(std::string_view name);

// The suffix CRC of DFU 1.1 (CRC-32 with its initial value and no final
// inversion, CRC-32/JAMCRC): start with kDfuCrcStart, update over every
// byte before the stored CRC.
inline constexpr std::uint32_t kDfuCrcStart = 0xffffffffu;
std::uint32_t dfuCrcUpdate(std::uint32_t reg, const std::uint8_t* data, std::size_t n);

}  // namespace korvex::image
