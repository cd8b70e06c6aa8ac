// SM9: the arithmetic the pairing is made of (Fp product, Fp12 product and
// square, Miller loop, final exponentiation), one pairing, and each
// operation of GB/T 38635.2 on the Annex keys. Signing, encryption,
// encapsulation and key exchange run under a prepared master public key (its
// pairing value g computed once); each run draws a fresh random number.
// Goals: pairing <= 1.5 ms, signature <= 2 ms, verification <= 4 ms.
#include <benchmark/benchmark.h>

#include <cstring>

#include "algo/sm9/sm9.h"
#include "algo/sm9/sm9_pairing.h"

namespace {

using namespace korvex;
using namespace korvex::sm9;

// The length stops at the first zero byte and leaves the terminator out, so this suits plain text
// only. Callers pass string literals, whose storage lasts for the whole program.
Sm9Bytes text(const char* s)
{
    return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)};
}

// Inputs shared by the benchmarks, built in order of dependence: master public keys from the two
// master secrets, the prepared masters from those, the user keys, and last a signature and a
// ciphertext made with them. Moving a step up would feed it a member that is not filled yet.
struct Keys {
    Keys()
    {
        const std::uint8_t k[32] = {0x00, 0x01, 0x30, 0xE7, 0x84, 0x59, 0xD7, 0x85, 0x45, 0xCB, 0x54,
                                    0xC5, 0x87, 0xE0, 0x2C, 0xF4, 0x80, 0xCE, 0x0B, 0x66, 0x34, 0x0F,
                                    0x31, 0x9F, 0x34, 0x8A, 0x1D, 0x5B, 0x1F, 0x2D, 0xC5, 0xF4};
        std::memcpy(ks.data(), k, 32);
        std::memcpy(ke.data(), k, 32);
        // The last byte becomes 0xF4 ^ 0x55 = 0xA1, so the encryption master key differs from the
        // signing one.
        ke[31] ^= 0x55;
        sm9SignMasterPublicKey(ks, ppubs);
        sm9EncMasterPublicKey(ke, ppube);
        sm9PrepareSignMaster(ppubs, sign);
        sm9PrepareEncMaster(ppube, enc);
        sm9ExtractSignKey(ks, text("Alice"), kSm9HidSign, dsA);
        sm9ExtractEncKey(ke, text("Bob"), kSm9HidEncrypt, deB);
        // Encryption and exchange keys come from the same master key ke; the different hid value
        // separates them, so Bob's deB cannot stand in for an exchange key.
        sm9ExtractEncKey(ke, text("Alice"), kSm9HidExchange, xA);
        sm9ExtractEncKey(ke, text("Bob"), kSm9HidExchange, xB);
        Sm9Scalar r;
        sm9RandomScalar(r);
        // BM_Verify checks this signature, so its identity and message must stay the same as the
        // ones used here.
        sm9Sign(sign, dsA, text("Chinese IBS standard"), r, signature);
        sm9RandomScalar(r);
        // BM_Decrypt opens this ciphertext with deB, so the identity Bob and the Stream mode must
        // match there.
        sm9Encrypt(enc, text("Bob"), text("Chinese IBE standard"), r, Sm9Cipher::Stream, ciphertext);
    }
    Sm9MasterKey ks, ke;
    Sm9G2Bytes ppubs;
    Sm9G1Bytes ppube;
    Sm9SignMaster sign;
    Sm9EncMaster enc;
    Sm9SignUserKey dsA;
    Sm9EncUserKey deB, xA, xB;
    Sm9Signature signature;
    std::vector<std::uint8_t> ciphertext;
};

// Built on the first call and shared from then on. It is const, so benchmarks that change a value
// work on a copy.
const Keys& keys()
{
    static const Keys k;
    return k;
}

