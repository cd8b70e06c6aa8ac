// value-inspect and value-encode: bytes read as every number they can be,
// and a number written as the bytes of a type. Floats are exact: their
// decimal values come from integer arithmetic (algo/numbers/ieee.h).
#include <cinttypes>
#include <optional>
#include <string>
#include <vector>

#include "algo/numbers/fixed.h"
#include "algo/numbers/ieee.h"
#include "algo/numbers/readings.h"
#include "items/numbers/numbers_fields.h"
#include "items/numbers/numbers_items.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

using numbers::ByteOrder;
using numbers::FloatClass;
using numbers::FloatFormat;

std::u16string ascii(std::string_view s)
{
    return {s.begin(), s.end()};
}

std::string narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string padded(std::string label)
{
    if (label.size() < 14)
        label.append(14 - label.size(), ' ');
    return label;
}

// "be", "le", "cdab", "ghefcdab": how a reading's label names its order.
std::string orderName(ByteOrder order, std::size_t n)
{
    if (order == ByteOrder::Big)
        return "be";
    if (order == ByteOrder::Little)
        return "le";
    return numbers::orderLetters(order, n);
}

std::vector<ByteOrder> ordersFor(std::size_t n)
{
    if (n == 1)
        return {ByteOrder::Big};
    if (n == 2)
        return {ByteOrder::Big, ByteOrder::Little};
    return {ByteOrder::Big, ByteOrder::Little, ByteOrder::WordSwapped, ByteOrder::ByteSwapped};
}

std::string binary(std::uint64_t v, int bits)
{
    std::string s;
    for (int i = bits - 1; i >= 0; --i)
        s += ((v >> i) & 1U) != 0 ? '1' : '0';
    return s;
}

std::string hexBits(std::uint64_t v, std::size_t bytes)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*" PRIx64, static_cast<int>(2 * bytes), v);
    return buf;
}

// "3.1415927 = 0x1.921fb6p+1 (normal)", "nan (quiet NaN, payload 0x1)".
std::string floatReading(const FloatFormat& f, std::uint64_t bits)
{
    const numbers::FloatParts p = numbers::decompose(f, bits);
    std::string s = numbers::shortestText(f, bits);
    // f16 and bf16 hold so few digits that their own shortest text is far
    // from the value (f16 7bff is 65504, its shortest text 65500): they are
    // shown as the same value in f32, which holds every one of them
    // exactly.
    if (f.bytes == 2 && (p.cls == FloatClass::Normal || p.cls == FloatClass::Subnormal)) {
        if (const auto d = numbers::parseDecimal(numbers::plainText(numbers::exactValue(f, bits))))
            s = numbers::shortestText(numbers::kSingle, numbers::roundToFormat(numbers::kSingle, *d).bits);
    }
    if (p.cls == FloatClass::QuietNan || p.cls == FloatClass::SignallingNan) {
        char payload[32];
        std::snprintf(payload, sizeof payload, ", payload 0x%" PRIx64 ")", p.payload);
        return (p.negative ? "-" : "") + s + " (" + std::string(numbers::className(p.cls)) + payload;
    }
    if (p.cls != FloatClass::Infinity)
        s += " = " + numbers::hexFloatText(f, bits);
    return s + " (" + std::string(numbers::className(p.cls)) + ")";
}

// The IEEE 754 steps of one value: sign, exponent, significand, the exact
// decimal value.
std::string floatSteps(const FloatFormat& f, std::uint64_t bits, const std::string& title)
{
    const numbers::FloatParts p = numbers::decompose(f, bits);
    std::string s = title + " " + hexBits(bits, f.bytes) + ":\r\n";
    s += std::string("  sign ") + (p.negative ? "1 (-)" : "0 (+)") + "\r\n";
    const std::string expBits = binary(p.biasedExponent, f.expBits);
    const std::string fracBits = binary(p.fraction, f.fracBits);
    char line[160];
    switch (p.cls) {
    case FloatClass::Normal:
        std::snprintf(line, sizeof line, "  exponent %s = %u, unbiased %u - %d = %d\r\n", expBits.c_str(),
                      p.biasedExponent, p.biasedExponent, f.bias(), static_cast<int>(p.biasedExponent) - f.bias());
        s += line;
        s += "  significand 1." + fracBits + " (the leading 1 implicit)\r\n";
        std::snprintf(line, sizeof line, " x 2^%d\r\n", static_cast<int>(p.biasedExponent) - f.bias());
        s += std::string("  value ") + (p.negative ? "-" : "+") + "1." + fracBits + "b" + line;
        break;
    case FloatClass::Subnormal:
    case FloatClass::Zero:
        std::snprintf(line, sizeof line, "  exponent %s = 0, %s: 2^(1 - %d) = 2^%d\r\n", expBits.c_str(),
                      p.cls == FloatClass::Zero ? "zero" : "subnormal", f.bias(), 1 - f.bias());
        s += line;
        s += "  significand 0." + fracBits + " (no implicit 1)\r\n";
        std::snprintf(line, sizeof line, " x 2^%d\r\n", 1 - f.bias());
        s += std::string("  value ") + (p.negative ? "-" : "+") + "0." + fracBits + "b" + line;
        break;
    default:
        s += "  exponent " + expBits + " (all ones), fraction " + fracBits + ": " +
             std::string(numbers::className(p.cls)) + "\r\n";
        return s;
    }
    s += "  exact " + numbers::plainText(numbers::exactValue(f, bits)) + "\r\n";
    return s;
}

