// The big-integer engine against OpenSSL's BIGNUM as an independent reference:
// modular exponentiation on random operands, every multiplication, squaring
// and reduction variant at its cut-over sizes, division, and the capacity
// limit.
#include <gtest/gtest.h>

#include <openssl/bn.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "algo/rsa/bignum.h"
#include "support/openssl_support.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

using Bn = test::OwnedBignum;
using Ctx = test::OwnedBnCtx;

// Records are 4 KiB each: keep them off the test's stack frames.
struct Num {
    // A new Num is the number zero, which some tests rely on by using it without setting it.
    Num() : p(std::make_unique<BigNum>()) { bnInit(*p); }
    BigNum& operator*() { return *p; }
    BigNum* operator->() { return p.get(); }
    std::unique_ptr<BigNum> p;
};

// Takes one draw of the generator for a byte. The generators have fixed seeds, so a failing
// operand comes back on the next run, as long as no draw is added or removed before it. A length
// of 0 gives an empty operand.
Bytes randomBytes(std::mt19937_64& rng, std::size_t n)
{
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// A random number of exactly `digits` 28-bit digits (top digit non-zero).
void randomDigits(std::mt19937_64& rng, int digits, BigNum& a)
{
    // Clears the whole record first, because the digits above usedDigits must be zero.
    bnZero(a);
    for (int i = 0; i < digits; ++i)
        a.digits[i] = static_cast<std::uint32_t>(rng()) & kBnDigitMask;
    // A zero on top would make the number shorter than asked for and miss the cut-over size being
    // tested.
    if (digits > 0 && a.digits[digits - 1] == 0)
        a.digits[digits - 1] = 1;
    a.usedDigits = digits;
}

// Carries a number over to OpenSSL as big-endian bytes. The bytes hold only the magnitude, so the
// sign is set separately; zero becomes an empty buffer, which BN_bin2bn reads as zero.
Bn toOpenSsl(const BigNum& a)
{
    Bytes bytes(static_cast<std::size_t>(bnUnsignedSize(a)));
    bnWriteUnsigned(a, bytes.data());
    Bn out(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    BN_set_negative(out.get(), a.negative);
    return out;
}

// BN_bn2hex returns memory that the caller must release with OPENSSL_free, so the text is copied
// first. It writes whole bytes with a sign in front: 3 is "03" and -4 is "-04".
std::string hexOfBn(const BIGNUM* b)
{
    char* s = BN_bn2hex(b);
    std::string out(s);
    OPENSSL_free(s);
    return out;
}

// Results are compared as OpenSSL's hex, so a mismatch prints both values in the same notation.
std::string hexOfNum(const BigNum& a)
{
    return hexOfBn(toOpenSsl(a).get());
}

// The invariants every operation leaves behind.
void expectTrimmed(const BigNum& a)
{
    ASSERT_GE(a.usedDigits, 0);
    ASSERT_LE(a.usedDigits, kBnMaxDigits);
    // The top used digit is non-zero, so a number has one representation only, and zero must not
    // carry a minus sign.
    if (a.usedDigits > 0)
        EXPECT_NE(a.digits[a.usedDigits - 1], 0u);
    else
        EXPECT_EQ(a.negative, 0);
    for (int i = 0; i < a.usedDigits; ++i)
        ASSERT_LE(a.digits[i], kBnDigitMask);
    // Goes on to the end of the storage and so finds stale digits that a shorter result left
    // behind.
    for (int i = a.usedDigits; i < kBnStorageDigits; ++i)
        ASSERT_EQ(a.digits[i], 0u) << "digit " << i;
}

// Computes g^e mod m with OpenSSL. The result is padded with zeros on the left to the length of
// the modulus, the same layout rsaModExp writes, so the hex strings can be compared directly.
std::string referenceModExp(const Bytes& m, const Bytes& e, const Bytes& g)
{
    Ctx ctx(BN_CTX_new());
    Bn bm(BN_bin2bn(m.data(), static_cast<int>(m.size()), nullptr));
    Bn be(BN_bin2bn(e.data(), static_cast<int>(e.size()), nullptr));
    Bn bg(BN_bin2bn(g.data(), static_cast<int>(g.size()), nullptr));
    Bn r(BN_new());
    EXPECT_EQ(BN_mod_exp(r.get(), bg.get(), be.get(), bm.get(), ctx.get()), 1);
    Bytes out(m.size());
    EXPECT_GE(BN_bn2binpad(r.get(), out.data(), static_cast<int>(out.size())), 0);
    return test::hexOf(out);
}

std::string ourModExp(const Bytes& m, const Bytes& e, const Bytes& g, RsaStatus& rc)
{
    // Filled with a pattern beforehand, so a byte the engine fails to write does not pass for a
    // zero.
    Bytes out(m.size(), 0xee);
    rc = rsaModExp(m.data(), static_cast<std::int32_t>(m.size()), e.data(), static_cast<std::int32_t>(e.size()),
                   g.data(), static_cast<std::int32_t>(g.size()), out.data());
    return test::hexOf(out);
}

// Compares one exponentiation with OpenSSL, status included. A result of zero has a status of its
// own even when it is the right answer, so the expected status is derived from the reference
// value.
void checkModExp(const Bytes& m, const Bytes& e, const Bytes& g)
{
    RsaStatus rc = RsaStatus::Ok;
    const std::string ours = ourModExp(m, e, g, rc);
    const std::string ref = referenceModExp(m, e, g);
    EXPECT_EQ(ours, ref) << "m=" << test::hexOf(m) << " e=" << test::hexOf(e) << " g=" << test::hexOf(g);
    const bool zero = ref.find_first_not_of('0') == std::string::npos;
    EXPECT_EQ(rc, zero ? RsaStatus::ZeroResult : RsaStatus::Ok);
}

TEST(RsaModExp, MatchesOpenSslOnRandomOperandsOfOneTo300Bytes)
{
    std::mt19937_64 rng(20240601);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 40; ++n)
        lengths.push_back(n);
    // Lengths on both sides of sizes where the digit or word count changes. For example 112 bytes
    // are 896 bits, exactly 32 digits of 28 bits, and 113 bytes need a 33rd.
    for (std::size_t n : {63, 64, 65, 100, 111, 112, 113, 127, 128, 129, 150, 200, 255, 256, 257, 280, 299, 300})
        lengths.push_back(n);
    for (std::size_t n : lengths) {
        Bytes m = randomBytes(rng, n);
        // Montgomery reduction needs an odd modulus, and an even one would be refused.
        m.back() |= 1;
        // Keeps the modulus at its full length. A one-byte modulus is already odd at this point
        // and cannot be zero.
        if (m[0] == 0)
            m[0] = 0x80;
        // Short exponents for the long moduli keep the run fast; full-length
        // ones appear for the shorter moduli.
        const std::size_t eMax = n <= 128 ? n : 24;
        // The length may be 0, so the empty exponent turns up among the random cases.
        const Bytes e = randomBytes(rng, rng() % (eMax + 1));
        // Up to 300 bytes whatever the modulus, so the base is often longer than the modulus and
        // must be reduced first.
        const Bytes g = randomBytes(rng, rng() % 301);
        checkModExp(m, e, g);
    }
}

// Covers what the previous test leaves out: exponents as long as moduli of 1600 and 2400 bits.
TEST(RsaModExp, MatchesOpenSslWithFullLengthExponentsOfLongModuli)
{
    std::mt19937_64 rng(77);
    for (std::size_t n : {200, 300}) {
        Bytes m = randomBytes(rng, n);
        // Setting the top bit makes the modulus use its full bit length.
        m[0] |= 0x80;
        m.back() |= 1;
        checkModExp(m, randomBytes(rng, n), randomBytes(rng, n));
    }
}

TEST(RsaModExp, WindowSizeEdgesMatchOpenSsl)
{
    // Exponents of 7/8, 36/37 and 140/141 bits switch the window from 2 to 3,
    // 3 to 4 and 4 to 5 bits.
    std::mt19937_64 rng(5);
    for (int bits : {1, 2, 7, 8, 36, 37, 140, 141, 400}) {
        for (int trial = 0; trial < 3; ++trial) {
            Bytes m = randomBytes(rng, 64);
            m[0] |= 0x80;
            m.back() |= 1;
            const std::size_t eBytes = static_cast<std::size_t>((bits + 7) / 8);
            Bytes e = randomBytes(rng, eBytes);
            // The number of bits used in the first byte. For 37 bits there are 5 bytes and 37 - 32
            // = 5 bits on top: the mask 0x1f keeps those and 0x10 sets the highest, so the
            // exponent has exactly 37 bits. In the same way trial 1 starts with 0x1f and trial 2
            // with 0x10.
            const int topBits = bits - 8 * static_cast<int>(eBytes - 1);
            e[0] = static_cast<std::uint8_t>((e[0] & ((1u << topBits) - 1u)) | (1u << (topBits - 1)));
            if (trial == 1)  // all ones: every window full
                for (std::size_t i = 0; i < e.size(); ++i)
                    e[i] = i == 0 ? static_cast<std::uint8_t>((1u << topBits) - 1u) : 0xff;
            if (trial == 2)  // a single 1 bit: only squarings
                for (std::size_t i = 0; i < e.size(); ++i)
                    e[i] = i == 0 ? static_cast<std::uint8_t>(1u << (topBits - 1)) : 0;
            checkModExp(m, e, randomBytes(rng, 64));
        }
    }
}

TEST(RsaModExp, EdgeCases)
{
    const Bytes m = test::bytesFromHex("c5a3d9e1f00b7a21");  // odd
    const Bytes e = test::bytesFromHex("010001");
    // Each call overwrites rc, so the status is checked straight after the value it belongs to.
    RsaStatus rc = RsaStatus::Ok;

    // Base 0 with a positive exponent: a zero result, reported as -2.
    EXPECT_EQ(ourModExp(m, e, Bytes{}, rc), "0000000000000000");
    EXPECT_EQ(rc, RsaStatus::ZeroResult);
    // Zero bytes read as the same number as an empty base.
    EXPECT_EQ(ourModExp(m, e, Bytes{0, 0, 0}, rc), "0000000000000000");
    EXPECT_EQ(rc, RsaStatus::ZeroResult);

    // Exponent length 0: the result is 1, padded to the modulus length.
    EXPECT_EQ(ourModExp(m, Bytes{}, test::bytesFromHex("1234"), rc), "0000000000000001");
    EXPECT_EQ(rc, RsaStatus::Ok);

    // base = modulus + 1 is reduced first, so any power of it is 1.
    EXPECT_EQ(ourModExp(m, e, test::bytesFromHex("c5a3d9e1f00b7a22"), rc), "0000000000000001");
    EXPECT_EQ(rc, RsaStatus::Ok);

    // An even modulus (and an empty or zero one) fails as a zero result.
    EXPECT_EQ(ourModExp(test::bytesFromHex("c5a3d9e1f00b7a20"), e, test::bytesFromHex("05"), rc), "0000000000000000");
    EXPECT_EQ(rc, RsaStatus::ZeroResult);
    // Even on refusal the output is filled with zeros over the full length of the modulus, here 3
    // bytes.
    EXPECT_EQ(ourModExp(test::bytesFromHex("000000"), e, test::bytesFromHex("05"), rc), "000000");
    EXPECT_EQ(rc, RsaStatus::ZeroResult);
    // An output as long as an empty modulus has no bytes, so only the status can tell that the
    // call failed.
    EXPECT_EQ(ourModExp(Bytes{}, e, test::bytesFromHex("05"), rc), "");
    EXPECT_EQ(rc, RsaStatus::ZeroResult);

    // Modulus 1: everything is 0.
    EXPECT_EQ(ourModExp(test::bytesFromHex("01"), e, test::bytesFromHex("05"), rc), "00");
    // 1 is odd and so a usable modulus; the status reports a true zero here, not a refusal.
    EXPECT_EQ(rc, RsaStatus::ZeroResult);
}

// Operands are numbers, so zeros in front must not alter the value. The length of the modulus does
// set the output size.
TEST(RsaModExp, LeadingZeroBytesChangeNothingButTheOutputLength)
{
    const Bytes m = test::bytesFromHex("c5a3d9e1f00b7a21");
    const Bytes e = test::bytesFromHex("010001");
    const Bytes g = test::bytesFromHex("0123456789");
    RsaStatus rc = RsaStatus::Ok;
    const std::string plain = ourModExp(m, e, g, rc);
    EXPECT_EQ(plain, referenceModExp(m, e, g));

    Bytes m0 = test::bytesFromHex("0000c5a3d9e1f00b7a21");
    Bytes e0 = test::bytesFromHex("00000000010001");
    Bytes g0 = test::bytesFromHex("000000000123456789");
    // Two more bytes in the modulus give two more zero bytes, four hex digits, before the same
    // result.
    EXPECT_EQ(ourModExp(m0, e, g, rc), "0000" + plain);
    EXPECT_EQ(ourModExp(m, e0, g, rc), plain);
    EXPECT_EQ(ourModExp(m, e, g0, rc), plain);
}

TEST(RsaModExp, OutputAliasingTheBaseBlock)
{
    // The RSA items write a block's result where the block may be read from.
    const Bytes m = test::bytesFromHex("d6f1c1a3b5e7092f4b1d8c6e0a2b4c5d");
    Bytes block = test::bytesFromHex("0102030405060708090a0b0c0d0e0f10");
    // Computed before the call, which overwrites the block.
    const std::string expected = referenceModExp(m, test::bytesFromHex("03"), block);
    const Bytes e = test::bytesFromHex("03");
    // The base and the output are the same 16 bytes, so the engine has to read the whole base
    // before it writes. The result fits because the modulus has 16 bytes as well.
    EXPECT_EQ(rsaModExp(m.data(), 16, e.data(), 1, block.data(), 16, block.data()), RsaStatus::Ok);
    EXPECT_EQ(test::hexOf(block), expected);
}

// The limit is 1023 digits of 28 bits, or 28 644 bits. The first modulus has 28 800 bits and
// cannot be loaded at all; the second loads, but its products cannot be held.
TEST(RsaModExp, HugeOperandsAreRefusedAsAZeroResult)
{
    // A modulus beyond the engine's 1023 digits cannot be read: the call
    // fails cleanly with a zero result.
    Bytes m(3600, 0xff);
    Bytes out(m.size(), 0xee);
    const Bytes e = test::bytesFromHex("03");
    const Bytes g = test::bytesFromHex("02");
    EXPECT_EQ(rsaModExp(m.data(), 3600, e.data(), 1, g.data(), 1, out.data()), RsaStatus::ZeroResult);
    // The buffer started as 0xee, so 3600 zeros prove that the failed call cleared all of it.
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 3600);

    // A modulus that reads but whose products would not fit: also refused.
    Bytes m2(1800, 0xa5);
    // Odd, so the refusal is due to size. 1800 bytes are 14 400 bits or 515 digits, and a product
    // of two such numbers may need 1030 digits, over the limit of 1023.
    m2.back() |= 1;
    Bytes out2(m2.size(), 0xee);
    EXPECT_EQ(rsaModExp(m2.data(), 1800, e.data(), 1, g.data(), 1, out2.data()), RsaStatus::ZeroResult);
    EXPECT_EQ(std::count(out2.begin(), out2.end(), 0), 1800);
}

