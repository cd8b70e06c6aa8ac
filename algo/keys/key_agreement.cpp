/*
 * Generates X25519 keys and computes shared secrets, by X25519 and by ECDH on the curves of
 * ecSize, with OpenSSL doing the arithmetic. Both agreement functions clear the output first and
 * fill it only at the very end, so it is empty on any status but Ok. The status tells a bad peer
 * point or an all-zero result from other failures. The shared value is the raw result, with no key
 * derivation applied.
 */
#include "algo/keys/key_agreement.h"

#include <openssl/rand.h>

#include "algo/keys/key_codec_internal.h"
#include "platform/secure_wipe.h"

namespace korvex::keys {
namespace {

using namespace detail;

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// Null for a wrong length as well as for an OpenSSL failure; callers test the pointer.
PkeyPtr x25519Private(std::span<const std::uint8_t> priv)
{
    if (priv.size() != kX25519Bytes)
        return nullptr;
    return PkeyPtr(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, priv.data(), priv.size()));
}

}  // namespace

// The bytes are stored as drawn: X25519 fixes the scalar's special bits itself each time the key
// is used. priv keeps its old value when the generator fails.
bool x25519GeneratePrivate(platform::SecretBytes& priv)
{
    platform::SecretBytes k(kX25519Bytes);
    if (RAND_priv_bytes(k.data(), static_cast<int>(k.size())) != 1)
        return false;
    priv = std::move(k);
    return true;
}

bool x25519PublicKey(std::span<const std::uint8_t> priv, std::vector<std::uint8_t>& pub)
{
    const PkeyPtr k = x25519Private(priv);
    std::size_t len = kX25519Bytes;
    pub.assign(kX25519Bytes, 0);
    return k && EVP_PKEY_get_raw_public_key(k.get(), pub.data(), &len) == 1 && len == kX25519Bytes;
}

AgreementStatus x25519Shared(std::span<const std::uint8_t> priv, std::span<const std::uint8_t> peer,
                             platform::SecretBytes& shared)
{
    shared.clear();
    if (peer.size() != kX25519Bytes)
        return AgreementStatus::Failed;
    const PkeyPtr k = x25519Private(priv);
    // The top bit of u is masked (RFC 7748 5); a u at or above p is taken
    // modulo p, as the RFC asks of an implementation.
    const PkeyPtr u(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.data(), peer.size()));
    // A private key of the wrong length leaves k null and so ctx null, which the next test reports
    // as Failed.
    PkeyCtxPtr ctx(k ? EVP_PKEY_CTX_new(k.get(), nullptr) : nullptr);
    if (!u || !ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), u.get()) != 1)
        return AgreementStatus::Failed;
    platform::SecretBytes z(kX25519Bytes);
    std::size_t len = z.size();
    // OpenSSL refuses the all-zero output itself; that is the one way this
    // derivation fails with keys of the right size.
    if (EVP_PKEY_derive(ctx.get(), z.data(), &len) != 1)
        return AgreementStatus::ZeroSecret;
    // ORs every byte without stopping early, so the time does not show where the first nonzero
    // byte of the secret is.
    std::uint8_t any = 0;
    for (const std::uint8_t b : z)
        any |= b;
    if (len != kX25519Bytes || any == 0)
        return AgreementStatus::ZeroSecret;
    shared = std::move(z);
    return AgreementStatus::Ok;
}

AgreementStatus ecdhShared(const Key& mine, const Key& peer, platform::SecretBytes& shared)
{
    shared.clear();
    const std::size_t size = ecSize(mine.type);
    // The private scalar must already have its full length, as Reader::sec1 leaves it; its range
    // is not tested here.
    if (!isEc(mine.type) || mine.type != peer.type || !mine.hasPrivate || mine.priv.size() != size || !peer.hasPublic)
        return AgreementStatus::Failed;
    // Must come before d is used: the product is a meaningful secret only for a point of this
    // curve.
    if (!ecPointOnCurve(peer.type, peer.pub))
        return AgreementStatus::BadPeer;
    const int nid = mine.type == KeyType::P384   ? NID_secp384r1
                    : mine.type == KeyType::P256 ? NID_X9_62_prime256v1
                                                 : NID_sm2;
    const GroupPtr g(EC_GROUP_new_by_curve_name(nid));
    const CtxPtr ctx(BN_CTX_new());
    const BnPtr d = bn(mine.priv), x = bnNew();
    if (!g || !ctx || !d || !x)
        return AgreementStatus::Failed;
    const PointPtr q(EC_POINT_new(g.get())), r(EC_POINT_new(g.get()));
    if (!q || !r || EC_POINT_oct2point(g.get(), q.get(), peer.pub.data(), peer.pub.size(), ctx.get()) != 1)
        return AgreementStatus::BadPeer;
    BN_set_flags(d.get(), BN_FLG_CONSTTIME);
    // Here the generator's scalar is null and d multiplies the peer's point, the other way round
    // from derivePublic.
    if (EC_POINT_mul(g.get(), r.get(), nullptr, q.get(), d.get(), ctx.get()) != 1)
        return AgreementStatus::Failed;
    // With a cofactor of 1 and d in [1, n-1], d Q is never infinity for a Q
    // on the curve; checked all the same.
    if (EC_POINT_is_at_infinity(g.get(), r.get()) == 1)
        return AgreementStatus::BadPeer;
    if (EC_POINT_get_affine_coordinates(g.get(), r.get(), x.get(), nullptr, ctx.get()) != 1)
        return AgreementStatus::Failed;
    platform::SecretBytes z(size);
    // Pads on the left to the field size. An x that happens to start with a zero byte must still
    // give 32 or 48 bytes, or the two sides could feed different lengths into what follows.
    if (BN_bn2binpad(x.get(), z.data(), static_cast<int>(z.size())) != static_cast<int>(size))
        return AgreementStatus::Failed;
    shared = std::move(z);
    return AgreementStatus::Ok;
}

}  // namespace korvex::keys
