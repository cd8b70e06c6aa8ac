// The item catalogue: five categories, their items in Item-list order, and
// each item's guidance (lines appended to Result, example values written
// into fields when the item is chosen). Data, not code per item.
#pragma once

#include <string_view>
#include <vector>

#include "workbench/workbench.h"

namespace korvex {

struct FieldWrite {
    enum class Kind { Literal, LocalTime, CopyOf };
    Field field;
    Kind kind;
    std::u16string_view text;    // Literal
    Field source = Field::Result; // CopyOf
};

struct CatalogueItem {
    std::u16string_view name;        // exactly as in the Item list
    std::string_view alias;          // ASCII name for korvex-cli
    std::vector<std::u16string_view> lines;
    std::vector<FieldWrite> writes;
};

struct Category {
    std::u16string_view name;
    std::u16string_view intro;  // appended when the category is chosen ("" for none)
    std::vector<CatalogueItem> items;
};

const std::vector<Category>& catalogue();

// nullptr when no item has that name (or alias).
const CatalogueItem* findCatalogueItem(std::u16string_view name);
const CatalogueItem* findCatalogueItemByAlias(std::string_view alias);

// The three lines the window shows in Result at start-up.
extern const std::u16string_view kBannerLines[3];

// The current local time as "%4d-%02d-%02d-%02d-%02d-%02d".
std::u16string localTimeText();

}  // namespace korvex