TEST(RsaModExp, LargeModulusUsesDigitByDigitReduction)
{
    // 900 bytes = 258 digits: above the comba reduction limit, and the window
    // products go through Karatsuba.
    std::mt19937_64 rng(9);
    // A full-length base of 900 bytes makes the window products as large as the modulus allows,
    // while the short exponent keeps the run brief.
    Bytes m = randomBytes(rng, 900);
    m[0] |= 0x80;
    m.back() |= 1;
    checkModExp(m, test::bytesFromHex("010001"), randomBytes(rng, 900));
}

// --- the arithmetic underneath ----------------------------------------------

struct MulCase {
    // Operand lengths in digits; the division test uses the same pair for dividend and divisor.
    int a;
    int b;
};

TEST(BigNum, MultiplicationMatchesOpenSslAcrossCutOvers)
{
    std::mt19937_64 rng(11);
    Ctx ctx(BN_CTX_new());
    // Neighbouring sizes such as 79 and 80 or 349 and 350 fall on either side of a cut-over.
    // Lopsided pairs and a zero operand are included, and each pair adds up to fewer than 1023
    // digits, so the product fits.
    const MulCase cases[] = {{0, 5},     {1, 1},     {3, 40},    {79, 79},   {80, 80},   {79, 300}, {80, 300},
                             {255, 256}, {260, 260}, {349, 349}, {350, 350}, {350, 500}, {79, 500}, {100, 411}};
    for (const MulCase& c : cases) {
        Num a, b, r;
        randomDigits(rng, c.a, *a);
        randomDigits(rng, c.b, *b);
        // Operands with an odd digit count become negative, so the sign of the product is tested
        // too.
        if (c.a % 2 == 1 && c.a > 0)
            a->negative = 1;
        ASSERT_EQ(bnMul(*a, *b, *r), BnStatus::Ok) << c.a << "x" << c.b;
        expectTrimmed(*r);
        Bn ref(BN_new());
        ASSERT_EQ(BN_mul(ref.get(), toOpenSsl(*a).get(), toOpenSsl(*b).get(), ctx.get()), 1);
        EXPECT_EQ(hexOfNum(*r), hexOfBn(ref.get())) << c.a << "x" << c.b;

        // Every variant gives the same product.
        for (auto variant : {bnMulComba, bnMulSchoolbook, bnMulKaratsuba, bnMulToom3}) {
            // Each variant is called directly, also at sizes as uneven as 3 x 40, and compared
            // with the product OpenSSL has just confirmed.
            Num v;
            ASSERT_EQ(variant(*a, *b, *v), BnStatus::Ok);
            EXPECT_EQ(bnCompare(*v, *r), 0) << c.a << "x" << c.b;
            expectTrimmed(*v);
        }
    }
}

