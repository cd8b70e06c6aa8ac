#include "fuzz/parser_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "algo/asn1/der.h"
#include "algo/asn1/oid_names.h"
#include "algo/asn1/pem.h"
#include "algo/checksum/frames.h"
#include "algo/digest/digest.h"
#include "algo/image/container_check.h"
#include "algo/image/image.h"
#include "algo/image/image_edit.h"
#include "algo/image/image_read.h"
#include "algo/image/image_write.h"
#include "algo/keys/der_input.h"
#include "algo/keys/key_codec.h"
#include "algo/numbers/base_n.h"
#include "algo/numbers/bit_fields.h"
#include "algo/numbers/fixed.h"
#include "algo/numbers/ieee.h"
#include "algo/timing/time_text.h"
#include "items/keys/keys_examples.h"
#include "items/keys/keys_items.h"
#include "platform/codepage.h"
#include "text/hex_text.h"
#include "workbench/workbench.h"

namespace korvex::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

// A property the parser promises and broke: abort, so that the fuzzer keeps
// the input and the replay test fails on it.
void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "parser property broken: %s\n", what);
        std::abort();
    }
}

std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// --- image -----------------------------------------------------------------
//
// Byte 0: bits 0-2 the format (0: found from the content, 1 Intel HEX, 2
// S-record, 3 TI-TXT, 4 ELF, 5 binary, 6 UF2, 7 DfuSe), bit 3 a binary base near the
// top of the address space, bit 4 a progress callback that cancels after a
// few calls. Bit 5 forces the MCUboot reader and bit 6 the ESP-IDF app
// image's; bit 7 looks at a binary for their magic. The rest is the file.

void fuzzImage(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t choice = data[0];
    ++data, --size;
    constexpr image::Format kFormats[8] = {image::Format::Unknown, image::Format::IntelHex, image::Format::SRecord,
                                           image::Format::TiTxt,   image::Format::Elf,      image::Format::Binary,
                                           image::Format::Uf2,     image::Format::DfuSe};
    image::ReadOptions options;
    options.format = kFormats[choice & 7];
    options.binaryBase = choice & 8 ? ~std::uint64_t{0} - 0xff : 0x08000000;
    if (choice & 32)
        options.format = image::Format::McuBoot;
    else if (choice & 64)
        options.format = image::Format::EspApp;
    options.binaryContainers = choice & 128;
    int calls = 0;
    if (choice & 16)
        options.progress = [&calls](std::uint64_t done, std::uint64_t total) {
            require(done <= total, "image progress beyond the file size");
            return ++calls < 3;
        };
    (void)image::detectFormat(data, std::min<std::size_t>(size, 64));
    const image::ReadResult r = image::readImageBytes(data, size, options);
    require(r.diagnostics.size() <= image::kMaxDiagnostics, "image diagnostics beyond the limit");
    require(r.errors + r.notes >= r.diagnostics.size(), "image diagnostics not counted");
    // Two TLV areas of listed records, or 16 segments and 3 signature blocks.
    if (r.format == image::Format::McuBoot || r.format == image::Format::EspApp) {
        require(r.container.size() <= 2 * image::kMaxContainerLines + 16, "container lines beyond the limit");
        for (const std::string& l : r.container)
            require(l.size() <= 400, "container line too long");
    }
    if (r.status != image::ReadResult::Status::Ok)
        return;
    // Segments sorted, apart, within 2^64, and their bytes readable.
    std::uint64_t total = 0, previousEnd = 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < r.image.segmentCount(); ++i) {
        const image::Segment s = r.image.segment(i);
        require(s.size > 0 && s.start + s.size - 1 >= s.start, "image segment empty or past 2^64");
        require(i == 0 || s.start > previousEnd, "image segments touching or out of order");
        previousEnd = s.start + s.size - 1;
        sum += s.data[0] + s.data[s.size - 1];
        total += s.size;
    }
    require(total == r.image.dataBytes() && total <= image::kMaxDataBytes, "image data bytes miscounted");
    (void)sum;
    if (!r.usable() || r.image.empty() || r.image.highest() >= image::kAddressSpace32)
        return;
    // What was read, written as Intel HEX and read again, is the same image.
    image::StringSink hex;
    const std::vector<image::Piece> pieces = image::selectPieces(r.image, {});
    image::WriteOptions write;
    write.format = image::Format::IntelHex;
    if (!image::writeImage(hex, pieces, write).empty())
        return;
    image::ReadOptions reread;
    reread.format = image::Format::IntelHex;
    const image::ReadResult again = image::readImageText(hex.text, reread);
    require(again.usable() && again.image.segmentCount() == r.image.segmentCount(), "image changed by Intel HEX");
    for (std::size_t i = 0; i < r.image.segmentCount(); ++i) {
        const image::Segment a = r.image.segment(i), b = again.image.segment(i);
        require(a.start == b.start && a.size == b.size && std::equal(a.data, a.data + a.size, b.data),
                "image bytes changed by Intel HEX");
    }
    // And as DfuSe (elements hold any run of bytes, so nothing is padded).
    image::StringSink dfu;
    write.format = image::Format::DfuSe;
    if (!image::writeImage(dfu, pieces, write).empty())
        return;
    const image::ReadResult fromDfu = image::readImageText(dfu.text);
    require(fromDfu.usable() && fromDfu.format == image::Format::DfuSe &&
                fromDfu.image.segmentCount() == r.image.segmentCount() &&
                fromDfu.image.dataBytes() == r.image.dataBytes(),
            "image changed by DfuSe");
}

