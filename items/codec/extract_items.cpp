#include "items/codec/extract_items.h"

#include "text/hex_text.h"

namespace korvex {

// Pasted hex dumps ("0x12, 0x34\r\n...") become one bare hex string. Only the
// ASCII comma and space go; no check is made that the rest is hex.
Outcome calcExtractHex(Workbench& wb)
{
    const std::u16string text = removeAll(wb.field(Field::InputA), {u"\r", u"\n", u",", u"0x", u"0X", u" "});
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

// "\x7d\x01" style escapes become bare hex, joined to whatever Result holds.
Outcome calcHexRemoveBackslashX(Workbench& wb)
{
    const std::u16string text = removeAll(wb.field(Field::InputA), {u"\\x", u"\\X", u" ", u"\r", u"\n"});
    wb.appendResult(text);
    return Outcome::Ok;
}

}  // namespace korvex
