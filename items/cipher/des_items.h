// The "DES" and "3DES" items: ECB encryption and decryption of the hex data in
// InputA and a MAC over it, with the key in InputB and the MAC initial value
// in InputC.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcDes(Workbench& wb);
Outcome calc3Des(Workbench& wb);

}  // namespace korvex
