// ECDSA P-256 and Ed25519, ours beside OpenSSL in the same run, at two
// levels:
//  - the engine call (algo/keys/signatures: a Key as the items hold it,
//    private and public half, in; DER or R||S out) beside OpenSSL signing
//    with an EVP_PKEY it already holds, a fresh EVP_PKEY_CTX / EVP_MD_CTX
//    per operation as an application makes one;
//  - the whole item through the Workbench ("ECDSA_P256" / "Ed25519", the
//    key as a PKCS#8 or SubjectPublicKeyInfo PEM, 32 bytes of message hex)
//    beside OpenSSL doing the same job from the same PEM: read the key,
//    hash and sign (or verify).
// And "ASN.1解析" over a 1 MB DER file of certificates one after another in
// one SEQUENCE, the size a certificate store or a firmware bundle reaches.
// After the runs it prints ours/OpenSSL time ratios (goal: 1.20 or less).
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "algo/asn1/der.h"
#include "algo/asn1/pem.h"
#include "algo/keys/key_codec.h"
#include "algo/keys/signatures.h"
#include "catalogue/catalogue.h"
#include "platform/codepage.h"
#include "text/hex_text.h"
#include "workbench/workbench.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using korvex::Field;
using korvex::Workbench;
namespace keys = korvex::keys;

// Times signing, verifying and ASN.1 viewing, pairing each of our signature runs with an OpenSSL
// run on the same key and message. A KeySet per algorithm, generated by OpenSSL on first use,
// feeds them: engine benchmarks take its parsed keys, item benchmarks its PEM text, and
// certificate signs with its EC key. Our item runs go through runItemBench, which puts the input
// fields back outside the timed part. The /ours and /openssl suffixes given at registration are
// what RatioReporter joins on when it prints the ratios at the end.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

class QuietHost : public korvex::WorkbenchHost {
public:
    void messageBox(std::u16string_view) override {}
};

std::u16string widen(const std::string& s)
{
    return korvex::widenLatin1(s);
}

// One key of a type: OpenSSL's EVP_PKEY, our Key read from OpenSSL's own
// PKCS#8, and both PEMs.
struct KeySet {
    // Generates with OpenSSL, exports PKCS#8 and SubjectPublicKeyInfo DER, then reads the private
    // DER back with our own reader, so that key and pkey stand for the same key pair. The PEMs are
    // wrapped from the same two DER buffers.
    explicit KeySet(const char* algorithm)
    {
        pkey.reset(std::string(algorithm) == "EC" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")
                                                  : EVP_PKEY_Q_keygen(nullptr, nullptr, algorithm));
        PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(pkey.get());
        // A null pointer makes i2d allocate the buffer, which is why it is copied into a Bytes and
        // released with OPENSSL_free.
        unsigned char* der = nullptr;
        const int derLen = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
        PKCS8_PRIV_KEY_INFO_free(info);
        privateDer.assign(der, der + derLen);
        OPENSSL_free(der);
        unsigned char* spki = nullptr;
        const int spkiLen = i2d_PUBKEY(pkey.get(), &spki);
        publicDer.assign(spki, spki + spkiLen);
        OPENSSL_free(spki);
        keys::KeyForm form{};
        std::string error;
        if (!keys::readDerKey(privateDer, key, form, error) || !keys::completeAndCheck(key, checked, error))
            std::fprintf(stderr, "our key reader refused OpenSSL's key: %s\n", error.c_str());
        // Verification gets a copy with the private half emptied and hasPrivate cleared, so it has
        // to work from the public half alone.
        publicKey = key;
        publicKey.priv = korvex::platform::SecretBytes();
        publicKey.hasPrivate = false;
        privatePem = korvex::asn1::writePem("PRIVATE KEY", privateDer, "\n");
        publicPem = korvex::asn1::writePem("PUBLIC KEY", publicDer, "\n");
    }
    PkeyPtr pkey;
    Bytes privateDer, publicDer;
    std::string privatePem, publicPem;
    keys::Key key, publicKey;
    bool checked = false;
};

