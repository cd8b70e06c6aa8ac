// Self-consistency on random keys, identities and messages, and every refusal
// of GB/T 38635.2-2020 a caller can provoke.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include <openssl/rand.h>

#include "algo/cipher/sm4.h"
#include "algo/digest/sm3.h"
#include "algo/sm9/sm9.h"
#include "algo/sm9/sm9_pairing.h"
#include "sm9_vectors.h"

namespace korvex {
namespace {

using namespace sm9;
using test::annexBytes;

// With n of zero the result is an empty vector and RAND_bytes is not called.
std::vector<std::uint8_t> randomBytes(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    if (n)
        RAND_bytes(v.data(), static_cast<int>(n));
    return v;
}

// A refusal is recorded with EXPECT rather than ASSERT, because gtest's ASSERT macros return
// without a value and so fit only void functions.
Sm9Scalar randomScalar()
{
    Sm9Scalar k;
    EXPECT_EQ(sm9RandomScalar(k), Sm9Status::Ok);
    return k;
}

// Sm9MasterKey has Sm9Scalar as its base, so the cast fills just the scalar part from a fresh draw
// and keeps the derived type, with its own cleanup, around it.
Sm9MasterKey randomMaster()
{
    Sm9MasterKey k;
    static_cast<Sm9Scalar&>(k) = randomScalar();
    return k;
}

// The digits are a big-endian number, right-aligned in the scalar: "01" gives 31 zero bytes and
// then 0x01. At most as many bytes as the scalar holds may be given, since the copy starts that
// far before its end.
Sm9Scalar scalarFromHex(const char* hex)
{
    Sm9Scalar k{};
    const auto v = test::bytesFromHex(hex);
    std::copy(v.begin(), v.end(), k.end() - static_cast<std::ptrdiff_t>(v.size()));
    return k;
}

// The group order N, used both as a refused value and as a base for its neighbours: the last byte
// 25 becomes 24 for N - 1 and 26 for N + 1.
const char* kOrderHex = "B640000002A3A6F1D603AB4FF58EC74449F2934B18EA8BEEE56EE19CD69ECF25";

// Keys of one random signature system and one random encryption system.
struct Systems {
    // Both master keys are drawn by the member initializers, so they are ready before the
    // constructor body derives the public halves from them.
    Sm9MasterKey ks = randomMaster(), ke = randomMaster();
    Sm9G2Bytes ppubs{};
    Sm9G1Bytes ppube{};
    Sm9SignMaster sign{};
    Sm9EncMaster enc{};
    // Each prepare call reads the bytes its public key call has just written, so the derivations
    // come first. A constructor cannot use ASSERT, so a failure here is recorded and the test
    // carries on.
    Systems()
    {
        EXPECT_EQ(sm9SignMasterPublicKey(ks, ppubs), Sm9Status::Ok);
        EXPECT_EQ(sm9EncMasterPublicKey(ke, ppube), Sm9Status::Ok);
        EXPECT_EQ(sm9PrepareSignMaster(ppubs, sign), Sm9Status::Ok);
        EXPECT_EQ(sm9PrepareEncMaster(ppube, enc), Sm9Status::Ok);
    }
};

// Every operation is paired with its inverse under fresh keys, so no stored vectors are needed: a
// wrong step on one side shows as a disagreement with the other.
TEST(Sm9RoundTrip, SignVerifyEncryptDecryptEncapsulateExchange)
{
    for (int round = 0; round < 3; ++round) {
        Systems sys;
        // The identities are 1, 8 and 15 bytes against 20, 21 and 22, so idA and idB can never be
        // equal by chance and the mismatch check below holds. The messages are 1, 41 and 81 bytes.
        const auto idA = randomBytes(1 + round * 7), idB = randomBytes(20 + round);
        const auto message = randomBytes(1 + round * 40);

        Sm9SignUserKey dsA;
        ASSERT_EQ(sm9ExtractSignKey(sys.ks, idA, kSm9HidSign, dsA), Sm9Status::Ok);
        Sm9Signature sig;
        ASSERT_EQ(sm9Sign(sys.sign, dsA, message, randomScalar(), sig), Sm9Status::Ok);
        EXPECT_EQ(sm9Verify(sys.sign, idA, message, sig.h, sig.s), Sm9Status::Ok);
        EXPECT_EQ(sm9Verify(sys.sign, idB, message, sig.h, sig.s), Sm9Status::SignatureMismatch);

        Sm9EncUserKey deB;
        ASSERT_EQ(sm9ExtractEncKey(sys.ke, idB, kSm9HidEncrypt, deB), Sm9Status::Ok);
        std::vector<std::uint8_t> c, back;
        // A one-byte K1 is all zero once in 256 draws of r: the caller draws again.
        Sm9Status encrypted = Sm9Status::RandomRejected;
        // Any status but RandomRejected ends the loop at once. Only the first round has a one-byte
        // message, and eight rejections in a row there have a chance of about 1 in 2^64.
        for (int tries = 0; tries < 8 && encrypted == Sm9Status::RandomRejected; ++tries)
            encrypted = sm9Encrypt(sys.enc, idB, message, randomScalar(), Sm9Cipher::Stream, c);
        ASSERT_EQ(encrypted, Sm9Status::Ok);
        // C1 takes 64 bytes and C3 takes 32, and the stream variant adds no padding: the 41-byte
        // message gives 137 bytes.
        EXPECT_EQ(c.size(), 64 + 32 + message.size());
        ASSERT_EQ(sm9Decrypt(idB, deB, c, Sm9Cipher::Stream, back), Sm9Status::Ok);
        EXPECT_EQ(back, message);

        std::vector<std::uint8_t> k1, k2;
        Sm9G1Bytes cap;
        // The lengths are 17, 47 and 77 bytes. With 32 bytes from each SM3 call, the key
        // derivation needs one, two and three blocks, so the block counter is exercised too.
        ASSERT_EQ(sm9Encapsulate(sys.enc, idB, randomScalar(), 17 + round * 30, k1, cap), Sm9Status::Ok);
        ASSERT_EQ(sm9Decapsulate(idB, deB, cap, 17 + round * 30, k2), Sm9Status::Ok);
        EXPECT_EQ(k1, k2);
        // a shorter key is a prefix of the longer one
        std::vector<std::uint8_t> k3;
        // This holds because the requested length only decides where the derived stream is cut,
        // and is not itself hashed in.
        ASSERT_EQ(sm9Decapsulate(idB, deB, cap, 5, k3), Sm9Status::Ok);
        EXPECT_TRUE(std::equal(k3.begin(), k3.end(), k1.begin()));

        // The same identities get separate keys here, since kSm9HidExchange enters the identity
        // hash in place of kSm9HidEncrypt.
        Sm9EncUserKey xA, xB;
        ASSERT_EQ(sm9ExtractEncKey(sys.ke, idA, kSm9HidExchange, xA), Sm9Status::Ok);
        ASSERT_EQ(sm9ExtractEncKey(sys.ke, idB, kSm9HidExchange, xB), Sm9Status::Ok);
        const Sm9Scalar rA = randomScalar(), rB = randomScalar();
        Sm9G1Bytes ra, rb;
        // Each side's ephemeral point is made for the peer's identity: A passes idB with rA, and B
        // passes idA with rB.
        ASSERT_EQ(sm9ExchangeEphemeral(sys.enc, idB, rA, ra), Sm9Status::Ok);
        ASSERT_EQ(sm9ExchangeEphemeral(sys.enc, idA, rB, rb), Sm9Status::Ok);
        Sm9ExchangeResult b, a, b2;
        // The false flag marks B's side. B goes first and has nothing to check yet, so its
        // expected confirmation is empty; the result already holds s82 for A.
        ASSERT_EQ(sm9ExchangeKeys(sys.enc, false, idA, idB, xB, rB, ra, 48, {}, b), Sm9Status::Ok);
        // A checks B's s82 while deriving its own key. The identities stay in the order idA, idB
        // on both sides; only the flag, the private key, the scalar and the peer's point change.
        ASSERT_EQ(sm9ExchangeKeys(sys.enc, true, idA, idB, xA, rA, rb, 48, b.s82, a), Sm9Status::Ok);
        // B repeats its derivation, now with A's s83 to check, which closes the confirmation in
        // both directions.
        ASSERT_EQ(sm9ExchangeKeys(sys.enc, false, idA, idB, xB, rB, ra, 48, a.s83, b2), Sm9Status::Ok);
        EXPECT_EQ(a.key, b.key);
        // Comparing the three pairing values as well tells a wrong pairing apart from a wrong hash
        // when the keys differ.
        EXPECT_EQ(a.g1, b.g1);
        EXPECT_EQ(a.g2, b.g2);
        EXPECT_EQ(a.g3, b.g3);
    }
}

TEST(Sm9Refusals, MasterKeysOutsideOneToNMinusOne)
{
    // The four values are zero, N, N + 1 and the largest 256-bit number, so both ends of the range
    // and the far extreme are covered.
    for (const char* k : {"00", kOrderHex, "B640000002A3A6F1D603AB4FF58EC74449F2934B18EA8BEEE56EE19CD69ECF26",
                          "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}) {
        Sm9MasterKey m;
        static_cast<Sm9Scalar&>(m) = scalarFromHex(k);
        Sm9G2Bytes ppubs;
        Sm9G1Bytes ppube;
        Sm9SignUserKey ds;
        Sm9EncUserKey de;
        EXPECT_EQ(sm9SignMasterPublicKey(m, ppubs), Sm9Status::MasterKeyOutOfRange) << k;
        EXPECT_EQ(sm9EncMasterPublicKey(m, ppube), Sm9Status::MasterKeyOutOfRange) << k;
        // An empty identity is accepted with a valid master key, so the refusal can only come from
        // the key's range.
        EXPECT_EQ(sm9ExtractSignKey(m, Sm9Bytes(), kSm9HidSign, ds), Sm9Status::MasterKeyOutOfRange) << k;
        EXPECT_EQ(sm9ExtractEncKey(m, Sm9Bytes(), kSm9HidEncrypt, de), Sm9Status::MasterKeyOutOfRange) << k;
    }
    // N - 1 is the largest master key
    Sm9MasterKey m;
    // Together with N refused above, this pins the upper bound exactly.
    static_cast<Sm9Scalar&>(m) = scalarFromHex("B640000002A3A6F1D603AB4FF58EC74449F2934B18EA8BEEE56EE19CD69ECF24");
    Sm9G1Bytes ppube;
    EXPECT_EQ(sm9EncMasterPublicKey(m, ppube), Sm9Status::Ok);
}

// Extraction adds the identity hash H1 to the master key modulo N and needs the inverse of the sum
// t1, which does not exist when t1 is zero.
TEST(Sm9Refusals, ZeroT1AsksForANewMasterKey)
{
    // master = N - H1("Alice" || 01) makes t1 = 0
    const auto h1 = annexBytes("A.H1");
    Fn n, h;
    std::uint8_t nm1[32];
    const Sm9Scalar order = scalarFromHex(kOrderHex);
    std::copy(order.begin(), order.end(), nm1);
    // The last byte of N is 0x25, so the subtraction gives 0x24 and needs no borrow from the bytes
    // before it.
    nm1[31] -= 1;
    fromBytes(nm1, n);  // N - 1
    fromBytes(h1.data(), h);
    Sm9MasterKey m;
    // N is zero in Fn and has no reduced form of its own, so N - h is built as (N - 1) - h + 1.
    // Adding H1 to this master key then gives exactly N, which is zero.
    toBytes(add(sub(n, h), Fn::one()), m.data());
    Sm9SignUserKey ds;
    EXPECT_EQ(sm9ExtractSignKey(m, Sm9Bytes(reinterpret_cast<const std::uint8_t*>("Alice"), 5), kSm9HidSign, ds),
              Sm9Status::MasterKeyMustChange);
    // another hid gives another H1
    EXPECT_EQ(sm9ExtractSignKey(m, Sm9Bytes(reinterpret_cast<const std::uint8_t*>("Alice"), 5), kSm9HidExchange, ds),
              Sm9Status::Ok);
}

// A point with an x coordinate small enough that x + p still fits 32 bytes.
G1 pointWithSmallX(Fp& x, Fp& y)
{
    // The scalar is big-endian, so counting in its last byte tries P1, 2 P1, 3 P1 and so on. The
    // returned point and the affine x and y describe the same point.
    std::uint8_t k[32] = {};
    for (k[31] = 1;; ++k[31]) {
        const G1 q = pointMul(generatorP1(), k);
        pointAffine(q, x, y);
        std::uint8_t xb[32];
        toBytes(x, xb);
        // p starts with the byte 0xB6, so an x below 0x40 in its top byte gives a sum below 0xF7
        // there, and x + p cannot overflow 256 bits. Roughly one point in three qualifies.
        if (xb[0] < 0x40)
            return q;
    }
}

// The encoding is affine x followed by y, 32 bytes each, with no prefix byte.
std::vector<std::uint8_t> g1Bytes(const G1& p)
{
    std::vector<std::uint8_t> b(64);
    g1ToBytes(p, b.data());
    return b;
}

// Invalid encodings of a G1 point: every reader must refuse them.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> invalidG1()
{
    // All cases but the zero and empty ones are derived from one good point, so each differs from
    // an accepted encoding in a single respect.
    Fp x, y;
    const G1 q = pointWithSmallX(x, y);
    auto good = g1Bytes(q);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    auto off = good;
    // This is the lowest bit of y. For a given x only y and p - y lie on the curve, so a y moved
    // by one leaves it.
    off[63] ^= 1;
    cases.emplace_back("off curve", off);
    // x + p: the same residue, but a coordinate >= p
    auto big = good;
    // Limbs run from least to most significant, so the carry moves upward from index 0. A limb of
    // 2^64 - 1 plus 1 leaves 0 and passes 1 to the next. The carry out of the last limb is zero,
    // thanks to the small x.
    std::uint64_t limbs[4], sum[4];
    limbsFromBytes(good.data(), limbs);
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        carry += static_cast<u128>(limbs[i]) + kModP.m[i];
        sum[i] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
    }
    // Only the first 32 bytes are replaced; y stays, so a reader that reduced x modulo p would
    // find a valid point and accept it.
    limbsToBytes(sum, big.data());
    cases.emplace_back("x >= p", big);
    cases.emplace_back("zero (infinity has no affine form)", std::vector<std::uint8_t>(64, 0));
    cases.emplace_back("63 bytes", std::vector<std::uint8_t>(good.begin(), good.end() - 1));
    auto prefix05 = good;
    // The length is now 65 bytes, with a good point behind a wrong leading byte.
    prefix05.insert(prefix05.begin(), 0x05);
    cases.emplace_back("prefix 05", prefix05);
    auto compressed = std::vector<std::uint8_t>(good.begin(), good.begin() + 32);
    // 33 bytes: the prefix and x alone, without y.
    compressed.insert(compressed.begin(), 0x02);
    cases.emplace_back("compressed form", compressed);
    cases.emplace_back("empty", std::vector<std::uint8_t>());
    return cases;
}

// Each bad encoding goes to every entry point that takes a G1 point: the encryption master key,
// the signature's S, the encapsulated key, the peer's ephemeral point and the C1 of a ciphertext.
TEST(Sm9Refusals, InvalidG1PointsEverywhere)
{
    Systems sys;
    const std::uint8_t id[] = {'B', 'o', 'b'};
    Sm9EncUserKey de, dx;
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, id, kSm9HidEncrypt, de), Sm9Status::Ok);
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, id, kSm9HidExchange, dx), Sm9Status::Ok);
    // One lies within the valid range of h, so verification cannot refuse for h and has to reach a
    // verdict on the point.
    const Sm9Scalar h = scalarFromHex("01");
    std::vector<std::uint8_t> ciphertextGood;
    const std::uint8_t msg[] = {1, 2, 3};
    ASSERT_EQ(sm9Encrypt(sys.enc, id, msg, randomScalar(), Sm9Cipher::Stream, ciphertextGood), Sm9Status::Ok);
    for (const auto& [what, bytes] : invalidG1()) {
        Sm9EncMaster m;
        EXPECT_EQ(sm9PrepareEncMaster(bytes, m), Sm9Status::InvalidG1Point) << what;
        EXPECT_EQ(sm9Verify(sys.sign, id, msg, h, bytes), Sm9Status::InvalidG1Point) << what;
        std::vector<std::uint8_t> k;
        EXPECT_EQ(sm9Decapsulate(id, de, bytes, 32, k), Sm9Status::InvalidG1Point) << what;
        EXPECT_TRUE(k.empty());
        Sm9ExchangeResult r;
        EXPECT_EQ(sm9ExchangeKeys(sys.enc, true, id, id, dx, randomScalar(), bytes, 16, {}, r),
                  Sm9Status::InvalidG1Point)
            << what;
        // Decryption finds C1 by position, in the first 64 bytes. An encoding of another length
        // would run into C3 or leave part of the old point, so only the three 64-byte cases are
        // tried.
        if (bytes.size() == 64) {
            auto c = ciphertextGood;
            std::copy(bytes.begin(), bytes.end(), c.begin());
            std::vector<std::uint8_t> out;
            EXPECT_EQ(sm9Decrypt(id, de, c, Sm9Cipher::Stream, out), Sm9Status::InvalidG1Point) << what;
            EXPECT_TRUE(out.empty());
        }
    }
}

