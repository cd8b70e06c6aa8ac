/*
 * Binds six digest item names to their functions and returns the static array as an OperationList.
 */
#include "digest/digest_items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList digestOperations()
{
    static const ItemOperation ops[] = {
        {u"MD5", calcMd5},       {u"HMAC_SHA1", calcHmacSha1}, {u"SHA1", calcSha1},
        {u"SHA256", calcSha256}, {u"SHA512", calcSha512},      {u"SM3", calcSm3},
    };
    return ops;
}

}  // namespace korvex
