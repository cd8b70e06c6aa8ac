// The checksum and frame items. Every check of the fields happens before
// the first line goes to Result; each item sends its output with one append.
#include "items/checksum/checksum_items.h"

#include <cinttypes>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "algo/checksum/checksum.h"
#include "algo/checksum/frames.h"
#include "algo/crc/crc_catalogue.h"
#include "algo/crc/crc_codegen.h"
#include "algo/crc/crc_engine.h"
#include "algo/crc/crc_search.h"
#include "items/checksum/checksum_fields.h"
#include "items/crc/crc_samples.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

std::u16string dec(std::uint64_t v)
{
    return formatAscii("%" PRIu64, v);
}

// Pads to the digits the width in bits needs, rounded up: 16 bits give 4 digits, so 0x1f prints as
// 001f, and 5 bits give 2. The 0x prefix is left to the caller.
std::u16string hexValue(std::uint64_t v, int width)
{
    return formatAscii("%0*" PRIx64, (width + 3) / 4, v);
}

// A code unit from 0x80 up becomes DEL instead of being dropped. Dropping it would turn a mistyped
// name into a valid one: SUM-8 followed by a Chinese character would be looked up as SUM-8.
std::string asciiOf(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '\x7f';
    return out;
}

// Takes the lowest byte first and pushes it upward: 0x1234 with 2 bytes goes through 0x34 to
// 0x3412. Bytes of v above the given count are lost, so the count must cover the whole value.
std::uint64_t byteReversed(std::uint64_t v, std::size_t bytes)
{
    std::uint64_t r = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        r = r << 8 | (v >> (8 * i) & 0xffu);
    return r;
}

// ---- 校验和 -------------------------------------------------------------------

std::u16string checksumList(const std::vector<std::uint8_t>& data, std::optional<std::uint64_t> expected)
{
    const auto named = checksum::namedChecksums();
    std::u16string out = dec(named.size()) + u"个校验和，数据" + dec(data.size()) + u"字节\r\n";
    std::size_t matches = 0;
    for (const checksum::Named& n : named) {
        const int width = n.model.width;
        const std::uint32_t v = checksum::compute(n.model, data.data(), data.size());
        out += widenLatin1(n.name) + formatAscii("  %d  ", width) + hexValue(v, width);
        if (expected) {
            // The comparison goes by value and ignores the width, so an expected 0x12 marks a
            // 16-bit sum of 0x0012 as well as an 8-bit 0x12. With 2 bytes, 0x1200 would match that
            // same sum through the reversed test.
            const auto bytes = static_cast<std::size_t>(width / 8);
            if (v == *expected) {
                out += u"  <-- 等于InputD";
                // The reversed test is an else branch, so a value that reads the same both ways,
                // such as 0x1212, counts as one match.
                ++matches;
            } else if (bytes > 1 && byteReversed(v, bytes) == *expected) {
                out += u"  <-- 字节反序后等于InputD";
                ++matches;
            }
        }
        out += u"\r\n";
    }
    // The closing line appears only when an expected value was given; without one, zero matches
    // would say nothing about the data.
    if (expected)
        out += matches ? dec(matches) + u"个校验和与InputD相符\r\n" : u"没有校验和与InputD相符\r\n";
    return out;
}

// What each line computes, with the sums inside the Internet, Fletcher and
// Adler checksums.
std::u16string checksumSteps(const std::vector<std::uint8_t>& data)
{
    std::u16string out = u"checksum steps:\r\n";
    for (const checksum::Named& n : checksum::namedChecksums()) {
        out += widenLatin1(n.name) + u": " + widenLatin1(checksum::describe(n.model));
        const std::uint32_t v = checksum::compute(n.model, data.data(), data.size());
        switch (n.model.kind) {
        case checksum::Kind::Internet: {
            // The sum is kept in 64 bits with its carries still unfolded, so the line can show the
            // stage before folding.
            const std::uint64_t sum = checksum::internetWordSum(data.data(), data.size());
            // v is already the complement, so inverting its low 16 bits gives back the folded sum.
            // For a word sum of 0x12345 the carry 1 is added to 0x2345, giving 0x2346, and v is
            // 0xdcb9.
            out += formatAscii("; word sum 0x%" PRIx64 ", carries folded 0x%04x, complemented 0x%04x", sum,
                               ~v & 0xffffu, v);
            break;
        }
        case checksum::Kind::Fletcher16:
            // Both running sums are packed in the result, sum2 above sum1: 0x0403 means sum1 is
            // 0x03 and sum2 is 0x04. The two cases below split their 32 bits into halves in the
            // same way.
            out += formatAscii("; sum1 0x%02x, sum2 0x%02x (mod 255)", v & 0xffu, v >> 8);
            break;
        case checksum::Kind::Fletcher32:
            out += formatAscii("; sum1 0x%04x, sum2 0x%04x (mod 65535)", v & 0xffffu, v >> 16);
            break;
        case checksum::Kind::Adler32:
            out += formatAscii("; A 0x%04x (from 1), B 0x%04x (mod 65521)", v & 0xffffu, v >> 16);
            break;
        // Plain sums and XORs have no inner stage worth a line. They are listed instead of using a
        // default, so a compiler that checks switches over enums can point out a new kind.
        case checksum::Kind::Sum:
        case checksum::Kind::Xor:
            break;
        }
        out += u"\r\n";
    }
    return out;
}

