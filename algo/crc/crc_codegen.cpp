// Register forms in the generated code follow the engine's: a refin model
// keeps the register reflected in the low bits and shifts right; otherwise
// the register is kept at the top of its C type and shifts left, so that
// widths that are no multiple of eight need no extra masking in the loop.
#include "algo/crc/crc_codegen.h"

#include <cinttypes>
#include <cstdio>

namespace korvex::crc {
namespace {

// Picks the narrowest of the four C types that holds the register; cFunction derives the element
// type, the shift distances and the table layout from it.
int typeBits(int width)
{
    return width <= 8 ? 8 : width <= 16 ? 16 : width <= 32 ? 32 : 64;
}

// The digit count is a minimum, not a limit, so v must already fit in `bits`. With 16 bits 0x21
// becomes 0x0021, with 32 bits 0x00000021u.
std::string literal(std::uint64_t v, int bits)
{
    char buf[40];
    const int digits = bits / 4;
    if (bits == 64)
        std::snprintf(buf, sizeof buf, "UINT64_C(0x%016" PRIx64 ")", v);
    else
        std::snprintf(buf, sizeof buf, "0x%0*" PRIx64 "%s", digits, v, bits == 32 ? "u" : "");
    return buf;
}

// Rounds up to whole digits: width 5 gives (5 + 3) / 4 = 2, so 5 prints as 0x05.
std::string hexDigits(std::uint64_t v, int width)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%0*" PRIx64, (width + 3) / 4, v);
    return buf;
}

}  // namespace

std::string cIdentifier(std::string_view modelName)
{
    std::string out;
    bool gap = false;
    for (char c : modelName) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            // Only remembers the separator; the '_' is written when the next letter or digit
            // arrives, so leading and trailing separators leave no trace.
            gap = !out.empty();
            continue;
        }
        if (gap)
            out += '_';
        gap = false;
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // A C identifier may not start with a digit, and an empty one is no name at all.
    if (out.empty() || (out[0] >= '0' && out[0] <= '9'))
        out.insert(0, "crc_");
    return out;
}

std::string cFunction(std::string_view modelName, const Model& model, std::uint64_t check, std::string_view eol)
{
    const Engine engine(model);
    // Use the engine's copy from here on: its width is clamped and its values masked, which the
    // shifts below rely on.
    const Model& m = engine.model();
    const int w = m.width;
    const int t = typeBits(w);
    const std::string type = "uint" + std::to_string(t) + "_t";
    const std::string fn = cIdentifier(modelName);
    const std::string table = fn + "_table";
    const char* boolText[] = {"false", "true"};

    std::string s;
    auto line = [&](const std::string& text) {
        s += text;
        s += eol;
    };
    line("/* " + std::string(modelName) + ": width=" + std::to_string(w) + " poly=" + hexDigits(m.poly, w) +
         " init=" + hexDigits(m.init, w) + " refin=" + boolText[m.refin] + " refout=" + boolText[m.refout] +
         " xorout=" + hexDigits(m.xorout, w));
    line(" * check: " + std::string(modelName) + " of the ASCII bytes \"123456789\" is " + hexDigits(check, w) + " */");
    line("#include <stddef.h>");
    line("#include <stdint.h>");
    line("");
    line("static const " + type + " " + table + "[256] = {");
    // Each choice divides 256, so the inner loop ends exactly at entry 255.
    const int perLine = t == 64 ? 2 : t == 32 ? 4 : 8;
    for (int i = 0; i < 256; i += perLine) {
        std::string row = "   ";
        for (int k = 0; k < perLine; ++k) {
            std::uint64_t e = engine.byteTableEntry(static_cast<std::size_t>(i) + static_cast<std::size_t>(k));
            // The engine aligns these entries to bit 63; this moves them to the top of the C type.
            // For width 12 with poly 0x80f, entry 1 becomes 0x80f0.
            if (!m.refin)
                e >>= 64 - t;
            row += ' ';
            row += literal(e, t);
            row += ',';
        }
        line(row);
    }
    line("};");
    line("");
    line(type + " " + fn + "(const uint8_t *data, size_t len)");
    line("{");
    if (m.refin) {
        line("    " + type + " crc = " + literal(reflect(m.init, w), t) + "; /* init, reflected */");
        line("    while (len--)");
        // Shifting an 8-bit register by eight leaves nothing, so the table entry alone is the new
        // register.
        if (t == 8)
            line("        crc = " + table + "[crc ^ *data++];");
        else
            line("        crc = (" + type + ")((crc >> 8) ^ " + table + "[(crc ^ *data++) & 0xffu]);");
    } else {
        const std::string note = t == w ? "; /* init */" : "; /* init, shifted to the top */";
        // For width 12 an init of 0xfff starts as 0xfff0, in line with the table entries.
        line("    " + type + " crc = " + literal(m.init << (t - w), t) + note);
        line("    while (len--)");
        if (t == 8)
            line("        crc = " + table + "[crc ^ *data++];");
        else
            line("        crc = (" + type + ")((crc << 8) ^ " + table + "[((crc >> " + std::to_string(t - 8) +
                 ") ^ *data++) & 0xffu]);");
        // The bit reversal and xorout below both expect the value in the low `width` bits.
        if (t != w)
            line("    crc >>= " + std::to_string(t - w) + ";");
    }
    if (m.refin != m.refout) {
        line("    " + type + " out = 0; /* refout differs from refin: reverse the " + std::to_string(w) +
             " register bits */");
        line("    for (int i = 0; i < " + std::to_string(w) + "; i++) {");
        line("        out = (" + type + ")((out << 1) | (crc & 1u));");
        line("        crc >>= 1;");
        line("    }");
        line("    crc = out;");
    }
    // Narrow operands are promoted to int by the XOR, hence the cast back.
    line("    return (" + type + ")(crc ^ " + literal(m.xorout, t) + ");");
    line("}");
    return s;
}

}  // namespace korvex::crc
