// The item operations of the SM2 module: they read the fields, call the
// curve, signature and encryption code with bytes and a trace into Result,
// and write their output fields.
#pragma once

#include "algo/sm2/sm2_trace.h"
#include "workbench/workbench.h"

namespace korvex {

Outcome calcSm2KeyPair(Workbench& wb);       // "SM2秘钥对生成"
Outcome calcSm2Sign(Workbench& wb);          // "SM2签名"
Outcome calcSm2Verify(Workbench& wb);        // "SM2验证签名"
Outcome calcSm2Encrypt(Workbench& wb);       // "SM2_Encrypt"
Outcome calcSm2Decrypt(Workbench& wb);       // "SM2_Decrypt"
Outcome calcSm2KeyAgreement(Workbench& wb);  // "SM2_key_agreement", one side of GB/T 32918.3

// A trace that appends every text to Result, one append each.
Sm2Trace sm2TraceTo(Workbench& wb);

}  // namespace korvex