// ---- the check of a frame: a CRC model or a checksum, by name --------------------

struct Check {
    // Taken from the table entry that was found, not from the user's typing, so FCS-16 shows under
    // its CRC catalogue name.
    std::u16string name;  // as shown
    // Tells which members are filled: crc and engine when true, sum when false. The other side
    // stays at its default and must not be used.
    bool isCrc = false;
    crc::Model crc;
    checksum::Model sum;
    int width = 0;

    // Built once for a run: a stream holds many frames.
    std::shared_ptr<const crc::Engine> engine;

    // Rounds up to whole bytes, so a 12-bit CRC takes 2 bytes in the frame and a 5-bit one takes
    // 1.
    std::size_t bytes() const { return static_cast<std::size_t>(width + 7) / 8; }
    std::uint64_t compute(const std::uint8_t* p, std::size_t n) const
    {
        // engine is used without a null test. This holds because readCheck, which builds each
        // Check, sets it whenever it sets isCrc.
        return isCrc ? engine->compute(p, n) : checksum::compute(sum, p, n);
    }
};

// The check InputD names; nullopt inside an optional for none. False after
// the refusal line.
bool readCheck(FieldReader& r, const Workbench& wb, frames::Framing framing, std::optional<Check>& check)
{
    // Cleared first, so a true return with an empty optional means that no check was asked for.
    check.reset();
    std::u16string name = trim(wb.field(Field::InputD));
    if (name.empty()) {
        if (framing != frames::Framing::Hdlc)
            return true;
        name = u"FCS-16";
    }
    const std::string ascii = asciiOf(name);
    Check c;
    // The checksum table is asked before the CRC catalogue, so a name found in both would mean the
    // checksum.
    if (const checksum::Named* n = checksum::findChecksum(ascii)) {
        c.name = widenLatin1(n->name);
        c.sum = n->model;
        c.width = n->model.width;
        check = c;
        return true;
    }
    // RFC 1662's names for the two HDLC frame check sequences.
    std::string_view model = ascii;
    // Upper case makes the FCS names match however they are typed. Other names go to the catalogue
    // as the user wrote them.
    const std::u16string upper = toUpperAscii(name);
    if (upper == u"FCS-16" || upper == u"FCS16")
        model = "CRC-16/IBM-SDLC";
    else if (upper == u"FCS-32" || upper == u"FCS32")
        model = "CRC-32/ISO-HDLC";
    const crc::CatalogueModel* m = crc::findCatalogueModel(model);
    if (!m) {
        r.refuse(Field::InputD, fields::kFrameCheck, u"a CRC model, FCS-16, FCS-32 or a checksum", typedAsGot(name));
        return false;
    }
    // Known to the catalogue but not computable here: check values travel through this code as
    // 64-bit integers. It gets its own refusal so the user can tell it from an unknown name.
    if (!m->supported) {
        r.refuse(Field::InputD, fields::kFrameCheck, u"a CRC of 1 to 64 bits", typedAsGot(name));
        return false;
    }
    c.name = widenLatin1(m->row->name);
    c.isCrc = true;
    c.crc = m->model;
    // Held by shared pointer, so copying c into the optional shares the engine instead of building
    // it again.
    c.engine = std::make_shared<const crc::Engine>(m->model);
    c.width = m->row->width;
    check = c;
    return true;
}

