// The big-number and curve layer, the recommended curve and key-pair
// generation. OpenSSL's built-in SM2 group (NID_sm2) is the independent
// reference for the curve constants and for scalar multiplication.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include "algo/sm2/big_curve.h"
#include "algo/sm2/sm2_curve.h"
#include "items/sm2/sm2_items.h"
#include "support/openssl_support.h"
#include "support/test_support.h"

namespace korvex {
namespace {

using test::Bench;
using test::bytesFromHex;
using test::u16;
using test::u8;

test::OwnedEcGroup opensslSm2Group()
{
    return test::OwnedEcGroup(EC_GROUP_new_by_curve_name(NID_sm2));
}

test::OwnedBignum bnFromHex(const std::string& hex)
{
    BIGNUM* b = nullptr;
    BN_hex2bn(&b, hex.c_str());
    return test::OwnedBignum(b);
}

std::string bnHex(const BIGNUM* b)
{
    char* s = BN_bn2hex(b);
    std::string out(s);
    OPENSSL_free(s);
    return out;
}

std::string bigHex(const Big& b)
{
    return bnHex(b.get());
}

// The recommended curve loaded into a context with its order checked.
struct LoadedCurve {
    LoadedCurve()
    {
        const Sm2CurveTexts& t = sm2CurveTexts();
        arith.cinstr(curve.p, t.p);
        arith.cinstr(curve.a, t.a);
        arith.cinstr(curve.b, t.b);
        arith.cinstr(curve.n, t.n);
        arith.cinstr(curve.gx, t.gx);
        arith.cinstr(curve.gy, t.gy);
        load = sm2LoadCurve(arith, curve, true);
    }
    BigCurve arith;
    Sm2CurveObjects curve;
    Sm2CurveLoad load;
};

TEST(Sm2Curve, ConstantsAreOpenSslsSm2Curve)
{
    test::OwnedEcGroup g = opensslSm2Group();
    ASSERT_TRUE(g);
    test::OwnedBignum p(BN_new()), a(BN_new()), b(BN_new()), x(BN_new()), y(BN_new());
    ASSERT_TRUE(EC_GROUP_get_curve(g.get(), p.get(), a.get(), b.get(), nullptr));
    ASSERT_TRUE(EC_POINT_get_affine_coordinates(g.get(), EC_GROUP_get0_generator(g.get()), x.get(), y.get(), nullptr));
    const Sm2CurveTexts& t = sm2CurveTexts();
    EXPECT_EQ(bnHex(p.get()), t.p);
    EXPECT_EQ(bnHex(a.get()), t.a);
    EXPECT_EQ(bnHex(b.get()), t.b);
    EXPECT_EQ(bnHex(EC_GROUP_get0_order(g.get())), t.n);
    EXPECT_EQ(bnHex(x.get()), t.gx);
    EXPECT_EQ(bnHex(y.get()), t.gy);
    EXPECT_EQ(t.h, std::string(63, '0') + "1");

    // The signature code's byte tables hold the same values.
    const Sm2CurveBytes fromTexts = sm2CurveBytesFromTexts(t);
    const Sm2CurveBytes& tables = sm2SignatureTables();
    EXPECT_EQ(0, std::memcmp(&fromTexts, &tables, sizeof tables));
}

TEST(Sm2Curve, TextToBytesCountsOtherCharactersAsZero)
{
    std::uint8_t out[32];
    sm2CurveTextToBytes("0aA1zZ-f", out);
    EXPECT_EQ(test::hexOf(out, 4), "0aa1000f");
    for (int i = 4; i < 32; ++i)
        EXPECT_EQ(out[i], 0) << i;
}

TEST(Sm2Curve, LoadsAndRefusesBadConstants)
{
    LoadedCurve ok;
    EXPECT_EQ(ok.load, Sm2CurveLoad::Ok);

    // G moved off the curve.
    LoadedCurve off;
    off.arith.incr(off.curve.gy, 1, off.curve.gy);
    EXPECT_EQ(sm2LoadCurve(off.arith, off.curve, true), Sm2CurveLoad::BaseNotOnCurve);

    // A wrong order: refused when checked, ignored by key generation.
    LoadedCurve wrongN;
    wrongN.arith.incr(wrongN.curve.n, 2, wrongN.curve.n);
    EXPECT_EQ(sm2LoadCurve(wrongN.arith, wrongN.curve, true), Sm2CurveLoad::OrderWrong);
    EXPECT_EQ(sm2LoadCurve(wrongN.arith, wrongN.curve, false), Sm2CurveLoad::Ok);
}

// k*G for scalars around the edges of the range, against OpenSSL's own SM2
// group: 0 and n give infinity, k above n wraps, and so on.
TEST(BigCurveLayer, ScalarMultiplicationAtEveryEdge)
{
    LoadedCurve c;
    ASSERT_EQ(c.load, Sm2CurveLoad::Ok);
    test::OwnedEcGroup ref = opensslSm2Group();
    const std::string n = std::string(sm2CurveTexts().n);
    test::OwnedBignum nb = bnFromHex(n);
    auto plus = [&](long v) {
        test::OwnedBignum r(BN_dup(nb.get()));
        if (v >= 0)
            BN_add_word(r.get(), static_cast<BN_ULONG>(v));
        else
            BN_sub_word(r.get(), static_cast<BN_ULONG>(-v));
        return bnHex(r.get());
    };
    test::OwnedBignum twoN(BN_new());
    BN_lshift1(twoN.get(), nb.get());
    const std::vector<std::string> scalars = {
        "0",
        "1",
        "2",
        "3",
        plus(-2),
        plus(-1),
        n,
        plus(1),
        plus(2),
        bnHex(twoN.get()),
        std::string(64, 'F'),  // above n: the random numbers the items accept may be
        "6CB28D99385C175C94F94E934817663FC176D925DD72B727260DBAAE1FB2F96F"};
    for (bool throughG : {true, false}) {
        // Through G itself, and through another point (3G) that the layer
        // does not know as the generator.
        EPoint base = c.arith.epoint_init();
        c.arith.ecurve_mult(c.arith.mirvar(throughG ? 1 : 3), *c.curve.g, base);
        test::OwnedEcPoint refBase(EC_POINT_new(ref.get()));
        test::OwnedBignum factor(BN_new());
        BN_set_word(factor.get(), throughG ? 1 : 3);
        EC_POINT_mul(ref.get(), refBase.get(), factor.get(), nullptr, nullptr, nullptr);
        for (const std::string& k : scalars) {
            SCOPED_TRACE(k + (throughG ? " * G" : " * 3G"));
            Big kb;
            c.arith.cinstr(kb, k);
            EPoint r = c.arith.epoint_init();
            c.arith.ecurve_mult(kb, base, r);

            test::OwnedEcPoint want(EC_POINT_new(ref.get()));
            test::OwnedBignum kr = bnFromHex(k);
            BN_CTX* bnCtx = BN_CTX_new();
            BN_mod(kr.get(), kr.get(), nb.get(), bnCtx);
            BN_CTX_free(bnCtx);
            EC_POINT_mul(ref.get(), want.get(), nullptr, refBase.get(), kr.get(), nullptr);
            if (EC_POINT_is_at_infinity(ref.get(), want.get())) {
                EXPECT_TRUE(c.arith.point_at_infinity(r));
                continue;
            }
            ASSERT_FALSE(c.arith.point_at_infinity(r));
            test::OwnedBignum wx(BN_new()), wy(BN_new());
            EC_POINT_get_affine_coordinates(ref.get(), want.get(), wx.get(), wy.get(), nullptr);
            Big x, y;
            c.arith.epoint_get(r, x, y);
            EXPECT_EQ(bigHex(x), bnHex(wx.get()));
            EXPECT_EQ(bigHex(y), bnHex(wy.get()));
        }
    }
}

TEST(BigCurveLayer, JointMultiplicationAddAndInfinity)
{
    LoadedCurve c;
    ASSERT_EQ(c.load, Sm2CurveLoad::Ok);
    BigCurve& m = c.arith;
    const EPoint& g = *c.curve.g;
    // 5G + 7*(3G) = 26G, three ways.
    EPoint threeG = m.epoint_init();
    m.ecurve_mult(m.mirvar(3), g, threeG);
    EPoint joint = m.epoint_init();
    m.ecurve_mult2(m.mirvar(5), g, m.mirvar(7), threeG, joint);
    EPoint other = m.epoint_init();
    m.ecurve_mult2(m.mirvar(7), threeG, m.mirvar(5), g, other);
    EPoint direct = m.epoint_init();
    m.ecurve_mult(m.mirvar(26), g, direct);
    EPoint sum = m.epoint_init();
    m.ecurve_mult(m.mirvar(5), g, sum);
    EPoint part = m.epoint_init();
    m.ecurve_mult(m.mirvar(21), g, part);
    m.ecurve_add(part, sum);
    Big x1, y1, x2, y2, x3, y3, x4, y4;
    m.epoint_get(joint, x1, y1);
    m.epoint_get(other, x2, y2);
    m.epoint_get(direct, x3, y3);
    m.epoint_get(sum, x4, y4);
    EXPECT_EQ(bigHex(x1), bigHex(x3));
    EXPECT_EQ(bigHex(y1), bigHex(y3));
    EXPECT_EQ(bigHex(x2), bigHex(x3));
    EXPECT_EQ(bigHex(x4), bigHex(x3));
    EXPECT_EQ(bigHex(y4), bigHex(y3));

    // (n-1)G + G is infinity; the affine form of infinity is (0, 0).
    Big nm1;
    m.decr(c.curve.n, 1, nm1);
    EPoint q = m.epoint_init();
    m.ecurve_mult(nm1, g, q);
    m.ecurve_add(g, q);
    EXPECT_TRUE(m.point_at_infinity(q));
    Big x, y;
    m.epoint_get(q, x, y);
    EXPECT_TRUE(BigCurve::is_zero(x));
    EXPECT_TRUE(BigCurve::is_zero(y));
    // A point off the curve is refused and left at infinity.
    EPoint bad = m.epoint_init();
    EXPECT_FALSE(m.epoint_set(c.curve.gx, c.curve.gx, bad));
    EXPECT_TRUE(m.point_at_infinity(bad));
}

TEST(BigCurveLayer, IntegerOperations)
{
    BigCurve m;
    Big x, y, q;
    m.cinstr(x, "-");  // not a hex text
    EXPECT_TRUE(BigCurve::is_zero(x));

    // divide leaves a remainder in [0, y) even for a negative dividend.
    m.cinstr(y, "7");
    Big a = m.mirvar(3);
    m.subtract(a, m.mirvar(20), x);  // -17
    m.divide(x, y, q);
    EXPECT_EQ(bigHex(x), "04");
    EXPECT_EQ(BigCurve::mr_compare(q, m.mirvar(-3)), 0);

    // xgcd: the inverse, or 0 where none exists.
    Big inv = m.mirvar(3);
    m.xgcd(inv, y);
    EXPECT_EQ(bigHex(inv), "05");
    Big none = m.mirvar(14);
    m.xgcd(none, y);
    EXPECT_TRUE(BigCurve::is_zero(none));

    Big w;
    m.power(m.mirvar(3), m.mirvar(4), m.mirvar(50), w);
    EXPECT_EQ(bigHex(w), "1F");

    // big_to_bytes: minimal and justified forms.
    std::uint8_t out[40] = {};
    Big v;
    const std::vector<std::uint8_t> in = bytesFromHex("0000ab01");
    m.bytes_to_big(static_cast<int>(in.size()), in.data(), v);
    EXPECT_EQ(m.big_to_bytes(0, v, out, false), 2);
    EXPECT_EQ(test::hexOf(out, 2), "ab01");
    EXPECT_EQ(m.big_to_bytes(4, v, out, true), 4);
    EXPECT_EQ(test::hexOf(out, 4), "0000ab01");
    EXPECT_EQ(m.big_to_bytes(1, v, out, true), 1);
    EXPECT_EQ(test::hexOf(out, 1), "01");
    EXPECT_EQ(m.big_to_bytes(0, m.mirvar(0), out, false), 0);
    Big one;
    m.bytes_to_big(0, in.data(), one);
    EXPECT_TRUE(BigCurve::is_zero(one));
}

TEST(BigCurveLayer, BigrandStaysBelowItsBound)
{
    BigCurve m;
    Big r;
    for (int bound : {1, 2, 3, 1000}) {
        for (int i = 0; i < 50; ++i) {
            m.bigrand(m.mirvar(bound), r);
            EXPECT_LT(BigCurve::mr_compare(r, m.mirvar(bound)), 0);
            EXPECT_GE(BigCurve::mr_compare(r, m.mirvar(0)), 0);
        }
    }
    // Both ends of a small range come out.
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        m.bigrand(m.mirvar(3), r);
        seen[BN_get_word(r.get())] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(Sm2Curve, PointTests)
{
    LoadedCurve c;
    ASSERT_EQ(c.load, Sm2CurveLoad::Ok);
    BigCurve& m = c.arith;
    const Sm2CurveObjects& k = c.curve;
    EXPECT_EQ(Test_PointWithPara(m, k.gx, k.gy, k.p, k.a, k.b), 0);
    EXPECT_EQ(Test_PointWithPara(m, k.gx, k.gx, k.p, k.a, k.b), 3);
    EXPECT_EQ(Test_PointWithPara(m, m.mirvar(0), m.mirvar(0), k.p, k.a, k.b), 3);
    EXPECT_EQ(Test_PointWithPara(m, *k.g, k.p, k.a, k.b), 0);

    EXPECT_EQ(Test_PubKey(m, *k.g, k), 0);
    EPoint inf = m.epoint_init();
    EXPECT_EQ(Test_PubKey(m, inf, k), 2);

    // n*P not at infinity: the same point tested against a wrong order.
    Sm2CurveObjects wrong;
    BN_copy(wrong.p.get(), k.p.get());
    BN_copy(wrong.a.get(), k.a.get());
    BN_copy(wrong.b.get(), k.b.get());
    m.incr(k.n, 1, wrong.n);
    EXPECT_EQ(Test_PubKey(m, *k.g, wrong), 4);
    // A coordinate not below p (a modulus smaller than the coordinates).
    m.cinstr(wrong.p, "3");
    EXPECT_EQ(Test_PubKey(m, *k.g, wrong), 5);
}

// ---- key generation -------------------------------------------------------

class CountingHost : public test::RecordingHost {
public:
    void resultAppended(std::u16string_view text) override { appends.emplace_back(text); }
    std::vector<std::u16string> appends;
};

const char kParamText[] = "p = FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF\r\n"
                          "a = FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC\r\n"
                          "b = 28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93\r\n"
                          "n = FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123\r\n"
                          "x = 32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7\r\n"
                          "y = BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0\r\n";
// Gx * 2^256 mod p and Gy * 2^256 mod p.
const char kMontgomeryG[] = "G.x = 91167a5ee1c13b05d6a1ed99ac24c3c33e7981eddca6c05061328990f418029e\r\n"
                            "G.y = 63cd65d481d735bd8d4cfb066e2a48f8c1f5e5788d3295fac1354e593c2d0ddd\r\n"
                            "G.z = \r\n";

TEST(Sm2KeyPairItem, TraceFieldsAndPublicKey)
{
    CountingHost host;
    Workbench wb(&host);
    wb.setField(Field::Result, u"before\r\n");
    calcSm2KeyPair(wb);

    const std::u16string d = wb.field(Field::InputB);
    ASSERT_EQ(d.size(), 64u);
    EXPECT_EQ(d.find_first_not_of(u"0123456789abcdef"), std::u16string::npos);
    // InputF holds a random number of its own for the next signature or
    // encryption, never d: 64 digits, in [1, n - 1].
    const std::u16string k = wb.field(Field::InputF);
    ASSERT_EQ(k.size(), 64u);
    EXPECT_EQ(k.find_first_not_of(u"0123456789abcdef"), std::u16string::npos);
    EXPECT_NE(k, d);
    {
        test::OwnedEcGroup g = opensslSm2Group();
        test::OwnedBignum kb = bnFromHex(u8(k));
        EXPECT_FALSE(BN_is_zero(kb.get()));
        EXPECT_LT(BN_cmp(kb.get(), EC_GROUP_get0_order(g.get())), 0);
    }
    const std::string expected = std::string("before\r\n") + kParamText + kMontgomeryG + "rand = " + u8(d) + "\r\n";
    EXPECT_EQ(u8(wb.field(Field::Result)), expected);
    // Six texts: parameters, three lines of G, "rand = " and d's digits.
    ASSERT_EQ(host.appends.size(), 6u);
    EXPECT_EQ(host.appends[4], u"rand = ");

    // P = d*G, on the curve, by OpenSSL's reckoning.
    test::OwnedEcGroup g = opensslSm2Group();
    test::OwnedBignum db = bnFromHex(u8(d));
    EXPECT_FALSE(BN_is_zero(db.get()));
    EXPECT_LT(BN_cmp(db.get(), EC_GROUP_get0_order(g.get())), 0);
    test::OwnedEcPoint p(EC_POINT_new(g.get()));
    EC_POINT_mul(g.get(), p.get(), db.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(EC_POINT_is_on_curve(g.get(), p.get(), nullptr), 1);
    test::OwnedBignum x(BN_new()), y(BN_new());
    EC_POINT_get_affine_coordinates(g.get(), p.get(), x.get(), y.get(), nullptr);
    std::uint8_t xb[32], yb[32];
    BN_bn2binpad(x.get(), xb, 32);
    BN_bn2binpad(y.get(), yb, 32);
    EXPECT_EQ(u8(wb.field(Field::InputC)), test::hexOf(xb, 32));
    EXPECT_EQ(u8(wb.field(Field::InputD)), test::hexOf(yb, 32));
}

TEST(Sm2KeyPairItem, TwoRunsGiveDifferentKeys)
{
    Bench a, b;
    calcSm2KeyPair(a.wb);
    calcSm2KeyPair(b.wb);
    EXPECT_NE(a.get(Field::InputB), b.get(Field::InputB));
    EXPECT_NE(a.get(Field::InputC), b.get(Field::InputC));
}

// Keys are always written as 64 digits: leading zero bytes are kept, so
// every generated key is accepted by the signature and encryption items.
TEST(Sm2KeyPairItem, EveryValueHas64Digits)
{
    for (int i = 0; i < 40; ++i) {
        Bench b;
        std::uint8_t px[32], py[32], d[32];
        std::int32_t pxl = 0, pyl = 0, dl = 0;
        ASSERT_EQ(SM2_MakeKeyPair(sm2TraceTo(b.wb), px, pxl, py, pyl, d, dl), 0);
        EXPECT_EQ(pxl, 32);
        EXPECT_EQ(pyl, 32);
        EXPECT_EQ(dl, 32);
        // The trace shows d after "rand = " with all 64 digits.
        const std::string out = u8(b.result());
        EXPECT_EQ(out.substr(out.size() - 64 - 2), test::hexOf(d, 32) + "\r\n");
    }
}

TEST(Sm2KeyPairItem, BaseNotOnCurveStopsWithErrEcurveInit)
{
    Bench b;
    b.set(Field::InputF, u"kept");
    Sm2CurveTexts texts = sm2CurveTexts();
    const std::string badGy = "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A1";
    texts.gy = badGy;
    std::uint8_t px[32], py[32], d[32];
    std::int32_t pxl = 0, pyl = 0, dl = 0;
    EXPECT_EQ(sm2MakeKeyPairOn(sm2TraceTo(b.wb), texts, px, pxl, py, pyl, d, dl), 1);
    EXPECT_EQ(b.result(), u"ERR_ECURVE_INIT\r\n");
    EXPECT_EQ(pxl + pyl + dl, 0);
    EXPECT_EQ(b.get(Field::InputF), u"kept");
}

}  // namespace
}  // namespace korvex