TEST(BigNum, SmallSizesCoverEveryEdgeOfTheFourRowKernels)
{
    // The comba kernels take four rows at a time with edge columns and a
    // remainder: every size from 1 to 13 digits, with all-ones digits too.
    std::mt19937_64 rng(16);
    Ctx ctx(BN_CTX_new());
    for (int allOnes = 0; allOnes < 2; ++allOnes) {
        for (int u = 1; u <= 13; ++u) {
            Num a, r;
            randomDigits(rng, u, *a);
            // All-ones digits give the largest products and carries. The digit count does not
            // change, so usedDigits stays right.
            if (allOnes)
                for (int i = 0; i < u; ++i)
                    a->digits[i] = kBnDigitMask;
            ASSERT_EQ(bnSqr(*a, *r), BnStatus::Ok);
            Bn ref(BN_new());
            BN_sqr(ref.get(), toOpenSsl(*a).get(), ctx.get());
            EXPECT_EQ(hexOfNum(*r), hexOfBn(ref.get())) << u;
            // Every length from 1 to 13 is paired with every other, which covers each remainder
            // modulo four on both sides.
            for (int v = 1; v <= 13; ++v) {
                Num b, c;
                randomDigits(rng, v, *b);
                ASSERT_EQ(bnMul(*a, *b, *c), BnStatus::Ok);
                BN_mul(ref.get(), toOpenSsl(*a).get(), toOpenSsl(*b).get(), ctx.get());
                EXPECT_EQ(hexOfNum(*c), hexOfBn(ref.get())) << u << "x" << v;
            }
            // Reduction modulo a u-digit odd p of an x just below p R.
            Num p, x, y, z;
            randomDigits(rng, u, *p);
            // The setup needs the inverse of the lowest digit modulo 2^28, which exists only when
            // that digit is odd.
            p->digits[0] |= 1;
            randomDigits(rng, 2 * u, *x);
            ASSERT_EQ(bnMod(*x, *p, *y), BnStatus::Ok);
            // A shift by u digits multiplies by R = 2^(28u), and the reduction divides by R again.
            // With p = 7 and x = 17, y is 3, then 3R, and the reduction must return 3.
            ASSERT_EQ(bnShiftLeftDigits(*y, u), BnStatus::Ok);  // y = (x mod p) R < p R
            // Both reductions work in place, so each needs its own copy of the input.
            ASSERT_EQ(bnCopy(*y, *z), BnStatus::Ok);
            std::uint32_t rho = 0;
            ASSERT_EQ(bnMontgomerySetup(*p, rho), BnStatus::Ok);
            ASSERT_EQ(bnMontgomeryReduceComba(*y, *p, rho), BnStatus::Ok);
            ASSERT_EQ(bnMontgomeryReduceDigits(*z, *p, rho), BnStatus::Ok);
            // Replaces x by the plain remainder, the value both reductions must arrive at.
            ASSERT_EQ(bnMod(*x, *p, *x), BnStatus::Ok);
            EXPECT_EQ(bnCompare(*y, *x), 0) << u;  // (x mod p) R R^-1
            EXPECT_EQ(bnCompare(*z, *x), 0) << u;
        }
    }
}