// Gives the same words the framing field accepts, so a report names the framing as the user typed
// it.
const char16_t* framingName(frames::Framing f)
{
    switch (f) {
    case frames::Framing::Cobs:
        return u"cobs";
    case frames::Framing::Slip:
        return u"slip";
    case frames::Framing::Hdlc:
        return u"hdlc";
    case frames::Framing::Length:
        return u"length";
    }
    return u"";
}

// What readFrameRequest collects for both items. data is the received stream for calcFrames and
// the payload for calcFrameEncode; start and lengthBytes in layout are filled for length framing
// only.
struct FrameRequest {
    std::vector<std::uint8_t> data;
    frames::Layout layout;
    std::optional<Check> check;
    bool checkLittle = false;  // the check's bytes least significant first
    bool listSteps = false;
};

// Every field of both frame items; false after the refusal line.
bool readFrameRequest(Workbench& wb, FieldReader& r, const FieldDecl& dataDecl, FrameRequest& q)
{
    // The fields are read in one short-circuit chain, so the first refused field ends the reading
    // and the user gets one refusal line. The choices arrive as indexes into their declarations.
    std::optional<std::size_t> framing, order, trace;
    if (!r.hex(Field::InputA, dataDecl, q.data) || !(framing = r.choice(Field::InputB, fields::kFraming)) ||
        !(order = r.choice(Field::InputC, fields::kFrameByteOrder)) ||
        !(trace = r.choice(Field::InputG, fields::kTraceSwitch)))
        return false;
    q.listSteps = *trace == 1;
    // Must keep the order of the choices in kFraming, since the chosen index is used directly.
    constexpr frames::Framing kFramings[] = {frames::Framing::Cobs, frames::Framing::Slip, frames::Framing::Hdlc,
                                             frames::Framing::Length};
    q.layout.framing = kFramings[*framing];
    if (!readCheck(r, wb, q.layout.framing, q.check))
        return false;
    // The splitter needs this size because the length field does not count the check; without it
    // the end of a length frame would be placed too early.
    q.layout.checkBytes = q.check ? q.check->bytes() : 0;
    const bool reflected = q.check && q.check->isCrc && q.check->crc.refout;
    // An explicit le wins; an empty choice follows refout, the reflection of the CRC's output. A
    // plain checksum with an empty choice is therefore read high byte first.
    q.checkLittle = *order == 1 || (*order == 0 && reflected);
    // Only an explicit le makes the length field little-endian. The convention for reflected CRCs
    // governs the check and does not reach this field.
    q.layout.lengthBigEndian = *order != 1;
    std::optional<std::uint64_t> start, lengthBytes;
    if (q.layout.framing == frames::Framing::Length) {
        // kFrameStart is declared optional, so the missing byte has to be caught here. With the
        // other framings InputE and InputF are not read at all, and whatever stands in them has no
        // effect.
        if (trimBlanks(wb.field(Field::InputE)).empty()) {
            r.refuse(Field::InputE, fields::kFrameStart, u"0 to 255 for length framing", u"nothing");
            return false;
        }
        if (!(start = r.number(Field::InputE, fields::kFrameStart)) ||
            !(lengthBytes = r.number(Field::InputF, fields::kFrameLengthBytes)))
            return false;
        q.layout.start = static_cast<std::uint8_t>(*start);
        q.layout.lengthBytes = static_cast<int>(*lengthBytes);
    }
    return true;
}

// The bytes 12 34 give 0x3412 when little and 0x1234 otherwise. Each byte is widened to 64 bits
// before the shift, because an int could not hold a shift of 32 or more. n is at most 8.
std::uint64_t checkFromBytes(const std::uint8_t* p, std::size_t n, bool little)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = little ? v | std::uint64_t{p[i]} << (8 * i) : v << 8 | p[i];
    return v;
}

// Empty without a check, and silent about the order for a one-byte check, where order has no
// meaning.
std::u16string checkTitle(const FrameRequest& q)
{
    if (!q.check)
        return u"";
    return u"，校验" + q.check->name +
           (q.check->bytes() == 1 ? u""
            : q.checkLittle       ? u"（低字节在前）"
                                  : u"（高字节在前）");
}

