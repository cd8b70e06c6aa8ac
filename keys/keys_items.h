// Items of "密钥与证书": the DER viewer, SM2 values between their raw and
// standard encodings, and keys between every common form.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

// "ASN.1解析"
Outcome calcAsn1View(Workbench& wb);
// "SM2格式转换"
Outcome calcSm2Format(Workbench& wb);
// "密钥格式转换"
Outcome calcKeyConvert(Workbench& wb);

}  // namespace korvex
