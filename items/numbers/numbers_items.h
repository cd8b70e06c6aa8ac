// The number items of "数值与字节":
//
// value-inspect: InputA bytes (hex), InputB the offset to read from (empty:
// 0), InputE "1" lists the IEEE 754 steps of each float reading. Every
// reading of up to 8 bytes at the offset: integers in each byte order,
// floats with their class, times, packed BCD, the bits, LEB128.
// value-encode: InputA a number, InputB its type, InputC the byte order,
// InputD "1" saturates what is out of range, InputE "1" lists the IEEE 754
// steps, InputF the fixed-point rounding.
// byte-swap: InputA bytes, InputB how to swap.
// bit-fields: InputA a register value, InputB the fields, InputC the width.
// base-n: InputA hex bytes or text, InputB the encoding, InputC 1 encodes,
// 2 decodes.
#pragma once

#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

// The examples: pi as an IEEE double, big-endian; 3.3 as f32; a register
// of three fields.
inline constexpr std::u16string_view kInspectExample = u"400921FB54442D18";
inline constexpr std::u16string_view kEncodeExample = u"3.3";
inline constexpr std::u16string_view kSwapExample = u"0102030405060708";
inline constexpr std::u16string_view kBitFieldsValue = u"0xB5";
inline constexpr std::u16string_view kBitFieldsList = u"EN:0 MODE:2-1 PRESC:7-4";
// ZeroMQ RFC 32 (Z85)'s example: these 8 bytes are "HelloWorld".
inline constexpr std::u16string_view kBaseExample = u"864FD26FB559F75B";

Outcome calcValueInspect(Workbench& wb);
Outcome calcValueEncode(Workbench& wb);
Outcome calcByteSwap(Workbench& wb);
Outcome calcBitFields(Workbench& wb);
Outcome calcBaseN(Workbench& wb);

}  // namespace korvex
