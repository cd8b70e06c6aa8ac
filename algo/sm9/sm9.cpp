/*
 * Implements the SM9 identity-based schemes: user key extraction, signatures, key encapsulation,
 * encryption and key exchange. An identity and a one-byte hid are hashed to a scalar h1;
 * extraction divides the master key by h1 plus that key, while the public side builds a point
 * carrying the same sum, so a pairing of the two cancels it and leaves a power of the master value
 * g. The bytes of that power then feed sm9Hash or sm9Kdf. The prepare functions must run first,
 * since they check the master public key and store g. Random scalars come from the caller, and
 * sm9RandomScalar can draw them.
 */
#include "algo/sm9/sm9.h"

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "algo/cipher/sm4.h"
#include "algo/digest/sm3.h"
#include "algo/sm9/sm9_pairing.h"

namespace korvex {

using namespace sm9;

namespace {

// Clears only the object's own storage, so T must hold its data inside itself. On a vector this
// would overwrite the handle and not the bytes, which is why variable-length secrets use
// SecretBytes instead.
template <class T>
void wipe(T& x)
{
    platform::secureWipe(&x, sizeof x);
}

// H1/H2 keep 40 bytes: hlen = 8 * ceil(5 log2(N) / 32) = 320 bits.
constexpr std::size_t kHashLength = 40;

// The parts are joined without lengths or separators, so their order alone defines the hash input.
// Empty parts are skipped and add nothing.
void feedParts(Sm3State& state, std::initializer_list<Sm9Bytes> parts)
{
    for (const Sm9Bytes& part : parts)
        if (!part.empty())
            sm3Feed(state, part.data(), part.size());
}

void feedCounter(Sm3State& state, std::uint32_t ct)
{
    // The counter goes in with its high byte first: 1 becomes 00 00 00 01.
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(ct >> 24), static_cast<std::uint8_t>(ct >> 16),
                               static_cast<std::uint8_t>(ct >> 8), static_cast<std::uint8_t>(ct)};
    sm3Feed(state, c, 4);
}

// x mod m for a 40-byte big-endian x and m = N - 1, then + 1.
void reduceHash(const std::uint8_t* x, Sm9Scalar& out)
{
    // Limbs run from least to most significant. N is odd, so taking 1 from the lowest limb cannot
    // borrow. The fifth limb is needed because N is above 2^255 and doubling the remainder can
    // pass 2^256.
    std::uint64_t m[5] = {kModN.m[0] - 1, kModN.m[1], kModN.m[2], kModN.m[3], 0};
    std::uint64_t r[5] = {};
    // Long division one bit at a time, highest bit first. The remainder starts below m, so 2r +
    // bit is below 2m and one subtraction is enough. With m = 6 and x = 13 (binary 1101) r goes 1,
    // 3, 6 - 6 = 0, 1; the final + 1 gives 2.
    for (std::size_t i = 0; i < kHashLength * 8; ++i) {
        const std::uint64_t bit = (x[i / 8] >> (7 - i % 8)) & 1;
        // Works from the top limb down, so each limb takes the high bit of a neighbour that has
        // not been shifted yet.
        for (int j = 4; j > 0; --j)
            r[j] = (r[j] << 1) | (r[j - 1] >> 63);
        r[0] = (r[0] << 1) | bit;
        std::uint64_t s[5];
        u128 borrow = 0;
        for (int j = 0; j < 5; ++j) {
            u128 d = static_cast<u128>(r[j]) - m[j] - static_cast<std::uint64_t>(borrow);
            s[j] = static_cast<std::uint64_t>(d);
            // A difference below zero wraps around in 128 bits and sets bit 64, which is the
            // borrow for the next limb.
            borrow = (d >> 64) & 1;
        }
        // No borrow means r was at least m, so the difference becomes the new remainder.
        if (!borrow)
            std::memcpy(r, s, sizeof r);
    }
    // + 1; r < N - 1 so no carry leaves the four limbs
    u128 carry = 1;
    for (int j = 0; j < 4; ++j) {
        carry += r[j];
        r[j] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    limbsToBytes(r, out.data());
}

// The element is held in Montgomery form. Callers pass range-checked scalars or output of sm9Hash,
// both within 1 to N - 1.
Fn toFn(const std::uint8_t* bytes)
{
    Fn x;
    fromBytes(bytes, x);
    return x;
}

// ORs all the bytes together without an early exit, so the time does not show where the first
// nonzero byte lies. A length of 0 counts as all zero.
bool allZero(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t acc = 0;
    for (std::size_t i = 0; i < n; ++i)
        acc |= p[i];
    return acc == 0;
}

// Only a view: the array must outlive it.
Sm9Bytes view(const Sm9G1Bytes& b)
{
    return {b.data(), b.size()};
}
Sm9Bytes view(const Sm9GtBytes& b)
{
    return {b.data(), b.size()};
}

void gtBytes(const Fp12& f, Sm9GtBytes& out)
{
    toBytes(f, out.data());
}

// User keys are stored without a prefix byte, unlike the public points that readG2 and sm9ReadG1
// accept.
bool readOwnG2Key(const Sm9EncUserKey& key, G2& out)
{
    return g2FromBytes(key.data(), out);
}

// Takes the point with or without a leading 0x04. The length decides: the byte is dropped only
// from input one byte too long, so a bare point that happens to begin with 0x04 is kept whole.
bool readG2(Sm9Bytes in, G2& out)
{
    if (in.size() == kSm9G2Size + 1 && in[0] == 0x04)
        in = in.subspan(1);
    return in.size() == kSm9G2Size && g2FromBytes(in.data(), out);
}

// Computes t2 = k / (h1 + k) modulo N, the factor both kinds of user key are made from. With N =
// 11, k = 3 and h1 = 5: t1 = 8, its inverse is 7, and t2 = 21 mod 11 = 10.
Sm9Status extract(const Sm9MasterKey& master, Sm9Bytes id, std::uint8_t hid, Sm9Scalar& t2, Sm9ExtractTrace* trace)
{
    Sm9Scalar ks;
    std::copy(master.begin(), master.end(), ks.begin());
    if (!sm9ScalarInRange(ks)) {
        wipe(ks);
        return Sm9Status::MasterKeyOutOfRange;
    }
    Sm9Scalar h1;
    sm9Hash(0x01, {id, Sm9Bytes(&hid, 1)}, h1);
    Fn k = toFn(ks.data());
    Fn t1 = add(toFn(h1.data()), k);
    Sm9Status status = Sm9Status::Ok;
    // Happens only when the master key equals N - h1. Zero has no inverse, so this identity can
    // get no key under this master key.
    if (isZero(t1)) {
        status = Sm9Status::MasterKeyMustChange;
    } else {
        Fn t = mul(k, inv(t1));
        std::uint64_t limbs[4];
        // t is in Montgomery form and has to leave it before its limbs are written as bytes.
        fromMont(t, limbs);
        limbsToBytes(limbs, t2.data());
        wipe(t);
        wipe(limbs);
    }
    // Also filled when t1 is zero, with t2 shown as zeros; a master key out of range returns
    // before this point.
    if (trace) {
        trace->h1 = h1;
        toBytes(t1, trace->t1.data());
        trace->t2 = status == Sm9Status::Ok ? t2 : Sm9Scalar{};
    }
    wipe(k);
    wipe(t1);
    wipe(ks);
    return status;
}

}  // namespace

// Returns string literals, so the pointer stays valid and must not be freed.
const char* sm9StatusText(Sm9Status status)
{
    switch (status) {
    case Sm9Status::Ok:
        return "ok";
    case Sm9Status::MasterKeyOutOfRange:
        return "master private key not in [1, N-1]";
    case Sm9Status::MasterKeyMustChange:
        return "t1 = 0: the master key must be changed";
    case Sm9Status::RandomOutOfRange:
        return "random number not in [1, N-1]";
    case Sm9Status::RandomRejected:
        return "this random number gives a zero value: use another";
    case Sm9Status::EmptyMessage:
        return "empty message";
    case Sm9Status::InvalidG1Point:
        return "point not on the curve";
    case Sm9Status::InvalidG2Point:
        return "G2 point not on the twist or not of order N";
    case Sm9Status::SignatureHOutOfRange:
        return "h not in [1, N-1]";
    case Sm9Status::SignatureMismatch:
        return "signature does not match";
    case Sm9Status::CiphertextTooShort:
        return "ciphertext too short";
    case Sm9Status::ZeroKey:
        return "derived key is all zero";
    case Sm9Status::MacMismatch:
        return "C3 does not match";
    case Sm9Status::BadBlockLength:
        return "C2 length not a multiple of 16";
    case Sm9Status::BadPadding:
        return "bad padding";
    case Sm9Status::ConfirmationMismatch:
        return "confirmation value does not match";
    case Sm9Status::BadLength:
        return "bad key length";
    case Sm9Status::RandomUnavailable:
        return "no random number from the system";
    }
    return "unknown";
}

// ---- auxiliary functions ----------------------------------------------------

void sm9Hash(std::uint8_t prefix, std::initializer_list<Sm9Bytes> z, Sm9Scalar& out)
{
    // The prefix and the parts are absorbed once, and each round finishes a copy of that state
    // with its own counter. The prefix keeps the two uses apart: 0x01 for identities, 0x02 for
    // messages.
    Sm3State base;
    sm3Start(base);
    sm3Feed(base, prefix);
    feedParts(base, z);
    std::uint8_t ha[2 * kSm3DigestSize];
    for (std::uint32_t ct = 1; ct <= 2; ++ct) {
        Sm3State state = base;
        feedCounter(state, ct);
        sm3Finish(state, ha + (ct - 1) * kSm3DigestSize);
    }
    wipe(base);
    // Uses 40 of the 64 bytes: the whole first digest and 8 bytes of the second. The result lies
    // in 1 to N - 1, so it is never zero.
    reduceHash(ha, out);
    wipe(ha);
}

void sm9Kdf(std::initializer_list<Sm9Bytes> z, std::uint8_t* out, std::size_t length)
{
    Sm3State base;
    sm3Start(base);
    feedParts(base, z);
    std::uint8_t block[kSm3DigestSize];
    // Each round hashes the parts followed by the counter, starting at 1. For 48 bytes, round 1
    // gives 32 and round 2 the first 16 of its digest. A length of 0 writes nothing.
    for (std::uint32_t ct = 1; length > 0; ++ct) {
        Sm3State state = base;
        feedCounter(state, ct);
        sm3Finish(state, block);
        const std::size_t n = std::min(length, kSm3DigestSize);
        std::memcpy(out, block, n);
        out += n;
        length -= n;
    }
    wipe(base);
    wipe(block);
}

// Accepts 1 to N - 1. The limb copy is wiped because k may be a master key or a secret random
// number.
bool sm9ScalarInRange(const Sm9Scalar& k)
{
    std::uint64_t x[4];
    limbsFromBytes(k.data(), x);
    const bool ok = limbsBelow(x, kModN.m) && !allZero(k.data(), k.size());
    wipe(x);
    return ok;
}

Sm9Status sm9RandomScalar(Sm9Scalar& out)
{
    // N > 2^255: about one draw in three is rejected
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
            break;
        // A value out of range is drawn again and not reduced, since reduction would make small
        // values more likely. At least half of all draws pass, so 64 failures in a row have a
        // chance of at most 2^-64.
        if (sm9ScalarInRange(out))
            return Sm9Status::Ok;
    }
    // Clears the last rejected or partly filled draw, so the caller is left with no usable-looking
    // scalar.
    wipe(out);
    return Sm9Status::RandomUnavailable;
}

