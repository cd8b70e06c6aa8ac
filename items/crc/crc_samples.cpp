/*
 * Turns the sample lines of InputA into message and CRC byte vectors for the search.
 * readCrcSamples splits the field at line feeds, skips blank lines and passes each remaining one
 * to readSampleLine, which reports a malformed line through its error text. The caller's loop adds
 * the line number and checks limits that span lines: sample count, total message bytes and equal
 * CRC size. Samples are appended to the caller's vector, which should start empty, and those read
 * before a refusal stay in it.
 */
#include "items/crc/crc_samples.h"

#include <cinttypes>
#include <string>

#include "text/field_capacity.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

bool isHexDigit(char16_t c)
{
    return hexDigitValue(c) >= 0;
}

std::u16string dec(std::uint64_t v)
{
    return formatAscii("%" PRIu64, v);
}

// One sample line: message hex (white space inside allowed), white space,
// CRC hex. False with the reason in `error`.
bool readSampleLine(std::u16string_view line, crc::Sample& sample, std::u16string& error)
{
    const std::u16string text = trim(line);
    // Walks back from the end to just after the last white space, so spaces inside the message are
    // harmless: "01 02 4B37" gives gap 6, message "0102" and CRC "4B37".
    std::size_t gap = text.size();
    while (gap > 0 && !isWideSpace(text[gap - 1]))
        --gap;
    if (gap == 0) {
        error = u"应为：消息hex 空格 CRC hex";
        return false;
    }
    std::u16string msg;
    for (char16_t c : text.substr(0, gap))
        if (!isWideSpace(c))
            msg += c;
    // Only the CRC may carry a 0x prefix; in the message the x fails the hex test.
    std::u16string crcText = removeAll(std::u16string_view(text).substr(gap), {u"0x", u"0X"});
    auto allHex = [](const std::u16string& s) {
        for (char16_t c : s)
            if (!isHexDigit(c))
                return false;
        return true;
    };
    if (msg.size() % 2 != 0 || !allHex(msg)) {
        error = u"消息不是整字节的hex";
        return false;
    }
    if (crcText.empty() || crcText.size() > 16 || !allHex(crcText)) {
        error = u"CRC应为1~16位hex";
        return false;
    }
    // An odd digit count gets a leading zero: "B37" becomes the bytes 0x0B, 0x37.
    if (crcText.size() % 2 != 0)
        crcText.insert(0, u"0");
    sample.message.clear();
    for (std::size_t i = 0; i < msg.size(); i += 2)
        sample.message.push_back(static_cast<std::uint8_t>(hexDigitValue(msg[i]) << 4 | hexDigitValue(msg[i + 1])));
    sample.crc.clear();
    for (std::size_t i = 0; i < crcText.size(); i += 2)
        sample.crc.push_back(static_cast<std::uint8_t>(hexDigitValue(crcText[i]) << 4 | hexDigitValue(crcText[i + 1])));
    return true;
}

}  // namespace

bool readCrcSamples(Workbench& wb, std::vector<crc::Sample>& out)
{
    const std::u16string& a = wb.field(Field::InputA);
    std::size_t total = 0;
    int lineNo = 0;
    // The <= lets a last line without a line feed be read; at then passes the size and ends the
    // loop.
    for (std::size_t at = 0; at <= a.size();) {
        std::size_t end = a.find(u'\n', at);
        if (end == std::u16string::npos)
            end = a.size();
        const std::u16string_view line = std::u16string_view(a).substr(at, end - at);
        at = end + 1;
        // Blank lines are counted too, so the number in a refusal matches the line the user sees.
        ++lineNo;
        if (trim(line).empty())
            continue;
        if (out.size() == kMaxCrcSamples) {
            wb.appendRefusal(u"样本太多：最多" + dec(kMaxCrcSamples) + u"行\r\n");
            return false;
        }
        crc::Sample s;
        std::u16string error;
        if (!readSampleLine(line, s, error)) {
            wb.appendRefusal(u"InputA第" + dec(lineNo) + u"行：" + error + u"\r\n");
            return false;
        }
        // Only message bytes count towards the capacity, not the CRC bytes.
        total += s.message.size();
        if (total > static_cast<std::size_t>(kSmallFieldCapacity)) {
            wb.appendRefusal(u"maxLen not enough\r\n");
            return false;
        }
        if (!out.empty() && s.crc.size() != out.front().crc.size()) {
            wb.appendRefusal(u"InputA第" + dec(lineNo) + u"行：CRC字节数与第一个样本不同\r\n");
            return false;
        }
        out.push_back(std::move(s));
    }
    if (out.empty()) {
        wb.appendRefusal(u"return len 0\r\n");
        return false;
    }

    return true;
}

}  // namespace korvex
