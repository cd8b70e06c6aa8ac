// The SM4 engines behind algo/cipher/sm4.h, chosen at run time by the
// processor's features: AES-NI (4 blocks per 128-bit vector, 8 per 256-bit
// vector with VAES and AVX2) and the portable bitsliced one. Each takes the
// 32 round keys in the order it applies them (encryption forwards,
// decryption backwards) and `blocks` whole blocks; `in` and `out` may be the
// same buffer. Internal to algo/cipher.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvex::sm4detail {

// The non-linear transform tau (the S-box on each byte of a word) on bit
// planes, for the key schedule and the round listing.
std::uint32_t tauPortable(std::uint32_t a);

void cryptPortable(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

#if defined(__x86_64__)
std::uint32_t tauAesni(std::uint32_t a);
void cryptAesni(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void cryptVaes(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
// x = E(x xor in_i) for each block in turn, x written to out_i unless `out`
// is null (`out` may be `in`): CBC encryption and CBC-MAC.
void chainAesni(const std::uint32_t* rk, std::uint8_t* x, const std::uint8_t* in, std::uint8_t* out,
                std::size_t blocks);
#endif

}  // namespace korvex::sm4detail
