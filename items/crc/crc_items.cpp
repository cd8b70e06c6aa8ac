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
#include "items/crc/crc_fields.h"
#include "items/crc/crc_samples.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// Narrows a typed model name for the catalogue lookup. Characters outside ASCII become 0x7f
// instead of being cut to their low byte, since a plain cast would turn U+0143 into 0x43, the
// letter C, and could match a model the user did not type.
std::string asciiOf(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '\x7f';
    return out;
}

// An optional number: nullopt for an empty field (no constraint), false
// after the refusal line.
bool readOptionalNumber(FieldReader& r, const Workbench& wb, Field f, const FieldDecl& decl,
                        std::optional<std::uint64_t>& value)
{
    // Cleared first, so a blank field gives "no constraint" whatever the caller's variable held
    // before.
    value.reset();
    if (trimBlanks(wb.field(f)).empty())
        return true;
    // An empty optional from the reader means a refused number here; the blank case has already
    // returned above, which is how callers can tell the two apart.
    value = r.number(f, decl);
    return value.has_value();
}

// Pads to the hex digits the width needs, rounded up: width 12 gives 3 digits, width 5 gives (5 +
// 3) / 4 = 2.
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

// Shared by the single-model output and the search report, so both print parameters in one form.
// The values are padded to the model's width, which needs a model that fits 64 bits.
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
    // A heading is written when the width changes from the previous row, so the grouping depends
    // on the catalogue listing equal widths next to each other.
    int group = 0;
    std::size_t matches = 0;
    for (const crc::CatalogueModel& m : crc::catalogueModels()) {
        if (m.row->width != group) {
            group = m.row->width;
            out += formatAscii("--- width %d ---\r\n", group);
        }
        out += rowName(*m.row) + formatAscii("  %d  ", m.row->width);
        // Models wider than 64 bits are listed but not computed, and they never count as a match.
        if (!m.supported) {
            out += u"不支持：宽度超过64位\r\n";
            continue;
        }
        const std::uint64_t v = crc::compute(m.model, data.data(), data.size());
        out += hexValue(v, m.row->width);
        if (expected) {
            // Reverses the CRC over its whole bytes, with the width rounded up. For width 12 and v
            // = 0xabc there are 2 bytes: the loop takes 0xbc, then 0x0a, giving 0xbc0a.
            const std::size_t bytes = static_cast<std::size_t>(m.row->width + 7) / 8;
            std::uint64_t swapped = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                swapped = swapped << 8 | (v >> (8 * i) & 0xffu);
            // The direct match is tested first, so a value that reads the same in both byte orders
            // is counted once. One-byte CRCs skip the second test because reversing them changes
            // nothing.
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
    // The parameters of an unsupported model come from the row's own text, since they need not fit
    // a 64-bit integer. This path returns early: no CRC, no comparison and no code, even if the
    // code switch is on.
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
    // The generated function is given CRLF line ends to match the rest of Result.
    if (withCode)
        out += widenLatin1(crc::cFunction(row.name, m.model, m.check, "\r\n"));
    return out;
}

// What readSearchInput hands to the search. A constraint left unset is an unknown to solve for or
// try, not a zero.
struct SearchInput {
    std::vector<crc::Sample> samples;
    crc::SearchConstraints constraints;
};

// Reads and checks every field; the first fault is appended and stops it.
bool readSearchInput(Workbench& wb, SearchInput& in)
{
    // The samples come first because the width and byte-order checks below read samples.front();
    // success guarantees at least one sample, with CRCs of equal size.
    if (!readCrcSamples(wb, in.samples))
        return false;

    crc::SearchConstraints& c = in.constraints;
    FieldReader r(wb);
    std::optional<std::uint64_t> width;
    if (!readOptionalNumber(r, wb, Field::InputB, fields::kCrcWidth, width))
        return false;
    if (width) {
        const auto w = static_cast<int>(*width);
        // Refuses a width that would leave a whole CRC byte unused. With 2 CRC bytes, width 8
        // gives 8 >= 8 and is refused, while width 9 passes because it needs the second byte.
        if ((in.samples.front().crc.size() - 1) * 8 >= static_cast<std::size_t>(w)) {
            wb.appendRefusal(u"CRC有" + dec(in.samples.front().crc.size()) + u"字节，宽度" + dec(w) + u"的CRC只有" +
                             dec((w + 7) / 8) + u"字节\r\n");
            return false;
        }
        c.width = w;
    }
    std::optional<std::size_t> reflection, order;
    // The fields are read left to right and the || stops at the first one refused, so the user
    // sees one fault at a time. The assignments inside the condition keep the chosen positions for
    // use below.
    if (!readOptionalNumber(r, wb, Field::InputC, fields::kSearchPolynomial, c.poly) ||
        !readOptionalNumber(r, wb, Field::InputD, fields::kSearchInit, c.init) ||
        !readOptionalNumber(r, wb, Field::InputE, fields::kSearchXorout, c.xorout) ||
        !(reflection = r.choice(Field::InputF, fields::kSearchReflection)) ||
        !(order = r.choice(Field::InputG, fields::kSearchByteOrder)))
        return false;
    // In the order of the declaration's choices.
    constexpr crc::Reflection kReflections[] = {crc::Reflection::Any, crc::Reflection::In, crc::Reflection::Out,
                                                crc::Reflection::Both, crc::Reflection::None};
    c.reflection = kReflections[*reflection];
    if (*order == 1)
        c.byteOrder = crc::ByteOrder::MostFirst;
    else if (*order == 2)
        c.byteOrder = crc::ByteOrder::LeastFirst;
    // A single byte has no order, so a typed big or little is replaced; an unset order stays
    // unset.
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

// Used both when nothing was found and after a list of hits. It carries its own line break, which
// the reason extraction in calcCrcSearch needs.
constexpr std::u16string_view kLooseText =
    u"样本太少而太长，多项式的候选无法一一列出：再加一个与已有样本等长的样本\r\n";

// The first line sums up the samples and, without hits, the second gives the reason. calcCrcSearch
// cuts that second line out by position, so nothing may be inserted between them.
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
    // The order of the tests matters: "nothing fits" is claimed only when neither generator flag
    // is set, because otherwise the samples were too few to decide.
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
        // freeBits includes the equivalent bits, which no sample can settle, so only the
        // difference is reported as undecided: 3 free bits with 1 equivalent leave 2 that another
        // sample length may fix.
        if (h.freeBits > h.equivalentBits)
            out += u"  init和xorout有" + dec(h.freeBits - h.equivalentBits) + u"位样本没有确定：" +
                   (sameLength ? u"样本都一样长，再加一个不同长度的样本\r\n" : u"再加一个其他长度的样本\r\n");
        // Each equivalent bit doubles the number of indistinguishable init/xorout pairs, hence the
        // shift: 2 bits give 1 << 2 = 4 sets.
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

// InputD is read only after a model name has been found, so with InputB empty the code switch has
// no effect and a bad value there goes unreported.
Outcome calcCrcModels(Workbench& wb)
{
    FieldReader r(wb);
    std::vector<std::uint8_t> data;
    std::optional<std::uint64_t> expected;
    if (!r.hex(Field::InputA, fields::kHexData, data))
        return r.refusal();
    if (data.size() > static_cast<std::size_t>(kSmallFieldCapacity))
        return r.refuse(Field::InputA, fields::kHexData, formatAscii("at most %d bytes", kSmallFieldCapacity),
                        dec(data.size()));
    if (!readOptionalNumber(r, wb, Field::InputC, fields::kExpectedCrc, expected))
        return r.refusal();
    const std::optional<std::u16string> typed = r.text(Field::InputB, fields::kCrcModelOrAll);
    const std::u16string name = trim(*typed);
    if (name.empty()) {
        wb.appendResult(allModels(data, expected));
        return Outcome::Ok;
    }
    // The lookup returns null for an unknown name, which is refused with the field's rule and the
    // text as typed.
    const crc::CatalogueModel* m = crc::findCatalogueModel(std::string_view(asciiOf(name)));
    if (!m) {
        const std::string_view takes = fields::kCrcModelOrAll.ruleEn;
        return r.refuse(Field::InputB, fields::kCrcModelOrAll, std::u16string(takes.begin(), takes.end()),
                        typedAsGot(name));
    }
    std::optional<std::size_t> code;
    if (!(code = r.choice(Field::InputD, fields::kCrcCodeSwitch)))
        return r.refusal();
    wb.appendResult(oneModel(*m, data, expected, *code == 1));
    if (!m->supported) {
        // The model's own lines say why; the last of them is the reason.
        const std::u16string reason = u"不支持：宽度" + dec(m->row->width) + u"位，本工具计算1~64位的CRC";
        // The model's lines stay in Result, but the run still counts as refused, with the same
        // reason in the note and the outcome.
        wb.noteRefusal(reason);
        return Outcome::refused(reason);
    }
    return Outcome::Ok;
}

Outcome calcCrcSearch(Workbench& wb)
{
    SearchInput in;
    if (!readSearchInput(wb, in))
        return Outcome::Failed;
    const crc::SearchResult r = crc::searchCrc(in.samples, in.constraints);
    const std::u16string report = searchReport(in, r);
    wb.appendResult(report);
    if (!r.hits.empty())
        return Outcome::Ok;
    // Nothing fits: the line after the samples' summary says why.
    const std::size_t from = report.find(u"\r\n") + 2;
    // Takes the text up to the next line break, without the break itself. Each no-hit branch of
    // searchReport ends its line with "\r\n", so the second find succeeds.
    const std::u16string reason = report.substr(from, report.find(u"\r\n", from) - from);
    wb.noteRefusal(reason);
    return Outcome::refused(reason);
}

}  // namespace korvex
