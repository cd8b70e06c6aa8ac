/*
 * Turns digests and messages into the padded blocks RSA works on, checks and unpacks such blocks,
 * and runs the modular exponentiation and key generation through libcrypto. The encoders and the
 * engine meet only through byte strings: a caller encodes to a block, passes it to a loaded
 * RsaEngine, and for checking or decryption goes the other way. PSS and OAEP share one mask
 * generator and leave their intermediate values in a trace structure. load must succeed before
 * either engine operation is used, since both take the modulus and its length from the engine's
 * state. Private values travel in wiping buffers where the code holds them itself.
 */
#include "algo/keys/rsa_schemes.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <utility>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "platform/codepage.h"
#include "platform/read_only_file.h"
#include "platform/secret.h"

namespace korvex::keys {
namespace {

constexpr std::size_t kFileChunk = 1 << 20;
constexpr std::size_t kOaepHashLength = 32;  // SHA-256

// The free function is part of the type, so the deleter holds no data and a unique_ptr with it
// needs no function pointer at run time.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const
    {
        Free(p);
    }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using BnCtxPtr = std::unique_ptr<BN_CTX, Deleter<BN_CTX_free>>;

// The DER of DigestInfo up to the digest (RFC 8017 9.2, note 1).
std::span<const std::uint8_t> digestInfoPrefix(RsaHash hash)
{
    static constexpr std::uint8_t kSha256[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                               0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
    static constexpr std::uint8_t kSha384[] = {0x30, 0x41, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                               0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30};
    static constexpr std::uint8_t kSha512[] = {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                               0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
    switch (hash) {
    case RsaHash::Sha256:
        return kSha256;
    case RsaHash::Sha384:
        return kSha384;
    case RsaHash::Sha512:
        return kSha512;
    default:
        // The other digests never come here: the encodings take only
        // isRsaHash's (an empty prefix would also have GCC 12 at -O3 warn
        // of a copy of -19 bytes in digestInfo).
        break;
    }
    return kSha256;
}

// Stops at the end of the shorter span and leaves the rest of a as it was. XOR undoes itself, so
// the same call both masks and unmasks.
void xorInto(std::span<std::uint8_t> a, std::span<const std::uint8_t> b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] ^= b[i];
}

// Bytes taken over by the wiping type: no copy is made, none left behind.
platform::SecretBytes secretOf(Bytes&& b)
{
    return platform::SecretBytes(std::move(b));
}

// All-ones when a == b, else zero, in time independent of the values.
std::uint8_t ctEqualMask(std::uint32_t a, std::uint32_t b)
{
    // x | -x has its top bit set for every x but zero. For 5 and 5, x is 0, the shift gives 0, and
    // 0 - 1 cuts down to ff. For 5 and 4, x is 1, its negation is ffffffff, the shift gives 1, and
    // 1 - 1 is 00.
    const std::uint32_t x = a ^ b;
    return static_cast<std::uint8_t>(((x | (0u - x)) >> 31) - 1u);
}

}  // namespace

bool isRsaHash(DigestKind kind)
{
    return kind == DigestKind::Sha256 || kind == DigestKind::Sha384 || kind == DigestKind::Sha512;
}

std::string_view rsaHashName(RsaHash hash)
{
    return digestShownName(hash);
}

std::size_t rsaHashLength(RsaHash hash)
{
    return digestBytes(hash);
}

Bytes rsaDigest(RsaHash hash, std::span<const std::uint8_t> data)
{
    return computeDigest(hash, data);
}

// Feeds the file to the digest chunk by chunk, so memory use stays at one buffer whatever the file
// size. out is written only on Done; size counts the bytes digested so far, also when the run is
// cancelled or fails midway.
platform::RunEnd rsaDigestFile(RsaHash hash, const std::filesystem::path& path, Bytes& out, std::uint64_t& size,
                               std::string& error, const std::function<bool(std::uint64_t)>& goOn)
{
    size = 0;
    const std::u8string utf8 = path.u8string();
    // u8string yields char8_t, which does not convert to std::string, so the bytes are copied over
    // one by one; both error messages use this form.
    const std::string named(utf8.begin(), utf8.end());
    platform::ReadOnlyFile file(path);
    if (!file.isOpen()) {
        error =
            platform::utf16ToUtf8(platform::refusalLine(file.refusal(), file.error(), platform::utf8ToUtf16(named)));
        return platform::RunEnd::Failed;
    }
    DigestStream digest(hash);
    std::vector<unsigned char> buf(kFileChunk);
    bool failed = false;
    bool stopped = false;
    while (!stopped) {
        int readError = 0;
        const long long n = file.read(buf.data(), buf.size(), readError);
        // A negative count is a read error and zero is the end of the file, so this test has to
        // come before n is cast to an unsigned size.
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        digest.update(buf.data(), static_cast<std::size_t>(n));
        size += static_cast<std::uint64_t>(n);
        // The callback hears a total that already includes this chunk. If it says false on the
        // last chunk, the result is still Cancelled, although the whole file was read.
        stopped = goOn && !goOn(size);
        // A short read is taken as the end of the file. A file of 2.5 chunks needs three reads;
        // one of exactly 2 chunks needs a third, which returns 0.
        if (static_cast<std::size_t>(n) < buf.size())
            break;
    }
    if (stopped)
        return platform::RunEnd::Cancelled;
    if (failed) {
        error = "cannot read file " + named;
        return platform::RunEnd::Failed;
    }
    out = digest.finish();
    return platform::RunEnd::Done;
}

Bytes mgf1(RsaHash hash, std::span<const std::uint8_t> seed, std::size_t length)
{
    Bytes out;
    // The loop overshoots by less than one digest, so this room is enough and the vector never
    // moves. That matters when the result is a mask for secret data: growing would leave copies in
    // freed blocks that secretOf cannot reach.
    out.reserve(length + rsaHashLength(hash));
    platform::SecretArray<kMaxDigestBytes> block;
    // Block number counter is Hash(seed || counter). With SHA-256 and length 223, seven rounds
    // give 224 bytes and the resize below drops the last one. A length of 0 runs no round.
    for (std::uint32_t counter = 0; out.size() < length; ++counter) {
        // The counter goes in as four bytes, most significant first, on any machine; another order
        // would give masks other implementations cannot reproduce.
        const std::uint8_t c[4] = {static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
                                   static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
        DigestStream d(hash);
        d.update(seed);
        d.update(c, sizeof c);
        d.finish(block.data());
        out.insert(out.end(), block.data(), block.data() + digestBytes(hash));
    }
    out.resize(length);
    return out;
}

// Leading zero bytes are skipped, then the zero bits at the top of the first byte left are taken
// off. For 00 01 00 01, three bytes remain, which is 24 bits, and the top byte 01 is shifted seven
// times, so the result is 17.
std::size_t bitLength(std::span<const std::uint8_t> m)
{
    std::size_t i = 0;
    while (i < m.size() && m[i] == 0)
        ++i;
    // An all-zero or empty magnitude has to leave here: there is no top byte to look at, and
    // shifting a zero byte would never bring up the bit the loop below waits for.
    if (i == m.size())
        return 0;
    std::size_t bits = (m.size() - i) * 8;
    for (std::uint8_t top = m[i]; (top & 0x80) == 0; top = static_cast<std::uint8_t>(top << 1))
        --bits;
    return bits;
}

// --- the engine --------------------------------------------------------------

namespace {

// A magnitude as the unsigned native-endian integer an OSSL_PARAM carries,
// in the wiping type.
platform::SecretBytes nativeOf(std::span<const std::uint8_t> magnitude)
{
    platform::SecretBytes out(magnitude.begin(), magnitude.end());
    if constexpr (std::endian::native == std::endian::little)
        std::reverse(out.begin(), out.end());
    return out;
}

// libcrypto's key made from the values themselves. Its DER decoder would
// read the key through buffers it frees without clearing; the values go in
// through our own wiped buffers instead, and libcrypto clears its copies of
// d, p and q when the key is freed (RSA_free).
PkeyPtr privateKeyOf(const Key& key)
{
    const RsaParts& r = key.rsa;
    // These buffers must outlive the EVP_PKEY_fromdata call, because the parameters below hold
    // only pointers into them.
    const platform::SecretBytes n = nativeOf(r.n), e = nativeOf(r.e), d = nativeOf(r.d), p = nativeOf(r.p),
                                q = nativeOf(r.q), dp = nativeOf(r.dp), dq = nativeOf(r.dq), qinv = nativeOf(r.qinv);
    // The constructor wants a non-const pointer since the same structure also serves for output;
    // here libcrypto only reads through it.
    const auto bn = [](const char* name, const platform::SecretBytes& v) {
        return OSSL_PARAM_construct_BN(name, const_cast<unsigned char*>(v.data()), v.size());
    };
    OSSL_PARAM params[] = {bn(OSSL_PKEY_PARAM_RSA_N, n),
                           bn(OSSL_PKEY_PARAM_RSA_E, e),
                           bn(OSSL_PKEY_PARAM_RSA_D, d),
                           bn(OSSL_PKEY_PARAM_RSA_FACTOR1, p),
                           bn(OSSL_PKEY_PARAM_RSA_FACTOR2, q),
                           bn(OSSL_PKEY_PARAM_RSA_EXPONENT1, dp),
                           bn(OSSL_PKEY_PARAM_RSA_EXPONENT2, dq),
                           bn(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qinv),
                           OSSL_PARAM_construct_end()};
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* pkey = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &pkey, EVP_PKEY_KEYPAIR, params) != 1)
        return nullptr;
    return PkeyPtr(pkey);
}

}  // namespace

// Kept out of the header so that its users need no OpenSSL types. ctx is scratch space that
// publicOp writes to although it is const, so one engine must not run publicOp in two threads at
// once.
struct RsaEngine::State {
    BnPtr n, e;
    BnCtxPtr ctx{BN_CTX_new()};
    PkeyPtr priv;
};

RsaEngine::RsaEngine() : s_(std::make_unique<State>()) {}
// Defined here and not in the header, because unique_ptr can destroy State only where its full
// definition is known.
RsaEngine::~RsaEngine() = default;

bool RsaEngine::hasPrivate() const
{
    return s_->priv != nullptr;
}

bool RsaEngine::load(const Key& key, std::string& error)
{
    if (key.type != KeyType::Rsa || !key.hasPublic) {
        error = "not an RSA key";
        return false;
    }
    // Comes before anything is stored, so a key refused here or by the type check leaves the
    // engine as it was.
    if (!rsaPublicUsable(key.rsa, error))
        return false;
    // The length of the number itself, not of its byte string, so leading zeros in n do not
    // lengthen the blocks both operations demand.
    bits_ = bitLength(key.rsa.n);
    s_->n.reset(BN_bin2bn(key.rsa.n.data(), static_cast<int>(key.rsa.n.size()), nullptr));
    s_->e.reset(BN_bin2bn(key.rsa.e.data(), static_cast<int>(key.rsa.e.size()), nullptr));
    if (!s_->n || !s_->e || !s_->ctx) {
        error = "out of memory";
        return false;
    }
    if (key.hasPrivate) {
        s_->priv = privateKeyOf(key);
        if (!s_->priv) {
            error = "RSA private key not usable";
            return false;
        }
    }
    return true;
}

bool RsaEngine::publicOp(std::span<const std::uint8_t> in, Bytes& out) const
{
    // The input must have the full length of the modulus, leading zeros included; a shorter
    // signature is refused and not padded.
    const std::size_t k = modulusBytes();
    if (in.size() != k)
        return false;
    BnPtr x(BN_bin2bn(in.data(), static_cast<int>(in.size()), nullptr)), y(BN_new());
    // A value of n or more is refused: the exponentiation would reduce it mod n, and two different
    // inputs would then give the same result.
    if (!x || !y || BN_cmp(x.get(), s_->n.get()) >= 0 ||
        BN_mod_exp(y.get(), x.get(), s_->e.get(), s_->n.get(), s_->ctx.get()) != 1)
        return false;
    out.assign(k, 0);
    // Pads on the left to k bytes. A plain conversion would drop leading zeros, and the encodings
    // count positions from the start of the block.
    return BN_bn2binpad(y.get(), out.data(), static_cast<int>(k)) == static_cast<int>(k);
}

bool RsaEngine::privateOp(std::span<const std::uint8_t> in, platform::SecretBytes& out) const
{
    const std::size_t k = modulusBytes();
    if (!s_->priv || in.size() != k)
        return false;
    BnPtr x(BN_bin2bn(in.data(), static_cast<int>(in.size()), nullptr));
    if (!x || BN_cmp(x.get(), s_->n.get()) >= 0)
        return false;
    // RSA decryption primitive without padding (RSADP, 5.1.2): c^d mod n.
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(s_->priv.get(), nullptr));
    // The result is built in a buffer of its own and moved out at the end, so out is untouched
    // when any step fails.
    platform::SecretBytes y(k);
    std::size_t len = y.size();
    // Without padding libcrypto hands back the whole k-byte block, leading zeros included.
    // Encoding is checked elsewhere, by oaepDecode for instance, so success here says nothing
    // about the content.
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), y.data(), &len, in.data(), in.size()) != 1 || len != k)
        return false;
    out = std::move(y);
    return true;
}