// Some faults belong to one framing and some are shared, so the wording depends on both. In
// Unterminated the last branch speaks for HDLC.
std::u16string faultText(const FrameRequest& q, const frames::Frame& f)
{
    const frames::Framing framing = q.layout.framing;
    switch (f.fault) {
    case frames::Fault::Unterminated:
        return framing == frames::Framing::Cobs   ? u"数据流结束，没有结束的0x00"
               : framing == frames::Framing::Slip ? u"数据流结束，没有结束的0xc0"
                                                  : u"数据流结束，没有结束的0x7e";
    case frames::Fault::CobsOverrun:
        return u"COBS长度码越过帧尾";
    case frames::Fault::BadEscape:
        return u"转义符0xdb后是" + formatAscii("0x%02x", f.badByte) + u"，应为0xdc或0xdd";
    case frames::Fault::EscapeAtEnd:
        // The same fault has two meanings: in HDLC an escape right before the closing flag is the
        // sender's abort sequence, in SLIP it is just an escape with nothing after it.
        return framing == frames::Framing::Hdlc ? u"7d 7e：发送方中止了这一帧" : u"转义符0xdb在帧尾";
    case frames::Fault::NotStart:
        // Here size is the length of the skipped run. The run takes an entry in the frame list, so
        // it also gets a number in the report.
        return u"不是帧头" + formatAscii("0x%02x", q.layout.start) + u"，跳过" + dec(f.size) + u"字节";
    case frames::Fault::ShortLength:
        return u"数据流结束，不够长度字段所说的字节";
    case frames::Fault::None:
        break;
    }
    return u"";
}

std::u16string frameReport(const FrameRequest& q, const std::vector<frames::Frame>& list)
{
    // The lines of the frames are built first and the heading is put in front at the end, since it
    // states totals known only after the loop.
    std::u16string body;
    // broken counts entries that give no usable payload, failed counts complete frames whose check
    // differs. A frame is never in both, because the broken ones leave the loop early.
    std::size_t broken = 0, failed = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const frames::Frame& f = list[i];
        // The stream's bytes of the frame, as received, follow its first line.
        const std::u16string received =
            q.listSteps ? u"  收到：" + hexRun(q.data.data() + f.offset, f.size) + u"\r\n" : u"";
        body += u"帧" + dec(i + 1) + u" @" + dec(f.offset);
        if (f.fault != frames::Fault::None) {
            body += u" 错误：" + faultText(q, f) + u"\r\n" + received;
            ++broken;
            continue;
        }
        const std::size_t checkBytes = q.check ? q.check->bytes() : 0;
        // This must come before the subtraction below: sizes are unsigned, so a 1-byte frame with
        // a 2-byte check would wrap to a huge payload length and read far past the frame.
        if (f.bytes.size() < checkBytes) {
            body +=
                u" 错误：帧只有" + dec(f.bytes.size()) + u"字节，不够" + dec(checkBytes) + u"字节的校验\r\n" + received;
            ++broken;
            continue;
        }
        const std::size_t payload = f.bytes.size() - checkBytes;
        body += u" 长度" + dec(payload) + u"：" + hexRun(f.bytes.data(), payload) + u"\r\n" + received;
        if (!q.check)
            continue;
        const int width = q.check->width;
        // The check is the tail of the unescaped bytes. Of 10 bytes with a 2-byte check, the first
        // 8 are the payload and the sole input to compute.
        const std::uint64_t got = checkFromBytes(f.bytes.data() + payload, checkBytes, q.checkLittle);
        const std::uint64_t want = q.check->compute(f.bytes.data(), payload);
        if (got == want) {
            body += u"  " + q.check->name + u" = 0x" + hexValue(want, width) + u" 正确\r\n";
        } else {
            body += u"  " + q.check->name + u" 收到0x" + hexValue(got, width) + u"，算得0x" + hexValue(want, width) +
                    u" 错误\r\n";
            ++failed;
        }
    }
    // The frame count is the size of the list, broken entries and skipped runs included.
    std::u16string out = framingName(q.layout.framing) + checkTitle(q) + u"：数据流" + dec(q.data.size()) + u"字节，" +
                         dec(list.size()) + u"帧";
    if (broken)
        out += u"，" + dec(broken) + u"帧损坏";
    if (failed)
        out += u"，" + dec(failed) + u"帧校验错误";
    return out + u"\r\n" + body;
}

// ---- 校验和反推 -----------------------------------------------------------------

std::u16string orderText(checksum::Order wire, std::size_t bytes)
{
    if (bytes == 1)
        return u"";
    return wire == checksum::Order::Big ? u"，校验值高字节在前" : u"，校验值低字节在前";
}

std::u16string crcOrderText(crc::ByteOrder order)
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