TEST(BigNum, SquaringMatchesOpenSslAcrossCutOvers)
{
    std::mt19937_64 rng(12);
    Ctx ctx(BN_CTX_new());
    // Contains neighbours such as 119 and 120, 255 and 256, 399 and 400. The largest, 511, squares
    // to at most 1022 digits, which still fits.
    for (int u : {0, 1, 2, 37, 119, 120, 254, 255, 256, 399, 400, 511}) {
        Num a, r;
        randomDigits(rng, u, *a);
        ASSERT_EQ(bnSqr(*a, *r), BnStatus::Ok) << u;
        expectTrimmed(*r);
        Bn ref(BN_new());
        ASSERT_EQ(BN_sqr(ref.get(), toOpenSsl(*a).get(), ctx.get()), 1);
        EXPECT_EQ(hexOfNum(*r), hexOfBn(ref.get())) << u;
        // Every variant runs at every size, whichever of them bnSqr would pick, and must agree
        // with the confirmed square.
        for (auto variant : {bnSqrComba, bnSqrKaratsuba, bnSqrToom3}) {
            Num v;
            ASSERT_EQ(variant(*a, *v), BnStatus::Ok);
            EXPECT_EQ(bnCompare(*v, *r), 0) << u;
        }
        // In place, as the exponentiation squares.
        ASSERT_EQ(bnSqr(*a, *a), BnStatus::Ok);
        // With the same record as operand and result, a digit written too early would spoil digits
        // still to be read.
        EXPECT_EQ(bnCompare(*a, *r), 0) << u;
    }
}

