// The CRC workbench items. Every check happens before the first line goes to
// Result; each item sends its whole output with one append.
#include "items/crc/crc_items.h"

#include <cinttypes>
#include <optional>
#include <string>
#include <vector>

#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_codegen.h"
#include "algo/crc/crc_engine.h"
#include "algo/crc/crc_search.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "workbench/hex_readers.h"
#include "workbench/item_support.h"

namespace korvex {
namespace {

// Sample lines the search takes; the GF(2) work grows with their number.
constexpr std::size_t kMaxSamples = 64;

std::string asciiOf(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '\x7f';
    return out;
}

bool isHexDigit(char16_t c)
{
    return hexDigitValue(c) >= 0;
}

// A number of up to 16 hex digits after removing "0x", "0X" and white space;
// nullopt for an empty field, false for anything else.
bool readHexNumber(std::u16string_view field, std::optional<std::uint64_t>& value)
{
    std::u16string text;
    for (char16_t c : removeAll(field, {u"0x", u"0X"}))
        if (!isWideSpace(c))
            text += c;
    value.reset();
    if (text.empty())
        return true;
    if (text.size() > 16)
        return false;
    std::uint64_t v = 0;
    for (char16_t c : text) {
        if (!isHexDigit(c))
            return false;
        v = v << 4 | static_cast<std::uint64_t>(hexDigitValue(c));
    }
    value = v;
    return true;
}

std::u16string hexValue(std::uint64_t v, int width)
{
    return formatAscii("%0*" PRIx64, (width + 3) / 4, v);
}

std::u16string dec(std::uint64_t v)
{
    return formatAscii("%" PRIu64, v);
}

const char* boolText(bool b)
{
    return b ? "true" : "false";
}

std::u16string parameterLine(const crc::Model& m)
{
    return formatAscii("width=%d poly=0x", m.width) + hexValue(m.poly, m.width) + u" init=0x" +
           hexValue(m.init, m.width) +
           formatAscii(" refin=%s refout=%s xorout=0x", boolText(m.refin), boolText(m.refout)) +
           hexValue(m.xorout, m.width);
}

std::u16string rowName(const crc::CatalogueRow& row)
{
    return widenLatin1(row.name);
}

// Every model over the data, one line each, grouped by width; models equal
// to the expected CRC (as written or byte-reversed) are marked.
std::u16string allModels(const std::vector<std::uint8_t>& data, std::optional<std::uint64_t> expected)
{
    std::u16string out = u"CRC RevEng catalogue, " + dec(crc::catalogueModels().size()) + u"个模型，数据" +
                         dec(data.size()) + u"字节\r\n";
    int group = 0;
    std::size_t matches = 0;
    for (const crc::CatalogueModel& m : crc::catalogueModels()) {
        if (m.row->width != group) {
            group = m.row->width;
            out += formatAscii("--- width %d ---\r\n", group);
        }
        out += rowName(*m.row) + formatAscii("  %d  ", m.row->width);
        if (!m.supported) {
            out += u"不支持：宽度超过64位\r\n";
            continue;
        }
        const std::uint64_t v = crc::compute(m.model, data.data(), data.size());
        out += hexValue(v, m.row->width);
        if (expected) {
            const std::size_t bytes = static_cast<std::size_t>(m.row->width + 7) / 8;
            std::uint64_t swapped = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                swapped = swapped << 8 | (v >> (8 * i) & 0xffu);
            if (v == *expected) {
                out += u"  <-- 等于InputC";
                ++matches;
            } else if (bytes > 1 && swapped == *expected) {
                out += u"  <-- 字节反序后等于InputC";
                ++matches;
            }
        }
        out += u"\r\n";
    }
    if (expected)
        out += matches ? dec(matches) + u"个模型与InputC相符\r\n" : u"没有模型与InputC相符\r\n";
    return out;
}

std::u16string oneModel(const crc::CatalogueModel& m, const std::vector<std::uint8_t>& data,
                        std::optional<std::uint64_t> expected, bool withCode)
{
    const crc::CatalogueRow& row = *m.row;
    std::u16string out = rowName(row);
    if (!row.formerNames.empty())
        out += u"（别名：" + widenLatin1(row.formerNames) + u"）";
    out += u"\r\n";
    if (!m.supported) {
        out += formatAscii("width=%d poly=0x", row.width) + widenLatin1(row.poly) + u" init=0x" +
               widenLatin1(row.init) +
               formatAscii(" refin=%s refout=%s xorout=0x", boolText(row.refin), boolText(row.refout)) +
               widenLatin1(row.xorout) + u" check=0x" + widenLatin1(row.check) + u"\r\n";
        out += u"不支持：宽度" + dec(row.width) + u"位，本工具计算1~64位的CRC\r\n";
        return out;
    }
    out += parameterLine(m.model) + u" check=0x" + hexValue(m.check, row.width) + u" residue=0x" +
           hexValue(m.residue, row.width) + u"\r\n";
    const std::uint64_t v = crc::compute(m.model, data.data(), data.size());
    out += u"crc = 0x" + hexValue(v, row.width) + u"\r\n";
    if (expected)
        out += v == *expected ? u"等于InputC\r\n" : u"不等于InputC\r\n";
    if (withCode)
        out += widenLatin1(crc::cFunction(row.name, m.model, m.check, "\r\n"));
    return out;
}

struct SearchInput {
    std::vector<crc::Sample> samples;
    crc::SearchConstraints constraints;
};

// One sample line: message hex (white space inside allowed), white space,
// CRC hex. False with the reason in `error`.
bool readSampleLine(std::u16string_view line, crc::Sample& sample, std::u16string& error)
{
    const std::u16string text = trim(line);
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

// Reads and checks every field; the first fault is appended and stops it.
bool readSearchInput(Workbench& wb, SearchInput& in)
{
    const std::u16string& a = wb.field(Field::InputA);
    std::size_t total = 0;
    int lineNo = 0;
    for (std::size_t at = 0; at <= a.size();) {
        std::size_t end = a.find(u'\n', at);
        if (end == std::u16string::npos)
            end = a.size();
        const std::u16string_view line = std::u16string_view(a).substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (trim(line).empty())
            continue;
        if (in.samples.size() == kMaxSamples) {
            wb.appendRefusal(u"样本太多：最多" + dec(kMaxSamples) + u"行\r\n");
            return false;
        }
        crc::Sample s;
        std::u16string error;
        if (!readSampleLine(line, s, error)) {
            wb.appendRefusal(u"InputA第" + dec(lineNo) + u"行：" + error + u"\r\n");
            return false;
        }
        total += s.message.size();
        if (total > static_cast<std::size_t>(kSmallFieldCapacity)) {
            wb.appendRefusal(u"maxLen not enough\r\n");
            return false;
        }
        if (!in.samples.empty() && s.crc.size() != in.samples.front().crc.size()) {
            wb.appendRefusal(u"InputA第" + dec(lineNo) + u"行：CRC字节数与第一个样本不同\r\n");
            return false;
        }
        in.samples.push_back(std::move(s));
    }
    if (in.samples.empty()) {
        wb.appendRefusal(u"return len 0\r\n");
        return false;
    }

    crc::SearchConstraints& c = in.constraints;
    const std::string width = asciiOf(trim(wb.field(Field::InputB)));
    if (!width.empty()) {
        int w = 0;
        for (char ch : width) {
            if (ch < '0' || ch > '9' || w > 64) {
                w = 0;
                break;
            }
            w = w * 10 + (ch - '0');
        }
        if (w < crc::kMinWidth || w > crc::kMaxWidth) {
            wb.appendRefusal(u"InputB宽度应为1~64\r\n");
            return false;
        }
        if ((in.samples.front().crc.size() - 1) * 8 >= static_cast<std::size_t>(w)) {
            wb.appendRefusal(u"CRC有" + dec(in.samples.front().crc.size()) + u"字节，宽度" + dec(w) + u"的CRC只有" +
                             dec((w + 7) / 8) + u"字节\r\n");
            return false;
        }
        c.width = w;
    }
    const struct {
        Field field;
        std::optional<std::uint64_t>* value;
        const char16_t* what;
    } numbers[] = {{Field::InputC, &c.poly, u"InputC多项式"},
                   {Field::InputD, &c.init, u"InputD初始值"},
                   {Field::InputE, &c.xorout, u"InputE结果异或值"}};
    for (const auto& n : numbers) {
        if (!readHexNumber(wb.field(n.field), *n.value)) {
            wb.appendRefusal(std::u16string(n.what) + u"应为hex，最多16位\r\n");
            return false;
        }
    }
    std::string refl = asciiOf(trim(wb.field(Field::InputF)));
    for (char& ch : refl)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (refl.empty())
        c.reflection = crc::Reflection::Any;
    else if (refl == "in")
        c.reflection = crc::Reflection::In;
    else if (refl == "out")
        c.reflection = crc::Reflection::Out;
    else if (refl == "both")
        c.reflection = crc::Reflection::Both;
    else if (refl == "none")
        c.reflection = crc::Reflection::None;
    else {
        wb.appendRefusal(u"InputF反射应为in、out、both或none，空则都试\r\n");
        return false;
    }
    std::string order = asciiOf(trim(wb.field(Field::InputG)));
    for (char& ch : order)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (order == "big")
        c.byteOrder = crc::ByteOrder::MostFirst;
    else if (order == "little")
        c.byteOrder = crc::ByteOrder::LeastFirst;
    else if (!order.empty()) {
        wb.appendRefusal(u"InputG字节序应为big或little，空则都试\r\n");
        return false;
    }
    if (c.byteOrder && in.samples.front().crc.size() == 1)
        c.byteOrder = crc::ByteOrder::Single;
    return true;
}

std::u16string orderText(crc::ByteOrder order)
{
    switch (order) {
    case crc::ByteOrder::MostFirst:
        return u"，CRC高字节在前";
    case crc::ByteOrder::LeastFirst:
        return u"，CRC低字节在前";
    case crc::ByteOrder::Single:
        break;
    }
    return u"";
}

constexpr std::u16string_view kLooseText =
    u"样本太少而太长，多项式的候选无法一一列出：再加一个与已有样本等长的样本\r\n";

std::u16string searchReport(const SearchInput& in, const crc::SearchResult& r)
{
    const std::vector<crc::Sample>& samples = in.samples;
    std::u16string out = dec(samples.size()) + u"个样本，长度(字节)：";
    bool sameLength = true;
    for (const crc::Sample& s : samples) {
        out += (&s == &samples.front() ? u"" : u" ") + dec(s.message.size());
        sameLength = sameLength && s.message.size() == samples.front().message.size();
    }
    out += r.minWidth == r.maxWidth ? u"，宽度" + dec(r.minWidth) + u"\r\n"
                                    : u"，宽度" + dec(r.minWidth) + u"~" + dec(r.maxWidth) + u"\r\n";
    if (r.hits.empty()) {
        if (r.generatorLoose)
            out += kLooseText;
        else if (r.generatorOpen)
            out += u"样本不足以求多项式：需要两个等长的样本，或三种不同长度的样本（或在InputC给出多项式）\r\n";
        else if (r.minWidth == r.maxWidth)
            out += formatAscii("no CRC of width %d fits\r\n", r.minWidth);
        else
            out += formatAscii("no CRC of width %d to %d fits\r\n", r.minWidth, r.maxWidth);
        return out;
    }
    std::size_t sets = 0;
    for (const crc::SearchHit& h : r.hits) {
        for (const crc::ParameterSet& s : h.sets) {
            out += (s.catalogued ? rowName(*s.catalogued->row) : std::u16string(u"未收录")) + u": " +
                   parameterLine(s.model) + orderText(h.order) + u"\r\n";
            ++sets;
        }
        if (h.totalSets > h.sets.size())
            out += u"  同一多项式还有" + dec(h.totalSets - h.sets.size()) + u"组init/xorout也符合，未列出\r\n";
        if (h.freeBits > h.equivalentBits)
            out += u"  init和xorout有" + dec(h.freeBits - h.equivalentBits) + u"位样本没有确定：" +
                   (sameLength ? u"样本都一样长，再加一个不同长度的样本\r\n" : u"再加一个其他长度的样本\r\n");
        if (h.equivalentBits > 0)
            out += u"  多项式含因子(x+1)^" + dec(h.equivalentBits) + u"：" + dec(1 << h.equivalentBits) +
                   u"组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n";
    }
    if (r.hits.size() > 1)
        out += dec(r.hits.size()) + u"组多项式/反射/字节序都符合样本：再加样本可以排除（两个等长的样本最有效）\r\n";
    if (r.generatorLoose)
        out += kLooseText;
    if (r.candidatesCapped)
        out += u"候选多项式超过" + dec(crc::kMaxCandidates) + u"个，只试了前" + dec(crc::kMaxCandidates) +
               u"个：请再加样本\r\n";
    out += u"共列出" + dec(sets) + u"组参数\r\n";
    return out;
}

}  // namespace

Outcome calcCrcModels(Workbench& wb)
{
    std::vector<std::uint8_t> data;
    if (!bytes::readData(wb, data, kSmallFieldCapacity))
        return Outcome::Failed;
    std::optional<std::uint64_t> expected;
    if (!readHexNumber(wb.field(Field::InputC), expected)) {
        return refuse(wb, u"InputC期望的CRC应为hex，最多16位\r\n");
    }
    const std::u16string name = trim(wb.field(Field::InputB));
    if (name.empty()) {
        wb.appendResult(allModels(data, expected));
        return Outcome::Ok;
    }
    const crc::CatalogueModel* m = crc::findCatalogueModel(std::string_view(asciiOf(name)));
    if (!m) {
        return refuse(wb, u"没有这个CRC模型：" + name + u"（InputB清空则列出全部模型）\r\n");
    }
    const bool withCode = trim(wb.field(Field::InputD)) == u"1";
    wb.appendResult(oneModel(*m, data, expected, withCode));
    return m->supported ? Outcome::Ok : Outcome::Failed;
}

Outcome calcCrcSearch(Workbench& wb)
{
    SearchInput in;
    if (!readSearchInput(wb, in))
        return Outcome::Failed;
    const crc::SearchResult r = crc::searchCrc(in.samples, in.constraints);
    wb.appendResult(searchReport(in, r));
    return r.hits.empty() ? Outcome::Failed : Outcome::Ok;
}

}  // namespace korvex
