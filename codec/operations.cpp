#include "workbench/operations.h"

#include "codec/base64_items.h"

namespace korvex {

OperationList codecOperations()
{
    static const ItemOperation ops[] = {
        {u"base64_Cipher", calcBase64Cipher},
        {u"base64_Decipher", calcBase64Decipher},
    };
    return ops;
}

}  // namespace korvex
