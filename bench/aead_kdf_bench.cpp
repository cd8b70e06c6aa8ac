// GCM and CCM over 20000 bytes (the field capacity), ChaCha20-Poly1305 over
// 16 KiB and 1 MiB (both paths), and PBKDF2 with 4096 iterations and 32
// bytes: our engines beside OpenSSL on the same inputs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/chacha20_poly1305.h"
#include "algo/cipher/sm4.h"
#include "algo/digest/kdf.h"
#include "platform/cpu_features.h"

namespace {

// Times authenticated encryption, CMAC and PBKDF2 in our engines and in OpenSSL, with inputs both
// sides build from the same generator and seeds, so the rates in a pair can be compared.
// Fixed-size benchmarks are registered by the macros near the end during static initialization,
// the AES size matrix by registerSized at run time, and main then runs both sets. Each function
// prepares buffers before its loop, works once per pass, and reports throughput from the pass
// count afterwards. Our engines encrypt in place, while the timed OpenSSL calls write to a second
// buffer. SM4 is timed on our side only.
constexpr std::size_t kDataBytes = 20000;

// Fills n bytes with i * 31 + seed, cut to 8 bits. With seed 1 the bytes start 1, 32, 63, and
// index 9 gives 280, stored as 24. The factor is odd, so the pattern repeats only after 256 bytes.
// The same n and seed give the same bytes, which is how two benchmarks share an input without
// sharing a buffer.
std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return v;
}

// 16 bytes select AES-128 here and match the EVP_aes_128 ciphers below; SM4 takes the same bytes,
// its key size being fixed at 16.
const auto kKey = bytes(16, 1);
// 12 bytes is the nonce length OpenSSL assumes for GCM and ChaCha20-Poly1305, so some calls below
// leave it unset. In CCM it leaves 15 - 12 = 3 bytes for the message length, a limit of 2^24 - 1
// bytes, which the 1 MiB runs stay under.
const auto kIv = bytes(12, 2);
const auto kAad = bytes(20, 3);

void BM_KorvexAesGcm(benchmark::State& state)
{
    korvex::AesKey key;
    // The key is expanded before the loop, so the passes time only the sealing.
    korvex::aesSetKey(key, kKey.data(), kKey.size());
    auto data = bytes(kDataBytes, 4);
    std::uint8_t tag[16];
    for (auto _ : state) {
        // Sealing overwrites data, so the next pass encrypts this pass's output. The length stays
        // the same, and so does the amount of work.
        korvex::gcmEncrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(),
                           data.size(), tag, 16);
        // Marks the tag as used, so the compiler cannot drop the computation that produced it.
        benchmark::DoNotOptimize(tag);
    }
    // Counts message bytes only; the 20 bytes of associated data are left out, as on the OpenSSL
    // side.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBytes));
}

void BM_KorvexAesCcm(benchmark::State& state)
{
    korvex::AesKey key;
    korvex::aesSetKey(key, kKey.data(), kKey.size());
    auto data = bytes(kDataBytes, 4);
    std::uint8_t tag[16];
    for (auto _ : state) {
        korvex::ccmEncrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(),
                           data.size(), tag, 16);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBytes));
}

void BM_KorvexSm4Gcm(benchmark::State& state)
{
    korvex::Sm4Key key;
    korvex::sm4SetKey(key, kKey.data());
    auto data = bytes(kDataBytes, 4);
    std::uint8_t tag[16];
    for (auto _ : state) {
        korvex::gcmEncrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(),
                           data.size(), tag, 16);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBytes));
}

void BM_KorvexSm4Ccm(benchmark::State& state)
{
    korvex::Sm4Key key;
    korvex::sm4SetKey(key, kKey.data());
    auto data = bytes(kDataBytes, 4);
    std::uint8_t tag[16];
    for (auto _ : state) {
        korvex::ccmEncrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(),
                           data.size(), tag, 16);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBytes));
}

