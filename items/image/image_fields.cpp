#include "items/image/image_items.h"

#include <cinttypes>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "algo/crc/crc_catalogue.h"
#include "algo/image/image.h"
#include "algo/image/image_checksum.h"
#include "algo/image/image_edit.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "platform/codepage.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image;

// At most this many ranges of each kind are listed by image-diff, and
// segments, gaps and map lines by image-info (the totals stay exact).
constexpr std::size_t kMaxListedRanges = 100;
// The largest address range a checksum goes through, gaps included.
constexpr std::uint64_t kMaxChecksumRange = std::uint64_t{1} << 32;
// At most this many diagnostics of a refused file are shown.
constexpr std::size_t kMaxShownDiagnostics = 20;

std::string fieldUtf8(const Workbench& wb, Field f)
{
    return platform::utf16ToUtf8(trimBlanks(wb.field(f)));
}

std::u16string u16(std::string_view s)
{
    return platform::utf8ToUtf16(s);
}

std::u16string line(std::u16string_view text)
{
    return std::u16string(text) + u"\r\n";
}

// Lines go to Result through this: the refusal and the report alike.
class Report {
public:
    explicit Report(Workbench* wb) : wb_(wb) {}
    Outcome refuse(std::u16string_view text)
    {
        if (wb_) {
            wb_->noteRefusal(text);
            wb_->appendResult(line(text));
        }
        return Outcome::Failed;
    }
    void add(std::u16string_view text) { out_ += line(text); }
    // Under a list cut short: how many lines were left out (none: nothing).
    void addMore(std::uint64_t notListed)
    {
        if (notListed)
            add(u"\u2026" + formatAscii(" and %" PRIu64 " more", notListed));
    }
    void flush()
    {
        if (wb_ && !out_.empty())
            wb_->appendResult(out_);
        out_.clear();
    }
    Workbench* wb() const { return wb_; }

private:
    Workbench* wb_;
    std::u16string out_;
};

struct InputPath {
    std::u16string shown;
    std::filesystem::path path;
    std::optional<std::uint64_t> base;  // path@address: a raw binary there
};

enum class PathUse { Input, Output };

// A path as typed or pasted: surrounding blanks and one pair of double
// quotes are not part of it; "path@0x08004000" gives an input binary's
// address. An existing file of the exact name is that file, "@" and all; an
// output takes no address.
std::optional<InputPath> readPath(std::u16string_view typed, Field f, std::u16string& why,
                                  PathUse use = PathUse::Input)
{
    std::u16string_view text = trimBlanks(typed);
    InputPath p;
    const std::size_t at = text.rfind(u'@');
    if (at != std::u16string_view::npos && at > 0) {
        if (const auto base = parseUnsigned(platform::utf16ToUtf8(text.substr(at + 1)))) {
            const auto whole = platform::pathFromText(unquotedPath(text));
            std::error_code ec;
            if (!whole || !std::filesystem::exists(std::filesystem::symlink_status(*whole, ec))) {
                if (use == PathUse::Output) {
                    why = std::u16string(fieldName(f)) + u": " + std::u16string(text) +
                          u": an address is for input files only; put a file name with @ in double quotes";
                    return std::nullopt;
                }
                p.base = base;
                text = trimBlanks(text.substr(0, at));
            }
        }
    }
    text = unquotedPath(text);
    if (text.empty()) {
        why = std::u16string(fieldName(f)) + u": no file path";
        return std::nullopt;
    }
    p.shown = std::u16string(text);
    const std::optional<std::filesystem::path> named = platform::pathFromText(p.shown);
    if (!named) {
        why = std::u16string(fieldName(f)) + u": not a usable file path";
        return std::nullopt;
    }
    p.path = *named;
    return p;
}

std::optional<InputPath> readPath(const Workbench& wb, Field f, std::u16string& why, PathUse use = PathUse::Input)
{
    return readPath(wb.field(f), f, why, use);
}

// The lines of a field that takes one path a line (blank lines skipped).
std::vector<std::u16string_view> pathLines(const Workbench& wb, Field f)
{
    std::vector<std::u16string_view> out;
    std::u16string_view text = wb.field(f);
    while (!text.empty()) {
        const std::size_t nl = text.find(u'\n');
        std::u16string_view one = text.substr(0, nl);
        text.remove_prefix(nl == std::u16string_view::npos ? text.size() : nl + 1);
        if (!trimBlanks(one).empty())
            out.push_back(one);
    }
    return out;
}

std::uint64_t fileSizeOf(const Workbench& wb, Field f)
{
    std::u16string why;
    const auto p = readPath(wb, f, why);
    if (!p)
        return 0;
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(p->path, ec);
    return ec ? 0 : n;
}

// A format field: "" gives Unknown; a name that is none gives nullopt.
std::optional<Format> readFormat(const Workbench& wb, Field f)
{
    const std::string key = fieldUtf8(wb, f);
    if (key.empty())
        return Format::Unknown;
    const Format fmt = formatFromKey(key);
    if (fmt == Format::Unknown)
        return std::nullopt;
    return fmt;
}

// The output format from the file name when the field leaves it open.
Format formatFromExtension(const std::filesystem::path& p)
{
    std::string ext = p.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    if (ext == "h")
        return Format::CArray;
    if (ext == "s" || ext == "s1" || ext == "s2" || ext == "s3" || ext == "srec" || ext == "mot" || ext == "s19" ||
        ext == "s28" || ext == "s37")
        return Format::SRecord;
    return formatFromKey(ext);
}

// What an output format field asks for: the format (Unknown when it leaves
// it to the name) and the words after it.
struct OutputFormat {
    Format format = Format::Unknown;
    bool lf = false;         // "lf": LF line ends ("crlf", the default, CR LF)
    bool wideTiTxt = false;  // "wide": TI-TXT addresses past 0xFFFFF
};

// "hex", "srec lf", "lf", "titxt wide", ...: nullopt for any other word.
std::optional<OutputFormat> readOutputFormatField(const Workbench& wb, Field f)
{
    OutputFormat o;
    bool named = false;
    const std::string text = fieldUtf8(wb, f);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t')
            ++j;
        std::string word = text.substr(i, j - i);
        i = j;
        for (char& c : word)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (word.empty())
            continue;
        if (word == "lf" || word == "crlf")
            o.lf = word == "lf";
        else if (word == "wide")
            o.wideTiTxt = true;
        else if (!named && formatFromKey(word) != Format::Unknown) {
            o.format = formatFromKey(word);
            named = true;
        } else
            return std::nullopt;
    }
    return o;
}

// The output format from the field, else from the output's name; a field
// and a name that say different formats are refused (a .bin holding HEX
// text would be flashed as data). Unknown when neither says.
std::optional<Format> outputFormatFor(const OutputFormat& asked, Field f, const InputPath& out, Report& rep)
{
    const Format byName = formatFromExtension(out.path);
    if (asked.format == Format::Unknown)
        return byName;
    if (byName != Format::Unknown && byName != asked.format) {
        rep.refuse(std::u16string(fieldName(f)) + u": the output format " + u16(formatKey(asked.format)) +
                   u" and the output's name " + out.shown + u" (" + u16(formatKey(byName)) + u") disagree");
        return std::nullopt;
    }
    return asked.format;
}

std::u16string hexAddress(std::uint64_t a, int digits = 8)
{
    return formatAscii("0x%0*" PRIX64, digits, a);
}

std::u16string rangeText(std::uint64_t first, std::uint64_t last, int digits = 8)
{
    return hexAddress(first, digits) + u"-" + hexAddress(last, digits);
}

std::u16string sizeText(std::uint64_t n)
{
    return formatAscii("%" PRIu64 " bytes (0x%" PRIX64 ")", n, n);
}

