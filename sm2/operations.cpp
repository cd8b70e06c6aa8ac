/*
 * Pairs the five SM2 item names with their functions; the static table outlives the call that
 * returns it.
 */
#include "sm2/sm2_items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList sm2Operations()
{
    static const ItemOperation ops[] = {
        {u"SM2秘钥对生成", calcSm2KeyPair},
        {u"SM2签名", calcSm2Sign},
        {u"SM2验证签名", calcSm2Verify},
        {u"SM2_Encrypt", calcSm2Encrypt},
        {u"SM2_Decrypt", calcSm2Decrypt},
    };
    return ops;
}

}  // namespace korvex
