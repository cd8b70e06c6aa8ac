/*
 * Pairs four RSA item names with the functions that run them, in one static table returned as a
 * list.
 */
#include "rsa/rsa_items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList rsaOperations()
{
    static const ItemOperation ops[] = {
        {u"RSA_1024_公钥加密", calcRsaPublicEncrypt},
        {u"RSA_1024_公钥解密", calcRsaPublicDecrypt},
        {u"RSA_1024_私钥加密", calcRsaPrivateEncrypt},
        {u"RSA_1024_私钥解密", calcRsaPrivateDecrypt},
    };
    return ops;
}

}  // namespace korvex
