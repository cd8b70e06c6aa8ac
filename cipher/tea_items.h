// The "TEA", "BTEA", "XTEA" and "XXTEA" items: encryption and decryption of
// InputA under the 16-byte key in InputB, both shown.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

void calcTea(Workbench& wb);
void calcBtea(Workbench& wb);
void calcXtea(Workbench& wb);
void calcXxtea(Workbench& wb);

}  // namespace korvex
