// "StartCalc": the dispatch table derived from the item table, and running
// an item by name.
#include <new>
#include <vector>

#include "catalogue/catalogue.h"

namespace korvex {
namespace {

std::vector<DispatchEntry> buildTable()
{
    std::vector<DispatchEntry> table;
    for (const Category& cat : catalogue())
        for (const CatalogueItem& item : cat.items)
            table.push_back({item.name, item.run});
    return table;
}

}  // namespace

std::span<const DispatchEntry> dispatchTable()
{
    static const std::vector<DispatchEntry> table = buildTable();
    return table;
}

RunResult runItem(Workbench& wb, std::u16string_view itemName)
{
    for (const DispatchEntry& entry : dispatchTable()) {
        if (entry.name != itemName)
            continue;
        if (!entry.run)
            return RunResult::NoOp;
        wb.forgetRefusal();
        wb.forgetFieldReads();
        // Items report failures as text lines and their outcome; this is
        // only the net under them for what no item can check for (memory or
        // the system's random source running out).
        try {
            switch (entry.run(wb)) {
            case Outcome::Ok:
                return RunResult::Ok;
            case Outcome::Trouble:
                return RunResult::Trouble;
            case Outcome::Failed:
                break;
            }
            return RunResult::Failed;
        } catch (const std::bad_alloc&) {
            wb.appendResult(u"out of memory, calculation stopped\r\n");
        } catch (...) {
            wb.appendResult(u"calculation failed\r\n");
        }
        return RunResult::Failed;
    }
    return RunResult::NotFound;
}

void OnStartCalc(Workbench& wb)
{
    if (wb.itemSelection() < 0) {
        wb.appendResult(u"Err List index\r\n");
        return;
    }
    const std::u16string text = wb.itemEntries()[static_cast<std::size_t>(wb.itemSelection())];
    runItem(wb, text);
}

}  // namespace korvex
