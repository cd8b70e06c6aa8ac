// The ESP-IDF app image: a 24-byte header (magic 0xE9, flash mode, size and
// frequency, entry, chip and revisions), up to 16 segments (load address,
// length, data), the XOR checksum of the data bytes (seeded 0xEF) at the
// last byte of a 16-byte line, an optional SHA-256 of everything before it,
// the application description (magic 0xABCD5432) at file offset 0x20, and
// optionally a 4 KiB signature sector whose blocks carry a CRC-32 and the
// digest of the signed content. The checker bounds every length by the
// file, recomputes the checksum, the SHA-256, each block's CRC-32 and
// digest; it does not check signatures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "algo/image/container_check.h"

namespace korvex::image {

inline constexpr std::uint8_t kEspImageMagic = 0xE9;

// Magic 0xE9 and a flash mode and size code that exist: only then is a file
// taken for an app image (0xE9 alone starts many raw binaries).
bool looksLikeEspImage(const std::uint8_t* head, std::size_t n);

// "ESP32-C3" for chip ID 5; nullptr for an ID not known.
const char* espChipName(std::uint16_t id);

ContainerCheck checkEspImage(std::span<const std::uint8_t> file);

}  // namespace korvex::image
