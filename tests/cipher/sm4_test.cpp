// The SM4 core: the GB/T 32907-2016 examples, the round keys and round
// outputs of its worked example, the CTR counter, and every mode on random
// data against OpenSSL.
#include "algo/cipher/sm4.h"

#include <cstring>

#include "aes_des_support.h"
#include "sm4_annex_a.h"

namespace korvex::test {
namespace {

enum class Mode { Ecb, Cbc, Ctr };

const char* nameOf(Mode m)
{
    return m == Mode::Ecb ? "ECB" : m == Mode::Cbc ? "CBC" : "CTR";
}

const EVP_CIPHER* openssl(Mode m)
{
    return m == Mode::Ecb ? EVP_sm4_ecb() : m == Mode::Cbc ? EVP_sm4_cbc() : EVP_sm4_ctr();
}

void ourCrypt(Mode m, bool encrypt, const Bytes& key, const Bytes& iv, Bytes& data)
{
    Sm4Key ks;
    sm4SetKey(ks, key.data());
    const std::size_t blocks = data.size() / 16;
    switch (m) {
    case Mode::Ecb:
        encrypt ? sm4EcbEncrypt(ks, data.data(), blocks) : sm4EcbDecrypt(ks, data.data(), blocks);
        break;
    case Mode::Cbc:
        encrypt ? sm4CbcEncrypt(ks, iv.data(), data.data(), blocks) : sm4CbcDecrypt(ks, iv.data(), data.data(), blocks);
        break;
    case Mode::Ctr:
        sm4CtrCrypt(ks, iv.data(), data.data(), blocks);
        break;
    }
}

TEST(Sm4Core, PublishedExamplesBothDirections)
{
    const auto rows = readVectorFile("sm4_vectors.txt");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.at("name"));
        Sm4Key ks;
        sm4SetKey(ks, bytesFromHex(r.at("key")).data());
        const int iterations = std::stoi(r.at("iterations"));
        Bytes block = bytesFromHex(r.at("plaintext"));
        for (int i = 0; i < iterations; ++i)
            sm4EncryptBlock(ks, block.data(), block.data());
        EXPECT_EQ(hexOf(block), r.at("ciphertext"));
        for (int i = 0; i < iterations; ++i)
            sm4DecryptBlock(ks, block.data(), block.data());
        EXPECT_EQ(hexOf(block), r.at("plaintext"));
    }
}

// GB/T 32907-2016, Annex A, example 1: rk_i and X_{i+4} of every round.
TEST(Sm4Core, RoundKeysAndRoundOutputsOfTheWorkedExample)
{
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    Sm4Key ks;
    sm4SetKey(ks, key.data());
    std::uint32_t trace[36] = {};
    sm4EncryptBlockTrace(ks, key.data(), trace);
    EXPECT_EQ(trace[0], 0x01234567u);
    EXPECT_EQ(trace[3], 0x76543210u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(ks.rk[i], kAnnexARoundKeys[i]) << "rk" << i;
        EXPECT_EQ(trace[i + 4], kAnnexARoundOutputs[i]) << "X" << i + 4;
    }
}

// The listing's step-by-step rounds (S-box, then L) and the table-driven
// block give the same ciphertext on random keys and blocks.
TEST(Sm4Core, TraceAgreesWithTheTableDrivenBlock)
{
    std::mt19937 rng(32907);
    for (int trial = 0; trial < 200; ++trial) {
        const Bytes key = randomBytes(rng, 16);
        const Bytes pt = randomBytes(rng, 16);
        Sm4Key ks;
        sm4SetKey(ks, key.data());
        std::uint32_t x[36];
        sm4EncryptBlockTrace(ks, pt.data(), x);
        Bytes fromTrace(16);
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                fromTrace[4 * w + b] = static_cast<std::uint8_t>(x[35 - w] >> (24 - 8 * b));
        Bytes ct(16);
        sm4EncryptBlock(ks, pt.data(), ct.data());
        ASSERT_EQ(hexOf(fromTrace), hexOf(ct)) << hexOf(key) << " " << hexOf(pt);
    }
}

TEST(Sm4Core, CounterIncrementCarriesAndWraps)
{
    expectCounterSteps(sm4CtrIncrement);
}

// The carry runs over the whole 128-bit counter: an IV of sixteen ff bytes
// is followed by sixteen 00 bytes, and ..00ffffffffffffffff carries into the
// upper half. Checked against OpenSSL's SM4-CTR and against ECB of the
// counter blocks written out.
TEST(Sm4Core, CtrCounterCarry)
{
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    const CounterStep cases[] = {
        {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
        {"0000000000000000ffffffffffffffff", "00000000000000010000000000000000"},
        {"000000000000000000000000000000ff", "00000000000000000000000000000100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        const Bytes iv = bytesFromHex(c.before);
        const Bytes keystream = ecbOfCounters(EVP_sm4_ecb(), key, c);
        Bytes data(32, 0);
        ourCrypt(Mode::Ctr, true, key, iv, data);
        EXPECT_EQ(hexOf(data), hexOf(keystream));
        EXPECT_EQ(hexOf(data), hexOf(evpCrypt(EVP_sm4_ctr(), true, key, iv, Bytes(32, 0))));
    }
}

// Random keys, IVs and lengths in every mode, both directions, against
// OpenSSL; the IV is only read.
TEST(Sm4Core, RandomDataMatchesOpenSsl)
{
    std::mt19937 rng(20161201);
    for (const Mode mode : {Mode::Ecb, Mode::Cbc, Mode::Ctr}) {
        for (int trial = 0; trial < 30; ++trial) {
            const Bytes key = randomBytes(rng, 16);
            const Bytes iv = randomBytes(rng, 16);
            const Bytes pt = randomBytes(rng, 16 * (1 + rng() % 64));
            SCOPED_TRACE(std::string(nameOf(mode)) + " key " + hexOf(key) + " iv " + hexOf(iv));
            const Bytes ivOrNone = mode == Mode::Ecb ? Bytes{} : iv;
            const Bytes ivBefore = iv;
            Bytes data = pt;
            ourCrypt(mode, true, key, iv, data);
            ASSERT_EQ(hexOf(data), hexOf(evpCrypt(openssl(mode), true, key, ivOrNone, pt)));
            ourCrypt(mode, false, key, iv, data);
            ASSERT_EQ(hexOf(data), hexOf(pt)) << "decryption undoes encryption";
            data = pt;
            ourCrypt(mode, false, key, iv, data);
            ASSERT_EQ(hexOf(data), hexOf(evpCrypt(openssl(mode), false, key, ivOrNone, pt)));
            EXPECT_EQ(iv, ivBefore);
        }
    }
}

// Single-block functions work in place and into a separate buffer alike.
TEST(Sm4Core, BlockInPlaceAndSeparate)
{
    const Bytes key = bytesFromHex("0123456789abcdeffedcba9876543210");
    Sm4Key ks;
    sm4SetKey(ks, key.data());
    Bytes out(16);
    sm4EncryptBlock(ks, key.data(), out.data());
    EXPECT_EQ(hexOf(out), "681edf34d206965e86b3e94f536e4246");
    Bytes back(16);
    sm4DecryptBlock(ks, out.data(), back.data());
    EXPECT_EQ(back, key);
    sm4DecryptBlock(ks, out.data(), out.data());
    EXPECT_EQ(out, key);
}

}  // namespace
}  // namespace korvex::test