// sqrt in Fp for p = 5 mod 8 (Atkin): b = (2a)^((p-5)/8), i = 2a b^2,
// x = a b (i - 1). False if a is not a square.
bool sqrtFp(const Fp& a, Fp& x)
{
    // The exponent is (p - 5) / 8. Since p = 5 mod 8, the lowest limb is at least 5 and the
    // subtraction needs no borrow. The shift by 3 brings the low three bits of each next limb in
    // at bit 61.
    std::uint64_t e[4] = {kModP.m[0] - 5, kModP.m[1], kModP.m[2], kModP.m[3]};
    for (int i = 0; i < 4; ++i)
        e[i] = (e[i] >> 3) | (i < 3 ? e[i + 1] << 61 : 0);
    // For a square a, 2a is not a square, so i = (2a)^((p-1)/4) satisfies i^2 = -1 and x^2 = a^2
    // b^2 (-2i) = a. With p = 13 and a = 4: b = 8, i = 5, x = 4 * 8 * 4 = 11 mod 13, and 11^2 = 4
    // mod 13.
    const Fp a2 = dbl(a);
    const Fp b = powPublic(a2, e);
    const Fp i = mul(a2, sqr(b));
    x = mul(mul(a, b), sub(i, Fp::one()));
    // The formula yields some x for a non-square too, so squaring it back is what decides; on
    // false, x holds no root.
    return equal(sqr(x), a);
}

