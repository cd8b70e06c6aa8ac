// The item operations of the SM9 module.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcSm9KeyGen(Workbench& wb);       // "SM9"
Outcome calcSm9Sign(Workbench& wb);         // "SM9签名"
Outcome calcSm9Verify(Workbench& wb);       // "SM9验证签名"
Outcome calcSm9Encrypt(Workbench& wb);      // "SM9_Encrypt"
Outcome calcSm9Decrypt(Workbench& wb);      // "SM9_Decrypt"
Outcome calcSm9KeyExchange(Workbench& wb);  // "SM9_key_exchange"

}  // namespace korvex
