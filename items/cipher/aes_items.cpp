// The AES items. InputA: data (whole 16-byte blocks), InputB: key, InputC: the
// mode as the exact text "1" (ECB), "2" (CBC) or "3" (CTR), InputD: the IV.
// One run shows the encryption of InputA and the decryption of the same InputA,
// so either a plaintext or a ciphertext can be pasted in.
#include "items/cipher/aes_items.h"

#include <optional>
#include <string_view>
#include <vector>

#include "algo/cipher/aes.h"
#include "items/cipher/block_item_support.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

static_assert(kAesBlockBytes == kBlockItemBlockBytes);

struct AesItem {
    std::int32_t keyBytes;
    // "AES192" and "AES256" insist on a 16-byte IV before looking at the mode,
    // in every mode; "AES128" only once the mode needs one (CBC, CTR).
    bool ivCheckedForEveryMode;
    std::u16string_view headers[3][2];  // [mode][encrypt, decrypt]
};

constexpr AesItem kAes128 = {16,
                             false,
                             {{u"aes 128 ecb encript:\r\n", u"aes 128 ecb decript:\r\n"},
                              {u"aes 128 cbc encript:\r\n", u"aes 128 cbc decript:\r\n"},
                              {u"aes 128 ctr encript:\r\n", u"aes 128 ctr decript:\r\n"}}};
constexpr AesItem kAes192 = {24,
                             true,
                             {{u"aes 192 ecb encript:\r\n", u"aes 192 ecb decript:\r\n"},
                              {u"aes 192 cbc encript:\r\n", u"aes 192 cbc decript:\r\n"},
                              {u"aes 192 ctr encript:\r\n", u"aes 192 ctr decript:\r\n"}}};
constexpr AesItem kAes256 = {32,
                             true,
                             {{u"aes 256 ecb encript:\r\n", u"aes 256 ecb decript:\r\n"},
                              {u"aes 256 cbc encript:\r\n", u"aes 256 cbc decript:\r\n"},
                              {u"aes 256 ctr encript:\r\n", u"aes 256 ctr decript:\r\n"}}};

// Key material leaves with the run.
struct AesBuffers {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kFieldCapacity);
    std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(kFieldCapacity);
    platform::SecretBytes keyBytes = platform::SecretBytes(kFieldCapacity);
    std::vector<std::uint8_t> iv = std::vector<std::uint8_t>(kFieldCapacity);
    AesKey key;
};

Outcome runAes(Workbench& wb, const AesItem& item)
{
    AesBuffers buf;
    std::int32_t n = 0;
    if (!readBlockData(wb, buf.data.data(), buf.copy.data(), kFieldCapacity, n))
        return Outcome::Failed;

    std::int32_t k = 0;
    hexStringToBytes(wb, Field::InputB, buf.keyBytes.data(), kFieldCapacity, k);
    if (k != item.keyBytes) {
        return refuse(wb, u"aes_calc key len err \r\n");
    }

    std::int32_t v = 0;
    hexStringToBytes(wb, Field::InputD, buf.iv.data(), kFieldCapacity, v);
    if (item.ivCheckedForEveryMode && v != kAesBlockBytes) {
        return refuse(wb, u"return IV len err\r\n");
    }

    const std::optional<int> blockMode = readBlockMode(wb);
    if (!blockMode) {
        return refuse(wb, u"aes type err\r\n");
    }
    const int mode = *blockMode;
    if (mode != 0 && !item.ivCheckedForEveryMode && v != kAesBlockBytes) {
        return refuse(wb, u"return IV len err\r\n");
    }

    (void)aesSetKey(buf.key, buf.keyBytes.data(), static_cast<std::size_t>(k));  // k is the item's key length
    const BlockCipher forward = blockCipherOf(buf.key), inverse = inverseBlockCipherOf(buf.key);
    const auto length = static_cast<std::size_t>(n);
    runBlockMode(mode, true, forward, inverse, buf.iv.data(), buf.data.data(), length);
    wb.clearResult();
    wb.appendResult(resultSection(item.headers[mode][0], buf.data.data(), length));
    runBlockMode(mode, false, forward, inverse, buf.iv.data(), buf.copy.data(), length);
    wb.appendResult(resultSection(item.headers[mode][1], buf.copy.data(), length));
    return Outcome::Ok;
}

}  // namespace

Outcome calcAes128(Workbench& wb)
{
    return runAes(wb, kAes128);
}
Outcome calcAes192(Workbench& wb)
{
    return runAes(wb, kAes192);
}
Outcome calcAes256(Workbench& wb)
{
    return runAes(wb, kAes256);
}

}  // namespace korvex
