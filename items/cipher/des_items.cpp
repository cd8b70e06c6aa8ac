// The DES items. Padding is the user's business: InputA must already be whole
// blocks (8 bytes for "DES"; 16 for "3DES", whose cipher block is still 8).
// Both the encryption and the decryption are of InputA itself, so either a
// plaintext or a ciphertext can be pasted in. The MAC is the CBC-MAC of
// ISO/IEC 9797-1 algorithm 1 for "DES" and the retail MAC (algorithm 3,
// ANSI X9.19) for "3DES".
#include "items/cipher/des_items.h"

#include <vector>

#include "algo/cipher/des.h"
#include "platform/secret.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

struct DesItem {
    std::int32_t dataUnit;
    std::int32_t keyBytes;
    void (*encrypt)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*);
    void (*decrypt)(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*);
    void (*mac)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*);
};

constexpr DesItem kDes = {8, kDesKeyBytes, desEncrypt, desDecrypt, desCbcMac};
constexpr DesItem kDes3 = {16, kDes3KeyBytes, des3Encrypt, des3Decrypt, desRetailMac};

struct DesBuffers {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kFieldCapacity);
    platform::SecretBytes key = platform::SecretBytes(kFieldCapacity);
    // Zero at the start of every run: an empty InputC means eight zero bytes.
    std::vector<std::uint8_t> macInit = std::vector<std::uint8_t>(kFieldCapacity, 0);
    std::vector<std::uint8_t> result = std::vector<std::uint8_t>(kFieldCapacity);
    std::uint8_t mac[8] = {};
};

Outcome runDes(Workbench& wb, const DesItem& item)
{
    DesBuffers buf;
    std::int32_t n = 0;
    hexStringToBytes(wb, Field::InputA, buf.data.data(), kFieldCapacity, n);
    if (n == 0 || n % item.dataUnit != 0) {
        return refuse(wb, u"InputA len err\r\n");
    }
    std::int32_t k = 0;
    hexStringToBytes(wb, Field::InputB, buf.key.data(), kFieldCapacity, k);
    if (k != item.keyBytes) {
        return refuse(wb, u"InputB key len err\r\n");
    }
    std::int32_t c = 0;
    hexStringToBytes(wb, Field::InputC, buf.macInit.data(), kFieldCapacity, c);
    if (c % 8 != 0) {
        return refuse(wb, u"InputC len err\r\n");
    }

    const auto length = static_cast<std::size_t>(n);
    item.encrypt(buf.key.data(), buf.data.data(), length, buf.result.data());
    wb.clearResult();
    wb.appendResult(resultSection(u"des encript result:\r\n", buf.result.data(), length));

    item.decrypt(buf.key.data(), buf.data.data(), length, buf.result.data());
    wb.appendResult(resultSection(u"des decript result:\r\n", buf.result.data(), length));

    // Only the first 8 bytes of a longer initial value take part.
    item.mac(buf.key.data(), buf.macInit.data(), buf.data.data(), length, buf.mac);
    wb.appendResult(resultSection(u"des mac result:\r\n", buf.mac, sizeof buf.mac));
    return Outcome::Ok;
}

}  // namespace

Outcome calcDes(Workbench& wb)
{
    return runDes(wb, kDes);
}
Outcome calc3Des(Workbench& wb)
{
    return runDes(wb, kDes3);
}

}  // namespace korvex
