// The non-CRC checksums of serial protocols and file formats, one
// parametrised model for the additive ones and fixed functions for the rest:
// - byte or word sums modulo 2^8, 2^16 or 2^32, from an initial value, the
//   result as it is, negated (two's complement) or inverted (one's
//   complement); a word sum reads 16- or 32-bit words in either byte order
//   and pads a short last word with zero bytes;
// - XOR of the bytes (BCC), from an initial value, optionally inverted;
// - the Internet checksum (RFC 1071): the one's complement of the one's
//   complement sum of big-endian 16-bit words;
// - Fletcher-16 over bytes and Fletcher-32 over 16-bit words (RFC 1146's
//   definitions, sums modulo 255 and 65535), Adler-32 (RFC 1950, modulo
//   65521, the low sum starting at 1);
// - LRC as Modbus ASCII sends it: the two's complement of the 8-bit sum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::checksum {

enum class Kind {
    Sum,       // additive: unit, width, init, final
    Xor,       // XOR of bytes: init, final (None or Ones)
    Internet,  // RFC 1071
    Fletcher16,
    Fletcher32,  // over 16-bit words in `order`
    Adler32,
};

enum class Final { None, Twos, Ones };
enum class Order { Big, Little };

struct Model {
    Kind kind = Kind::Sum;
    int unitBytes = 1;         // 1, 2 or 4 (Sum); 2 (Fletcher32)
    Order order = Order::Big;  // of the words read (Sum with unitBytes > 1, Fletcher32)
    int width = 8;             // bits of the result: 8, 16 or 32
    std::uint32_t init = 0;
    Final final = Final::None;

    friend bool operator==(const Model&, const Model&) = default;
};

// The value over `n` bytes.
std::uint32_t compute(const Model& m, const std::uint8_t* data, std::size_t n);
inline std::uint32_t compute(const Model& m, std::span<const std::uint8_t> data)
{
    return compute(m, data.data(), data.size());
}

// RFC 1071's sum of big-endian 16-bit words before its carries are folded
// (for the steps the checksum item lists).
std::uint64_t internetWordSum(const std::uint8_t* data, std::size_t n);

// A named checksum: the lines "校验和" shows, and the names frames and the
// search know them by ("SUM-16/TWOS", "WORDSUM-16/LE", "FLETCHER-32/BE" ...).
struct Named {
    std::string_view name;
    Model model;
};

// In the order the checksum item lists them.
std::span<const Named> namedChecksums();

// By name, ASCII case-insensitive, surrounding blanks ignored ("LRC", "BCC"
// and "IP" are accepted for LRC, XOR and INTERNET); nullptr when none.
const Named* findChecksum(std::string_view name);

// A short description of a model: "16-bit sum of 32-bit big-endian words,
// init 0x0000, two's complement".
std::string describe(const Model& m);

// A C99 function computing the model, lines ended by `eol`.
std::string cFunction(std::string_view functionName, const Model& m, std::string_view eol = "\n");

// ---- the search ---------------------------------------------------------------

// A sample: a message and the checksum bytes as sent.
struct Sample {
    std::vector<std::uint8_t> message;
    std::vector<std::uint8_t> check;  // 1, 2 or 4 bytes for a checksum to fit
};

struct Match {
    Model model;
    Order wireOrder = Order::Big;  // of the check bytes (Big for one byte)
    const Named* named = nullptr;  // the named checksum equal to it, if any
};

// Every model of the family that gives every sample's check: sums of every
// unit, order and width the check's size allows, XOR, with the initial value
// solved from the first sample and checked on the others; the fixed
// checksums of that width. Both wire orders are tried for checks of more
// than one byte. Empty when the samples' checks differ in size or are not
// 1, 2 or 4 bytes.
std::vector<Match> search(std::span<const Sample> samples);

}  // namespace korvex::checksum