// sqrt in Fp2 through the norm: n = sqrt(a0^2 + 2 a1^2), x0^2 = (a0 + n)/2
// (or with -n), x1 = a1 / (2 x0).
bool sqrtFp2(const Fp2& a, Fp2& x)
{
    // With u^2 = -2, the square of x0 + x1 u is (x0^2 - 2 x1^2) + 2 x0 x1 u. Matching both parts
    // with a gives the equations solved here.
    Fp n;
    // The norm of a square is itself a square in Fp, so a norm without a root rules a out early.
    if (!sqrtFp(add(sqr(a.a0), dbl(sqr(a.a1))), n))
        return false;
    const Fp half = inv(dbl(Fp::one()));
    // The sign of n is not known in advance, and the wrong one makes (a0 + s) / 2 a non-square, so
    // both are tried.
    for (const Fp& s : {n, neg(n)}) {
        Fp x0;
        // A zero x0 is passed over because x1 is found by dividing by 2 x0.
        if (sqrtFp(mul(add(a.a0, s), half), x0) && !isZero(x0)) {
            x = {x0, mul(a.a1, inv(dbl(x0)))};
            if (equal(sqr(x), a))
                return true;
        }
    }
    return false;
}

// A point on E' outside G2 (E' has cofactor 2p - N).
std::vector<std::uint8_t> twistPointOutsideG2()
{
    // The twist is y^2 = x^3 + 5u, so the constant has a zero first part and 5 as its coefficient
    // of u.
    const Fp2 b{Fp::zero(), fpFromHex("05")};
    for (std::uint64_t i = 1;; ++i) {
        const std::uint64_t limbs[4] = {i, 0, 0, 0};
        // The candidates are x = i + u for i = 1, 2, 3 and so on. The search is therefore the same
        // on every run.
        const Fp2 x{toMont<kModP>(limbs), Fp::one()};
        Fp2 y;
        // About half of all x have a matching y, so a few steps suffice. As the cofactor is huge,
        // a point found this way practically never falls into G2; the test that uses it checks
        // this itself.
        if (sqrtFp2(add(mul(sqr(x), x), b), y)) {
            std::vector<std::uint8_t> out(128);
            g2ToBytes(G2{x, y, Fp2::one()}, out.data());
            return out;
        }
    }
}

