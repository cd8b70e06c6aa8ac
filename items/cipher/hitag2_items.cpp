#include "items/cipher/hitag2_items.h"

#include <cstdint>

#include "platform/secret.h"

#include "algo/cipher/hitag2.h"
#include "workbench/hex_readers.h"

namespace korvex {

namespace {

constexpr std::int32_t kHitag2Capacity = 50;

struct Hitag2Fields {
    std::uint8_t random[kHitag2Capacity];  // InputA: random number / IV, 4 bytes used
    std::uint8_t id[kHitag2Capacity];      // InputB: serial number, 4 bytes used
    std::uint8_t key[kHitag2Capacity];     // InputC: key, 6 bytes used
};
using Hitag2Inputs = platform::Secret<Hitag2Fields>;

// Parses the three fields. An empty field (or one the parser refused) gives
// "return len 0"; a field shorter than the bytes the cipher takes from it is
// refused by name rather than computed with bytes that were never typed.
bool readInputs(Workbench& wb, Hitag2Inputs& in)
{
    std::int32_t nA = 0, nB = 0, nC = 0;
    hexStringToBytes(wb, Field::InputA, in.random, kHitag2Capacity, nA);
    hexStringToBytes(wb, Field::InputB, in.id, kHitag2Capacity, nB);
    hexStringToBytes(wb, Field::InputC, in.key, kHitag2Capacity, nC);
    if (nA == 0 || nB == 0 || nC == 0) {
        wb.appendRefusal("return len 0\r\n");
        return false;
    }
    if (nA < 4) {
        wb.appendRefusal("InputA len err, 4 bytes needed\r\n");
        return false;
    }
    if (nB < 4) {
        wb.appendRefusal("InputB len err, 4 bytes needed\r\n");
        return false;
    }
    if (nC < 6) {
        wb.appendRefusal("InputC len err, 6 bytes needed\r\n");
        return false;
    }
    return true;
}

}  // namespace

Outcome calcHitag2(Workbench& wb)
{
    Hitag2Inputs in;
    if (!readInputs(wb, in))
        return Outcome::Failed;
    platform::Secret<Hitag2Register> r;  // holds the key
    hitag2ByteInit(r, in.id, in.key, in.random);
    std::uint8_t stream[4] = {};
    for (int i = 0; i < 32; ++i)
        stream[i >> 3] = static_cast<std::uint8_t>(stream[i >> 3] + (hitag2ByteStep(r) << (7 - (i & 7))));
    wb.appendResult(hexRun(stream, sizeof stream) + u"\r\n");
    return Outcome::Ok;
}

Outcome calcHitag2Ref(Workbench& wb)
{
    Hitag2Inputs in;
    if (!readInputs(wb, in))
        return Outcome::Failed;
    const std::uint64_t key = hitag2Bits(in.key, {5, 4, 3, 2, 1, 0});
    const auto serial = static_cast<std::uint32_t>(hitag2Bits(in.id, {3, 2, 1, 0}));
    const auto iv = static_cast<std::uint32_t>(hitag2Bits(in.random, {3, 2, 1, 0}));
    std::uint64_t x = hitag2Init(key, serial, iv);
    std::uint8_t stream[16] = {};
    for (int i = 0; i < 128; ++i)
        stream[i >> 3] = static_cast<std::uint8_t>(stream[i >> 3] | hitag2Step(x) << (7 - (i & 7)));
    wb.appendResult(hexRun(stream, sizeof stream) + u"\r\n");
    return Outcome::Ok;
}

}  // namespace korvex