// --- EMSA-PKCS1-v1_5 ---------------------------------------------------------

Bytes digestInfo(RsaHash hash, std::span<const std::uint8_t> digest)
{
    // Sized once and filled in place: GCC 12 at -O3 misreads an insert after
    // the constructor's copy as a write past the first allocation.
    const auto prefix = digestInfoPrefix(hash);
    Bytes t(prefix.size() + digest.size());
    std::copy(digest.begin(), digest.end(), std::copy(prefix.begin(), prefix.end(), t.begin()));
    return t;
}

bool emsaPkcs1v15Encode(RsaHash hash, std::span<const std::uint8_t> mHash, std::size_t emLen, Bytes& em)
{
    if (!isRsaHash(hash))
        return false;
    const Bytes t = digestInfo(hash, mHash);
    // Eleven is the three fixed bytes plus the least run of FF, eight bytes. With SHA-256 the
    // DigestInfo has 19 + 32 = 51 bytes, so emLen must be at least 62.
    if (emLen < t.size() + 11)
        return false;
    // Everything starts as FF and the other fields are written over it. For emLen 256 and a
    // 51-byte DigestInfo, the 00 falls at index 204 and bytes 2 to 203 stay FF.
    em.assign(emLen, 0xff);
    em[0] = 0x00;
    em[1] = 0x01;
    em[emLen - t.size() - 1] = 0x00;
    std::copy(t.begin(), t.end(), em.end() - static_cast<std::ptrdiff_t>(t.size()));
    return true;
}

