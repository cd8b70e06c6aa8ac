// The CRC items: CRC-32, CRC-16 and CRC-8 with a typed polynomial and the
// fixed Modbus RTU CRC (crc_width_items.cpp); CRC models by catalogue name,
// and the CRC parameters behind sample frames (crc_items.cpp).
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcCrc32(Workbench& wb);      // "crc32"
Outcome calcCrc16(Workbench& wb);      // "crc16"
Outcome calcCrc8(Workbench& wb);       // "crc8"
Outcome calcModbusCrc(Workbench& wb);  // "modbus_crc"

// "CRC模型计算": InputA hex data; InputB a model name or former name (empty:
// every model, grouped by width); InputC an expected CRC to mark; InputD "1"
// for a C99 function of the model.
Outcome calcCrcModels(Workbench& wb);
// "CRC参数反推": InputA samples, one a line: message hex, white space, CRC
// hex as on the wire; InputB width; InputC..E poly, init, xorout; InputF
// reflection; InputG byte order of the CRC.
Outcome calcCrcSearch(Workbench& wb);

}  // namespace korvex