TEST(Sm9Refusals, G2PointsOutsideTheSubgroupOrOffTheTwist)
{
    // The two readers below are compared on the same bytes: the first checks only the curve
    // equation, the second also the subgroup. Their differing answers prove that the subgroup
    // check alone is what refuses this point.
    const auto outside = twistPointOutsideG2();
    G2 q;
    ASSERT_TRUE(g2OnTwistFromBytes(outside.data(), q));
    EXPECT_FALSE(g2FromBytes(outside.data(), q));
    auto offTwist = annexBytes("A.Ppub-s");
    offTwist[127] ^= 1;
    const auto good = annexBytes("A.Ppub-s");
    // Dropping the first byte leaves 127, so the length is wrong.
    const std::vector<std::uint8_t> shortened(good.begin() + 1, good.end());
    for (const auto& bytes : {outside, offTwist, std::vector<std::uint8_t>(128, 0), shortened}) {
        Sm9SignMaster m;
        EXPECT_EQ(sm9PrepareSignMaster(bytes, m), Sm9Status::InvalidG2Point);
    }
    // a user key outside G2 is refused before any pairing
    Systems sys;
    const std::uint8_t id[] = {'B', 'o', 'b'};
    Sm9EncUserKey bad;
    // Extraction would not yield such a key, so the bytes are written straight into the key
    // object.
    std::copy(outside.begin(), outside.end(), bad.begin());
    std::vector<std::uint8_t> c, k, m;
    Sm9G1Bytes cap;
    // The encapsulated key, the ciphertext and the ephemeral point are made with valid public
    // data, so in each refusal below the user key is the only bad input.
    ASSERT_EQ(sm9Encapsulate(sys.enc, id, randomScalar(), 16, k, cap), Sm9Status::Ok);
    EXPECT_EQ(sm9Decapsulate(id, bad, cap, 16, k), Sm9Status::InvalidG2Point);
    // 16 bytes: with one, K1 is one byte and all zero (draw another r) once in 256 runs.
    const std::uint8_t msg[16] = {7};
    ASSERT_EQ(sm9Encrypt(sys.enc, id, msg, randomScalar(), Sm9Cipher::Stream, c), Sm9Status::Ok);
    EXPECT_EQ(sm9Decrypt(id, bad, c, Sm9Cipher::Stream, m), Sm9Status::InvalidG2Point);
    Sm9G1Bytes r;
    ASSERT_EQ(sm9ExchangeEphemeral(sys.enc, id, randomScalar(), r), Sm9Status::Ok);
    Sm9ExchangeResult res;
    EXPECT_EQ(sm9ExchangeKeys(sys.enc, false, id, id, bad, randomScalar(), r, 16, {}, res), Sm9Status::InvalidG2Point);
}

