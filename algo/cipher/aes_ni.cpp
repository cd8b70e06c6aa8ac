// AES with the processor's AES instructions (AESENC, AESDEC and friends,
// constant time by design), for the processors that have them; the byte
// round keys of aesExpandKey load directly as the instructions' keys, and
// the decryption keys of the equivalent inverse cipher (FIPS 197, 5.3.5) are
// derived from them with AESIMC. Where the mode allows it (ECB, CBC
// decryption, CTR) eight blocks are in flight at once to hide the
// instructions' latency, sixteen in 256-bit registers where the processor
// has VAES; CBC encryption and CBC-MAC are chained by nature.
#include <immintrin.h>

#include <cstring>

#include "algo/cipher/aes_impl.h"
#include "platform/cpu_features.h"
#include "platform/secure_wipe.h"

#define KORVEX_AESNI __attribute__((target("aes,sse4.1,ssse3")))
// The wide forms: two blocks per 256-bit register (VAES), sixteen in flight.
#define KORVEX_VAES __attribute__((target("vaes,avx2,aes,sse4.1,ssse3")))
#define KORVEX_VAES_ENTRY __attribute__((target("vaes,avx2,aes,sse4.1,ssse3"), noinline))

namespace korvex::aes_engine {
namespace {

struct Keys {
    __m128i k[15];
    int nr;
};

KORVEX_AESNI inline void loadKeys(Keys& keys, int nr, const std::uint8_t* rk)
{
    keys.nr = nr;
    for (int r = 0; r <= nr; ++r)
        keys.k[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rk + 16 * r));
}

// The equivalent inverse cipher's schedule: the rounds in reverse, the inner
// ones through InvMixColumns.
KORVEX_AESNI inline void loadDecryptKeys(Keys& keys, int nr, const std::uint8_t* rk)
{
    keys.nr = nr;
    keys.k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rk + 16 * nr));
    for (int r = 1; r < nr; ++r)
        keys.k[r] = _mm_aesimc_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rk + 16 * (nr - r))));
    keys.k[nr] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rk));
}

KORVEX_AESNI inline void wipe(Keys& keys)
{
    platform::secureWipe(keys.k, sizeof keys.k);
}

KORVEX_AESNI inline __m128i load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

KORVEX_AESNI inline void store(std::uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

KORVEX_AESNI inline __m128i encrypt1(const Keys& keys, __m128i b)
{
    b = _mm_xor_si128(b, keys.k[0]);
    for (int r = 1; r < keys.nr; ++r)
        b = _mm_aesenc_si128(b, keys.k[r]);
    return _mm_aesenclast_si128(b, keys.k[keys.nr]);
}

KORVEX_AESNI inline __m128i decrypt1(const Keys& keys, __m128i b)
{
    b = _mm_xor_si128(b, keys.k[0]);
    for (int r = 1; r < keys.nr; ++r)
        b = _mm_aesdec_si128(b, keys.k[r]);
    return _mm_aesdeclast_si128(b, keys.k[keys.nr]);
}

// Eight blocks through the cipher side by side.
KORVEX_AESNI inline void encrypt8(const Keys& keys, __m128i* b)
{
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_xor_si128(b[i], keys.k[0]);
    for (int r = 1; r < keys.nr; ++r) {
        const __m128i k = keys.k[r];
        for (int i = 0; i < 8; ++i)
            b[i] = _mm_aesenc_si128(b[i], k);
    }
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_aesenclast_si128(b[i], keys.k[keys.nr]);
}

KORVEX_AESNI inline void decrypt8(const Keys& keys, __m128i* b)
{
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_xor_si128(b[i], keys.k[0]);
    for (int r = 1; r < keys.nr; ++r) {
        const __m128i k = keys.k[r];
        for (int i = 0; i < 8; ++i)
            b[i] = _mm_aesdec_si128(b[i], k);
    }
    for (int i = 0; i < 8; ++i)
        b[i] = _mm_aesdeclast_si128(b[i], keys.k[keys.nr]);
}

// SubWord through AESENCLAST with a zero key: with the word in all four
// columns, ShiftRows leaves the state as it is and SubBytes is all there is.
KORVEX_AESNI inline std::uint32_t subWord(std::uint32_t w)
{
    const __m128i s = _mm_aesenclast_si128(_mm_set1_epi32(static_cast<int>(w)), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s));
}

