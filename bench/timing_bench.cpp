// The timing items through the Workbench, each on inputs that make it do
// the most: time-convert from a zone name (ICU look-ups either side), the
// whole FDCAN nominal and data space at 160 MHz, a timer over all 65536
// prescalers. The goal is under 5 ms a run.
#include <benchmark/benchmark.h>

#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "workbench/workbench.h"

namespace {

using korvex::Field;

class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

void runItem(benchmark::State& state, std::string_view alias, std::vector<std::pair<Field, std::u16string_view>> set)
{
    const korvex::CatalogueItem* item = korvex::findCatalogueItemByAlias(alias);
    QuietHost host;
    korvex::Workbench wb(&host);
    for (const korvex::FieldWrite& w : item->examples)
        wb.setField(w.field, w.text);
    for (const auto& [f, text] : set)
        wb.setField(f, text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(item->run(wb));
        wb.clearResult();
    }
}

void BM_TimeConvertFromZone(benchmark::State& state)
{
    runItem(state, "time-convert",
            {{Field::InputA, u"2024-10-27 02:30:00"},
             {Field::InputB, u"Europe/Berlin"},
             {Field::InputC, u"America/New_York"},
             {Field::InputE, u"1"}});
}
void BM_UartBaud(benchmark::State& state)
{
    runItem(state, "uart-baud", {{Field::InputC, u"lpuart"}, {Field::InputA, u"32768"}, {Field::InputB, u"9600"}});
}
void BM_CanFdWholeSpace(benchmark::State& state)
{
    runItem(state, "can-bit-timing",
            {{Field::InputA, u"160000000"},
             {Field::InputB, u"1000"},
             {Field::InputD, u"fdcan"},
             {Field::InputE, u"5000000"},
             {Field::InputH, u"1"}});
}
void BM_TimerPeriod(benchmark::State& state)
{
    runItem(state, "timer-period", {{Field::InputB, u"1.234567s"}, {Field::InputC, u"32"}, {Field::InputD, u"33.3"}});
}

BENCHMARK(BM_TimeConvertFromZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UartBaud)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanFdWholeSpace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerPeriod)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
