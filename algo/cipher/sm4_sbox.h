// SM4's S-box (GB/T 32907-2016, 6.2) through AES's (FIPS 197): both are
// inversion in GF(2^8) between affine maps, so with a field isomorphism phi
// from SM4's field (x^8 + x^7 + x^6 + x^5 + x^4 + x^2 + 1) to AES's
// (x^8 + x^4 + x^3 + x + 1)
//     S_sm4(x) = Mout * S_aes(Min * x + cin) + cout,
// Min = phi * A, cin = phi(0xd3), Mout = A * phi^-1 * Aff^-1,
// cout = Mout * 0x63 + 0xd3, where A(x) = (circulant of 0xa7) * x + 0xd3 is
// SM4's affine map and Aff FIPS 197's. scripts/sm4_sbox_derivation.py finds
// phi, computes the matrices and checks the identity on all 256 inputs; the
// constants below are its output. Internal to algo/cipher.
#pragma once

#include <cstdint>

namespace korvex::sm4detail {

// The affine maps split by nibble for 16-entry byte shuffles:
// M x + c = Lo[x & 15] ^ Hi[x >> 4]. The tables are public constants; only
// the shuffle's index is secret, and a register shuffle is constant time.
// clang-format off
alignas(16) inline constexpr std::uint8_t kInLo[16] = {0x3e, 0xb2, 0x0e, 0x82, 0xbb, 0x37, 0x8b, 0x07, 0xa1, 0x2d, 0x91, 0x1d, 0x24, 0xa8, 0x14, 0x98};
alignas(16) inline constexpr std::uint8_t kInHi[16] = {0x00, 0xdc, 0x2e, 0xf2, 0xc5, 0x19, 0xeb, 0x37, 0x08, 0xd4, 0x26, 0xfa, 0xcd, 0x11, 0xe3, 0x3f};
alignas(16) inline constexpr std::uint8_t kOutLo[16] = {0x6c, 0xd4, 0xa6, 0x1e, 0x52, 0xea, 0x98, 0x20, 0x0b, 0xb3, 0xc1, 0x79, 0x35, 0x8d, 0xff, 0x47};
alignas(16) inline constexpr std::uint8_t kOutHi[16] = {0x00, 0xe0, 0x50, 0xb0, 0x9d, 0x7d, 0xcd, 0x2d, 0xc0, 0x20, 0x90, 0x70, 0x5d, 0xbd, 0x0d, 0xed};
// clang-format on

// The S-box on bit planes: x[j] holds bit j (0 = least significant) of as
// many bytes as W has bits. Min (rows 4c 28 7d b9 1a 22 50 5d, cin 3e) and
// Mout (rows 48 0e 4c 47 65 1d ba d3, cout 6c) as XORs, around the
// depth-16 circuit for the AES S-box of J. Boyar and R. Peralta ("A small
// depth-16 circuit for the AES S-box", SEC 2012: 34 AND, 90 XOR, 4 XNOR).
// No table, no branch: the same gates whatever the bytes.
template <typename W>
constexpr void sboxPlanes(W* x)
{
    const W u0 = x[2] ^ x[3] ^ x[6];
    const W u1 = ~(x[3] ^ x[5]);
    const W u2 = ~(x[0] ^ x[2] ^ x[3] ^ x[4] ^ x[5] ^ x[6]);
    const W u3 = ~(x[0] ^ x[3] ^ x[4] ^ x[5] ^ x[7]);
    const W u4 = ~(x[1] ^ x[3] ^ x[4]);
    const W u5 = ~(x[1] ^ x[5]);
    const W u6 = x[4] ^ x[6];
    const W u7 = x[0] ^ x[2] ^ x[3] ^ x[4] ^ x[6];
    // The circuit numbers its inputs and outputs from the most significant bit.
    const W U0 = u7, U1 = u6, U2 = u5, U3 = u4, U4 = u3, U5 = u2, U6 = u1, U7 = u0;
    const W T1 = U0 ^ U3;
    const W T2 = U0 ^ U5;
    const W T3 = U0 ^ U6;
    const W T4 = U3 ^ U5;
    const W T5 = U4 ^ U6;
    const W T6 = T1 ^ T5;
    const W T7 = U1 ^ U2;
    const W T8 = U7 ^ T6;
    const W T9 = U7 ^ T7;
    const W T10 = T6 ^ T7;
    const W T11 = U1 ^ U5;
    const W T12 = U2 ^ U5;
    const W T13 = T3 ^ T4;
    const W T14 = T6 ^ T11;
    const W T15 = T5 ^ T11;
    const W T16 = T5 ^ T12;
    const W T17 = T9 ^ T16;
    const W T18 = U3 ^ U7;
    const W T19 = T7 ^ T18;
    const W T20 = T1 ^ T19;
    const W T21 = U6 ^ U7;
    const W T22 = T7 ^ T21;
    const W T23 = T2 ^ T22;
    const W T24 = T2 ^ T10;
    const W T25 = T20 ^ T17;
    const W T26 = T3 ^ T16;
    const W T27 = T1 ^ T12;
    const W M1 = T13 & T6;
    const W M2 = T23 & T8;
    const W M3 = T14 ^ M1;
    const W M4 = T19 & U7;
    const W M5 = M4 ^ M1;
    const W M6 = T3 & T16;
    const W M7 = T22 & T9;
    const W M8 = T26 ^ M6;
    const W M9 = T20 & T17;
    const W M10 = M9 ^ M6;
    const W M11 = T1 & T15;
    const W M12 = T4 & T27;
    const W M13 = M12 ^ M11;
    const W M14 = T2 & T10;
    const W M15 = M14 ^ M11;
    const W M16 = M3 ^ M2;
    const W M17 = M5 ^ T24;
    const W M18 = M8 ^ M7;
    const W M19 = M10 ^ M15;
    const W M20 = M16 ^ M13;
    const W M21 = M17 ^ M15;
    const W M22 = M18 ^ M13;
    const W M23 = M19 ^ T25;
    const W M24 = M22 ^ M23;
    const W M25 = M22 & M20;
    const W M26 = M21 ^ M25;
    const W M27 = M20 ^ M21;
    const W M28 = M23 ^ M25;
    const W M29 = M28 & M27;
    const W M30 = M26 & M24;
    const W M31 = M20 & M23;
    const W M32 = M27 & M31;
    const W M33 = M27 ^ M25;
    const W M34 = M21 & M22;
    const W M35 = M24 & M34;
    const W M36 = M24 ^ M25;
    const W M37 = M21 ^ M29;
    const W M38 = M32 ^ M33;
    const W M39 = M23 ^ M30;
    const W M40 = M35 ^ M36;
    const W M41 = M38 ^ M40;
    const W M42 = M37 ^ M39;
    const W M43 = M37 ^ M38;
    const W M44 = M39 ^ M40;
    const W M45 = M42 ^ M41;
    const W M46 = M44 & T6;
    const W M47 = M40 & T8;
    const W M48 = M39 & U7;
    const W M49 = M43 & T16;
    const W M50 = M38 & T9;
    const W M51 = M37 & T17;
    const W M52 = M42 & T15;
    const W M53 = M45 & T27;
    const W M54 = M41 & T10;
    const W M55 = M44 & T13;
    const W M56 = M40 & T23;
    const W M57 = M39 & T19;
    const W M58 = M43 & T3;
    const W M59 = M38 & T22;
    const W M60 = M37 & T20;
    const W M61 = M42 & T1;
    const W M62 = M45 & T4;
    const W M63 = M41 & T2;
    const W L0 = M61 ^ M62;
    const W L1 = M50 ^ M56;
    const W L2 = M46 ^ M48;
    const W L3 = M47 ^ M55;
    const W L4 = M54 ^ M58;
    const W L5 = M49 ^ M61;
    const W L6 = M62 ^ L5;
    const W L7 = M46 ^ L3;
    const W L8 = M51 ^ M59;
    const W L9 = M52 ^ M53;
    const W L10 = M53 ^ L4;
    const W L11 = M60 ^ L2;
    const W L12 = M48 ^ M51;
    const W L13 = M50 ^ L0;
    const W L14 = M52 ^ M61;
    const W L15 = M55 ^ L1;
    const W L16 = M56 ^ L0;
    const W L17 = M57 ^ L1;
    const W L18 = M58 ^ L8;
    const W L19 = M63 ^ L4;
    const W L20 = L0 ^ L1;
    const W L21 = L1 ^ L7;
    const W L22 = L3 ^ L12;
    const W L23 = L18 ^ L2;
    const W L24 = L15 ^ L9;
    const W L25 = L6 ^ L10;
    const W L26 = L7 ^ L9;
    const W L27 = L8 ^ L10;
    const W L28 = L11 ^ L14;
    const W L29 = L11 ^ L17;
    const W S0 = L6 ^ L24;
    const W S1 = ~(L16 ^ L26);
    const W S2 = ~(L19 ^ L28);
    const W S3 = L6 ^ L21;
    const W S4 = L20 ^ L22;
    const W S5 = L25 ^ L29;
    const W S6 = ~(L13 ^ L27);
    const W S7 = ~(L6 ^ L23);
    const W s[8] = {S7, S6, S5, S4, S3, S2, S1, S0};
    x[0] = s[3] ^ s[6];
    x[1] = s[1] ^ s[2] ^ s[3];
    x[2] = ~(s[2] ^ s[3] ^ s[6]);
    x[3] = ~(s[0] ^ s[1] ^ s[2] ^ s[6]);
    x[4] = s[0] ^ s[2] ^ s[5] ^ s[6];
    x[5] = ~(s[0] ^ s[2] ^ s[3] ^ s[4]);
    x[6] = ~(s[1] ^ s[3] ^ s[4] ^ s[5] ^ s[7]);
    x[7] = s[0] ^ s[1] ^ s[4] ^ s[6] ^ s[7];
}

}  // namespace korvex::sm4detail
