// How many bytes a field's text is read into. Named once, here on the text
// floor, so the field readers, files inserted as hex and the algorithms that
// size their buffers to a field all agree.
#pragma once

#include <cstdint>

namespace korvex {

// The bytes an item reads a field's hex (or text) into: the largest input any
// item takes from one field.
inline constexpr std::int32_t kFieldCapacity = 20000;
// The smaller buffer of the byte tools and of the CRC items "crc32", "crc16",
// "crc8" and the CRC workbench.
inline constexpr std::int32_t kSmallFieldCapacity = 15000;

}  // namespace korvex
