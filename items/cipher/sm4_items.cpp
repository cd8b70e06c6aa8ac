// The SM4 item. InputA: data (whole 16-byte blocks), InputB: the 16-byte key,
// InputC: the mode as the exact text "1" (ECB), "2" (CBC) or "3" (CTR),
// InputD: the IV (CBC and CTR only), InputE: "1" adds the round listing.
// One run shows the encryption of InputA and the decryption of the same
// InputA, so either a plaintext or a ciphertext can be pasted in.
#include "items/cipher/sm4_items.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "algo/cipher/sm4.h"
#include "items/cipher/block_item_support.h"
#include "platform/secret.h"
#include "text/hex_text.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

static_assert(kSm4BlockBytes == kBlockItemBlockBytes);

constexpr std::u16string_view kHeaders[3][2] = {
    {u"sm4 ecb encrypt:\r\n", u"sm4 ecb decrypt:\r\n"},
    {u"sm4 cbc encrypt:\r\n", u"sm4 cbc decrypt:\r\n"},
    {u"sm4 ctr encrypt:\r\n", u"sm4 ctr decrypt:\r\n"},
};

// Key material leaves with the run (the round keys with their Sm4Key).
struct Sm4Buffers {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kFieldCapacity);
    std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(kFieldCapacity);
    platform::SecretBytes key = platform::SecretBytes(kFieldCapacity);
    std::vector<std::uint8_t> iv = std::vector<std::uint8_t>(kFieldCapacity);
    Sm4Key ks;
    platform::Secret<std::array<std::uint32_t, 36>> x;
};

// The round keys and the 32 rounds of the first block the encryption puts
// through the cipher (the data block in ECB, data XOR IV in CBC, the IV in
// CTR), named as in the worked example of GB/T 32907-2016, Annex A.
std::u16string roundListing(const std::uint32_t* rk, const std::uint32_t* x)
{
    std::u16string text = u"sm4 encrypt rounds, first block:\r\n";
    text += formatAscii("X0 = %08x X1 = %08x X2 = %08x X3 = %08x\r\n", static_cast<unsigned>(x[0]),
                        static_cast<unsigned>(x[1]), static_cast<unsigned>(x[2]), static_cast<unsigned>(x[3]));
    for (int i = 0; i < kSm4Rounds; ++i)
        text += formatAscii("rk%d = %08x X%d = %08x\r\n", i, static_cast<unsigned>(rk[i]), i + 4,
                            static_cast<unsigned>(x[i + 4]));
    return text;
}

Outcome runSm4(Workbench& wb)
{
    Sm4Buffers buf;
    std::int32_t n = 0;
    if (!readBlockData(wb, buf.data.data(), buf.copy.data(), kFieldCapacity, n))
        return Outcome::Failed;

    std::int32_t k = 0;
    hexStringToBytes(wb, Field::InputB, buf.key.data(), kFieldCapacity, k);
    if (k != kSm4KeyBytes) {
        return refuse(wb, u"sm4_calc key len err\r\n");
    }

    const std::optional<int> blockMode = readBlockMode(wb);
    if (!blockMode) {
        return refuse(wb, u"sm4 type err\r\n");
    }
    const int mode = *blockMode;

    // ECB has no IV; InputD is not read then.
    if (mode != 0) {
        std::int32_t v = 0;
        hexStringToBytes(wb, Field::InputD, buf.iv.data(), kFieldCapacity, v);
        if (v != kSm4BlockBytes) {
            return refuse(wb, u"return IV len err\r\n");
        }
    }
    const bool listRounds = wb.field(Field::InputE) == u"1";

    std::uint8_t* data = buf.data.data();
    std::uint8_t* copy = buf.copy.data();
    const std::uint8_t* iv = buf.iv.data();
    sm4SetKey(buf.ks, buf.key.data());

    if (listRounds) {
        platform::SecretArray<kSm4BlockBytes> first;
        std::memcpy(first.data(), mode == 2 ? iv : data, kSm4BlockBytes);
        if (mode == 1)
            for (int i = 0; i < kSm4BlockBytes; ++i)
                first[i] ^= iv[i];
        sm4EncryptBlockTrace(buf.ks, first.data(), buf.x.data());
    }

    const auto length = static_cast<std::size_t>(n);
    const BlockCipher forward = blockCipherOf(buf.ks), inverse = inverseBlockCipherOf(buf.ks);
    runBlockMode(mode, true, forward, inverse, iv, data, length);
    wb.clearResult();
    wb.appendResult(resultSection(kHeaders[mode][0], data, length));
    runBlockMode(mode, false, forward, inverse, iv, copy, length);
    wb.appendResult(resultSection(kHeaders[mode][1], copy, length));

    if (listRounds)
        wb.appendResult(roundListing(buf.ks.rk, buf.x.data()));
    return Outcome::Ok;
}

}  // namespace

Outcome calcSm4(Workbench& wb)
{
    return runSm4(wb);
}

}  // namespace korvex