// --- image_edit ------------------------------------------------------------
//
// Byte 0: bits 0-1 the byte swap's word (2, 4, 8 bytes, or 3: refused), bits
// 2-7 the part size's exponent. The rest is field text: the ranges kept
// (image-convert's InputD) up to the first '|', then the fills (InputE).
// Both are applied to a small sparse image as the items apply them.

bool sortedApart(const std::vector<image::Piece>& pieces, bool allowWhole)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].size == 0 && !(allowWhole && pieces[i].data == nullptr))
            return false;
        const std::uint64_t last = pieces[i].start + (pieces[i].size - 1);
        if (pieces[i].size != 0 && last < pieces[i].start)
            return false;
        if (i > 0 && pieces[i].start <= pieces[i - 1].start + (pieces[i - 1].size - 1))
            return false;
    }
    return true;
}

void fuzzImageEdit(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t choice = data[0];
    const std::string_view text = asText(data + 1, size - 1);
    const std::size_t bar = text.find('|');
    const std::string_view keepText = text.substr(0, bar);
    const std::string_view fillText = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);

    image::ImageBuilder b;
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (std::uint64_t at :
         {std::uint64_t{0x3}, std::uint64_t{0x100}, std::uint64_t{0x08000001}, ~std::uint64_t{0} - 8})
        b.add(at, bytes, sizeof bytes);
    const image::Image img = b.finish();
    std::vector<image::Piece> pieces = image::selectPieces(img, {});

    const auto keep = image::parseRangeList(keepText);
    if (keep) {
        require(!keep->empty(), "range list empty");
        for (std::size_t i = 0; i < keep->size(); ++i) {
            require((*keep)[i].first <= (*keep)[i].last, "range list item reversed");
            require(i == 0 || ((*keep)[i - 1].last < UINT64_MAX && (*keep)[i].first > (*keep)[i - 1].last + 1),
                    "range list not sorted, joined and apart");
        }
    }
    if (const auto rules = image::parseFillRules(fillText)) {
        require(!rules->empty(), "fill rules empty");
        for (const image::FillRule& rule : *rules) {
            pieces = image::fillGaps(pieces, rule.ranges, rule.byte);
            require(sortedApart(pieces, true), "fill pieces overlapping or out of order");
        }
    }
    if (keep) {
        const std::uint64_t before = pieces.size();
        pieces = image::cropPieces(pieces, *keep);
        require(sortedApart(pieces, true), "cropped pieces overlapping or out of order");
        require(pieces.size() <= before + keep->size(), "crop made more pieces than it can");
        for (const image::Piece& p : pieces) {
            bool inside = false;
            for (const image::Range& r : *keep)
                inside = inside || (p.start >= r.first && p.start + (p.size - 1) <= r.last);
            require(inside, "cropped piece outside every range");
        }
    }
    const auto parts = image::cutIntoParts(pieces, pieces.empty() ? 0 : pieces.front().start,
                                           std::uint64_t{1} << ((choice >> 2) & 63), 64);
    if (parts) {
        std::uint64_t inParts = 0;
        for (const image::Part& part : *parts)
            for (const image::Piece& p : part.pieces) {
                require(p.start >= part.range.first && p.start + (p.size - 1) <= part.range.last,
                        "part piece outside its part");
                inParts += p.size;
            }
        (void)inParts;
    }
    constexpr unsigned kWidths[4] = {2, 4, 8, 3};
    const auto swapped = image::byteSwapped(img, kWidths[choice & 3]);
    require(swapped.has_value() == ((choice & 3) != 3), "byte swap width");
    if (swapped)
        require(swapped->dataBytes() == img.dataBytes(), "byte swap changed the data bytes");
}

