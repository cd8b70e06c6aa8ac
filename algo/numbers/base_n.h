// Base-N texts of bytes: Base32 and its extended hex alphabet (RFC 4648),
// Base58 in the Bitcoin alphabet and Base58Check (its payload followed by
// the first 4 bytes of SHA-256(SHA-256(payload))), Ascii85 (btoa's, with
// 'z' for four zero bytes), Z85 (ZeroMQ RFC 32) and Base16.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::numbers {

enum class BaseEncoding { Base32, Base32Hex, Base58, Base58Check, Ascii85, Z85, Base16 };

// Base58 works on the whole number at once (quadratic): its inputs are
// bounded.
inline constexpr std::size_t kBase58MaxBytes = 1024;
inline constexpr std::size_t kBase58MaxChars = 1400;

// Z85 encodes whole 4-byte groups only (checked by the caller).
std::string encodeBase(BaseEncoding e, const std::vector<std::uint8_t>& data);

// Why a text was refused: what a text of the encoding takes and what was
// found; `position` (from 1) names the character when one is at fault.
struct BaseFault {
    std::string takes;
    std::string got;
};
// Blanks (space, tab, CR, LF) between characters are ignored; Ascii85 may
// be wrapped in <~ ~>; Base32 and Base16 take lower-case letters too.
std::optional<std::vector<std::uint8_t>> decodeBase(BaseEncoding e, std::string_view text, BaseFault& fault);

// The first 4 bytes of SHA-256(SHA-256(data)).
std::vector<std::uint8_t> base58Checksum(const std::uint8_t* data, std::size_t n);

}  // namespace korvex::numbers
