/*
 * Builds the item and option lists for the documents by walking the catalogue, so each list
 * follows the order of the item table. docsList returns the two completion lists early as flat
 * words; the other lists share one walk that writes an entry for each category. Names are turned
 * from UTF-16 into UTF-8 and then escaped for roff or XML, while Markdown takes them as they are.
 * withReadmeItems puts the Markdown list between two markers.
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

// For element content only: quotes pass through unchanged, so the result does not fit inside an
// attribute value.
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

// The callback turns one item into text, so the same loop serves plain names and names with
// aliases. Escaping is left to the caller, on the joined string.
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

}  // namespace

std::string docsList(DocsList list)
{
    std::string s;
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
    default:
        break;
    }
    for (const Category& cat : catalogue()) {
        // A category may hold only an introduction, as donate() does; it would give a heading with
        // nothing under it.
        if (cat.items.empty())
            continue;
        const std::string name = utf8(cat.name);
        switch (list) {
        case DocsList::ManItems:
            s += ".TP\n.B " + roff(name) + "\n" + roff(joined(cat, [](const CatalogueItem& i) { return utf8(i.name); })) +
                 "\n";
            break;
        case DocsList::ManItemsWithAliases:
            s += ".TP\n.B " + roff(name) + "\n";
            // The "(example)" mark uses the same test as renderList in the command line: the item
            // has an operation and its example needs nothing more.
            for (const CatalogueItem& item : cat.items)
                s += roff(utf8(item.name)) + " \\fB" + roff(item.alias) + "\\fR" +
                     (item.run && exampleNeeds(item.alias).empty() ? " (example)" : "") + "\n.br\n";
            break;
        case DocsList::MetainfoItems:
            s += "      <li>" + xml(name) + ": " +
                 xml(joined(cat, [](const CatalogueItem& i) { return utf8(i.name); })) + "</li>\n";
            break;
        case DocsList::ReadmeItems:
            s += "- **" + name + "**: " +
                 joined(cat, [](const CatalogueItem& i) { return nameWithAlias(i, "`", "`"); }) + "\n";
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
    // Markers in the wrong order count as missing, since the text between them would have a
    // negative length.
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin)
        return {};
    const std::size_t from = begin + kReadmeItemsBegin.size();
    // Both markers are kept, so the result can be passed in again, and with an unchanged table it
    // comes back the same.
    return std::string(readme.substr(0, from)) + "\n\n" + docsList(DocsList::ReadmeItems) + "\n" +
           std::string(readme.substr(end));
}

}  // namespace korvex
