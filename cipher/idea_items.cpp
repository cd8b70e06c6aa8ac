#include "cipher/idea_items.h"

#include <cstdint>
#include <vector>

#include <openssl/crypto.h>

#include "cipher/idea.h"
#include "codec/hex_text.h"

namespace korvex {

namespace {
constexpr std::int32_t kIdeaCapacity = 20000;
}

// Both sections are computed from InputA: pasting the encryption section back
// into InputA shows the first plaintext in the decryption section. Every block
// is processed, however long the data (the count is a full 32-bit value).
void calcIdea(Workbench& wb)
{
    std::vector<std::uint8_t> data(kIdeaCapacity), key(kIdeaCapacity), result(kIdeaCapacity);
    std::int32_t n = 0, k = 0;

    hexStringToBytes(wb, wb.field(Field::InputA), data.data(), kIdeaCapacity, n);
    if (n == 0 || n % kIdeaBlockBytes != 0) {
        wb.appendResult("InputA len err\r\n");
        return;
    }
    hexStringToBytes(wb, wb.field(Field::InputB), key.data(), kIdeaCapacity, k);
    if (k != kIdeaKeyBytes) {
        OPENSSL_cleanse(key.data(), key.size());
        wb.appendResult("InputB key len err\r\n");
        return;
    }

    const std::int32_t blocks = n / kIdeaBlockBytes;
    ideaEncrypt(data.data(), result.data(), key.data(), blocks);
    wb.clearResult();
    wb.appendResult(resultSection(u"idea encript result:\r\n", result.data(), n));

    ideaDecrypt(data.data(), result.data(), key.data(), blocks);
    wb.appendResult(resultSection(u"idea decript result:\r\n", result.data(), n));
    OPENSSL_cleanse(key.data(), kIdeaKeyBytes);
}

}  // namespace korvex