// The counter block for the 128-bit number (h, l), big-endian.
inline __m128i counterBlock(std::uint64_t h, std::uint64_t l)
{
    return _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(l)), static_cast<long long>(__builtin_bswap64(h)));
}

constexpr std::uint8_t kRcon[11] = {0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

bool vaesUsable()
{
    const platform::CpuFeatures& f = platform::cpuFeatures();
    return f.vaes && f.avx2;
}

// ---- VAES: sixteen blocks at a time; each returns the blocks it did ------

struct WideKeys {
    __m256i k[15];
    int nr;
};

KORVEX_VAES inline void widen(WideKeys& wide, const Keys& keys)
{
    wide.nr = keys.nr;
    for (int r = 0; r <= keys.nr; ++r)
        wide.k[r] = _mm256_broadcastsi128_si256(keys.k[r]);
}

KORVEX_VAES inline void wipe(WideKeys& wide)
{
    platform::secureWipe(wide.k, sizeof wide.k);
}

template <bool Forward>
KORVEX_VAES inline void through16(const WideKeys& keys, __m256i* b)
{
    for (int i = 0; i < 8; ++i)
        b[i] = _mm256_xor_si256(b[i], keys.k[0]);
    for (int r = 1; r < keys.nr; ++r) {
        const __m256i k = keys.k[r];
        for (int i = 0; i < 8; ++i)
            b[i] = Forward ? _mm256_aesenc_epi128(b[i], k) : _mm256_aesdec_epi128(b[i], k);
    }
    for (int i = 0; i < 8; ++i)
        b[i] =
            Forward ? _mm256_aesenclast_epi128(b[i], keys.k[keys.nr]) : _mm256_aesdeclast_epi128(b[i], keys.k[keys.nr]);
}

template <bool Forward>
KORVEX_VAES_ENTRY std::size_t wideBlocks(const Keys& keys, const std::uint8_t* in, std::uint8_t* out,
                                         std::size_t blocks)
{
    WideKeys wide;
    widen(wide, keys);
    std::size_t b = 0;
    for (; b + 16 <= blocks; b += 16) {
        __m256i v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16 * b + 32 * i));
        through16<Forward>(wide, v);
        for (int i = 0; i < 8; ++i)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * b + 32 * i), v[i]);
    }
    wipe(wide);
    return b;
}

// CBC decryption in place from `chain`, which ends as the last ciphertext
// block done.
KORVEX_VAES_ENTRY std::size_t wideCbcDecrypt(const Keys& keys, __m128i& chain, std::uint8_t* data, std::size_t blocks)
{
    WideKeys wide;
    widen(wide, keys);
    std::size_t b = 0;
    for (; b + 16 <= blocks; b += 16) {
        std::uint8_t* p = data + 16 * b;
        __m256i v[8], prev[8];
        for (int i = 0; i < 8; ++i)
            v[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
        prev[0] = _mm256_inserti128_si256(_mm256_castsi128_si256(chain), _mm256_castsi256_si128(v[0]), 1);
        for (int i = 1; i < 8; ++i)
            prev[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i - 16));
        chain = _mm256_extracti128_si256(v[7], 1);
        through16<false>(wide, v);
        for (int i = 0; i < 8; ++i)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * i), _mm256_xor_si256(v[i], prev[i]));
    }
    wipe(wide);
    return b;
}