// --- der -------------------------------------------------------------------
//
// The whole input is one DER file (a key, a certificate). Every node of the
// tree is looked at as the ASN.1 view does: its tag name, and an OID's,
// time's or INTEGER's value.

void visitDer(Span der, const asn1::Node& root)
{
    std::vector<const asn1::Node*> open{&root};
    while (!open.empty()) {
        const asn1::Node& n = *open.back();
        open.pop_back();
        require(n.headerLength >= 2 && n.end() >= n.offset && n.end() <= der.size(), "DER node outside the buffer");
        require(n.depth <= asn1::kMaxDerDepth + 1, "DER node deeper than the limit");
        (void)asn1::tagName(n);
        const Span value = asn1::contents(der, n);
        if (n.isUniversal(asn1::tag::ObjectIdentifier)) {
            const std::string dotted = asn1::oidToText(value);
            // Past the text bounds an OID is shown as hex, never as text.
            require(dotted.empty() != asn1::oidShownAsText(value), "OID text and its bounds disagree");
            if (!dotted.empty()) {
                (void)asn1::oidName(dotted);
                require(asn1::oidFromText(dotted) == Bytes(value.begin(), value.end()), "OID text does not read back");
            }
        } else if (n.isUniversal(asn1::tag::UtcTime) || n.isUniversal(asn1::tag::GeneralizedTime)) {
            (void)asn1::derTimeText(n.tagNumber, value);
        } else if (n.isUniversal(asn1::tag::Integer)) {
            Bytes magnitude;
            if (asn1::integerMagnitude(value, magnitude))
                require(magnitude.size() <= value.size(), "INTEGER magnitude longer than its contents");
        }
        for (const asn1::Node& c : n.children) {
            require(c.offset >= n.valueOffset() && c.end() <= n.end(), "DER child outside its parent");
            open.push_back(&c);
        }
        for (const asn1::Node& c : n.encapsulated)
            open.push_back(&c);
    }
}

void fuzzDer(const std::uint8_t* data, std::size_t size)
{
    const Span der(data, size);
    asn1::Node root;
    asn1::DerError error;
    if (asn1::parseDer(der, root, error)) {
        require(root.offset == 0 && root.end() == size, "DER root does not fill the input");
        visitDer(der, root);
    } else {
        require(!asn1::derFaultText(error.fault).empty() && error.offset <= size, "DER fault without text or place");
    }
    std::size_t end = 0;
    asn1::Node prefix;
    if (asn1::parseDerPrefix(der, prefix, error, end, {.openEncapsulated = false})) {
        require(end == prefix.end() && end <= size, "DER prefix end misplaced");
        visitDer(der, prefix);
    }
}

// --- pem -------------------------------------------------------------------
//
// The whole input is text as a field or file holds it: PEM armour, base64,
// a dotted OID.

void fuzzPem(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = asText(data, size);
    (void)asn1::looksLikePem(text);
    asn1::PemBlock block;
    const asn1::PemFault fault = asn1::parsePem(text, block);
    require(!asn1::pemFaultText(fault).empty() || fault == asn1::PemFault::None, "PEM fault without text");
    if (fault == asn1::PemFault::None) {
        require(!block.der.empty(), "PEM block without data");
        // Armour written again reads back to the same bytes.
        const std::string armour = asn1::writePem("FUZZ", block.der);
        asn1::PemBlock again;
        require(asn1::parsePem(armour, again) == asn1::PemFault::None && again.der == block.der,
                "PEM written does not read back");
    }
    Bytes decoded;
    if (asn1::decodeBase64Strict(text, decoded))
        require(decoded.size() <= size / 4 * 3, "base64 decoded longer than its text");
    const Bytes oid = asn1::oidFromText(text);
    if (!oid.empty())
        require(!asn1::oidToText(oid).empty(), "OID from text has no text");
}

