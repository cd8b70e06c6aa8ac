// The byte-tool items: checks, pattern replacement, bit transforms,
// re-printing and letter case over the text of InputA.
#include <string>
#include <vector>

#include "algo/bytes/byte_tools.h"
#include "items/bytes/items.h"
#include "workbench/hex_readers.h"
#include "workbench/item_support.h"

namespace korvex {
namespace {

constexpr std::int32_t kEscapeDataCapacity = 10000;
constexpr std::int32_t kEscapePatternCapacity = 1000;
constexpr std::size_t kEscapeOutputCapacity = 10000;

using bytes::parseHex;
using bytes::replaceResult;

bool readData(Workbench& wb, std::vector<std::uint8_t>& data, std::int32_t capacity = kSmallFieldCapacity)
{
    return bytes::readData(wb, data, capacity);
}

// One line per byte, bit 7 first.
std::u16string bitTrace(std::u16string_view header, const std::vector<std::uint8_t>& data)
{
    // "%d %d %d %d %d %d %d %d\r\n" per byte, built directly: 15000 bytes
    // make 270000 code units, too many for a printf per line.
    std::u16string out(header);
    out.reserve(header.size() + data.size() * 17);
    for (std::uint8_t b : data) {
        for (int bit = 7; bit >= 0; --bit) {
            out.push_back(static_cast<char16_t>(u'0' + (b >> bit & 1)));
            out.push_back(bit ? u' ' : u'\r');
        }
        out.push_back(u'\n');
    }
    return out;
}

Outcome bitReverseItem(Workbench& wb, std::vector<std::uint8_t> (*transform)(std::span<const std::uint8_t>))
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    const std::vector<std::uint8_t> out = transform(data);
    wb.setField(Field::InputB, bitTrace(u"input bits:\r\n", data));
    replaceResult(wb, hexRun(out) + u"\r\n");
    wb.setField(Field::InputC, bitTrace(u"output bits:\r\n", out));
    return Outcome::Ok;
}

// Items that print the parsed bytes again with one per-byte format.
Outcome reprintItem(Workbench& wb, const char* perByteFormat)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    replaceResult(wb, hexRun(data, perByteFormat) + u"\r\n");
    return Outcome::Ok;
}

}  // namespace

Outcome calcSum(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    const std::uint32_t s = bytes::sum32(data);
    const int n = static_cast<int>(data.size());
    std::u16string out = u"累加和" + formatAscii(" len = %d, 0x%x\r\n", n, static_cast<unsigned>(n));
    out += formatAscii("0x%02x\r\n0x%04x\r\n0x%08x", s & 0xffu, s & 0xffffu, s);
    out += u"\r\n";
    replaceResult(wb, out);
    return Outcome::Ok;
}

Outcome calcXor(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    const int n = static_cast<int>(data.size());
    std::u16string out = u"异或计算" + formatAscii(" len = %d, 0x%x\r\n", n, static_cast<unsigned>(n));
    out += formatAscii("0x%02x", static_cast<unsigned>(bytes::xor8(data)));
    out += u"\r\n";
    replaceResult(wb, out);
    return Outcome::Ok;
}

Outcome calcUbxChecksum(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    const bytes::UbxChecksum ck = bytes::ubxChecksum(data);
    replaceResult(wb, u"ublox UBX Checksum\r\n" + formatAscii("CK_A = 0x%02x\r\nCK_B = 0x%02x\r\n",
                                                              static_cast<unsigned>(ck.ckA),
                                                              static_cast<unsigned>(ck.ckB)));
    return Outcome::Ok;
}