// How a raw binary is given, for a file whose content shows no format;
// `formatField` is the item's input format field, if it has one.
std::u16string binaryHint(const std::u16string& shown, std::optional<Field> formatField)
{
    const std::u16string address = u"given an address (" + shown + u"@0x08000000)";
    if (!formatField)
        return u"; a raw binary is read as binary when named .bin or " + address;
    return u"; a raw binary is read as binary when named .bin, " + address + u" or the format bin in " +
           std::u16string(fieldName(*formatField));
}

std::u16string readFailure(const std::u16string& shown, const ReadResult& r,
                           std::optional<Field> formatField = std::nullopt)
{
    switch (r.status) {
    case ReadResult::Status::Empty:
        return shown + u": " + u16(r.reason);
    case ReadResult::Status::Unrecognised:
        return shown + u": not Intel HEX, S-record, TI-TXT or ELF (" + u16(r.reason) + u")" +
               binaryHint(shown, formatField);
    case ReadResult::Status::OpenFailed:
        // A refused file gets the line every item gives it; a read that
        // failed midway says where.
        if (r.refusal != platform::OpenRefusal::None)
            return platform::refusalLine(r.refusal, r.error, shown);
        return u"cannot read " + shown + u": " + u16(r.reason);
    case ReadResult::Status::TooMuchData:
        return shown + formatAscii(": more than %" PRIu64 " MiB of data: refused", kMaxDataBytes >> 20);
    case ReadResult::Status::Cancelled:
        return u"calculation cancelled";
    case ReadResult::Status::Ok:
        break;
    }
    return u"";
}

// The format an input is read as: raw binary only when the user says so
// (an address, the format field, a .bin name); otherwise what was given, or
// Unknown to find it from the content.
Format inputFormat(const InputPath& in, Format given)
{
    if (in.base && (given == Format::Unknown || given == Format::Binary))
        return Format::Binary;
    if (given != Format::Unknown)
        return given;
    std::string ext = in.path.extension().string();
    for (char& c : ext)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return ext == ".bin" ? Format::Binary : Format::Unknown;
}

// Reads one input; on any fault appends its lines (the path, each
// diagnostic, and that nothing was used) and returns nullopt. `formatField`
// names the item's input format field in the line of a file whose format is
// not found.
std::optional<ReadResult> readInput(Workbench& wb, const InputPath& in, Format forced, Report& rep,
                                    std::optional<Field> formatField = std::nullopt)
{
    ReadOptions o;
    o.format = inputFormat(in, forced);
    o.binaryBase = in.base.value_or(0);
    o.progress = [&wb](std::uint64_t done, std::uint64_t total) { return wb.progress(done, total); };
    ReadResult r = readImageFile(in.path, o);
    if (r.status != ReadResult::Status::Ok) {
        rep.refuse(readFailure(in.shown, r, formatField));
        return std::nullopt;
    }
    if (r.errors != 0) {
        std::u16string out;
        std::size_t shown = 0;
        for (const Diagnostic& d : r.diagnostics)
            if (d.error && shown++ < kMaxShownDiagnostics) {
                const std::u16string text = in.shown + u": " + u16(d.text);
                wb.noteRefusal(text);  // the first fault is the reason
                out += line(text);
            }
        out += line(in.shown +
                    formatAscii(": %" PRIu64 " error%s: the image is not used", r.errors, r.errors == 1 ? "" : "s"));
        wb.appendResult(out);
        return std::nullopt;
    }
    return r;
}

// Convert, stamp and merge make nothing of an image without data.
bool refusedForNoData(const InputPath& in, const ReadResult& r, Report& rep)
{
    if (!r.image.empty())
        return false;
    rep.refuse(in.shown + u": the image holds no data");
    return true;
}

std::u16string summary(const std::u16string& shown, const ReadResult& r)
{
    return shown + u": " + u16(formatName(r.format)) +
           formatAscii(", %zu segment%s, %" PRIu64 " data bytes", r.image.segmentCount(),
                       r.image.segmentCount() == 1 ? "" : "s", r.image.dataBytes());
}

std::optional<std::uint8_t> readFill(const Workbench& wb, Field f, bool& bad)
{
    bad = false;
    const std::string t = fieldUtf8(wb, f);
    if (t.empty())
        return std::nullopt;
    const auto v = parseUnsigned(t);
    if (!v || *v > 0xff) {
        bad = true;
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*v);
}

std::optional<Range> readRange(const Workbench& wb, Field f, bool& bad)
{
    bad = false;
    const std::string t = fieldUtf8(wb, f);
    if (t.empty())
        return std::nullopt;
    const auto r = parseRange(t);
    bad = !r;
    return r;
}

// The address range and fill byte of a selection; nullopt after refusing
// either. The range's refusal shows `forms` as its example.
std::optional<Selection> readSelection(const Workbench& wb, Field range, Field fill, std::u16string_view forms,
                                       Report& rep)
{
    bool bad = false;
    Selection sel;
    sel.keep = readRange(wb, range, bad);
    if (bad) {
        rep.refuse(std::u16string(fieldName(range)) + u": address range must be like " + std::u16string(forms));
        return std::nullopt;
    }
    sel.fill = readFill(wb, fill, bad);
    if (bad) {
        rep.refuse(std::u16string(fieldName(fill)) + u": fill byte must be 0x00 to 0xFF");
        return std::nullopt;
    }
    return sel;
}

// Writes the pieces to `out`; appends the failure line naming the path.
bool writeOutput(const InputPath& out, const std::vector<Piece>& pieces, const WriteOptions& o, Report& rep)
{
    OutputFile file;
    std::string why = file.open(out.path);
    if (why.empty())
        why = writeImage(file, pieces, o);
    if (why.empty())
        why = file.commit();
    if (!why.empty()) {
        rep.refuse(u"cannot write " + out.shown + u": " + u16(why));
        return false;
    }
    return true;
}

std::string arrayNameFor(const std::filesystem::path& p)
{
    return p.stem().string();
}

// The largest output a fill may make: what the image itself may hold.
bool fillTooLarge(const std::vector<Piece>& pieces, Report& rep)
{
    // Disjoint pieces hold at most 2^64 bytes; the sum wraps to 0 only
    // there, as does a fill of the whole address space (a piece of size 0).
    std::uint64_t n = 0;
    bool whole = false;
    for (const Piece& p : pieces) {
        whole = whole || p.size == 0 || n + p.size < n;
        n += p.size;
    }
    if (!whole && n <= kMaxDataBytes)
        return false;
    const std::string held = whole ? std::string("18446744073709551616") : std::to_string(n);
    rep.refuse(formatAscii("the output would hold %s bytes with its gaps filled, more than %" PRIu64
                           " MiB: give a smaller address range",
                           held.c_str(), kMaxDataBytes >> 20));
    return true;
}

bool outputIsAnInput(const InputPath& out, const std::vector<const InputPath*>& ins, Field outField, Report& rep)
{
    for (const InputPath* in : ins)
        if (in && samePath(out.path, in->path)) {
            rep.refuse(std::u16string(fieldName(outField)) + u": the output is an input file: " + out.shown);
            return true;
        }
    return false;
}

// Pieces shifted by a signed offset; false when an address would leave
// 0..2^64-1.
bool shifted(std::vector<Piece>& pieces, std::int64_t offset)
{
    for (Piece& p : pieces) {
        if (offset < 0) {
            const std::uint64_t down = 0 - static_cast<std::uint64_t>(offset);
            if (p.start < down)
                return false;
            p.start -= down;
        } else {
            const std::uint64_t up = static_cast<std::uint64_t>(offset);
            if (p.start + p.size - 1 > UINT64_MAX - up)
                return false;
            p.start += up;
        }
    }
    return true;
}