// CTR over whole groups of sixteen blocks; the counter (h, l) steps as
// `step` does. While no carry leaves the low 64 bits (or, for Low32, the
// low 32) within a group, the counters are made by vector additions on the
// numbers and a byte reversal per 128-bit lane; otherwise one by one.
template <class Step>
KORVEX_VAES_ENTRY std::size_t wideCtr(const Keys& keys, std::uint64_t& h, std::uint64_t& l, Step step,
                                      CounterWidth width, std::uint8_t* data, std::size_t blocks)
{
    WideKeys wide;
    widen(wide, keys);
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                                             10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i two = _mm256_set_epi64x(0, 2, 0, 2);
    std::size_t b = 0;
    for (; b + 16 <= blocks; b += 16) {
        __m256i v[8];
        const bool noCarry =
            width == CounterWidth::Whole ? l <= ~std::uint64_t{0} - 15 : (l & 0xffffffffu) <= 0xffffffffu - 15;
        if (noCarry) {
            const long long hh = static_cast<long long>(h);
            // The sum is taken unsigned (wrapping), then its bits reinterpreted.
            // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): a reinterpretation, not a widening
            __m256i n = _mm256_set_epi64x(hh, static_cast<long long>(l + 1), hh, static_cast<long long>(l));
            for (int i = 0; i < 8; ++i) {
                v[i] = _mm256_shuffle_epi8(n, reverse);
                n = _mm256_add_epi64(n, two);
            }
            l += 16;
        } else {
            for (int i = 0; i < 8; ++i) {
                const __m128i first = counterBlock(h, l);
                step(h, l);
                v[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(first), counterBlock(h, l), 1);
                step(h, l);
            }
        }
        through16<true>(wide, v);
        std::uint8_t* p = data + 16 * b;
        for (int i = 0; i < 8; ++i) {
            __m256i* q = reinterpret_cast<__m256i*>(p + 32 * i);
            _mm256_storeu_si256(q, _mm256_xor_si256(v[i], _mm256_loadu_si256(q)));
        }
    }
    wipe(wide);
    return b;
}

}  // namespace

bool aesNiUsable()
{
    const platform::CpuFeatures& f = platform::cpuFeatures();
    return f.aesni && f.sse41 && f.ssse3;
}

// FIPS 197, 5.2 word by word; a word is four key bytes in memory order, read
// little-endian, so RotWord is a rotation right by 8 bits.
KORVEX_AESNI void niExpandKey(const AesParameterSet& params, std::uint8_t* roundKeys, const std::uint8_t* key)
{
    const int nk = params.nk;
    const int words = 4 * (params.nr + 1);
    std::uint32_t w[60];
    std::memcpy(w, key, 4 * static_cast<std::size_t>(nk));
    for (int i = nk; i < words; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % nk == 0)
            t = subWord((t >> 8) | (t << 24)) ^ kRcon[i / nk];
        else if (params.aes256 && i % nk == 4)
            t = subWord(t);
        w[i] = w[i - nk] ^ t;
    }
    std::memcpy(roundKeys, w, 4 * static_cast<std::size_t>(words));
    platform::secureWipe(w, sizeof w);
}

KORVEX_AESNI void niEncryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out,
                                  std::size_t blocks)
{
    Keys keys;
    loadKeys(keys, nr, rk);
    std::size_t b = blocks >= 16 && vaesUsable() ? wideBlocks<true>(keys, in, out, blocks) : 0;
    for (; b + 8 <= blocks; b += 8) {
        __m128i v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = load(in + 16 * (b + i));
        encrypt8(keys, v);
        for (int i = 0; i < 8; ++i)
            store(out + 16 * (b + i), v[i]);
    }
    for (; b < blocks; ++b)
        store(out + 16 * b, encrypt1(keys, load(in + 16 * b)));
    wipe(keys);
}

KORVEX_AESNI void niDecryptBlocks(int nr, const std::uint8_t* rk, const std::uint8_t* in, std::uint8_t* out,
                                  std::size_t blocks)
{
    Keys keys;
    loadDecryptKeys(keys, nr, rk);
    std::size_t b = blocks >= 16 && vaesUsable() ? wideBlocks<false>(keys, in, out, blocks) : 0;
    for (; b + 8 <= blocks; b += 8) {
        __m128i v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = load(in + 16 * (b + i));
        decrypt8(keys, v);
        for (int i = 0; i < 8; ++i)
            store(out + 16 * (b + i), v[i]);
    }
    for (; b < blocks; ++b)
        store(out + 16 * b, decrypt1(keys, load(in + 16 * b)));
    wipe(keys);
}