// --- EMSA-PSS ----------------------------------------------------------------

std::size_t pssMaxSalt(RsaHash hash, std::size_t modBits)
{
    // EM covers one bit less than the modulus. 2048 bits give 256 bytes and, with SHA-256, a salt
    // of up to 222; 1025 bits give 128 bytes, one less than the modulus has.
    const std::size_t emLen = (modBits - 1 + 7) / 8;
    const std::size_t need = rsaHashLength(hash) + 2;
    // A result of 0 can mean that just an empty salt fits or that the hash does not fit at all;
    // emsaPssEncode tells the two apart.
    return emLen >= need ? emLen - need : 0;
}

namespace {

// M' = (0x)00 00 00 00 00 00 00 00 || mHash || salt (9.1.1 step 5).
Bytes pssMPrime(std::span<const std::uint8_t> mHash, std::span<const std::uint8_t> salt)
{
    Bytes m(8 + mHash.size() + salt.size(), 0);
    std::copy(salt.begin(), salt.end(), std::copy(mHash.begin(), mHash.end(), m.begin() + 8));
    return m;
}

}  // namespace

// Hashes mHash with the salt into H, masks the salt block with a mask grown from H, and joins the
// two with the trailer byte. On false the trace is left untouched.
bool emsaPssEncode(RsaHash hash, std::span<const std::uint8_t> mHash, std::span<const std::uint8_t> salt,
                   std::size_t emBits, PssTrace& t)
{
    const std::size_t hLen = rsaHashLength(hash);
    const std::size_t emLen = (emBits + 7) / 8;
    if (mHash.size() != hLen || emLen < hLen + salt.size() + 2)
        return false;
    t.salt.assign(salt.begin(), salt.end());
    t.mPrime = pssMPrime(mHash, salt);
    t.h = rsaDigest(hash, t.mPrime);
    // The zeros, the 01 and the salt must fill emLen - hLen - 1 bytes exactly. For emLen 256 with
    // a 32-byte hash and salt that is 190 + 1 + 32 = 223, the length of the mask below.
    t.db.assign(emLen - salt.size() - hLen - 2, 0);
    t.db.push_back(0x01);
    t.db.insert(t.db.end(), salt.begin(), salt.end());
    t.dbMask = mgf1(hash, t.h, emLen - hLen - 1);
    t.maskedDb = t.db;
    xorInto(t.maskedDb, t.dbMask);
    // Clears the bits of the first byte beyond emBits, which keeps EM below the modulus. For
    // emBits 2047 the shift is 2048 - 2047 = 1 and the mask 7f; for 1024 it is 0 and nothing is
    // cleared.
    t.maskedDb[0] &= static_cast<std::uint8_t>(0xff >> (8 * emLen - emBits));
    t.em = t.maskedDb;
    t.em.insert(t.em.end(), t.h.begin(), t.h.end());
    t.em.push_back(0xbc);
    return true;
}

