// The "IDEA" item: ECB encryption and decryption of InputA under the key in
// InputB, both shown.
#pragma once

#include "workbench/workbench.h"

namespace korvex {

Outcome calcIdea(Workbench& wb);

}  // namespace korvex
