/*
 * Turns a typed method name or a CRC parameter list into a ChecksumMethod and runs that method
 * over the pieces selected from an image. parseChecksumMethod tries the byte sums, the two
 * digests, key=value parameters and last the catalogue names. computeChecksum draws the pieces
 * through forEachChunk into a CRC register, a byte sum or a digest stream, reversing the bytes of
 * each word on the way if the feed asks for it. The ChecksumValue it returns formats itself as
 * bytes or text. Both report failure as nullopt with the reason in `why`.
 */
#include "algo/image/image_checksum.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "algo/crc/crc_catalogue.h"
#include "algo/digest/digest.h"

namespace korvex::image {
namespace {

// Changes ASCII letters only and ignores the locale; other bytes, UTF-8 sequences included, pass
// through as they are.
std::string lower(std::string_view s)
{
    std::string out;
    for (char c : s)
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

// Narrows the view without copying, so the result lives only as long as the caller's text. Blank
// text comes back empty.
std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
        t.remove_suffix(1);
    return t;
}

// The catalogue's notation: key=value pairs separated by blanks or commas.
std::optional<crc::Model> parseModelParameters(std::string_view text, std::string& why)
{
    crc::Model m;
    bool haveWidth = false, havePoly = false;
    // Keys may come in any order, and a repeated key overwrites the earlier value.
    for (const std::string_view pair : settingWords(text)) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            // Appended, not "'" + std::string(pair): GCC 12 at -O3 reports a
            // false -Wrestrict inside that operator+.
            why = std::string("'").append(pair).append("' is not key=value");
            return std::nullopt;
        }
        const std::string key = lower(pair.substr(0, eq));
        const std::string value = lower(pair.substr(eq + 1));
        if (key == "refin" || key == "refout") {
            if (value != "true" && value != "false") {
                why = key + " must be true or false";
                return std::nullopt;
            }
            (key == "refin" ? m.refin : m.refout) = value == "true";
            continue;
        }
        // Values in hex (with or without 0x), width in decimal.
        std::string_view v = value;
        // Without a prefix, width=16 means sixteen but poly=16 means 0x16. A 0x prefix makes
        // either one hex, so width=0x10 is sixteen too.
        unsigned base = key == "width" ? 10 : 16;
        if (v.size() > 2 && v[0] == '0' && v[1] == 'x') {
            v.remove_prefix(2);
            base = 16;
        }
        std::uint64_t n = 0;
        // Sixteen digits, counted after the prefix is gone, fill 64 bits exactly in hex and stay
        // below 2^64 in decimal, so an accepted value cannot have overflowed `n`.
        bool ok = !v.empty() && v.size() <= 16;
        for (char c : v) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' && base == 16 ? c - 'a' + 10 : -1;
            if (d < 0) {
                ok = false;
                break;
            }
            n = n * base + static_cast<unsigned>(d);
        }
        if (!ok) {
            why = key + ": not a number";
            return std::nullopt;
        }
        if (key == "width") {
            m.width = static_cast<int>(n);
            haveWidth = true;
        } else if (key == "poly") {
            m.poly = n;
            havePoly = true;
        } else if (key == "init") {
            m.init = n;
        } else if (key == "xorout") {
            m.xorout = n;
        } else if (key != "check" && key != "residue" && key != "name") {
            why = "unknown key " + key;
            return std::nullopt;
        }
    }
    if (!haveWidth || !havePoly) {
        why = "width and poly are needed";
        return std::nullopt;
    }
    // Has to wait until all pairs are read, since width may follow the values it limits.
    if (!crc::isValid(m)) {
        why = "a parameter does not fit the width (1 to 64)";
        return std::nullopt;
    }
    return m;
}

}  // namespace

