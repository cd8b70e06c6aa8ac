/*
 * Pairs each codec item name with the function that runs it, so a caller can find the operation by
 * its text.
 */
#include "workbench/operations.h"

#include "codec/base64_items.h"
#include "codec/encoding_items.h"

namespace korvex {

OperationList codecOperations()
{
    // Static storage lets the array outlive the call, so the returned list may refer to it.
    static const ItemOperation ops[] = {
        {u"base64_Cipher", calcBase64Cipher},
        {u"base64_Decipher", calcBase64Decipher},
        {u"UTF8转Hex", calcUtf8ToHex},
        {u"Hex转UTF8", calcHexToUtf8},
        {u"GBK转Hex", calcGbkToHex},
        {u"Hex转GBK", calcHexToGbk},
        {u"uicode转Hex", calcUnicodeToHex},
        {u"Hex转uicode", calcHexToUnicode},
        {u"繁体转简体", calcTraditionalToSimplified},
        {u"简体转繁体", calcSimplifiedToTraditional},
    };
    return ops;
}

}  // namespace korvex