// --- 镜像信息 ------------------------------------------------------------------

std::u16string mapBar(std::uint64_t lo, std::uint64_t hi, std::uint64_t first, std::uint64_t last)
{
    constexpr int kWidth = 48;
    const long double span = static_cast<long double>(hi - lo) + 1;
    int a = static_cast<int>(static_cast<long double>(first - lo) * kWidth / span);
    int b = static_cast<int>(static_cast<long double>(last - lo) * kWidth / span);
    a = std::min(a, kWidth - 1);
    b = std::min(std::max(b, a), kWidth - 1);
    std::u16string bar(kWidth, u'.');
    for (int i = a; i <= b; ++i)
        bar[static_cast<std::size_t>(i)] = u'#';
    return u"|" + bar + u"|";
}

// The ELF sections the image came from, by name, at their load addresses;
// a section the program runs elsewhere says where.
void addSections(Report& rep, const ReadResult& r, int digits)
{
    int nameWidth = 4;
    for (const ElfSection& s : r.sections)
        nameWidth = std::max(nameWidth, std::min(static_cast<int>(s.name.size()), 24));
    const int w = digits + 2;
    rep.add(formatAscii("sections: %" PRIu64, r.recordCounts[1]));
    rep.add(formatAscii("  %-*s  %-*s  %-*s  length", nameWidth, "name", w, "start", w, "end"));
    for (const ElfSection& s : r.sections) {
        std::u16string l =
            u"  " + u16(s.name) +
            std::u16string(static_cast<std::size_t>(std::max(0, nameWidth - static_cast<int>(s.name.size()))), u' ') +
            u"  " + hexAddress(s.address, digits) + u"  " + hexAddress(s.address + s.size - 1, digits) +
            formatAscii("  %-10" PRIu64 "  0x%" PRIX64, s.size, s.size);
        if (s.runAddress != s.address)
            l += u", runs at " + hexAddress(s.runAddress, digits);
        rep.add(l);
    }
    if (r.sections.size() < r.recordCounts[1])
        rep.add(u"\u2026 and " + formatAscii("%" PRIu64, r.recordCounts[1] - r.sections.size()) + u" more");
}

}  // namespace

Outcome calcImageInfo(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    const auto format = readFormat(wb, Field::InputB);
    if (!format)
        return rep.refuse(u"InputB: format must be hex, srec, titxt, elf or bin (empty: found from the content)");
    if (!trimBlanks(wb.field(Field::InputC)).empty()) {
        const auto base = parseUnsigned(fieldUtf8(wb, Field::InputC));
        if (!base)
            return rep.refuse(u"InputC: base address must be hex with 0x or decimal");
        if (!in->base)
            in->base = base;
    }
    ReadOptions o;
    o.format = inputFormat(*in, *format);
    o.binaryBase = in->base.value_or(0);
    o.progress = [&wb](std::uint64_t done, std::uint64_t total) { return wb.progress(done, total); };
    const ReadResult r = readImageFile(in->path, o);
    if (r.status != ReadResult::Status::Ok)
        return rep.refuse(readFailure(in->shown, r, Field::InputB));

    const Image& img = r.image;
    const int digits = img.highest() > 0xffffffffu || (img.entry && *img.entry > 0xffffffffu) ? 16 : 8;
    rep.add(u"file: " + in->shown);
    std::u16string fmt = u"format: " + u16(formatName(r.format)) + formatAscii(", %" PRIu64 " bytes", r.fileSize);
    if (r.format != Format::Binary && r.format != Format::Elf)
        fmt += formatAscii(", %" PRIu64 " lines", r.lines);
    rep.add(fmt);
    std::u16string counts;
    auto count = [&](const char* label, std::uint64_t n) {
        if (n)
            counts += formatAscii("%s%s x%" PRIu64, counts.empty() ? "" : ", ", label, n);
    };
    switch (r.format) {
    case Format::IntelHex:
        for (int t = 0; t < 6; ++t) {
            char label[8];
            std::snprintf(label, sizeof label, "%02d", t);
            count(label, r.recordCounts[t]);
        }
        break;
    case Format::SRecord:
        for (int t = 0; t < 10; ++t) {
            char label[8];
            std::snprintf(label, sizeof label, "S%d", t);
            count(label, r.recordCounts[t]);
        }
        break;
    case Format::TiTxt:
        count("@address", r.recordCounts[0]);
        count("data lines", r.recordCounts[1]);
        break;
    case Format::Elf:
        count("PT_LOAD", r.recordCounts[0]);
        count("sections", r.recordCounts[1]);
        break;
    default:
        break;
    }
    if (!counts.empty())
        rep.add(u"records: " + counts);

    const crc::CatalogueModel* crc32 = crc::findCatalogueModel("CRC-32/ISO-HDLC");
    const crc::Engine engine(crc32->model);
    const int w = digits + 2;
    rep.add(formatAscii("segments: %zu", img.segmentCount()));
    if (img.empty())
        rep.add(u"no data");
    if (!img.empty()) {
        rep.add(formatAscii("  %-*s  %-*s  %-10s  %-10s  %s", w, "start", w, "end", "length", "", "CRC-32"));
        const std::size_t listed = std::min(img.segmentCount(), kMaxListedRanges);
        for (std::size_t i = 0; i < listed; ++i) {
            const Segment s = img.segment(i);
            const std::uint64_t c = engine.compute(s.data, static_cast<std::size_t>(s.size));
            rep.add(u"  " + hexAddress(s.start, digits) + u"  " + hexAddress(s.end() - 1, digits) +
                    formatAscii("  %-10" PRIu64 "  0x%-8" PRIX64 "  0x%08" PRIX64, s.size, s.size, c));
        }
        rep.addMore(img.segmentCount() - listed);
        if (img.segmentCount() > 1) {
            const std::size_t gaps = img.segmentCount() - 1;
            rep.add(formatAscii("gaps: %zu", gaps));
            for (std::size_t i = 1; i <= std::min(gaps, kMaxListedRanges); ++i) {
                const std::uint64_t first = img.segment(i - 1).end(), last = img.segment(i).start - 1;
                rep.add(u"  " + hexAddress(first, digits) + u"  " + hexAddress(last, digits) +
                        formatAscii("  %-10" PRIu64 "  0x%" PRIX64, last - first + 1, last - first + 1));
            }
            rep.addMore(gaps - std::min(gaps, kMaxListedRanges));
        }
        if (r.format == Format::Elf && r.recordCounts[1] > 0)
            addSections(rep, r, digits);
        rep.add(u"data: " + sizeText(img.dataBytes()));
        rep.add(u"lowest: " + hexAddress(img.lowest(), digits) + u", highest: " + hexAddress(img.highest(), digits));
    }
    rep.add(img.entry ? u"entry: " + hexAddress(*img.entry, digits) : std::u16string(u"entry: none"));
    if (r.format == Format::SRecord) {
        std::string shown;
        for (char c : img.header)
            shown += (c >= 0x20 && c < 0x7f) ? c : '.';
        rep.add(u"header: \"" + u16(shown) + u"\"");
    }
    if (!img.empty()) {
        rep.add(u"map:");
        const std::size_t listed = std::min(img.segmentCount(), kMaxListedRanges);
        for (std::size_t i = 0; i < listed; ++i) {
            const Segment s = img.segment(i);
            rep.add(u"  " + hexAddress(s.start, digits) + u" " +
                    mapBar(img.lowest(), img.highest(), s.start, s.end() - 1) + formatAscii(" %" PRIu64, s.size));
        }
        rep.addMore(img.segmentCount() - listed);
    }
    for (const Diagnostic& d : r.diagnostics) {
        rep.add(u16(d.error ? "error: " : "note: ") + u16(d.text));
        if (d.error)
            wb.noteRefusal(in->shown + u": " + u16(d.text));
    }
    if (r.diagnostics.size() < r.errors + r.notes)
        rep.add(formatAscii("... and %" PRIu64 " more", r.errors + r.notes - r.diagnostics.size()));
    if (r.errors)
        rep.add(formatAscii("%" PRIu64 " error%s: the image is not converted, stamped or merged", r.errors,
                            r.errors == 1 ? "" : "s"));
    rep.flush();
    // The same segments for a front end that draws the map, after the text.
    AddressMap map;
    map.title = in->shown;
    map.spans.reserve(img.segmentCount());
    for (std::size_t i = 0; i < img.segmentCount(); ++i) {
        const Segment s = img.segment(i);
        map.spans.push_back({s.start, s.size});
    }
    wb.showAddressMap(map);
    return r.errors ? Outcome::Failed : Outcome::Ok;
}

