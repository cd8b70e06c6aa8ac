// The two clean-up items over pasted hex text.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcExtractHex(Workbench& wb);           // "提取Hex数据"
Outcome calcHexRemoveBackslashX(Workbench& wb);  // "hex去\x"

}  // namespace korvex