std::string intReading(std::uint64_t v, std::size_t n, bool isSigned)
{
    char buf[64];
    if (!isSigned) {
        std::snprintf(buf, sizeof buf, "%" PRIu64 " (0x%0*" PRIx64 ")", v, static_cast<int>(2 * n), v);
        return buf;
    }
    const unsigned shift = static_cast<unsigned>(64 - 8 * n);
    const auto s = static_cast<std::int64_t>(v << shift) >> shift;
    std::snprintf(buf, sizeof buf, "%" PRId64, s);
    return buf;
}

std::string timeReading(const std::optional<std::string>& text, const char* suffix)
{
    return text ? *text + suffix : std::string("(no date in the years 1 to 9999)");
}

Outcome runInspect(Workbench& wb)
{
    FieldReader r(wb);
    std::vector<std::uint8_t> data;
    std::optional<std::uint64_t> offset;
    std::optional<std::size_t> trace;
    if (!r.hex(Field::InputA, fields::kHexData, data) || !(offset = r.number(Field::InputB, fields::kInspectOffset)) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)))
        return r.refusal();
    if (*offset >= data.size())
        return r.refuse(Field::InputB, fields::kInspectOffset, ascii("0 to " + std::to_string(data.size() - 1)),
                        ascii(std::to_string(*offset)));
    const std::uint8_t* at = data.data() + *offset;
    const std::size_t rest = data.size() - *offset;
    const std::size_t n = rest < 8 ? rest : 8;

    std::string out = "bytes at offset " + std::to_string(*offset) + ": ";
    for (std::size_t i = 0; i < n; ++i)
        out += hexBits(at[i], 1) + (i + 1 < n ? " " : "");
    out += "\r\n";
    std::string steps;
    auto line = [&out](const std::string& label, const std::string& value) { out += padded(label) + value + "\r\n"; };
    for (std::size_t w : {1U, 2U, 4U, 8U}) {
        if (w > n)
            break;
        const std::string bits = std::to_string(8 * w);
        for (bool isSigned : {false, true})
            for (ByteOrder o : ordersFor(w)) {
                // Built by appending: GCC 12 at -O3 reports a false
                // -Wrestrict inside "literal" + std::string.
                std::string label(isSigned ? "i" : "u");
                label += bits;
                if (w > 1) {
                    label += ' ';
                    label += orderName(o, w);
                }
                line(label, intReading(numbers::readOrdered(at, w, o), w, isSigned));
            }
    }
    auto floats = [&](const FloatFormat& f) {
        if (f.bytes > n)
            return;
        for (ByteOrder o : ordersFor(f.bytes)) {
            const std::uint64_t v = numbers::readOrdered(at, f.bytes, o);
            const std::string label = std::string(f.name) + " " + orderName(o, f.bytes);
            line(label, floatReading(f, v));
            if (*trace == 1)
                steps += floatSteps(f, v, label);
        }
    };
    floats(numbers::kHalf);
    floats(numbers::kBfloat16);
    floats(numbers::kSingle);
    floats(numbers::kDouble);
    for (ByteOrder o : {ByteOrder::Little, ByteOrder::Big}) {
        if (n < 4)
            break;
        const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(numbers::readOrdered(at, 4, o)));
        line("unix32 " + orderName(o, 4), std::to_string(v) + " = " + timeReading(numbers::utcText(v), " UTC"));
    }
    for (ByteOrder o : {ByteOrder::Little, ByteOrder::Big}) {
        if (n < 8)
            break;
        const auto v = static_cast<std::int64_t>(numbers::readOrdered(at, 8, o));
        line("unix64 " + orderName(o, 8), std::to_string(v) + " = " + timeReading(numbers::utcText(v), " UTC"));
    }
    if (n >= 8)
        line("filetime le", timeReading(numbers::fileTimeText(numbers::readOrdered(at, 8, ByteOrder::Little)), " UTC"));
    if (n >= 4) {
        const auto time = static_cast<std::uint16_t>(numbers::readOrdered(at, 2, ByteOrder::Little));
        const auto date = static_cast<std::uint16_t>(numbers::readOrdered(at + 2, 2, ByteOrder::Little));
        const std::optional<std::string> dos = numbers::dosTimeText(time, date);
        line("dos le", dos ? *dos : std::string("(no valid date and time)"));
    }
    std::size_t bad = 0;
    const std::optional<std::string> bcd = numbers::packedBcd(at, n, bad);
    line("bcd", bcd ? *bcd : "(not BCD: digit " + std::to_string(bad + 1) + " is above 9)");
    std::string bitString;
    for (std::size_t i = 0; i < n; ++i)
        bitString += binary(at[i], 8) + (i + 1 < n ? " " : "");
    line("bits", bitString);
    for (bool isSigned : {false, true}) {
        const numbers::Leb128 leb = isSigned ? numbers::readSleb128(at, rest) : numbers::readUleb128(at, rest);
        std::string value;
        if (leb.status == numbers::Leb128::Status::Unterminated)
            value = "(unterminated: every byte has its top bit set)";
        else if (leb.status == numbers::Leb128::Status::TooWide)
            value = "(beyond 64 bits)";
        else
            value = (isSigned ? std::to_string(static_cast<std::int64_t>(leb.value)) : std::to_string(leb.value)) +
                    " (" + std::to_string(leb.length) + (leb.length == 1 ? " byte)" : " bytes)");
        line(isSigned ? "sleb128" : "uleb128", value);
    }
    wb.clearResult();
    wb.appendResult(std::string_view(out));
    if (*trace == 1 && !steps.empty())
        wb.appendResult(std::string_view("ieee 754 steps:\r\n" + steps));
    return Outcome::Ok;
}

