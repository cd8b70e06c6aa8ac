#include "digest/digest_items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList digestOperations()
{
    static const ItemOperation ops[] = {
        {u"SM3", calcSm3},
    };
    return ops;
}

}  // namespace korvex
