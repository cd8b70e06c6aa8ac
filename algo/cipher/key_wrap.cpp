#include "algo/cipher/key_wrap.h"

#include <algorithm>
#include <array>

#include "algo/cipher/aead.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

using Bytes = platform::SecretBytes;

constexpr std::array<std::uint8_t, 8> kKwIv{0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6};
constexpr std::array<std::uint8_t, 4> kKwpIvPrefix{0xa6, 0x59, 0x59, 0xa6};
// RFC 5649 allows 2^32 - 1 bytes of key data; RFC 3394 an n below 2^61. The
// step counter t stays below 6n, far inside 64 bits either way.
constexpr std::uint64_t kKwpMaxBytes = 0xffffffffULL;

void xorCounter(std::uint8_t* a, std::uint64_t t)
{
    for (int k = 7; k >= 0; --k, t >>= 8)
        a[k] ^= static_cast<std::uint8_t>(t & 0xff);
}

void record(KeyWrapTrace* trace, const std::uint8_t* block)
{
    if (trace != nullptr)
        trace->steps.insert(trace->steps.end(), block, block + 16);
}

// W over A (8 bytes) and n blocks R in `r` (RFC 3394 2.2.1), into out = A || R.
void wrapCore(const BlockCipher& e, const std::uint8_t* a0, std::span<const std::uint8_t> r, Bytes& out,
              KeyWrapTrace* trace)
{
    const std::size_t n = r.size() / 8;
    Bytes buf(8 + r.size());
    std::copy(a0, a0 + 8, buf.begin());
    std::copy(r.begin(), r.end(), buf.begin() + 8);
    if (trace != nullptr) {
        trace->steps.clear();
        trace->steps.reserve(16 * 6 * n);
        trace->n = n;
    }
    platform::Secret<std::array<std::uint8_t, 16>> b;
    for (std::uint64_t j = 0; j < 6; ++j)
        for (std::size_t i = 1; i <= n; ++i) {
            std::uint8_t* ri = buf.data() + 8 * i;
            std::copy(buf.begin(), buf.begin() + 8, b.begin());
            std::copy(ri, ri + 8, b.begin() + 8);
            e(b.data(), b.data());
            xorCounter(b.data(), n * j + i);
            std::copy(b.begin(), b.begin() + 8, buf.begin());
            std::copy(b.begin() + 8, b.end(), ri);
            record(trace, b.data());
        }
    out = std::move(buf);
}

// W^-1 (RFC 3394 2.2.2): `buf` = C0 || C1..Cn in, A || R1..Rn out.
void unwrapCore(const BlockCipher& d, Bytes& buf, KeyWrapTrace* trace)
{
    const std::size_t n = buf.size() / 8 - 1;
    if (trace != nullptr) {
        trace->steps.clear();
        trace->steps.reserve(16 * 6 * n);
        trace->n = n;
    }
    platform::Secret<std::array<std::uint8_t, 16>> b;
    for (std::uint64_t j = 6; j-- > 0;)
        for (std::size_t i = n; i >= 1; --i) {
            std::uint8_t* ri = buf.data() + 8 * i;
            std::copy(buf.begin(), buf.begin() + 8, b.begin());
            xorCounter(b.data(), n * j + i);
            std::copy(ri, ri + 8, b.begin() + 8);
            d(b.data(), b.data());
            std::copy(b.begin(), b.begin() + 8, buf.begin());
            std::copy(b.begin() + 8, b.end(), ri);
            record(trace, b.data());
        }
}

void dropTrace(KeyWrapTrace* trace)
{
    if (trace != nullptr) {
        trace->steps.clear();
        trace->n = 0;
    }
}

}  // namespace

KeyWrapStatus aesKwWrap(const BlockCipher& encrypt, std::span<const std::uint8_t> keyData, Bytes& out,
                        KeyWrapTrace* trace)
{
    if (keyData.size() < 16 || keyData.size() % 8 != 0)
        return KeyWrapStatus::BadLength;
    wrapCore(encrypt, kKwIv.data(), keyData, out, trace);
    return KeyWrapStatus::Ok;
}