std::optional<ChecksumMethod> parseChecksumMethod(std::string_view text, std::string& why)
{
    text = trimmed(text);
    const std::string key = lower(text);
    ChecksumMethod s;
    // "sum16-neg" matches in the second round and gives SumNegated with sumBits 16.
    for (int bits : {8, 16, 32}) {
        const std::string sum = "sum" + std::to_string(bits);
        if (key == sum || key == sum + "-neg") {
            s.kind = key == sum ? ChecksumMethod::Kind::Sum : ChecksumMethod::Kind::SumNegated;
            s.sumBits = bits;
            s.name = key;
            return s;
        }
    }
    // The digests an image is checked with, named as every digest is named.
    if (const std::optional<DigestKind> digest = readDigestName(text);
        digest == DigestKind::Sha256 || digest == DigestKind::Sm3) {
        // Other digests that readDigestName knows do not get here; their names go on to the CRC
        // lookup below.
        s.kind = *digest == DigestKind::Sha256 ? ChecksumMethod::Kind::Sha256 : ChecksumMethod::Kind::Sm3;
        s.name = digestShownName(*digest);
        return s;
    }
    // An '=' commits the text to the parameter notation: a mistake in it is reported as such and
    // not retried as a model name.
    if (key.find('=') != std::string::npos) {
        const auto m = parseModelParameters(text, why);
        if (!m)
            return std::nullopt;
        s.model = *m;
        if (const crc::CatalogueModel* known = crc::findCatalogueModel(*m))
            s.name = std::string(known->row->name);
        else {
            // The longest text, with width 64, three 16-digit values and both flags false, has 111
            // characters, so it is not cut.
            char b[200];
            std::snprintf(
                b, sizeof b, "CRC width=%d poly=0x%" PRIx64 " init=0x%" PRIx64 " refin=%s refout=%s xorout=0x%" PRIx64,
                m->width, m->poly, m->init, m->refin ? "true" : "false", m->refout ? "true" : "false", m->xorout);
            s.name = b;
        }
        return s;
    }
    const crc::CatalogueModel* m = crc::findCatalogueModel(text);
    if (!m) {
        why = "no CRC model or checksum named " + std::string(text);
        return std::nullopt;
    }
    // Such a model is found by name but does not fit the 64-bit register, so it gets its own
    // reason instead of "no CRC model".
    if (!m->supported) {
        why = std::string(m->row->name) + " is wider than 64 bits";
        return std::nullopt;
    }
    s.model = m->model;
    s.name = std::string(m->row->name);
    return s;
}

std::vector<std::uint8_t> ChecksumValue::bytes(bool littleEndian) const
{
    if (!isNumber)
        return digest;
    // A partial byte counts as a whole one: the 12-bit number 0xABC takes two bytes, BC 0A in
    // little-endian order and 0A BC otherwise.
    const int n = (bits + 7) / 8;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::uint8_t b = static_cast<std::uint8_t>(number >> (8 * i));
        out[static_cast<std::size_t>(littleEndian ? i : n - 1 - i)] = b;
    }
    return out;
}

std::string ChecksumValue::text() const
{
    char b[40];
    if (isNumber) {
        // One digit per started group of four bits, leading zeros kept: a 12-bit 5 prints as
        // 0x005.
        std::snprintf(b, sizeof b, "0x%0*" PRIX64, (bits + 3) / 4, number);
        return b;
    }
    std::string s;
    for (std::uint8_t d : digest) {
        std::snprintf(b, sizeof b, "%02x", d);
        s += b;
    }
    return s;
}

