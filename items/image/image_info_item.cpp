// 镜像信息 (image-info): the segments, gaps, sections and map of one image.
#include "items/image/image_items.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "algo/crc/crc_catalogue.h"
#include "algo/image/image.h"
#include "algo/image/image_read.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

using namespace image_fields;

// Draws the range first..last as a run of # in 48 cells that stand for lo..hi, all four ends
// inclusive. It needs lo <= first <= last <= hi, since the unsigned differences would wrap
// otherwise. With lo 0, hi 0xFFF, first 0x400 and last 0x7FF the span is 4096, a is 1024 * 48 /
// 4096 = 12 and b is 2047 * 48 / 4096 cut to 23, so cells 12 to 23 are marked.
std::u16string mapBar(std::uint64_t lo, std::uint64_t hi, std::uint64_t first, std::uint64_t last)
{
    constexpr int kWidth = 48;
    // The 1 is added after the conversion: for lo 0 and hi 2^64 - 1 an integer sum would wrap to 0
    // and become the divisor.
    const long double span = static_cast<long double>(hi - lo) + 1;
    int a = static_cast<int>(static_cast<long double>(first - lo) * kWidth / span);
    int b = static_cast<int>(static_cast<long double>(last - lo) * kWidth / span);
    // The clamps keep both indexes inside the bar even if rounding gives 48, and b is held at a or
    // above, so a segment of one byte still gets a mark.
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
    // The column is at least as wide as its heading and at most 24. A longer name is printed whole
    // without padding and pushes the rest of its own row to the right.
    int nameWidth = 4;
    for (const ElfSection& s : r.sections)
        nameWidth = std::max(nameWidth, std::min(static_cast<int>(s.name.size()), 24));
    const int w = digits + 2;
    rep.add(formatAscii("sections: %" PRIu64, r.recordCounts[1]));
    rep.add(formatAscii("  %-*s  %-*s  %-*s  length", nameWidth, "name", w, "start", w, "end"));
    for (const ElfSection& s : r.sections) {
        // The end column is the last address inside the section: 0x100 bytes at 0x8000 end at
        // 0x80FF.
        std::u16string l =
            u"  " + u16(s.name) +
            std::u16string(static_cast<std::size_t>(std::max(0, nameWidth - static_cast<int>(s.name.size()))), u' ') +
            u"  " + hexAddress(s.address, digits) + u"  " + hexAddress(s.address + s.size - 1, digits) +
            formatAscii("  %-10" PRIu64 "  0x%" PRIX64, s.size, s.size);
        if (s.runAddress != s.address)
            l += u", runs at " + hexAddress(s.runAddress, digits);
        rep.add(l);
    }
    // recordCounts[1] is the full number, while r.sections may hold fewer: 100 counted and 64 held
    // gives "36 more".
    if (r.sections.size() < r.recordCounts[1])
        rep.add(u"\u2026 and " + formatAscii("%" PRIu64, r.recordCounts[1] - r.sections.size()) + u" more");
}

}  // namespace

