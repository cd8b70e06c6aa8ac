// 镜像校验写入 (image-checksum): a checksum over an address range, verified or stored in the image.
#include "items/image/image_items.h"

#include <cinttypes>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_checksum.h"
#include "algo/image/image_write.h"
#include "items/image/image_fields.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"

namespace korvex {
namespace {

using namespace image_fields;

// The largest address range a checksum goes through, gaps included.
constexpr std::uint64_t kMaxChecksumRange = std::uint64_t{1} << 32;

}  // namespace

// Reads and cross-checks the fields, loads the image, computes the value over the filled range,
// then verifies or stores it. Every path through the verify step returns, so a run with both
// verify and an output path writes no file.
Outcome calcImageChecksum(Workbench& wb)
{
    Report rep(wb);
    FieldReader& reader = rep.fields();
    const auto in = readPath(rep, Field::InputA, fields::kImageFile);
    if (!in)
        return rep.refusal();
    // Stays empty when InputB is blank; the run then only reports or verifies.
    std::optional<InputPath> out;
    if (!trimBlanks(wb.field(Field::InputB)).empty()) {
        out = readPath(rep, Field::InputB, fields::kImageOutputOptional, PathUse::Output);
        if (!out)
            return rep.refusal();
    }
    if (!reader.text(Field::InputC, fields::kChecksumMethod))
        return reader.refusal();
    // A method that is none says what is wrong with it: a model's name, a
    // parameter, a width.
    std::string methodWhy;
    const auto method = parseChecksumMethod(fieldUtf8(wb, Field::InputC), methodWhy);
    if (!method)
        return rep.refuse(u"InputC: " + u16(methodWhy));
    auto selected = readSelection(rep, Field::InputD, fields::kRange, Field::InputE, fields::kFillByte,
                                  u"0x08000000-0x0803FFFB or 0x08000000+0x3FFFC");
    if (!selected)
        return rep.refusal();
    Selection sel = *selected;
    // From here on the fill has a value: gaps in the range count as 0xFF unless another byte was
    // typed, and the later uses of *sel.fill depend on that.
    sel.fill = sel.fill.value_or(0xff);
    std::optional<std::uint64_t> at;
    if (!trimBlanks(wb.field(Field::InputF)).empty()) {
        at = reader.number(Field::InputF, fields::kValueAddress);
        if (!at)
            return reader.refusal();
    }
    bool little = true, verify = false;
    Feed feed = Feed::Bytes;
    {
        const std::string opts = fieldUtf8(wb, Field::InputG);
        std::size_t i = 0;
        // Splits the options at spaces and commas and lowers ASCII capitals, so "BE,verify" gives
        // "be" and "verify". When both le and be are given, the last one wins.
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
            // Trailing separators leave an empty last word: in "le, " the second pass skips to the
            // end and cuts nothing. Without this test it would be refused as an unknown option.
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
                return reader.refuse(Field::InputG, fields::kChecksumOptions, u"le, be, verify or word",
                                     quotedTyped(u16(word)));
        }
    }
    // Read even when there is no output path, so a bad format word is refused either way.
    const auto asked = readOutputFormatField(rep, Field::InputH, fields::kOutputFormat);
    if (!asked)
        return rep.refusal();
    std::optional<Format> outFormat = asked->format;
    if (out) {
        outFormat = outputFormatFor(*asked, Field::InputH, *out, rep);
        if (!outFormat)
            return rep.refusal();
        if (*outFormat == Format::Elf)
            return reader.refuse(Field::InputH, fields::kOutputFormat,
                                 u"hex, srec, titxt, bin, c, uf2 or dfu (an elf output is not written)",
                                 trimBlanks(wb.field(Field::InputH)).empty() ? std::u16string(u"nothing")
                                                                             : quotedTyped(wb.field(Field::InputH)));
    }
    // These two checks settle which fields go together: verify needs an address, and an address
    // without verify needs an output. An output without an address is allowed; the image is then
    // written with its range filled but no value stored.
    if (verify && !at)
        return rep.refuse(u"InputF: verify needs the address where the value is stored");
    if (at && !verify && !out)
        return rep.refuse(u"InputB: give an output path to store the value (or verify in InputG)");
    if (out && outputIsAnInput(*out, {&*in}, Field::InputB, rep))
        return rep.refusal();

