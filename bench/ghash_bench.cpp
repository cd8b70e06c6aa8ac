// GHASH alone (both paths) beside OpenSSL's GMAC (AES-GCM over associated
// data only: GHASH and one block of AES), and AES-GCM beside OpenSSL's, over
// 16 KiB and 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <openssl/evp.h>

#include "algo/cipher/aead.h"
#include "algo/cipher/aes.h"
#include "algo/cipher/ghash.h"
#include "platform/cpu_features.h"

namespace {

// The seed shifts the whole pattern, so key, IV and data differ: with seed 1 the bytes start 1,
// 32, 63, with seed 4 they start 4, 35, 66.
std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return v;
}

// Sixteen bytes match the AES-128 cipher used below, and 12 bytes are GCM's default IV length,
// which OpenSSL assumes because no other length is set.
const auto kKey = bytes(16, 1);
const auto kIv = bytes(12, 2);

void ghash(benchmark::State& state, const korvex::platform::CpuFeatures& features)
{
    korvex::platform::ScopedCpuFeatures force(features);
    const auto data = bytes(static_cast<std::size_t>(state.range(0)), 4);
    std::uint8_t y[16];
    for (auto _ : state) {
        // A fresh object per iteration starts a new hash, so the time includes the set-up from the
        // key.
        korvex::Ghash g(kKey.data());
        // The length counts 16-byte blocks, not bytes: 16384 bytes make 1024 blocks. Sizes
        // registered for this benchmark must be multiples of 16, or the division drops the tail.
        g.update(data.data(), data.size() / 16);
        g.value(y);
        benchmark::DoNotOptimize(y);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_KorvexGhash(benchmark::State& state)
{
    ghash(state, korvex::platform::detectedCpuFeatures());
}

void BM_KorvexGhashPortable(benchmark::State& state)
{
    ghash(state, korvex::platform::kPortableOnly);
}

void BM_OpenSslGmac(benchmark::State& state)
{
    const auto data = bytes(static_cast<std::size_t>(state.range(0)), 4);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::uint8_t tag[16];
    int len = 0;
    for (auto _ : state) {
        EVP_EncryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, kKey.data(), kIv.data());
        // A null output pointer marks the input as associated data: it is authenticated and
        // nothing is encrypted.
        EVP_EncryptUpdate(ctx, nullptr, &len, data.data(), static_cast<int>(data.size()));
        // GCM writes no bytes at this step, so tag merely serves as a valid pointer; the real tag
        // can be fetched only afterwards.
        EVP_EncryptFinal_ex(ctx, tag, &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
        benchmark::DoNotOptimize(tag);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_KorvexAesGcmSized(benchmark::State& state)
{
    korvex::AesKey key;
    // Key expansion happens once, outside the timed loop.
    korvex::aesSetKey(key, kKey.data(), kKey.size());
    auto data = bytes(static_cast<std::size_t>(state.range(0)), 4);
    std::uint8_t tag[16];
    for (auto _ : state) {
        // The data goes in as one writable buffer with no separate output, so it is not refilled
        // between iterations; the length, which sets the amount of work, stays the same.
        korvex::gcmEncrypt(korvex::blockCipherOf(key), kIv.data(), kIv.size(), nullptr, 0, data.data(), data.size(),
                           tag, 16);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenSslAesGcmSized(benchmark::State& state)
{
    auto data = bytes(static_cast<std::size_t>(state.range(0)), 4);
    // GCM adds no padding, so the ciphertext needs exactly the input's length.
    std::vector<std::uint8_t> out(data.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::uint8_t tag[16];
    int len = 0;
    for (auto _ : state) {
        EVP_EncryptInit_ex(ctx, EVP_aes_128_gcm(), nullptr, kKey.data(), kIv.data());
        EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(data.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + len, &len);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag);
        benchmark::DoNotOptimize(tag);
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_KorvexGhash)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_KorvexGhashPortable)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_OpenSslGmac)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_KorvexAesGcmSized)->Arg(16384)->Arg(1 << 20);
BENCHMARK(BM_OpenSslAesGcmSized)->Arg(16384)->Arg(1 << 20);

BENCHMARK_MAIN();
