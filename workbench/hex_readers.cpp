#include "workbench/hex_readers.h"

namespace korvex {

void appendHexFault(Workbench& wb, std::u16string_view fieldName, std::u16string_view typed, std::size_t index,
                    HexFault fault)
{
    const std::u16string line = hexFaultLine(fieldName, typed, index, fault);
    wb.noteRefusal(line);
    wb.appendResult(line);
}

bool hexStringToBytes(Workbench& wb, std::u16string_view fieldName, std::u16string_view text, std::uint8_t* out,
                      std::int32_t capacity, std::int32_t& outLength, std::u16string_view typed,
                      const std::vector<std::size_t>* origin)
{
    outLength = 0;
    const HexScan scan = scanHexText(text);
    if (!scan.ok()) {
        const std::size_t at = origin != nullptr && scan.index < origin->size() ? (*origin)[scan.index] : scan.index;
        appendHexFault(wb, fieldName, origin != nullptr ? typed : text, at, scan.fault);
        return false;
    }
    if (scan.digits % 2 != 0) {
        wb.appendResult(u"mod 2 not zero\r\n");
        return false;
    }
    const std::size_t n = scan.digits / 2;
    if (n > static_cast<std::size_t>(capacity < 0 ? 0 : capacity)) {
        wb.appendResult(u"maxLen not enough\r\n");
        return false;
    }
    packHexText(text, out);
    outLength = static_cast<std::int32_t>(n);
    return true;
}

bool hexStringToBytes(Workbench& wb, Field field, std::uint8_t* out, std::int32_t capacity, std::int32_t& outLength)
{
    return hexStringToBytes(wb, fieldName(field), wb.field(field), out, capacity, outLength);
}

bool strictHexParse(Workbench& wb, std::vector<std::uint8_t>& out)
{
    out.clear();
    const std::u16string& text = wb.field(Field::InputA);
    const HexScan scan = scanHexText(text);
    if (!scan.ok()) {
        appendHexFault(wb, fieldName(Field::InputA), text, scan.index, scan.fault);
        wb.appendResult(u"err hex data!");
        return false;
    }
    if (scan.digits == 0 || scan.digits % 2 != 0) {
        wb.appendResult(u"error data length!");
        return false;
    }
    out.resize(scan.digits / 2);
    packHexText(text, out.data());
    return true;
}

std::u16string removeAllMapped(std::u16string_view text, std::initializer_list<std::u16string_view> patterns,
                               std::vector<std::size_t>& origin)
{
    std::u16string current(text);
    origin.resize(text.size());
    for (std::size_t i = 0; i < origin.size(); ++i)
        origin[i] = i;
    for (const std::u16string_view pattern : patterns) {
        if (pattern.empty())
            continue;
        std::u16string next;
        std::vector<std::size_t> nextOrigin;
        std::size_t i = 0;
        while (i < current.size()) {
            if (std::u16string_view(current).substr(i, pattern.size()) == pattern) {
                i += pattern.size();
                continue;
            }
            next += current[i];
            nextOrigin.push_back(origin[i]);
            ++i;
        }
        current.swap(next);
        origin.swap(nextOrigin);
    }
    return current;
}

}  // namespace korvex
