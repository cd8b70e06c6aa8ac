// RSA-2048 for firmware signing beside OpenSSL in the same run: the private
// operation (RSADP, what signing and OAEP decryption cost) and a whole
// RSASSA-PSS signature over a SHA-256 digest. The key is one made by
// rsaGenerate, handed to OpenSSL through its PKCS#8 encoding. After the runs
// it prints ours over OpenSSL's (goal: 1.50 or less).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "algo/keys/rsa_schemes.h"

namespace {

using korvex::keys::Bytes;

// Times RSA-2048 private operations and PSS signatures on one shared key, so both libraries work
// with the same numbers. main calls sameResult before any benchmark; that builds the fixture and
// ends the program when setup fails or the two outputs differ. The timed functions rely on this
// and use engine and pkey without testing them. RatioReporter collects CPU seconds by benchmark
// name while it prints the normal table, and main looks up the pairs to print the ratios.
struct Fixture {
    korvex::keys::Key key;
    korvex::keys::RsaEngine engine;
    EVP_PKEY* pkey = nullptr;
    Bytes input;  // a 2048-bit value below n
    Bytes mHash;
    bool ok = false;
};

// Builds the key once: made is a function-local static, so its lambda runs on the first call only,
// and x is declared before it so that it exists by then. A failed generation or load returns early
// and leaves ok false.
Fixture& fixture()
{
    static Fixture x;
    static const bool made = [] {
        std::string error;
        if (korvex::keys::rsaGenerate(2048, x.key, error) != korvex::platform::RunEnd::Done ||
            !x.engine.load(x.key, error))
            return false;
        const Bytes der = korvex::keys::writePkcs8(x.key);
        // d2i_AutoPrivateKey moves the pointer past what it has read, so it gets a separate
        // pointer variable.
        const unsigned char* p = der.data();
        x.pkey = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size()));
        x.input.assign(256, 0x5a);
        // A zero top byte keeps the value below 2^2040, while a 2048-bit n is at least 2^2047. The
        // length stays 256 bytes, as RSA_NO_PADDING wants.
        x.input[0] = 0x00;
        x.mHash = korvex::keys::rsaDigest(korvex::keys::RsaHash::Sha256, Bytes{'f', 'w'});
        x.ok = x.pkey != nullptr;
        return true;
    }();
    (void)made;
    return x;
}

void BM_KorvexRsa2048Private(benchmark::State& state)
{
    Fixture& f = fixture();
    korvex::platform::SecretBytes out;
    for (auto _ : state) {
        if (!f.engine.privateOp(f.input, out))
            state.SkipWithError("privateOp failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_OpenSslRsa2048Private(benchmark::State& state)
{
    Fixture& f = fixture();
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(f.pkey, nullptr);
    EVP_PKEY_decrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
    Bytes out(256);
    for (auto _ : state) {
        std::size_t len = out.size();
        if (EVP_PKEY_decrypt(ctx, out.data(), &len, f.input.data(), f.input.size()) != 1)
            state.SkipWithError("EVP_PKEY_decrypt failed");
        benchmark::DoNotOptimize(out.data());
    }
    EVP_PKEY_CTX_free(ctx);
}

void BM_KorvexRsa2048PssSign(benchmark::State& state)
{
    Fixture& f = fixture();
    korvex::platform::SecretBytes sig;
    Bytes salt(32);
    for (auto _ : state) {
        // EVP_PKEY_sign draws its salt inside the call, so ours draws a fresh one inside the timed
        // loop too.
        korvex::keys::randomBytes(salt);
        korvex::keys::PssTrace t;
        // 2047 is the modulus length less one: the encoding fills 256 bytes with its top bit
        // clear, which keeps it below n.
        korvex::keys::emsaPssEncode(korvex::keys::RsaHash::Sha256, f.mHash, salt, 2047, t);
        if (!f.engine.privateOp(t.em, sig))
            state.SkipWithError("privateOp failed");
        benchmark::DoNotOptimize(sig.data());
    }
}

void BM_OpenSslRsa2048PssSign(benchmark::State& state)
{
    Fixture& f = fixture();
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(f.pkey, nullptr);
    EVP_PKEY_sign_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PSS_PADDING);
    EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256());
    EVP_PKEY_CTX_set_rsa_pss_saltlen(ctx, 32);
    Bytes sig(256);
    for (auto _ : state) {
        std::size_t len = sig.size();
        if (EVP_PKEY_sign(ctx, sig.data(), &len, f.mHash.data(), f.mHash.size()) != 1)
            state.SkipWithError("EVP_PKEY_sign failed");
        benchmark::DoNotOptimize(sig.data());
    }
    EVP_PKEY_CTX_free(ctx);
}

BENCHMARK(BM_KorvexRsa2048Private)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslRsa2048Private)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KorvexRsa2048PssSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslRsa2048PssSign)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Keeps plain iteration runs, not aggregates. The adjusted time is in the benchmark's
        // display unit, so 600 us divided by the multiplier 1e6 is stored as 0.0006 s. Repeated
        // runs share a name, and the last one stays.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                seconds[r.benchmark_name()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    std::map<std::string, double> seconds;
};

// The two private operations must agree before their times mean anything.
bool sameResult()
{
    Fixture& f = fixture();
    if (!f.ok)
        return false;
    korvex::platform::SecretBytes ours;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(f.pkey, nullptr);
    Bytes ref(256);
    std::size_t len = ref.size();
    const bool done = EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1 &&
                      EVP_PKEY_decrypt(ctx, ref.data(), &len, f.input.data(), f.input.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    // Vector equality compares lengths as well, so privateOp has to return all 256 bytes, leading
    // zeros included.
    return done && f.engine.privateOp(f.input, ours) && Bytes(ours.begin(), ours.end()) == ref;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!sameResult()) {
        std::fprintf(stderr, "RSA private operations disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&reporter](const char* what, const char* ours, const char* ref) {
        const auto a = reporter.seconds.find(ours), b = reporter.seconds.find(ref);
        // A filter can leave out either side, and then no ratio is printed.
        if (a != reporter.seconds.end() && b != reporter.seconds.end() && b->second > 0)
            std::printf("%s, ours / OpenSSL: %.1f us / %.1f us = ratio %.2f (goal: 1.50 or less)\n", what,
                        a->second * 1e6, b->second * 1e6, a->second / b->second);
    };
    std::printf("\n");
    ratio("RSA-2048 private operation", "BM_KorvexRsa2048Private", "BM_OpenSslRsa2048Private");
    ratio("RSA-2048 PSS signature of a SHA-256 digest", "BM_KorvexRsa2048PssSign", "BM_OpenSslRsa2048PssSign");
    // The fixture does not free pkey itself, so this has to come after its last use.
    EVP_PKEY_free(fixture().pkey);
    benchmark::Shutdown();
    return 0;
}
