// CCM, NIST SP 800-38C, over any 16-byte block cipher.
#include <cstring>

#include "algo/cipher/aead.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"

namespace korvex {
namespace {

template <class Blocks>
void keep(Blocks& list, const std::uint8_t* block)
{
    std::memcpy(list.emplace_back().data(), block, 16);
}

// The CBC-MAC of B0, the formatted associated data and the padded payload
// (A.2), into `y`.
class CbcMac {
public:
    CbcMac(const BlockCipher& cipher, CcmTrace* trace) : cipher_(cipher), trace_(trace) {}
    CbcMac(const CbcMac&) = delete;
    CbcMac& operator=(const CbcMac&) = delete;

    void block(const std::uint8_t* b)
    {
        modes::xorBlock<16>(y_.data(), b);
        cipher_(y_.data(), y_.data());
        if (trace_)
            keep(trace_->chain, y_.data());
    }

    // Bytes of the associated-data stream (length encoding, then A), cut
    // into blocks as they come.
    void feedAad(const std::uint8_t* data, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            pending_[fill_++] = data[i];
            if (fill_ == 16)
                flushAad();
        }
    }
    void finishAad()
    {
        if (fill_ != 0) {
            std::memset(pending_.data() + fill_, 0, 16 - fill_);
            flushAad();
        }
    }

    void payload(const std::uint8_t* data, std::size_t length)
    {
        std::size_t off = 0;
        if (!trace_) {
            // No chain to list: the whole blocks in one call.
            off = length / 16 * 16;
            modes::cbcMacBlocks(cipher_, y_.data(), data, length / 16);
        }
        for (; off + 16 <= length; off += 16)
            block(data + off);
        if (off < length) {
            SecretBlock16 last;
            std::memcpy(last.data(), data + off, length - off);
            block(last.data());
        }
    }

    const std::uint8_t* y() const { return y_.data(); }

private:
    void flushAad()
    {
        if (trace_)
            keep(trace_->aadBlocks, pending_.data());
        block(pending_.data());
        fill_ = 0;
    }

