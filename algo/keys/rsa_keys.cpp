// RSA keys (RFC 8017): RSAPrivateKey and RSAPublicKey (A.1), the checks a
// key passes before it is used, and a key built from its components.
// The primality check of RSA's p and q takes its number of rounds, which
// only the deprecated BN_is_prime_ex does (BN_check_prime always runs 128
// for 4096-bit primes, seconds for one key).
#define OPENSSL_SUPPRESS_DEPRECATED

#include "algo/keys/key_codec.h"
#include "algo/keys/key_codec_internal.h"

namespace korvex::keys {
namespace detail {

bool Reader::pkcs1Private(const Node& root, Key& key)
{
    if (root.children.size() != 9)
        return fail("RSA private key must have 9 INTEGERs (version 0, two primes)");
    unsigned version = 0;
    if (!smallInt(root.children[0], version))
        return false;
    if (version != 0)
        return fail("multi-prime RSA keys are not supported");
    // Wiping from the start: a refused INTEGER returns with the ones
    // before it read.
    platform::SecretBytes v[8];
    for (int i = 0; i < 8; ++i)
        if (!unsignedInt(root.children[static_cast<std::size_t>(i) + 1], v[i]))
            return false;
    key.type = KeyType::Rsa;
    key.rsa.n = v[0];
    key.rsa.e = v[1];
    key.rsa.d = std::move(v[2]);
    key.rsa.p = std::move(v[3]);
    key.rsa.q = std::move(v[4]);
    key.rsa.dp = std::move(v[5]);
    key.rsa.dq = std::move(v[6]);
    key.rsa.qinv = std::move(v[7]);
    key.hasPrivate = key.hasPublic = true;
    return true;
}

bool Reader::pkcs1Public(const Node& root, Key& key)
{
    if (root.children.size() != 2)
        return fail("RSA public key must be SEQUENCE { n, e }");
    if (!unsignedInt(root.children[0], key.rsa.n) || !unsignedInt(root.children[1], key.rsa.e))
        return false;
    key.type = KeyType::Rsa;
    key.hasPublic = true;
    return true;
}

// The RSA half of completeAndCheck: the public checks, then for a private
// key that its parts belong together.
bool completeAndCheckRsa(Key& key, bool& publicWasChecked, std::string& error)
{
    publicWasChecked = false;
    if (!rsaPublicUsable(key.rsa, error))
        return false;
    if (!key.hasPrivate)
        return true;
    CtxPtr ctx(BN_CTX_new());
    BnPtr n = bn(key.rsa.n), e = bn(key.rsa.e), d = bn(key.rsa.d), p = bn(key.rsa.p), q = bn(key.rsa.q),
          dp = bn(key.rsa.dp), dq = bn(key.rsa.dq), qinv = bn(key.rsa.qinv);
    BnPtr t = bnNew(), p1 = bnNew(), q1 = bnNew(), ed = bnNew();
    if (!ctx || !n || !e || !d || !p || !q || !dp || !dq || !qinv || !t || !p1 || !q1 || !ed) {
        error = "out of memory";
        return false;
    }
    publicWasChecked = true;
    BN_mul(t.get(), p.get(), q.get(), ctx.get());
    if (BN_cmp(t.get(), n.get()) != 0) {
        error = "RSA key does not match: n is not p*q";
        return false;
    }
    // Miller-Rabin with random bases (FIPS 186-4 C.3.1): a composite
    // passes each round with a chance of at most 1/4, so eight rounds
    // leave at most 2^-16 even for one built to pass, and far less for
    // any other; this is a check of the user's own key, not a boundary
    // against an adversary, and it stays cheap for 8192-bit keys.
    constexpr int kPrimeRounds = 8;
    if (BN_is_prime_ex(p.get(), kPrimeRounds, ctx.get(), nullptr) != 1 ||
        BN_is_prime_ex(q.get(), kPrimeRounds, ctx.get(), nullptr) != 1) {
        error = "RSA key does not match: p or q is not a prime";
        return false;
    }
    BN_sub(p1.get(), p.get(), BN_value_one());
    BN_sub(q1.get(), q.get(), BN_value_one());
    BN_mul(ed.get(), e.get(), d.get(), ctx.get());
    BN_mod(t.get(), ed.get(), p1.get(), ctx.get());
    const bool edp = BN_is_one(t.get());
    BN_mod(t.get(), ed.get(), q1.get(), ctx.get());
    if (!edp || !BN_is_one(t.get())) {
        error = "RSA key does not match: e*d is not 1 modulo p-1 and q-1";
        return false;
    }
    BN_mod(t.get(), d.get(), p1.get(), ctx.get());
    const bool okDp = BN_cmp(t.get(), dp.get()) == 0;
    BN_mod(t.get(), d.get(), q1.get(), ctx.get());
    const bool okDq = BN_cmp(t.get(), dq.get()) == 0;
    BN_mod_mul(t.get(), qinv.get(), q.get(), p.get(), ctx.get());
    if (!okDp || !okDq || !BN_is_one(t.get())) {
        error = "RSA key does not match: dP, dQ or qInv is wrong";
        return false;
    }
    return true;
}

}  // namespace detail

using namespace detail;

bool rsaPublicUsable(const RsaParts& rsa, std::string& error)
{
    if (rsa.n.empty() || rsa.e.empty() || (rsa.e.back() & 1) == 0 || (rsa.e.size() == 1 && rsa.e[0] == 1)) {
        error = "RSA public exponent must be odd and above 1";
        return false;
    }
    const BnPtr n = bn(rsa.n), e = bn(rsa.e);
    if (!n || !e) {
        error = "out of memory";
        return false;
    }
    const std::size_t bits = static_cast<std::size_t>(BN_num_bits(n.get()));
    if (bits < kRsaMinBits || bits > kRsaMaxBits) {
        error = "RSA key must be 1024 to 8192 bits, got " + std::to_string(bits) + " bits";
        return false;
    }
    if (!BN_is_odd(n.get())) {
        error = "RSA modulus n must be odd";
        return false;
    }
    if (BN_cmp(e.get(), n.get()) >= 0) {
        error = "RSA public exponent e must be below n";
        return false;
    }
    return true;
}

bool rsaFromComponents(Key& key, std::string& error)
{
    RsaParts& r = key.rsa;
    key.type = KeyType::Rsa;
    key.hasPublic = !r.n.empty() && !r.e.empty();
    if (!key.hasPublic) {
        error = "RSA needs at least n and e";
        return false;
    }
    const bool any = !r.d.empty() || !r.p.empty() || !r.q.empty();
    if (!any)
        return true;
    if (r.d.empty() || r.p.empty() || r.q.empty()) {
        error = "RSA private key needs d, p and q";
        return false;
    }
    key.hasPrivate = true;
    CtxPtr ctx(BN_CTX_new());
    BnPtr d = bn(r.d), p = bn(r.p), q = bn(r.q), t = bnNew(), p1 = bnNew(), q1 = bnNew();
    if (!ctx || !d || !p || !q || !t || !p1 || !q1) {
        error = "out of memory";
        return false;
    }
    const auto put = [&t](platform::SecretBytes& out) {
        platform::SecretBytes b(static_cast<std::size_t>(BN_num_bytes(t.get())));
        BN_bn2bin(t.get(), b.data());
        out = std::move(b);
    };
    BN_sub(p1.get(), p.get(), BN_value_one());
    BN_sub(q1.get(), q.get(), BN_value_one());
    if (r.dp.empty() && BN_mod(t.get(), d.get(), p1.get(), ctx.get()) == 1)
        put(r.dp);
    if (r.dq.empty() && BN_mod(t.get(), d.get(), q1.get(), ctx.get()) == 1)
        put(r.dq);
    if (r.qinv.empty()) {
        if (BN_mod_inverse(t.get(), q.get(), p.get(), ctx.get()) == nullptr) {
            error = "RSA key does not match: q has no inverse modulo p";
            return false;
        }
        put(r.qinv);
    }
    return true;
}

platform::SecretBytes writePkcs1Private(const Key& key)
{
    if (key.type != KeyType::Rsa || !key.hasPrivate)
        return {};
    const RsaParts& r = key.rsa;
    const platform::SecretBytes parts[] = {
        secretOf(asn1::derSmallInteger(0)),        secretOf(asn1::derUnsignedInteger(r.n)),
        secretOf(asn1::derUnsignedInteger(r.e)),   secretOf(asn1::derUnsignedInteger(r.d)),
        secretOf(asn1::derUnsignedInteger(r.p)),   secretOf(asn1::derUnsignedInteger(r.q)),
        secretOf(asn1::derUnsignedInteger(r.dp)),  secretOf(asn1::derUnsignedInteger(r.dq)),
        secretOf(asn1::derUnsignedInteger(r.qinv))};
    return secretOf(
        asn1::derSequence({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6], parts[7], parts[8]}));
}

std::vector<std::uint8_t> writePkcs1Public(const Key& key)
{
    if (key.type != KeyType::Rsa || !key.hasPublic)
        return {};
    return asn1::derSequence({asn1::derUnsignedInteger(key.rsa.n), asn1::derUnsignedInteger(key.rsa.e)});
}

}  // namespace korvex::keys