// Undoes the encoding from the outside in, then recomputes H with the salt it found. The order of
// the checks matters: the later steps index into em and rely on the length test.
VerifyFault emsaPssVerify(RsaHash hash, std::span<const std::uint8_t> mHash, std::span<const std::uint8_t> em,
                          std::size_t emBits, long saltLength, PssTrace& t, std::string& why)
{
    const std::size_t hLen = rsaHashLength(hash);
    const std::size_t emLen = (emBits + 7) / 8;
    // The trace is emptied first, so values from an earlier check cannot be mistaken for this
    // one's; em goes in before any test and can be shown even when the first one fails.
    t = PssTrace{};
    t.em.assign(em.begin(), em.end());
    const std::size_t sMin = saltLength < 0 ? 0 : static_cast<std::size_t>(saltLength);
    if (em.size() != emLen || emLen < hLen + sMin + 2) {
        why = "bad padding: EM too short for the hash and salt length";
        return VerifyFault::BadPadding;
    }
    if (em.back() != 0xbc) {
        why = "bad padding: EM does not end in bc";
        return VerifyFault::BadPadding;
    }
    const std::size_t dbLen = emLen - hLen - 1;
    t.maskedDb.assign(em.begin(), em.begin() + static_cast<std::ptrdiff_t>(dbLen));
    t.h.assign(em.begin() + static_cast<std::ptrdiff_t>(dbLen), em.end() - 1);
    const std::uint8_t topMask = static_cast<std::uint8_t>(0xff >> (8 * emLen - emBits));
    if ((t.maskedDb[0] & ~topMask) != 0) {
        why = "bad padding: the top bits of maskedDB are not zero";
        return VerifyFault::BadPadding;
    }
    t.dbMask = mgf1(hash, t.h, dbLen);
    t.db = t.maskedDb;
    xorInto(t.db, t.dbMask);
    // The encoder cleared these bits after masking, so unmasking brings up mask bits there; they
    // must go before the scan for the 01, or valid blocks would fail.
    t.db[0] &= topMask;
    // The first byte that is not zero ends the padding and must be 01. In a DB of 223 bytes with
    // the 01 at index 190, found below is 223 - 190 - 1 = 32.
    std::size_t one = 0;
    while (one < dbLen && t.db[one] == 0)
        ++one;
    if (one == dbLen || t.db[one] != 0x01) {
        why = "bad padding: DB is not PS || 01 || salt";
        return VerifyFault::BadPadding;
    }
    const std::size_t found = dbLen - one - 1;
    // With a negative saltLength any length is taken as found; otherwise it must match exactly,
    // and 0 demands an empty salt.
    if (saltLength >= 0 && found != sMin) {
        why = "bad padding: DB holds a salt of " + std::to_string(found) + " bytes, not " + std::to_string(sMin);
        return VerifyFault::BadPadding;
    }
    t.salt.assign(t.db.end() - static_cast<std::ptrdiff_t>(found), t.db.end());
    // The caller's mHash enters only here, so the BadPadding results above concern the form of the
    // block, while HashMismatch means a well-formed block for some other digest.
    t.mPrime = pssMPrime(mHash, t.salt);
    t.hCheck = rsaDigest(hash, t.mPrime);
    if (t.hCheck != t.h) {
        why = "hash mismatch: H' is not H";
        return VerifyFault::HashMismatch;
    }
    return VerifyFault::None;
}