KORVEX_AESNI void niCbcEncrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data,
                               std::size_t blocks)
{
    Keys keys;
    loadKeys(keys, nr, rk);
    __m128i chain = load(iv);
    for (std::size_t b = 0; b < blocks; ++b) {
        chain = encrypt1(keys, _mm_xor_si128(chain, load(data + 16 * b)));
        store(data + 16 * b, chain);
    }
    wipe(keys);
}

KORVEX_AESNI void niCbcDecrypt(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data,
                               std::size_t blocks)
{
    Keys keys;
    loadDecryptKeys(keys, nr, rk);
    __m128i chain = load(iv);
    std::size_t b = blocks >= 16 && vaesUsable() ? wideCbcDecrypt(keys, chain, data, blocks) : 0;
    for (; b + 8 <= blocks; b += 8) {
        __m128i c[8], v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = c[i] = load(data + 16 * (b + i));
        decrypt8(keys, v);
        store(data + 16 * b, _mm_xor_si128(v[0], chain));
        for (int i = 1; i < 8; ++i)
            store(data + 16 * (b + i), _mm_xor_si128(v[i], c[i - 1]));
        chain = c[7];
    }
    for (; b < blocks; ++b) {
        const __m128i c = load(data + 16 * b);
        store(data + 16 * b, _mm_xor_si128(decrypt1(keys, c), chain));
        chain = c;
    }
    wipe(keys);
}

KORVEX_AESNI void niCbcMac(int nr, const std::uint8_t* rk, std::uint8_t* x, const std::uint8_t* data,
                           std::size_t blocks)
{
    Keys keys;
    loadKeys(keys, nr, rk);
    __m128i y = load(x);
    for (std::size_t b = 0; b < blocks; ++b)
        y = encrypt1(keys, _mm_xor_si128(y, load(data + 16 * b)));
    store(x, y);
    wipe(keys);
}

// The counter is kept as two 64-bit numbers; in Low32 only the low 32 bits
// of the second step (wrapping) and the rest stays as it was.
KORVEX_AESNI void niCtr(int nr, const std::uint8_t* rk, const std::uint8_t* iv, std::uint8_t* data, std::size_t length,
                        CounterWidth width)
{
    Keys keys;
    loadKeys(keys, nr, rk);
    std::uint64_t hi = 0, lo = 0;
    for (int i = 0; i < 8; ++i) {
        hi = (hi << 8) | iv[i];
        lo = (lo << 8) | iv[8 + i];
    }
    auto step = [&](std::uint64_t& h, std::uint64_t& l) {
        if (width == CounterWidth::Whole) {
            ++l;
            h += l == 0 ? 1 : 0;  // the counter is public: a branch on it costs nothing
        } else {
            l = (l & 0xffffffff00000000ull) | static_cast<std::uint32_t>(l + 1);
        }
    };
    std::size_t off = length >= 256 && vaesUsable() ? 16 * wideCtr(keys, hi, lo, step, width, data, length / 16) : 0;
    for (; off + 128 <= length; off += 128) {
        __m128i v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = counterBlock(hi, lo);
            step(hi, lo);
        }
        encrypt8(keys, v);
        for (int i = 0; i < 8; ++i)
            store(data + off + 16 * i, _mm_xor_si128(v[i], load(data + off + 16 * i)));
    }
    for (; off + 16 <= length; off += 16) {
        store(data + off, _mm_xor_si128(encrypt1(keys, counterBlock(hi, lo)), load(data + off)));
        step(hi, lo);
    }
    if (off < length) {
        alignas(16) std::uint8_t stream[16];
        store(stream, encrypt1(keys, counterBlock(hi, lo)));
        for (std::size_t i = 0; off + i < length; ++i)
            data[off + i] ^= stream[i];
        platform::secureWipe(stream, sizeof stream);
    }
    wipe(keys);
}

}  // namespace korvex::aes_engine
