// Steps shared by the items of this module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "workbench/hex_readers.h"

namespace korvex::bytes {

// Parses a field into at most `capacity` bytes; a parse failure has appended
// the parser's own line and yields an empty buffer.
inline std::vector<std::uint8_t> parseHex(Workbench& wb, Field field, std::int32_t capacity)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(capacity));
    std::int32_t n = 0;
    hexStringToBytes(wb, field, buffer.data(), capacity, n);
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// InputA into the data buffer; no bytes means "return len 0\r\n" and the item
// stops without touching Result.
inline bool readData(Workbench& wb, std::vector<std::uint8_t>& data, std::int32_t capacity)
{
    data = parseHex(wb, Field::InputA, capacity);
    if (data.empty()) {
        wb.appendRefusal(u"return len 0\r\n");
        return false;
    }
    return true;
}

// Result emptied directly, then the whole output in one append.
inline void replaceResult(Workbench& wb, std::u16string_view text)
{
    wb.clearResult();
    wb.appendResult(text);
}

}  // namespace korvex::bytes