// --- RSAES-OAEP --------------------------------------------------------------

std::size_t oaepMaxMessage(std::size_t k)
{
    // For k = 256 this is 256 - 64 - 2 = 190. A k of 66 gives 0, and so does any smaller one,
    // which is why oaepEncode tests k on its own as well.
    return k >= 2 * kOaepHashLength + 2 ? k - 2 * kOaepHashLength - 2 : 0;
}

bool oaepEncode(std::span<const std::uint8_t> label, std::span<const std::uint8_t> message,
                std::span<const std::uint8_t> seed, std::size_t k, OaepTrace& t)
{
    const std::size_t hLen = kOaepHashLength;
    if (k < 2 * hLen + 2 || message.size() > oaepMaxMessage(k) || seed.size() != hLen)
        return false;
    const std::size_t dbLen = k - hLen - 1;
    t.lHash = rsaDigest(RsaHash::Sha256, label);
    platform::SecretBytes db(dbLen);
    std::copy(t.lHash.begin(), t.lHash.end(), db.begin());
    // The zeros between lHash and the 01 are not written, so db has to start out zeroed. For k =
    // 256 and a 20-byte message, dbLen is 223, the 01 falls at index 202 and the message fills 203
    // to 222.
    db[dbLen - message.size() - 1] = 0x01;
    std::copy(message.begin(), message.end(), db.end() - static_cast<std::ptrdiff_t>(message.size()));
    t.db = db;
    t.seed = platform::SecretBytes(seed.begin(), seed.end());
    t.dbMask = secretOf(mgf1(RsaHash::Sha256, seed, dbLen));
    t.maskedDb = db;
    xorInto(t.maskedDb, t.dbMask);
    // The seed's mask is grown from the masked DB, so DB must be masked first; the decoder can
    // then begin from the part that arrives as it is.
    t.seedMask = secretOf(mgf1(RsaHash::Sha256, t.maskedDb, hLen));
    t.maskedSeed = t.seed;
    xorInto(t.maskedSeed, t.seedMask);
    platform::SecretBytes em(k);
    // Copying starts at index 1: the leading byte stays zero, which keeps the block, read as an
    // integer, below a k-byte modulus.
    std::copy(t.maskedSeed.begin(), t.maskedSeed.end(), em.begin() + 1);
    std::copy(t.maskedDb.begin(), t.maskedDb.end(), em.begin() + 1 + static_cast<std::ptrdiff_t>(hLen));
    t.em = std::move(em);
    t.message = platform::SecretBytes(message.begin(), message.end());
    return true;
}

