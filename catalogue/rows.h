// The categories of the item table, one function per category file; each
// returns its rows in Item-list order. catalogue.cpp puts them in Menu order.
#pragma once

#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

namespace korvex::rows {

// Example values shared by neighbouring rows (the catalogue's own; vectors
// from a standard live with the module that implements it).
inline constexpr std::u16string_view kHexExample = u"A1A2A3A4";
inline constexpr std::u16string_view kBlockExample = u"A1A2A3A4A5A6A7A83132333435363738";
inline constexpr std::u16string_view kKey16Example = u"7C0E5A92D4B16F38E2907A5C13D8B46F";
inline constexpr std::u16string_view kTextExample = u"云自无心123abc";

Category checksAndText();                    // 校验或字符转换
Category numbersAndBytes();                  // 数值与字节
std::vector<CatalogueItem> numberRows();     // its numbers, byte orders, bit fields, base-N
std::vector<CatalogueItem> byteCheckRows();  // its checksums and frames
Category encodings();                        // 字符编码转换
Category digestsAndCiphers();                // 摘要或密钥计算
Category chineseCiphers();                   // 国密SM
Category donate();                           // welcome donate
Category crcAndFiles();                      // CRC与文件校验
Category firmwareImages();                   // 固件镜像
Category keysAndCertificates();              // 密钥与证书
Category timeAndTiming();                    // 时间与时序

}  // namespace korvex::rows
