/*
 * Pairs the display names of the byte, CRC, time and file items with the functions that run them,
 * and returns the pairs as one OperationList.
 */
#include "bytes/items.h"
#include "workbench/operations.h"

namespace korvex {

OperationList bytesOperations()
{
    // Static, so the array outlives the call. For the overloaded calcHexToBinFile, the entry's
    // function type picks the form without a directory.
    static const ItemOperation ops[] = {
        {u"转UTC时间", calcUtcTime},
        {u"累加和计算", calcSum},
        {u"异或计算", calcXor},
        {u"UBlox_check_AB", calcUbxChecksum},
        {u"hex转义", calcHexEscape},
        {u"hex取反", calcHexInvert},
        {u"hex字符串位反向", calcHexStringBitReverse},
        {u"hex单字节反向", calcHexByteBitReverse},
        {u"hex转ascii", calcHexToAscii},
        {u"ascii转hex", calcAsciiToHex},
        {u"hex加空格", calcHexAddSpace},
        {u"hex去空格", calcHexRemoveSpace},
        {u"hex加\\x", calcHexAddBackslashX},
        {u"字母转大写", calcToUpper},
        {u"字母转小写", calcToLower},
        {u"hex转bin文件", calcHexToBinFile},
        {u"hex转二进制", calcHexToBits},
        {u"modbus_crc", calcModbusCrc},
        {u"crc32", calcCrc32},
        {u"crc16", calcCrc16},
        {u"crc8", calcCrc8},
    };
    return ops;
}

}  // namespace korvex
