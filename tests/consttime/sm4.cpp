// SM4 on every path with the key and the data secret: the key schedule, ECB,
// CBC both ways, CTR, the round listing, and CMAC, CCM and GCM through the
// many-block entries (GHASH on PCLMULQDQ or the portable constant-time
// multiplication). The paths' MACs, ciphertexts and tags must agree. The portable path is the
// bitsliced circuit, the accelerated ones AESENCLAST and PSHUFB; none may
// branch on or index memory by a secret.
#include "algo/cipher/sm4.h"
#include "algo/cipher/aead.h"
#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

using namespace korvex;

namespace {

std::vector<std::uint8_t> run(const char* name)
{
    std::vector<std::uint8_t> key = ct::pattern(16, 1);
    std::vector<std::uint8_t> data = ct::pattern(16 * 37, 2);
    const std::vector<std::uint8_t> plain = data;
    const std::vector<std::uint8_t> iv = ct::pattern(16, 3);
    ct::secret(key.data(), key.size());
    ct::secret(data.data(), data.size());
    Sm4Key ks;
    sm4SetKey(ks, key.data());
    sm4EcbEncrypt(ks, data.data(), 37);
    sm4EcbDecrypt(ks, data.data(), 37);
    sm4CbcEncrypt(ks, iv.data(), data.data(), 37);
    sm4CbcDecrypt(ks, iv.data(), data.data(), 37);
    sm4CtrCrypt(ks, iv.data(), data.data(), 37);
    sm4CtrCrypt(ks, iv.data(), data.data(), 37);
    std::uint32_t x[36];
    sm4EncryptBlockTrace(ks, data.data(), x);
    std::uint8_t block[16];
    sm4EncryptBlock(ks, data.data(), block);
    sm4DecryptBlock(ks, block, block);
    ct::publicValue(data.data(), data.size());
    ct::publicValue(block, sizeof block);
    ct::expect(data == plain, name);
    ct::expect(std::equal(block, block + 16, plain.begin()), name);

    // CMAC, CCM and GCM over 100 bytes (six whole blocks and a partial one),
    // GCM also with a 16-byte IV (J0 through GHASH).
    std::vector<std::uint8_t> out(16);
    const BlockCipher cipher = blockCipherOf(ks);
    std::vector<std::uint8_t> message(plain.begin(), plain.begin() + 100);
    ct::secret(message.data(), message.size());
    cmac(cipher, message.data(), message.size(), out.data());
    ct::publicValue(out.data(), out.size());
    for (int mode = 0; mode < 3; ++mode) {
        std::vector<std::uint8_t> m(plain.begin(), plain.begin() + 100);
        std::uint8_t tag[16];
        ct::secret(m.data(), m.size());
        if (mode == 0)
            (void)ccmEncrypt(cipher, iv.data(), 13, iv.data(), 7, m.data(), m.size(), tag, 16);
        else
            (void)gcmEncrypt(cipher, iv.data(), mode == 1 ? 12 : 16, iv.data(), 7, m.data(), m.size(), tag, 16);
        ct::publicValue(m.data(), m.size());
        ct::publicValue(tag, sizeof tag);
        out.insert(out.end(), m.begin(), m.end());
        out.insert(out.end(), tag, tag + 16);
    }
    return out;
}

}  // namespace

int main()
{
    std::vector<std::uint8_t> portableOut;
    {
        const platform::ScopedCpuFeatures portable(platform::kPortableOnly);
        portableOut = run("portable");
    }
    platform::CpuFeatures aesni = platform::detectedCpuFeatures();
    aesni.vaes = false;
    std::vector<std::uint8_t> aesniOut;
    {
        const platform::ScopedCpuFeatures scoped(aesni);
        aesniOut = run("aesni");
    }
    ct::expect(run("vaes") == portableOut && aesniOut == portableOut, "the SM4 paths agree on CMAC, CCM and GCM");
    return 0;
}
