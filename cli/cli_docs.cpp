/*
 * Builds text from the item table and the option table: the lists spliced into documents, and the
 * help of a single item. Table names are UTF-16, so they pass through utf8 first and then through
 * the escaper of the target format, roff for manual pages or xml for metainfo, while Markdown and
 * the bash lines take them as they are. docsList picks the format from its argument, and
 * withReadmeItems wraps the Markdown form in the README's marker lines. Results are returned as
 * strings; nothing is written to disk and no state is kept between calls.
 */
#include "cli/cli_docs.h"

#include "catalogue/catalogue.h"
#include "cli/cli_examples.h"
#include "cli/cli_options.h"
#include "platform/codepage.h"

namespace korvex {
namespace {

std::string utf8(std::u16string_view text)
{
    return platform::utf16ToUtf8(text);
}

// Text in a roff line: hyphens as minus signs (so that they copy as typed),
// backslashes escaped, and a leading dot or quote made harmless.
std::string roff(std::string_view text)
{
    std::string s;
    // Only the first character of the text is looked at, since roff reads a dot or quote as a
    // request only at the start of a line. The text is therefore expected to be a single line.
    if (!text.empty() && (text.front() == '.' || text.front() == '\''))
        s += "\\&";
    for (char c : text) {
        if (c == '-')
            s += "\\-";
        else if (c == '\\')
            s += "\\e";
        else
            s += c;
    }
    return s;
}

// Suits element text, not attribute values: quotes pass through unchanged. One pass over the input
// means that the ampersand of an escape just written is not escaped again.
std::string xml(std::string_view text)
{
    std::string s;
    for (char c : text) {
        if (c == '&')
            s += "&amp;";
        else if (c == '<')
            s += "&lt;";
        else if (c == '>')
            s += "&gt;";
        else
            s += c;
    }
    return s;
}

// "crc16" or "提取Hex数据 (extract-hex)" when the alias differs.
std::string nameWithAlias(const CatalogueItem& item, std::string_view open, std::string_view close)
{
    std::string s = utf8(item.name);
    if (s != item.alias)
        s += " (" + std::string(open) + std::string(item.alias) + std::string(close) + ")";
    return s;
}

// Appends a word to a space-separated list.
void spaced(std::string& list, std::string_view word)
{
    if (!list.empty())
        list += ' ';
    list += word;
}

// `each` turns an item into the string to list. Callers escape the joined result as a whole, so
// `each` returns plain text for roff and xml.
template <typename Each>
std::string joined(const Category& cat, Each each)
{
    std::string s;
    for (const CatalogueItem& item : cat.items) {
        if (!s.empty())
            s += ", ";
        s += each(item);
    }
    return s;
}

std::string letterOption(Field f)
{
    // Drops the first five characters and keeps the rest, so the field's name must have at least
    // five, or substr throws.
    return "--" + utf8(fieldName(f)).substr(5);  // "InputB" -> "--B"
}

// "hex, 16, 24 or 32 bytes; 1 ECB, 2 CBC, 3 CTR; empty: 16"
std::string ruleText(const FieldDecl& decl)
{
    // A choice is its values and what each means.
    std::string s;
    if (!decl.choices.empty()) {
        // A choice with value "1" and text "ECB" gives "1 ECB", the next one ", 2 CBC". A choice
        // with an empty value is shown by the word "empty".
        for (const FieldChoice& c : decl.choices)
            s += (s.empty() ? "" : ", ") + (c.value.empty() ? std::string("empty") : utf8(c.value)) + " " +
                 std::string(c.en);
    } else {
        s = decl.ruleEn;
    }
    // The default is left out when the rule or a choice already mentions "empty", so that the
    // empty case is not explained twice.
    if (!decl.whenEmpty.empty() && s.find("empty") == std::string::npos)
        s += (s.empty() ? "" : "; ") + std::string("empty: ") + utf8(decl.whenEmpty);
    return s;
}

}  // namespace

std::string itemHelpText(const CatalogueItem& item)
{
    std::string s = "korvex-cli " + std::string(item.alias) + ": " + utf8(item.name) + "\n";
    for (std::u16string_view line : item.guidance)
        if (!line.empty())
            s += "  " + utf8(line) + "\n";
    // An item without an operation stops here, before the field lists and the line about
    // --example.
    if (!item.run)
        return s + "\nThis item has no operation: nothing is calculated.\n";
    std::string reads, writes;
    for (const FieldUse& use : item.fields) {
        const FieldDecl& decl = *use.decl;
        std::string kind(fieldKindName(decl.kind));
        if (decl.optional)
            kind += ", optional";
        const std::string head = "  " + letterOption(use.field) + ", --" + std::string(decl.option);
        const std::string zh = utf8(decl.zh);
        std::string names = zh;
        if (zh != decl.en) {
            names += ' ';
            names += decl.en;
        }
        names += " (";
        names += kind;
        names += ')';
        if (use.read()) {
            reads += head;
            // Pads to column 24: "  --B, --key" has 12 characters and gets 12 spaces. A head of 24
            // or more still gets one space, which also keeps the unsigned subtraction from
            // wrapping.
            reads.append(head.size() < 24 ? 24 - head.size() : 1, ' ');
            reads += names;
            reads += '\n';
            if (const std::string rule = ruleText(decl); !rule.empty()) {
                reads.append(24, ' ');
                reads += rule;
                reads += '\n';
            }
        }
        // Tested separately from read(), so a field that is both read and written appears in both
        // lists.
        if (use.written())
            writes += "  " + utf8(fieldName(use.field)) + "  " + utf8(decl.zh) + " " + std::string(decl.en) + "\n";
    }
    s += "\nFields it reads (each also as --X-file PATH and --X-bin PATH, e.g. --" +
         std::string(item.fields.empty() ? "data" : item.fields.front().decl->option) + "-file):\n";
    s += reads.empty() ? std::string("  none\n") : reads;
    if (!writes.empty())
        s += "\nFields it writes besides Result:\n" + writes;
    s += "\nkorvex-cli --example " + std::string(item.alias) + " runs it on its example values.\n";
    return s;
}

std::string docsList(DocsList list)
{
    std::string s;
    // These three lists are not grouped by category and return from here; the remaining kinds go
    // on to the loop over categories below.
    switch (list) {
    case DocsList::CompletionOptions:
        for (const std::string& word : cliOptionWords())
            spaced(s, word);
        return s;
    case DocsList::CompletionAliases:
        for (const Category& cat : catalogue())
            for (const CatalogueItem& item : cat.items)
                spaced(s, item.alias);
        return s;
    case DocsList::CompletionFields:
        for (const Category& cat : catalogue())
            for (const CatalogueItem& item : cat.items) {
                std::string options;
                for (const FieldUse& use : item.fields)
                    for (std::string_view suffix : {"", "-file", "-bin"})
                        spaced(options, "--" + std::string(use.decl->option) + std::string(suffix));
                // One line per item, such as `alias) fields="--key --key-file --key-bin" ;;`. An
                // item without fields gets no case line.
                if (!options.empty())
                    s += "            " + std::string(item.alias) + ") fields=\"" + options + "\" ;;\n";
            }
        return s;
    default:
        break;
    }
    for (const Category& cat : catalogue()) {
        if (cat.items.empty())
            continue;
        const std::string name = utf8(cat.name);
        switch (list) {
        case DocsList::ManItems:
            // Names are joined before roff() runs, while the .TP and .B requests stay outside it,
            // because it would escape markup as if it were text.
            s += ".TP\n.B " + roff(name) + "\n" +
                 roff(joined(cat, [](const CatalogueItem& i) { return utf8(i.name); })) + "\n";
            break;
        case DocsList::ManItemsWithAliases:
            s += ".TP\n.B " + roff(name) + "\n";
            for (const CatalogueItem& item : cat.items) {
                std::string fields;
                // The dash goes before the first field and commas before the others; an item
                // without fields adds nothing after its alias.
                for (const FieldUse& use : item.fields)
                    fields += (fields.empty() ? " \u2014 " : ", ") + letterOption(use.field) + " " +
                              std::string(use.decl->option);
                // The font changes stand outside roff(), which would turn their backslashes into
                // printed ones.
                s += roff(utf8(item.name)) + " \\fB" + roff(item.alias) + "\\fR" +
                     (item.run && exampleNeeds(item.alias).empty() ? " (example)" : "") + roff(fields) + "\n.br\n";
            }
            break;
        case DocsList::MetainfoItems:
            s += "      <li>" + xml(name) + ": " +
                 xml(joined(cat, [](const CatalogueItem& i) { return utf8(i.name); })) + "</li>\n";
            break;
        case DocsList::ReadmeItems:
            s += "- **" + name +
                 "**: " + joined(cat, [](const CatalogueItem& i) { return nameWithAlias(i, "`", "`"); }) + "\n";
            break;
        default:
            break;
        }
    }
    return s;
}

std::string withReadmeItems(std::string_view readme)
{
    const std::size_t begin = readme.find(kReadmeItemsBegin);
    const std::size_t end = readme.find(kReadmeItemsEnd);
    // An end marker ahead of the begin marker counts as missing too, since there is then no span
    // to replace.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return {};
    const std::size_t from = begin + kReadmeItemsBegin.size();
    // Both markers are kept, with a blank line on each side of the list, so running this on its
    // own output gives the same text again.
    return std::string(readme.substr(0, from)) + "\n\n" + docsList(DocsList::ReadmeItems) + "\n" +
           std::string(readme.substr(end));
}

}  // namespace korvex
