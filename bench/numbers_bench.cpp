// The number items through the Workbench, as a click runs them: value-inspect
// of 16 bytes (with and without the IEEE steps) and value-encode of a float,
// a long exact decimal and a fixed-point value. Goal: under 1 ms each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>

#include "catalogue/catalogue.h"
#include "workbench/workbench.h"

namespace {

using korvex::Field;
using korvex::Workbench;

// Times Workbench items with Google Benchmark. Each BM_ function passes an alias and its field
// overrides to run, which looks up the catalogue item, fills a Workbench from the item's own
// examples, applies the overrides and then repeats the item in the timed loop. The host given to
// the Workbench ignores message boxes, so a run cannot stop on a dialog.
class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

// Linear search by alias. An unknown alias aborts, so a renamed item stops the bench at once
// instead of timing nothing.
const korvex::CatalogueItem& item(std::string_view alias)
{
    for (const korvex::Category& cat : korvex::catalogue())
        for (const korvex::CatalogueItem& i : cat.items)
            if (i.alias == alias)
                return i;
    std::abort();
}

void run(benchmark::State& state, std::string_view alias, std::initializer_list<std::pair<Field, std::u16string>> set)
{
    QuietHost host;
    Workbench wb(&host);
    const korvex::CatalogueItem& it = item(alias);
    for (const korvex::FieldWrite& w : it.examples)
        wb.setField(w.field, w.text);
    // Overrides come after the examples, so a field named in set wins and the others keep the
    // example text.
    for (const auto& [f, text] : set)
        wb.setField(f, text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(it.run(wb));
        benchmark::DoNotOptimize(wb.field(Field::Result).size());
    }
}

void BM_ValueInspect16(benchmark::State& state)
{
    run(state, "value-inspect", {{Field::InputA, u"400921FB54442D18000000010000C07F"}});
}
void BM_ValueInspect16Steps(benchmark::State& state)
{
    run(state, "value-inspect", {{Field::InputA, u"400921FB54442D18000000010000C07F"}, {Field::InputE, u"1"}});
}
void BM_ValueEncodeF32(benchmark::State& state)
{
    run(state, "value-encode", {});
}
void BM_ValueEncodeF64Subnormal(benchmark::State& state)
{
    // The decimal is the smallest positive f64 subnormal, 2^-1074.
    run(state, "value-encode", {{Field::InputA, u"4.9406564584124654e-324"}, {Field::InputB, u"f64"}});
}
void BM_ValueEncodeQ31(benchmark::State& state)
{
    run(state, "value-encode", {{Field::InputA, u"-0.7"}, {Field::InputB, u"q31"}});
}

BENCHMARK(BM_ValueInspect16);
BENCHMARK(BM_ValueInspect16Steps);
BENCHMARK(BM_ValueEncodeF32);
BENCHMARK(BM_ValueEncodeF64Subnormal);
BENCHMARK(BM_ValueEncodeQ31);

}  // namespace

BENCHMARK_MAIN();