// Shared body of the two fixed-size OpenSSL runs. One context is reused, and each pass initializes
// it again with key and nonce, so that setup is part of the measured time. The ccm flag adds the
// two calls that CCM needs and GCM does not.
void openSslAead(benchmark::State& state, const EVP_CIPHER* cipher, bool ccm)
{
    auto data = bytes(kDataBytes, 4);
    std::vector<std::uint8_t> out(kDataBytes + 16);
    std::uint8_t tag[16];
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        // Only the cipher is chosen here. Key and nonce follow in a second init, because the nonce
        // length, and for CCM the tag length, must be settled before they are loaded.
        EVP_EncryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr);
        // Needed for CCM, whose default nonce length is not 12; for GCM it repeats the default.
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(kIv.size()), nullptr);
        if (ccm)
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, nullptr);
        EVP_EncryptInit_ex(ctx, nullptr, nullptr, kKey.data(), kIv.data());
        // CCM encodes the message length in its first block, so the total has to be announced,
        // with null input and output, before any associated data. The payload must then go in as a
        // single update.
        if (ccm)
            EVP_EncryptUpdate(ctx, nullptr, &len, nullptr, static_cast<int>(kDataBytes));
        EVP_EncryptUpdate(ctx, nullptr, &len, kAad.data(), static_cast<int>(kAad.size()));
        EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(kDataBytes));
        // len still holds the 20000 from the payload update, so the pointer is just past the
        // ciphertext. Neither mode emits bytes here, but the call completes the tag and must come
        // before the tag is read.
        EVP_EncryptFinal_ex(ctx, out.data() + len, &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
        benchmark::DoNotOptimize(tag);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kDataBytes));
}

void BM_OpenSslAesGcm(benchmark::State& state)
{
    openSslAead(state, EVP_aes_128_gcm(), false);
}
void BM_OpenSslAesCcm(benchmark::State& state)
{
    openSslAead(state, EVP_aes_128_ccm(), true);
}

// AES-GCM (sealing, and opening with the tag checked), AES-CCM and AES-CMAC
// over the 16 KiB and 1 MiB buffers, 128- and 256-bit keys, ours beside
// OpenSSL ("ours" and "openssl" in the names).
enum class Aead { Gcm, GcmOpen, Ccm, Cmac };

