/*
 * Computes sums, XOR, Internet, Fletcher and Adler checksums, each chosen by a Model value, and
 * turns such a Model into a description or into C source. compute picks the algorithm by the
 * model's kind, and a constant table gives names to fixed models. search works backwards: it
 * builds candidate models for the check's width, solves the start value from the first sample and
 * keeps the candidates for which compute reproduces every sample. The C text from cFunction is
 * written out separately from the code that computes, so a change to an algorithm has to be made
 * in both places.
 */
#include "algo/checksum/checksum.h"

#include <array>
#include <cstdio>

namespace korvex::checksum {
namespace {

constexpr std::uint32_t mask(int width)
{
    // Width 32 is a case of its own because shifting a 32-bit value by 32 is undefined.
    return width >= 32 ? 0xffffffffu : (std::uint32_t{1} << width) - 1;
}

// The unit at `i`, zero bytes past the end.
std::uint32_t unitAt(const std::uint8_t* p, std::size_t n, std::size_t i, int bytes, Order order)
{
    std::uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        // With bytes 01 02 03, the two-byte unit at 2 is 0x0300 in big-endian order and 0x0003 in
        // little-endian order.
        const std::uint32_t b = at < n ? p[at] : 0u;
        if (order == Order::Big)
            v = v << 8 | b;
        else
            v |= b << (8 * k);
    }
    return v;
}

// Negation and complement modulo 2^32 have the same low bits as at the narrower width, so masking
// once at the end is enough. For 0x1ff at width 8, Twos gives 0xfffffe01 and then 0x01, the
// negative of 0xff.
std::uint32_t applyFinal(std::uint32_t v, Final f, int width)
{
    switch (f) {
    case Final::Twos:
        v = 0u - v;
        break;
    case Final::Ones:
        v = ~v;
        break;
    case Final::None:
        break;
    }
    return v & mask(width);
}

std::uint32_t sum(const Model& m, const std::uint8_t* p, std::size_t n)
{
    // The accumulator wraps modulo 2^32 and is cut to the width only in applyFinal; the low bits
    // are the same as if it had been cut after every addition.
    std::uint32_t s = m.init;
    if (m.unitBytes == 1) {
        for (std::size_t i = 0; i < n; ++i)
            s += p[i];
    } else {
        const auto step = static_cast<std::size_t>(m.unitBytes);
        // A last unit that is cut short still counts, filled up with zero bytes by unitAt.
        for (std::size_t i = 0; i < n; i += step)
            s += unitAt(p, n, i, m.unitBytes, m.order);
    }
    return applyFinal(s, m.final, m.width);
}

std::uint64_t wordSum(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t s = 0;
    for (std::size_t i = 0; i < n; i += 2)
        s += unitAt(p, n, i, 2, Order::Big);
    return s;
}

std::uint32_t internet(const std::uint8_t* p, std::size_t n)
{
    // RFC 1071 4.1: a wide accumulator, the carries folded at the end.
    std::uint64_t s = wordSum(p, n);
    // One fold can carry again, hence the loop: 0x2fffe becomes 0xfffe + 2 = 0x10000, then 0 + 1 =
    // 1, and the result is 0xfffe. Without data the sum is 0 and the result 0xffff.
    while (s >> 16)
        s = (s & 0xffffu) + (s >> 16);
    return ~static_cast<std::uint32_t>(s) & 0xffffu;
}

// The modulo is taken once a block, as RFC 1146's sums allow: after 5802
// bytes (359 words) from reduced sums the second sum still fits 32 bits.
std::uint32_t fletcher16(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t a = 0, b = 0;
    while (n > 0) {
        const std::size_t run = n < 5802 ? n : 5802;
        for (std::size_t i = 0; i < run; ++i) {
            a += p[i];
            b += a;
        }
        a %= 255u;
        b %= 255u;
        p += run;
        n -= run;
    }
    // The second sum goes into the high byte: bytes 01 02 give a = 3 and b = 1 + 3 = 4, so 0x0403.
    return b << 8 | a;
}

std::uint32_t fletcher32(const std::uint8_t* p, std::size_t n, Order order)
{
    std::uint32_t a = 0, b = 0;
    for (std::size_t i = 0; i < n;) {
        // A block is at most 359 words, which keeps `b` within 32 bits until the modulo. With an
        // odd `n` the last step takes `i` to n + 1; the outer condition then ends the loop before
        // n - i could wrap.
        const std::size_t end = n - i < 2 * 359 ? n : i + 2 * 359;
        for (; i < end; i += 2) {
            a += unitAt(p, n, i, 2, order);
            b += a;
        }
        a %= 65535u;
        b %= 65535u;
    }
    return b << 16 | a;
}

std::uint32_t adler32(const std::uint8_t* p, std::size_t n)
{
    // RFC 1950 8.2; 5552 bytes keep the sums within 32 bits before the modulo.
    std::uint32_t a = 1, b = 0;
    while (n > 0) {
        const std::size_t run = n < 5552 ? n : 5552;
        for (std::size_t i = 0; i < run; ++i) {
            a += p[i];
            b += a;
        }
        a %= 65521u;
        b %= 65521u;
        p += run;
        n -= run;
    }
    return b << 16 | a;
}

constexpr Model sumModel(int unit, Order order, int width, Final f)
{
    return {.kind = Kind::Sum, .unitBytes = unit, .order = order, .width = width, .init = 0, .final = f};
}

// Order matters where two names share a model: SUM-8/TWOS and LRC are equal, and namedOf returns
// the one listed first. The size is written out, so a new entry has to raise it; a size too large
// would leave blank entries at the end.
const std::array<Named, 20> kNamed{{
    {"SUM-8", sumModel(1, Order::Big, 8, Final::None)},
    {"SUM-8/TWOS", sumModel(1, Order::Big, 8, Final::Twos)},
    {"SUM-8/ONES", sumModel(1, Order::Big, 8, Final::Ones)},
    {"SUM-16", sumModel(1, Order::Big, 16, Final::None)},
    {"SUM-16/TWOS", sumModel(1, Order::Big, 16, Final::Twos)},
    {"SUM-16/ONES", sumModel(1, Order::Big, 16, Final::Ones)},
    {"SUM-32", sumModel(1, Order::Big, 32, Final::None)},
    {"SUM-32/TWOS", sumModel(1, Order::Big, 32, Final::Twos)},
    {"SUM-32/ONES", sumModel(1, Order::Big, 32, Final::Ones)},
    {"WORDSUM-16/BE", sumModel(2, Order::Big, 16, Final::None)},
    {"WORDSUM-16/LE", sumModel(2, Order::Little, 16, Final::None)},
    {"WORDSUM-32/BE", sumModel(4, Order::Big, 32, Final::None)},
    {"WORDSUM-32/LE", sumModel(4, Order::Little, 32, Final::None)},
    {"INTERNET", {.kind = Kind::Internet, .unitBytes = 2, .width = 16}},
    {"FLETCHER-16", {.kind = Kind::Fletcher16, .width = 16}},
    {"FLETCHER-32/LE", {.kind = Kind::Fletcher32, .unitBytes = 2, .order = Order::Little, .width = 32}},
    {"FLETCHER-32/BE", {.kind = Kind::Fletcher32, .unitBytes = 2, .order = Order::Big, .width = 32}},
    {"ADLER-32", {.kind = Kind::Adler32, .width = 32}},
    {"LRC", sumModel(1, Order::Big, 8, Final::Twos)},
    {"XOR", {.kind = Kind::Xor, .width = 8}},
}};

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

std::string hex(std::uint32_t v, int width)
{
    char buf[16];
    // One digit for four bits, zeros included: 0 at width 16 prints as "0x0000". The longest
    // result, ten characters at width 32, fits the buffer.
    std::snprintf(buf, sizeof buf, "0x%0*x", width / 4, v);
    return buf;
}

const char* cType(int width)
{
    return width == 8 ? "uint8_t" : width == 16 ? "uint16_t" : "uint32_t";
}

}  // namespace

