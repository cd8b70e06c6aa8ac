// libFuzzer driver of one parser target (parser_entries.h), chosen when the
// program is built: korvex_image_fuzz runs the image readers, and so on.
//
// Byte-level mutations alone grow an input a few bytes at a time and keep it
// well formed only by luck, so they never reach what long, valid files do to
// a parser: a record line of tens of thousands of hex digits, a hundred
// thousand DER elements in one SEQUENCE, nesting to the depth limit, an OID
// arc of thousands of digits. Now and then the mutator below makes such an
// input from the current one instead: a part repeated many times, lines
// joined into one, the DER wrapped in SEQUENCEs or repeated inside one, an
// OID with a long arc.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "fuzz/parser_entries.h"

#ifndef KORVEX_PARSER_TARGET
#error "KORVEX_PARSER_TARGET names the parser target"
#endif

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Bytes = std::vector<std::uint8_t>;

const korvex::fuzz::ParserTarget& target()
{
    static const korvex::fuzz::ParserTarget* t = [] {
        const korvex::fuzz::ParserTarget* found = korvex::fuzz::findParserTarget(KORVEX_PARSER_TARGET);
        if (!found) {
            std::fprintf(stderr, "no parser target %s\n", KORVEX_PARSER_TARGET);
            std::abort();
        }
        return found;
    }();
    return *t;
}

// Identifier, minimal DER length, contents.
Bytes tlv(std::uint8_t identifier, const Bytes& contents)
{
    Bytes out{identifier};
    const std::size_t n = contents.size();
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        int octets = 0;
        for (std::size_t v = n; v; v >>= 8)
            ++octets;
        out.push_back(static_cast<std::uint8_t>(0x80 | octets));
        for (int i = octets; i-- > 0;)
            out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

// One long input from `body` (the file without its choice bytes), or
// nothing when the operation does not fit in `room` bytes.
Bytes grow(Bytes body, std::size_t room, bool der, std::minstd_rand& rng)
{
    auto pick = [&rng](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
    const unsigned op = static_cast<unsigned>(rng() % (der ? 5 : 3));
    if (op == 0 || op == 1) {
        if (body.empty())
            return {};
        // A part of it repeated: a line's hex digits (one long record), a
        // whole line (many records), an element (many elements).
        const std::size_t a = pick(body.size());
        const std::size_t len = 1 + pick(std::min<std::size_t>(body.size() - a, op == 0 ? 8 : 600));
        const Bytes part(body.begin() + static_cast<std::ptrdiff_t>(a),
                         body.begin() + static_cast<std::ptrdiff_t>(a + len));
        if (body.size() >= room)
            return {};
        const std::size_t times = 1 + pick((room - body.size()) / len);
        Bytes out(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(a + len));
        for (std::size_t i = 0; i < times; ++i)
            out.insert(out.end(), part.begin(), part.end());
        out.insert(out.end(), body.begin() + static_cast<std::ptrdiff_t>(a + len), body.end());
        return out;
    }
    if (op == 2) {
        // Lines joined: the line ends of a stretch taken out.
        const std::size_t a = pick(body.size());
        const std::size_t b = std::min(body.size(), a + 1 + pick(1 << 17));
        auto end =
            std::remove_if(body.begin() + static_cast<std::ptrdiff_t>(a), body.begin() + static_cast<std::ptrdiff_t>(b),
                           [](std::uint8_t c) { return c == '\n' || c == '\r'; });
        body.erase(end, body.begin() + static_cast<std::ptrdiff_t>(b));
        return body;
    }
    if (op == 3) {
        // Nesting: SEQUENCEs around it, or it many times inside one.
        const bool nest = rng() % 2;
        const std::size_t n =
            1 + pick(nest ? 80 : std::max<std::size_t>(1, room / std::max<std::size_t>(1, body.size() + 4)));
        if (nest) {
            for (std::size_t i = 0; i < n && body.size() + 6 <= room; ++i)
                body = tlv(0x30, body);
            return body;
        }
        Bytes inner;
        for (std::size_t i = 0; i < n && inner.size() + body.size() + 6 <= room; ++i)
            inner.insert(inner.end(), body.begin(), body.end());
        return tlv(0x30, inner);
    }
    // An OID whose second arc is thousands of base-128 digits, before the rest.
    const std::size_t digits = 1 + pick(std::min<std::size_t>(room / 2, 1 << 17));
    Bytes oid{0x2a};
    oid.insert(oid.end(), digits, static_cast<std::uint8_t>(0x80 | (1 + pick(127))));
    oid.push_back(static_cast<std::uint8_t>(pick(128)));
    Bytes out = tlv(0x06, oid);
    out.insert(out.end(), body.begin(), body.end());
    return tlv(0x30, out);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::minstd_rand rng(seed);
    const korvex::fuzz::ParserTarget& t = target();
    if (rng() % 8 != 0 || size <= t.choiceBytes || maxSize <= t.choiceBytes + 16)
        return LLVMFuzzerMutate(data, size, maxSize);
    const Bytes body(data + t.choiceBytes, data + size);
    const Bytes grown = grow(body, maxSize - t.choiceBytes, t.der, rng);
    if (grown.empty() || grown.size() > maxSize - t.choiceBytes)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data + t.choiceBytes, grown.data(), grown.size());
    return t.choiceBytes + grown.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    target().run(data, size);
    return 0;
}