// Follows the same prefix rule as readG2; g1FromBytes then decides whether the coordinates make a
// valid point.
bool sm9ReadG1(Sm9Bytes in, G1& out)
{
    if (in.size() == kSm9G1Size + 1 && in[0] == 0x04)
        in = in.subspan(1);
    return in.size() == kSm9G1Size && g1FromBytes(in.data(), out);
}

// ---- master keys and user keys ---------------------------------------------

Sm9Status sm9SignMasterPublicKey(const Sm9MasterKey& ks, Sm9G2Bytes& ppubs)
{
    // The signing public key is a G2 point and the user keys are G1 points; for encryption the
    // groups are the other way round. ppubs is not written when the key is out of range.
    Sm9Scalar k;
    std::copy(ks.begin(), ks.end(), k.begin());
    const bool ok = sm9ScalarInRange(k);
    if (ok)
        g2ToBytes(pointMul(generatorP2(), k.data()), ppubs.data());
    wipe(k);
    return ok ? Sm9Status::Ok : Sm9Status::MasterKeyOutOfRange;
}

Sm9Status sm9EncMasterPublicKey(const Sm9MasterKey& ke, Sm9G1Bytes& ppube)
{
    Sm9Scalar k;
    std::copy(ke.begin(), ke.end(), k.begin());
    const bool ok = sm9ScalarInRange(k);
    if (ok)
        g1ToBytes(pointMul(generatorP1(), k.data()), ppube.data());
    wipe(k);
    return ok ? Sm9Status::Ok : Sm9Status::MasterKeyOutOfRange;
}

