// AES in every mode with the key and the data secret, on the AES-instruction
// path and on the portable one: key expansion, the block functions, ECB, CBC,
// CTR, CMAC, CCM and GCM (GHASH on PCLMULQDQ or the portable constant-time
// multiplication) must neither branch on nor index memory by the secrets.
// Each result is checked against the other path's (both must agree), so a
// path that went wrong cannot pass for constant time.
#include <vector>

#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/block_modes.h"
#include "algo/cipher/ghash.h"
#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

namespace {

using korvex::ct::publicValue;
using korvex::ct::secret;
using Bytes = std::vector<std::uint8_t>;

// Every output of one run, in a fixed order, made public for comparison.
Bytes runAll(std::size_t keyBytes)
{
    Bytes out;
    auto keep = [&out](Bytes b) {
        publicValue(b.data(), b.size());
        out.insert(out.end(), b.begin(), b.end());
    };
    const Bytes key = korvex::ct::pattern(keyBytes, 1);
    const Bytes iv = korvex::ct::pattern(16, 2);
    // 9 blocks: one group of eight and a single one on the wide paths.
    const Bytes plain = korvex::ct::pattern(144, 3);

    korvex::AesKey k;
    Bytes keyCopy = key;
    secret(keyCopy.data(), keyCopy.size());
    (void)korvex::aesSetKey(k, keyCopy.data(), keyCopy.size());
    const korvex::AesParameterSet& p = k.params;
    const std::uint8_t* rk = k.roundKeys.data();

    for (int mode = 0; mode < 3; ++mode) {
        Bytes data = plain;
        secret(data.data(), data.size());
        const std::size_t blocks = data.size() / 16;
        if (mode == 0)
            korvex::aesEcbEncrypt(p, rk, data.data(), blocks);
        else if (mode == 1)
            korvex::aesCbcEncrypt(p, rk, iv.data(), data.data(), blocks);
        else
            (void)korvex::aesCtrCrypt(keyBytes == 16 ? korvex::AesKeySize::Aes128 : korvex::AesKeySize::Aes256,
                                      data.data(), static_cast<std::int32_t>(data.size()), keyCopy.data(), iv.data());
        Bytes cipherText = data;
        secret(data.data(), data.size());
        if (mode == 0)
            korvex::aesEcbDecrypt(p, rk, data.data(), blocks);
        else if (mode == 1)
            korvex::aesCbcDecrypt(p, rk, iv.data(), data.data(), blocks);
        keep(cipherText);
        keep(data);
    }

    Bytes block(plain.begin(), plain.begin() + 16);
    secret(block.data(), 16);
    korvex::aesEncryptBlock(p, block.data(), rk);
    korvex::aesDecryptBlock(p, block.data(), rk);
    keep(block);

    Bytes mac(16);
    Bytes message(plain.begin(), plain.begin() + 100);
    secret(message.data(), message.size());
    korvex::cmac(korvex::blockCipherOf(k), message.data(), message.size(), mac.data());
    keep(mac);

    Bytes data = plain;
    Bytes tag(16);
    secret(data.data(), data.size());
    (void)korvex::ccmEncrypt(korvex::blockCipherOf(k), iv.data(), 12, iv.data(), 7, data.data(), 100, tag.data(), 16);
    keep(data);
    keep(tag);

    // GCM with a 12-byte IV (J0 = IV || 1) and a 16-byte one (J0 from GHASH).
    for (const std::size_t ivBytes : {std::size_t{12}, std::size_t{16}}) {
        data = plain;
        secret(data.data(), data.size());
        (void)korvex::gcmEncrypt(korvex::blockCipherOf(k), iv.data(), ivBytes, iv.data(), 7, data.data(), 100,
                                 tag.data(), 16);
        keep(data);
        keep(tag);
    }
    // GCM over all nine blocks: a group of eight goes through the one-pass
    // loop (CTR and GHASH together). Decryption's loop is called directly:
    // gcmDecrypt then branches on the verdict, which is its public answer.
    data = plain;
    secret(data.data(), data.size());
    (void)korvex::gcmEncrypt(korvex::blockCipherOf(k), iv.data(), 12, iv.data(), 7, data.data(), data.size(),
                             tag.data(), 16);
    keep(data);
    keep(tag);
    {
        Bytes h = korvex::ct::pattern(16, 4), counter = korvex::ct::pattern(16, 5);
        secret(h.data(), h.size());
        secret(data.data(), data.size());
        korvex::Ghash g(h.data());
        const korvex::BlockCipher cipher = korvex::blockCipherOf(k);
        const std::size_t done = g.carrylessKey() ? cipher.gcm(cipher.key, *g.carrylessKey(), g.accumulator(),
                                                               counter.data(), data.data(), data.size() / 16, true)
                                                  : 0;
        if (done == 0) {
            // The portable path has no such loop: the same in two passes.
            g.update(data.data(), 8);
            korvex::modes::ctrLow32(cipher, counter.data(), data.data(), 128);
            for (int i = 0; i < 8; ++i)
                korvex::modes::ctrIncrement<4>(counter.data() + 12);
        }
        Bytes y(16);
        g.value(y.data());
        keep(Bytes(data.begin(), data.begin() + 128));
        keep(y);
        keep(counter);
    }
    return out;
}

}  // namespace

int main()
{
    for (const std::size_t keyBytes : {std::size_t{16}, std::size_t{32}}) {
        Bytes fast, portable;
        {
            const korvex::platform::ScopedCpuFeatures all(korvex::platform::detectedCpuFeatures());
            fast = runAll(keyBytes);
        }
        {
            const korvex::platform::ScopedCpuFeatures none(korvex::platform::kPortableOnly);
            portable = runAll(keyBytes);
        }
        korvex::ct::expect(fast == portable, "the AES-instruction and the portable paths agree");
    }
    return 0;
}
