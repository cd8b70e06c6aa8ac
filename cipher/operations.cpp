/*
 * Pairs five AES and DES item names with their functions in a static table that outlives the call.
 */
#include "workbench/operations.h"

#include "cipher/aes_items.h"
#include "cipher/des_items.h"

namespace korvex {

OperationList cipherOperations()
{
    static const ItemOperation ops[] = {
        {u"AES128", calcAes128}, {u"AES192", calcAes192}, {u"AES256", calcAes256},
        {u"DES", calcDes},       {u"3DES", calc3Des},
    };
    return ops;
}

}  // namespace korvex