TEST(BigNum, SquaringOfAllOnesDigitsKeepsEveryCarry)
{
    // The largest column sums: every digit 2^28 - 1.
    Ctx ctx(BN_CTX_new());
    // With 254 digits the middle column adds 254 products of (2^28 - 1)^2, a sum just below 254 x
    // 2^56 and so still under 2^64. This is where a lost carry would show.
    for (int u : {1, 119, 254}) {
        Num a, r;
        for (int i = 0; i < u; ++i)
            a->digits[i] = kBnDigitMask;
        // The digits were written directly, so the count must be set by hand.
        a->usedDigits = u;
        ASSERT_EQ(bnSqr(*a, *r), BnStatus::Ok);
        Bn ref(BN_new());
        ASSERT_EQ(BN_sqr(ref.get(), toOpenSsl(*a).get(), ctx.get()), 1);
        EXPECT_EQ(hexOfNum(*r), hexOfBn(ref.get())) << u;
        // The same square by plain multiplication, where each column is summed without the
        // doubling a squaring can use.
        ASSERT_EQ(bnMulComba(*a, *a, *r), BnStatus::Ok);
        EXPECT_EQ(hexOfNum(*r), hexOfBn(ref.get())) << u;
    }
}

// Quotient and remainder for every sign combination, from single digits to 1000 by 999 digits.
// BN_div rounds towards zero and gives the remainder the sign of the dividend, and bnDivMod must
// do the same: -7 by 5 is -1, remainder -2.
TEST(BigNum, DivModMatchesOpenSsl)
{
    std::mt19937_64 rng(13);
    Ctx ctx(BN_CTX_new());
    const MulCase cases[] = {{1, 1},   {5, 1},   {5, 5},     {10, 3},  {37, 37},
                             {74, 37}, {75, 37}, {300, 120}, {600, 1}, {1000, 999}};
    for (const MulCase& c : cases) {
        for (int signs = 0; signs < 4; ++signs) {
            Num a, b, q, r;
            randomDigits(rng, c.a, *a);
            randomDigits(rng, c.b, *b);
            // Bit 0 of the counter is the sign of the dividend and bit 1 that of the divisor, so 0
            // to 3 cover the four combinations.
            a->negative = signs & 1;
            b->negative = (signs >> 1) & 1;
            ASSERT_EQ(bnDivMod(*a, *b, &*q, &*r), BnStatus::Ok);
            expectTrimmed(*q);
            // Also checks that a zero remainder of a negative dividend has no minus sign.
            expectTrimmed(*r);
            Bn bq(BN_new()), br(BN_new());
            ASSERT_EQ(BN_div(bq.get(), br.get(), toOpenSsl(*a).get(), toOpenSsl(*b).get(), ctx.get()), 1);
            EXPECT_EQ(hexOfNum(*q), hexOfBn(bq.get())) << c.a << "/" << c.b << " signs " << signs;
            EXPECT_EQ(hexOfNum(*r), hexOfBn(br.get())) << c.a << "/" << c.b << " signs " << signs;
        }
    }
}

