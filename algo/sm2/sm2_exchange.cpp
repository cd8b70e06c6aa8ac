#include "algo/sm2/sm2_exchange.h"

#include <algorithm>

#include "algo/digest/sm3.h"
#include "algo/sm2/sm2_sign.h"
#include "platform/secure_wipe.h"

namespace korvex {

namespace {

// A point given as x || y (64 bytes) that must be a valid public value: both
// coordinates below p and on the curve (with h = 1 every such point has
// order n). False, and P left at infinity, otherwise.
bool readPoint(BigCurve& arith, const Sm2CurveObjects& curve, const std::uint8_t* xy, EPoint& p)
{
    Big x, y;
    arith.bytes_to_big(kSm2ValueSize, xy, x);
    arith.bytes_to_big(kSm2ValueSize, xy + kSm2ValueSize, y);
    if (BigCurve::mr_compare(x, curve.p) >= 0 || BigCurve::mr_compare(y, curve.p) >= 0)
        return false;
    if (Test_PointWithPara(arith, x, y, curve.p, curve.a, curve.b) != 0)
        return false;
    return arith.epoint_set(x, y, p);
}

// x_bar = 2^w + (x mod 2^w) of GB/T 32918.3, from the x coordinate's bytes.
void xBar(BigCurve& arith, const std::uint8_t* x, int w, Big& out)
{
    // 2^w as 32 big-endian bytes (w < 256 for every n of at most 256 bits).
    std::uint8_t powBytes[kSm2ValueSize] = {};
    powBytes[kSm2ValueSize - 1 - w / 8] = static_cast<std::uint8_t>(1u << (w % 8));
    Big v, pow, scratch;
    arith.bytes_to_big(kSm2ValueSize, x, v);
    arith.bytes_to_big(kSm2ValueSize, powBytes, pow);
    arith.divide(v, pow, scratch);
    arith.add(v, pow, out);
}

std::vector<std::uint8_t> minimalBytes(BigCurve& arith, const Big& v)
{
    std::vector<std::uint8_t> out(kSm2ValueSize);
    out.resize(static_cast<std::size_t>(arith.big_to_bytes(kSm2ValueSize, v, out.data(), false)));
    return out;
}

// SM3(tag || y || SM3(x || ZA || ZB || x1 || y1 || x2 || y2)).
void confirmation(std::uint8_t tag, const std::uint8_t* shared, const std::uint8_t* inner, std::uint8_t* out)
{
    Sm3State state;
    sm3Start(state);
    sm3Feed(state, tag);
    sm3Feed(state, shared + kSm2ValueSize, kSm2ValueSize);
    sm3Feed(state, inner, kSm3DigestSize);
    sm3Finish(state, out);
}

// The checks of d and r, and the two points this side shows whatever the
// peer sent: P = d*G and R = r*G.
Sm2ExchangeStatus ownPoints(BigCurve& arith, Sm2CurveObjects& curve, const Sm2CurveBytes& tables,
                            const std::uint8_t* privateKey, const std::uint8_t* random, Big& d, Big& r,
                            std::uint8_t* ownPublicKey, std::uint8_t* ownEphemeral)
{
    if (SM2_SetupCurve(arith, curve, tables) != 0)
        return Sm2ExchangeStatus::CurveSetUp;
    arith.bytes_to_big(kSm2ValueSize, privateKey, d);
    arith.bytes_to_big(kSm2ValueSize, random, r);
    if (Test_InRange(d, curve.n) != 0)
        return Sm2ExchangeStatus::PrivateKeyRange;
    if (Test_InRange(r, curve.n) != 0)
        return Sm2ExchangeStatus::RandomRange;
    if (BigCurve::mr_compare(r, d) == 0)
        return Sm2ExchangeStatus::RandomIsPrivateKey;
    EPoint own = arith.epoint_init();
    arith.ecurve_mult(d, *curve.g, own);
    sm2PointBytes(arith, own, ownPublicKey);
    EPoint ownR = arith.epoint_init();
    arith.ecurve_mult(r, *curve.g, ownR);
    sm2PointBytes(arith, ownR, ownEphemeral);
    return Sm2ExchangeStatus::Ok;
}

}  // namespace

Sm2ExchangeStatus sm2ExchangeEphemeral(const std::uint8_t* privateKey, const std::uint8_t* random,
                                       std::uint8_t* ownPublicKey, std::uint8_t* ownEphemeral,
                                       const Sm2CurveBytes& tables)
{
    BigCurve arith;
    Sm2CurveObjects curve;
    Big d, r;
    return ownPoints(arith, curve, tables, privateKey, random, d, r, ownPublicKey, ownEphemeral);
}

Sm2ExchangeStatus sm2KeyExchange(const Sm2ExchangeInput& in, Sm2ExchangeOutput& out, const Sm2CurveBytes& tables)
{
    if (in.keyLength < 1 || in.keyLength > kSm2ExchangeMaxKeyLength)
        return Sm2ExchangeStatus::KeyLength;

    BigCurve arith;
    Sm2CurveObjects curve;
    Big d, r;
    const Sm2ExchangeStatus own =
        ownPoints(arith, curve, tables, in.privateKey, in.random, d, r, out.ownPublicKey, out.ownEphemeral);
    if (own != Sm2ExchangeStatus::Ok)
        return own;

    EPoint peerKey = arith.epoint_init();
    if (!readPoint(arith, curve, in.peerPublicKey, peerKey))
        return Sm2ExchangeStatus::PeerKeyNotOnCurve;
    EPoint peerR = arith.epoint_init();
    if (!readPoint(arith, curve, in.peerEphemeral, peerR))
        return Sm2ExchangeStatus::PeerPointNotOnCurve;

    // w = ceil(ceil(log2 n) / 2) - 1; ceil(log2 n) is n's bit count unless n
    // is a power of two (n is an odd prime here, so never).
    const int bits = BN_num_bits(curve.n.get());
    out.w = (bits + 1) / 2 - 1;

    // ZA from A's ID and key, ZB from B's, whichever side this is.
    std::vector<std::uint8_t> zInput;
    const std::uint8_t* peerXY = in.peerPublicKey;
    if (in.initiator) {
        sm2ComputeZA(in.ownId, in.ownIdLength, tables.a, tables.b, tables.gx, tables.gy, out.ownPublicKey,
                     out.ownPublicKey + kSm2ValueSize, zInput, out.za);
        sm2ComputeZA(in.peerId, in.peerIdLength, tables.a, tables.b, tables.gx, tables.gy, peerXY,
                     peerXY + kSm2ValueSize, zInput, out.zb);
    } else {
        sm2ComputeZA(in.peerId, in.peerIdLength, tables.a, tables.b, tables.gx, tables.gy, peerXY,
                     peerXY + kSm2ValueSize, zInput, out.za);
        sm2ComputeZA(in.ownId, in.ownIdLength, tables.a, tables.b, tables.gx, tables.gy, out.ownPublicKey,
                     out.ownPublicKey + kSm2ValueSize, zInput, out.zb);
    }

    // t = (d + x_bar * r) mod n.
    Big ownBar, peerBar, t, scratch;
    xBar(arith, out.ownEphemeral, out.w, ownBar);
    xBar(arith, in.peerEphemeral, out.w, peerBar);
    out.ownXBar = minimalBytes(arith, ownBar);
    out.peerXBar = minimalBytes(arith, peerBar);
    arith.multiply(ownBar, r, t);
    arith.add(t, d, t);
    arith.divide(t, curve.n, scratch);
    arith.big_to_bytes(kSm2ValueSize, t, out.t.data(), true);

    // U = [h * t](P_peer + [x_bar_peer] R_peer), h = 1. The sum is public;
    // t is secret and takes the constant-time ladder.
    EPoint sum = arith.epoint_init();
    arith.ecurve_mult2(arith.mirvar(1), peerKey, peerBar, peerR, sum);
    EPoint shared = arith.epoint_init();
    arith.ecurve_mult(t, sum, shared);
    if (arith.point_at_infinity(shared))
        return Sm2ExchangeStatus::SharedAtInfinity;
    sm2PointBytes(arith, shared, out.shared.data());

    // K = KDF(xU || yU || ZA || ZB, klen).
    platform::SecretArray<4 * kSm2ValueSize> z;
    std::copy(out.shared.begin(), out.shared.end(), z.begin());
    std::copy(out.za, out.za + kSm2ValueSize, z.begin() + 2 * kSm2ValueSize);
    std::copy(out.zb, out.zb + kSm2ValueSize, z.begin() + 3 * kSm2ValueSize);
    out.key.assign(static_cast<std::size_t>(in.keyLength), 0);
    sm3DeriveKey(z.data(), z.size(), out.key.data(), out.key.size());

    // The inner hash over x of the shared point, ZA, ZB, then A's R (x1, y1)
    // and B's R (x2, y2).
    const std::uint8_t* ra = in.initiator ? out.ownEphemeral : in.peerEphemeral;
    const std::uint8_t* rb = in.initiator ? in.peerEphemeral : out.ownEphemeral;
    std::uint8_t inner[kSm3DigestSize];
    {
        Sm3State state;
        sm3Start(state);
        sm3Feed(state, out.shared.data(), kSm2ValueSize);
        sm3Feed(state, out.za, kSm2ValueSize);
        sm3Feed(state, out.zb, kSm2ValueSize);
        sm3Feed(state, ra, 2 * kSm2ValueSize);
        sm3Feed(state, rb, 2 * kSm2ValueSize);
        sm3Finish(state, inner);
    }
    // S1 = SB carries 0x02 (B sends it), S2 = SA carries 0x03 (A sends it).
    std::uint8_t s02[kSm3DigestSize], s03[kSm3DigestSize];
    confirmation(0x02, out.shared.data(), inner, s02);
    confirmation(0x03, out.shared.data(), inner, s03);
    std::copy(in.initiator ? s03 : s02, (in.initiator ? s03 : s02) + kSm3DigestSize, out.confirmSend);
    std::copy(in.initiator ? s02 : s03, (in.initiator ? s02 : s03) + kSm3DigestSize, out.confirmExpect);
    return Sm2ExchangeStatus::Ok;
}

}  // namespace korvex