// The user key is t2 * P1. sm9Verify hashes the identity with kSm9HidSign, so a key extracted
// under another hid gives signatures that do not verify.
Sm9Status sm9ExtractSignKey(const Sm9MasterKey& ks, Sm9Bytes id, std::uint8_t hid, Sm9SignUserKey& dsA,
                            Sm9ExtractTrace* trace)
{
    Sm9Scalar t2{};
    const Sm9Status status = extract(ks, id, hid, t2, trace);
    if (status == Sm9Status::Ok) {
        G1 d = pointMul(generatorP1(), t2.data());
        g1ToBytes(d, dsA.data());
        wipe(d);
    }
    wipe(t2);
    return status;
}

// The user key is t2 * P2. hid must match its later use: kSm9HidEncrypt for encapsulation and
// encryption, kSm9HidExchange for key exchange.
Sm9Status sm9ExtractEncKey(const Sm9MasterKey& ke, Sm9Bytes id, std::uint8_t hid, Sm9EncUserKey& de,
                           Sm9ExtractTrace* trace)
{
    Sm9Scalar t2{};
    const Sm9Status status = extract(ke, id, hid, t2, trace);
    if (status == Sm9Status::Ok) {
        G2 d = pointMul(generatorP2(), t2.data());
        g2ToBytes(d, de.data());
        wipe(d);
    }
    wipe(t2);
    return status;
}

