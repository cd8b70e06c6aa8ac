// The MCUboot image: a header (magic 0x96F3B83D), the body, a protected TLV
// area (info 0x6908, hashed with the image) and an unprotected one (0x6907:
// the image hash, the key hash, signatures, an encrypted key). The checker
// walks both areas with every offset and length bounded by the file, names
// each TLV and checks its size, and recomputes the SHA-256/384/512 TLV over
// the bytes the bootloader hashes: the header region, the body and the
// protected area. Signatures are not checked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "algo/image/container_check.h"

namespace korvex::image {

inline constexpr std::uint32_t kMcubootMagic = 0x96F3B83Du;
inline constexpr std::uint32_t kMcubootMagicV1 = 0x96F3B83Cu;

// The first bytes carry the current or the old (v1) header magic.
bool looksLikeMcuboot(const std::uint8_t* head, std::size_t n);

// The TLV name ("SHA256", "SEC_CNT"); "vendor" for the vendor ranges
// (low byte 0xA0-0xFF), "unknown" for a type not assigned.
std::string mcubootTlvName(std::uint16_t type);

ContainerCheck checkMcuboot(std::span<const std::uint8_t> file);

}  // namespace korvex::image
