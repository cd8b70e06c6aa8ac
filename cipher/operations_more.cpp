/*
 * Pairs seven further cipher item names, from IDEA and the TEA family to Hitag2, with their
 * functions in one static table.
 */
#include "cipher/hitag2_items.h"
#include "cipher/idea_items.h"
#include "cipher/tea_items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList cipherMoreOperations()
{
    static const ItemOperation ops[] = {
        {u"IDEA", calcIdea},     {u"TEA", calcTea},       {u"BTEA", calcBtea},        {u"XTEA", calcXtea},
        {u"XXTEA", calcXxtea},   {u"Hitag2", calcHitag2}, {u"Hitag2_", calcHitag2Ref},
    };
    return ops;
}

}  // namespace korvex
