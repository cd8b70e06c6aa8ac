#include "workbench/operations.h"

namespace korvex {

OperationList sm2Operations()
{
    // Filled in as the module's items are built.
    return {};
}

}  // namespace korvex