// --- keys ------------------------------------------------------------------
//
// Byte 0 % 4: 0 the rest is a DER key of any form, 1 a DER key of the form
// byte 1 names, 2 the text of a key field (PEM of any label, DER as hex or
// base64), 3 RSA components ("n = ..." lines). A key read is completed and
// checked as the key items do, then written as SubjectPublicKeyInfo and read
// again.

void fuzzKeys(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t choice = data[0] % 4;
    ++data, --size;
    keys::Key key;
    keys::KeyForm form = keys::KeyForm::Pkcs8;
    std::string error;
    bool read = false;
    switch (choice) {
    case 0:
        read = keys::readDerKey(Span(data, size), key, form, error);
        break;
    case 1: {
        if (size == 0)
            return;
        constexpr keys::KeyForm kForms[5] = {keys::KeyForm::Pkcs8, keys::KeyForm::Spki, keys::KeyForm::Sec1,
                                             keys::KeyForm::Pkcs1Private, keys::KeyForm::Pkcs1Public};
        form = kForms[data[0] % 5];
        read = keys::readDerKeyAs(form, Span(data + 1, size - 1), key, error);
        break;
    }
    case 2: {
        keys::DerInput input;
        if (!keys::readDerInput(platform::utf8ToUtf16(asText(data, size)), input, error, "InputA"))
            return;
        if (input.source == keys::DerInput::Source::Pem || input.source == keys::DerInput::Source::FilePem)
            read = keys::formOfPemLabel(input.label, form) && keys::readDerKeyAs(form, input.der, key, error);
        else
            read = keys::readDerKey(input.der, key, form, error);
        break;
    }
    default:
        read = keys::readRsaComponents(platform::utf8ToUtf16(asText(data, size)), key, error) && error.empty();
        break;
    }
    if (!read)
        return;
    bool checked = false;
    if (!keys::completeAndCheck(key, checked, error) || !key.hasPublic)
        return;
    const Bytes spki = keys::writeSpki(key);
    keys::Key again;
    keys::KeyForm againForm = keys::KeyForm::Pkcs8;
    require(keys::readDerKey(spki, again, againForm, error) && againForm == keys::KeyForm::Spki &&
                again.type == key.type,
            "public key written does not read back");
}

// --- signatures ------------------------------------------------------------
//
// The signature and value readers of the items, through their fields. Byte
// 0: bits 0-1 the reader (0 the ECDSA_P256 signature to verify, over the
// RFC 6979 key and message; 1, 2, 3 "SM2格式转换" signature, ciphertext and
// public key), bit 2 the rest given as the field's text (else as bytes the
// field holds in hex).

class QuietHost : public WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

void fuzzSignatures(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t choice = data[0];
    ++data, --size;
    const std::u16string value = choice & 4 ? platform::utf8ToUtf16(asText(data, size)) : hexRun(data, size, "%02x");
    QuietHost host;
    Workbench wb(&host);
    if ((choice & 3) == 0) {
        wb.setField(Field::InputA, kRfc6979SampleMessage);
        wb.setField(Field::InputB, kRfc6979P256PrivateKey);
        wb.setField(Field::InputC, u"3");
        wb.setField(Field::InputD, value);
        (void)calcEcdsaP256(wb);
    } else {
        wb.setField(Field::InputA, value);
        wb.setField(Field::InputB, std::u16string(1, static_cast<char16_t>(u'0' + (choice & 3))));
        (void)calcSm2Format(wb);
    }
}

// --- digest_name -----------------------------------------------------------
//
// The one reader of a digest's name (HMAC, HKDF, PBKDF2, the RSA signatures,
// the image checksums). Byte 0: bit 0 the rest as UTF-16 code units (two
// bytes each, little-endian), as a field holds them; else as UTF-8 text.