TEST(Sm9Refusals, SignatureChecks)
{
    Systems sys;
    const std::vector<std::uint8_t> id{'A', 'l', 'i', 'c', 'e'}, msg{'m', 's', 'g'};
    Sm9SignUserKey ds;
    ASSERT_EQ(sm9ExtractSignKey(sys.ks, id, kSm9HidSign, ds), Sm9Status::Ok);
    Sm9Signature sig;
    // Zero and N are the values just outside the range 1 to N - 1 that a signing scalar may take.
    for (const char* r : {"00", kOrderHex}) {
        EXPECT_EQ(sm9Sign(sys.sign, ds, msg, scalarFromHex(r), sig), Sm9Status::RandomOutOfRange);
    }
    ASSERT_EQ(sm9Sign(sys.sign, ds, msg, randomScalar(), sig), Sm9Status::Ok);
    // S is the genuine one in both calls, so only h can cause the refusal.
    EXPECT_EQ(sm9Verify(sys.sign, id, msg, scalarFromHex("00"), sig.s), Sm9Status::SignatureHOutOfRange);
    EXPECT_EQ(sm9Verify(sys.sign, id, msg, scalarFromHex(kOrderHex), sig.s), Sm9Status::SignatureHOutOfRange);
    auto h = sig.h;
    h[31] ^= 1;
    EXPECT_EQ(sm9Verify(sys.sign, id, msg, h, sig.s), Sm9Status::SignatureMismatch);
    auto changed = msg;
    // Flipping bit 0x20 changes the case of the letter: "msg" becomes "Msg".
    changed[0] ^= 0x20;
    EXPECT_EQ(sm9Verify(sys.sign, id, changed, sig.h, sig.s), Sm9Status::SignatureMismatch);
    // another valid point as S
    EXPECT_EQ(sm9Verify(sys.sign, id, msg, sig.h, g1Bytes(generatorP1())), Sm9Status::SignatureMismatch);
    // a signature under another master key
    Systems other;
    EXPECT_EQ(sm9Verify(other.sign, id, msg, sig.h, sig.s), Sm9Status::SignatureMismatch);
}