// ---- value-encode -----------------------------------------------------------

std::string bytesText(std::uint64_t v, std::size_t n, ByteOrder order)
{
    std::uint8_t b[8];
    numbers::writeOrdered(v, b, n, order);
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += hexBits(b[i], 1) + (i + 1 < n ? " " : "");
    return s;
}

Outcome runEncode(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::u16string> typed, typeText;
    std::optional<std::size_t> order, saturate, trace, rounding;
    if (!(typed = r.text(Field::InputA, fields::kNumberText)) ||
        !(typeText = r.text(Field::InputB, fields::kNumberType)) ||
        !(order = r.choice(Field::InputC, fields::kByteOrder)) ||
        !(saturate = r.choice(Field::InputD, fields::kOverflow)) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)) ||
        !(rounding = r.choice(Field::InputF, fields::kFixedRounding)))
        return r.refusal();
    const std::optional<numbers::NumberType> type = numbers::parseNumberType(narrow(trimBlanks(*typeText)));
    if (!type)
        return r.refuse(Field::InputB, fields::kNumberType,
                        u"u8 to u64, i8 to i64, f16, bf16, f32, f64, qN, qM.N or uqM.N of 8, 16, 32 or 64 bits",
                        quotedTyped(*typeText));
    const std::optional<numbers::Decimal> d = numbers::parseDecimal(narrow(*typed));
    if (!d)
        return r.refuse(Field::InputA, fields::kNumberText,
                        u"decimal digits with at most one '.' and an e exponent within 1000, 0x hex, inf or nan; at "
                        u"most 1200 digits",
                        quotedTyped(*typed));
    static constexpr ByteOrder kOrders[] = {ByteOrder::Big, ByteOrder::Little, ByteOrder::WordSwapped,
                                            ByteOrder::ByteSwapped};
    const ByteOrder o = kOrders[*order];
    const std::size_t n = type->bytes();
    if (n < 4 && (o == ByteOrder::WordSwapped || o == ByteOrder::ByteSwapped))
        return r.refuse(Field::InputC, fields::kByteOrder, u"be or le for a type of 1 or 2 bytes",
                        quotedTyped(wb.field(Field::InputC)));
    const std::string title = type->name + (n > 1 ? " " + orderName(o, n) : "");
    std::string out;
    if (type->kind == numbers::NumberType::Kind::Float) {
        const FloatFormat& f = *type->format;
        const numbers::Rounded rounded = numbers::roundToFormat(f, *d);
        out = title + ": " + bytesText(rounded.bits, n, o) + "\r\n";
        out += "nearest " + floatReading(f, rounded.bits) + "\r\n";
        if (d->kind == numbers::Decimal::Kind::Finite) {
            if (rounded.overflow)
                out += "error: beyond the largest finite " + type->name + ", rounded to infinity\r\n";
            else if (!rounded.inexact)
                out += "error 0 (exact)\r\n";
            else
                out += "error " +
                       numbers::plainText(
                           numbers::difference(numbers::exactValue(f, rounded.bits), numbers::exactValue(*d))) +
                       " (nearest - typed)\r\n";
            if (!rounded.overflow)
                out += "exact " + numbers::plainText(numbers::exactValue(f, rounded.bits)) + "\r\n";
        }
        for (bool above : {false, true}) {
            const std::optional<std::uint64_t> next =
                above ? numbers::nextAbove(f, rounded.bits) : numbers::nextBelow(f, rounded.bits);
            if (!next)
                continue;
            const numbers::FloatParts np = numbers::decompose(f, *next);
            const std::string value = np.cls == FloatClass::Infinity
                                          ? numbers::shortestText(f, *next)
                                          : numbers::plainText(numbers::exactValue(f, *next));
            out += std::string(above ? "above " : "below ") + value + " (" + bytesText(*next, n, o) + ")\r\n";
        }
        if (*trace == 1)
            out += "ieee 754 steps:\r\n" + floatSteps(f, rounded.bits, type->name);
    } else {
        const bool fixed = type->kind == numbers::NumberType::Kind::Fixed;
        const std::string range = numbers::fixedMinText(*type) + " to " + numbers::fixedMaxText(*type);
        if (d->kind != numbers::Decimal::Kind::Finite)
            return r.refuse(Field::InputA, fields::kNumberText, ascii("a finite number for " + type->name),
                            quotedTyped(*typed));
        if (!fixed && !d->isInteger())
            return r.refuse(Field::InputA, fields::kNumberText, ascii("a whole number for " + type->name),
                            quotedTyped(*typed));
        const numbers::FixedResult fr = numbers::toFixed(
            *type, *d, *rounding == 2 ? numbers::Rounding::TowardZero : numbers::Rounding::NearestEven);
        if (fr.outOfRange != 0 && *saturate == 0)
            return r.refuse(Field::InputA, fields::kNumberText, ascii(range + " for " + type->name),
                            quotedTyped(*typed));
        out = title + ": " + bytesText(fr.bits, n, o) + "\r\n";
        if (fr.outOfRange != 0)
            out += "saturated: " + narrow(trimBlanks(*typed)) + (fr.outOfRange > 0 ? " is above " : " is below ") +
                   (fr.outOfRange > 0 ? numbers::fixedMaxText(*type) : numbers::fixedMinText(*type)) + ", the " +
                   (fr.outOfRange > 0 ? "largest " : "smallest ") + type->name + "\r\n";
        if (fixed) {
            const numbers::ExactDecimal value = numbers::fixedValue(*type, fr.bits);
            char raw[64];
            const numbers::NumberType whole{.isSigned = type->isSigned, .bits = type->bits, .name = ""};
            std::snprintf(raw, sizeof raw, " (%s / 2^%u)",
                          numbers::plainText(numbers::fixedValue(whole, fr.bits)).c_str(), type->fracBits);
            out += "nearest " + numbers::plainText(value) + raw + "\r\n";
            out += fr.inexact || fr.outOfRange != 0
                       ? "error " + numbers::plainText(numbers::difference(value, numbers::exactValue(*d))) +
                             " (nearest - typed)\r\n"
                       : std::string("error 0 (exact)\r\n");
        }
    }
    wb.clearResult();
    wb.appendResult(std::string_view(out));
    return Outcome::Ok;
}

}  // namespace

Outcome calcValueInspect(Workbench& wb)
{
    return runInspect(wb);
}

Outcome calcValueEncode(Workbench& wb)
{
    return runEncode(wb);
}

}  // namespace korvex
