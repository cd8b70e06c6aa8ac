// The item operations of the SM2 module.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcSm2KeyPair(Workbench& wb);  // "SM2秘钥对生成"
Outcome calcSm2Sign(Workbench& wb);     // "SM2签名"
Outcome calcSm2Verify(Workbench& wb);   // "SM2验证签名"
Outcome calcSm2Encrypt(Workbench& wb);  // "SM2_Encrypt"
Outcome calcSm2Decrypt(Workbench& wb);  // "SM2_Decrypt"

}  // namespace korvex