// Only Sum and Xor use the model's init and final step; Fletcher32 reads the byte order and the
// remaining kinds take nothing but the data. With `n` zero, `data` is not read.
std::uint32_t compute(const Model& m, const std::uint8_t* data, std::size_t n)
{
    switch (m.kind) {
    case Kind::Sum:
        return sum(m, data, n);
    case Kind::Xor: {
        std::uint32_t x = m.init;
        for (std::size_t i = 0; i < n; ++i)
            x ^= data[i];
        return applyFinal(x, m.final == Final::Twos ? Final::None : m.final, m.width);
    }
    case Kind::Internet:
        return internet(data, n);
    case Kind::Fletcher16:
        return fletcher16(data, n);
    case Kind::Fletcher32:
        return fletcher32(data, n, m.order);
    case Kind::Adler32:
        return adler32(data, n);
    }
    return 0;
}

// The 16-bit big-endian words added up in 64 bits, before the carries are folded and the result
// inverted.
std::uint64_t internetWordSum(const std::uint8_t* data, std::size_t n)
{
    return wordSum(data, n);
}

std::span<const Named> namedChecksums()
{
    return kNamed;
}

// Ignores ASCII case and surrounding spaces and tabs, so " bcc " finds XOR. The result points into
// the constant table and is null for an unknown name.
const Named* findChecksum(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    // These aliases exist only here; namedChecksums does not list them.
    if (sameName(name, "BCC"))
        name = "XOR";
    else if (sameName(name, "IP"))
        name = "INTERNET";
    for (const Named& n : kNamed)
        if (sameName(name, n.name))
            return &n;
    return nullptr;
}

