// DES and triple DES (key schedules, ECB both ways, CBC-MAC and the retail
// MAC), IDEA (key expansion, the inverse schedule, both directions), TEA,
// XTEA, XXTEA and block TEA, and Hitag2 in its word and byte forms, each with
// the key and the data secret; none may branch on or index memory by a
// secret. Round trips and the agreement of the
// two Hitag2 forms check the answers. DES runs on both of its paths, the
// AVX2 rounds and the portable ones.
#include "algo/cipher/des.h"
#include "algo/cipher/hitag2.h"
#include "algo/cipher/idea.h"
#include "algo/cipher/tea.h"
#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

using namespace korvex;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A fresh secret copy of public bytes.
Bytes secretCopy(const Bytes& b)
{
    Bytes s = b;
    ct::secret(s.data(), s.size());
    return s;
}

bool revealed(Bytes& b, const Bytes& expected)
{
    ct::publicValue(b.data(), b.size());
    return b == expected;
}

void des()
{
    const Bytes key16 = ct::pattern(16, 1), plain = ct::pattern(8 * 9, 2), iv = ct::pattern(8, 3);
    const Bytes key = secretCopy(key16);
    Bytes data = secretCopy(plain);
    desEncrypt(key.data(), data.data(), data.size(), data.data());
    desDecrypt(key.data(), data.data(), data.size(), data.data());
    des3Encrypt(key.data(), data.data(), data.size(), data.data());
    des3Decrypt(key.data(), data.data(), data.size(), data.data());
    ct::expect(revealed(data, plain), "DES and triple DES round trip");

    Bytes mac(8), retail(8);
    const Bytes message = secretCopy(plain);
    desCbcMac(key.data(), iv.data(), message.data(), message.size(), mac.data());
    desRetailMac(key.data(), iv.data(), message.data(), message.size(), retail.data());
    ct::publicValue(mac.data(), mac.size());
    ct::publicValue(retail.data(), retail.size());
    // The retail MAC with K2 = K1 is the CBC-MAC under K1.
    Bytes same = secretCopy(Bytes(key16.begin(), key16.begin() + 8));
    same.insert(same.end(), same.begin(), same.end());
    desRetailMac(same.data(), iv.data(), message.data(), message.size(), retail.data());
    ct::expect(revealed(retail, mac), "retail MAC with equal keys is the CBC-MAC");
}

void idea()
{
    const Bytes plain = ct::pattern(8 * 5, 4);
    // A zero word in key and data takes the 65536 case of the multiplication.
    Bytes keyBytes = ct::pattern(16, 5);
    keyBytes[0] = keyBytes[1] = 0;
    const Bytes key = secretCopy(keyBytes);
    Bytes data = plain;
    data[2] = data[3] = 0;
    const Bytes zeroed = data;
    ct::secret(data.data(), data.size());
    ideaEncrypt(data.data(), data.data(), key.data(), 5);
    ideaDecrypt(data.data(), data.data(), key.data(), 5);
    ct::expect(revealed(data, zeroed), "IDEA round trip");
}

void tea()
{
    using Fn = void (*)(const std::uint8_t*, std::int32_t, std::uint8_t*, const std::uint8_t*);
    const Bytes plain = ct::pattern(8 * 4, 6);
    const Bytes key = secretCopy(ct::pattern(16, 7));
    const struct {
        Fn encrypt, decrypt;
        const char* name;
    } ciphers[] = {{teaEncrypt, teaDecrypt, "TEA round trip"},
                   {xteaEncrypt, xteaDecrypt, "XTEA round trip"},
                   {xxteaEncrypt, xxteaDecrypt, "XXTEA round trip"}};
    for (const auto& c : ciphers) {
        Bytes data = secretCopy(plain);
        c.encrypt(data.data(), static_cast<std::int32_t>(data.size()), data.data(), key.data());
        c.decrypt(data.data(), static_cast<std::int32_t>(data.size()), data.data(), key.data());
        ct::expect(revealed(data, plain), c.name);
    }
    Bytes data = secretCopy(plain);
    bteaEncrypt(data.data(), static_cast<std::int32_t>(data.size()), key.data());
    bteaDecrypt(data.data(), static_cast<std::int32_t>(data.size()), key.data());
    ct::expect(revealed(data, plain), "block TEA round trip");
}

void hitag2()
{
    const Bytes id = ct::pattern(4, 8), random = ct::pattern(4, 9);
    const Bytes key = secretCopy(ct::pattern(6, 10));
    Hitag2Register r;
    hitag2ByteInit(r, id.data(), key.data(), random.data());
    // The word form: k[0..15] from key bytes 4, 5, k[16..47] from bytes 0..3.
    std::uint64_t x = hitag2Init(hitag2Bits(key.data(), {4, 5, 0, 1, 2, 3}),
                                 static_cast<std::uint32_t>(hitag2Bits(id.data(), {0, 1, 2, 3})),
                                 static_cast<std::uint32_t>(hitag2Bits(random.data(), {0, 1, 2, 3})));
    Bytes byteStream(8), wordStream(8);
    for (int i = 0; i < 64; ++i) {
        byteStream[i >> 3] = static_cast<std::uint8_t>(byteStream[i >> 3] | hitag2ByteStep(r) << (7 - (i & 7)));
        wordStream[i >> 3] = static_cast<std::uint8_t>(wordStream[i >> 3] | hitag2Step(x) << (7 - (i & 7)));
    }
    ct::publicValue(wordStream.data(), wordStream.size());
    ct::expect(revealed(byteStream, wordStream), "the Hitag2 forms agree");
}

}  // namespace

int main()
{
    {
        const platform::ScopedCpuFeatures portable(platform::kPortableOnly);
        des();
    }
    des();
    idea();
    tea();
    hitag2();
    return 0;
}
