// The "SM4" item: ECB, CBC or CTR over the hex data of InputA, showing both
// the encryption and the decryption of that data, and on request the round
// keys and the rounds of the first block.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcSm4(Workbench& wb);

}  // namespace korvex
