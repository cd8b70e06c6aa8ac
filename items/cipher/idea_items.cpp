#include "items/cipher/idea_items.h"

#include <cstdint>
#include <vector>

#include "platform/secret.h"

#include "algo/cipher/idea.h"
#include "workbench/hex_readers.h"

namespace korvex {

// Both sections are computed from InputA: pasting the encryption section back
// into InputA shows the first plaintext in the decryption section. Every block
// is processed, however long the data (the count is a full 32-bit value).
Outcome calcIdea(Workbench& wb)
{
    std::vector<std::uint8_t> data(kFieldCapacity), result(kFieldCapacity);
    platform::SecretBytes key(kFieldCapacity);
    std::int32_t n = 0, k = 0;

    hexStringToBytes(wb, Field::InputA, data.data(), kFieldCapacity, n);
    if (n == 0 || n % kIdeaBlockBytes != 0) {
        return refuse(wb, "InputA len err\r\n");
    }
    hexStringToBytes(wb, Field::InputB, key.data(), kFieldCapacity, k);
    if (k != kIdeaKeyBytes) {
        return refuse(wb, "InputB key len err\r\n");
    }

    const std::int32_t blocks = n / kIdeaBlockBytes;
    ideaEncrypt(data.data(), result.data(), key.data(), blocks);
    wb.clearResult();
    wb.appendResult(resultSection(u"idea encript result:\r\n", result.data(), n));

    ideaDecrypt(data.data(), result.data(), key.data(), blocks);
    wb.appendResult(resultSection(u"idea decript result:\r\n", result.data(), n));
    return Outcome::Ok;
}

}  // namespace korvex
