// The byte layout a fuzz input is read as: which item to run, whether to
// choose it first as the Item list would, and the texts of all nine fields.
//
//   byte 0      item index over the whole catalogue (modulo the number of
//               items)
//   byte 1      flags: bit 0 = apply the item's guidance first, bit 1 =
//               press "StartCalc" a second time (an item may leave state
//               or field outputs that its next run takes up)
//   per field   mode byte, 16-bit little-endian length, that many bytes;
//               mode 3 adds a 16-bit repeat count
//
// Modes: 0 raw UTF-16LE code units (lone surrogates and zeros included),
// 1 bytes mapped through an alphabet of hex digits, separators and awkward
// characters, 2 UTF-8 text, 3 like 1 but repeated (long texts from short
// inputs). Missing bytes leave the remaining fields empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "workbench/workbench.h"

namespace korvex::fuzz {

inline constexpr std::size_t kMaxFieldUnits = 100000;

inline constexpr char16_t kAlphabet[] = {
    u'0',      u'1',      u'2',      u'3',      u'4',  u'5',  u'6',  u'7',      u'8',      u'9',      u'a',
    u'b',      u'c',      u'd',      u'e',      u'f',  u'A',  u'B',  u'C',      u'D',      u'E',      u'F',
    u'0',      u'1',      u'2',      u'3',      u'4',  u'5',  u'6',  u'7',      u'8',      u'9',      u' ',
    u'\r',     u'\n',     u'\t',     u',',      u'x',  u'X',  u'\\', u'-',      u'+',      u'=',      u'/',
    u'g',      u'z',      u'0',      u'-',      u'云', u'開', u'€',  u'\u3000', u'\uFF10', u'\uFF41', u'\0',
    u'\xD800', u'\xDC00', u'\xFFFD', u'\u00e9', u'-',  u'_',  u'M',  u'I',      u'Q'};
inline constexpr std::size_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0];

struct FuzzCase {
    std::size_t item = 0;
    bool guidanceFirst = false;
    bool runTwice = false;
    std::u16string fields[kFieldCount];
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ >= end_; }
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    std::uint16_t u16()
    {
        std::uint16_t lo = byte();
        return static_cast<std::uint16_t>(lo | byte() << 8);
    }
    std::string_view take(std::size_t n)
    {
        n = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - p_));
        std::string_view s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

inline FuzzCase decode(const std::uint8_t* data, std::size_t size, std::size_t itemCount)
{
    FuzzCase c;
    Reader r(data, size);
    c.item = r.byte() % itemCount;
    const std::uint8_t flags = r.byte();
    c.guidanceFirst = (flags & 1) != 0;
    c.runTwice = (flags & 2) != 0;
    for (std::u16string& field : c.fields) {
        if (r.empty())
            break;
        const std::uint8_t mode = r.byte() & 3;
        const std::string_view bytes = r.take(r.u16());
        switch (mode) {
        case 0:
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                field.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8));
            break;
        case 2:
            field = platform::utf8ToUtf16(bytes);
            break;
        default: {
            std::u16string piece;
            for (char b : bytes)
                piece.push_back(kAlphabet[static_cast<std::uint8_t>(b) % kAlphabetSize]);
            std::size_t repeat = mode == 3 ? r.u16() : 1;
            while (repeat-- > 0 && !piece.empty() && field.size() + piece.size() <= kMaxFieldUnits)
                field += piece;
            break;
        }
        }
        if (field.size() > kMaxFieldUnits)
            field.resize(kMaxFieldUnits);
    }
    return c;
}

// The inverse for seeds: fields as UTF-8 text (mode 2).
inline std::string encode(std::size_t item, bool guidanceFirst, const std::u16string (&fields)[kFieldCount])
{
    std::string out;
    out.push_back(static_cast<char>(item));
    out.push_back(guidanceFirst ? 1 : 0);
    for (const std::u16string& f : fields) {
        std::string utf8 = platform::utf16ToUtf8(f);
        if (utf8.size() > 0xffff)
            utf8.resize(0xffff);
        out.push_back(2);
        out.push_back(static_cast<char>(utf8.size() & 0xff));
        out.push_back(static_cast<char>(utf8.size() >> 8));
        out += utf8;
    }
    return out;
}

}  // namespace korvex::fuzz
