// byte-swap and bit-fields.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "algo/numbers/bit_fields.h"
#include "items/numbers/numbers_fields.h"
#include "items/numbers/numbers_items.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"

namespace korvex {

Outcome calcByteSwap(Workbench& wb)
{
    FieldReader r(wb);
    std::vector<std::uint8_t> data;
    std::optional<std::size_t> mode;
    if (!r.hex(Field::InputA, fields::kSwapData, data) || !(mode = r.choice(Field::InputB, fields::kSwapWord)))
        return r.refusal();
    // The three tables share the index of the choice in kSwapWord and must stay in step with it. A
    // word of 0 stands for the whole input.
    static constexpr std::size_t kWord[] = {2, 4, 8, 4, 0};
    static constexpr const char16_t* kHeader[] = {
        u"each 16-bit word swapped:\r\n", u"each 32-bit word reversed:\r\n", u"each 64-bit word reversed:\r\n",
        u"16-bit halves of each 32-bit word swapped (cdab):\r\n", u"all bytes reversed:\r\n"};
    static constexpr const char* kName[] = {"16", "32", "64", "cdab", "all"};
    const std::size_t word = kWord[*mode] == 0 ? data.size() : kWord[*mode];
    // A partial last word is refused, so the loop below can touch a full word at each step without
    // running past the data.
    if (data.size() % word != 0)
        return r.refuse(Field::InputA, fields::kSwapData,
                        formatAscii("a multiple of %zu bytes for %s", word, kName[*mode]),
                        formatAscii("%zu", data.size()));
    for (std::size_t i = 0; i < data.size(); i += word) {
        std::uint8_t* w = data.data() + i;
        // Moves the 16-bit halves and keeps the byte order within each: 11 22 33 44 becomes 33 44
        // 11 22, where the 32-bit reversal gives 44 33 22 11.
        if (*mode == 3) {
            std::swap(w[0], w[2]);
            std::swap(w[1], w[3]);
        } else {
            // Swaps from both ends inwards and leaves a middle byte in place, so an odd length
            // works with "all": 01 02 03 becomes 03 02 01.
            for (std::size_t a = 0, b = word - 1; a < b; ++a, --b)
                std::swap(w[a], w[b]);
        }
    }
    wb.clearResult();
    wb.appendResult(resultSection(kHeader[*mode], data.data(), data.size()));
    return Outcome::Ok;
}

namespace {

std::u16string ascii(std::string_view s)
{
    return {s.begin(), s.end()};
}

// Each UTF-16 unit outside ASCII becomes one '?', so the length is kept and no such character can
// turn into a valid one through a cut-off high byte.
std::string narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Writes the highest bit first: 5 in 4 bits gives 0101. The loop tests i before lowering it, so
// the unsigned counter ends properly after bit 0.
std::string binary(std::uint64_t v, unsigned bits)
{
    std::string s;
    for (unsigned i = bits; i-- > 0;)
        s += ((v >> i) & 1U) != 0 ? '1' : '0';
    return s;
}

// Text already at or over the width is returned whole, never cut.
std::string padded(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

// The width is in bits and is rounded up to whole hex digits: 5 bits give 2 digits, 64 give 16,
// which fits the buffer with its ending zero.
std::string hexValue(std::uint64_t v, unsigned width)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*" PRIx64, static_cast<int>((width + 3) / 4), v);
    return buf;
}

}  // namespace

// Applies the values given in the field list to the register first, then prints the table and the
// bit picture from the result, so both show the composed register.
Outcome calcBitFields(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::uint64_t> value, width;
    std::optional<std::u16string> list;
    if (!(value = r.number(Field::InputA, fields::kRegisterValue)) ||
        !(list = r.text(Field::InputB, fields::kBitFieldList)) ||
        !(width = r.number(Field::InputC, fields::kRegisterWidth)))
        return r.refusal();
    const auto bits = static_cast<unsigned>(*width);
    // Shifting a 64-bit value by 64 is undefined, so the full width has its own case. For 8 bits
    // the result is 0x100 - 1 = 0xff.
    const std::uint64_t all = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1U;
    if (*value > all)
        return r.refuse(Field::InputA, fields::kRegisterValue,
                        ascii("0 to 0x" + hexValue(all, bits) + " for " + std::to_string(bits) + " bits"),
                        quotedTyped(wb.field(Field::InputA)));
    numbers::BitFieldFault fault;
    const std::optional<std::vector<numbers::BitField>> parsed = numbers::parseBitFields(narrow(*list), bits, fault);
    if (!parsed)
        return r.refuse(Field::InputB, fields::kBitFieldList, ascii(fault.takes),
                        fault.entry.empty() ? std::u16string(u"nothing") : quotedTyped(ascii(fault.entry)));
    std::uint64_t reg = *value;
    std::string composed;
    for (const numbers::BitField& f : *parsed)
        if (f.value) {
            // Clears the field's bits, then puts the new value there. With reg 0xff, low 4, mask
            // 0xf and value 3: 0xff becomes 0x0f, then 0x3f. The value must fit the mask, as the
            // OR does not trim it.
            reg = (reg & ~(f.mask() << f.low)) | (*f.value << f.low);
            composed += " " + f.name + "=0x" + hexValue(*f.value, f.width());
        }
    std::string out = std::string(composed.empty() ? "register" : "composed") + " 0x" + hexValue(reg, bits) + " = " +
                      std::to_string(reg) + ", " + std::to_string(bits) + " bits";
    if (!composed.empty())
        out += ", from 0x" + hexValue(*value, bits) + " with" + composed;
    out += "\r\n";
    // Starts at the length of "value", the longest fixed label in the picture, so the rows line up
    // even when the field names are shorter.
    std::size_t nameWidth = 5;
    for (const numbers::BitField& f : *parsed)
        nameWidth = f.name.size() > nameWidth ? f.name.size() : nameWidth;
    nameWidth += 2;
    std::size_t hexWidth = 0, decimalWidth = 0;
    // A first pass finds the widest hex and decimal texts, so that the second can align its
    // columns. The hex width counts the "0x" and a gap of two blanks.
    for (const numbers::BitField& f : *parsed) {
        const std::uint64_t v = (reg >> f.low) & f.mask();
        hexWidth = std::max(hexWidth, 2 + hexValue(v, f.width()).size() + 2);
        decimalWidth = std::max(decimalWidth, std::to_string(v).size() + 2);
    }
    for (const numbers::BitField& f : *parsed) {
        const std::uint64_t v = (reg >> f.low) & f.mask();
        // The longest range, such as "bits 63-32", has 10 characters, so the column of 11 below
        // leaves a blank after it.
        const std::string range = f.high == f.low ? "bit " + std::to_string(f.low)
                                                  : "bits " + std::to_string(f.high) + "-" + std::to_string(f.low);
        out += padded(f.name, nameWidth) + padded(range, 11) + padded("0x" + hexValue(v, f.width()), hexWidth) +
               padded(std::to_string(v), decimalWidth) + "0b" + binary(v, f.width()) + "\r\n";
    }
    // The picture: the bit numbers (tens over units), the value, then each
    // field's bits in their places.
    std::string tens, units, row;
    // Runs from the top bit down, so the columns read like the binary value. Bit 31 shows 3 over
    // 1; up to 10 bits the numbers have one digit and the tens row is not printed.
    for (unsigned b = bits; b-- > 0;) {
        tens += bits > 10 ? static_cast<char>('0' + b / 10) : ' ';
        units += static_cast<char>('0' + b % 10);
        row += ((reg >> b) & 1U) != 0 ? '1' : '0';
    }
    if (bits > 10)
        out += padded("bit", nameWidth) + tens + "\r\n" + std::string(nameWidth, ' ') + units + "\r\n";
    else
        out += padded("bit", nameWidth) + units + "\r\n";
    out += padded("value", nameWidth) + row + "\r\n";
    for (const numbers::BitField& f : *parsed) {
        std::string line(bits, '.');
        // Column 0 is the highest bit: in an 8-bit register bit 7 goes to index 0 and bit 0 to
        // index 7. This needs f.high below bits.
        for (unsigned b = f.low; b <= f.high; ++b)
            line[bits - 1 - b] = ((reg >> b) & 1U) != 0 ? '1' : '0';
        out += padded(f.name, nameWidth) + line + "\r\n";
    }
    // The old result is cleared only here, after the refusals above have had their chance to
    // return.
    wb.clearResult();
    wb.appendResult(std::string_view(out));
    return Outcome::Ok;
}

}  // namespace korvex