    auto r = readInput(wb, *in, Format::Unknown, rep);
    if (!r || refusedForNoData(*in, *r, rep))
        return rep.refusal();
    Image& img = r->image;
    // Without a typed range the checksum covers the span from the lowest to the highest data
    // address, which is known only once the image is loaded. An empty image has no such span.
    if (!sel.keep) {
        if (img.empty())
            return rep.refuse(u"InputD: the image holds no data; give an address range");
        sel.keep = Range{img.lowest(), img.highest()};
    }
    // Both ends belong to the range. All addresses from 0 to UINT64_MAX number 2^64, which 64 bits
    // cannot count, so a size of 0 is refused below as too large.
    const Range range = *sel.keep;
    // Gaps are checked as the fill byte, so the work is the range's size,
    // not the data's: beyond 4 GiB (the whole of a 32-bit address space) a
    // run would go on for minutes or for ever.
    if (range.size() == 0 || range.size() > kMaxChecksumRange)
        return rep.refuse(
            u"InputD: the range " + rangeText(range.first, range.last) +
            formatAscii(" covers more than %" PRIu64 " GiB; give a smaller address range", kMaxChecksumRange >> 30));
    // Only the width is filled in, so the placement of the value can be checked before time is
    // spent on computing it.
    ChecksumValue probe;
    probe.bits = method->kind == ChecksumMethod::Kind::Crc ? method->model.width
                 : method->kind == ChecksumMethod::Kind::Sha256 || method->kind == ChecksumMethod::Kind::Sm3
                     ? 256
                     : method->sumBits;
    // Rounded up to whole bytes: a 15-bit CRC takes (15 + 7) / 8 = 2 bytes, a 256-bit digest 32.
    const std::uint64_t valueBytes = static_cast<std::uint64_t>((probe.bits + 7) / 8);
    // Comes before the overlap test because that one adds valueBytes - 1 to the address and must
    // not wrap. A 4-byte value can start at UINT64_MAX - 3 at the latest.
    if (at && (*at > UINT64_MAX - (valueBytes - 1)))
        return rep.refuse(u"InputF: the value would pass the top of the address space");
    // A value stored inside its own range would change the data it was computed from. For the
    // range 0x1000-0x1FFB and 4 bytes, 0x1FFC starts just past the end and is fine, 0x0FFC ends at
    // 0x0FFF and is fine, but 0x0FFD reaches 0x1000 and is refused.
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
    // The byte order is named only for values that are numbers; a digest is a plain run of bytes.
    if (at)
        rep.add(u"bytes at " + hexAddress(*at) +
                (value->isNumber ? (little ? u" (little-endian): " : u" (big-endian): ") : u": ") + hexRun(bytes));
    if (verify) {
        std::vector<std::uint8_t> stored;
        // The stored bytes come from the loaded image, not from the filled pieces, so an address
        // without data is a mismatch and is not compared as if it held the fill byte.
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
        // The report is flushed before either outcome is returned, so a mismatch still shows the
        // computed and the stored bytes.
        return same ? Outcome::Ok : Outcome::Failed;
    }
    if (out) {
        // The value goes into the image before the output pieces are selected, since they are
        // taken from img and have to carry it. It lies outside the range, so it ends up in the
        // part before or after.
        if (at && !img.put(*at, bytes.data(), bytes.size()))
            return rep.refuse(u"InputF: the value cannot be stored there");
        // The range goes out filled, so the device holds exactly what was
        // checked whatever its erased flash reads as.
        std::vector<Piece> outPieces;
        // The output is put together in address order: the data below the range, the filled range,
        // the data above. The outer parts are given no fill, so their gaps are not filled here.
        // The two guards keep range.first - 1 from wrapping at address 0 and range.last + 1 from
        // wrapping at the top.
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
            return rep.refusal();
        WriteOptions wo;
        // With no format settled, the output follows the input's format, except that an ELF input
        // goes out as Intel HEX because ELF is not written.
        wo.format =
            *outFormat == Format::Unknown ? (r->format == Format::Elf ? Format::IntelHex : r->format) : *outFormat;
        if (*outFormat == Format::Unknown && r->format == Format::Binary)
            wo.format = Format::Binary;
        wo.lf = asked->lf;
        wo.wideTiTxt = asked->wideTiTxt;
        applyContainerWords(wo, *asked);
        wo.entry = img.entry;
        wo.header = img.header;
        wo.fill = *sel.fill;
        wo.arrayName = arrayNameFor(out->path);
        if (!writeOutput(*out, outPieces, wo, rep))
            return rep.refusal();
        rep.add(u"output: " + out->shown + u": " + u16(formatName(wo.format)));
        rep.add(u"Save OK");
    }
    rep.flush();
    return Outcome::Ok;
}

}  // namespace korvex
