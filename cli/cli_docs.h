// The lists in the documents, written from the item table and the option
// table: the items in both manual pages and in the AppStream metainfo (at
// build time), the options and aliases in the bash completion (at build
// time), and the item list in README.md (checked by a test, rewritten by the
// korvex_readme target). A new row needs no edit in any of them.
#pragma once

#include <string>
#include <string_view>

namespace korvex {

enum class DocsList {
    CompletionOptions,    // every option word, space-separated
    CompletionAliases,    // every item alias, space-separated
    CompletionFields,     // bash case lines: each alias and its field options
    ManItems,             // roff: one .TP per category, its item names
    ManItemsWithAliases,  // roff: as ManItems, each name with its alias
    MetainfoItems,        // AppStream <li> lines, one per category
    ReadmeItems,          // Markdown, between the README markers
};

std::string docsList(DocsList list);

struct CatalogueItem;

// `korvex-cli ITEM --help`: the item, its guidance, and each field it
// declares with its letter, option, kind, rule and default, and the fields it
// writes.
std::string itemHelpText(const CatalogueItem& item);

// README.md's item list sits between these lines.
inline constexpr std::string_view kReadmeItemsBegin =
    "<!-- items: written from the item table by `cmake --build build --target korvex_readme` -->";
inline constexpr std::string_view kReadmeItemsEnd = "<!-- end of items -->";

// README text with the part between the markers replaced by the current
// list; empty when the markers are missing.
std::string withReadmeItems(std::string_view readme);

}  // namespace korvex