std::uint64_t imageInfoWorkSize(const Workbench& wb)
{
    return fileSizeOf(wb, Field::InputA);
}

// --- 镜像转换 ------------------------------------------------------------------

namespace {

// The ranges kept and the fills of an output, as srec_cat's -crop and -fill
// take them: several ranges, several fills each over its own ranges.
struct Shaping {
    std::optional<std::vector<Range>> keep;
    std::vector<FillRule> fills;
};

std::optional<Shaping> readShaping(const Workbench& wb, Field range, Field fill, Report& rep)
{
    Shaping sh;
    if (const std::string t = fieldUtf8(wb, range); !t.empty()) {
        sh.keep = parseRangeList(t);
        if (!sh.keep) {
            rep.refuse(std::u16string(fieldName(range)) +
                       u": address ranges must be like 0x08000000-0x0803FFFF or 0x08000000+0x40000, "
                       u"several separated by commas");
            return std::nullopt;
        }
    }
    if (const std::string t = fieldUtf8(wb, fill); !t.empty()) {
        auto rules = parseFillRules(t);
        if (!rules) {
            rep.refuse(std::u16string(fieldName(fill)) +
                       u": fill byte must be 0x00 to 0xFF, alone or followed by the ranges it fills, "
                       u"like 0xFF 0x08000000-0x0800FFFF; 0x00 0x08020000+0x100");
            return std::nullopt;
        }
        sh.fills = std::move(*rules);
    }
    return sh;
}

// The image's pieces with the ranged fills laid in and cut to the kept
// ranges; `fillAll` the byte for every other gap (a fill without ranges, or
// 0xFF for a binary output), which the caller lays over its span. nullopt
// after refusing an output too large.
std::optional<std::vector<Piece>> shapedPieces(const Image& img, const Shaping& sh, bool binary,
                                               std::optional<std::uint8_t>& fillAll, Report& rep)
{
    std::vector<Piece> pieces = selectPieces(img, Selection{});
    fillAll.reset();
    for (const FillRule& rule : sh.fills) {
        if (rule.ranges.empty())
            fillAll = rule.byte;
        else if (fillTooLarge(pieces = fillGaps(pieces, rule.ranges, rule.byte), rep))
            return std::nullopt;
    }
    if (!fillAll && binary)
        fillAll = 0xff;
    if (sh.keep)
        pieces = cropPieces(pieces, *sh.keep);
    return pieces;
}

// The first to the last byte of the pieces.
std::vector<Range> spanOf(const std::vector<Piece>& pieces)
{
    if (pieces.empty())
        return {};
    return {{pieces.front().start, pieces.back().start + (pieces.back().size - 1)}};
}

// A fill without ranges covers the kept ranges, else the pieces' span; a
// binary has no gaps at all, so between kept ranges it is filled too.
std::vector<Piece> filledAll(std::vector<Piece> pieces, const Shaping& sh, std::optional<std::uint8_t> fillAll,
                             bool binary)
{
    if (!fillAll)
        return pieces;
    pieces = fillGaps(pieces, sh.keep ? *sh.keep : spanOf(pieces), *fillAll);
    if (binary)
        pieces = fillGaps(pieces, spanOf(pieces), *fillAll);
    return pieces;
}

std::u16string outputLine(std::u16string_view head, const InputPath& out, Format f, const std::vector<Piece>& pieces)
{
    std::u16string o = std::u16string(head) + out.shown + u": " + u16(formatName(f));
    if (!pieces.empty())
        o += u", " + sizeText(piecesBytes(pieces)) + u" of data, " +
             rangeText(pieces.front().start, pieces.back().start + pieces.back().size - 1);
    else
        o += u", no data";
    return o;
}

}  // namespace