// Runs one AES mode at one key and message size. Opening has its own loop, since it needs a valid
// ciphertext and tag first; the other modes share the loop below and are picked by branch in each
// pass.
void oursAesSized(benchmark::State& state, Aead mode, std::size_t keyBytes, std::size_t n)
{
    const auto keyBytesV = bytes(keyBytes, 1);
    korvex::AesKey key;
    korvex::aesSetKey(key, keyBytesV.data(), keyBytesV.size());
    auto data = bytes(n, 4);
    std::uint8_t tag[16];
    if (mode == Aead::GcmOpen) {
        // The ciphertext and its tag once; each turn opens a fresh copy.
        korvex::gcmEncrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(), n,
                           tag, 16);
        std::vector<std::uint8_t> work(n);
        for (auto _ : state) {
            // Opening works in place, so without a new copy the second pass would authenticate
            // plaintext and the tag would not match. The copy falls inside the timed loop.
            std::memcpy(work.data(), data.data(), n);
            const bool ok = korvex::gcmDecrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), kAad.data(),
                                               kAad.size(), work.data(), n, tag, 16);
            benchmark::DoNotOptimize(ok);
            // Makes the compiler treat the buffer's contents as read, so the writes into it are
            // kept as well.
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
        return;
    }
    for (auto _ : state) {
        const korvex::BlockCipher cipher = korvex::blockCipherOf(key);
        if (mode == Aead::Gcm)
            korvex::gcmEncrypt(cipher, kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(), n, tag, 16);
        else if (mode == Aead::Ccm)
            korvex::ccmEncrypt(cipher, kIv.data(), kIv.size(), kAad.data(), kAad.size(), data.data(), n, tag, 16);
        else
            korvex::cmac(cipher, data.data(), n, tag);
        benchmark::DoNotOptimize(tag);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// OpenSSL side of the same matrix, with separate paths for CMAC, for opening and for the two
// sealing modes. A key length other than 16 selects the 256-bit ciphers, so callers must pass 16
// or 32.
void opensslAesSized(benchmark::State& state, Aead mode, std::size_t keyBytes, std::size_t n)
{
    const auto key = bytes(keyBytes, 1);
    auto data = bytes(n, 4);
    std::vector<std::uint8_t> out(n + 16);
    std::uint8_t tag[16];
    if (mode == Aead::Cmac) {
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
        EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
        char cipherName[16];
        // CMAC takes its block cipher by CBC name: 16 key bytes give "AES-128-CBC" and 32 give
        // "AES-256-CBC", 12 bytes with the terminator, within the 16 available.
        std::snprintf(cipherName, sizeof cipherName, "AES-%zu-CBC", keyBytes * 8);
        // Length 0 lets OpenSSL measure the string. The parameter points at cipherName without
        // copying it, so the array must outlive every init in the loop.
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("cipher", cipherName, 0), OSSL_PARAM_END};
        for (auto _ : state) {
            std::size_t len = 0;
            EVP_MAC_init(ctx, key.data(), key.size(), params);
            EVP_MAC_update(ctx, data.data(), n);
            EVP_MAC_final(ctx, tag, &len, sizeof tag);
            benchmark::DoNotOptimize(tag);
        }
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);
    } else if (mode == Aead::GcmOpen) {
        const EVP_CIPHER* cipher = keyBytes == 16 ? EVP_aes_128_gcm() : EVP_aes_256_gcm();
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int len = 0;
        EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), kIv.data());
        EVP_EncryptUpdate(ctx, nullptr, &len, kAad.data(), static_cast<int>(kAad.size()));
        // Encrypts data onto itself once, untimed, leaving the ciphertext that the passes open.
        EVP_EncryptUpdate(ctx, data.data(), &len, data.data(), static_cast<int>(n));
        EVP_EncryptFinal_ex(ctx, out.data(), &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
        for (auto _ : state) {
            EVP_DecryptInit_ex(ctx, cipher, nullptr, key.data(), kIv.data());
            // The expected tag must be in place before the final call, which compares it and
            // returns a positive value only on a match.
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, tag);
            EVP_DecryptUpdate(ctx, nullptr, &len, kAad.data(), static_cast<int>(kAad.size()));
            // Plaintext goes to out, so data remains ciphertext for the next pass and no copy is
            // needed.
            EVP_DecryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(n));
            const int ok = EVP_DecryptFinal_ex(ctx, out.data() + len, &len);
            benchmark::DoNotOptimize(ok);
            benchmark::ClobberMemory();
        }
        EVP_CIPHER_CTX_free(ctx);
    } else {
        const bool ccm = mode == Aead::Ccm;
        const EVP_CIPHER* cipher = ccm ? (keyBytes == 16 ? EVP_aes_128_ccm() : EVP_aes_256_ccm())
                                       : (keyBytes == 16 ? EVP_aes_128_gcm() : EVP_aes_256_gcm());
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        for (auto _ : state) {
            int len = 0;
            EVP_EncryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr);
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, static_cast<int>(kIv.size()), nullptr);
            if (ccm)
                EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, nullptr);
            EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), kIv.data());
            if (ccm)
                EVP_EncryptUpdate(ctx, nullptr, &len, nullptr, static_cast<int>(n));
            EVP_EncryptUpdate(ctx, nullptr, &len, kAad.data(), static_cast<int>(kAad.size()));
            EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(n));
            EVP_EncryptFinal_ex(ctx, out.data() + len, &len);
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
            benchmark::DoNotOptimize(tag);
        }
        EVP_CIPHER_CTX_free(ctx);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

// Registers 4 modes by 2 key sizes by 2 lengths, each for both engines: 32 benchmarks with names
// such as "aes128_gcm_16k/ours". Must run before the benchmarks are started.
void registerSized()
{
    const std::pair<const char*, Aead> modes[] = {
        {"gcm", Aead::Gcm}, {"gcm_open", Aead::GcmOpen}, {"ccm", Aead::Ccm}, {"cmac", Aead::Cmac}};
    for (const auto& [modeName, mode] : modes) {
        for (const std::size_t keyBytes : {std::size_t{16}, std::size_t{32}}) {
            // std::pair deduces const char* for both names and std::size_t for both sizes, so the
            // entries share one type, as a braced list in a range-for requires.
            for (const auto& [sizeName, n] :
                 {std::pair{"16k", std::size_t{16384}}, std::pair{"1m", std::size_t{1} << 20}}) {
                const std::string base = "aes" + std::to_string(keyBytes * 8) + "_" + modeName + "_" + sizeName;
                benchmark::RegisterBenchmark((base + "/ours").c_str(), oursAesSized, mode, keyBytes, n);
                benchmark::RegisterBenchmark((base + "/openssl").c_str(), opensslAesSized, mode, keyBytes, n);
            }
        }
    }
}

