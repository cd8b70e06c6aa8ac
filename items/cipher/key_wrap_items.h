// "AES密钥封装": AES key wrap (RFC 3394) and key wrap with padding (RFC 5649),
// wrapping and unwrapping, the steps of W or W^-1 on request.
#pragma once

#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

Outcome calcAesKeyWrap(Workbench& wb);

// RFC 3394 4.1: 128 bits of key data with a 128-bit KEK.
inline constexpr std::u16string_view kRfc3394Kek128 = u"000102030405060708090a0b0c0d0e0f";
inline constexpr std::u16string_view kRfc3394KeyData128 = u"00112233445566778899aabbccddeeff";
inline constexpr std::u16string_view kRfc3394Wrapped128 = u"1fa68b0a8112b447aef34bd8fb5a7b829d3e862371d2cfe5";
// RFC 5649 6: a 192-bit KEK, 20 and 7 bytes of key data.
inline constexpr std::u16string_view kRfc5649Kek = u"5840df6e29b02af1ab493b705bf16ea1ae8338f4dcc176a8";
inline constexpr std::u16string_view kRfc5649KeyData20 = u"c37b7e6492584340bed12207808941155068f738";
inline constexpr std::u16string_view kRfc5649Wrapped20 =
    u"138bdeaa9b8fa7fc61f97742e72248ee5ae6ae5360d1ae6a5f54f373fa543b6a";
inline constexpr std::u16string_view kRfc5649KeyData7 = u"466f7250617369";
inline constexpr std::u16string_view kRfc5649Wrapped7 = u"afbeb0f07dfbf5419200f2ccb50bb24f";

}  // namespace korvex
