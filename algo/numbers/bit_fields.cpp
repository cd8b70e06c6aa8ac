/*
 * Parses a register's field list in one pass, entry by entry. An entry is cut at separators, split
 * into name, optional value and bit range, then checked against the register width, the earlier
 * names and its own mask. The first failure ends the parse with nullopt, and the fault then holds
 * the entry and what was expected. The entry is recorded before the checks, so after success the
 * fault still carries the last one and means nothing.
 */
#include "algo/numbers/bit_fields.h"

namespace korvex::numbers {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// One or two digits, so at most 99 and no overflow; the check against the real width is left to
// the caller.
std::optional<unsigned> bitNumber(std::string_view s)
{
    if (s.empty() || s.size() > 2)
        return std::nullopt;
    unsigned v = 0;
    for (char c : s) {
        if (!isDigit(c))
            return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

// Decimal or 0x hex, at most 64 bits.
std::optional<std::uint64_t> valueNumber(std::string_view s)
{
    // A bare "0x" is too short to count as hex and then fails at the 'x' as a decimal.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex)
        s.remove_prefix(2);
    if (s.empty())
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        unsigned d = 0;
        if (isDigit(c))
            d = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        const unsigned base = hex ? 16 : 10;
        // Tests before multiplying, as v * base + d could wrap. With v = 1844674407370955161 a
        // next decimal digit 5 is accepted, giving 2^64 - 1, and 6 is refused.
        if (v > (~std::uint64_t{0} - d) / base)
            return std::nullopt;
        v = v * base + d;
    }
    return v;
}

}  // namespace

std::optional<std::vector<BitField>> parseBitFields(std::string_view text, unsigned width, BitFieldFault& fault)
{
    std::vector<BitField> fields;
    std::size_t i = 0;
    const std::string syntax = "name:high-low or name:bit, as EN:0 MODE:2-1, =value to compose";
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n' &&
               text[end] != ',')
            ++end;
        const std::string_view entry = text.substr(i, end - i);
        i = end;
        fault.entry = std::string(entry.substr(0, 40));
        // Tested ahead of the syntax, so an entry past the limit is refused whatever it says.
        if (fields.size() == kMaxBitFields) {
            fault.takes = "at most " + std::to_string(kMaxBitFields) + " fields";
            return std::nullopt;
        }
        const std::size_t colon = entry.find(':');
        BitField f;
        // From here ok gathers the syntax checks, and once it is false the later steps are
        // skipped, so they share one failure exit. The colon's index is the name's length.
        bool ok = colon != std::string_view::npos && colon > 0 && colon <= 32 && isNameStart(entry[0]);
        if (ok) {
            f.name = std::string(entry.substr(0, colon));
            for (char n : f.name)
                ok = ok && (isNameStart(n) || isDigit(n));
        }
        std::string_view bits = ok ? entry.substr(colon + 1) : std::string_view();
        // The value is cut off before the range is read, so bits ends up holding just "high-low"
        // or "bit".
        const std::size_t eq = bits.find('=');
        if (ok && eq != std::string_view::npos) {
            f.value = valueNumber(bits.substr(eq + 1));
            ok = f.value.has_value();
            bits = bits.substr(0, eq);
        }
        if (ok) {
            const std::size_t dash = bits.find('-');
            const std::optional<unsigned> a = bitNumber(bits.substr(0, dash));
            // Without a dash both ends are the same bit. A second dash, as in "3-2-1", leaves
            // "2-1" for bitNumber, which refuses it.
            const std::optional<unsigned> b = dash == std::string_view::npos ? a : bitNumber(bits.substr(dash + 1));
            ok = a && b;
            if (ok) {
                // The ends may come in either order: "4-7" and "7-4" both give high 7, low 4,
                // which width() needs for its subtraction.
                f.high = *a > *b ? *a : *b;
                f.low = *a > *b ? *b : *a;
            }
        }
        if (!ok) {
            fault.takes = syntax;
            return std::nullopt;
        }
        // Must come before mask() is used: in a register of up to 64 bits it keeps the shift there
        // within range.
        if (f.high >= width) {
            fault.takes =
                "bits 0 to " + std::to_string(width - 1) + " (the register has " + std::to_string(width) + " bits)";
            return std::nullopt;
        }
        for (const BitField& other : fields)
            if (other.name == f.name) {
                fault.takes = "each name once";
                return std::nullopt;
            }
        // The value is relative to the field, not to the register: MODE:2-1 has mask 3, so =3 fits
        // and =4 is refused.
        if (f.value && *f.value > f.mask()) {
            fault.takes =
                "a value within the field's " + std::to_string(f.width()) + (f.width() == 1 ? " bit" : " bits");
            return std::nullopt;
        }
        fields.push_back(std::move(f));
    }
    // An empty text or one of separators alone; there is no entry to show, so any left in the
    // fault is cleared.
    if (fields.empty()) {
        fault.takes = syntax;
        fault.entry.clear();
        return std::nullopt;
    }
    return fields;
}

}  // namespace korvex::numbers