std::optional<ChecksumValue> computeChecksum(const ChecksumMethod& method, const std::vector<Piece>& pieces, Feed feed,
                                             std::string& why,
                                             const std::function<bool(std::uint64_t, std::uint64_t)>& progress)
{
    const std::uint64_t total = piecesBytes(pieces);
    // Tested on the total and not on each piece, because a word may straddle two pieces.
    if (feed == Feed::Words32LittleEndian && total % 4 != 0) {
        why = "a word feed needs a range of whole 32-bit words; this one has " + std::to_string(total) + " bytes";
        return std::nullopt;
    }
    // Only the accumulator of the chosen kind is created. `consume` and the closing switch
    // dereference it under the same kind, so a new kind needs its case in all three switches.
    std::optional<crc::Engine> engine;
    std::uint64_t reg = 0;
    // Wraps modulo 2^32, which leaves the low 8, 16 or 32 bits right; the mask at the end picks
    // them.
    std::uint32_t sum = 0;
    std::optional<DigestStream> digest;
    switch (method.kind) {
    case ChecksumMethod::Kind::Crc:
        engine.emplace(method.model);
        reg = engine->start();
        break;
    case ChecksumMethod::Kind::Sha256:
        digest.emplace(DigestKind::Sha256);
        break;
    case ChecksumMethod::Kind::Sm3:
        digest.emplace(DigestKind::Sm3);
        break;
    default:
        break;
    }
    auto consume = [&](const std::uint8_t* p, std::size_t n) {
        switch (method.kind) {
        case ChecksumMethod::Kind::Crc:
            reg = engine->update(reg, p, n);
            break;
        case ChecksumMethod::Kind::Sum:
        case ChecksumMethod::Kind::SumNegated:
            for (std::size_t i = 0; i < n; ++i)
                sum += p[i];
            break;
        case ChecksumMethod::Kind::Sha256:
        case ChecksumMethod::Kind::Sm3:
            digest->update(p, n);
            break;
        }
    };
    // The swap needs a copy, as the chunks point at the image's own bytes or a shared fill block.
    // The size is a multiple of 4, so a full buffer ends on a word boundary.
    std::uint8_t words[65536];
    std::size_t held = 0;
    std::uint64_t done = 0, reported = 0;
    const bool finished = forEachChunk(pieces, [&](std::uint64_t, const std::uint8_t* p, std::size_t n) {
        if (feed == Feed::Bytes) {
            consume(p, n);
        } else {
            for (std::size_t i = 0; i < n;) {
                // Chunks may end anywhere: after a piece of 3 bytes, the first byte of the next
                // piece completes the word. Words are thus counted from the start of the
                // selection, not from aligned addresses.
                const std::size_t k = std::min(n - i, sizeof words - held);
                std::memcpy(words + held, p + i, k);
                held += k;
                i += k;
                if (held == sizeof words) {
                    for (std::size_t w = 0; w < held; w += 4) {
                        std::swap(words[w], words[w + 3]);
                        std::swap(words[w + 1], words[w + 2]);
                    }
                    consume(words, held);
                    held = 0;
                }
            }
        }
        done += n;
        // At least 1 MiB passes between calls, 16 chunks when they are full. A smaller selection
        // never calls `progress`, and a last call with done equal to total is not assured.
        if (progress && done - reported >= (std::uint64_t{1} << 20)) {
            reported = done;
            return progress(done, total);
        }
        return true;
    });
    if (!finished) {
        why = "calculation cancelled";
        return std::nullopt;
    }
    // What remains is whole words, since both the total and the buffer size are multiples of 4. A
    // byte feed leaves `held` at 0.
    if (held) {
        for (std::size_t w = 0; w + 3 < held; w += 4) {
            std::swap(words[w], words[w + 3]);
            std::swap(words[w + 1], words[w + 2]);
        }
        consume(words, held);
    }
    ChecksumValue v;
    switch (method.kind) {
    case ChecksumMethod::Kind::Crc:
        v.number = engine->finish(reg);
        v.bits = method.model.width;
        break;
    case ChecksumMethod::Kind::Sum:
    case ChecksumMethod::Kind::SumNegated: {
        const std::uint64_t mask = method.sumBits == 32 ? 0xffffffffu : (std::uint64_t{1} << method.sumBits) - 1;
        // For sum8-neg, a sum of 0x1234 keeps 0x34 and gives 0xCC; 0x34 + 0xCC = 0x100, which is 0
        // modulo 2^8.
        v.number = (method.kind == ChecksumMethod::Kind::Sum ? std::uint64_t{sum} : 0 - std::uint64_t{sum}) & mask;
        v.bits = method.sumBits;
        break;
    }
    case ChecksumMethod::Kind::Sha256:
    case ChecksumMethod::Kind::Sm3:
        v.isNumber = false;
        v.digest = digest->finish();
        v.bits = static_cast<int>(8 * v.digest.size());
        break;
    }
    return v;
}

}  // namespace korvex::image
