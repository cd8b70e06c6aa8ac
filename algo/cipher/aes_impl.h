// The two AES engines behind aes.h, chosen at run time by aes.cpp: the
// AES instructions (aes_ni.cpp, for processors that have them) and a
// constant-time bitsliced AES for every other processor (aes_ct.cpp). Both
// read the byte round keys of aesExpandKey and give the same bytes.
//
// `nr` is the number of rounds (10, 12 or 14), `rk` the 16 * (nr + 1) bytes
// of the forward schedule. Data may be processed in place (in == out).
#pragma once

#include <cstddef>
#include <cstdint>

#include "algo/cipher/aes.h"
#include "algo/cipher/ghash.h"

namespace korvex::aes_engine {

// How a CTR counter block steps: the whole block as a 128-bit big-endian
// number (SP 800-38A, CCM) or only its last 32 bits (GCM's inc32).
enum class CounterWidth { Whole, Low32 };

// ---- constant time, portable -------------------------------------------------
void ctExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key);
void ctEncryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void ctDecryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void ctCbcEncrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);
void ctCbcDecrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);
// x = E(x xor D) for each of `blocks` blocks of `data`.
void ctCbcMac(int nr, const std::uint8_t* rk, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks);
void ctCtr(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t length,
           CounterWidth width);

// ---- AES instructions (call only when aesNiUsable()) -------------------------
bool aesNiUsable();
void niExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key);
void niEncryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void niDecryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void niCbcEncrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);
void niCbcDecrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t blocks);
void niCbcMac(int nr, const std::uint8_t* rk, std::uint8_t* x, const std::uint8_t* data, std::size_t blocks);
void niCtr(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t length,
           CounterWidth width);

// GCM in one pass (aes_gcm.cpp): CTR with inc32 from `counter` over whole
// blocks in place, and GHASH of the ciphertext into `y` (the standard's byte
// order) with the carry-less key `h`. Works in groups of sixteen blocks
// (VAES and VPCLMULQDQ) or eight, and returns the blocks done with `counter`
// advanced past them; 0, nothing touched, without AES-NI and PCLMULQDQ. The
// caller does the rest of the blocks.
std::size_t niGcm(int nr, const std::uint8_t* rk, const GhashPowers& h, std::uint8_t* y, std::uint8_t* counter,
                  std::uint8_t* data, std::size_t blocks, bool decrypt);

}  // namespace korvex::aes_engine
