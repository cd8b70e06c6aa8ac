#include "items/image/image_fields.h"

#include <cinttypes>
#include <optional>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_container.h"
#include "algo/image/image_edit.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "platform/codepage.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"
#include "text/hex_text.h"

namespace korvex::image_fields {
namespace {

// At most this many diagnostics of a refused file are shown.
constexpr std::size_t kMaxShownDiagnostics = 20;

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

}  // namespace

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

namespace {

enum class PathFault { None, Empty, Unusable, AddressOnOutput };

// A path as typed or pasted: surrounding blanks and one pair of double
// quotes are not part of it; "path@0x08004000" gives an input binary's
// address. An existing file of the exact name is that file, "@" and all; an
// output takes no address.
std::optional<InputPath> pathOf(std::u16string_view typed, PathUse use, PathFault& fault)
{
    fault = PathFault::None;
    std::u16string_view text = trimBlanks(typed);
    InputPath p;
    const std::size_t at = text.rfind(u'@');
    if (at != std::u16string_view::npos && at > 0) {
        if (const auto base = parseUnsigned(platform::utf16ToUtf8(text.substr(at + 1)))) {
            const auto whole = platform::pathFromText(unquotedPath(text));
            std::error_code ec;
            if (!whole || !std::filesystem::exists(std::filesystem::symlink_status(*whole, ec))) {
                if (use == PathUse::Output) {
                    fault = PathFault::AddressOnOutput;
                    return std::nullopt;
                }
                p.base = base;
                text = trimBlanks(text.substr(0, at));
            }
        }
    }
    text = unquotedPath(text);
    if (text.empty()) {
        fault = PathFault::Empty;
        return std::nullopt;
    }
    p.shown = std::u16string(text);
    const std::optional<std::filesystem::path> named = platform::pathFromText(p.shown);
    if (!named) {
        fault = PathFault::Unusable;
        return std::nullopt;
    }
    p.path = *named;
    return p;
}

// What a format field takes, as its refusal says it.
constexpr std::u16string_view kInputFormats =
    u"hex, srec, titxt, elf, uf2, dfu or bin (empty: found from the contents)";
constexpr std::u16string_view kOutputFormats =
    u"hex, srec, titxt, bin, c, uf2 or dfu, with lf or wide; uf2 with family=RP2040 (or a number) and not-main-flash; "
    u"dfu with vid=, pid=, bcd= (0x0000 to 0xFFFF) and per-range";

// "family=STM32F4" or "family=0x57755A57": the ID, nullopt for neither.
std::optional<std::uint32_t> familyWord(std::string_view v)
{
    if (const Uf2Family* f = uf2FamilyByName(v))
        return f->id;
    const auto n = parseUnsigned(v);
    if (!n || *n > 0xffffffffu)
        return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

std::optional<std::uint16_t> u16Word(std::string_view v)
{
    const auto n = parseUnsigned(v);
    if (!n || *n > 0xffffu)
        return std::nullopt;
    return static_cast<std::uint16_t>(*n);
}

std::u16string typedOrNothing(std::u16string_view typed)
{
    return trimBlanks(typed).empty() ? std::u16string(u"nothing") : quotedTyped(typed);
}

}  // namespace

std::optional<InputPath> readPath(Report& rep, std::u16string_view typed, Field f, const FieldDecl& decl, PathUse use)
{
    PathFault fault = PathFault::None;
    auto p = pathOf(typed, use, fault);
    switch (fault) {
    case PathFault::None:
        break;
    case PathFault::Empty:
        rep.fields().refuse(f, decl, u16(decl.ruleEn), typedOrNothing(typed));
        break;
    case PathFault::Unusable:
        rep.fields().refuse(f, decl, u"a usable file path", quotedTyped(typed));
        break;
    case PathFault::AddressOnOutput:
        rep.refuse(std::u16string(fieldName(f)) + u": " + std::u16string(trimBlanks(typed)) +
                   u": an address is for input files only; put a file name with @ in double quotes");
        break;
    }
    return p;
}

std::optional<InputPath> readPath(Report& rep, Field f, const FieldDecl& decl, PathUse use)
{
    return readPath(rep, rep.wb().field(f), f, decl, use);
}

std::optional<InputPath> parsePath(std::u16string_view typed)
{
    PathFault fault = PathFault::None;
    return pathOf(typed, PathUse::Input, fault);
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
    const auto p = parsePath(wb.field(f));
    if (!p)
        return 0;
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(p->path, ec);
    return ec ? 0 : n;
}

std::optional<Format> readFormat(Report& rep, Field f, const FieldDecl& decl)
{
    const std::u16string& typed = rep.wb().field(f);
    const std::string key = fieldUtf8(rep.wb(), f);
    if (key.empty())
        return Format::Unknown;
    const Format fmt = formatFromKey(key);
    if (fmt == Format::Unknown) {
        rep.fields().refuse(f, decl, kInputFormats, quotedTyped(typed));
        return std::nullopt;
    }
    return fmt;
}

// "hex", "srec lf", "lf", "titxt wide", ...: refused for any other word
// and for elf, which is read but never written.
std::optional<OutputFormat> readOutputFormatField(Report& rep, Field f, const FieldDecl& decl)
{
    OutputFormat o;
    bool named = false;
    const std::string text = fieldUtf8(rep.wb(), f);
    bool known = true;
    for (const std::string_view w : settingWords(text)) {
        std::string word(w);
        for (char& c : word)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const std::size_t eq = word.find('=');
        const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (word == "lf" || word == "crlf")
            o.lf = word == "lf";
        else if (word == "wide")
            o.wideTiTxt = true;
        else if (word == "not-main-flash")
            o.uf2NotMainFlash = true;
        else if (word == "per-range")
            o.dfuPerRange = true;
        else if (eq != std::string::npos && key == "family" && familyWord(value))
            o.uf2Family = familyWord(value);
        else if (eq != std::string::npos && key == "vid" && u16Word(value))
            o.dfuVendor = u16Word(value);
        else if (eq != std::string::npos && key == "pid" && u16Word(value))
            o.dfuProduct = u16Word(value);
        else if (eq != std::string::npos && key == "bcd" && u16Word(value))
            o.dfuDevice = u16Word(value);
        else if (!named && formatFromKey(word) != Format::Unknown) {
            o.format = formatFromKey(word);
            named = true;
        } else
            known = false;
    }
    if (!known || o.format == Format::Elf) {
        rep.fields().refuse(f, decl, kOutputFormats, quotedTyped(rep.wb().field(f)));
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
    if (asked.format != Format::Unknown && byName != Format::Unknown && byName != asked.format) {
        rep.refuse(std::u16string(fieldName(f)) + u": the output format " + u16(formatKey(asked.format)) +
                   u" and the output's name " + out.shown + u" (" + u16(formatKey(byName)) + u") disagree");
        return std::nullopt;
    }
    const Format chosen = asked.format == Format::Unknown ? byName : asked.format;
    // A container's settings say nothing to another format: refused, not
    // dropped, so a family or a VID is never lost without a word.
    if ((asked.uf2Words() && chosen != Format::Uf2) || (asked.dfuWords() && chosen != Format::DfuSe)) {
        rep.refuse(std::u16string(fieldName(f)) + u": " +
                   (asked.uf2Words() ? u"family= and not-main-flash are" : u"vid=, pid=, bcd= and per-range are") +
                   u" for " + (asked.uf2Words() ? u"uf2" : u"dfu") + u" output, not " +
                   (chosen == Format::Unknown ? std::u16string(u"an output whose format is not given")
                                              : u16(formatKey(chosen))));
        return std::nullopt;
    }
    return chosen;
}

void applyContainerWords(WriteOptions& wo, const OutputFormat& asked)
{
    wo.uf2Family = asked.uf2Family;
    wo.uf2NotMainFlash = asked.uf2NotMainFlash;
    wo.dfuVendor = asked.dfuVendor.value_or(0xffff);
    wo.dfuProduct = asked.dfuProduct.value_or(0xffff);
    wo.dfuDevice = asked.dfuDevice.value_or(0xffff);
}

std::u16string hexAddress(std::uint64_t a, int digits)
{
    return formatAscii("0x%0*" PRIX64, digits, a);
}

std::u16string rangeText(std::uint64_t first, std::uint64_t last, int digits)
{
    return hexAddress(first, digits) + u"-" + hexAddress(last, digits);
}

std::u16string sizeText(std::uint64_t n)
{
    return formatAscii("%" PRIu64 " bytes (0x%" PRIX64 ")", n, n);
}

std::u16string readFailure(const std::u16string& shown, const ReadResult& r, std::optional<Field> formatField)
{
    switch (r.status) {
    case ReadResult::Status::Empty:
        return shown + u": " + u16(r.reason);
    case ReadResult::Status::Unrecognised:
        return shown + u": not Intel HEX, S-record, TI-TXT, ELF, UF2, DfuSe, MCUboot or ESP-IDF (" + u16(r.reason) +
               u")" + binaryHint(shown, formatField);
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
                                    std::optional<Field> formatField)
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
                rep.note(text);  // the first fault is the reason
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

std::optional<Selection> readSelection(Report& rep, Field range, const FieldDecl& rangeDecl, Field fill,
                                       const FieldDecl& fillDecl, std::u16string_view forms)
{
    Selection sel;
    if (const std::string t = fieldUtf8(rep.wb(), range); !t.empty()) {
        sel.keep = parseRange(t);
        if (!sel.keep) {
            rep.fields().refuse(range, rangeDecl, u"like " + std::u16string(forms), quotedTyped(rep.wb().field(range)));
            return std::nullopt;
        }
    }
    if (!trimBlanks(rep.wb().field(fill)).empty()) {
        const auto byte = rep.fields().number(fill, fillDecl);
        if (!byte)
            return std::nullopt;
        sel.fill = static_cast<std::uint8_t>(*byte);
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

std::optional<Shaping> readShaping(Report& rep, Field range, const FieldDecl& rangeDecl, Field fill,
                                   const FieldDecl& fillDecl)
{
    Shaping sh;
    const Workbench& wb = rep.wb();
    if (const std::string t = fieldUtf8(wb, range); !t.empty()) {
        sh.keep = parseRangeList(t);
        if (!sh.keep) {
            rep.fields().refuse(range, rangeDecl,
                                u"like 0x08000000-0x0803FFFF or 0x08000000+0x40000, several separated by commas",
                                quotedTyped(wb.field(range)));
            return std::nullopt;
        }
    }
    if (const std::string t = fieldUtf8(wb, fill); !t.empty()) {
        auto rules = parseFillRules(t);
        if (!rules) {
            rep.fields().refuse(fill, fillDecl,
                                u"a fill byte 0x00 to 0xFF, alone or followed by the ranges it fills, "
                                u"like 0xFF 0x08000000-0x0800FFFF; 0x00 0x08020000+0x100",
                                quotedTyped(wb.field(fill)));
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

std::optional<Output> readOutput(Report& rep, Field path, const FieldDecl& pathDecl, Field format,
                                 const FieldDecl& formatDecl)
{
    Output o;
    auto out = readPath(rep, path, pathDecl, PathUse::Output);
    if (!out)
        return std::nullopt;
    o.path = std::move(*out);
    const auto asked = readOutputFormatField(rep, format, formatDecl);
    if (!asked)
        return std::nullopt;
    o.asked = *asked;
    const auto f = outputFormatFor(*asked, format, o.path, rep);
    if (!f)
        return std::nullopt;
    if (*f == Format::Unknown || *f == Format::Elf) {
        rep.fields().refuse(format, formatDecl,
                            u"hex, srec, titxt, bin, c, uf2 or dfu (the output's name does not say it)",
                            typedOrNothing(rep.wb().field(format)));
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
    applyContainerWords(wo, o.asked);
    wo.entry = img.entry;
    wo.header = img.header;
    wo.arrayName = arrayNameFor(out.path);
    return wo;
}
}  // namespace korvex::image_fields
