// ChaCha20-Poly1305, SHA-3 and BLAKE2 under memcheck with the key, the
// plaintext and the tag marked secret: sealing and opening (a good tag and a
// bad one) on the AVX2 path and on the portable one, Poly1305 alone, SHA3-256,
// SHAKE128 and keyed BLAKE2b/BLAKE2s. Only the verdict of the tag check is
// made public before it is branched on.
#include "algo/cipher/chacha20_poly1305.h"
#include "algo/digest/blake2.h"
#include "algo/digest/sha3.h"
#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

namespace {

using korvex::ct::expect;
using korvex::ct::pattern;
using korvex::ct::publicValue;
using korvex::ct::secret;

void aead(const char* path)
{
    // 600 bytes: a group of eight blocks on the AVX2 path, then a tail.
    const std::size_t n = 600;
    std::vector<std::uint8_t> key = pattern(32, 1), nonce = pattern(12, 2), aad = pattern(21, 3);
    std::vector<std::uint8_t> plain = pattern(n, 4), data = plain;
    secret(key.data(), key.size());
    secret(data.data(), data.size());
    std::uint8_t tag[16];
    expect(korvex::chacha20Poly1305Encrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(), n, tag),
           path);
    publicValue(data.data(), n);
    publicValue(tag, sizeof tag);
    expect(data != plain, path);

    // Opening: the tag is compared without a branch on its bytes; the verdict
    // is what a caller sees.
    std::uint8_t bad[16];
    std::memcpy(bad, tag, 16);
    bad[7] ^= 0x20;
    secret(tag, sizeof tag);
    secret(bad, sizeof bad);
    std::vector<std::uint8_t> opened = data;
    bool ok = korvex::chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), opened.data(), n, bad);
    publicValue(&ok, sizeof ok);
    expect(!ok, path);
    ok = korvex::chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), opened.data(), n, tag);
    publicValue(&ok, sizeof ok);
    expect(ok, path);
    publicValue(opened.data(), n);
    expect(opened == plain, path);

    // ChaCha20 alone, from a counter, over a length that is no whole block.
    std::vector<std::uint8_t> stream = pattern(777, 5);
    secret(stream.data(), stream.size());
    korvex::chacha20Xor(key.data(), 7, nonce.data(), stream.data(), stream.data(), stream.size());
    publicValue(stream.data(), stream.size());
}

void digests()
{
    std::vector<std::uint8_t> message = pattern(333, 6), key = pattern(64, 7);
    secret(message.data(), message.size());
    secret(key.data(), key.size());
    std::uint8_t tag[16];
    korvex::poly1305(key.data(), message.data(), message.size(), tag);
    publicValue(tag, sizeof tag);

    std::vector<std::uint8_t> d = korvex::sha3(korvex::Sha3Kind::Sha3_256, message);
    publicValue(d.data(), d.size());
    d = korvex::sha3(korvex::Sha3Kind::Shake128, message, 200);
    publicValue(d.data(), d.size());
    d = korvex::blake2b(message, 64, key);
    publicValue(d.data(), d.size());
    d = korvex::blake2s(message, 32, {key.data(), 32});
    publicValue(d.data(), d.size());
}

}  // namespace

int main()
{
    {
        aead("ChaCha20-Poly1305, accelerated");
        digests();
    }
    {
        const korvex::platform::ScopedCpuFeatures portable(korvex::platform::kPortableOnly);
        aead("ChaCha20-Poly1305, portable");
        digests();
    }
    return 0;
}