KeyWrapStatus aesKwUnwrap(const BlockCipher& decrypt, std::span<const std::uint8_t> wrapped, Bytes& out,
                          KeyWrapTrace* trace)
{
    out.clear();
    if (wrapped.size() < 24 || wrapped.size() % 8 != 0)
        return KeyWrapStatus::BadLength;
    Bytes buf(wrapped.begin(), wrapped.end());
    unwrapCore(decrypt, buf, trace);
    // 2.2.3: the IV compared in constant time; nothing kept on a mismatch.
    if (!equalConstantTime(buf.data(), kKwIv.data(), kKwIv.size())) {
        dropTrace(trace);
        return KeyWrapStatus::IntegrityFailed;
    }
    out.assign(buf.begin() + 8, buf.end());
    return KeyWrapStatus::Ok;
}

KeyWrapStatus aesKwpWrap(const BlockCipher& encrypt, std::span<const std::uint8_t> keyData, Bytes& out,
                         KeyWrapTrace* trace)
{
    if (keyData.empty() || keyData.size() > kKwpMaxBytes)
        return KeyWrapStatus::BadLength;
    const std::uint64_t mli = keyData.size();
    std::array<std::uint8_t, 8> aiv{};
    std::copy(kKwpIvPrefix.begin(), kKwpIvPrefix.end(), aiv.begin());
    for (int k = 0; k < 4; ++k)
        aiv[static_cast<std::size_t>(7 - k)] = static_cast<std::uint8_t>(mli >> (8 * k));
    // 4.1: zero padding to a multiple of 8.
    Bytes padded(keyData.begin(), keyData.end());
    padded.resize((keyData.size() + 7) / 8 * 8, 0);
    if (padded.size() == 8) {
        // One 64-bit block: AIV || P encrypted as one AES block.
        Bytes block(16);
        std::copy(aiv.begin(), aiv.end(), block.begin());
        std::copy(padded.begin(), padded.end(), block.begin() + 8);
        encrypt(block.data(), block.data());
        dropTrace(trace);
        out = std::move(block);
        return KeyWrapStatus::Ok;
    }
    wrapCore(encrypt, aiv.data(), padded, out, trace);
    return KeyWrapStatus::Ok;
}

KeyWrapStatus aesKwpUnwrap(const BlockCipher& decrypt, std::span<const std::uint8_t> wrapped, Bytes& out,
                           KeyWrapTrace* trace)
{
    out.clear();
    if (wrapped.size() < 16 || wrapped.size() % 8 != 0)
        return KeyWrapStatus::BadLength;
    Bytes buf(wrapped.begin(), wrapped.end());
    if (buf.size() == 16) {
        decrypt(buf.data(), buf.data());
        dropTrace(trace);
    } else {
        unwrapCore(decrypt, buf, trace);
    }
    // 4.2 step 3, every check taken in full before one decision: the prefix,
    // 8 (n - 1) < MLI <= 8 n, and zero padding. The padding is read from the
    // last block whatever MLI says, so the work does not depend on it.
    const std::size_t plainBytes = buf.size() - 8;
    std::uint64_t mli = 0;
    for (std::size_t k = 4; k < 8; ++k)
        mli = (mli << 8) | buf[k];
    unsigned bad = equalConstantTime(buf.data(), kKwpIvPrefix.data(), kKwpIvPrefix.size()) ? 0U : 1U;
    bad |= static_cast<unsigned>(mli > plainBytes) | static_cast<unsigned>(mli + 8 <= plainBytes);
    const std::size_t last = buf.size() - 8;            // the last 64-bit block of P
    const std::uint64_t used = mli - (plainBytes - 8);  // bytes of the last block that are data, when in range
    std::uint8_t padding = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        // Byte k of the last block is padding when k >= used.
        const std::uint8_t isPad = static_cast<std::uint8_t>(0U - static_cast<unsigned>(k >= used));
        padding |= static_cast<std::uint8_t>(buf[last + k] & isPad);
    }
    bad |= static_cast<unsigned>(padding != 0);
    if (bad != 0) {
        dropTrace(trace);
        return KeyWrapStatus::IntegrityFailed;
    }
    out.assign(buf.begin() + 8, buf.begin() + 8 + static_cast<std::ptrdiff_t>(mli));
    return KeyWrapStatus::Ok;
}

}  // namespace korvex
