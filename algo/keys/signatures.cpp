#include "algo/keys/signatures.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "platform/secure_wipe.h"

namespace korvex::keys {
namespace {

constexpr std::size_t kFileChunk = 1 << 20;

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// The key as OpenSSL holds it, through our own PKCS#8 or SPKI encoding.
PkeyPtr toPkey(const Key& key)
{
    if (key.hasPrivate) {
        std::vector<std::uint8_t> der = writePkcs8(key);
        const unsigned char* p = der.data();
        PkeyPtr k(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
        platform::secureWipe(der.data(), der.size());
        return k;
    }
    const std::vector<std::uint8_t> der = writeSpki(key);
    const unsigned char* p = der.data();
    return PkeyPtr(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
}

}  // namespace

void sha256(std::span<const std::uint8_t> data, std::uint8_t out[32])
{
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr);
}

bool sha256File(const std::string& path, std::uint8_t out[32], std::uint64_t& size, std::string& error)
{
    size = 0;
#if defined(_WIN32)
    // The path arrives as UTF-8 text; fopen would read it in the ANSI code
    // page, so names outside it must go through the wide call.
    FILE* f = _wfopen(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str(), L"rb");
#else
    FILE* f = std::fopen(path.c_str(), "rb");
#endif
    MdCtxPtr md(EVP_MD_CTX_new());
    if (f == nullptr || !md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) {
        if (f != nullptr)
            std::fclose(f);
        error = "cannot read file " + path;
        return false;
    }
    std::vector<unsigned char> buf(kFileChunk);
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
        EVP_DigestUpdate(md.get(), buf.data(), n);
        size += n;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    unsigned int len = 0;
    if (failed || EVP_DigestFinal_ex(md.get(), out, &len) != 1) {
        error = "cannot read file " + path;
        return false;
    }
    return true;
}

bool generatePrivate(KeyType type, SecretBytes& priv)
{
    std::vector<std::uint8_t> d(32);
    bool ok = false;
    for (int tries = 0; tries < 64 && !ok; ++tries) {
        if (RAND_priv_bytes(d.data(), static_cast<int>(d.size())) != 1)
            break;
        ok = type == KeyType::Ed25519 || ecPrivateInRange(type, d);
    }
    if (ok)
        priv.assign(d);
    platform::secureWipe(d.data(), d.size());
    return ok;
}

bool ecdsaSignDigest(const Key& key, std::span<const std::uint8_t> e, std::vector<std::uint8_t>& der)
{
    PkeyPtr pkey = toPkey(key);
    PkeyCtxPtr ctx(pkey ? EVP_PKEY_CTX_new(pkey.get(), nullptr) : nullptr);
    der.assign(80, 0);
    std::size_t len = der.size();
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_sign(ctx.get(), der.data(), &len, e.data(), e.size()) != 1)
        return false;
    der.resize(len);
    return true;
}

bool ecdsaVerifyDigest(const Key& key, std::span<const std::uint8_t> e, std::span<const std::uint8_t> der)
{
    PkeyPtr pkey = toPkey(key);
    PkeyCtxPtr ctx(pkey ? EVP_PKEY_CTX_new(pkey.get(), nullptr) : nullptr);
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_verify(ctx.get(), der.data(), der.size(), e.data(), e.size()) == 1;
}

bool ed25519Sign(const Key& key, std::span<const std::uint8_t> message, std::vector<std::uint8_t>& signature)
{
    PkeyPtr pkey = toPkey(key);
    MdCtxPtr md(EVP_MD_CTX_new());
    signature.assign(64, 0);
    std::size_t len = signature.size();
    return pkey && md && EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestSign(md.get(), signature.data(), &len, message.data(), message.size()) == 1 && len == 64;
}

bool ed25519Verify(const Key& key, std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature)
{
    PkeyPtr pkey = toPkey(key);
    MdCtxPtr md(EVP_MD_CTX_new());
    return pkey && md && EVP_DigestVerifyInit(md.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(md.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace korvex::keys