std::u16string crcParameters(const crc::Model& m)
{
    return formatAscii("width=%d poly=0x", m.width) + hexValue(m.poly, m.width) + u" init=0x" +
           hexValue(m.init, m.width) +
           formatAscii(" refin=%s refout=%s xorout=0x", m.refin ? "true" : "false", m.refout ? "true" : "false") +
           hexValue(m.xorout, m.width);
}

std::u16string searchReport(const std::vector<crc::Sample>& samples)
{
    // The checksum search has its own sample type, so message and check bytes are copied over as
    // received. Both searches then run on the same samples.
    std::vector<checksum::Sample> sums;
    sums.reserve(samples.size());
    for (const crc::Sample& s : samples)
        sums.push_back({s.message, s.crc});
    // Needs at least one sample, and takes the size of the first check value as the size for the
    // whole set.
    const std::size_t bytes = samples.front().crc.size();
    const std::vector<checksum::Match> matches = checksum::search(sums);
    const crc::SearchResult crcs = crc::searchCrc(samples, {});

    std::u16string out = dec(samples.size()) + u"个样本，校验值" + dec(bytes) + u"字节\r\n";
    std::size_t found = 0;
    if (bytes == 1 || bytes == 2 || bytes == 4) {
        out += matches.empty() ? u"校验和：没有符合的\r\n" : u"校验和：\r\n";
        for (const checksum::Match& m : matches) {
            // named is null when the matching parameters belong to no listed checksum; the line
            // and the C function then carry the general name.
            std::string title = m.named ? std::string(m.named->name) : "checksum";
            if (m.named && m.named->name == "SUM-8/TWOS")
                title += " (LRC)";
            out += widenLatin1(title) + u": " + widenLatin1(checksum::describe(m.model)) +
                   orderText(m.wireOrder, bytes) + u"\r\n";
            out += widenLatin1(
                checksum::cFunction(m.named ? crc::cIdentifier(m.named->name) : "checksum", m.model, "\r\n"));
            ++found;
        }
        // With one sample the initial value is solved from that sample, so the match holds by
        // construction and proves nothing until a second sample agrees.
        if (samples.size() == 1 && !matches.empty())
            out += u"只有1个样本：初始值由它求出，没有验证，再加样本\r\n";
    } else {
        out += u"校验和：校验值不是1、2或4字节，不试\r\n";
    }
    if (crcs.hits.empty()) {
        // Tells apart two empty results: the samples could not pin down a polynomial, or they
        // could and no CRC fits. Only the first is helped by the kinds of samples the line asks
        // for.
        out += crcs.generatorOpen || crcs.generatorLoose
                   ? u"CRC：样本不足以求多项式，需要两个等长的样本，或三种不同长度的样本\r\n"
                   : u"CRC：没有符合的\r\n";
    } else {
        out += u"CRC：\r\n";
        for (const crc::SearchHit& h : crcs.hits) {
            for (const crc::ParameterSet& s : h.sets) {
                const std::string name = s.catalogued ? std::string(s.catalogued->row->name) : "CRC-FOUND";
                out += (s.catalogued ? widenLatin1(name) : std::u16string(u"未收录")) + u": " + crcParameters(s.model) +
                       crcOrderText(h.order) + u"\r\n";
                // The digits 1 to 9 are the customary check input for CRCs. Their CRC under the
                // found parameters is handed to the C function generator.
                static constexpr std::uint8_t kCheckText[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
                out += widenLatin1(crc::cFunction(name, s.model, crc::compute(s.model, kCheckText, 9), "\r\n"));
                ++found;
            }
            // The notes of "CRC参数反推", in its words.
            if (h.totalSets > h.sets.size())
                out += u"  同一多项式还有" + dec(h.totalSets - h.sets.size()) + u"组init/xorout也符合，未列出\r\n";
            // For 2 equivalent bits the line reports 1 << 2 = 4 sets of init and xorout that give
            // equal results on whole bytes, so more samples cannot separate them.
            if (h.equivalentBits > 0)
                out += u"  多项式含因子(x+1)^" + dec(h.equivalentBits) + u"：" + dec(1 << h.equivalentBits) +
                       u"组init/xorout对任何整字节数据结果都相同，样本无法区分\r\n";
        }
        if (crcs.candidatesCapped)
            out += u"候选多项式超过" + dec(crc::kMaxCandidates) + u"个，只试了前" + dec(crc::kMaxCandidates) +
                   u"个：请再加样本\r\n";
    }
    // found counts the matches printed above, not the sets mentioned as unlisted.
    // calcChecksumSearch recognises the failure sentence at the end of the report, so the two
    // texts must change together and nothing may follow this line.
    out += found ? u"共" + dec(found) + u"个符合\r\n" : u"没有校验和或CRC符合样本\r\n";
    return out;
}

}  // namespace