TEST(Sm9Refusals, ModifiedCiphertextsGiveNoPlaintext)
{
    Systems sys;
    const std::vector<std::uint8_t> id{'B', 'o', 'b'}, msg(40, 0x5A);
    Sm9EncUserKey de;
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, id, kSm9HidEncrypt, de), Sm9Status::Ok);
    std::vector<std::uint8_t> c, out;
    // The empty message is refused whatever scalar is drawn.
    EXPECT_EQ(sm9Encrypt(sys.enc, id, {}, randomScalar(), Sm9Cipher::Stream, c), Sm9Status::EmptyMessage);
    EXPECT_EQ(sm9Encrypt(sys.enc, id, msg, scalarFromHex("00"), Sm9Cipher::Stream, c), Sm9Status::RandomOutOfRange);
    ASSERT_EQ(sm9Encrypt(sys.enc, id, msg, randomScalar(), Sm9Cipher::Stream, c), Sm9Status::Ok);
    // With a 40-byte message, C1 fills bytes 0 to 63, C3 bytes 64 to 95 and C2 bytes 96 to 135.
    for (std::size_t at : {64u, 95u, 96u, 135u}) {  // C3 first/last, C2 first/last
        auto bad = c;
        bad[at] ^= 0x01;
        EXPECT_EQ(sm9Decrypt(id, de, bad, Sm9Cipher::Stream, out), Sm9Status::MacMismatch) << at;
        EXPECT_TRUE(out.empty());
    }
    auto shortened = c;
    // 39 bytes of C2 remain, enough to pass the length check, so the MAC has to catch the cut.
    shortened.pop_back();
    EXPECT_EQ(sm9Decrypt(id, de, shortened, Sm9Cipher::Stream, out), Sm9Status::MacMismatch);
    // Exactly 96 bytes hold C1 and C3 but no C2, which no encryption produces because empty
    // messages are refused.
    EXPECT_EQ(sm9Decrypt(id, de, std::vector<std::uint8_t>(c.begin(), c.begin() + 96), Sm9Cipher::Stream, out),
              Sm9Status::CiphertextTooShort);
    EXPECT_EQ(sm9Decrypt(id, de, {}, Sm9Cipher::Stream, out), Sm9Status::CiphertextTooShort);
    const std::vector<std::uint8_t> eve{'E', 'v', 'e'};
    // The recipient's identity is hashed into the derived keys, so the right private key with the
    // wrong name still fails.
    EXPECT_EQ(sm9Decrypt(eve, de, c, Sm9Cipher::Stream, out), Sm9Status::MacMismatch);
    EXPECT_TRUE(out.empty());
    // another valid C1
    auto otherC1 = c;
    const auto p1 = g1Bytes(generatorP1());
    // P1 passes the point check, yet C1 feeds the key derivation, so K2 and with it the MAC come
    // out different.
    std::copy(p1.begin(), p1.end(), otherC1.begin());
    EXPECT_EQ(sm9Decrypt(id, de, otherC1, Sm9Cipher::Stream, out), Sm9Status::MacMismatch);
    EXPECT_TRUE(out.empty());
}

