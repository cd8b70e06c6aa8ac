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
            table.push_back({item.name, item.run, item.fixedTexts});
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
    std::u16string reason;
    return runItem(wb, itemName, reason);
}

RunResult runItem(Workbench& wb, std::u16string_view itemName, std::u16string& reason)
{
    reason.clear();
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
        // The original items append as they always did; every other item's
        // output reaches Result in one append (Workbench::holdOutput).
        if (!entry.fixedTexts)
            wb.holdOutput();
        Outcome outcome;
        try {
            outcome = entry.run(wb);
        } catch (const std::bad_alloc&) {
            outcome = refuse(wb, u"out of memory, calculation stopped\r\n");
        } catch (...) {
            outcome = refuse(wb, u"calculation failed\r\n");
        }
        wb.releaseOutput();
        if (outcome.ok())
            return RunResult::Ok;
        // The first reason found wins: a shared reader's line comes before
        // the item's own conclusion from it.
        reason = wb.refusal().empty() ? outcome.reason() : wb.refusal();
        return outcome == Outcome::Trouble ? RunResult::Trouble : RunResult::Failed;
    }
    return RunResult::NotFound;
}

void OnStartCalc(Workbench& wb)
{
    std::u16string reason;
    OnStartCalc(wb, reason);
}

RunResult OnStartCalc(Workbench& wb, std::u16string& reason)
{
    reason.clear();
    if (wb.itemSelection() < 0) {
        wb.appendResult(u"Err List index\r\n");
        return RunResult::NotFound;
    }
    const std::u16string text = wb.itemEntries()[static_cast<std::size_t>(wb.itemSelection())];
    return runItem(wb, text, reason);
}

}  // namespace korvex