std::string describe(const Model& m)
{
    const std::string order = m.order == Order::Big ? "big-endian" : "little-endian";
    switch (m.kind) {
    case Kind::Sum: {
        std::string text = std::to_string(m.width) + "-bit sum of ";
        text += m.unitBytes == 1 ? std::string("bytes") : std::to_string(8 * m.unitBytes) + "-bit " + order + " words";
        text += ", init " + hex(m.init, m.width);
        text += m.final == Final::Twos ? ", two's complement" : m.final == Final::Ones ? ", one's complement" : "";
        return text;
    }
    case Kind::Xor:
        return "XOR of bytes, init " + hex(m.init, 8) + (m.final == Final::Ones ? ", inverted" : "");
    case Kind::Internet:
        return "Internet checksum (RFC 1071)";
    case Kind::Fletcher16:
        return "Fletcher-16 over bytes";
    case Kind::Fletcher32:
        return "Fletcher-32 over 16-bit " + order + " words";
    case Kind::Adler32:
        return "Adler-32 (RFC 1950)";
    }
    return {};
}

// `functionName` goes into the text unchanged, so it has to be a valid C identifier already. `eol`
// ends every line.
std::string cFunction(std::string_view functionName, const Model& m, std::string_view eol)
{
    const std::string name(functionName);
    const std::string e(eol);
    const char* type = cType(m.width);
    std::string c = "/* " + describe(m) + " */" + e + "#include <stddef.h>" + e + "#include <stdint.h>" + e + e;
    // The word at data[i], zero bytes past the end.
    auto word = [&]() -> std::string {
        // data[i] needs no bounds test because the emitted loop guarantees i < len; only the bytes
        // after it do. Internet and Fletcher32 models must carry unitBytes 2 here, although
        // compute ignores that field for them: any other size gives the four-byte expression.
        if (m.unitBytes == 2)
            return m.order == Order::Big ? "(uint32_t)data[i] << 8 | (i + 1 < len ? data[i + 1] : 0u)"
                                         : "(uint32_t)data[i] | (uint32_t)(i + 1 < len ? data[i + 1] : 0u) << 8";
        std::string w = "(uint32_t)data[i]";
        w += m.order == Order::Big ? " << 24" : "";
        for (int k = 1; k < 4; ++k) {
            // For k = 1, 2, 3 the shifts are 16, 8, 0 in big-endian order and 8, 16, 24 in
            // little-endian order; the zero shift is left out of the text.
            const int shift = m.order == Order::Big ? 8 * (3 - k) : 8 * k;
            char piece[64];
            if (shift)
                std::snprintf(piece, sizeof piece, " | (uint32_t)(i + %d < len ? data[i + %d] : 0u) << %d", k, k,
                              shift);
            else
                std::snprintf(piece, sizeof piece, " | (uint32_t)(i + %d < len ? data[i + %d] : 0u)", k, k);
            w += piece;
        }
        return w;
    };
    c += std::string(type) + " " + name + "(const uint8_t *data, size_t len)" + e + "{" + e;
    switch (m.kind) {
    case Kind::Sum:
    case Kind::Xor: {
        const bool isXor = m.kind == Kind::Xor;
        // The emitted accumulator has the result's own type, so it wraps at the width by itself
        // and the generated code needs no mask.
        c += "    " + std::string(type) + " acc = " + hex(m.init, m.width) + ";" + e;
        if (m.unitBytes == 1)
            c += "    for (size_t i = 0; i < len; ++i)" + e + "        acc " + (isXor ? "^" : "+") + "= data[i];" + e;
        else
            c += "    for (size_t i = 0; i < len; i += " + std::to_string(m.unitBytes) + ")" + e + "        acc += (" +
                 type + ")(" + word() + ");" + e;
        const char* fin = m.final == Final::Twos ? "-acc" : m.final == Final::Ones ? "~acc" : "acc";
        // The outer cast matters for narrow types: C promotes a uint8_t to int, so -acc for 1 is
        // -1 until the cast makes it 0xff.
        c += "    return (" + std::string(type) + ")(" + fin + ");" + e;
        break;
    }
    case Kind::Internet:
        c += "    uint32_t acc = 0;" + e + "    for (size_t i = 0; i < len; i += 2)" + e + "        acc += " + word() +
             ";" + e + "    while (acc >> 16)" + e + "        acc = (acc & 0xffffu) + (acc >> 16);" + e +
             "    return (uint16_t)~acc;" + e;
        break;
    case Kind::Fletcher16:
        // The emitted code reduces at each byte, not once a block. The remainders are the same,
        // and the sums stay at or below 254 + 255 = 509, well within uint16_t.
        c += "    uint16_t a = 0, b = 0;" + e + "    for (size_t i = 0; i < len; ++i) {" + e +
             "        a = (uint16_t)((a + data[i]) % 255u);" + e + "        b = (uint16_t)((b + a) % 255u);" + e +
             "    }" + e + "    return (uint16_t)(b << 8 | a);" + e;
        break;
    case Kind::Fletcher32:
        // The word needs its own parentheses here, because + binds tighter than the | inside it.
        c += "    uint32_t a = 0, b = 0;" + e + "    for (size_t i = 0; i < len; i += 2) {" + e + "        a = (a + (" +
             word() + ")) % 65535u;" + e + "        b = (b + a) % 65535u;" + e + "    }" + e +
             "    return b << 16 | a;" + e;
        break;
    case Kind::Adler32:
        c += "    uint32_t a = 1, b = 0;" + e + "    for (size_t i = 0; i < len; ++i) {" + e +
             "        a = (a + data[i]) % 65521u;" + e + "        b = (b + a) % 65521u;" + e + "    }" + e +
             "    return b << 16 | a;" + e;
        break;
    }
    c += "}" + e;
    return c;
}