    const BlockCipher& cipher_;
    CcmTrace* trace_;
    // The chaining value and the data waiting for a block: both wiped
    // when the MAC goes.
    platform::SecretArray<16> y_;
    platform::SecretArray<16> pending_;
    std::size_t fill_ = 0;
};

// Checks the parameters and computes the tag over the plaintext `payload`;
// the tag before truncation is MSB_t(Y_r) xor MSB_t(S0), written to `t`.
CcmStatus tagOf(const BlockCipher& cipher, const std::uint8_t* nonce, std::size_t nonceBytes, const std::uint8_t* aad,
                std::size_t aadBytes, const std::uint8_t* payload, std::size_t length, std::size_t tagBytes,
                std::uint8_t* t, CcmTrace* trace)
{
    const std::size_t q = 15 - nonceBytes;
    CbcMac mac(cipher, trace);
    std::uint8_t b0[16];
    b0[0] = static_cast<std::uint8_t>((aadBytes ? 0x40 : 0) | ((tagBytes - 2) / 2) << 3 | (q - 1));
    std::memcpy(b0 + 1, nonce, nonceBytes);
    std::uint64_t v = length;
    for (std::size_t i = 15; i > nonceBytes; --i) {
        b0[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
    if (trace) {
        std::memcpy(trace->b0.data(), b0, 16);
        trace->aadBlocks.clear();
        trace->chain.clear();
    }
    mac.block(b0);
    if (aadBytes != 0) {
        // A.2.2: two bytes below 2^16 - 2^8, else ff fe and four bytes (the
        // field capacity keeps every length far below 2^32).
        const std::uint64_t a = aadBytes;
        std::uint8_t enc[10];
        std::size_t encBytes = 0;
        if (a < 0xff00) {
            enc[0] = static_cast<std::uint8_t>(a >> 8);
            enc[1] = static_cast<std::uint8_t>(a);
            encBytes = 2;
        } else if (a <= 0xffffffffull) {
            enc[0] = 0xff;
            enc[1] = 0xfe;
            for (int i = 0; i < 4; ++i)
                enc[2 + i] = static_cast<std::uint8_t>(a >> (24 - 8 * i));
            encBytes = 6;
        } else {
            enc[0] = 0xff;
            enc[1] = 0xff;
            for (int i = 0; i < 8; ++i)
                enc[2 + i] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
            encBytes = 10;
        }
        mac.feedAad(enc, encBytes);
        mac.feedAad(aad, aadBytes);
        mac.finishAad();
    }
    mac.payload(payload, length);

    // S0 = E(K, Ctr0).
    std::uint8_t ctr0[16] = {};
    ctr0[0] = static_cast<std::uint8_t>(q - 1);
    std::memcpy(ctr0 + 1, nonce, nonceBytes);
    cipher(ctr0, t);
    modes::xorBlock<16>(t, mac.y());
    return CcmStatus::Ok;
}

CcmStatus check(std::size_t nonceBytes, std::size_t length, std::size_t tagBytes)
{
    if (nonceBytes < kCcmMinNonceBytes || nonceBytes > kCcmMaxNonceBytes)
        return CcmStatus::BadNonceLength;
    if (!ccmTagBytesValid(tagBytes))
        return CcmStatus::BadTagLength;
    const std::size_t q = 15 - nonceBytes;
    if (q < 8 && (static_cast<std::uint64_t>(length) >> (8 * q)) != 0)
        return CcmStatus::PayloadTooLong;
    return CcmStatus::Ok;
}

// Ctr1, Ctr2, ... over the payload (A.3), the counter in the last q bytes.
void crypt(const BlockCipher& cipher, const std::uint8_t* nonce, std::size_t nonceBytes, std::uint8_t* data,
           std::size_t length, CcmTrace* trace)
{
    std::uint8_t ctr[16] = {};
    ctr[0] = static_cast<std::uint8_t>(14 - nonceBytes);
    std::memcpy(ctr + 1, nonce, nonceBytes);
    if (trace) {
        trace->counters.clear();
        keep(trace->counters, ctr);
    }
    modes::ctrIncrement<16>(ctr);  // the counter field is the block's tail, so a 128-bit step is its step
    if (trace) {
        // Steps a copy, so the counter that drives the encryption stays at Ctr1. One entry is
        // recorded per started block: 20 bytes add two after Ctr0.
        Block16 c;
        std::memcpy(c.data(), ctr, 16);
        for (std::size_t off = 0; off < length; off += 16) {
            trace->counters.push_back(c);
            modes::ctrIncrement<16>(c.data());
        }
    }
    modes::ctr<16>(cipher, ctr, data, length);
}

}  // namespace

CcmStatus ccmEncrypt(const BlockCipher& cipher, const std::uint8_t* nonce, std::size_t nonceBytes,
                     const std::uint8_t* aad, std::size_t aadBytes, std::uint8_t* data, std::size_t length,
                     std::uint8_t* tag, std::size_t tagBytes, CcmTrace* trace)
{
    if (const CcmStatus s = check(nonceBytes, length, tagBytes); s != CcmStatus::Ok)
        return s;
    SecretBlock16 t;
    tagOf(cipher, nonce, nonceBytes, aad, aadBytes, data, length, tagBytes, t.data(), trace);
    crypt(cipher, nonce, nonceBytes, data, length, trace);
    std::memcpy(tag, t.data(), tagBytes);
    return CcmStatus::Ok;
}

CcmStatus ccmDecrypt(const BlockCipher& cipher, const std::uint8_t* nonce, std::size_t nonceBytes,
                     const std::uint8_t* aad, std::size_t aadBytes, std::uint8_t* data, std::size_t length,
                     const std::uint8_t* tag, std::size_t tagBytes, CcmTrace* trace)
{
    if (const CcmStatus s = check(nonceBytes, length, tagBytes); s != CcmStatus::Ok)
        return s;
    crypt(cipher, nonce, nonceBytes, data, length, trace);
    SecretBlock16 t;
    tagOf(cipher, nonce, nonceBytes, aad, aadBytes, data, length, tagBytes, t.data(), trace);
    const bool match = equalConstantTime(t.data(), tag, tagBytes);
    if (match)
        return CcmStatus::Ok;
    platform::secureWipe(data, length);
    if (trace)
        *trace = CcmTrace{};
    return CcmStatus::TagMismatch;
}

}  // namespace korvex
