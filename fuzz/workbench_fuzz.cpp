// libFuzzer target: any item, any field texts, optionally chosen first as the
// Item list would, then "StartCalc" twice (some items keep process-wide
// state between runs).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "catalogue/catalogue.h"

namespace {

constexpr std::uint64_t kMaxFuzzWork = 256ull << 20;

class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

const std::vector<const korvex::CatalogueItem*>& allItems()
{
    static const std::vector<const korvex::CatalogueItem*> items = [] {
        std::vector<const korvex::CatalogueItem*> v;
        for (const korvex::Category& cat : korvex::catalogue())
            for (const korvex::CatalogueItem& item : cat.items)
                v.push_back(&item);
        return v;
    }();
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& items = allItems();
    korvex::fuzz::FuzzCase c = korvex::fuzz::decode(data, size, items.size());
    QuietHost host;
    korvex::Workbench wb(&host);
    for (int f = 0; f < korvex::kFieldCount; ++f)
        wb.setField(static_cast<korvex::Field>(f), c.fields[f]);
    const korvex::CatalogueItem* item = items[c.item];
    if (c.guidanceFirst)
        applyGuidance(wb, item->name);
    // Work a row announces as long (a PBKDF2 count in the millions) is what
    // the window runs with progress and Cancel; the fuzzer would only see a
    // timeout, so such inputs are left out.
    if (item->workSize && item->workSize(wb) > kMaxFuzzWork)
        return 0;
    runItem(wb, item->name);
    runItem(wb, item->name);
    return 0;
}