TEST(BigNum, DivisionEdges)
{
    Num a, b, q, r;
    bnSetDigit(*a, 7);
    // b has not been set and is still zero, so the division must be refused.
    EXPECT_EQ(bnDivMod(*a, *b, &*q, &*r), BnStatus::Invalid);  // by zero

    // A divisor larger than the dividend: quotient 0, remainder the dividend.
    bnSetDigit(*b, 9);
    ASSERT_EQ(bnDivMod(*a, *b, &*q, &*r), BnStatus::Ok);
    EXPECT_TRUE(bnIsZero(*q));
    EXPECT_EQ(bnCompare(*r, *a), 0);

    // Quotient digits that need the estimate corrected: divisor with a top
    // digit just above a power of two, dividend of all-ones digits.
    Ctx ctx(BN_CTX_new());
    for (int i = 0; i < 20; ++i)
        a->digits[i] = kBnDigitMask;
    a->usedDigits = 20;
    // Removes the 9 left from the case above before single digits are written.
    bnZero(*b);
    b->digits[0] = 1;
    // The shift binds tighter than the or, so this is 2^27 + 1: the highest bit of a 28-bit digit
    // is set, with almost nothing below it.
    b->digits[5] = 1u << 27 | 1u;
    b->usedDigits = 6;
    ASSERT_EQ(bnDivMod(*a, *b, &*q, &*r), BnStatus::Ok);
    Bn bq(BN_new()), br(BN_new());
    ASSERT_EQ(BN_div(bq.get(), br.get(), toOpenSsl(*a).get(), toOpenSsl(*b).get(), ctx.get()), 1);
    EXPECT_EQ(hexOfNum(*q), hexOfBn(bq.get()));
    EXPECT_EQ(hexOfNum(*r), hexOfBn(br.get()));

    // bnMod lands in the range of the divisor's sign.
    bnSetDigit(*a, 7);
    // Set after bnSetDigit, so a is -7.
    a->negative = 1;
    bnSetDigit(*b, 5);
    ASSERT_EQ(bnMod(*a, *b, *r), BnStatus::Ok);
    // -7 = -2 x 5 + 3, so the remainder is 3, whereas division rounding towards zero would leave
    // -2.
    EXPECT_EQ(hexOfNum(*r), "03");
}