// Reads the fields, then the file, and gathers the report line by line in rep. A refused field or
// a file that can't be read ends the run early. Errors found inside a readable file do not: the
// report is still shown in full and only the outcome becomes Failed.
Outcome calcImageInfo(Workbench& wb)
{
    Report rep(wb);
    // Not const, because a base typed in InputC may be stored in it below.
    auto in = readPath(rep, Field::InputA, fields::kImageFile);
    if (!in)
        return rep.refusal();
    const auto format = readFormat(rep, Field::InputB, fields::kInputFormat);
    if (!format)
        return rep.refusal();
    // A base given here makes the file a raw binary, as path@address does.
    if (!trimBlanks(wb.field(Field::InputC)).empty()) {
        const auto base = rep.fields().number(Field::InputC, fields::kBinaryBase);
        if (!base)
            return rep.refusal();
        // A base given with the path wins over InputC's. InputC is read first all the same, so a
        // bad number there is refused even when it would not be used.
        if (!in->base)
            in->base = base;
    }
    ReadOptions o;
    // This and the two options after it depend on in->base, so they have to come after InputC was
    // taken in.
    o.format = inputFormat(*in, *format);
    o.binaryBase = in->base.value_or(0);
    // A .bin file is looked at for a bootloader container unless the
    // format or a base address says raw binary.
    o.binaryContainers = !in->base && *format == Format::Unknown;
    o.progress = [&wb](std::uint64_t done, std::uint64_t total) { return wb.progress(done, total); };
    const ReadResult r = readImageFile(in->path, o);
    // Ok here only means that the file could be read. Errors in its records are counted in
    // r.errors and handled near the end.
    if (r.status != ReadResult::Status::Ok)
        return rep.refuse(readFailure(in->shown, r, Field::InputB));

    const Image& img = r.image;
    // One width serves all addresses of the report, so the columns line up. An entry above 32 bits
    // is enough for 16 digits, even when the data itself lies lower.
    const int digits = img.highest() > 0xffffffffu || (img.entry && *img.entry > 0xffffffffu) ? 16 : 8;
    rep.add(u"file: " + in->shown);
    std::u16string fmt = u"format: " + u16(formatName(r.format)) + formatAscii(", %" PRIu64 " bytes", r.fileSize);
    // The formats named here get no line count.
    if (r.format != Format::Binary && r.format != Format::Elf && r.format != Format::Uf2 && r.format != Format::DfuSe &&
        r.format != Format::McuBoot && r.format != Format::EspApp)
        fmt += formatAscii(", %" PRIu64 " lines", r.lines);
    rep.add(fmt);
    std::u16string counts;
    // Kinds that don't occur are left out, and the comma depends on the text so far: 10 of "00"
    // and 1 of "01" give "00 x10, 01 x1".
    auto count = [&](const char* label, std::uint64_t n) {
        if (n)
            counts += formatAscii("%s%s x%" PRIu64, counts.empty() ? "" : ", ", label, n);
    };
    switch (r.format) {
    case Format::IntelHex:
        // For Intel HEX and S-records the index in recordCounts is the record type itself, so the
        // label is made from it.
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
    // What a counter means depends on the format: recordCounts[1] is the sections here but the
    // data lines for TI-TXT.
    case Format::Elf:
        count("PT_LOAD", r.recordCounts[0]);
        count("sections", r.recordCounts[1]);
        break;
    default:
        break;
    }
    if (!counts.empty())
        rep.add(u"records: " + counts);
    // A container's own structure, above the memory it gives.
    for (const std::string& l : r.container)
        rep.add(u16(l));

    const crc::CatalogueModel* crc32 = crc::findCatalogueModel("CRC-32/ISO-HDLC");
    const crc::Engine engine(crc32->model);
    const int w = digits + 2;
    rep.add(formatAscii("segments: %zu", img.segmentCount()));
    if (img.empty())
        rep.add(u"no data");
    if (!img.empty()) {
        rep.add(formatAscii("  %-*s  %-*s  %-10s  %-10s  %s", w, "start", w, "end", "length", "", "CRC-32"));
        // At most kMaxListedRanges rows are printed. addMore is given the number left out, which
        // is 0 when all fit.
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
                // Relies on segments in ascending order that do not touch. One ending at 0x10FF
                // and the next starting at 0x1200 give the gap 0x1100 to 0x11FF, 256 bytes.
                const std::uint64_t first = img.segment(i - 1).end(), last = img.segment(i).start - 1;
                rep.add(u"  " + hexAddress(first, digits) + u"  " + hexAddress(last, digits) +
                        formatAscii("  %-10" PRIu64 "  0x%" PRIX64, last - first + 1, last - first + 1));
            }
            rep.addMore(gaps - std::min(gaps, kMaxListedRanges));
        }
        // The format is tested as well, since other formats count something else in
        // recordCounts[1].
        if (r.format == Format::Elf && r.recordCounts[1] > 0)
            addSections(rep, r, digits);
        rep.add(u"data: " + sizeText(img.dataBytes()));
        rep.add(u"lowest: " + hexAddress(img.lowest(), digits) + u", highest: " + hexAddress(img.highest(), digits));
    }
    // Outside the test for data, so an image without any still reports its entry.
    rep.add(img.entry ? u"entry: " + hexAddress(*img.entry, digits) : std::u16string(u"entry: none"));
    if (r.format == Format::SRecord) {
        std::string shown;
        // Bytes outside printable ASCII become dots. From 0x80 up they fail the test whether char
        // is signed or not.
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
    // The list may hold fewer diagnostics than were counted; the difference is what was left out.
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
    // The map for the front end takes all segments, without the cap of the text lists.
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

}  // namespace korvex
