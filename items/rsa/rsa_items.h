// The four RSA-1024 items: textbook RSA over PKCS#1 v1.5 blocks with the key
// given as PEM text, printing every intermediate value.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcRsaPublicEncrypt(Workbench& wb);   // "RSA_1024_公钥加密"
Outcome calcRsaPublicDecrypt(Workbench& wb);   // "RSA_1024_公钥解密"
Outcome calcRsaPrivateEncrypt(Workbench& wb);  // "RSA_1024_私钥加密"
Outcome calcRsaPrivateDecrypt(Workbench& wb);  // "RSA_1024_私钥解密"

}  // namespace korvex
