// "数值与字节" (Numbers and bytes): what bytes mean as numbers, numbers as
// bytes, byte orders and bit fields (number_rows.cpp); checksums, frames and
// base-N texts (byte_check_rows.cpp).
#include "catalogue/rows.h"

namespace korvex::rows {
// clang-format off

Category numbersAndBytes()
{
    Category cat{
        .name = u"数值与字节",
        .intro = {u"数值与字节：字节读成整数、浮点数和时间，数值写成字节，字节序与位域",
                  u"校验和的计算与反推，串口数据流的分帧，Base32/Base58/Ascii85编码"},
    };
    for (auto* part : {&numberRows, &byteCheckRows})
        for (CatalogueItem& item : (*part)())
            cat.items.push_back(std::move(item));
    return cat;
}
// clang-format on

}  // namespace korvex::rows
