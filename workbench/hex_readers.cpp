/*
 * Decodes hex text into bytes for items, scanning the whole text before writing any byte. The
 * field overload of hexStringToBytes() hands its text to the general one, while strictHexParse()
 * reads InputA into a vector and also refuses a text without digits. Failures go both to Result
 * and to noteRefusal(), through appendHexFault() or appendNamed().
 */
#include "workbench/hex_readers.h"

namespace korvex {

void appendHexFault(Workbench& wb, std::u16string_view fieldName, std::u16string_view typed, std::size_t index,
                    HexFault fault)
{
    const std::u16string line = hexFaultLine(fieldName, typed, index, fault);
    wb.noteRefusal(line);
    wb.appendResult(line);
}

namespace {

// A line that does not name its field: Result gets it as it is, the run's
// reason names the field before it ("InputA: mod 2 not zero").
void appendNamed(Workbench& wb, std::u16string_view fieldName, std::u16string_view line)
{
    std::u16string reason(fieldName);
    reason += u": ";
    reason += line;
    wb.noteRefusal(reason);
    wb.appendResult(line);
}

}  // namespace

bool hexStringToBytes(Workbench& wb, std::u16string_view fieldName, std::u16string_view text, std::uint8_t* out,
                      std::int32_t capacity, std::int32_t& outLength, std::u16string_view typed,
                      const std::vector<std::size_t>* origin)
{
    outLength = 0;
    const HexScan scan = scanHexText(text);
    if (!scan.ok()) {
        // scan.index counts within text, so origin maps it back: if two characters were removed
        // ahead of index 5, the fault is reported at index 7 of typed. An index past the end of
        // origin is used as it is.
        const std::size_t at = origin != nullptr && scan.index < origin->size() ? (*origin)[scan.index] : scan.index;
        appendHexFault(wb, fieldName, origin != nullptr ? typed : text, at, scan.fault);
        return false;
    }
    if (scan.digits % 2 != 0) {
        appendNamed(wb, fieldName, u"mod 2 not zero\r\n");
        return false;
    }
    const std::size_t n = scan.digits / 2;
    // A negative capacity counts as 0; cast straight to size_t it would become huge and let the
    // check pass.
    if (n > static_cast<std::size_t>(capacity < 0 ? 0 : capacity)) {
        appendNamed(wb, fieldName, u"maxLen not enough\r\n");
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
        // Only Result gets this second message; the noted reason is the hex fault line.
        wb.appendResult(u"err hex data!");
        return false;
    }
    if (scan.digits == 0 || scan.digits % 2 != 0) {
        appendNamed(wb, fieldName(Field::InputA), u"error data length!");
        return false;
    }
    out.resize(scan.digits / 2);
    packHexText(text, out.data());
    return true;
}

}  // namespace korvex
