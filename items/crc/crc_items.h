// Items of the CRC workbench: CRC models by catalogue name, and the CRC
// parameters behind sample frames.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

// "CRC模型计算": InputA hex data; InputB a model name or former name (empty:
// every model, grouped by width); InputC an expected CRC to mark; InputD "1"
// for a C99 function of the model.
Outcome calcCrcModels(Workbench& wb);
// "CRC参数反推": InputA samples, one a line: message hex, white space, CRC
// hex as on the wire; InputB width; InputC..E poly, init, xorout; InputF
// reflection; InputG byte order of the CRC.
Outcome calcCrcSearch(Workbench& wb);

}  // namespace korvex