Sm9Status sm9PrepareSignMaster(Sm9Bytes ppubs, Sm9SignMaster& out)
{
    if (!readG2(ppubs, out.ppubs))
        return Sm9Status::InvalidG2Point;
    // Depends only on the master public key, so one pairing here serves every later signature and
    // verification. If the point was refused, g is not set.
    out.g = pairing(generatorP1(), out.ppubs);
    return Sm9Status::Ok;
}

Sm9Status sm9PrepareEncMaster(Sm9Bytes ppube, Sm9EncMaster& out)
{
    if (!sm9ReadG1(ppube, out.ppube))
        return Sm9Status::InvalidG1Point;
    out.g = pairing(out.ppube, generatorP2());
    return Sm9Status::Ok;
}

void sm9IdentityPoint(const Sm9EncMaster& master, Sm9Bytes id, std::uint8_t hid, G1& q, Sm9Scalar* h1Out)
{
    Sm9Scalar h1;
    sm9Hash(0x01, {id, Sm9Bytes(&hid, 1)}, h1);
    // q = h1*P1 + ke*P1 = (h1 + ke)*P1. The user key is ke / (h1 + ke) * P2, so pairing r*q with
    // it cancels the sum and leaves g^r.
    q = pointAdd(pointMul(generatorP1(), h1.data()), master.ppube);
    if (h1Out)
        *h1Out = h1;
}

// ---- signatures --------------------------------------------------------------

Sm9Status sm9Sign(const Sm9SignMaster& master, const Sm9SignUserKey& dsA, Sm9Bytes message, const Sm9Scalar& r,
                  Sm9Signature& signature, Sm9SignTrace* trace)
{
    if (!sm9ScalarInRange(r))
        return Sm9Status::RandomOutOfRange;
    G1 d;
    if (!g1FromBytes(dsA.data(), d))
        return Sm9Status::InvalidG1Point;
    // w = g^r commits to r before h is known, and h then binds the message to w.
    Fp12 w = powSecret(master.g, r.data());
    Sm9GtBytes wb;
    gtBytes(w, wb);
    Sm9Scalar h;
    sm9Hash(0x02, {message, view(wb)}, h);
    Fn l = sub(toFn(r.data()), toFn(h.data()));
    Sm9Scalar lb;
    toBytes(l, lb.data());
    Sm9Status status = Sm9Status::Ok;
    // Happens only when r equals h; S would be the point at infinity. The signature is left
    // unwritten and the caller has to retry with another r.
    if (isZero(l)) {
        status = Sm9Status::RandomRejected;
    } else {
        signature.h = h;
        g1ToBytes(pointMul(d, lb.data()), signature.s.data());
    }
    if (trace) {
        gtBytes(master.g, trace->g);
        trace->w = wb;
        trace->l = lb;
    }
    wipe(d);
    wipe(w);
    wipe(wb);
    // r - h has to stay as secret as the user key: S is l times that key, so anyone with l could
    // divide it out.
    wipe(l);
    wipe(lb);
    return status;
}