// Built on the first call and shared from then on, so our ECDSA runs, OpenSSL's and the
// certificate all use one key.
const KeySet& ecKeys()
{
    static const KeySet k("EC");
    return k;
}

const KeySet& edKeys()
{
    static const KeySet k("ED25519");
    return k;
}

// Fixed pattern i * 7 + 3: 3, 10, 17 and so on up to 220 for i = 31, so nothing wraps. The engine
// ECDSA runs pass these 32 bytes as the digest itself; the ECDSA item runs pass them as the
// message to be hashed.
Bytes message32()
{
    Bytes m(32);
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return m;
}

// --- OpenSSL ------------------------------------------------------------------

bool opensslEcdsaSign(EVP_PKEY* k, const Bytes& e, Bytes& der)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(k, nullptr);
    // A P-256 signature in DER takes at most 72 bytes, 2 for the SEQUENCE header and twice 2 + 33
    // for the integers, so 80 is enough. The size varies from one signature to the next, hence the
    // cut to len afterwards.
    der.resize(80);
    std::size_t len = der.size();
    const bool ok =
        ctx && EVP_PKEY_sign_init(ctx) == 1 && EVP_PKEY_sign(ctx, der.data(), &len, e.data(), e.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    der.resize(len);
    return ok;
}

bool opensslEcdsaVerify(EVP_PKEY* k, const Bytes& e, const Bytes& der)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(k, nullptr);
    const bool ok =
        ctx && EVP_PKEY_verify_init(ctx) == 1 && EVP_PKEY_verify(ctx, der.data(), der.size(), e.data(), e.size()) == 1;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

// EVP_DigestSign: SHA-256 then ECDSA, or Ed25519 over the message itself.
bool opensslDigestSign(EVP_PKEY* k, const EVP_MD* md, const Bytes& m, Bytes& sig)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    sig.resize(80);
    std::size_t len = sig.size();
    // Ed25519 needs a null md and works through the one-shot EVP_DigestSign, not through update
    // and final.
    const bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, md, nullptr, k) == 1 &&
                    EVP_DigestSign(ctx, sig.data(), &len, m.data(), m.size()) == 1;
    EVP_MD_CTX_free(ctx);
    sig.resize(len);
    return ok;
}