TEST(BigNum, MontgomeryReductionVariantsAgreeAcrossTheCombaLimit)
{
    std::mt19937_64 rng(14);
    Ctx ctx(BN_CTX_new());
    // 255 and 256 digits lie on the two sides of the comba limit; the small sizes cover a modulus
    // of one or two digits.
    for (int n : {1, 2, 37, 255, 256}) {
        Num p, x, y, z, rmod;
        randomDigits(rng, n, *p);
        p->digits[0] |= 1;
        randomDigits(rng, 2 * n, *x);
        // Reduced in place, so x itself is the value that must come back when y is multiplied by
        // R.
        ASSERT_EQ(bnMod(*x, *p, *x), BnStatus::Ok);  // x < p < p R
        std::uint32_t rho = 0;
        ASSERT_EQ(bnMontgomerySetup(*p, rho), BnStatus::Ok);
        // rho p = -1 mod 2^28.
        EXPECT_EQ((static_cast<std::uint64_t>(rho) * p->digits[0]) & kBnDigitMask, kBnDigitMask);

        // Two copies, since each reduction overwrites its argument and x is needed again at the
        // end.
        ASSERT_EQ(bnCopy(*x, *y), BnStatus::Ok);
        ASSERT_EQ(bnCopy(*x, *z), BnStatus::Ok);
        ASSERT_EQ(bnMontgomeryReduceComba(*y, *p, rho), BnStatus::Ok);
        ASSERT_EQ(bnMontgomeryReduceDigits(*z, *p, rho), BnStatus::Ok);
        expectTrimmed(*y);
        EXPECT_EQ(bnCompare(*y, *z), 0) << n;

        // R mod p, and y R = x (mod p).
        ASSERT_EQ(bnMontgomeryNormalization(*rmod, *p), BnStatus::Ok);
        Bn R(BN_new()), ref(BN_new()), check(BN_new());
        // R is 2 to the power of 28 times the digit count of p; two digits give 2^56.
        BN_set_bit(R.get(), 28 * n);
        ASSERT_EQ(BN_mod(ref.get(), R.get(), toOpenSsl(*p).get(), ctx.get()), 1);
        EXPECT_EQ(hexOfNum(*rmod), hexOfBn(ref.get())) << n;
        // Undoes the reduction with OpenSSL: y stands for x R^-1, so y R mod p must be x again.
        // This shows that the variants are right and not merely equal to each other.
        ASSERT_EQ(BN_mod_mul(check.get(), toOpenSsl(*y).get(), R.get(), toOpenSsl(*p).get(), ctx.get()), 1);
        EXPECT_EQ(hexOfBn(check.get()), hexOfNum(*x)) << n;
    }
}

// Callers can count on the result staying as it was when the modulus is refused. The 42 put there
// beforehand would reveal a write.
TEST(BigNum, ExptModRefusesAnEvenModulusAndLeavesTheResult)
{
    Num g, x, p, y;
    bnSetDigit(*g, 3);
    bnSetDigit(*x, 5);
    bnSetDigit(*p, 10);
    bnSetDigit(*y, 42);
    EXPECT_EQ(bnExptMod(*g, *x, *p, *y), BnStatus::Invalid);
    EXPECT_EQ(y->digits[0], 42u);
    // Zero is even as well and must be refused in the same way.
    bnZero(*p);
    EXPECT_EQ(bnExptMod(*g, *x, *p, *y), BnStatus::Invalid);
    EXPECT_EQ(y->digits[0], 42u);
}

TEST(BigNum, ReadWriteUnsignedRoundTrip)
{
    Num a;
    // 17 bytes, of which the first two are zero. They add nothing to the number, so the size
    // afterwards is 15.
    const Bytes bytes = test::bytesFromHex("00000102030405060708090a0b0c0d0e0f");
    ASSERT_EQ(bnReadUnsigned(*a, bytes.data(), static_cast<std::int32_t>(bytes.size())), BnStatus::Ok);
    expectTrimmed(*a);
    EXPECT_EQ(bnUnsignedSize(*a), 15);
    // bnWriteUnsigned is given no length, so the buffer must have bnUnsignedSize bytes.
    Bytes out(15);
    bnWriteUnsigned(*a, out.data());
    EXPECT_EQ(test::hexOf(out), "0102030405060708090a0b0c0d0e0f");

    // A length of 0 must replace the earlier value with zero and not leave it standing.
    ASSERT_EQ(bnReadUnsigned(*a, bytes.data(), 0), BnStatus::Ok);
    EXPECT_TRUE(bnIsZero(*a));
    EXPECT_EQ(bnUnsignedSize(*a), 0);
}