Outcome calcImageConvert(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    const auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    const auto out = readPath(wb, Field::InputB, why, PathUse::Output);
    if (!out)
        return rep.refuse(why);
    const auto asked = readOutputFormatField(wb, Field::InputC);
    if (!asked || asked->format == Format::Elf)
        return rep.refuse(u"InputC: output format must be hex, srec, titxt, bin or c");
    const auto outFormat = outputFormatFor(*asked, Field::InputC, *out, rep);
    if (!outFormat)
        return Outcome::Failed;
    if (*outFormat == Format::Unknown || *outFormat == Format::Elf)
        return rep.refuse(
            u"InputC: give the output format (hex, srec, titxt, bin or c); the output's name does not say it");
    const auto shaping = readShaping(wb, Field::InputD, Field::InputE, rep);
    if (!shaping)
        return Outcome::Failed;
    std::int64_t offset = 0;
    if (!trimBlanks(wb.field(Field::InputF)).empty()) {
        const auto v = parseSigned(fieldUtf8(wb, Field::InputF));
        if (!v)
            return rep.refuse(u"InputF: address offset must be a signed number, like -0x08000000 or 0x100");
        offset = *v;
    }
    WriteOptions wo;
    wo.format = *outFormat;
    wo.lf = asked->lf;
    wo.wideTiTxt = asked->wideTiTxt;
    if (!trimBlanks(wb.field(Field::InputG)).empty()) {
        const auto v = parseUnsigned(fieldUtf8(wb, Field::InputG));
        if (!v || *v == 0 || *v > maxBytesPerRecord(*outFormat))
            return rep.refuse(
                formatAscii("InputG: data bytes per record must be 1 to %zu", maxBytesPerRecord(*outFormat)));
        wo.bytesPerRecord = static_cast<std::size_t>(*v);
    }
    const auto inFormat = readFormat(wb, Field::InputH);
    if (!inFormat)
        return rep.refuse(u"InputH: input format must be hex, srec, titxt, elf or bin (empty: found from the content)");
    if (outputIsAnInput(*out, {&*in}, Field::InputB, rep))
        return Outcome::Failed;

    const auto r = readInput(wb, *in, *inFormat, rep, Field::InputH);
    if (!r || refusedForNoData(*in, *r, rep))
        return Outcome::Failed;
    std::optional<std::uint8_t> fillAll;
    auto shaped = shapedPieces(r->image, *shaping, *outFormat == Format::Binary, fillAll, rep);
    if (!shaped)
        return Outcome::Failed;
    std::vector<Piece> pieces = filledAll(std::move(*shaped), *shaping, fillAll, *outFormat == Format::Binary);
    if (fillTooLarge(pieces, rep))
        return Outcome::Failed;
    if (!shifted(pieces, offset))
        return rep.refuse(u"InputF: the offset moves data below address 0 or past the top of the address space");
    wo.entry = r->image.entry;
    if (wo.entry && offset != 0)
        wo.entry = *wo.entry + static_cast<std::uint64_t>(offset);
    wo.header = r->image.header;
    wo.arrayName = arrayNameFor(out->path);
    if (!writeOutput(*out, pieces, wo, rep))
        return Outcome::Failed;

    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(outputLine(u"output: ", *out, *outFormat, pieces));
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

std::uint64_t imageConvertWorkSize(const Workbench& wb)
{
    return fileSizeOf(wb, Field::InputA);
}

// --- 镜像校验写入 --------------------------------------------------------------

Outcome calcImageChecksum(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    const auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    std::optional<InputPath> out;
    if (!trimBlanks(wb.field(Field::InputB)).empty()) {
        out = readPath(wb, Field::InputB, why, PathUse::Output);
        if (!out)
            return rep.refuse(why);
    }
    std::string methodWhy;
    const auto method = parseChecksumMethod(fieldUtf8(wb, Field::InputC), methodWhy);
    if (!method)
        return rep.refuse(u"InputC: " + u16(methodWhy));
    auto selected =
        readSelection(wb, Field::InputD, Field::InputE, u"0x08000000-0x0803FFFB or 0x08000000+0x3FFFC", rep);
    if (!selected)
        return Outcome::Failed;
    Selection sel = std::move(*selected);
    sel.fill = sel.fill.value_or(0xff);
    std::optional<std::uint64_t> at;
    if (!trimBlanks(wb.field(Field::InputF)).empty()) {
        at = parseUnsigned(fieldUtf8(wb, Field::InputF));
        if (!at)
            return rep.refuse(u"InputF: the address of the value must be hex with 0x or decimal");
    }
    bool little = true, verify = false;
    Feed feed = Feed::Bytes;
    {
        const std::string opts = fieldUtf8(wb, Field::InputG);
        std::size_t i = 0;
        while (i < opts.size()) {
            while (i < opts.size() && (opts[i] == ' ' || opts[i] == ','))
                ++i;
            std::size_t j = i;
            while (j < opts.size() && opts[j] != ' ' && opts[j] != ',')
                ++j;
            std::string word = opts.substr(i, j - i);
            for (char& c : word)
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            i = j;
            if (word.empty())
                continue;
            if (word == "le")
                little = true;
            else if (word == "be")
                little = false;
            else if (word == "verify")
                verify = true;
            else if (word == "word")
                feed = Feed::Words32LittleEndian;
            else
                return rep.refuse(u"InputG: options are le, be, verify and word");
        }
    }
    const auto asked = readOutputFormatField(wb, Field::InputH);
    if (!asked || asked->format == Format::Elf)
        return rep.refuse(u"InputH: output format must be hex, srec, titxt, bin or c (empty: from the output's name, "
                          u"else as the input)");
    std::optional<Format> outFormat = asked->format;
    if (out) {
        outFormat = outputFormatFor(*asked, Field::InputH, *out, rep);
        if (!outFormat)
            return Outcome::Failed;
        if (*outFormat == Format::Elf)
            return rep.refuse(u"InputH: output format must be hex, srec, titxt, bin or c (empty: from the output's "
                              u"name, else as the input)");
    }
    if (verify && !at)
        return rep.refuse(u"InputF: verify needs the address where the value is stored");
    if (at && !verify && !out)
        return rep.refuse(u"InputB: give an output path to store the value (or verify in InputG)");
    if (out && outputIsAnInput(*out, {&*in}, Field::InputB, rep))
        return Outcome::Failed;

    auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return Outcome::Failed;
    Image& img = r->image;
    if (!sel.keep) {
        if (img.empty())
            return rep.refuse(u"InputD: the image holds no data; give an address range");
        sel.keep = Range{img.lowest(), img.highest()};
    }
    const Range range = *sel.keep;
    // Gaps are checked as the fill byte, so the work is the range's size,
    // not the data's: beyond 4 GiB (the whole of a 32-bit address space) a
    // run would go on for minutes or for ever.
    if (range.size() == 0 || range.size() > kMaxChecksumRange)
        return rep.refuse(u"InputD: the range " + rangeText(range.first, range.last) +
                          formatAscii(" covers more than %" PRIu64 " GiB; give a smaller address range",
                                      kMaxChecksumRange >> 30));
    ChecksumValue probe;
    probe.bits = method->kind == ChecksumMethod::Kind::Crc ? method->model.width
                 : method->kind == ChecksumMethod::Kind::Sha256 || method->kind == ChecksumMethod::Kind::Sm3
                     ? 256
                     : method->sumBits;
    const std::uint64_t valueBytes = static_cast<std::uint64_t>((probe.bits + 7) / 8);
    if (at && (*at > UINT64_MAX - (valueBytes - 1)))
        return rep.refuse(u"InputF: the value would pass the top of the address space");
    if (at && *at <= range.last && *at + valueBytes - 1 >= range.first)
        return rep.refuse(u"InputF: the value at " + hexAddress(*at) + u" would lie inside the range it checks, " +
                          rangeText(range.first, range.last));

    const std::vector<Piece> pieces = selectPieces(img, sel);
    const auto value = computeChecksum(*method, pieces, feed, methodWhy,
                                       [&wb](std::uint64_t d, std::uint64_t t) { return wb.progress(d, t); });
    if (!value)
        return rep.refuse(u16(methodWhy));
    const std::vector<std::uint8_t> bytes = value->bytes(little);

    std::u16string head = u16(method->name) + u" over " + rangeText(range.first, range.last) + u", " +
                          sizeText(range.size()) + formatAscii(", gaps 0x%02X", *sel.fill);
    if (feed == Feed::Words32LittleEndian)
        head += u", fed as 32-bit little-endian words";
    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(head);
    rep.add(u"value: " + u16(value->text()));
    if (at)
        rep.add(u"bytes at " + hexAddress(*at) +
                (value->isNumber ? (little ? u" (little-endian): " : u" (big-endian): ") : u": ") + hexRun(bytes));
    if (verify) {
        std::vector<std::uint8_t> stored;
        for (std::uint64_t k = 0; k < bytes.size(); ++k) {
            const auto b = img.byteAt(*at + k);
            if (!b) {
                rep.add(u"stored: no data at " + hexAddress(*at + k));
                rep.add(u"mismatch");
                rep.flush();
                return Outcome::Failed;
            }
            stored.push_back(*b);
        }
        rep.add(u"stored: " + hexRun(stored));
        const bool same = stored == bytes;
        rep.add(same ? u"match" : u"mismatch");
        rep.flush();
        return same ? Outcome::Ok : Outcome::Failed;
    }
    if (out) {
        if (at && !img.put(*at, bytes.data(), bytes.size()))
            return rep.refuse(u"InputF: the value cannot be stored there");
        // The range goes out filled, so the device holds exactly what was
        // checked whatever its erased flash reads as.
        std::vector<Piece> outPieces;
        if (range.first > 0) {
            Selection before;
            before.keep = Range{0, range.first - 1};
            outPieces = selectPieces(img, before);
        }
        const std::vector<Piece> inside = selectPieces(img, sel);
        outPieces.insert(outPieces.end(), inside.begin(), inside.end());
        if (range.last < UINT64_MAX) {
            Selection after;
            after.keep = Range{range.last + 1, UINT64_MAX};
            const std::vector<Piece> rest = selectPieces(img, after);
            outPieces.insert(outPieces.end(), rest.begin(), rest.end());
        }
        if (fillTooLarge(outPieces, rep))
            return Outcome::Failed;
        WriteOptions wo;
        wo.format =
            *outFormat == Format::Unknown ? (r->format == Format::Elf ? Format::IntelHex : r->format) : *outFormat;
        if (*outFormat == Format::Unknown && r->format == Format::Binary)
            wo.format = Format::Binary;
        wo.lf = asked->lf;
        wo.wideTiTxt = asked->wideTiTxt;
        wo.entry = img.entry;
        wo.header = img.header;
        wo.fill = *sel.fill;
        wo.arrayName = arrayNameFor(out->path);
        if (!writeOutput(*out, outPieces, wo, rep))
            return Outcome::Failed;
        rep.add(u"output: " + out->shown + u": " + u16(formatName(wo.format)));
        rep.add(u"Save OK");
    }
    rep.flush();
    return Outcome::Ok;
}

// --- 镜像比较 ------------------------------------------------------------------

namespace {

struct DiffRange {
    std::uint64_t first = 0, size = 0;
    std::vector<std::uint8_t> a, b;  // first 16 bytes of each side
};

// Walks two piece lists in address order.
class DiffWalk {
public:
    std::vector<DiffRange> differ, onlyA, onlyB;
    std::uint64_t differCount = 0, onlyACount = 0, onlyBCount = 0, compared = 0;

    void run(const std::vector<Piece>& pa, const std::vector<Piece>& pb)
    {
        std::size_t i = 0, j = 0;
        std::uint64_t ia = 0, jb = 0;  // bytes used of pa[i], pb[j]
        while (i < pa.size() || j < pb.size()) {
            const std::uint64_t ca = i < pa.size() ? pa[i].start + ia : UINT64_MAX;
            const std::uint64_t cb = j < pb.size() ? pb[j].start + jb : UINT64_MAX;
            const bool haveA = i < pa.size(), haveB = j < pb.size();
            if (haveA && (!haveB || ca < cb)) {
                const std::uint64_t n = std::min(pa[i].size - ia, haveB ? cb - ca : UINT64_MAX);
                only(onlyA, onlyACount, ca, n);
                ia += n;
            } else if (haveB && (!haveA || cb < ca)) {
                const std::uint64_t n = std::min(pb[j].size - jb, haveA ? ca - cb : UINT64_MAX);
                only(onlyB, onlyBCount, cb, n);
                jb += n;
            } else {
                const std::uint64_t n = std::min(pa[i].size - ia, pb[j].size - jb);
                compare(pa[i], ia, pb[j], jb, n, ca);
                ia += n;
                jb += n;
            }
            if (i < pa.size() && ia == pa[i].size)
                ++i, ia = 0;
            if (j < pb.size() && jb == pb[j].size)
                ++j, jb = 0;
        }
    }

private:
    void only(std::vector<DiffRange>& list, std::uint64_t& count, std::uint64_t at, std::uint64_t n)
    {
        // A range of one side continues where the last one ended (A's and
        // B's ranges alternate with compared bytes, so each keeps its end).
        std::uint64_t& end = &list == &onlyA ? endA_ : endB_;
        if (count > 0 && end == at) {
            if (list.size() == count)
                list.back().size += n;
            end = at + n;
            return;
        }
        ++count;
        end = at + n;
        if (list.size() < kMaxListedRanges)
            list.push_back({at, n, {}, {}});
    }
    void compare(const Piece& a, std::uint64_t oa, const Piece& b, std::uint64_t ob, std::uint64_t n, std::uint64_t at)
    {
        compared += n;
        std::uint8_t fa[4096], fb[4096];
        for (std::uint64_t done = 0; done < n;) {
            const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n - done, sizeof fa));
            const std::uint8_t* pa =
                a.data ? a.data + oa + done : static_cast<const std::uint8_t*>(std::memset(fa, a.fill, k));
            const std::uint8_t* pb =
                b.data ? b.data + ob + done : static_cast<const std::uint8_t*>(std::memset(fb, b.fill, k));
            if (std::memcmp(pa, pb, k) != 0) {
                for (std::size_t x = 0; x < k; ++x)
                    if (pa[x] != pb[x])
                        differs(at + done + x, pa[x], pb[x]);
            }
            done += k;
        }
    }
    void differs(std::uint64_t address, std::uint8_t va, std::uint8_t vb)
    {
        if (open_ && last_ + 1 == address) {
            last_ = address;
            if (!differ.empty() && differ.back().first + differ.back().size == address && listing_) {
                DiffRange& d = differ.back();
                ++d.size;
                if (d.a.size() < 16) {
                    d.a.push_back(va);
                    d.b.push_back(vb);
                }
            }
            return;
        }
        open_ = true;
        last_ = address;
        ++differCount;
        listing_ = differ.size() < kMaxListedRanges;
        if (listing_)
            differ.push_back({address, 1, {va}, {vb}});
    }
    bool open_ = false, listing_ = false;
    std::uint64_t last_ = 0;
    std::uint64_t endA_ = 0, endB_ = 0;
};

}  // namespace