TEST(Sm9Refusals, KeyExchangeConfirmationAndLengths)
{
    Systems sys;
    const std::vector<std::uint8_t> idA{'A'}, idB{'B'};
    Sm9EncUserKey xA, xB;
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, idA, kSm9HidExchange, xA), Sm9Status::Ok);
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, idB, kSm9HidExchange, xB), Sm9Status::Ok);
    const Sm9Scalar rA = randomScalar(), rB = randomScalar();
    Sm9G1Bytes ra, rb;
    ASSERT_EQ(sm9ExchangeEphemeral(sys.enc, idB, rA, ra), Sm9Status::Ok);
    ASSERT_EQ(sm9ExchangeEphemeral(sys.enc, idA, rB, rb), Sm9Status::Ok);
    Sm9ExchangeResult b, a;
    // This first run supplies both confirmation values, s82 for A to expect and s83 to misuse
    // below.
    ASSERT_EQ(sm9ExchangeKeys(sys.enc, false, idA, idB, xB, rB, ra, 16, {}, b), Sm9Status::Ok);
    auto sb = b.s82;
    sb[0] ^= 1;
    EXPECT_EQ(sm9ExchangeKeys(sys.enc, true, idA, idB, xA, rA, rb, 16, sb, a), Sm9Status::ConfirmationMismatch);
    // SA offered where SB is expected
    EXPECT_EQ(sm9ExchangeKeys(sys.enc, true, idA, idB, xA, rA, rb, 16, b.s83, a), Sm9Status::ConfirmationMismatch);
    // A key length of zero is refused as such, although no confirmation value is offered.
    EXPECT_EQ(sm9ExchangeKeys(sys.enc, true, idA, idB, xA, rA, rb, 0, {}, a), Sm9Status::BadLength);
    EXPECT_EQ(sm9ExchangeKeys(sys.enc, true, idA, idB, xA, scalarFromHex("00"), rb, 16, {}, a),
              Sm9Status::RandomOutOfRange);
    // a third party's R: the keys differ and so does SB
    Sm9G1Bytes rEve;
    // The point is made for idA, just as B's would be, so it is well formed and nothing but the
    // confirmation can tell it from rb.
    ASSERT_EQ(sm9ExchangeEphemeral(sys.enc, idA, randomScalar(), rEve), Sm9Status::Ok);
    EXPECT_EQ(sm9ExchangeKeys(sys.enc, true, idA, idB, xA, rA, rEve, 16, b.s82, a), Sm9Status::ConfirmationMismatch);
}

TEST(Sm9RoundTrip, Sm4BlockVariantAtBlockBoundaries)
{
    Systems sys;
    const std::vector<std::uint8_t> id{'B', 'o', 'b'};
    Sm9EncUserKey de;
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, id, kSm9HidEncrypt, de), Sm9Status::Ok);
    // The sizes sit just below, on and just above the 16-byte block, plus longer messages with and
    // without a partial block.
    for (std::size_t n : {1u, 15u, 16u, 17u, 32u, 100u}) {
        const auto message = randomBytes(n);
        std::vector<std::uint8_t> c, back;
        ASSERT_EQ(sm9Encrypt(sys.enc, id, message, randomScalar(), Sm9Cipher::Sm4Ecb, c), Sm9Status::Ok);
        // 15 bytes pad to one block, 112 in total, while 16 bytes get a whole extra block and
        // reach 128, the same as 17.
        EXPECT_EQ(c.size(), 96 + (n / 16 + 1) * 16) << n;  // always 1 to 16 bytes of padding
        ASSERT_EQ(sm9Decrypt(id, de, c, Sm9Cipher::Sm4Ecb, back), Sm9Status::Ok);
        EXPECT_EQ(back, message);
        // The change hits the last block, where it would also spoil the padding. MacMismatch is
        // expected because the MAC is checked before the padding is looked at.
        c[c.size() - 1] ^= 1;
        // The earlier decryption left the message here, so it is cleared to show that the failed
        // call writes nothing.
        back.clear();
        EXPECT_EQ(sm9Decrypt(id, de, c, Sm9Cipher::Sm4Ecb, back), Sm9Status::MacMismatch);
        EXPECT_TRUE(back.empty());
    }
    std::vector<std::uint8_t> c;
    EXPECT_EQ(sm9Encrypt(sys.enc, id, {}, randomScalar(), Sm9Cipher::Sm4Ecb, c), Sm9Status::EmptyMessage);
}

