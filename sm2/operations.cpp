#include "sm2/sm2_items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList sm2Operations()
{
    static const ItemOperation ops[] = {
        {u"SM2秘钥对生成", calcSm2KeyPair},
    };
    return ops;
}

}  // namespace korvex