TEST(BigNum, CapacityLimitIsAnErrorCodeNeverAnOverrun)
{
    // 1023 digits are 28 644 bits: 3580 bytes plus 4 bits.
    Bytes most(3581, 0xff);
    // Only 4 bits in the first byte: 4 + 3580 x 8 = 28 644, every bit of all 1023 digits.
    most[0] = 0x0f;
    Num a, b, c;
    ASSERT_EQ(bnReadUnsigned(*a, most.data(), 3581), BnStatus::Ok);
    EXPECT_EQ(a->usedDigits, kBnMaxDigits);
    expectTrimmed(*a);
    // A fifth bit makes 28 645, one more than the digits can hold.
    most[0] = 0x1f;
    EXPECT_EQ(bnReadUnsigned(*b, most.data(), 3581), BnStatus::NoRoom);

    // Adding to, doubling or shifting the largest number needs a 1024th digit.
    EXPECT_EQ(bnAdd(*a, *a, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnMul2(*a, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnShiftLeftDigits(*a, 1), BnStatus::NoRoom);
    EXPECT_EQ(bnMulDigit(*a, 3, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnShiftLeftBits(*a, 100, *c), BnStatus::NoRoom);

    // Products of 1024 digits or more, by every route.
    std::mt19937_64 rng(15);
    // 512 + 512 = 1024 digits, the smallest total over the limit of 1023.
    randomDigits(rng, 512, *a);
    randomDigits(rng, 512, *b);
    EXPECT_EQ(bnMul(*a, *b, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnMulComba(*a, *b, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnMulKaratsuba(*a, *b, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnMulToom3(*a, *b, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnSqr(*a, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnSqrKaratsuba(*a, *c), BnStatus::NoRoom);
    randomDigits(rng, 100, *a);
    // The same total from uneven operands, 100 + 924.
    randomDigits(rng, 924, *b);
    EXPECT_EQ(bnMul(*a, *b, *c), BnStatus::NoRoom);
    EXPECT_EQ(bnMulSchoolbook(*a, *b, *c), BnStatus::NoRoom);

    // 511 x 511 digits still fit.
    randomDigits(rng, 511, *a);
    // 511 + 511 = 1022 digits, which shows that the check does not refuse products that have room.
    randomDigits(rng, 511, *b);
    EXPECT_EQ(bnMul(*a, *b, *c), BnStatus::Ok);
    expectTrimmed(*c);
}

TEST(BigNum, SmallOperations)
{
    Num a, b, c;
    std::uint32_t rem = 0;
    // 136 bits, or five digits of 28 bits with the last only partly filled.
    const Bytes v = test::bytesFromHex("0123456789abcdef0123456789abcdef01");
    ASSERT_EQ(bnReadUnsigned(*a, v.data(), static_cast<std::int32_t>(v.size())), BnStatus::Ok);
    Ctx ctx(BN_CTX_new());
    Bn ref(BN_bin2bn(v.data(), static_cast<int>(v.size()), nullptr));

    ASSERT_EQ(bnDiv3(*a, *c, &rem), BnStatus::Ok);
    Bn three(BN_new()), bq(BN_new()), br(BN_new());
    BN_set_word(three.get(), 3);
    BN_div(bq.get(), br.get(), ref.get(), three.get(), ctx.get());
    EXPECT_EQ(hexOfNum(*c), hexOfBn(bq.get()));
    // The remainder comes back as a plain word and not as a number, so it is compared with
    // OpenSSL's word.
    EXPECT_EQ(rem, BN_get_word(br.get()));

    // 61 = 2 x 28 + 5, so both the move by whole digits and the shift inside a digit are used.
    ASSERT_EQ(bnShiftLeftBits(*a, 61, *c), BnStatus::Ok);
    Bn sh(BN_new());
    BN_lshift(sh.get(), ref.get(), 61);
    EXPECT_EQ(hexOfNum(*c), hexOfBn(sh.get()));
    // Shifting back in place must restore the number exactly, as the left shift lost no bits.
    ASSERT_EQ(bnShiftRightBits(*c, 61, *c), BnStatus::Ok);
    EXPECT_EQ(bnCompare(*c, *a), 0);

    // 45 = 28 + 17: the lowest digit is kept whole, the next is masked to 17 bits and those above
    // must become zero.
    ASSERT_EQ(bnKeepLowBits(*a, 45, *c), BnStatus::Ok);
    Bn low(BN_dup(ref.get()));
    BN_mask_bits(low.get(), 45);
    EXPECT_EQ(hexOfNum(*c), hexOfBn(low.get()));
    expectTrimmed(*c);

    // Signed addition and subtraction.
    bnSetDigit(*b, 5);
    bnSetDigit(*c, 9);
    // 5 - 9 takes the smaller magnitude from the larger and gives a negative result, -4.
    ASSERT_EQ(bnSub(*b, *c, *a), BnStatus::Ok);
    EXPECT_EQ(hexOfNum(*a), "-04");
    // The result is also the first operand: -4 + 9 = 5, so the sign must change back.
    ASSERT_EQ(bnAdd(*a, *c, *a), BnStatus::Ok);
    EXPECT_EQ(hexOfNum(*a), "05");
    // All three arguments are the same record, and the zero that results must not keep a sign.
    ASSERT_EQ(bnSub(*a, *a, *a), BnStatus::Ok);
    EXPECT_TRUE(bnIsZero(*a));
    EXPECT_EQ(a->negative, 0);
}

}  // namespace
}  // namespace korvex
