// Items of "密钥与证书": the DER viewer, SM2 values between their raw and
// standard encodings, keys between every common form, and ECDSA P-256 and
// Ed25519 signatures.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

// "ASN.1解析"
Outcome calcAsn1View(Workbench& wb);
// "SM2格式转换"
Outcome calcSm2Format(Workbench& wb);
// "密钥格式转换"
Outcome calcKeyConvert(Workbench& wb);
// "ECDSA_P256"
Outcome calcEcdsaP256(Workbench& wb);
// "Ed25519"
Outcome calcEd25519(Workbench& wb);

}  // namespace korvex
