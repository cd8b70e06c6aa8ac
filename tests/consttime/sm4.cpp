// SM4 on every path with the key and the data secret: the key schedule, ECB,
// CBC both ways, CTR and the round listing. The portable path is the
// bitsliced circuit, the accelerated ones AESENCLAST and PSHUFB; none may
// branch on or index memory by a secret.
#include "algo/cipher/sm4.h"
#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

using namespace korvex;

namespace {

void run(const char* name)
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
}

}  // namespace

int main()
{
    {
        const platform::ScopedCpuFeatures portable(platform::kPortableOnly);
        run("portable");
    }
    platform::CpuFeatures aesni = platform::detectedCpuFeatures();
    aesni.vaes = false;
    {
        const platform::ScopedCpuFeatures scoped(aesni);
        run("aesni");
    }
    run("vaes");
    return 0;
}
