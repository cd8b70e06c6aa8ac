/*
 * Binds a fixed list of item names to the functions the modules publish, and runs the one selected
 * in the Item list. The table is built on the first call of dispatchTable and shared from then on.
 * OnStartCalc passes the selected entry's text to runItem, which compares it exactly with each
 * name and stops at the first match. A published operation whose name is not in kDispatchNames is
 * therefore never reached through this table.
 */
#include "workbench/dispatch.h"

#include <array>
#include <new>
#include <vector>

#include "workbench/operations.h"

namespace korvex {
namespace {

// Order of comparison. "SM4" and "SM9" are catalogue items without an entry.
constexpr std::array<std::u16string_view, 61> kDispatchNames = {
    u"提取Hex数据", u"转UTC时间", u"累加和计算", u"异或计算", u"UBlox_check_AB", u"hex转义", u"hex取反",
    u"hex字符串位反向", u"hex单字节反向", u"hex转ascii", u"ascii转hex", u"hex加空格", u"hex去空格",
    u"hex加\\x", u"hex去\\x", u"字母转大写", u"字母转小写", u"hex转bin文件", u"base64_Cipher",
    u"base64_Decipher", u"hex转二进制", u"modbus_crc", u"crc32", u"crc16", u"crc8", u"MD5", u"HMAC_SHA1",
    u"SHA1", u"SHA256", u"SHA512", u"AES128", u"AES192", u"AES256", u"DES", u"3DES", u"IDEA", u"TEA",
    u"BTEA", u"XTEA", u"XXTEA", u"RSA_1024_公钥加密", u"RSA_1024_公钥解密", u"RSA_1024_私钥加密",
    u"RSA_1024_私钥解密", u"Hitag2", u"Hitag2_", u"UTF8转Hex", u"Hex转UTF8", u"GBK转Hex", u"Hex转GBK",
    u"uicode转Hex", u"Hex转uicode", u"繁体转简体", u"简体转繁体", u"SM2秘钥对生成", u"SM2签名",
    u"SM2验证签名", u"SM2_Encrypt", u"SM2_Decrypt", u"SM2_key_agreement", u"SM3"};

// Searches the modules' lists in the order given here, so if two publish the same name, the
// earlier list wins.
ItemFunction findOperation(std::u16string_view name)
{
    const OperationList lists[] = {workbenchOperations(), bytesOperations(),  codecOperations(),
                                   digestOperations(),    cipherOperations(), cipherMoreOperations(), rsaOperations(),
                                   sm2Operations()};
    for (OperationList list : lists)
        for (const ItemOperation& op : list)
            if (op.name == name)
                return op.run;
    return nullptr;
}

std::vector<DispatchEntry> buildTable()
{
    std::vector<DispatchEntry> table;
    table.reserve(kDispatchNames.size());
    for (std::u16string_view name : kDispatchNames)
        table.push_back({name, findOperation(name)});
    return table;
}

}  // namespace

std::span<const DispatchEntry> dispatchTable()
{
    // Initialised once, even with several threads calling, and not changed afterwards, so the
    // returned span stays valid while the program runs.
    static const std::vector<DispatchEntry> table = buildTable();
    return table;
}

// True means only that the name is in the table: it is also returned for an entry without a
// function and after an exception. False is left for unknown names, "SM4" for example.
bool Workbench::runItem(std::u16string_view itemName)
{
    for (const DispatchEntry& entry : dispatchTable()) {
        if (entry.name != itemName)
            continue;
        if (!entry.run)
            return true;
        // Items report failures as text lines; this is only the net under
        // them for what no item can check for (memory or the system's random
        // source running out).
        try {
            // Whatever the item wrote to the fields before throwing stays there; the line from the
            // handler is appended after it.
            entry.run(*this);
        } catch (const std::bad_alloc&) {
            appendResult(u"out of memory, calculation stopped\r\n");
        } catch (...) {
            appendResult(u"calculation failed\r\n");
        }
        return true;
    }
    return false;
}

void Workbench::OnStartCalc()
{
    if (itemSelection() < 0) {
        appendResult(u"Err List index\r\n");
        return;
    }
    // The index is in range, because setItemSelection turns a bad one into -1 and clearItemList
    // resets it along with the entries.
    const std::u16string text = itemEntries()[static_cast<std::size_t>(itemSelection())];
    runItem(text);
}

}  // namespace korvex
