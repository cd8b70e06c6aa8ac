// The number rows of "数值与字节": value-inspect, value-encode, byte-swap,
// bit-fields, base-n.
#include "catalogue/rows.h"

namespace korvex::rows {
// clang-format off

std::vector<CatalogueItem> numberRows()
{
    return {};
}
// clang-format on

}  // namespace korvex::rows