Outcome calcChecksums(Workbench& wb)
{
    FieldReader r(wb);
    std::vector<std::uint8_t> data;
    std::optional<std::uint64_t> expected;
    if (!r.hex(Field::InputA, fields::kHexData, data))
        return r.refusal();
    std::optional<std::size_t> trace;
    // An empty InputD skips the number and leaves expected unset, which is different from an
    // expected value of 0. A filled one that is no valid number refuses the item before anything
    // is computed.
    if ((!trimBlanks(wb.field(Field::InputD)).empty() &&
         !(expected = r.number(Field::InputD, fields::kExpectedChecksum))) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)))
        return r.refusal();
    wb.appendResult(checksumList(data, expected) + (*trace == 1 ? checksumSteps(data) : u""));
    return Outcome::Ok;
}

Outcome calcChecksumSearch(Workbench& wb)
{
    std::vector<crc::Sample> samples;
    if (!readCrcSamples(wb, samples))
        return Outcome::Failed;
    const std::u16string report = searchReport(samples);
    wb.appendResult(report);
    // The report is sent even when nothing fits, because it explains why. The outcome is then
    // taken from its last sentence, and no further line is appended.
    if (report.ends_with(u"没有校验和或CRC符合样本\r\n")) {
        const std::u16string reason = u"没有校验和或CRC符合样本";
        wb.noteRefusal(reason);
        return Outcome::refused(reason);
    }
    return Outcome::Ok;
}

Outcome calcFrames(Workbench& wb)
{
    FieldReader r(wb);
    FrameRequest q;
    if (!readFrameRequest(wb, r, fields::kFrameStream, q))
        return r.refusal();
    // Damaged frames are part of the report and do not fail the item: the outcome is Ok once the
    // fields were read.
    wb.appendResult(frameReport(q, frames::split(q.layout, q.data)));
    return Outcome::Ok;
}

Outcome calcFrameEncode(Workbench& wb)
{
    FieldReader r(wb);
    FrameRequest q;
    if (!readFrameRequest(wb, r, fields::kFramePayload, q))
        return r.refusal();
    // A copy, because the check is appended to it while q.data must remain the bare payload whose
    // size is needed below.
    std::vector<std::uint8_t> body = q.data;
    std::u16string title = framingName(q.layout.framing);
    if (q.check) {
        const std::uint64_t v = q.check->compute(q.data.data(), q.data.size());
        const std::size_t n = q.check->bytes();
        for (std::size_t i = 0; i < n; ++i) {
            // The reverse of checkFromBytes. For v = 0x1234 and 2 bytes the shifts are 0 then 8
            // when little, sending 34 12, and 8 then 0 otherwise, sending 12 34.
            const std::size_t shift = 8 * (q.checkLittle ? i : n - 1 - i);
            body.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        title += u"，校验" + q.check->name + u" = 0x" + hexValue(v, q.check->width) +
                 (n == 1          ? u""
                  : q.checkLittle ? u"（低字节在前）"
                                  : u"（高字节在前）");
    }
    std::vector<std::uint8_t> frame;
    // The payload size is passed apart from body because the length field leaves out the check. A
    // failure is reported as a payload too long for that field, with the limit chosen by its 1 or
    // 2 bytes.
    if (!frames::encode(q.layout, body, q.data.size(), frame))
        return r.refuse(Field::InputA, fields::kFramePayload,
                        q.layout.lengthBytes == 2 ? u"at most 65535 bytes" : u"at most 255 bytes with a 1-byte length",
                        dec(q.data.size()) + u" bytes");
    std::u16string out = resultSection(title + u"，帧" + dec(frame.size()) + u"字节：\r\n", frame.data(), frame.size());
    // body still holds the payload and check before framing, so the user can compare it with the
    // finished frame.
    if (q.listSteps)
        out += resultSection(u"转义前（数据 + 校验）：\r\n", body.data(), body.size());
    wb.appendResult(out);
    return Outcome::Ok;
}

}  // namespace korvex
