// The digest items: "MD5", "HMAC_SHA1", "SHA1", "SHA256", "SHA512" and "SM3".
// Each reads InputA (and InputB for the key of "HMAC_SHA1") as hex text and
// reports through Result.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcMd5(Workbench& wb);
Outcome calcHmacSha1(Workbench& wb);
Outcome calcSha1(Workbench& wb);
Outcome calcSha256(Workbench& wb);
Outcome calcSha512(Workbench& wb);
Outcome calcSm3(Workbench& wb);

}  // namespace korvex
