#include "workbench/operations.h"

namespace korvex {

OperationList cipherOperations()
{
    // Filled in as the module's items are built.
    return {};
}

}  // namespace korvex