// ---- the search ---------------------------------------------------------------

namespace {

// Reads the check bytes as one number. The size must be at most 4, which search ensures before
// calling.
std::uint32_t wireValue(const std::vector<std::uint8_t>& check, Order order)
{
    return unitAt(check.data(), check.size(), 0, static_cast<int>(check.size()), order);
}

// The init that makes `m` (with init 0 and its final step) give `target`
// over the sample, for the models linear in their init: Sum and Xor.
std::uint32_t solveInit(const Model& m, const Sample& s, std::uint32_t target)
{
    // With init 0 and no final step, compute returns the bare sum or XOR of the message, to be
    // taken away from the target.
    Model raw = m;
    raw.init = 0;
    raw.final = Final::None;
    const std::uint32_t base = compute(raw, s.message.data(), s.message.size());
    std::uint32_t before = target;  // the accumulator before the final step
    if (m.final == Final::Twos)
        before = 0u - target;
    else if (m.final == Final::Ones)
        before = ~target;
    // Example for an 8-bit byte sum over 01 02 with target 0x10: the base is 3, so init is 0x0d.
    // With Twos the accumulator must end at 0xf0, so init is 0xed; 0xed + 3 = 0xf0, whose negative
    // is 0x10 again.
    const std::uint32_t init = m.kind == Kind::Xor ? before ^ base : before - base;
    return init & mask(m.width);
}

// The start value has to agree as well, so a sum with a solved init other than 0 has no name and
// gives null.
const Named* namedOf(const Model& m)
{
    for (const Named& n : kNamed)
        if (n.model == m)
            return &n;
    return nullptr;
}

}  // namespace