template <typename Text>
void checkDigestName(const Text& text)
{
    using Char = typename Text::value_type;
    const std::optional<DigestKind> kind = readDigestName(std::basic_string_view<Char>(text));
    // Case and the blanks around a name change nothing.
    Text upper(text);
    for (Char& c : upper)
        if (c >= Char('a') && c <= Char('z'))
            c = static_cast<Char>(c - Char('a') + Char('A'));
    require(readDigestName(std::basic_string_view<Char>(upper)) == kind, "digest name read differently in capitals");
    Text spaced = Text(1, Char(' ')) + text + Text(1, Char('\n'));
    require(readDigestName(std::basic_string_view<Char>(spaced)) == kind, "digest name read differently with blanks");
    // A name read is one of the registry's, which reads as itself.
    if (kind)
        require(readDigestName(std::string_view(digestName(*kind))) == kind, "digest name outside the registry");
}

void fuzzDigestName(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t choice = data[0];
    ++data, --size;
    if (choice & 1) {
        std::u16string units(size / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
        checkDigestName(units);
    } else {
        checkDigestName(std::string(asText(data, size)));
    }
}

// --- numbers -------------------------------------------------------------------
//
// Byte 0, its low 4 bits: 0 (and 10-15) a number as value-encode reads it,
// 1 a bit-field list (byte 1 the register width), 2 a number type, 3-9 a
// base-N text to decode (Base32, Base32 hex, Base58, Base58Check, Ascii85,
// Z85, Base16). The rest is the field's text.

void checkNumber(std::string_view text)
{
    const std::optional<numbers::Decimal> d = numbers::parseDecimal(text);
    if (!d || d->kind != numbers::Decimal::Kind::Finite)
        return;
    for (const numbers::FloatFormat* f : {&numbers::kHalf, &numbers::kBfloat16, &numbers::kSingle, &numbers::kDouble}) {
        const numbers::Rounded r = numbers::roundToFormat(*f, *d);
        if (r.overflow)
            continue;
        // The exact value and the shortest text both read back to the same bits.
        const std::optional<numbers::Decimal> exact =
            numbers::parseDecimal(numbers::plainText(numbers::exactValue(*f, r.bits)));
        require(exact && numbers::roundToFormat(*f, *exact).bits == r.bits, "exact value reads back");
        const std::optional<numbers::Decimal> shortest = numbers::parseDecimal(numbers::shortestText(*f, r.bits));
        require(shortest && numbers::roundToFormat(*f, *shortest).bits == r.bits, "shortest text reads back");
    }
    for (const char* type : {"q15", "uq8.8", "i64", "u8"}) {
        const numbers::NumberType t = *numbers::parseNumberType(type);
        const numbers::FixedResult r = numbers::toFixed(t, *d, numbers::Rounding::NearestEven);
        require(t.bits == 64 || r.bits < (std::uint64_t{1} << t.bits), "fixed bits within the width");
    }
}

void fuzzNumbers(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const unsigned choice = data[0] & 15U;
    ++data, --size;
    if (choice == 1) {
        if (size == 0)
            return;
        const unsigned width = 8 + data[0] % 57;
        numbers::BitFieldFault fault;
        const auto fields = numbers::parseBitFields(asText(data + 1, size - 1), width, fault);
        if (fields)
            for (const numbers::BitField& f : *fields)
                require(f.low <= f.high && f.high < width && (!f.value || *f.value <= f.mask()), "field within width");
        return;
    }
    if (choice == 2) {
        const auto t = numbers::parseNumberType(asText(data, size));
        require(!t || t->bits == 8 || t->bits == 16 || t->bits == 32 || t->bits == 64, "type width");
        return;
    }
    if (choice >= 3 && choice <= 9) {
        const auto e = static_cast<numbers::BaseEncoding>(choice - 3);
        numbers::BaseFault fault;
        const auto bytes = numbers::decodeBase(e, asText(data, size), fault);
        if (!bytes || (e == numbers::BaseEncoding::Z85 && bytes->size() % 4 != 0) ||
            ((e == numbers::BaseEncoding::Base58 || e == numbers::BaseEncoding::Base58Check) &&
             bytes->size() > numbers::kBase58MaxBytes))
            return;
        const auto again = numbers::decodeBase(e, numbers::encodeBase(e, *bytes), fault);
        require(again && *again == *bytes, "base-N text of the decoded bytes decodes to them");
        return;
    }
    checkNumber(asText(data, size));
}

// --- timing --------------------------------------------------------------------
//
// Byte 0, its low 2 bits: 0 a decimal, 1 a period or frequency, 2 (and 3) a
// date and time, as the timing items read them. The rest is the text.

void fuzzTiming(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const unsigned choice = data[0] & 3U;
    const std::string_view text = asText(data + 1, size - 1);
    if (choice == 0) {
        if (const auto d = timing::parseDecimal(text))
            require(d->scale >= 0 && d->scale <= 18, "a decimal's scale within 18 digits");
        return;
    }
    if (choice == 1) {
        if (const auto p = timing::parsePeriodOrFrequency(text))
            require(p->number.scale >= 0 && p->number.scale <= 18, "a quantity's scale within 18 digits");
        return;
    }
    if (const auto t = timing::parseDateTime(text)) {
        const timing::Civil& c = t->civil;
        require(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31 && c.hour >= 0 && c.hour <= 23 &&
                    c.minute >= 0 && c.minute <= 59 && c.second >= 0 && c.second <= 60 && c.nanos < 1000000000,
                "a date and time within its fields' ranges");
    }
}

// --- frames ------------------------------------------------------------------
//
// Byte 0: bits 0-1 the framing (COBS, SLIP, HDLC, start byte + length),
// bit 2 a 2-byte length field, bit 3 its order, bits 4-5 the check bytes
// (0, 1, 2 or 4). The rest is the stream, with 0x7e as the start byte.
// Every frame lies inside the stream, in order; every whole frame encoded
// again splits back to the same bytes.

void fuzzFrames(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::uint8_t choice = data[0];
    constexpr frames::Framing kFramings[] = {frames::Framing::Cobs, frames::Framing::Slip, frames::Framing::Hdlc,
                                             frames::Framing::Length};
    constexpr std::size_t kCheckBytes[] = {0, 1, 2, 4};
    const frames::Layout layout{.framing = kFramings[choice & 3],
                                .start = 0x7e,
                                .lengthBytes = choice & 4 ? 2 : 1,
                                .lengthBigEndian = (choice & 8) == 0,
                                .checkBytes = kCheckBytes[(choice >> 4) & 3]};
    const Span stream(data + 1, size - 1);
    std::size_t end = 0;
    for (const frames::Frame& f : frames::split(layout, stream)) {
        require(f.offset >= end && f.offset + f.size <= stream.size(), "a frame inside the stream, in order");
        require(f.bytes.size() <= f.size, "no frame larger than its bytes in the stream");
        end = f.offset + f.size;
        if (f.fault != frames::Fault::None)
            continue;
        if (layout.framing == frames::Framing::Length)
            require(f.bytes.size() >= layout.checkBytes, "a length frame holds its check");
        const std::size_t payload =
            f.bytes.size() - (layout.framing == frames::Framing::Length ? layout.checkBytes : 0);
        Bytes again;
        require(frames::encode(layout, f.bytes, payload, again), "a frame read is a frame that encodes");
        const auto back = frames::split(layout, again);
        require(back.size() == 1 && back[0].fault == frames::Fault::None && back[0].bytes == f.bytes,
                "a frame encoded again splits back to its bytes");
    }
}

constexpr ParserTarget kTargets[] = {
    {"image", fuzzImage, 1, false},
    {"image_edit", fuzzImageEdit, 1, false},
    {"der", fuzzDer, 0, true},
    {"pem", fuzzPem, 0, false},
    {"keys", fuzzKeys, 1, true},
    {"signatures", fuzzSignatures, 1, true},
    {"digest_name", fuzzDigestName, 1, false},
    {"numbers", fuzzNumbers, 1, false},
    {"timing", fuzzTiming, 1, false},
    {"frames", fuzzFrames, 1, true},
};

}  // namespace

std::span<const ParserTarget> parserTargets()
{
    return kTargets;
}

const ParserTarget* findParserTarget(std::string_view name)
{
    for (const ParserTarget& t : kTargets)
        if (t.name == name)
            return &t;
    return nullptr;
}

}  // namespace korvex::fuzz
