#include "items/codec/encoding_items.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/chinese_script.h"
#include "platform/codepage.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// Prefixes people paste in front of hex groups (C literals, "\x" escapes,
// "\u" escapes), removed in this order. Line breaks are not removed.
std::u16string removeHexPrefixes(std::u16string_view text, std::vector<std::size_t>& origin)
{
    return removeAllMapped(text, {u" ", u"0x", u"0X", u"\\x", u"\\X", u"\\u"}, origin);
}

// The hex rule over the text left by the prefix removal; a fault is named
// where the user typed it, followed by the item's own length line.
bool scanPrefixedHex(Workbench& wb, const std::u16string& text, const std::vector<std::size_t>& origin,
                     std::size_t multiple, std::u16string_view lengthLine, HexScan& scan)
{
    scan = scanHexText(text);
    if (!scan.ok()) {
        const std::size_t at = scan.index < origin.size() ? origin[scan.index] : scan.index;
        appendHexFault(wb, u"InputA", wb.field(Field::InputA), at, scan.fault);
    }
    if (!scan.ok() || scan.digits == 0 || scan.digits % multiple != 0) {
        wb.appendRefusal(lengthLine);
        return false;
    }
    return true;
}

void appendHexByte(std::u16string& out, std::uint8_t b)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
}

}  // namespace

// A byte >= 0x80 opens a double-byte character of code page 936 and the next
// byte, whatever it is, closes it.
std::u16string spacedGbkHex(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size() * 3);
    bool inPair = false;
    for (unsigned char b : bytes) {
        appendHexByte(out, b);
        if (inPair) {
            inPair = false;
            out.push_back(u' ');
        } else if (b >= 0x80) {
            inPair = true;
        } else {
            out.push_back(u' ');
        }
    }
    return out;
}

// Lead bytes of RFC 3629, and the five- and six-byte forms of the original
// ISO/IEC 10646 definition.
std::u16string spacedUtf8Hex(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size() * 3);
    int pending = 0;
    for (unsigned char b : bytes) {
        appendHexByte(out, b);
        if (pending > 0) {
            if (--pending == 0)
                out.push_back(u' ');
        } else if (b < 0x80) {
            out.push_back(u' ');
        } else if ((b & 0xE0) == 0xC0) {
            pending = 1;
        } else if ((b & 0xF0) == 0xE0) {
            pending = 2;
        } else if ((b & 0xF8) == 0xF0) {
            pending = 3;
        } else if ((b & 0xFC) == 0xF8) {
            pending = 4;
        } else if ((b & 0xFE) == 0xFC) {
            pending = 5;
        }
    }
    return out;
}

namespace {

enum class ByteEncoding { Gbk, Utf8 };

Outcome textToHex(Workbench& wb, ByteEncoding encoding)
{
    const std::u16string& text = wb.field(Field::InputA);
    if (text.empty())
        return Outcome::Ok;  // nothing to show, and nothing appended
    const std::u16string out = encoding == ByteEncoding::Gbk ? spacedGbkHex(platform::toCodePage936(text))
                                                             : spacedUtf8Hex(platform::utf16ToUtf8(text));
    wb.appendResult(std::u16string_view(out));
    return Outcome::Ok;
}

Outcome hexToText(Workbench& wb, ByteEncoding encoding)
{
    std::vector<std::size_t> origin;
    const std::u16string text = removeHexPrefixes(wb.field(Field::InputA), origin);
    HexScan scan;
    if (!scanPrefixedHex(wb, text, origin, 2, u"InputA hex位数错误\r\n", scan))
        return Outcome::Failed;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kFieldCapacity));
    std::int32_t n = 0;
    // Over capacity the parser's line is followed by an empty section, as
    // the item always did; the run still counts as refused.
    const bool parsed =
        hexStringToBytes(wb, u"InputA", text, bytes.data(), kFieldCapacity, n, wb.field(Field::InputA), &origin);
    wb.clearResult();

    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(n));
    std::u16string section(encoding == ByteEncoding::Gbk ? u"hex to gbk result:\r\n" : u"hex to utf8 result:\r\n");
    section += encoding == ByteEncoding::Gbk ? platform::fromCodePage936(raw) : platform::utf8ToUtf16(raw);
    section += u"\r\n";
    wb.appendResult(std::u16string_view(section));
    return parsed ? Outcome::Ok : Outcome::Failed;
}

}  // namespace

Outcome appendScriptMapping(Workbench& wb, ScriptMapping mapping)
{
    const std::u16string& text = wb.field(Field::InputA);
    // The mapped text must fit the n code units the item allows for it.
    const std::optional<std::u16string> mapped = mapping(text);
    if (!mapped || mapped->size() > text.size()) {
        wb.refusalBox(u"LCMapStringW err");
        return Outcome::Failed;
    }
    wb.appendResult(std::u16string_view(*mapped + u"\r\n"));
    return Outcome::Ok;
}

Outcome calcUnicodeToHex(Workbench& wb)
{
    const std::u16string text = wb.field(Field::InputA);
    if (text.empty()) {
        return refuse(wb, u"InputA len zero\r\n");
    }
    wb.clearResult();
    std::u16string section(u"unicode to hex result:\r\n");
    section += codeUnitRun(text, "%04X ");
    section += u"\r\n";
    wb.appendResult(std::u16string_view(section));
    return Outcome::Ok;
}

Outcome calcHexToUnicode(Workbench& wb)
{
    std::vector<std::size_t> origin;
    const std::u16string text = removeHexPrefixes(wb.field(Field::InputA), origin);
    HexScan scan;
    if (!scanPrefixedHex(wb, text, origin, 4, u"InputA len 需要4的倍数\r\n", scan))
        return Outcome::Failed;
    std::vector<std::uint8_t> units(scan.digits / 2);
    packHexText(text, units.data());
    wb.clearResult();
    std::u16string section(u"hex to unicode result:\r\n");
    section.reserve(section.size() + units.size() / 2 + 2);
    for (std::size_t i = 0; i + 1 < units.size(); i += 2)
        section.push_back(static_cast<char16_t>(units[i] << 8 | units[i + 1]));
    section += u"\r\n";
    wb.appendResult(std::u16string_view(section));
    return Outcome::Ok;
}

Outcome calcGbkToHex(Workbench& wb)
{
    return textToHex(wb, ByteEncoding::Gbk);
}
Outcome calcUtf8ToHex(Workbench& wb)
{
    return textToHex(wb, ByteEncoding::Utf8);
}
Outcome calcHexToGbk(Workbench& wb)
{
    return hexToText(wb, ByteEncoding::Gbk);
}
Outcome calcHexToUtf8(Workbench& wb)
{
    return hexToText(wb, ByteEncoding::Utf8);
}

Outcome calcTraditionalToSimplified(Workbench& wb)
{
    return appendScriptMapping(wb, platform::toSimplifiedChinese);
}
Outcome calcSimplifiedToTraditional(Workbench& wb)
{
    return appendScriptMapping(wb, platform::toTraditionalChinese);
}

}  // namespace korvex
