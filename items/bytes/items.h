// Item operations of the byte-tool, time and file items. Each reads the
// Workbench fields, computes with the pure functions of this module and
// reports through appendResult.
#pragma once

#include <filesystem>

#include "workbench/workbench.h"

namespace korvex {

// Byte tools.
Outcome calcSum(Workbench& wb);                  // "累加和计算"
Outcome calcXor(Workbench& wb);                  // "异或计算"
Outcome calcUbxChecksum(Workbench& wb);          // "UBlox_check_AB"
Outcome calcHexEscape(Workbench& wb);            // "hex转义"
Outcome calcHexInvert(Workbench& wb);            // "hex取反"
Outcome calcHexStringBitReverse(Workbench& wb);  // "hex字符串位反向"
Outcome calcHexByteBitReverse(Workbench& wb);    // "hex单字节反向"
Outcome calcHexToAscii(Workbench& wb);           // "hex转ascii"
Outcome calcAsciiToHex(Workbench& wb);           // "ascii转hex"
Outcome calcHexAddSpace(Workbench& wb);          // "hex加空格"
Outcome calcHexRemoveSpace(Workbench& wb);       // "hex去空格"
Outcome calcHexAddBackslashX(Workbench& wb);     // "hex加\x"
Outcome calcToUpper(Workbench& wb);              // "字母转大写"
Outcome calcToLower(Workbench& wb);              // "字母转小写"
Outcome calcHexToBits(Workbench& wb);            // "hex转二进制"

// Time and file.
Outcome calcUtcTime(Workbench& wb);  // "转UTC时间"
// "hex转bin文件": writes Bin.bin in the Workbench's Bin.bin folder when one
// is set, else beside the running executable or in the user's data folder.
Outcome calcHexToBinFile(Workbench& wb);

}  // namespace korvex