std::vector<Match> search(std::span<const Sample> samples)
{
    std::vector<Match> out;
    if (samples.empty())
        return out;
    // All checks must have the same length, 1, 2 or 4 bytes; otherwise the result is empty, just
    // as for no samples.
    const std::size_t bytes = samples.front().check.size();
    for (const Sample& s : samples)
        if (s.check.size() != bytes)
            return out;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return out;
    const int width = static_cast<int>(8 * bytes);

    std::vector<Model> shapes;
    for (int unit : {1, 2, 4}) {
        // Units wider than the check are left out: a one-byte check is tried with byte sums only,
        // a two-byte check with bytes and 16-bit words.
        if (8 * unit > width)
            continue;
        for (Order order : {Order::Big, Order::Little}) {
            // Byte order means nothing for single bytes, and trying both would list each byte sum
            // twice.
            if (unit == 1 && order == Order::Little)
                continue;
            for (Final f : {Final::None, Final::Twos, Final::Ones})
                shapes.push_back(sumModel(unit, order, width, f));
        }
    }
    if (width == 8) {
        shapes.push_back({.kind = Kind::Xor, .width = 8});
        shapes.push_back({.kind = Kind::Xor, .width = 8, .final = Final::Ones});
    }
    // The other kinds have no init to solve, so they are taken from the table as they are. Its
    // sums and XOR are skipped because the shapes above already cover them.
    for (const Named& n : kNamed)
        if (n.model.kind != Kind::Sum && n.model.kind != Kind::Xor && n.model.width == width)
            shapes.push_back(n.model);

    for (Order wire : {Order::Big, Order::Little}) {
        // A one-byte check reads the same in both orders, so a second pass would only repeat the
        // matches.
        if (bytes == 1 && wire == Order::Little)
            continue;
        // Taken by value: the init is solved anew for each wire order, and the shapes must stay
        // unchanged for the second pass.
        for (Model m : shapes) {
            const bool linear = m.kind == Kind::Sum || m.kind == Kind::Xor;
            // The init is chosen so that the first sample fits. With a single sample, every Sum
            // and Xor shape therefore matches; only further samples can rule one out.
            if (linear)
                m.init = solveInit(m, samples.front(), wireValue(samples.front().check, wire));
            bool fits = true;
            // After the first mismatch, && skips compute for the remaining samples.
            for (const Sample& s : samples)
                fits = fits && compute(m, s.message.data(), s.message.size()) == wireValue(s.check, wire);
            if (fits)
                out.push_back({m, wire, namedOf(m)});
        }
    }
    return out;
}

}  // namespace korvex::checksum
