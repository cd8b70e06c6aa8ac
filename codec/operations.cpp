#include "workbench/operations.h"

namespace korvex {

OperationList codecOperations()
{
    // Filled in as the module's items are built.
    return {};
}

}  // namespace korvex
