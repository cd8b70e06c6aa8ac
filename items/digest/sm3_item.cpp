// The item "SM3": the digest of the bytes in InputA, alone in Result.
#include <array>
#include <cstdint>

#include "algo/digest/sm3.h"
#include "items/digest/digest_items.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {}

Outcome calcSm3(Workbench& wb)
{
    std::array<std::uint8_t, kFieldCapacity> message{};
    std::int32_t n = 0;
    hexStringToBytes(wb, Field::InputA, message.data(), kFieldCapacity, n);
    // Whole byte pairs only: an odd byte count is refused like an empty one.
    if (n == 0 || n % 2 != 0) {
        return refuse(wb, "bMsg len err\r\n");
    }
    wb.appendResult(formatAscii("MsgLen = %d\r\n", n));

    std::uint8_t digest[kSm3DigestSize];
    sm3Digest(message.data(), n, digest);

    // Only the digest stays: the guidance and the MsgLen line go.
    wb.clearResult();
    std::u16string line = hexRun(digest, sizeof digest, "%02x ");
    line += u"\r\n";
    wb.appendResult(line);
    return Outcome::Ok;
}

}  // namespace korvex
