// How the SM2 items read their fields: each into its own zero-filled buffer
// of 20000 bytes, wiped when the item ends (keys and random numbers pass
// through them), and the one set of readers with their length rules.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/secret.h"
#include "text/field_capacity.h"
#include "workbench/hex_readers.h"
#include "workbench/workbench.h"

namespace korvex {

inline constexpr std::int32_t kSm2FieldCapacity = kFieldCapacity;

struct Sm2FieldBuffer {
    Sm2FieldBuffer() : bytes(kSm2FieldCapacity) {}
    Sm2FieldBuffer(const Sm2FieldBuffer&) = delete;
    Sm2FieldBuffer& operator=(const Sm2FieldBuffer&) = delete;

    // hexStringToBytes of the field's text; its messages go to Result.
    std::int32_t parse(Workbench& wb, Field field)
    {
        hexStringToBytes(wb, field, bytes.data(), kSm2FieldCapacity, length);
        return length;
    }
    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }

    platform::SecretBytes bytes;  // wiped when the item ends
    std::int32_t length = 0;
};

// A field of exactly `size` bytes (32: keys, coordinates, r and s); false
// after the message otherwise.
bool sm2ReadFixed(Workbench& wb, Field field, Sm2FieldBuffer& buffer, std::int32_t size, const char* message);

// A non-empty field with an even byte count; on success the length line
// "<lengthName> = <n>\r\n" (when a name is given) is appended.
bool sm2ReadEven(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message,
                 const char* lengthName = nullptr);

// A user ID: non-empty, even unless `evenOnly` is false, and at most
// kSm2MaxUserIdLength bytes (ENTL counts its bits in 16 bits; the refusal is
// "<idName> len <n> too long, max <max>\r\n"); on success the length line
// "<lengthName> = <n>\r\n" (when a name is given) is appended.
bool sm2ReadUserId(Workbench& wb, Field field, Sm2FieldBuffer& buffer, const char* message,
                   const char* lengthName = "UserIDLen", bool evenOnly = true, const char* idName = "bUserID");

}  // namespace korvex
