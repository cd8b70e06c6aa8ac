// Field tower, curve points and the pairing against GB/T 38635 values and
// against independent formulations (plain exponentiation, OpenSSL BIGNUM).
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/rand.h>

#include "algo/sm9/sm9_curve.h"
#include "algo/sm9/sm9_field.h"
#include "algo/sm9/sm9_pairing.h"
#include "sm9_vectors.h"

namespace korvex::sm9 {
namespace {

using test::annexBytes;
using test::annexHex;
using test::upperHex;

// Tests the SM9 internals from the bottom up: field arithmetic, then curve points, then the
// pairing, so a field failure can explain failures further down. Expected results come from annex
// vectors, from OpenSSL, or from a slower route to the same value. Random operands are drawn
// afresh on each run, within ranges that the parsers accept. The hexOf overloads serve comparisons
// with annex text, while the other checks compare field elements or points directly.
std::string hexOf(const Fp12& f)
{
    std::uint8_t b[kFp12Size];
    toBytes(f, b);
    return upperHex(b, sizeof b);
}

std::string hexOf(const G1& p)
{
    std::uint8_t b[kG1Size];
    g1ToBytes(p, b);
    return upperHex(b, sizeof b);
}

std::string hexOf(const G2& p)
{
    std::uint8_t b[kG2Size];
    g2ToBytes(p, b);
    return upperHex(b, sizeof b);
}

// Clearing the top bit keeps the value below 2^255, and so below p, whose first byte is B6;
// fromBytes therefore accepts it.
Fp randomFp()
{
    std::uint8_t b[32];
    RAND_bytes(b, sizeof b);
    b[0] &= 0x7F;
    Fp r;
    fromBytes(b, r);
    return r;
}

// Walks 3 Fp4 parts of 2 Fp2 halves and gives each half two random Fp values, 12 coefficients in
// all.
Fp12 randomFp12()
{
    Fp12 f;
    for (Fp4* a : {&f.a0, &f.a1, &f.a2})
        for (Fp2* c : {&a->a0, &a->a1})
            *c = {randomFp(), randomFp()};
    return f;
}

// Returned by value: callers that write randomScalar().data() inside a call rely on the temporary
// living until that full expression ends.
std::array<std::uint8_t, 32> randomScalar()
{
    std::array<std::uint8_t, 32> k;
    RAND_bytes(k.data(), k.size());
    k[0] &= 0x7F;  // below N
    return k;
}

// Copies from the front, so the vector must hold all 32 bytes, leading zeros included, to keep its
// value.
std::array<std::uint8_t, 32> bytes32(const std::string& name)
{
    std::array<std::uint8_t, 32> k{};
    const auto v = annexBytes(name);
    std::copy(v.begin(), v.end(), k.begin());
    return k;
}

// Both sides are compared as bytes, which keeps the Montgomery form inside Fp out of the
// comparison.
TEST(Sm9Field, MontgomeryProductMatchesBignum)
{
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* p = nullptr;
    BN_hex2bn(&p, "B640000002A3A6F1D603AB4FF58EC74521F2934B1A7AEEDBE56F9B27E351457D");
    for (int i = 0; i < 200; ++i) {
        std::uint8_t a[32], b[32], out[32], ref[32];
        RAND_bytes(a, 32);
        RAND_bytes(b, 32);
        // Leaves a first byte of at most B5, which puts the number below p; FF, for example,
        // becomes 49.
        a[0] %= 0xB6;
        b[0] %= 0xB6;
        // The largest operands make the reductions work hardest: the product must be 1, the sum p
        // - 2 and the difference 0. The last byte of p is 7D, so subtracting 1 needs no borrow.
        if (i == 0) {  // p - 1 squared
            BN_bn2binpad(p, a, 32);
            a[31] -= 1;
            std::copy(a, a + 32, b);
        }
        Fp x, y;
        ASSERT_TRUE(fromBytes(a, x));
        ASSERT_TRUE(fromBytes(b, y));
        BIGNUM* ba = BN_bin2bn(a, 32, nullptr);
        BIGNUM* bb = BN_bin2bn(b, 32, nullptr);
        BIGNUM* r = BN_new();
        BN_mod_mul(r, ba, bb, p, ctx);
        // Pads to the full 32 bytes; without that, a result with leading zero bytes would not line
        // up with toBytes.
        BN_bn2binpad(r, ref, 32);
        toBytes(mul(x, y), out);
        EXPECT_EQ(upperHex(out, 32), upperHex(ref, 32));
        BN_mod_add(r, ba, bb, p, ctx);
        BN_bn2binpad(r, ref, 32);
        toBytes(add(x, y), out);
        EXPECT_EQ(upperHex(out, 32), upperHex(ref, 32));
        BN_mod_sub(r, ba, bb, p, ctx);
        BN_bn2binpad(r, ref, 32);
        toBytes(sub(x, y), out);
        EXPECT_EQ(upperHex(out, 32), upperHex(ref, 32));
        toBytes(mul(x, inv(x)), out);
        EXPECT_EQ(upperHex(out, 32), std::string(62, '0') + "01");
        BN_free(ba);
        BN_free(bb);
        BN_free(r);
    }
    // values >= p are refused
    std::uint8_t big[32];
    // p itself is the smallest value that must be refused.
    BN_bn2binpad(p, big, 32);
    Fp x;
    EXPECT_FALSE(fromBytes(big, x));
    BN_free(p);
    BN_CTX_free(ctx);
}

// Fp12 as Fp[w]/(w^12 + 2): the coefficient of w^k (k < 6) in the tower is
// e_k + e_(k+6) u. The tower product must equal the flat polynomial product.
TEST(Sm9Field, TowerProductMatchesFlatForm)
{
    auto flat = [](const Fp12& f) {
        std::array<Fp, 12> e;
        // The entry for w^(i + 3j) is half j of part i, so a1.a1 stands at w^4; its own two halves
        // then go to e[4] and e[10].
        const Fp2* c[6] = {&f.a0.a0, &f.a1.a0, &f.a2.a0, &f.a0.a1, &f.a1.a1, &f.a2.a1};  // w^0..w^5
        for (int k = 0; k < 6; ++k) {
            e[k] = c[k]->a0;
            e[k + 6] = c[k]->a1;
        }
        return e;
    };
    for (int i = 0; i < 20; ++i) {
        const Fp12 a = randomFp12(), b = randomFp12();
        const auto ea = flat(a), eb = flat(b);
        std::array<Fp, 12> prod;
        prod.fill(Fp::zero());
        for (int x = 0; x < 12; ++x)
            for (int y = 0; y < 12; ++y) {
                // Schoolbook product with w^12 = -2: for x = 7 and y = 8 the term w^15 becomes -2
                // w^3, so twice the product is subtracted from coefficient 3.
                const Fp t = mul(ea[x], eb[y]);
                if (x + y < 12)
                    prod[x + y] = add(prod[x + y], t);
                else
                    prod[x + y - 12] = sub(prod[x + y - 12], dbl(t));
            }
        const auto got = flat(mul(a, b));
        for (int k = 0; k < 12; ++k)
            EXPECT_TRUE(equal(got[k], prod[k])) << k;
        EXPECT_TRUE(equal(sqr(a), mul(a, a)));
        EXPECT_TRUE(isOne(mul(a, inv(a))));
    }
}

TEST(Sm9Field, FrobeniusEqualsPowerOfP)
{
    const Fp12 a = randomFp12();
    std::uint8_t p[32];
    limbsToBytes(kModP.m, p);
    // Raising ap to p once more gives a^(p^2), so the checks never need an exponent longer than 32
    // bytes.
    const Fp12 ap = powPublic(a, p, 32);
    EXPECT_TRUE(equal(frobenius(a), ap));
    EXPECT_TRUE(equal(frobenius2(a), powPublic(ap, p, 32)));
    Fp12 a6 = a;
    for (int i = 0; i < 6; ++i)
        a6 = frobenius(a6);
    EXPECT_TRUE(equal(frobenius6(a), a6));
}

TEST(Sm9Field, Fp12BytesRoundTripInTheStandardOrder)
{
    const auto g = annexBytes("A.g");
    Fp12 f;
    ASSERT_TRUE(fromBytes(g.data(), f));
    std::uint8_t out[kFp12Size];
    toBytes(f, out);
    EXPECT_EQ(upperHex(out, sizeof out), annexHex("A.g"));
    // the first 32 bytes are the u coefficient of the w^5 coefficient
    std::uint8_t first[32];
    // A round trip alone would also pass if reading and writing shared the same wrong order; this
    // ties one coefficient to its place in the annex text.
    toBytes(f.a2.a1.a1, first);
    EXPECT_EQ(upperHex(first, 32), annexHex("A.g").substr(0, 64));
}

TEST(Sm9Curve, GeneratorsAndGroupOrder)
{
    // Sized for the larger G2 encoding and reused for G1.
    std::uint8_t b[kG2Size];
    G1 p1;
    G2 p2;
    g2ToBytes(generatorP2(), b);
    EXPECT_TRUE(g2FromBytes(b, p2));
    g1ToBytes(generatorP1(), b);
    EXPECT_TRUE(g1FromBytes(b, p1));
    EXPECT_TRUE(pointIsInfinity(pointMul(generatorP1(), orderBytes())));
    EXPECT_TRUE(pointIsInfinity(pointMul(generatorP2(), orderBytes())));
    // P2's coordinates read with the Fp2 halves swapped are not on E'
    g2ToBytes(generatorP2(), b);
    std::uint8_t swapped[kG2Size];
    // For half 0, bytes 32..63 and 0..31 trade places; for half 1, bytes 96..127 and 64..95 do.
    for (int half = 0; half < 2; ++half) {
        std::copy(b + 64 * half + 32, b + 64 * half + 64, swapped + 64 * half);
        std::copy(b + 64 * half, b + 64 * half + 32, swapped + 64 * half + 32);
    }
    EXPECT_FALSE(g2OnTwistFromBytes(swapped, p2));
}

// One pointAdd has to cope with equal points, opposite points and infinity, the cases where the
// textbook chord formula divides by zero or has no coordinates to use.
TEST(Sm9Curve, CompleteFormulasAgreeOnSpecialCases)
{
    const G1& p = generatorP1();
    const G1 inf = G1::infinity();
    EXPECT_TRUE(pointEqual(pointAdd(p, p), pointDouble(p)));
    EXPECT_TRUE(pointEqual(pointAdd(p, inf), p));
    EXPECT_TRUE(pointEqual(pointAdd(inf, p), p));
    EXPECT_TRUE(pointIsInfinity(pointAdd(p, pointNeg(p))));
    EXPECT_TRUE(pointIsInfinity(pointDouble(inf)));
    const G2& q = generatorP2();
    EXPECT_TRUE(pointEqual(pointAdd(q, q), pointDouble(q)));
    EXPECT_TRUE(pointIsInfinity(pointAdd(q, pointNeg(q))));
    // [a]P + [b]P = [a + b]P
    std::uint8_t a[32] = {}, c[32] = {}, s[32] = {};
    // 200 + 100 = 300 = 1 * 256 + 44, hence the last two bytes 1 and 44 of the big-endian sum.
    a[31] = 200;
    c[31] = 100;
    s[30] = 1;
    s[31] = 44;
    EXPECT_TRUE(pointEqual(pointAdd(pointMul(q, a), pointMul(q, c)), pointMul(q, s)));
    EXPECT_TRUE(pointIsInfinity(pointMul(p, std::array<std::uint8_t, 32>{}.data())));
}

// The signing master key multiplies P2, and the encryption and exchange keys multiply P1, so the
// public keys lie in different groups.
TEST(Sm9Curve, MasterPublicKeysOfTheAnnexes)
{
    EXPECT_EQ(hexOf(pointMul(generatorP2(), bytes32("A.ks").data())), annexHex("A.Ppub-s"));
    EXPECT_EQ(hexOf(pointMul(generatorP1(), bytes32("B.ke").data())), annexHex("B.Ppub-e"));
    EXPECT_EQ(hexOf(pointMul(generatorP1(), bytes32("C.ke").data())), annexHex("C.Ppub-e"));
}

TEST(Sm9Curve, TwistFrobeniusIsMultiplicationByP)
{
    // A multiple of P2 has order N, which is what allows p and p^2 to be reduced modulo N before
    // they are used as scalars.
    G2 q = pointMul(generatorP2(), randomScalar().data());
    Fp2 x, y, x1, y1, x2, y2;
    // twistFrobenius works on plain x and y, so the point is made affine first and its images get
    // the third coordinate one again below.
    pointAffine(q, x, y);
    twistFrobenius(x, y, x1, y1);
    twistFrobenius2(x, y, x2, y2);
    // p mod N = tr - 1 and p^2 mod N, as 32-byte scalars
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM *p = nullptr, *n = nullptr, *r = BN_new();
    BN_hex2bn(&p, "B640000002A3A6F1D603AB4FF58EC74521F2934B1A7AEEDBE56F9B27E351457D");
    BN_hex2bn(&n, "B640000002A3A6F1D603AB4FF58EC74449F2934B18EA8BEEE56EE19CD69ECF25");
    std::uint8_t k1[32], k2[32];
    BN_nnmod(r, p, n, ctx);
    BN_bn2binpad(r, k1, 32);
    BN_mod_sqr(r, p, n, ctx);
    BN_bn2binpad(r, k2, 32);
    EXPECT_TRUE(pointEqual(G2{x1, y1, Fp2::one()}, pointMul(q, k1)));
    EXPECT_TRUE(pointEqual(G2{x2, y2, Fp2::one()}, pointMul(q, k2)));
    BN_free(p);
    BN_free(n);
    BN_free(r);
    BN_CTX_free(ctx);
}

TEST(Sm9Pairing, GeneratorPairingAndAnnexValues)
{
    EXPECT_EQ(hexOf(pairing(generatorP1(), generatorP2())), annexHex("e.P1P2"));
    G2 ppubs;
    ASSERT_TRUE(g2FromBytes(annexBytes("A.Ppub-s").data(), ppubs));
    // The signing g pairs P1 with the master public key; the encryption g below pairs the master
    // public key with P2.
    EXPECT_EQ(hexOf(pairing(generatorP1(), ppubs)), annexHex("A.g"));
    G1 ppube;
    ASSERT_TRUE(g1FromBytes(annexBytes("C.Ppub-e").data(), ppube));
    EXPECT_EQ(hexOf(pairing(ppube, generatorP2())), annexHex("C.g"));
}

// Agreement on an arbitrary field element shows that both routes raise to the very same exponent,
// not just to a multiple that also lands in the right group.
TEST(Sm9Pairing, FastAndPlainFinalExponentiationAgree)
{
    const Fp12 f = randomFp12();
    EXPECT_TRUE(equal(finalExponentiation(f), finalExponentiationPlain(f)));
}

TEST(Sm9Pairing, BilinearAndOfOrderN)
{
    const auto a = randomScalar(), b = randomScalar();
    const G1 p = pointMul(generatorP1(), randomScalar().data());
    const G2 q = pointMul(generatorP2(), randomScalar().data());
    const Fp12 e = pairing(p, q);
    // Must come out as not one, since a pairing that returned one for everything would pass the
    // order and bilinearity checks.
    EXPECT_FALSE(isOne(e));
    EXPECT_TRUE(isOne(powPublic(e, orderBytes(), 32)));
    const Fp12 lhs = pairing(pointMul(p, a.data()), pointMul(q, b.data()));
    // Exponentiating by a and then by b gives e^(ab) without computing ab modulo N.
    EXPECT_TRUE(equal(lhs, powSecret(powSecret(e, a.data()), b.data())));
    EXPECT_TRUE(equal(powSecret(e, a.data()), powPublic(e, a.data(), 32)));
    EXPECT_TRUE(isOne(pairing(G1::infinity(), q)));
    EXPECT_TRUE(isOne(pairing(p, G2::infinity())));
}

}  // namespace
}  // namespace korvex::sm9

namespace korvex::sm9 {
namespace {

// The shortcut squaring holds only in the cyclotomic subgroup, so the input is a pairing value
// from the annex and not a random Fp12. Its cube stays in that subgroup and gives a second input.
TEST(Sm9Field, CyclotomicSquareMatchesSquareInGt)
{
    const auto g = annexBytes("A.g");
    Fp12 f;
    ASSERT_TRUE(fromBytes(g.data(), f));
    EXPECT_TRUE(equal(cyclotomicSqr(f), sqr(f)));
    const Fp12 f3 = mul(f, sqr(f));
    EXPECT_TRUE(equal(cyclotomicSqr(f3), sqr(f3)));
    const std::uint8_t e[] = {0x12, 0x34, 0x56};
    EXPECT_TRUE(equal(cyclotomicPow(f, e, 3), powPublic(f, e, 3)));
}

}  // namespace
}  // namespace korvex::sm9