bool oaepDecode(std::span<const std::uint8_t> label, std::span<const std::uint8_t> em, OaepTrace& t)
{
    const std::size_t hLen = kOaepHashLength;
    const std::size_t k = em.size();
    // This early return depends on the length alone, which is no secret; from here on the checks
    // do not branch on content until their one combined answer.
    if (k < 2 * hLen + 2)
        return false;
    const std::size_t dbLen = k - hLen - 1;
    t.lHash = rsaDigest(RsaHash::Sha256, label);
    t.em = platform::SecretBytes(em.begin(), em.end());
    t.maskedSeed = platform::SecretBytes(em.begin() + 1, em.begin() + 1 + static_cast<std::ptrdiff_t>(hLen));
    t.maskedDb = platform::SecretBytes(em.begin() + 1 + static_cast<std::ptrdiff_t>(hLen), em.end());
    // The steps of oaepEncode in reverse: the masked DB yields the seed's mask, and only the
    // recovered seed can yield the mask of DB.
    t.seedMask = secretOf(mgf1(RsaHash::Sha256, t.maskedDb, hLen));
    t.seed = t.maskedSeed;
    xorInto(t.seed, t.seedMask);
    t.dbMask = secretOf(mgf1(RsaHash::Sha256, t.seed, dbLen));
    t.db = t.maskedDb;
    xorInto(t.db, t.dbMask);

    // Y = 0, lHash' = lHash, then zeros up to one 01: checked over every
    // byte, the answer gathered in masks (no branch on secret data).
    std::uint8_t good = ctEqualMask(em[0], 0);
    for (std::size_t i = 0; i < hLen; ++i)
        good &= ctEqualMask(t.db[i], t.lHash[i]);
    // Stays ff up to and including the first 01 and is 00 after it, so bytes equal to 1 inside the
    // message are not taken for the separator.
    std::uint8_t looking = 0xff;  // still in PS
    std::size_t index = 0;        // position of the 01
    for (std::size_t i = hLen; i < dbLen; ++i) {
        const std::uint8_t isOne = ctEqualMask(t.db[i], 1);
        const std::uint8_t isZero = ctEqualMask(t.db[i], 0);
        const std::uint8_t here = looking & isOne;
        // here & 1 is 1 at the separator alone, which turns the factor into all ones and lets i
        // through; elsewhere it is zero. The OR thus stores one position, without a branch showing
        // which.
        index |= static_cast<std::size_t>(static_cast<std::size_t>(0) - (here & 1)) & i;
        // Once the separator is behind, ~looking is ff and any byte passes; before that, a byte
        // must be 0 or 1 or good drops to zero for the rest of the run.
        good &= static_cast<std::uint8_t>(~looking | isOne | isZero);
        looking &= static_cast<std::uint8_t>(~isOne);
    }
    // If looking is still ff, no 01 was found and index is a meaningless 0.
    good &= static_cast<std::uint8_t>(~looking);
    if (good != 0xff) {
        // Drops the unmasked seed and DB too, so a caller gets the same empty trace whichever
        // check failed.
        t = OaepTrace{};
        return false;
    }
    // The message starts after the separator: index 202 of 223 leaves 20 bytes. A 01 in the last
    // place gives an empty message, which is valid.
    t.message = platform::SecretBytes(t.db.begin() + static_cast<std::ptrdiff_t>(index) + 1, t.db.end());
    return true;
}