Sm9Status sm9Verify(const Sm9SignMaster& master, Sm9Bytes id, Sm9Bytes message, const Sm9Scalar& h, Sm9Bytes s,
                    Sm9VerifyTrace* trace)
{
    if (!sm9ScalarInRange(h))
        return Sm9Status::SignatureHOutOfRange;
    G1 sPoint;
    if (!sm9ReadG1(s, sPoint))
        return Sm9Status::InvalidG1Point;
    // h is public, so this uses cyclotomicPow, where the secret exponents of the other functions
    // go through powSecret.
    const Fp12 t = cyclotomicPow(master.g, h.data(), h.size());
    Sm9Scalar h1;
    const std::uint8_t hid = kSm9HidSign;
    sm9Hash(0x01, {id, Sm9Bytes(&hid, 1)}, h1);
    // p = (h1 + ks)*P2, which cancels the divisor inside the signer's key, so the pairing below
    // gives g^(r - h).
    const G2 p = pointAdd(pointMul(generatorP2(), h1.data()), master.ppubs);
    const Fp12 u = pairing(sPoint, p);
    // g^(r - h) * g^h = g^r, the signer's w. Hashing it with the message must therefore give h
    // again.
    const Fp12 w = mul(u, t);
    Sm9GtBytes wb;
    gtBytes(w, wb);
    Sm9Scalar h2;
    sm9Hash(0x02, {message, view(wb)}, h2);
    if (trace) {
        gtBytes(master.g, trace->g);
        gtBytes(t, trace->t);
        trace->h1 = h1;
        g2ToBytes(p, trace->p.data());
        gtBytes(u, trace->u);
        trace->w = wb;
        trace->h2 = h2;
    }
    return CRYPTO_memcmp(h2.data(), h.data(), h.size()) == 0 ? Sm9Status::Ok : Sm9Status::SignatureMismatch;
}

// ---- key encapsulation -------------------------------------------------------

Sm9Status sm9Encapsulate(const Sm9EncMaster& master, Sm9Bytes idB, const Sm9Scalar& r, std::size_t keyLength,
                         std::vector<std::uint8_t>& key, Sm9G1Bytes& c, Sm9EncapsulateTrace* trace)
{
    if (keyLength == 0 || keyLength > kSm9MaxKeyLength)
        return Sm9Status::BadLength;
    if (!sm9ScalarInRange(r))
        return Sm9Status::RandomOutOfRange;
    G1 qb;
    Sm9Scalar h1;
    sm9IdentityPoint(master, idB, kSm9HidEncrypt, qb, &h1);
    // Written before the key is tested, so c holds a value even when this r is rejected.
    g1ToBytes(pointMul(qb, r.data()), c.data());
    Fp12 w = powSecret(master.g, r.data());
    Sm9GtBytes wb;
    gtBytes(w, wb);
    platform::SecretBytes k(keyLength);
    sm9Kdf({view(c), view(wb), idB}, k.data(), k.size());
    const bool zero = allZero(k.data(), k.size());
    if (trace) {
        trace->h1 = h1;
        g1ToBytes(qb, trace->qb.data());
        gtBytes(master.g, trace->g);
        trace->w = wb;
    }
    // The swap hands over the buffer without copying the key, and the caller's former contents end
    // up in k. On rejection key is unchanged.
    if (!zero)
        key.swap(k);
    wipe(w);
    wipe(wb);
    return zero ? Sm9Status::RandomRejected : Sm9Status::Ok;
}

Sm9Status sm9Decapsulate(Sm9Bytes idB, const Sm9EncUserKey& deB, Sm9Bytes c, std::size_t keyLength,
                         std::vector<std::uint8_t>& key, Sm9GtBytes* wOut)
{
    if (keyLength == 0 || keyLength > kSm9MaxKeyLength)
        return Sm9Status::BadLength;
    G1 cPoint;
    if (!sm9ReadG1(c, cPoint))
        return Sm9Status::InvalidG1Point;
    G2 de;
    if (!readOwnG2Key(deB, de))
        return Sm9Status::InvalidG2Point;
    // c is r*Q for this user, so the pairing gives the sender's g^r.
    Fp12 w = pairing(cPoint, de);
    Sm9GtBytes wb;
    gtBytes(w, wb);
    Sm9G1Bytes cb;
    // The sender hashed the bare coordinates. Writing the point out again drops an optional 0x04
    // prefix, so both sides feed the KDF the same bytes.
    g1ToBytes(cPoint, cb.data());
    platform::SecretBytes k(keyLength);
    sm9Kdf({view(cb), view(wb), idB}, k.data(), k.size());
    const bool zero = allZero(k.data(), k.size());
    if (wOut)
        *wOut = wb;
    if (!zero)
        key.swap(k);
    wipe(de);
    wipe(w);
    wipe(wb);
    return zero ? Sm9Status::ZeroKey : Sm9Status::Ok;
}

