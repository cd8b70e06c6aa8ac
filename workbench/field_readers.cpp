/*
 * Turns the text typed in a box into bytes, a number, a choice index or a string, held to the
 * box's declaration. Each reader fetches the text from the Workbench and, at the first broken
 * rule, calls refuse(), which writes the line and keeps the first one in reason_. Both hex readers
 * size a buffer, then leave checking and decoding to readHex(). limitsText() words the same
 * FieldLimits that within() tests, so the two must change together.
 */
#include "workbench/field_readers.h"

#include <algorithm>

#include "text/field_capacity.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"
#include "text/number.h"

namespace korvex {
namespace {

// Widens char by char, so it is right only for ASCII; a UTF-8 sequence would become one wrong code
// unit per byte.
std::u16string ascii(std::string_view s)
{
    return {s.begin(), s.end()};
}

std::u16string count(std::uint64_t n, std::string_view unit)
{
    std::u16string text = ascii(std::to_string(n));
    if (!unit.empty()) {
        text += u' ';
        text += ascii(unit);
        if (n != 1)
            text += u's';
    }
    return text;
}

// "a, b or c"
std::u16string listed(const std::vector<std::u16string>& items)
{
    std::u16string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? u" or " : u", ";
        text += items[i];
    }
    return text;
}

// A non-empty oneOf decides alone, and min, max and multipleOf are then ignored. Testing
// multipleOf <= 1 first also keeps a zero from reaching the modulo.
bool within(const FieldLimits& l, std::uint64_t v)
{
    if (!l.oneOf.empty())
        return std::find(l.oneOf.begin(), l.oneOf.end(), v) != l.oneOf.end();
    return v >= l.min && v <= l.max && (l.multipleOf <= 1 || v % l.multipleOf == 0);
}

}  // namespace

std::u16string quotedTyped(std::u16string_view typed)
{
    std::u16string text(u"'");
    // Counts UTF-16 code units. With 30 units typed and a high surrogate at index 23, the cut
    // moves from 24 to 23 and the whole pair is left out.
    std::size_t shown = std::min<std::size_t>(typed.size(), 24);
    if (shown < typed.size() && shown > 0 && typed[shown - 1] >= 0xd800 && typed[shown - 1] <= 0xdbff)
        --shown;  // never half a surrogate pair
    for (std::size_t i = 0; i < shown; ++i)
        text.push_back(typed[i] < 0x20 ? u' ' : typed[i]);
    if (shown < typed.size())
        text += u"...";
    text += u"'";
    return text;
}

// Follows the precedence of within(): oneOf first, then range and multiple. Default limits give an
// empty string, for which the readers substitute their own words. A multipleOf of 16 with a max of
// 64 gives "a multiple of 16 bytes, at most 64 bytes".
std::u16string limitsText(const FieldLimits& l, std::string_view unit)
{
    if (!l.oneOf.empty()) {
        std::vector<std::u16string> values;
        for (std::uint64_t v : l.oneOf)
            values.push_back(ascii(std::to_string(v)));
        std::u16string text = listed(values);
        if (!unit.empty())
            text += (l.oneOf.size() == 1 && l.oneOf[0] == 1) ? u" " + ascii(unit) : u" " + ascii(unit) + u"s";
        return text;
    }
    std::u16string range;
    const bool bounded = l.max != UINT64_MAX;
    if (l.min == l.max)
        range = count(l.min, unit);
    else if (l.min > 0 && bounded)
        range = ascii(std::to_string(l.min)) + u" to " + count(l.max, unit);
    else if (l.min > 0)
        range = u"at least " + count(l.min, unit);
    else if (bounded)
        range = u"at most " + count(l.max, unit);
    if (l.multipleOf <= 1)
        return range;
    std::u16string text = u"a multiple of " + count(l.multipleOf, unit);
    if (!range.empty())
        text += u", " + range;
    return text;
}

std::u16string typedAsGot(std::u16string_view typed)
{
    return trimBlanks(typed).empty() ? std::u16string(u"nothing") : quotedTyped(typed);
}

std::u16string fieldTitle(Field f, const FieldDecl& decl)
{
    std::u16string title(fieldName(f));
    title += u' ';
    title += decl.zh;
    if (decl.zh != ascii(decl.en)) {
        title += u' ';
        title += ascii(decl.en);
    }
    return title;
}

// Sends one line two ways: to noteRefusal() without a line end, to Result with one. A later
// refusal is still written to both, but reason_ keeps the first, so the Outcome returned can carry
// an earlier line than the one just written.
Outcome FieldReader::refuse(Field f, const FieldDecl& decl, std::u16string_view takes, std::u16string_view got)
{
    std::u16string line = fieldTitle(f, decl);
    line += u": ";
    line += takes;
    line += u", got ";
    line += got;
    if (reason_.empty())
        reason_ = line;
    wb_.noteRefusal(line);
    line += u"\r\n";
    wb_.appendResult(line);
    return refusal();
}