Outcome calcHexEscape(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data, kEscapeDataCapacity))
        return Outcome::Failed;
    // A character that is no hex in a pattern stops the item: replacing with
    // a pattern read as empty would delete what the user meant to replace.
    for (const Field f : {Field::InputB, Field::InputC, Field::InputD, Field::InputE})
        if (const HexScan scan = scanHexText(wb.field(f)); !scan.ok()) {
            appendHexFault(wb, fieldName(f), wb.field(f), scan.index, scan.fault);
            return Outcome::Failed;
        }
    // A pattern field that fails to parse otherwise (odd length, too long)
    // has shown the parser's line and counts as empty.
    const std::vector<std::uint8_t> find1 = parseHex(wb, Field::InputB, kEscapePatternCapacity);
    const std::vector<std::uint8_t> replace1 = parseHex(wb, Field::InputC, kEscapePatternCapacity);
    const std::vector<std::uint8_t> find2 = parseHex(wb, Field::InputD, kEscapePatternCapacity);
    const std::vector<std::uint8_t> replace2 = parseHex(wb, Field::InputE, kEscapePatternCapacity);
    if (find1.empty() && find2.empty()) {
        return refuse(wb, u"no content need replace\r\n");
    }
    // The output buffer holds 10000 bytes. Replacements that would grow the
    // data beyond it are refused as a whole rather than cut short.
    const auto out = bytes::replacePatterns(data, find1, replace1, find2, replace2, kEscapeOutputCapacity);
    if (!out) {
        return refuse(wb, u"replace result over 10000 bytes, not replaced\r\n");
    }
    replaceResult(wb, hexRun(*out) + u"\r\n");
    return Outcome::Ok;
}

Outcome calcHexInvert(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    replaceResult(wb, hexRun(bytes::invertBytes(data)) + u"\r\n");
    return Outcome::Ok;
}

Outcome calcHexStringBitReverse(Workbench& wb)
{
    return bitReverseItem(wb, bytes::reverseBitString);
}

Outcome calcHexByteBitReverse(Workbench& wb)
{
    return bitReverseItem(wb, bytes::reverseBitsEachByte);
}

Outcome calcHexToAscii(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!readData(wb, data))
        return Outcome::Failed;
    // "%c" of each byte: the character of that code. A zero byte ends the
    // text that reaches Result (the output channel stops at it).
    std::u16string out;
    out.reserve(data.size() + 2);
    for (std::uint8_t b : data)
        out.push_back(static_cast<char16_t>(b));
    out += u"\r\n";
    replaceResult(wb, out);
    return Outcome::Ok;
}

Outcome calcAsciiToHex(Workbench& wb)
{
    // The text as it stands, untrimmed, in code page 936 bytes.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kSmallFieldCapacity));
    std::int32_t n = 0;
    UnicodeToAscii(buffer.data(), kSmallFieldCapacity, wb.field(Field::InputA), n);
    if (n == 0) {
        return refuse(wb, u"return len 0\r\n");
    }
    replaceResult(wb, hexRun(buffer.data(), static_cast<std::size_t>(n), "%02x ") + u"\r\n");
    return Outcome::Ok;
}

Outcome calcHexAddSpace(Workbench& wb)
{
    return reprintItem(wb, "%02x ");
}

Outcome calcHexRemoveSpace(Workbench& wb)
{
    return reprintItem(wb, "%02x");
}

Outcome calcHexAddBackslashX(Workbench& wb)
{
    return reprintItem(wb, "\\x%02x");
}

Outcome calcToUpper(Workbench& wb)
{
    wb.clearResult();
    wb.appendResult(toUpperAscii(wb.field(Field::InputA)));
    return Outcome::Ok;
}

Outcome calcToLower(Workbench& wb)
{
    wb.clearResult();
    wb.appendResult(toLowerAscii(wb.field(Field::InputA)));
    return Outcome::Ok;
}

Outcome calcHexToBits(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!strictHexParse(wb, data))
        return Outcome::Failed;
    std::u16string out;
    out.reserve(data.size() * 9);
    for (std::uint8_t b : data) {
        for (int bit = 7; bit >= 0; --bit)
            out.push_back((b >> bit) & 1 ? u'1' : u'0');
        out.push_back(u' ');
    }
    replaceResult(wb, out);
    return Outcome::Ok;
}

}  // namespace korvex
