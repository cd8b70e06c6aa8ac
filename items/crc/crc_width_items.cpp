// The CRC items: CRC-32, CRC-16 and CRC-8 with a polynomial and start value
// typed by the user, and the fixed Modbus RTU CRC. The first three leave
// the lookup table of their model in InputE (and CRC-8 its reflected table in
// InputF) for copying into microcontroller code. The CRC-32 and CRC-8 values
// come from the parametric engine, the CRC-16 value by the three methods a
// firmware author writes by hand.
#include <string>
#include <vector>

#include "algo/crc/crc_engine.h"
#include "algo/crc/crc_methods.h"
#include "items/crc/crc_items.h"
#include "workbench/hex_readers.h"
#include "workbench/item_support.h"

namespace korvex {
namespace {

// A polynomial or start value: "0x", "0X" and spaces removed; empty gives
// "return len 0\r\n", more than `maxChars` characters the item's error text.
bool readParameter(Workbench& wb, Field field, std::size_t maxChars, std::u16string_view tooLong, std::uint32_t& value)
{
    const std::u16string text = removeAll(wb.field(field), {u"0x", u"0X", u" "});
    if (text.empty()) {
        wb.appendRefusal(u"return len 0\r\n");
        return false;
    }
    if (text.size() > maxChars) {
        wb.appendRefusal(tooLong);
        return false;
    }
    value = wideToUlong16(text);
    return true;
}

// What the three typed-model items read: the polynomial (InputB) and start
// value (InputC) of up to `digits` hex digits each, then the data. False
// after the refusal; a parameter too long gets `tooLong`.
struct TypedModel {
    std::uint32_t poly = 0;
    std::uint32_t init = 0;
    std::vector<std::uint8_t> data;
};

bool readTypedModel(Workbench& wb, std::size_t digits, std::u16string_view tooLong, TypedModel& m)
{
    return readParameter(wb, Field::InputB, digits, tooLong, m.poly) &&
           readParameter(wb, Field::InputC, digits, tooLong, m.init) &&
           bytes::readData(wb, m.data, kSmallFieldCapacity);
}

// Each entry as `prefix`, `digits` lower-case hex digits and ", ".
template <typename Table>
std::u16string tableText(const Table& table, const char* prefix, int digits)
{
    std::u16string out;
    for (auto entry : table)
        out += formatAscii("%s%0*x, ", prefix, digits, static_cast<unsigned>(entry));
    return out;
}

}  // namespace

Outcome calcCrc32(Workbench& wb)
{
    TypedModel m;
    if (!readTypedModel(wb, 8, u"err CRC32 polynomial", m))
        return Outcome::Failed;
    const std::uint32_t poly = m.poly;
    const std::uint32_t init = m.init;
    const std::vector<std::uint8_t>& data = m.data;
    // Polynomial and start value are typed in reflected form (0xedb88320 for
    // 0x04C11DB7); the register is read out reflected, without a final XOR.
    const crc::Engine engine(crc::Model{32, crc::reflect(poly, 32), crc::reflect(init, 32), true, true, 0});
    const auto reg = static_cast<std::uint32_t>(engine.compute(data.data(), data.size()));
    // Shown with its bytes in reverse order, the way the register reads when
    // stored little-endian and dumped as a byte run.
    const std::uint32_t v = (reg >> 24) | (reg >> 8 & 0xff00u) | (reg << 8 & 0xff0000u) | (reg << 24);
    wb.appendResult(formatAscii("crc32 = 0x%08x = %u\r\n", v, v));
    wb.setField(Field::InputE, tableText(crc::lookupTable(engine), "", 8));
    return Outcome::Ok;
}

Outcome calcCrc16(Workbench& wb)
{
    TypedModel m;
    if (!readTypedModel(wb, 4, u"err CRC16 polynomial", m))
        return Outcome::Failed;
    const auto p = static_cast<std::uint16_t>(m.poly);
    const auto i = static_cast<std::uint16_t>(m.init);
    const std::vector<std::uint8_t>& data = m.data;
    const std::uint8_t* d = data.data();
    const std::size_t n = data.size();
    const crc::Table16 table = crc::crc16Table(p);
    std::u16string out = u"按位计算结果：" + formatAscii("%04X", unsigned{crc::crc16Bitwise(p, i, d, n)}) + u"\r\n";
    out += u"按Byte计算结果：" + formatAscii("%04X", unsigned{crc::crc16HalfByte(table, i, d, n)}) + u"\r\n";
    out += u"按Word计算结果：" + formatAscii("%04X", unsigned{crc::crc16Bytewise(table, i, d, n)}) + u"\r\n";
    out += u"GC65 FOTA：" + formatAscii("%04X", unsigned{crc::crc16Fota(d, n)}) + u"\r\n";
    wb.appendResult(out);
    wb.setField(Field::InputE, tableText(table, "", 4));
    return Outcome::Ok;
}

Outcome calcCrc8(Workbench& wb)
{
    TypedModel m;
    if (!readTypedModel(wb, 2, u"err CRC8 polynomial", m))
        return Outcome::Failed;
    const auto p = static_cast<std::uint8_t>(m.poly);
    const auto i = static_cast<std::uint8_t>(m.init);
    const std::vector<std::uint8_t>& data = m.data;
    const crc::Engine normal(crc::Model{8, p, i, false, false, 0});
    wb.appendResult(u"crc8 计算结果：" + formatAscii("0x%02X", unsigned(normal.compute(data.data(), data.size()))) +
                    u"\r\n");
    wb.setField(Field::InputE, tableText(crc::lookupTable(normal), "0x", 2));
    // The reflected method starts its reflected register from the typed
    // value as it stands.
    const crc::Engine reflected(crc::Model{8, p, crc::reflect(i, 8), true, true, 0});
    wb.appendResult(u"crc8 逆序计算结果：" +
                    formatAscii("0x%02X", unsigned(reflected.compute(data.data(), data.size()))) + u"\r\n");
    wb.setField(Field::InputF, tableText(crc::lookupTable(reflected), "0x", 2));
    return Outcome::Ok;
}

Outcome calcModbusCrc(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!strictHexParse(wb, data))
        return Outcome::Failed;
    // Any length: the count is a size_t, not a 16-bit counter.
    const std::uint16_t crc = crc::modbusCrc(data.data(), data.size());
    bytes::replaceResult(wb, formatAscii("%04x", unsigned{crc}));
    return Outcome::Ok;
}

}  // namespace korvex
