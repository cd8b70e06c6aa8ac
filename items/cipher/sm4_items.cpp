// The SM4 item. InputA: data (whole 16-byte blocks), InputB: the 16-byte key,
// InputC: the mode, "1" (ECB), "2" (CBC) or "3" (CTR), InputD: the IV (CBC
// and CTR only), InputE: "1" adds the round listing (fields as declared in
// workbench/fields.h, read through the field readers).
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
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

static_assert(kSm4BlockBytes == kBlockItemBlockBytes);

constexpr std::u16string_view kHeaders[3][2] = {
    {u"sm4 ecb encrypt:\r\n", u"sm4 ecb decrypt:\r\n"},
    {u"sm4 cbc encrypt:\r\n", u"sm4 cbc decrypt:\r\n"},
    {u"sm4 ctr encrypt:\r\n", u"sm4 ctr decrypt:\r\n"},
};

// The request of a run; key material leaves with it (the round keys with
// their Sm4Key).
struct Sm4Request {
    std::vector<std::uint8_t> data, copy, iv;
    platform::SecretBytes key;
    int mode = 0;  // 0 ECB, 1 CBC, 2 CTR, as the choices of InputC
    bool listRounds = false;
    Sm4Key ks;
    platform::Secret<std::array<std::uint32_t, 36>> x;
};

// Reads every field into `q`; false after the refusal line. ECB has no IV:
// InputD is not read then.
bool readRequest(FieldReader& r, Sm4Request& q)
{
    std::optional<std::size_t> mode, trace;
    if (!r.hex(Field::InputA, fields::kBlockData16, q.data) || !r.secretHex(Field::InputB, fields::kKey16, q.key) ||
        !(mode = r.choice(Field::InputC, fields::kBlockMode)))
        return false;
    q.mode = static_cast<int>(*mode);
    if (q.mode != 0) {
        if (!r.hex(Field::InputD, fields::kIv16, q.iv))
            return false;
        if (q.iv.empty()) {
            r.refuse(Field::InputD, fields::kIv16, u"16 bytes for CBC and CTR", u"nothing");
            return false;
        }
    }
    if (!(trace = r.choice(Field::InputE, fields::kTraceSwitch)))
        return false;
    q.listRounds = *trace == 1;
    q.copy = q.data;
    return true;
}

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
    FieldReader r(wb);
    Sm4Request q;
    if (!readRequest(r, q))
        return r.refusal();
    const int mode = q.mode;
    const bool listRounds = q.listRounds;
    std::uint8_t* data = q.data.data();
    std::uint8_t* copy = q.copy.data();
    const std::uint8_t* iv = q.iv.data();
    sm4SetKey(q.ks, q.key.data());

    if (listRounds) {
        platform::SecretArray<kSm4BlockBytes> first;
        std::memcpy(first.data(), mode == 2 ? iv : data, kSm4BlockBytes);
        if (mode == 1)
            for (int i = 0; i < kSm4BlockBytes; ++i)
                first[i] ^= iv[i];
        sm4EncryptBlockTrace(q.ks, first.data(), q.x.data());
    }

    const std::size_t length = q.data.size();
    const BlockCipher forward = blockCipherOf(q.ks), inverse = inverseBlockCipherOf(q.ks);
    runBlockMode(mode, true, forward, inverse, iv, data, length);
    wb.clearResult();
    wb.appendResult(resultSection(kHeaders[mode][0], data, length));
    runBlockMode(mode, false, forward, inverse, iv, copy, length);
    wb.appendResult(resultSection(kHeaders[mode][1], copy, length));

    if (listRounds)
        wb.appendResult(roundListing(q.ks.rk, q.x.data()));
    return Outcome::Ok;
}

}  // namespace

Outcome calcSm4(Workbench& wb)
{
    return runSm4(wb);
}

}  // namespace korvex