// --- random numbers and key generation ---------------------------------------

bool randomBytes(std::span<std::uint8_t> out)
{
    // An empty request succeeds without asking the generator. The length is passed as an int, so
    // out must not be longer than that can hold.
    return out.empty() || RAND_priv_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

namespace {

// Lives on rsaGenerate's stack and reaches the callback through the context's app data. stopped
// records that the caller ended the search, which libcrypto's return value alone would not tell.
struct KeygenWatch {
    const std::function<bool(std::uint64_t)>* goOn;
    std::uint64_t calls = 0;
    bool stopped = false;
};

// One value of a libcrypto key as its minimal big-endian magnitude.
template <typename Out>
bool readParam(const EVP_PKEY* pkey, const char* name, Out& out)
{
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(pkey, name, &raw) != 1)
        return false;
    // libcrypto allocated the number, since raw was null, and leaves it to the caller; this owner
    // clears it before freeing, as it may be d or a prime.
    const std::unique_ptr<BIGNUM, Deleter<BN_clear_free>> bn(raw);
    out.assign(static_cast<std::size_t>(BN_num_bytes(bn.get())), 0);
    BN_bn2bin(bn.get(), out.data());
    return true;
}

int keygenCallback(EVP_PKEY_CTX* ctx)
{
    auto* watch = static_cast<KeygenWatch*>(EVP_PKEY_CTX_get_app_data(ctx));
    // Without a callback from the caller the generation simply goes on; calling an empty
    // std::function would throw through libcrypto's C code.
    if (watch == nullptr || !*watch->goOn)
        return 1;
    watch->stopped = !(*watch->goOn)(++watch->calls);
    // Zero makes libcrypto give up the generation, which then reports failure to rsaGenerate.
    return watch->stopped ? 0 : 1;
}

}  // namespace

