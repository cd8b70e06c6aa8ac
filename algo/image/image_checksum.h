// Checksums over an address range of an image, gaps filled: any CRC of the
// catalogue or with explicit parameters, byte sums and their two's
// complements, SHA-256 (FIPS 180-4) and SM3 (GB/T 32905-2016).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "algo/crc/crc_engine.h"
#include "algo/image/image.h"

namespace korvex::image {

struct ChecksumMethod {
    enum class Kind { Crc, Sum, SumNegated, Sha256, Sm3 } kind = Kind::Crc;
    crc::Model model;  // Crc
    int sumBits = 8;   // Sum, SumNegated: 8, 16 or 32
    std::string name;  // as shown: "CRC-32/ISO-HDLC", "sum16", "SHA-256" ...
};

// "CRC-32/ISO-HDLC" or any catalogue name or former name (case ignored);
// "width=32 poly=0x04c11db7 init=0xffffffff refin=true refout=true
// xorout=0xffffffff" (the catalogue's own notation, keys in any order,
// omitted ones 0/false); "sum8", "sum16", "sum32" (byte sums modulo 2^n),
// "sum8-neg" ... (their two's complements: data plus value sum to 0);
// "sha256", "sm3". nullopt with `why` set for anything else.
std::optional<ChecksumMethod> parseChecksumMethod(std::string_view text, std::string& why);

struct ChecksumValue {
    bool isNumber = true;  // CRCs and sums; false: a digest
    std::uint64_t number = 0;
    int bits = 0;  // width of the number
    std::vector<std::uint8_t> digest;
    // The bytes to store: numbers in the given order (ceil(bits/8) bytes),
    // digests as they are.
    std::vector<std::uint8_t> bytes(bool littleEndian) const;
    std::string text() const;  // "0x1A2B3C4D" or the digest as hex pairs
};

// How the bytes reach the checksum: as they lie, or each 32-bit
// little-endian word's four bytes last to first, as the CRC units of many
// microcontrollers read memory word by word (the range must then be a
// multiple of 4 bytes).
enum class Feed { Bytes, Words32LittleEndian };

// nullopt when a word feed meets a range that is not whole words, or when
// `progress` (bytes done, total) asks to stop; `why` says which.
std::optional<ChecksumValue> computeChecksum(const ChecksumMethod& method, const std::vector<Piece>& pieces, Feed feed,
                                             std::string& why,
                                             const std::function<bool(std::uint64_t, std::uint64_t)>& progress = {});

}  // namespace korvex::image