bool opensslDigestVerify(EVP_PKEY* k, const EVP_MD* md, const Bytes& m, const Bytes& sig)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, md, nullptr, k) == 1 &&
                    EVP_DigestVerify(ctx, sig.data(), sig.size(), m.data(), m.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

PkeyPtr readPrivatePem(const std::string& pem)
{
    // The BIO only refers to the string's memory, so pem must outlive it; the parsed key is
    // independent and belongs to the caller through PkeyPtr.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    PkeyPtr k(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return k;
}

PkeyPtr readPublicPem(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    PkeyPtr k(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return k;
}

// --- engine calls -------------------------------------------------------------

void BM_EcdsaSignOurs(benchmark::State& state)
{
    const KeySet& k = ecKeys();
    const Bytes e = message32();
    Bytes der;
    for (auto _ : state)
        if (!keys::ecdsaSignDigest(k.key, e, der))
            state.SkipWithError("ecdsaSignDigest failed");
}

void BM_EcdsaSignOpenSsl(benchmark::State& state)
{
    const KeySet& k = ecKeys();
    const Bytes e = message32();
    Bytes der;
    for (auto _ : state)
        if (!opensslEcdsaSign(k.pkey.get(), e, der))
            state.SkipWithError("EVP_PKEY_sign failed");
}

void BM_EcdsaVerifyOurs(benchmark::State& state)
{
    const KeySet& k = ecKeys();
    const Bytes e = message32();
    Bytes der;
    // OpenSSL makes the signature once, outside the loop, so our verifier has to accept one that
    // our signer did not make.
    opensslEcdsaSign(k.pkey.get(), e, der);
    for (auto _ : state)
        if (!keys::ecdsaVerifyDigest(k.publicKey, e, der))
            state.SkipWithError("ecdsaVerifyDigest failed");
}

void BM_EcdsaVerifyOpenSsl(benchmark::State& state)
{
    const KeySet& k = ecKeys();
    const Bytes e = message32();
    Bytes der;
    opensslEcdsaSign(k.pkey.get(), e, der);
    for (auto _ : state)
        if (!opensslEcdsaVerify(k.pkey.get(), e, der))
            state.SkipWithError("EVP_PKEY_verify failed");
}

void BM_Ed25519SignOurs(benchmark::State& state)
{
    const KeySet& k = edKeys();
    const Bytes m = message32();
    Bytes sig;
    for (auto _ : state)
        if (!keys::ed25519Sign(k.key, m, sig))
            state.SkipWithError("ed25519Sign failed");
}

void BM_Ed25519SignOpenSsl(benchmark::State& state)
{
    const KeySet& k = edKeys();
    const Bytes m = message32();
    Bytes sig;
    for (auto _ : state)
        if (!opensslDigestSign(k.pkey.get(), nullptr, m, sig))
            state.SkipWithError("EVP_DigestSign failed");
}

void BM_Ed25519VerifyOurs(benchmark::State& state)
{
    const KeySet& k = edKeys();
    const Bytes m = message32();
    Bytes sig;
    opensslDigestSign(k.pkey.get(), nullptr, m, sig);
    for (auto _ : state)
        if (!keys::ed25519Verify(k.publicKey, m, sig))
            state.SkipWithError("ed25519Verify failed");
}

void BM_Ed25519VerifyOpenSsl(benchmark::State& state)
{
    const KeySet& k = edKeys();
    const Bytes m = message32();
    Bytes sig;
    opensslDigestSign(k.pkey.get(), nullptr, m, sig);
    for (auto _ : state)
        if (!opensslDigestVerify(k.pkey.get(), nullptr, m, sig))
            state.SkipWithError("EVP_DigestVerify failed");
}

// --- whole items --------------------------------------------------------------

// Runs the item with these fields, restored before every run.
void runItemBench(benchmark::State& state, const char16_t* item, const std::map<Field, std::u16string>& fields)
{
    QuietHost host;
    Workbench wb(&host);
    // The item's guidance goes in first and the caller's fields over it, so fields not named by
    // the caller keep what applyGuidance left.
    korvex::applyGuidance(wb, item);
    for (const auto& [f, v] : fields)
        wb.setField(f, v);
    // Snapshot of every field after setup, Result included. A run writes its output into the
    // Workbench, and without the restore the next iteration would start from that.
    std::u16string saved[korvex::kFieldCount];
    for (int f = 0; f < korvex::kFieldCount; ++f)
        saved[f] = wb.field(static_cast<Field>(f));
    for (auto _ : state) {
        // Restoring is bookkeeping and stays out of the time. Pausing and resuming cost something
        // themselves, which weighs more the shorter the item is.
        state.PauseTiming();
        for (int f = 0; f < korvex::kFieldCount; ++f)
            wb.setField(static_cast<Field>(f), saved[f]);
        state.ResumeTiming();
        // The Result text becomes the skip message, converted because the library takes a narrow
        // string.
        if (korvex::runItem(wb, item) != korvex::RunResult::Ok)
            state.SkipWithError(korvex::platform::utf16ToUtf8(wb.field(Field::Result)).c_str());
    }
}

std::u16string messageHex()
{
    const Bytes m = message32();
    return korvex::hexRun(m.data(), m.size(), "%02x");
}

void BM_EcdsaSignItemOurs(benchmark::State& state)
{
    // Signing puts the private PEM in InputB with InputC at 2; the verify runs use InputE for the
    // public PEM, InputD for the signature hex and InputC at 3.
    runItemBench(state, u"ECDSA_P256",
                 {{Field::InputA, messageHex()}, {Field::InputB, widen(ecKeys().privatePem)}, {Field::InputC, u"2"}});
}

void BM_EcdsaSignItemOpenSsl(benchmark::State& state)
{
    const Bytes m = message32();
    Bytes sig;
    for (auto _ : state) {
        // The PEM is parsed in every iteration, because our item also receives the key as PEM text
        // on every run.
        const PkeyPtr k = readPrivatePem(ecKeys().privatePem);
        if (!k || !opensslDigestSign(k.get(), EVP_sha256(), m, sig))
            state.SkipWithError("OpenSSL signing failed");
    }
}

void BM_EcdsaVerifyItemOurs(benchmark::State& state)
{
    const Bytes m = message32();
    Bytes sig;
    // SHA-256 is applied here, unlike in the engine runs, because the item is given the message
    // and not a digest.
    opensslDigestSign(ecKeys().pkey.get(), EVP_sha256(), m, sig);
    runItemBench(state, u"ECDSA_P256",
                 {{Field::InputA, messageHex()},
                  {Field::InputE, widen(ecKeys().publicPem)},
                  {Field::InputC, u"3"},
                  {Field::InputD, korvex::hexRun(sig.data(), sig.size(), "%02x")}});
}

void BM_EcdsaVerifyItemOpenSsl(benchmark::State& state)
{
    const Bytes m = message32();
    Bytes sig;
    opensslDigestSign(ecKeys().pkey.get(), EVP_sha256(), m, sig);
    for (auto _ : state) {
        const PkeyPtr k = readPublicPem(ecKeys().publicPem);
        if (!k || !opensslDigestVerify(k.get(), EVP_sha256(), m, sig))
            state.SkipWithError("OpenSSL verification failed");
    }
}

void BM_Ed25519SignItemOurs(benchmark::State& state)
{
    runItemBench(state, u"Ed25519",
                 {{Field::InputA, messageHex()}, {Field::InputB, widen(edKeys().privatePem)}, {Field::InputC, u"2"}});
}

void BM_Ed25519SignItemOpenSsl(benchmark::State& state)
{
    const Bytes m = message32();
    Bytes sig;
    for (auto _ : state) {
        const PkeyPtr k = readPrivatePem(edKeys().privatePem);
        if (!k || !opensslDigestSign(k.get(), nullptr, m, sig))
            state.SkipWithError("OpenSSL signing failed");
    }
}

void BM_Ed25519VerifyItemOurs(benchmark::State& state)
{
    const Bytes m = message32();
    Bytes sig;
    opensslDigestSign(edKeys().pkey.get(), nullptr, m, sig);
    runItemBench(state, u"Ed25519",
                 {{Field::InputA, messageHex()},
                  {Field::InputE, widen(edKeys().publicPem)},
                  {Field::InputC, u"3"},
                  {Field::InputD, korvex::hexRun(sig.data(), sig.size(), "%02x")}});
}

void BM_Ed25519VerifyItemOpenSsl(benchmark::State& state)
{
    const Bytes m = message32();
    Bytes sig;
    opensslDigestSign(edKeys().pkey.get(), nullptr, m, sig);
    for (auto _ : state) {
        const PkeyPtr k = readPublicPem(edKeys().publicPem);
        if (!k || !opensslDigestVerify(k.get(), nullptr, m, sig))
            state.SkipWithError("OpenSSL verification failed");
    }
}

// --- ASN.1 viewer over 1 MB ---------------------------------------------------

// A self-signed P-256 certificate with the extensions a device certificate
// carries, made by OpenSSL.
Bytes certificate()
{
    const KeySet& k = ecKeys();
    X509* x = X509_new();
    // The version is stored counting from zero, so 2 means v3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 0x1234567);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
    // Points into the certificate: entries added here change x directly, and name is not freed.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("CN"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Korvex Bench"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("device-0001"), -1, -1,
                               0);
    // The subject is complete by now, so the copy taken as issuer matches it, as a self-signed
    // certificate needs.
    X509_set_issuer_name(x, name);
    X509_set_pubkey(x, k.pkey.get());
    X509V3_CTX ctx;
    // x serves as both issuer and subject. Its public key has to be set already, since the value
    // "hash" for the subject key identifier is computed from it.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, "DNS:device-0001.example,DNS:a.example"},
          std::pair{NID_key_usage, "critical,digitalSignature"}, std::pair{NID_basic_constraints, "critical,CA:FALSE"},
          std::pair{NID_subject_key_identifier, "hash"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // X509_add_ext stores a copy at the end (-1), so ext is still ours to free.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signed last, because the signature covers the fields and extensions set above.
    X509_sign(x, k.pkey.get(), EVP_sha256());
    unsigned char* der = nullptr;
    const int len = i2d_X509(x, &der);
    Bytes out(der, der + len);
    OPENSSL_free(der);
    X509_free(x);
    return out;
}

void BM_Asn1View1MB(benchmark::State& state)
{
    const Bytes cert = certificate();
    Bytes body;
    // Whole certificates are appended until the body reaches 1000000 bytes, so it ends past that
    // by less than one certificate.
    while (body.size() < 1000000)
        body.insert(body.end(), cert.begin(), cert.end());
    // 0x30 is the SEQUENCE tag; it turns the run of certificates into one DER value.
    const Bytes der = korvex::asn1::derTlv(0x30, body);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "korvex-bench-1mb.der";
    // The temporary stream is closed at the end of this statement, so the file is written out
    // before the item opens it; binary mode keeps the bytes unchanged.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
    // InputA receives the path and not the content, so the file must stay in place until the loop
    // is over.
    runItemBench(state, u"ASN.1解析", {{Field::InputA, widen(path.string())}});
    std::filesystem::remove(path);
}

// The part before the slash must be spelled the same in both names of a pair, and both need the
// same unit, since the reporter divides the raw numbers.
BENCHMARK(BM_EcdsaSignOurs)->Name("ecdsa_p256_sign/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaSignOpenSsl)->Name("ecdsa_p256_sign/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaVerifyOurs)->Name("ecdsa_p256_verify/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaVerifyOpenSsl)->Name("ecdsa_p256_verify/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519SignOurs)->Name("ed25519_sign/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519SignOpenSsl)->Name("ed25519_sign/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519VerifyOurs)->Name("ed25519_verify/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519VerifyOpenSsl)->Name("ed25519_verify/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaSignItemOurs)->Name("ecdsa_p256_sign_item/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaSignItemOpenSsl)->Name("ecdsa_p256_sign_item/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaVerifyItemOurs)->Name("ecdsa_p256_verify_item/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EcdsaVerifyItemOpenSsl)->Name("ecdsa_p256_verify_item/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519SignItemOurs)->Name("ed25519_sign_item/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519SignItemOpenSsl)->Name("ed25519_sign_item/openssl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519VerifyItemOurs)->Name("ed25519_verify_item/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ed25519VerifyItemOpenSsl)->Name("ed25519_verify_item/openssl")->Unit(benchmark::kMicrosecond);
// No /ours suffix, so this one is left out of the ratio list.
BENCHMARK(BM_Asn1View1MB)->Name("asn1_view_1mb_item")->Unit(benchmark::kMillisecond);

// Ratios of each /ours run to its /openssl run, by CPU time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // run_name carries no aggregate suffix, so single runs and the median land on one key and the
    // later value replaces the earlier. Runs with an error are left out.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the run (it comes last).
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
                cpu_[r.run_name.str()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Called by the library after the last run. For ecdsa_p256_sign/ours the name is cut at 15 and
    // /openssl appended to find the partner; 30 us against 25 us prints 1.20. A missing partner,
    // as with a filter, prints nothing.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nours / OpenSSL, CPU time (goal for the engine calls: 1.20 or less)\n");
        for (const auto& [name, t] : cpu_) {
            const std::size_t slash = name.rfind("/ours");
            if (slash == std::string::npos)
                continue;
            const auto ref = cpu_.find(name.substr(0, slash) + "/openssl");
            if (ref != cpu_.end())
                std::printf("  %-28s %.2f\n", name.substr(0, slash).c_str(), t / ref->second);
        }
    }

private:
    // CPU time per run name, in the benchmark's display unit and not in seconds.
    std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
