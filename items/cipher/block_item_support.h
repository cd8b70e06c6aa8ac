// What the 16-byte block cipher items (AES, SM4) read alike: the data of
// InputA and the mode of InputC. Each item keeps its own messages for the rest.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "workbench/hex_readers.h"
#include "workbench/workbench.h"

namespace korvex {

constexpr std::int32_t kBlockItemBlockBytes = 16;

// Reads InputA into `data` (room for `capacity` bytes) and copies it into
// `copy`, so one run can encrypt the one and decrypt the other. Anything but
// a non-empty whole number of 16-byte blocks appends "return len err\r\n" and
// gives false.
inline bool readBlockData(Workbench& wb, std::uint8_t* data, std::uint8_t* copy, std::int32_t capacity,
                          std::int32_t& n)
{
    n = 0;
    hexStringToBytes(wb, wb.field(Field::InputA), data, capacity, n);
    if (n == 0 || n % kBlockItemBlockBytes != 0) {
        wb.appendResult(u"return len err\r\n");
        return false;
    }
    std::memcpy(copy, data, static_cast<std::size_t>(n));
    return true;
}

// The mode of InputC as an index: "1" ECB (0), "2" CBC (1), "3" CTR (2).
// The text is compared as typed: no trimming, no parsing. Any other text
// gives no mode; the caller reports it with its own line.
inline std::optional<int> readBlockMode(const Workbench& wb)
{
    const std::u16string& modeText = wb.field(Field::InputC);
    if (modeText == u"1") return 0;
    if (modeText == u"2") return 1;
    if (modeText == u"3") return 2;
    return std::nullopt;
}

}  // namespace korvex
