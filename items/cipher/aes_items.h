// The "AES128", "AES192" and "AES256" items: ECB, CBC or CTR over the hex data
// of InputA, showing both the encryption and the decryption of that data.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcAes128(Workbench& wb);
Outcome calcAes192(Workbench& wb);
Outcome calcAes256(Workbench& wb);

}  // namespace korvex