// ---- public-key encryption ---------------------------------------------------

namespace {

// GB/T 38635.2 with the block cipher: SM4 in ECB mode under K1, the message
// padded to whole blocks with PKCS#7 (1 to 16 bytes of value n, a full block
// when the length is already a multiple of 16).
Sm9Status sm9EncryptBlock(const std::uint8_t* k1, Sm9Bytes message, std::vector<std::uint8_t>& c2)
{
    // Between 1 and 16: 20 bytes get 12 more, 32 bytes get 16.
    const std::size_t pad = kSm4BlockBytes - message.size() % kSm4BlockBytes;
    // Room for the padding at once: growing would leave the plaintext behind
    // in the block given back.
    c2.reserve(message.size() + pad);
    c2.assign(message.begin(), message.end());
    c2.insert(c2.end(), pad, static_cast<std::uint8_t>(pad));
    Sm4Key key;
    sm4SetKey(key, k1);
    sm4EcbEncrypt(key, c2.data(), c2.size() / kSm4BlockBytes);
    return Sm9Status::Ok;
}

// Runs only after C3 matched, so the padding check answers nobody who could
// not already decrypt.
Sm9Status sm9DecryptBlock(const std::uint8_t* k1, Sm9Bytes c2, std::vector<std::uint8_t>& message)
{
    // Refusing empty input here is also what makes m.back() below valid.
    if (c2.empty() || c2.size() % kSm4BlockBytes != 0)
        return Sm9Status::BadBlockLength;
    // Decrypts into a private buffer, so message changes only once the padding has proved right.
    platform::SecretBytes m(c2.begin(), c2.end());
    Sm4Key key;
    sm4SetKey(key, k1);
    sm4EcbDecrypt(key, m.data(), m.size() / kSm4BlockBytes);
    const std::size_t pad = m.back();
    // The upper bound also keeps the loop inside m, which holds at least one full block.
    bool ok = pad >= 1 && pad <= static_cast<std::size_t>(kSm4BlockBytes);
    for (std::size_t i = 0; ok && i < pad; ++i)
        ok = m[m.size() - 1 - i] == pad;
    if (!ok)
        return Sm9Status::BadPadding;
    m.resize(m.size() - pad);
    message.swap(m);
    return Sm9Status::Ok;
}

}  // namespace

Sm9Status sm9Encrypt(const Sm9EncMaster& master, Sm9Bytes idB, Sm9Bytes message, const Sm9Scalar& r, Sm9Cipher cipher,
                     std::vector<std::uint8_t>& out, Sm9EncryptTrace* trace)
{
    // With no message a stream K1 would have length 0, which allZero counts as zero, so no r could
    // ever succeed.
    if (message.empty())
        return Sm9Status::EmptyMessage;
    if (!sm9ScalarInRange(r))
        return Sm9Status::RandomOutOfRange;
    G1 qb;
    Sm9Scalar h1;
    sm9IdentityPoint(master, idB, kSm9HidEncrypt, qb, &h1);
    Sm9G1Bytes c1;
    g1ToBytes(pointMul(qb, r.data()), c1.data());
    Fp12 w = powSecret(master.g, r.data());
    Sm9GtBytes wb;
    gtBytes(w, wb);
    // The KDF output is K1 followed by K2. In stream mode K1 is as long as the message, so 20
    // bytes of text need 20 + kSm9MacKeySize bytes.
    const std::size_t k1Length = cipher == Sm9Cipher::Stream ? message.size() : kSm9BlockKeySize;
    platform::SecretBytes k(k1Length + kSm9MacKeySize);
    sm9Kdf({view(c1), view(wb), idB}, k.data(), k.size());
    Sm9Status status = Sm9Status::Ok;
    std::vector<std::uint8_t> c2;
    Sm9Scalar c3{};
    // Only K1 is tested; an all-zero stream key would send the message in clear. A one-byte
    // message meets this about once in 256 random numbers, so callers must be ready to retry with
    // a new r.
    if (allZero(k.data(), k1Length)) {
        status = Sm9Status::RandomRejected;
    } else {
        if (cipher == Sm9Cipher::Stream) {
            c2.resize(message.size());
            for (std::size_t i = 0; i < message.size(); ++i)
                c2[i] = message[i] ^ k[i];
        } else {
            status = sm9EncryptBlock(k.data(), message, c2);
        }
        if (status == Sm9Status::Ok) {
            // C3 covers the ciphertext and not the message, so the receiver can check it before
            // decrypting.
            Sm3State state;
            sm3Start(state);
            sm3Feed(state, c2.data(), c2.size());
            sm3Feed(state, k.data() + k1Length, kSm9MacKeySize);
            sm3Finish(state, c3.data());
            // C = C1 || C3 || C2 (GB/T 38635.2), written into a buffer of
            // exactly that size.
            out.assign(c1.size() + c3.size() + c2.size(), 0);
            const auto c3At = std::copy(c1.begin(), c1.end(), out.begin());
            const auto c2At = std::copy(c3.begin(), c3.end(), c3At);
            std::copy(c2.begin(), c2.end(), c2At);
        }
    }
    // Filled on a rejected r as well; c2 is then empty and c3 all zero.
    if (trace) {
        trace->h1 = h1;
        g1ToBytes(qb, trace->qb.data());
        trace->c1 = c1;
        gtBytes(master.g, trace->g);
        trace->w = wb;
        trace->k1.assign(k.begin(), k.begin() + static_cast<std::ptrdiff_t>(k1Length));
        trace->k2.assign(k.begin() + static_cast<std::ptrdiff_t>(k1Length), k.end());
        trace->c2 = c2;
        trace->c3 = c3;
    }
    wipe(w);
    wipe(wb);
    return status;
}

