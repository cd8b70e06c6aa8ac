// What the 16-byte block cipher items (AES, SM4) do alike: read the data of
// InputA and the mode of InputC, and run the mode. Each item keeps its own
// messages for the rest.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "algo/cipher/block_modes.h"
#include "workbench/hex_readers.h"
#include "workbench/workbench.h"

namespace korvex {

constexpr std::int32_t kBlockItemBlockBytes = 16;

// Reads InputA into `data` (room for `capacity` bytes) and copies it into
// `copy`, so one run can encrypt the one and decrypt the other. Anything but
// a non-empty whole number of 16-byte blocks appends "return len err\r\n" and
// gives false.
inline bool readBlockData(Workbench& wb, std::uint8_t* data, std::uint8_t* copy, std::int32_t capacity, std::int32_t& n)
{
    n = 0;
    hexStringToBytes(wb, Field::InputA, data, capacity, n);
    if (n == 0 || n % kBlockItemBlockBytes != 0) {
        wb.appendRefusal(u"return len err\r\n");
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
    if (modeText == u"1")
        return 0;
    if (modeText == u"2")
        return 1;
    if (modeText == u"3")
        return 2;
    return std::nullopt;
}

// Mode index `mode` (as readBlockMode gives it) over n bytes, a whole number
// of blocks, in place. CTR is its own inverse and uses the forward cipher in
// both directions; the IV is only read (ECB does not read it).
inline void runBlockMode(int mode, bool encrypt, const BlockCipher& forward, const BlockCipher& inverse,
                         const std::uint8_t* iv, std::uint8_t* data, std::size_t n)
{
    const std::size_t blocks = n / kBlockItemBlockBytes;
    switch (mode) {
    case 0:
        modes::ecb<16>(encrypt ? forward : inverse, data, data, blocks);
        break;
    case 1:
        if (encrypt)
            modes::cbcEncrypt<16>(forward, iv, data, blocks);
        else
            modes::cbcDecrypt<16>(inverse, iv, data, blocks);
        break;
    default:
        modes::ctr<16>(forward, iv, data, n);
        break;
    }
}

}  // namespace korvex