// ChaCha20-Poly1305 sealing `state.range(0)` bytes; range(1) 0 forces the
// portable path.
void BM_KorvexChaChaPoly(benchmark::State& state)
{
    // A named local, so it lives until the function returns and covers the whole loop.
    const korvex::platform::ScopedCpuFeatures features(state.range(1) != 0 ? korvex::platform::detectedCpuFeatures()
                                                                           : korvex::platform::kPortableOnly);
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto key = bytes(32, 7);
    auto data = bytes(n, 4);
    std::uint8_t tag[16];
    for (auto _ : state) {
        korvex::chacha20Poly1305Encrypt(key.data(), kIv.data(), kAad.data(), kAad.size(), data.data(), n, tag);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_OpenSslChaChaPoly(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto key = bytes(32, 7);
    auto data = bytes(n, 4);
    std::vector<std::uint8_t> out(n + 16);
    std::uint8_t tag[16];
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int len = 0;
        // One init suffices, since the cipher's default nonce length already equals the 12 bytes
        // of kIv.
        EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key.data(), kIv.data());
        EVP_EncryptUpdate(ctx, nullptr, &len, kAad.data(), static_cast<int>(kAad.size()));
        EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(n));
        EVP_EncryptFinal_ex(ctx, out.data() + len, &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
        benchmark::DoNotOptimize(tag);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

const auto kPassword = bytes(15, 5);
const auto kSalt = bytes(11, 6);

// SHA-256 and SM3 both yield 32 bytes, so dk is a single PBKDF2 block and a pass costs 4096
// rounds; a longer dk would multiply the work and make the reported rate wrong.
void korvexPbkdf2(benchmark::State& state, korvex::DigestKind kind)
{
    std::uint8_t dk[32];
    for (auto _ : state) {
        korvex::pbkdf2(kind, kPassword.data(), kPassword.size(), kSalt.data(), kSalt.size(), 4096, dk, sizeof dk);
        benchmark::DoNotOptimize(dk);
    }
    // Reports PBKDF2 rounds per second rather than passes: at 1 ms a pass, 4096000.
    state.counters["iterations/s"] =
        benchmark::Counter(4096.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void openSslPbkdf2(benchmark::State& state, const EVP_MD* md)
{
    std::uint8_t dk[32];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(kPassword.data()), static_cast<int>(kPassword.size()),
                          kSalt.data(), static_cast<int>(kSalt.size()), 4096, md, sizeof dk, dk);
        benchmark::DoNotOptimize(dk);
    }
    state.counters["iterations/s"] =
        benchmark::Counter(4096.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_KorvexPbkdf2Sha256(benchmark::State& state)
{
    korvexPbkdf2(state, korvex::DigestKind::Sha256);
}
void BM_OpenSslPbkdf2Sha256(benchmark::State& state)
{
    openSslPbkdf2(state, EVP_sha256());
}
void BM_KorvexPbkdf2Sm3(benchmark::State& state)
{
    korvexPbkdf2(state, korvex::DigestKind::Sm3);
}
void BM_OpenSslPbkdf2Sm3(benchmark::State& state)
{
    openSslPbkdf2(state, EVP_sm3());
}

BENCHMARK(BM_KorvexAesGcm);
BENCHMARK(BM_OpenSslAesGcm);
BENCHMARK(BM_KorvexAesCcm);
BENCHMARK(BM_OpenSslAesCcm);
BENCHMARK(BM_KorvexSm4Gcm);
BENCHMARK(BM_KorvexSm4Ccm);
// The product gives four runs, each size with detected CPU features (1) and without (0); ArgNames
// labels both values in the output.
BENCHMARK(BM_KorvexChaChaPoly)->ArgNames({"bytes", "accelerated"})->ArgsProduct({{16384, 1 << 20}, {1, 0}});
BENCHMARK(BM_OpenSslChaChaPoly)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_KorvexPbkdf2Sha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslPbkdf2Sha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvexPbkdf2Sm3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslPbkdf2Sm3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    registerSized();
    // Removes the flags the library knows from argv; whatever remains is reported as unrecognized
    // and ends the program with 1 before anything is timed.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
