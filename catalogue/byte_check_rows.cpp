// The checksum and frame rows of "数值与字节": checksums, checksum-search,
// frames, frame-encode.
#include "catalogue/rows.h"

namespace korvex::rows {
// clang-format off

std::vector<CatalogueItem> byteCheckRows()
{
    return {};
}
// clang-format on

}  // namespace korvex::rows
