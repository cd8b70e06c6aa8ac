// Writes the seed corpus: every item on its example values, once with the
// values spelled out in the fields and once chosen through the Item list.
#include <cstdio>
#include <fstream>
#include <string>

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_input.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    std::size_t index = 0;
    for (const korvex::Category& cat : korvex::catalogue())
        for (const korvex::CatalogueItem& item : cat.items) {
            korvex::Workbench wb;
            applyGuidance(wb, item.name);
            std::u16string fields[korvex::kFieldCount];
            for (int f = 0; f < korvex::kFieldCount; ++f)
                fields[f] = wb.field(static_cast<korvex::Field>(f));
            fields[0].clear();
            for (int chosen = 0; chosen < 2; ++chosen) {
                std::ofstream out(std::string(argv[1]) + "/seed-" + std::string(item.alias) + "-" +
                                      std::to_string(chosen),
                                  std::ios::binary);
                std::u16string none[korvex::kFieldCount];
                out << korvex::fuzz::encode(index, chosen == 1, chosen ? none : fields);
            }
            ++index;
        }
    return 0;
}
