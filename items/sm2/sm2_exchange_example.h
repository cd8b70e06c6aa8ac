// The worked example of "SM2_key_agreement" on the recommended curve: a key
// pair and an ephemeral random number for each side, made once with this
// program's own key generation ("SM2秘钥对生成", whose InputF gave the two
// random numbers) and kept here as data. Choosing the item fills in the
// initiator's finishing run; the guidance lines give B's values for the
// other side. The two random numbers go only with these keys
// (sm2/published_randoms.h).
#pragma once

#include <string_view>

namespace korvex {

inline constexpr std::u16string_view kSm2ExampleIdA = u"31323334353637380102030405060708";
inline constexpr std::u16string_view kSm2ExampleIdB = u"41424344454647480102030405060708";

inline constexpr std::u16string_view kSm2ExampleDA =
    u"8416b458b9b9459ff938f2fe342a50efd8020ab6bb23bc2178ae75d93831d093";
inline constexpr std::u16string_view kSm2ExamplePA =
    u"0f67cf1c4775ad5dc1c5db1e4fd94f522a602015d5664321b4a56b3c5572476f"
    u"dd6f4353a97b654bcacf45dbceaf0ec2494b34b8d0bc408e3665fa7cfb74e867";
inline constexpr std::u16string_view kSm2ExampleRandomA =
    u"923cc9fecb952ddb7cbfb10971f151a51b22caec77737fc8f2d13a4821d0f98b";

inline constexpr std::u16string_view kSm2ExampleDB =
    u"d4c848abf58580f6594bbd21438a0eef7adce623f3d393db166d4b4cb9cf60d8";
inline constexpr std::u16string_view kSm2ExamplePB =
    u"a75352f1ed83511cf550f97b633513bfd04b5929cc64d1e9be1c0003494917d4"
    u"c0fe2a1d6c85f8a52bda1989f17ce8a7d1118efd2d46d57e54054b6c299979f6";
inline constexpr std::u16string_view kSm2ExampleRandomB =
    u"7d2362fd1099263a835cbd708f8c5ed9754f3161a03081eaa039d08f94a3ec3c";
// RB = rB * G, what B sends.
inline constexpr std::u16string_view kSm2ExampleRB =
    u"fec61ed722b7547a360e70237173b2c859311b57bdd7d8f48551f9ca1de39854"
    u"e0eddc699c44d23133607c7ba3f1f34551c6660af7c4de613d6fe5e01af94fa2";
// RB || SB, what B's run gives A for A's finishing run.
inline constexpr std::u16string_view kSm2ExampleRBSB =
    u"fec61ed722b7547a360e70237173b2c859311b57bdd7d8f48551f9ca1de39854"
    u"e0eddc699c44d23133607c7ba3f1f34551c6660af7c4de613d6fe5e01af94fa2"
    u"93eed8408fba5476b133a03560455afd9856773cb5e4287931217b65a3f4ed72";

}  // namespace korvex
