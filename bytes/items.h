// Item operations of the byte-tool, CRC, time and file items. Each reads the
// Workbench fields, computes with the pure functions of this module and
// reports through appendResult.
#pragma once

#include <filesystem>

#include "workbench/workbench.h"

namespace korvex {

// Byte tools.
void calcSum(Workbench& wb);                  // "累加和计算"
void calcXor(Workbench& wb);                  // "异或计算"
void calcUbxChecksum(Workbench& wb);          // "UBlox_check_AB"
void calcHexEscape(Workbench& wb);            // "hex转义"
void calcHexInvert(Workbench& wb);            // "hex取反"
void calcHexStringBitReverse(Workbench& wb);  // "hex字符串位反向"
void calcHexByteBitReverse(Workbench& wb);    // "hex单字节反向"
void calcHexToAscii(Workbench& wb);           // "hex转ascii"
void calcAsciiToHex(Workbench& wb);           // "ascii转hex"
void calcHexAddSpace(Workbench& wb);          // "hex加空格"
void calcHexRemoveSpace(Workbench& wb);       // "hex去空格"
void calcHexAddBackslashX(Workbench& wb);     // "hex加\x"
void calcToUpper(Workbench& wb);              // "字母转大写"
void calcToLower(Workbench& wb);              // "字母转小写"
void calcHexToBits(Workbench& wb);            // "hex转二进制"

// CRCs.
void calcCrc32(Workbench& wb);      // "crc32"
void calcCrc16(Workbench& wb);      // "crc16"
void calcCrc8(Workbench& wb);       // "crc8"
void calcModbusCrc(Workbench& wb);  // "modbus_crc"

// Time and file.
void calcUtcTime(Workbench& wb);  // "转UTC时间"
// "hex转bin文件": writes Bin.bin in the directory of the running executable.
void calcHexToBinFile(Workbench& wb);
// The same run with the file placed in `directory` instead.
void calcHexToBinFile(Workbench& wb, const std::filesystem::path& directory);

}  // namespace korvex
