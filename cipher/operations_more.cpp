#include "workbench/operations.h"

namespace korvex {

OperationList cipherMoreOperations()
{
    // Filled in as the module's items are built.
    return {};
}

}  // namespace korvex