// The buffer at out needs room for half the digits, since packHexText() is given no size; hex()
// and secretHex() see to that. On failure n stays 0 and out is untouched, because packing comes
// after every check.
bool FieldReader::readHex(Field f, const FieldDecl& decl, std::uint8_t* out, std::size_t& n)
{
    n = 0;
    const std::u16string& text = wb_.field(f);
    const FieldLimits& limits = decl.limits;
    std::u16string takes = limitsText(limits, "byte");
    if (takes.empty())
        takes = u"hex bytes";
    const HexScan scan = scanHexText(text);
    if (!scan.ok()) {
        const CharacterAt at = characterAt(text, scan.index);
        const std::u16string where = u" (character " + ascii(std::to_string(at.position)) + u")";
        refuse(f, decl, scan.fault == HexFault::SplitByte ? u"whole bytes of hex" : u"hex",
               at.shown + (scan.fault == HexFault::SplitByte ? u" inside a byte" : u"") + where);
        return false;
    }
    if (scan.digits % 2 != 0) {
        refuse(f, decl, u"whole bytes of hex", count(scan.digits, "hex digit"));
        return false;
    }
    const std::size_t bytes = scan.digits / 2;
    // Tested before the limits, so an optional field may be empty even when its limits exclude 0,
    // as the 4 to 16 of kGcmTag do.
    if (bytes == 0) {
        if (decl.optional)
            return true;
        refuse(f, decl, takes, u"nothing");
        return false;
    }
    if (!within(limits, bytes)) {
        refuse(f, decl, takes, ascii(std::to_string(bytes)));
        return false;
    }
    if (bytes > static_cast<std::size_t>(kFieldCapacity)) {
        refuse(f, decl, u"at most " + count(kFieldCapacity, "byte"), ascii(std::to_string(bytes)));
        return false;
    }
    if (out != nullptr)
        packHexText(text, out);
    n = bytes;
    return true;
}

// This first scan only sizes the buffer; readHex() scans again and reports. A fault gives size 0
// and an overlong text is clamped to kFieldCapacity, and readHex() refuses both before it writes.
bool FieldReader::hex(Field f, const FieldDecl& decl, std::vector<std::uint8_t>& out)
{
    const HexScan scan = scanHexText(wb_.field(f));
    out.assign(scan.ok() ? std::min<std::size_t>(scan.digits / 2, kFieldCapacity) : 0, 0);
    std::size_t n = 0;
    if (!readHex(f, decl, out.data(), n)) {
        out.clear();
        return false;
    }
    out.resize(n);
    return true;
}

bool FieldReader::secretHex(Field f, const FieldDecl& decl, platform::SecretBytes& out)
{
    const HexScan scan = scanHexText(wb_.field(f));
    // Sized once, before the bytes go in: growing would leave a copy.
    out.assign(scan.ok() ? std::min<std::size_t>(scan.digits / 2, kFieldCapacity) : 0, 0);
    std::size_t n = 0;
    if (!readHex(f, decl, out.data(), n) || n != out.size()) {
        out.assign(std::size_t{0}, 0);
        return false;
    }
    return true;
}

std::optional<std::uint64_t> FieldReader::number(Field f, const FieldDecl& decl)
{
    const std::u16string& text = wb_.field(f);
    std::u16string takes = limitsText(decl.limits, "");
    if (takes.empty())
        takes = decl.hexNumber ? u"hex" : u"a number";
    if (trimBlanks(text).empty()) {
        // Returns before the limits are checked, so whenEmpty must itself be a value the item
        // accepts: kGcmTagLength gives 16. A whenEmpty that does not parse gives 0.
        if (decl.optional)
            return decl.whenEmpty.empty() ? 0 : parseUnsigned(decl.whenEmpty).value_or(0);
        refuse(f, decl, takes, u"nothing");
        return std::nullopt;
    }
    const std::optional<std::uint64_t> v = decl.hexNumber ? parseHexNumber(text) : parseUnsigned(text);
    if (!v) {
        refuse(f, decl, takes + (decl.hexNumber ? u", at most 16 digits, 0x optional" : u" (decimal or 0x hex)"),
               quotedTyped(text));
        return std::nullopt;
    }
    if (!within(decl.limits, *v)) {
        refuse(f, decl, takes, ascii(std::to_string(*v)));
        return std::nullopt;
    }
    return v;
}

std::optional<std::size_t> FieldReader::choice(Field f, const FieldDecl& decl)
{
    const std::u16string& text = wb_.field(f);
    // Compared exactly, without trimming, so "1" with a blank before it does not match. A declared
    // empty value, as in kTraceSwitch, matches an empty box here.
    for (std::size_t i = 0; i < decl.choices.size(); ++i)
        if (text == decl.choices[i].value)
            return i;
    // An empty optional box is the choice its declaration names for it.
    if (text.empty() && decl.optional)
        for (std::size_t i = 0; i < decl.choices.size(); ++i)
            if (!decl.whenEmpty.empty() && decl.whenEmpty == decl.choices[i].value)
                return i;
    // Nothing matched, so the refusal lists what would: for kBlockMode, "1 (ECB), 2 (CBC) or 3
    // (CTR)".
    std::vector<std::u16string> options;
    for (const FieldChoice& c : decl.choices) {
        std::u16string option = c.value.empty() ? std::u16string(u"empty") : std::u16string(c.value);
        if (!c.en.empty() && ascii(c.en) != c.value)
            option += u" (" + ascii(c.en) + u")";
        options.push_back(option);
    }
    refuse(f, decl, listed(options), text.empty() ? std::u16string(u"nothing") : quotedTyped(text));
    return std::nullopt;
}

std::optional<std::u16string> FieldReader::text(Field f, const FieldDecl& decl)
{
    const std::u16string& typed = wb_.field(f);
    // Only a box with no characters at all counts as empty here; blanks are text and are returned.
    if (typed.empty() && !decl.optional) {
        refuse(f, decl, decl.ruleEn.empty() ? std::u16string(u"text") : ascii(decl.ruleEn), u"nothing");
        return std::nullopt;
    }
    return typed;
}

std::optional<std::u16string> FieldReader::path(Field f, const FieldDecl& decl)
{
    const std::u16string& typed = wb_.field(f);
    // Blanks alone count as no path, and decl.optional is not consulted.
    if (trimBlanks(typed).empty()) {
        refuse(f, decl, decl.ruleEn.empty() ? std::u16string(u"a file's path") : ascii(decl.ruleEn), u"nothing");
        return std::nullopt;
    }
    return typed;
}

}  // namespace korvex
