// How the SM2 items read their fields: each into its own zero-filled buffer
// of 20000 bytes, wiped when the item ends (keys and random numbers pass
// through them).
#pragma once

#include <cstdint>
#include <vector>

#include <openssl/crypto.h>

#include "codec/hex_readers.h"
#include "workbench/workbench.h"

namespace korvex {

inline constexpr std::int32_t kSm2FieldCapacity = 20000;

struct Sm2FieldBuffer {
    Sm2FieldBuffer() : bytes(kSm2FieldCapacity, 0) {}
    ~Sm2FieldBuffer() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    Sm2FieldBuffer(const Sm2FieldBuffer&) = delete;
    Sm2FieldBuffer& operator=(const Sm2FieldBuffer&) = delete;

    // hexStringToBytes of the field's text; its messages go to Result.
    std::int32_t parse(Workbench& wb, Field field)
    {
        hexStringToBytes(wb, wb.field(field), bytes.data(), kSm2FieldCapacity, length);
        return length;
    }
    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }

    std::vector<std::uint8_t> bytes;
    std::int32_t length = 0;
};

}  // namespace korvex
