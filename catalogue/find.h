// The find line's matching: which items a typed text finds, ranked. Pure, so
// that it is tested without a window; the window only shows the matches.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

namespace korvex {

struct ItemMatch {
    const Category* category;
    const CatalogueItem* item;
    // False: the item's name or alias holds the text. True: only one of its
    // keywords does.
    bool byKeyword;
};

// The items of `categories` that `typed` finds: first every item whose name
// or alias holds it (also when both are read without the separators - _ . /
// and space, so "sha-256" finds SHA256), then every other item one of whose
// keywords holds it, each group in the order of the lists. Letters match in
// any case (ASCII and full-width Latin); white space around the text is
// ignored. An empty text finds nothing.
std::vector<ItemMatch> findItems(std::span<const Category> categories, std::u16string_view typed);

}  // namespace korvex
