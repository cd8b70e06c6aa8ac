// The dispatch table of "StartCalc": 61 item names in a fixed order, each
// bound to the operation a module publishes for it, or to none.
#pragma once

#include <span>
#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

struct DispatchEntry {
    std::u16string_view name;
    ItemFunction run;  // nullptr: the match ends the dispatch and nothing happens
};

std::span<const DispatchEntry> dispatchTable();

// The operations carried out by the Workbench itself.
void calcExtractHex(Workbench& wb);
void calcHexRemoveBackslashX(Workbench& wb);

}  // namespace korvex