Sm9Status sm9Decrypt(Sm9Bytes idB, const Sm9EncUserKey& deB, Sm9Bytes ciphertext, Sm9Cipher cipher,
                     std::vector<std::uint8_t>& message, Sm9DecryptTrace* trace)
{
    // Equality is refused too, so C2 has at least one byte.
    if (ciphertext.size() <= kSm9G1Size + kSm9MacSize)
        return Sm9Status::CiphertextTooShort;
    // The parts are cut at fixed offsets, so C1 has to come without a 0x04 prefix here.
    const Sm9Bytes c1 = ciphertext.first(kSm9G1Size);
    const Sm9Bytes c3 = ciphertext.subspan(kSm9G1Size, kSm9MacSize);
    const Sm9Bytes c2 = ciphertext.subspan(kSm9G1Size + kSm9MacSize);
    G1 c1Point;
    if (!g1FromBytes(c1.data(), c1Point))
        return Sm9Status::InvalidG1Point;
    // Tested before the pairing to spare its cost on input that cannot decrypt.
    if (cipher == Sm9Cipher::Sm4Ecb && c2.size() % 16 != 0)
        return Sm9Status::BadBlockLength;
    G2 de;
    if (!readOwnG2Key(deB, de))
        return Sm9Status::InvalidG2Point;
    Fp12 w = pairing(c1Point, de);
    Sm9GtBytes wb;
    gtBytes(w, wb);
    const std::size_t k1Length = cipher == Sm9Cipher::Stream ? c2.size() : kSm9BlockKeySize;
    platform::SecretBytes k(k1Length + kSm9MacKeySize);
    sm9Kdf({c1, view(wb), idB}, k.data(), k.size());
    Sm9Scalar u{};
    Sm9Status status = Sm9Status::Ok;
    if (allZero(k.data(), k1Length)) {
        status = Sm9Status::ZeroKey;
    } else {
        Sm3State state;
        sm3Start(state);
        sm3Feed(state, c2.data(), c2.size());
        sm3Feed(state, k.data() + k1Length, kSm9MacKeySize);
        sm3Finish(state, u.data());
        // Nothing is written to message until this comparison succeeds. A zero K1 or a wrong C3
        // leaves it unchanged.
        if (CRYPTO_memcmp(u.data(), c3.data(), kSm9MacSize) != 0) {
            status = Sm9Status::MacMismatch;
        } else if (cipher == Sm9Cipher::Stream) {
            message.resize(c2.size());
            for (std::size_t i = 0; i < c2.size(); ++i)
                message[i] = c2[i] ^ k[i];
        } else {
            status = sm9DecryptBlock(k.data(), c2, message);
        }
    }
    if (trace) {
        trace->w = wb;
        trace->k1.assign(k.begin(), k.begin() + static_cast<std::ptrdiff_t>(k1Length));
        trace->k2.assign(k.begin() + static_cast<std::ptrdiff_t>(k1Length), k.end());
        trace->u = u;
    }
    wipe(de);
    wipe(w);
    wipe(wb);
    return status;
}

// ---- key exchange ------------------------------------------------------------

