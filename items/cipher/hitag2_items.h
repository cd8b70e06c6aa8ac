// The "Hitag2" and "Hitag2_" items: Hitag2 keystream from the random number /
// IV in InputA, the ID in InputB and the key in InputC.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

// Byte-oriented form; ID, key bytes 4 5 0 1 2 3 and random number in typed
// order; prints the first 4 keystream bytes.
Outcome calcHitag2(Workbench& wb);
// 64-bit form; every input taken from its last byte to its first; prints the
// first 16 keystream bytes.
Outcome calcHitag2Ref(Workbench& wb);

}  // namespace korvex
