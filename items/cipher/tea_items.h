// The "TEA", "BTEA", "XTEA" and "XXTEA" items: encryption and decryption of
// InputA under the 16-byte key in InputB, both shown.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcTea(Workbench& wb);
Outcome calcBtea(Workbench& wb);
Outcome calcXtea(Workbench& wb);
Outcome calcXxtea(Workbench& wb);

}  // namespace korvex