// A ciphertext whose C3 matches but whose last block does not end in valid
// PKCS#7 padding (made with the K1 and K2 the trace reveals).
TEST(Sm9Refusals, BadPaddingBehindAValidMac)
{
    // Changing a ciphertext byte only ever reaches the MAC check, so the padding check needs a
    // ciphertext built by hand with a matching C3.
    Systems sys;
    const std::vector<std::uint8_t> id{'B', 'o', 'b'}, msg(16, 0x41);
    Sm9EncUserKey de;
    ASSERT_EQ(sm9ExtractEncKey(sys.ke, id, kSm9HidEncrypt, de), Sm9Status::Ok);
    std::vector<std::uint8_t> c;
    Sm9EncryptTrace tr;
    ASSERT_EQ(sm9Encrypt(sys.enc, id, msg, randomScalar(), Sm9Cipher::Sm4Ecb, c, &tr), Sm9Status::Ok);
    // 0 is below the smallest padding, 17 exceeds the block, and 2 is in range but the byte before
    // it is 0x10 instead of 2.
    for (std::uint8_t last : {std::uint8_t{0}, std::uint8_t{17}, std::uint8_t{2}}) {
        // C2 = SM4-ECB(K1, 16 x 'A' then a block ending in `last` over 0x10 bytes)
        std::vector<std::uint8_t> plain(msg);
        // Sixteen bytes of 0x10 are the correct padding for a 16-byte message; only the last byte,
        // set next, makes it wrong.
        plain.insert(plain.end(), 16, 0x10);
        plain.back() = last;
        std::vector<std::uint8_t> c2 = plain;
        Sm4Key key;
        sm4SetKey(key, tr.k1.data());
        // Encryption is in place, over two blocks of 16 bytes.
        sm4EcbEncrypt(key, c2.data(), c2.size() / 16);
        std::uint8_t c3[32];
        // C3 is the SM3 hash of C2 followed by K2; this order must match the one decryption uses,
        // or the result would be MacMismatch.
        Sm3State st;
        sm3Start(st);
        sm3Feed(st, c2.data(), c2.size());
        sm3Feed(st, tr.k2.data(), tr.k2.size());
        sm3Finish(st, c3);
        // The layout is C1, C3, C2. C1 is taken over unchanged because K1 and K2 were derived from
        // it, and decryption has to arrive at the same two keys.
        std::vector<std::uint8_t> forged(96 + c2.size());
        std::copy(c.begin(), c.begin() + 64, forged.begin());
        std::copy(std::begin(c3), std::end(c3), forged.begin() + 64);
        std::copy(c2.begin(), c2.end(), forged.begin() + 96);
        std::vector<std::uint8_t> out;
        EXPECT_EQ(sm9Decrypt(id, de, forged, Sm9Cipher::Sm4Ecb, out), Sm9Status::BadPadding) << int(last);
        EXPECT_TRUE(out.empty());
    }
}

TEST(Sm9Wipe, UserKeysAreWipedOnRequestAndOnDestruction)
{
    Sm9MasterKey ks = randomMaster();
    Sm9SignUserKey ds;
    ASSERT_EQ(sm9ExtractSignKey(ks, Sm9Bytes(), kSm9HidSign, ds), Sm9Status::Ok);
    // A non-zero key before the wipe is needed for the zero check after it to mean anything. The
    // cast compares the bytes through the base type.
    EXPECT_NE(static_cast<const Sm9G1Bytes&>(ds), Sm9G1Bytes{});
    ds.wipe();
    EXPECT_EQ(static_cast<const Sm9G1Bytes&>(ds), Sm9G1Bytes{});

    // The key is built in a buffer owned by the test, so its bytes can still be examined once the
    // destructor has run. The buffer needs the key type's alignment for placement new.
    alignas(Sm9EncUserKey) std::uint8_t storage[sizeof(Sm9EncUserKey)];
    auto* de = new (storage) Sm9EncUserKey;
    ASSERT_EQ(sm9ExtractEncKey(ks, Sm9Bytes(), kSm9HidEncrypt, *de), Sm9Status::Ok);
    EXPECT_NE(static_cast<const Sm9G2Bytes&>(*de), Sm9G2Bytes{});
    // Placement new has no matching delete here, so the destructor is called by hand, exactly
    // once.
    de->~Sm9EncUserKey();
    EXPECT_TRUE(std::all_of(storage, storage + sizeof storage, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace korvex