Outcome calcImageDiff(Workbench& wb)
{
    // As cmp and diff: 1 says the images differ, so an input that cannot be
    // compared (a path, field or file at fault) is trouble, never a difference.
    Report rep(&wb);
    auto trouble = [&rep](std::u16string_view text) {
        rep.refuse(text);
        return Outcome::Trouble;
    };
    std::u16string why;
    const auto a = readPath(wb, Field::InputA, why);
    if (!a)
        return trouble(why);
    const auto b = readPath(wb, Field::InputB, why);
    if (!b)
        return trouble(why);
    auto selected =
        readSelection(wb, Field::InputC, Field::InputD, u"0x08000000-0x0803FFFF or 0x08000000+0x40000", rep);
    if (!selected)
        return Outcome::Trouble;
    Selection sel = std::move(*selected);
    const auto ra = readInput(wb, *a, Format::Unknown, rep);
    if (!ra)
        return Outcome::Trouble;
    const auto rb = readInput(wb, *b, Format::Unknown, rep);
    if (!rb)
        return Outcome::Trouble;
    // With a fill and no range, both are filled over the span of the two.
    if (sel.fill && !sel.keep && !(ra->image.empty() && rb->image.empty())) {
        const Image& x = ra->image;
        const Image& y = rb->image;
        const std::uint64_t lo = x.empty() ? y.lowest() : y.empty() ? x.lowest() : std::min(x.lowest(), y.lowest());
        const std::uint64_t hi = x.empty() ? y.highest() : y.empty() ? x.highest() : std::max(x.highest(), y.highest());
        sel.keep = Range{lo, hi};
    }
    DiffWalk walk;
    walk.run(selectPieces(ra->image, sel), selectPieces(rb->image, sel));

    rep.add(u"A: " + summary(a->shown, *ra));
    rep.add(u"B: " + summary(b->shown, *rb));
    if (sel.keep)
        rep.add(u"range: " + rangeText(sel.keep->first, sel.keep->last) +
                (sel.fill ? formatAscii(", gaps 0x%02X", *sel.fill) : std::u16string()));
    for (const DiffRange& d : walk.differ) {
        rep.add(u"differ: " + rangeText(d.first, d.first + d.size - 1) + u", " + sizeText(d.size));
        rep.add(u"  A: " + hexRun(d.a) + (d.size > 16 ? u"..." : u""));
        rep.add(u"  B: " + hexRun(d.b) + (d.size > 16 ? u"..." : u""));
    }
    for (const DiffRange& d : walk.onlyA)
        rep.add(u"only in A: " + rangeText(d.first, d.first + d.size - 1) + u", " + sizeText(d.size));
    for (const DiffRange& d : walk.onlyB)
        rep.add(u"only in B: " + rangeText(d.first, d.first + d.size - 1) + u", " + sizeText(d.size));
    const std::uint64_t listed = walk.differ.size() + walk.onlyA.size() + walk.onlyB.size();
    const std::uint64_t all = walk.differCount + walk.onlyACount + walk.onlyBCount;
    if (listed < all)
        rep.add(formatAscii("... and %" PRIu64 " more ranges", all - listed));
    if (all == 0) {
        rep.add(formatAscii("equal: %" PRIu64 " bytes compared", walk.compared));
        rep.flush();
        return Outcome::Ok;
    }
    rep.add(formatAscii("images differ: %" PRIu64 " range%s differ, %" PRIu64 " only in A, %" PRIu64 " only in B",
                        walk.differCount, walk.differCount == 1 ? "" : "s", walk.onlyACount, walk.onlyBCount));
    rep.flush();
    return Outcome::Failed;
}

