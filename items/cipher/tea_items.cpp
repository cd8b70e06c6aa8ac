#include "items/cipher/tea_items.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/secret.h"

#include "algo/cipher/tea.h"
#include "workbench/hex_readers.h"

namespace korvex {

namespace {

using EcbFunction = void (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, const std::uint8_t*);
using InPlaceFunction = void (*)(std::uint8_t*, std::int32_t, const std::uint8_t*);

struct TeaItem {
    std::u16string_view encryptHeader;
    std::u16string_view decryptHeader;
    EcbFunction encrypt;  // per 8-byte block; null for the whole-buffer form
    EcbFunction decrypt;
    InPlaceFunction encryptInPlace;  // whole buffer as one block
    InPlaceFunction decryptInPlace;
};

// Both sections are computed from InputA, so a ciphertext pasted back into
// InputA shows its plaintext in the second section. Every item accepts a
// multiple of 4 bytes; the 8-byte-block items complete a trailing half block
// with zero bytes and show only the n bytes that were typed.
Outcome runTeaItem(Workbench& wb, const TeaItem& item)
{
    std::vector<std::uint8_t> data(kFieldCapacity), result(kFieldCapacity);
    platform::SecretBytes key(kFieldCapacity);
    std::int32_t n = 0, k = 0;

    hexStringToBytes(wb, Field::InputA, data.data(), kFieldCapacity, n);
    if (n == 0 || n % 4 != 0) {
        return refuse(wb, "InputA len err\r\n");
    }
    hexStringToBytes(wb, Field::InputB, key.data(), kFieldCapacity, k);
    if (k != kTeaKeyBytes) {
        return refuse(wb, "InputB key len err\r\n");
    }

    if (item.encrypt) {
        item.encrypt(data.data(), n, result.data(), key.data());
    } else {  // in place, on a copy: InputA's bytes stay for the decryption
        std::copy_n(data.begin(), n, result.begin());
        item.encryptInPlace(result.data(), n, key.data());
    }
    wb.clearResult();
    wb.appendResult(resultSection(item.encryptHeader, result.data(), n));

    if (item.decrypt) {
        item.decrypt(data.data(), n, result.data(), key.data());
    } else {
        std::copy_n(data.begin(), n, result.begin());
        item.decryptInPlace(result.data(), n, key.data());
    }
    wb.appendResult(resultSection(item.decryptHeader, result.data(), n));
    return Outcome::Ok;
}

}  // namespace

Outcome calcTea(Workbench& wb)
{
    static const TeaItem item{
        u"tea encript result:\r\n", u"tea decript result:\r\n", teaEncrypt, teaDecrypt, nullptr, nullptr};
    return runTeaItem(wb, item);
}

Outcome calcBtea(Workbench& wb)
{
    static const TeaItem item{
        u"btea encript result:\r\n", u"btea decript result:\r\n", nullptr, nullptr, bteaEncrypt, bteaDecrypt};
    return runTeaItem(wb, item);
}

Outcome calcXtea(Workbench& wb)
{
    static const TeaItem item{
        u"xtea encript result:\r\n", u"xtea decript result:\r\n", xteaEncrypt, xteaDecrypt, nullptr, nullptr};
    return runTeaItem(wb, item);
}

Outcome calcXxtea(Workbench& wb)
{
    static const TeaItem item{
        u"xxtea encript result:\r\n", u"xxtea decript result:\r\n", xxteaEncrypt, xxteaDecrypt, nullptr, nullptr};
    return runTeaItem(wb, item);
}

}  // namespace korvex
