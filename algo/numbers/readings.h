// What a few bytes mean as integers in a byte order, as times, as packed
// BCD and as LEB128 numbers: the readings value-inspect lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvex::numbers {

// The order of the bytes on the wire, named by the letters of the value's
// bytes from the most significant ('a') as they arrive: big-endian "abcd",
// little-endian "dcba", the 16-bit words swapped "cdab" and the bytes of
// each 16-bit word swapped "badc" (the two register orders of a 32-bit
// Modbus value; "ghefcdab" and "badcfehg" for 64 bits).
enum class ByteOrder { Big, Little, WordSwapped, ByteSwapped };
std::string orderLetters(ByteOrder order, std::size_t n);  // "cdab"
// The value of n (1 to 8) bytes arriving in that order.
std::uint64_t readOrdered(const std::uint8_t* bytes, std::size_t n, ByteOrder order);
// The n bytes of a value in that order: the inverse of readOrdered.
void writeOrdered(std::uint64_t value, std::uint8_t* bytes, std::size_t n, ByteOrder order);

// A civil date and time in UTC (proleptic Gregorian), from seconds since
// 1970-01-01 00:00:00: "2038-01-19 03:14:07". Years outside 1 to 9999 are
// not shown as dates: nullopt.
std::optional<std::string> utcText(std::int64_t seconds);
// A Windows FILETIME (100 ns units since 1601-01-01 UTC): "... .1234567".
std::optional<std::string> fileTimeText(std::uint64_t ticks);
// A FAT (DOS) time word and date word: "2024-05-17 13:45:30"; nullopt for
// a month, day, hour, minute or second out of range.
std::optional<std::string> dosTimeText(std::uint16_t time, std::uint16_t date);

// Packed BCD, two digits a byte, the high nibble first; nullopt when a
// nibble is above 9 (`bad` is then that nibble's index, from 0).
std::optional<std::string> packedBcd(const std::uint8_t* bytes, std::size_t n, std::size_t& bad);

// LEB128 (DWARF 5, section 7.6): the value and the bytes it took.
struct Leb128 {
    enum class Status { Ok, Unterminated, TooWide };
    Status status = Status::Ok;
    std::uint64_t value = 0;  // the signed value's two's complement for sleb
    std::size_t length = 0;
};
Leb128 readUleb128(const std::uint8_t* bytes, std::size_t n);
Leb128 readSleb128(const std::uint8_t* bytes, std::size_t n);

}  // namespace korvex::numbers