std::uint64_t imageDiffWorkSize(const Workbench& wb)
{
    return fileSizeOf(wb, Field::InputA) + fileSizeOf(wb, Field::InputB);
}

// --- 镜像合并 ------------------------------------------------------------------

Outcome calcImageMerge(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    std::vector<InputPath> ins;
    for (Field f : {Field::InputA, Field::InputB, Field::InputC}) {
        if (trimBlanks(wb.field(f)).empty())
            continue;
        const auto p = readPath(wb, f, why);
        if (!p)
            return rep.refuse(why);
        ins.push_back(*p);
    }
    // InputD takes one path a line, so korvex-cli can merge any number.
    for (std::u16string_view typed : pathLines(wb, Field::InputD)) {
        const auto p = readPath(typed, Field::InputD, why);
        if (!p)
            return rep.refuse(why);
        ins.push_back(*p);
    }
    if (ins.empty())
        return rep.refuse(u"InputA: no file path");
    const auto out = readPath(wb, Field::InputE, why, PathUse::Output);
    if (!out)
        return rep.refuse(why);
    const auto asked = readOutputFormatField(wb, Field::InputF);
    if (!asked || asked->format == Format::Elf)
        return rep.refuse(u"InputF: output format must be hex, srec, titxt, bin or c");
    const auto outFormat = outputFormatFor(*asked, Field::InputF, *out, rep);
    if (!outFormat)
        return Outcome::Failed;
    if (*outFormat == Format::Unknown || *outFormat == Format::Elf)
        return rep.refuse(
            u"InputF: give the output format (hex, srec, titxt, bin or c); the output's name does not say it");
    const std::string option = fieldUtf8(wb, Field::InputG);
    if (!option.empty() && option != "last")
        return rep.refuse(u"InputG: empty (overlaps refused) or last (later inputs win overlaps)");
    const bool lastWins = option == "last";
    std::vector<const InputPath*> inPtrs;
    for (const InputPath& p : ins)
        inPtrs.push_back(&p);
    if (outputIsAnInput(*out, inPtrs, Field::InputE, rep))
        return Outcome::Failed;

    std::vector<ReadResult> images;
    for (const InputPath& p : ins) {
        auto r = readInput(wb, p, Format::Unknown, rep);
        if (!r || refusedForNoData(p, *r, rep))
            return Outcome::Failed;
        images.push_back(std::move(*r));
    }
    // Overlaps between every pair, before anything is joined.
    std::vector<std::u16string> overlaps, identical;
    for (std::size_t x = 0; x < images.size(); ++x)
        for (std::size_t y = x + 1; y < images.size(); ++y) {
            const Image& a = images[x].image;
            const Image& b = images[y].image;
            std::size_t i = 0, j = 0;
            while (i < a.segmentCount() && j < b.segmentCount()) {
                const Segment sa = a.segment(i), sb = b.segment(j);
                const std::uint64_t first = std::max(sa.start, sb.start);
                const std::uint64_t end = std::min(sa.end(), sb.end());
                if (first < end) {
                    // The same bytes in both are no conflict (srec_cat warns
                    // and goes on): noted, and merged once.
                    const bool same = std::memcmp(sa.data + (first - sa.start), sb.data + (first - sb.start),
                                                  static_cast<std::size_t>(end - first)) == 0;
                    (same ? identical : overlaps)
                        .push_back(rangeText(first, end - 1) + u" in both " + ins[x].shown + u" and " + ins[y].shown);
                }
                if (sa.end() < sb.end())
                    ++i;
                else
                    ++j;
            }
        }
    if (!overlaps.empty() && !lastWins) {
        std::u16string text;
        for (std::size_t k = 0; k < overlaps.size() && k < kMaxListedRanges; ++k)
            text += line(u"overlap: " + overlaps[k]);
        text += line(u"overlapping inputs: nothing written (InputG last lets later inputs win)");
        wb.noteRefusal(u"overlap: " + overlaps[0]);
        wb.appendResult(text);
        return Outcome::Failed;
    }
    std::uint64_t total = 0;
    for (const ReadResult& r : images)
        total += r.image.dataBytes();
    ImageBuilder builder(std::min(total, kMaxDataBytes));
    for (std::size_t k = 0; k < images.size(); ++k) {
        const Image& img = images[k].image;
        for (std::size_t s = 0; s < img.segmentCount(); ++s) {
            const Segment seg = img.segment(s);
            if (builder.add(seg.start, seg.data, static_cast<std::size_t>(seg.size), static_cast<int>(k), lastWins)
                    .kind == AddOutcome::TooMuchData)
                return rep.refuse(formatAscii("the merged image would hold more than %" PRIu64 " MiB of data: refused",
                                              kMaxDataBytes >> 20));
        }
    }
    Image merged = builder.finish();
    for (const ReadResult& r : images) {
        if (!merged.entry && r.image.entry)
            merged.entry = r.image.entry;
        if (merged.header.empty() && !r.image.header.empty())
            merged.header = r.image.header;
    }
    Selection sel;
    if (*outFormat == Format::Binary)
        sel.fill = 0xff;
    const std::vector<Piece> pieces = selectPieces(merged, sel);
    if (fillTooLarge(pieces, rep))
        return Outcome::Failed;
    WriteOptions wo;
    wo.format = *outFormat;
    wo.lf = asked->lf;
    wo.wideTiTxt = asked->wideTiTxt;
    wo.entry = merged.entry;
    wo.header = merged.header;
    wo.arrayName = arrayNameFor(out->path);
    if (!writeOutput(*out, pieces, wo, rep))
        return Outcome::Failed;
    for (std::size_t k = 0; k < ins.size(); ++k)
        rep.add(formatAscii("input %zu: ", k + 1) + summary(ins[k].shown, images[k]));
    for (std::size_t k = 0; k < identical.size() && k < kMaxListedRanges; ++k)
        rep.add(u"overlap with the same bytes (accepted): " + identical[k]);
    for (std::size_t k = 0; k < overlaps.size() && k < kMaxListedRanges; ++k)
        rep.add(u"overlap, the later input wins: " + overlaps[k]);
    rep.add(u"output: " + out->shown + u": " + u16(formatName(*outFormat)) +
            formatAscii(", %zu segment%s, ", merged.segmentCount(), merged.segmentCount() == 1 ? "" : "s") +
            sizeText(merged.dataBytes()) + u" of data");
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

std::uint64_t imageMergeWorkSize(const Workbench& wb)
{
    std::uint64_t n = fileSizeOf(wb, Field::InputA) + fileSizeOf(wb, Field::InputB) + fileSizeOf(wb, Field::InputC);
    for (std::u16string_view typed : pathLines(wb, Field::InputD)) {
        std::u16string why;
        std::error_code ec;
        if (const auto p = readPath(typed, Field::InputD, why)) {
            const std::uintmax_t size = std::filesystem::file_size(p->path, ec);
            n += ec ? 0 : size;
        }
    }
    return n;
}

// --- 镜像字节交换 ------------------------------------------------------------

namespace {

// An output path and its format, as image-convert reads them: the field
// (with lf or wide after it), else the path's extension; nullopt after
// refusing either.
struct Output {
    InputPath path;
    Format format = Format::Unknown;
    OutputFormat asked;
};

std::optional<Output> readOutput(const Workbench& wb, Field path, Field format, Report& rep)
{
    std::u16string why;
    Output o;
    auto out = readPath(wb, path, why, PathUse::Output);
    if (!out) {
        rep.refuse(why);
        return std::nullopt;
    }
    o.path = std::move(*out);
    const std::u16string name(fieldName(format));
    const auto asked = readOutputFormatField(wb, format);
    if (!asked || asked->format == Format::Elf) {
        rep.refuse(name + u": output format must be hex, srec, titxt, bin or c");
        return std::nullopt;
    }
    o.asked = *asked;
    const auto f = outputFormatFor(*asked, format, o.path, rep);
    if (!f)
        return std::nullopt;
    if (*f == Format::Unknown || *f == Format::Elf) {
        rep.refuse(name + u": give the output format (hex, srec, titxt, bin or c); the output's name does not say it");
        return std::nullopt;
    }
    o.format = *f;
    return o;
}

WriteOptions writeOptionsFor(const Image& img, const Output& o, const InputPath& out)
{
    WriteOptions wo;
    wo.format = o.format;
    wo.lf = o.asked.lf;
    wo.wideTiTxt = o.asked.wideTiTxt;
    wo.entry = img.entry;
    wo.header = img.header;
    wo.arrayName = arrayNameFor(out.path);
    return wo;
}

}  // namespace

Outcome calcImageByteSwap(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    const auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    const auto out = readOutput(wb, Field::InputB, Field::InputC, rep);
    if (!out)
        return Outcome::Failed;
    const auto shaping = readShaping(wb, Field::InputD, Field::InputE, rep);
    if (!shaping)
        return Outcome::Failed;
    // The word in bytes, as srec_cat's -byte-swap takes it, or in bits.
    const auto given = parseUnsigned(fieldUtf8(wb, Field::InputF));
    const unsigned width = !given         ? 0
                           : *given == 16 ? 2
                           : *given == 32 ? 4
                           : *given == 64 ? 8
                                          : static_cast<unsigned>(*given);
    if (!given || (width != 2 && width != 4 && width != 8))
        return rep.refuse(u"InputF: word size must be 2, 4 or 8 bytes (16, 32 or 64 bits)");
    if (outputIsAnInput(out->path, {&*in}, Field::InputB, rep))
        return Outcome::Failed;

    const auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return Outcome::Failed;
    const std::optional<Image> swapped = byteSwapped(r->image, width);
    std::optional<std::uint8_t> fillAll;
    auto shaped = shapedPieces(*swapped, *shaping, out->format == Format::Binary, fillAll, rep);
    if (!shaped)
        return Outcome::Failed;
    const std::vector<Piece> pieces = filledAll(std::move(*shaped), *shaping, fillAll, out->format == Format::Binary);
    if (fillTooLarge(pieces, rep))
        return Outcome::Failed;
    if (!writeOutput(out->path, pieces, writeOptionsFor(*swapped, *out, out->path), rep))
        return Outcome::Failed;
    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(formatAscii("byte swap: the bytes of each %u-byte (%u-bit) word reversed", width, 8 * width));
    rep.add(outputLine(u"output: ", out->path, out->format, pieces));
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

// --- 镜像拆分 ------------------------------------------------------------------

namespace {

// More parts than this are refused: a part size far too small for the image.
constexpr std::size_t kMaxParts = 1024;

}  // namespace

Outcome calcImageSplit(Workbench& wb)
{
    Report rep(&wb);
    std::u16string why;
    const auto in = readPath(wb, Field::InputA, why);
    if (!in)
        return rep.refuse(why);
    const auto out = readOutput(wb, Field::InputB, Field::InputC, rep);
    if (!out)
        return Outcome::Failed;
    // The part's number takes the place of the one %d in the name.
    const std::u16string& pattern = out->path.shown;
    const std::size_t mark = pattern.find(u"%d");
    if (mark == std::u16string::npos || pattern.find(u'%', mark + 2) != std::u16string::npos ||
        pattern.find(u'%') != mark)
        return rep.refuse(u"InputB: the output name needs one %d where the part's number goes, like bank_%d.bin");
    const auto shaping = readShaping(wb, Field::InputD, Field::InputE, rep);
    if (!shaping)
        return Outcome::Failed;
    const auto size = parseUnsigned(fieldUtf8(wb, Field::InputF));
    if (!size || *size == 0)
        return rep.refuse(u"InputF: part size must be a number above 0, like 0x10000 or 65536");

    const auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return Outcome::Failed;
    std::optional<std::uint8_t> fillAll;
    const auto shaped = shapedPieces(r->image, *shaping, out->format == Format::Binary, fillAll, rep);
    if (!shaped)
        return Outcome::Failed;
    // Parts are counted from the first kept address, else the lowest.
    const std::uint64_t start = shaping->keep     ? shaping->keep->front().first
                                : shaped->empty() ? 0
                                                  : shaped->front().start;
    const auto parts = cutIntoParts(*shaped, start, *size, kMaxParts);
    if (!parts)
        return rep.refuse(
            formatAscii("InputF: the image would make more than %zu parts with data: give a larger size", kMaxParts));
    if (parts->empty())
        return rep.refuse(u"the kept ranges hold no data to split");

    // Every name is checked before the first part is written.
    std::vector<InputPath> names;
    for (const Part& part : *parts) {
        const std::u16string name =
            pattern.substr(0, mark) + u16(std::to_string(part.number)) + pattern.substr(mark + 2);
        auto p = readPath(name, Field::InputB, why, PathUse::Output);
        if (!p)
            return rep.refuse(why);
        if (outputIsAnInput(*p, {&*in}, Field::InputB, rep))
            return Outcome::Failed;
        names.push_back(std::move(*p));
    }
    std::vector<std::u16string> lines;
    for (std::size_t k = 0; k < parts->size(); ++k) {
        const Part& part = (*parts)[k];
        std::vector<Piece> pieces = part.pieces;
        // Filled, a part covers what it keeps of the kept ranges; without
        // them it begins at its own first address (a bank's start, where
        // the file is flashed) and ends at its last byte of data.
        if (fillAll) {
            std::vector<Range> span;
            if (shaping->keep) {
                for (const Range& k : *shaping->keep)
                    if (k.first <= part.range.last && k.last >= part.range.first)
                        span.push_back({std::max(k.first, part.range.first), std::min(k.last, part.range.last)});
            } else {
                span.push_back({part.range.first, pieces.back().start + (pieces.back().size - 1)});
            }
            pieces = fillGaps(pieces, span, *fillAll);
            if (out->format == Format::Binary)
                pieces = fillGaps(pieces, spanOf(pieces), *fillAll);
        }
        if (fillTooLarge(pieces, rep))
            return Outcome::Failed;
        if (!writeOutput(names[k], pieces, writeOptionsFor(r->image, *out, names[k]), rep))
            return Outcome::Failed;
        lines.push_back(outputLine(formatAscii("part %" PRIu64 ": ", part.number), names[k], out->format, pieces));
    }
    rep.add(u"input: " + summary(in->shown, *r));
    rep.add(u"parts of " + sizeText(*size) + u" from " + hexAddress(start) +
            formatAscii(": %zu with data", parts->size()));
    for (const std::u16string& l : lines)
        rep.add(l);
    rep.add(u"Save OK");
    rep.flush();
    return Outcome::Ok;
}

}  // namespace korvex