void BM_FpMul(benchmark::State& state)
{
    Fp a = fpFromHex("93DE051D62BF718FF5ED0704487D01D6E1E4086909DC3280E8C4E4817C66DDDD");
    const Fp b = fpFromHex("21FE8DDA4F21E607631065125C395BBC1C1C00CBFA6024350C464CD70A3EA616");
    for (auto _ : state) {
        // Each product is the input of the next, so the compiler cannot move the work out of the
        // loop, and the time is that of a dependent chain. The Fp12 benchmarks below do the same.
        a = mul(a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_FpMul);

void BM_Fp12Mul(benchmark::State& state)
{
    Fp12 a = keys().sign.g;
    const Fp12 b = keys().enc.g;
    for (auto _ : state) {
        a = mul(a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Fp12Mul);

void BM_Fp12Sqr(benchmark::State& state)
{
    Fp12 a = keys().sign.g;
    for (auto _ : state) {
        a = sqr(a);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_Fp12Sqr);

void BM_MillerLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(millerLoop(generatorP1(), keys().sign.ppubs));
}
BENCHMARK(BM_MillerLoop)->Unit(benchmark::kMicrosecond);

void BM_FinalExponentiation(benchmark::State& state)
{
    // The Miller value is computed before the loop, so only the final step is timed. The inputs
    // equal those of BM_MillerLoop and BM_Pairing, so the two parts can be compared with the
    // whole.
    const Fp12 f = millerLoop(generatorP1(), keys().sign.ppubs);
    for (auto _ : state)
        benchmark::DoNotOptimize(finalExponentiation(f));
}
BENCHMARK(BM_FinalExponentiation)->Unit(benchmark::kMicrosecond);

void BM_Pairing(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pairing(generatorP1(), keys().sign.ppubs));
}
BENCHMARK(BM_Pairing)->Unit(benchmark::kMicrosecond);

void BM_GtPowSecret(benchmark::State& state)
{
    Sm9Scalar r;
    // Drawn once, before the loop: the time covers the power alone, without the random generator,
    // and every iteration uses the same exponent. The two point multiplications below are set up
    // the same way.
    sm9RandomScalar(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(powSecret(keys().sign.g, r.data()));
}
BENCHMARK(BM_GtPowSecret)->Unit(benchmark::kMicrosecond);

void BM_G1Mul(benchmark::State& state)
{
    Sm9Scalar r;
    sm9RandomScalar(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(pointMul(generatorP1(), r.data()));
}
BENCHMARK(BM_G1Mul)->Unit(benchmark::kMicrosecond);

void BM_G2Mul(benchmark::State& state)
{
    Sm9Scalar r;
    sm9RandomScalar(r);
    for (auto _ : state)
        benchmark::DoNotOptimize(pointMul(generatorP2(), r.data()));
}
BENCHMARK(BM_G2Mul)->Unit(benchmark::kMicrosecond);

void BM_ExtractSignKey(benchmark::State& state)
{
    Sm9SignUserKey d;
    for (auto _ : state)
        benchmark::DoNotOptimize(sm9ExtractSignKey(keys().ks, text("Alice"), kSm9HidSign, d));
}
BENCHMARK(BM_ExtractSignKey)->Unit(benchmark::kMicrosecond);

void BM_PrepareSignMaster(benchmark::State& state)
{
    Sm9SignMaster m;
    // Starts from the encoded public key in each iteration. This is the set-up cost that BM_Sign
    // and BM_Verify do not show, since they use the master prepared in Keys.
    for (auto _ : state)
        benchmark::DoNotOptimize(sm9PrepareSignMaster(keys().ppubs, m));
}
BENCHMARK(BM_PrepareSignMaster)->Unit(benchmark::kMicrosecond);

void BM_Sign(benchmark::State& state)
{
    Sm9Signature sig;
    Sm9Scalar r;
    for (auto _ : state) {
        // A signature's random number must not be used twice, so the draw belongs to the operation
        // and is timed with it. Encryption, encapsulation and key exchange do likewise.
        sm9RandomScalar(r);
        benchmark::DoNotOptimize(sm9Sign(keys().sign, keys().dsA, text("Chinese IBS standard"), r, sig));
    }
}
BENCHMARK(BM_Sign)->Unit(benchmark::kMicrosecond);

void BM_Verify(benchmark::State& state)
{
    const Keys& k = keys();
    for (auto _ : state) {
        const Sm9Status s =
            sm9Verify(k.sign, text("Alice"), text("Chinese IBS standard"), k.signature.h, k.signature.s);
        // A refused signature ends the run with an error, so the time of an early rejection is not
        // reported as that of a verification.
        if (s != Sm9Status::Ok)
            state.SkipWithError("verification failed");
    }
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMicrosecond);

void BM_Encrypt(benchmark::State& state)
{
    std::vector<std::uint8_t> c;
    Sm9Scalar r;
    for (auto _ : state) {
        sm9RandomScalar(r);
        benchmark::DoNotOptimize(
            sm9Encrypt(keys().enc, text("Bob"), text("Chinese IBE standard"), r, Sm9Cipher::Stream, c));
    }
}
BENCHMARK(BM_Encrypt)->Unit(benchmark::kMicrosecond);

void BM_Decrypt(benchmark::State& state)
{
    std::vector<std::uint8_t> m;
    for (auto _ : state) {
        if (sm9Decrypt(text("Bob"), keys().deB, keys().ciphertext, Sm9Cipher::Stream, m) != Sm9Status::Ok)
            state.SkipWithError("decryption failed");
    }
}
BENCHMARK(BM_Decrypt)->Unit(benchmark::kMicrosecond);

void BM_Encapsulate(benchmark::State& state)
{
    std::vector<std::uint8_t> k;
    Sm9G1Bytes c;
    Sm9Scalar r;
    for (auto _ : state) {
        sm9RandomScalar(r);
        benchmark::DoNotOptimize(sm9Encapsulate(keys().enc, text("Bob"), r, 32, k, c));
    }
}
BENCHMARK(BM_Encapsulate)->Unit(benchmark::kMicrosecond);

// One side of a key exchange: its R, then g1, g2, g3, SK and both
// confirmation values from the peer's R.
void BM_KeyExchangeOneSide(benchmark::State& state)
{
    const Keys& k = keys();
    Sm9Scalar rA, rB;
    sm9RandomScalar(rB);
    Sm9G1Bytes ra, rb;
    // Plays the peer, Bob, once before the loop. Each side makes its R for the other's identity:
    // Bob's rb is made for Alice, and Alice's ra, inside the loop, for Bob.
    sm9ExchangeEphemeral(k.enc, text("Alice"), rB, rb);
    for (auto _ : state) {
        sm9RandomScalar(rA);
        sm9ExchangeEphemeral(k.enc, text("Bob"), rA, ra);
        Sm9ExchangeResult result;
        benchmark::DoNotOptimize(
            sm9ExchangeKeys(k.enc, true, text("Alice"), text("Bob"), k.xA, rA, rb, 16, {}, result));
    }
}
BENCHMARK(BM_KeyExchangeOneSide)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which runs the benchmarks registered above, so it has to stand outside the
// unnamed namespace.
BENCHMARK_MAIN();