platform::RunEnd rsaGenerate(std::size_t bits, Key& key, std::string& error,
                             const std::function<bool(std::uint64_t)>& goOn)
{
    // libcrypto's prime generation over its generator, which
    // draws on the system's (getrandom); e = 65537 is its default.
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* raw = nullptr;
    KeygenWatch watch{&goOn};
    if (ctx) {
        EVP_PKEY_CTX_set_app_data(ctx.get(), &watch);
        EVP_PKEY_CTX_set_cb(ctx.get(), keygenCallback);
    }
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(bits)) != 1 ||
        EVP_PKEY_generate(ctx.get(), &raw) != 1) {
        // A cancelled search also comes back as a failed call, so this is asked before an error is
        // reported.
        if (watch.stopped)
            return platform::RunEnd::Cancelled;
        error = "RSA key generation failed";
        return platform::RunEnd::Failed;
    }
    PkeyPtr pkey(raw);
    // The values are taken one by one (libcrypto clears the buffers it
    // passes them through); its DER encoder would leave copies in blocks it
    // frees without clearing.
    key = Key{};
    // The caller's key has been replaced by now; a cancelled or failed generation returns above
    // and leaves it as it was.
    key.type = KeyType::Rsa;
    RsaParts& r = key.rsa;
    bool ok = readParam(pkey.get(), OSSL_PKEY_PARAM_RSA_N, r.n) && readParam(pkey.get(), OSSL_PKEY_PARAM_RSA_E, r.e);
    for (const auto& [name, part] :
         {std::pair{OSSL_PKEY_PARAM_RSA_D, &r.d}, std::pair{OSSL_PKEY_PARAM_RSA_FACTOR1, &r.p},
          std::pair{OSSL_PKEY_PARAM_RSA_FACTOR2, &r.q}, std::pair{OSSL_PKEY_PARAM_RSA_EXPONENT1, &r.dp},
          std::pair{OSSL_PKEY_PARAM_RSA_EXPONENT2, &r.dq}, std::pair{OSSL_PKEY_PARAM_RSA_COEFFICIENT1, &r.qinv}}) {
        // Each private value is read into a wiping buffer and moved into its place. After one
        // failure ok skips the remaining reads, and the error is returned after the loop.
        platform::SecretBytes v;
        ok = ok && readParam(pkey.get(), name, v);
        *part = std::move(v);
    }
    key.hasPublic = key.hasPrivate = true;
    bool checked = false;
    if (!ok) {
        error = "RSA key generation failed";
        return platform::RunEnd::Failed;
    }
    // A fresh key counts as Done only once completeAndCheck accepts it; otherwise the result is
    // Failed.
    return completeAndCheck(key, checked, error) ? platform::RunEnd::Done : platform::RunEnd::Failed;
}

}  // namespace korvex::keys