Sm9Status sm9ExchangeEphemeral(const Sm9EncMaster& master, Sm9Bytes peerId, const Sm9Scalar& r, Sm9G1Bytes& rOut,
                               Sm9G1Bytes* qPeer)
{
    if (!sm9ScalarInRange(r))
        return Sm9Status::RandomOutOfRange;
    G1 q;
    sm9IdentityPoint(master, peerId, kSm9HidExchange, q);
    // Built on the peer's identity, so the peer's private key is the one that pairs it back to
    // g^r.
    g1ToBytes(pointMul(q, r.data()), rOut.data());
    if (qPeer)
        g1ToBytes(q, qPeer->data());
    return Sm9Status::Ok;
}

// Both sides pass idA and idB in the same order, the initiator's first; the flag tells which of
// them is the caller.
Sm9Status sm9ExchangeKeys(const Sm9EncMaster& master, bool initiator, Sm9Bytes idA, Sm9Bytes idB,
                          const Sm9EncUserKey& ownKey, const Sm9Scalar& ownR, Sm9Bytes peerR, std::size_t keyLength,
                          Sm9Bytes peerTag, Sm9ExchangeResult& result)
{
    if (keyLength == 0 || keyLength > kSm9MaxKeyLength)
        return Sm9Status::BadLength;
    if (!sm9ScalarInRange(ownR))
        return Sm9Status::RandomOutOfRange;
    G1 peer;
    if (!sm9ReadG1(peerR, peer))
        return Sm9Status::InvalidG1Point;
    G2 de;
    if (!readOwnG2Key(ownKey, de))
        return Sm9Status::InvalidG2Point;
    Sm9G1Bytes own;
    // Own R is computed again from ownR, so this must be the same scalar whose R was sent to the
    // peer. The status can be ignored because ownR has already passed the only check made there.
    sm9ExchangeEphemeral(master, initiator ? idB : idA, ownR, own);
    Sm9G1Bytes peerBytes;
    // Writes the peer's point without any prefix, so both sides hash the same bytes.
    g1ToBytes(peer, peerBytes.data());
    result.ra = initiator ? own : peerBytes;
    result.rb = initiator ? peerBytes : own;

    // initiator: g1 = g^rA, g2 = e(RB, deA), g3 = g2^rA
    // responder: g1 = e(RA, deB), g2 = g^rB, g3 = g1^rB
    Fp12 fromPeer = pairing(peer, de);
    Fp12 fromMaster = powSecret(master.g, ownR.data());
    // fromPeer is g raised to the peer's random number, so g3 = g^(rA * rB) on both sides.
    Fp12 g3 = powSecret(fromPeer, ownR.data());
    // Sorted by role and not by who computed them: g1 belongs to A's random number and g2 to B's,
    // so the hashes below agree on both sides.
    gtBytes(initiator ? fromMaster : fromPeer, result.g1);
    gtBytes(initiator ? fromPeer : fromMaster, result.g2);
    gtBytes(g3, result.g3);
    wipe(fromPeer);
    wipe(fromMaster);
    wipe(g3);
    wipe(de);

    result.key.assign(keyLength, 0);
    sm9Kdf({idA, idB, view(result.ra), view(result.rb), view(result.g1), view(result.g2), view(result.g3)},
           result.key.data(), keyLength);

    Sm3State state;
    sm3Start(state);
    feedParts(state, {view(result.g2), view(result.g3), idA, idB, view(result.ra), view(result.rb)});
    std::uint8_t inner[kSm3DigestSize];
    sm3Finish(state, inner);
    // Both tags are hash(tag || g1 || inner). 0x82 is the responder's and 0x83 the initiator's;
    // each side sends its own and expects the other.
    for (const std::uint8_t tag : {std::uint8_t{0x82}, std::uint8_t{0x83}}) {
        sm3Start(state);
        sm3Feed(state, tag);
        feedParts(state, {view(result.g1), Sm9Bytes(inner, sizeof inner)});
        sm3Finish(state, tag == 0x82 ? result.s82.data() : result.s83.data());
    }
    wipe(inner);

    // An empty tag means the peer has sent none yet, and the check is skipped. On a mismatch
    // result already holds the key, so the caller has to go by the status before using it.
    if (!peerTag.empty()) {
        const Sm9Scalar& expected = initiator ? result.s82 : result.s83;
        if (peerTag.size() != expected.size() || CRYPTO_memcmp(peerTag.data(), expected.data(), expected.size()) != 0)
            return Sm9Status::ConfirmationMismatch;
    }
    return Sm9Status::Ok;
}

}  // namespace korvex
