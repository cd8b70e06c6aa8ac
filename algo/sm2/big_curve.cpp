#include "algo/sm2/big_curve.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <openssl/err.h>

#include "platform/secret.h"
#include "text/hex_digits.h"

namespace korvex {

namespace {

template <typename T>
T* checked(T* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Every BN and EC_POINT call that can fail goes through ok(): a failure
// (memory, or an internal error) stops the run. Nothing is computed on from
// a value the call left half made -- a point left at infinity would give a
// shared secret and key stream anyone can derive.
void ok(int result)
{
    if (result != 1) {
        ERR_clear_error();
        throw BigCurveError("big number operation failed");
    }
}

void ok(const void* result)
{
    if (result == nullptr) {
        ERR_clear_error();
        throw BigCurveError("big number operation failed");
    }
}

}  // namespace

Big::Big() : v_(checked(BN_secure_new())) {}

BigCurve::BigCurve() : ctx_(checked(BN_CTX_secure_new())) {}

BigCurve::~BigCurve()
{
    // OpenSSL queues an error for every refused point or missing inverse;
    // none of them is reported through the queue, so leave it clean.
    ERR_clear_error();
}

// --- integers ---------------------------------------------------------------

Big BigCurve::mirvar(int v)
{
    Big x;
    if (v >= 0) {
        ok(BN_set_word(x.get(), static_cast<BN_ULONG>(v)));
    } else {
        ok(BN_set_word(x.get(), static_cast<BN_ULONG>(-static_cast<long long>(v))));
        BN_set_negative(x.get(), 1);
    }
    return x;
}

void BigCurve::cinstr(Big& x, std::string_view hexText)
{
    std::string digits;
    digits.reserve(hexText.size());
    for (char c : hexText) {
        if (hexDigitValue(static_cast<unsigned char>(c)) < 0) {
            BN_zero(x.get());
            return;
        }
        digits.push_back(c);
    }
    BN_zero(x.get());
    if (digits.empty())
        return;
    BIGNUM* out = x.get();
    // Only fails for want of memory: every character is a digit.
    ok(BN_hex2bn(&out, digits.c_str()) == static_cast<int>(digits.size()));
}

void BigCurve::bytes_to_big(int len, const std::uint8_t* bytes, Big& x)
{
    if (len <= 0) {
        BN_zero(x.get());
        return;
    }
    ok(BN_bin2bn(bytes, len, x.get()));
}

int BigCurve::big_to_bytes(int max, const Big& x, std::uint8_t* out, bool justify)
{
    const int need = BN_num_bytes(x.get());
    if (max <= 0) {
        ok(BN_bn2bin(x.get(), out) == need);
        return need;
    }
    if (need <= max) {
        if (justify) {
            ok(BN_bn2binpad(x.get(), out, max) == max);
            return max;
        }
        ok(BN_bn2bin(x.get(), out) == need);
        return need;
    }
    // Too long for the room given: keep the low `max` bytes.
    // The value may be secret, and ok() throws.
    platform::SecretBytes all(static_cast<std::size_t>(need));
    ok(BN_bn2bin(x.get(), all.data()) == need);
    for (int i = 0; i < max; ++i)
        out[i] = all[static_cast<std::size_t>(need - max) + static_cast<std::size_t>(i)];
    return max;
}

int BigCurve::mr_compare(const Big& x, const Big& y)
{
    const int c = BN_cmp(x.get(), y.get());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void BigCurve::add(const Big& x, const Big& y, Big& z)
{
    ok(BN_add(z.get(), x.get(), y.get()));
}

void BigCurve::subtract(const Big& x, const Big& y, Big& z)
{
    ok(BN_sub(z.get(), x.get(), y.get()));
}

void BigCurve::incr(const Big& x, int v, Big& z)
{
    if (z.get() != x.get())
        ok(BN_copy(z.get(), x.get()));
    if (v >= 0)
        ok(BN_add_word(z.get(), static_cast<BN_ULONG>(v)));
    else
        ok(BN_sub_word(z.get(), static_cast<BN_ULONG>(-static_cast<long long>(v))));
}

void BigCurve::decr(const Big& x, int v, Big& z)
{
    if (z.get() != x.get())
        ok(BN_copy(z.get(), x.get()));
    if (v >= 0)
        ok(BN_sub_word(z.get(), static_cast<BN_ULONG>(v)));
    else
        ok(BN_add_word(z.get(), static_cast<BN_ULONG>(-static_cast<long long>(v))));
}

void BigCurve::multiply(const Big& x, const Big& y, Big& z)
{
    ok(BN_mul(z.get(), x.get(), y.get(), ctx_.get()));
}

void BigCurve::divide(Big& x, const Big& y, Big& z)
{
    if (BN_is_zero(y.get())) {
        BN_zero(z.get());
        return;
    }
    Big q;
    Big r;
    ok(BN_div(q.get(), r.get(), x.get(), y.get(), ctx_.get()));
    // BN_div's remainder takes the dividend's sign; bring it into [0, |y|).
    if (BN_is_negative(r.get())) {
        if (BN_is_negative(y.get())) {
            ok(BN_sub(r.get(), r.get(), y.get()));
            ok(BN_add_word(q.get(), 1));
        } else {
            ok(BN_add(r.get(), r.get(), y.get()));
            ok(BN_sub_word(q.get(), 1));
        }
    }
    ok(BN_copy(x.get(), r.get()));
    ok(BN_copy(z.get(), q.get()));
}

void BigCurve::power(const Big& x, const Big& e, const Big& m, Big& w)
{
    if (BN_is_zero(m.get()) || BN_is_negative(m.get())) {
        BN_zero(w.get());
        return;
    }
    ok(BN_mod_exp(w.get(), x.get(), e.get(), m.get(), ctx_.get()));
}

void BigCurve::xgcd(Big& x, const Big& n)
{
    Big in;
    ok(BN_nnmod(in.get(), x.get(), n.get(), ctx_.get()));
    // The value inverted is usually secret (1 + dA in a signature).
    BN_set_flags(in.get(), BN_FLG_CONSTTIME);
    if (BN_is_zero(in.get()) || BN_mod_inverse(x.get(), in.get(), n.get(), ctx_.get()) == nullptr) {
        BN_zero(x.get());
        ERR_clear_error();
    }
}

void BigCurve::bigrand(const Big& w, Big& x)
{
    if (BN_is_negative(w.get()) || BN_is_zero(w.get()) || BN_is_one(w.get())) {
        BN_zero(x.get());
        return;
    }
    // BN_priv_rand_range: uniform below w, from the operating-system-seeded
    // DRBG that OpenSSL keeps for private values.
    ok(BN_priv_rand_range(x.get(), w.get()));
}

bool BigCurve::is_zero(const Big& x)
{
    return BN_is_zero(x.get());
}

// --- curve ------------------------------------------------------------------

bool BigCurve::ecurve_init(const Big& a, const Big& b, const Big& p)
{
    orderInstalled_ = false;
    group_.reset(EC_GROUP_new_curve_GFp(p.get(), a.get(), b.get(), ctx_.get()));
    ok(BN_copy(p_.get(), p.get()));
    if (!group_) {
        ERR_clear_error();
        return false;
    }
    return true;
}

bool BigCurve::ecurve_set_order(const EPoint& g, const Big& n, const Big& h)
{
    if (!group_ || BN_is_zero(n.get()) || BN_is_negative(n.get()))
        return false;
    // Before an order is installed every multiplication takes OpenSSL's
    // variable-time wNAF path, which is exact for any scalar; the ladder that
    // replaces it afterwards pads the scalar with multiples of n*h and so is
    // only right once n*G is known to be the point at infinity.
    if (!orderCheckRemembered(g, n)) {
        EPoint ng = epoint_init();
        if (orderInstalled_)
            ecurve_mult2(n, g, mirvar(0), g, ng);
        else
            ok(EC_POINT_mul(group_.get(), ng.get(), nullptr, g.get(), n.get(), ctx_.get()));
        if (!EC_POINT_is_at_infinity(group_.get(), ng.get()))
            return false;
        rememberOrderCheck(g, n);
    }
    if (EC_GROUP_set_generator(group_.get(), g.get(), n.get(), h.get()) == 1)
        orderInstalled_ = true;
    else
        ERR_clear_error();
    return true;
}

// n*G = O is a fact about six public constants, and every signature,
// verification, encryption and decryption checks it again for the same curve.
// The curves whose check has passed are remembered for the life of the
// process (a handful at most: the recommended curve, and in tests the example
// curve of GB/T 32918), so the full multiplication is done once per curve.
std::string BigCurve::orderCheckKey(const EPoint& g, const Big& n)
{
    Big a, b, x, y;
    ok(EC_GROUP_get_curve(group_.get(), nullptr, a.get(), b.get(), ctx_.get()));
    epoint_get(g, x, y);
    std::string key;
    for (const Big* v : std::initializer_list<const Big*>{&p_, &a, &b, &x, &y, &n}) {
        char* hex = BN_bn2hex(v->get());
        ok(hex);
        key += hex;
        key += ':';
        OPENSSL_free(hex);
    }
    return key;
}

namespace {
std::mutex orderChecksMutex;
std::vector<std::string>& orderChecks()
{
    static std::vector<std::string> passed;
    return passed;
}
constexpr std::size_t kRememberedCurves = 8;
}  // namespace

bool BigCurve::orderCheckRemembered(const EPoint& g, const Big& n)
{
    const std::string key = orderCheckKey(g, n);
    std::lock_guard<std::mutex> lock(orderChecksMutex);
    const auto& passed = orderChecks();
    return std::find(passed.begin(), passed.end(), key) != passed.end();
}

void BigCurve::rememberOrderCheck(const EPoint& g, const Big& n)
{
    std::string key = orderCheckKey(g, n);
    std::lock_guard<std::mutex> lock(orderChecksMutex);
    auto& passed = orderChecks();
    if (std::find(passed.begin(), passed.end(), key) != passed.end())
        return;
    if (passed.size() >= kRememberedCurves)
        passed.erase(passed.begin());
    passed.push_back(std::move(key));
}

EPoint BigCurve::epoint_init()
{
    if (!group_)
        throw BigCurveError("no curve made current");
    EPoint p(checked(EC_POINT_new(group_.get())));
    ok(EC_POINT_set_to_infinity(group_.get(), p.get()));
    return p;
}

bool BigCurve::epoint_set(const Big& x, const Big& y, EPoint& p)
{
    Big xr;
    Big yr;
    ok(BN_nnmod(xr.get(), x.get(), p_.get(), ctx_.get()));
    ok(BN_nnmod(yr.get(), y.get(), p_.get(), ctx_.get()));
    // OpenSSL refuses a point that is not on the curve.
    if (EC_POINT_set_affine_coordinates(group_.get(), p.get(), xr.get(), yr.get(), ctx_.get()) != 1) {
        ERR_clear_error();
        ok(EC_POINT_set_to_infinity(group_.get(), p.get()));
        return false;
    }
    return true;
}

void BigCurve::epoint_get(const EPoint& p, Big& x, Big& y)
{
    if (EC_POINT_is_at_infinity(group_.get(), p.get())) {
        BN_zero(x.get());
        BN_zero(y.get());
        return;
    }
    ok(EC_POINT_get_affine_coordinates(group_.get(), p.get(), x.get(), y.get(), ctx_.get()));
}

bool BigCurve::point_at_infinity(const EPoint& p)
{
    return EC_POINT_is_at_infinity(group_.get(), p.get()) == 1;
}

void BigCurve::ecurve_mult(const Big& k, const EPoint& p, EPoint& r)
{
    if (BN_is_zero(k.get()) || EC_POINT_is_at_infinity(group_.get(), p.get())) {
        ok(EC_POINT_set_to_infinity(group_.get(), r.get()));
        return;
    }
    if (r.get() == p.get()) {
        EPoint copy = epoint_init();
        ok(EC_POINT_copy(copy.get(), p.get()));
        ecurve_mult(k, copy, r);
        return;
    }
    if (orderInstalled_) {
        // Constant-time ladder; its fixed-base form is quicker for G.
        const EC_POINT* g = EC_GROUP_get0_generator(group_.get());
        if (g != nullptr && isPoint(p.get(), g))
            ok(EC_POINT_mul(group_.get(), r.get(), k.get(), nullptr, nullptr, ctx_.get()));
        else
            ok(EC_POINT_mul(group_.get(), r.get(), nullptr, p.get(), k.get(), ctx_.get()));
    } else {
        ok(EC_POINT_mul(group_.get(), r.get(), nullptr, p.get(), k.get(), ctx_.get()));
    }
}

void BigCurve::ecurve_mult2(const Big& e, const EPoint& p, const Big& ea, const EPoint& pa, EPoint& r)
{
    // Computed into fresh points, so R may be P or PA.
    EPoint sum = epoint_init();
    const EC_POINT* g = orderInstalled_ ? EC_GROUP_get0_generator(group_.get()) : nullptr;
    if (g != nullptr && isPoint(p.get(), g)) {
        // e*G + ea*PA in one interleaved wNAF pass.
        ok(EC_POINT_mul(group_.get(), sum.get(), e.get(), pa.get(), ea.get(), ctx_.get()));
    } else {
        // With an order installed, a zero generator scalar keeps OpenSSL on
        // its wNAF path for the single point (a lone point scalar would take
        // the ladder); without one there is no generator and no ladder.
        Big zero = mirvar(0);
        const BIGNUM* gScalar = orderInstalled_ ? zero.get() : nullptr;
        EPoint first = epoint_init();
        ok(EC_POINT_mul(group_.get(), first.get(), gScalar, p.get(), e.get(), ctx_.get()));
        ok(EC_POINT_mul(group_.get(), sum.get(), gScalar, pa.get(), ea.get(), ctx_.get()));
        ok(EC_POINT_add(group_.get(), sum.get(), sum.get(), first.get(), ctx_.get()));
    }
    ok(EC_POINT_copy(r.get(), sum.get()));
}

void BigCurve::ecurve_add(const EPoint& p, EPoint& q)
{
    ok(EC_POINT_add(group_.get(), q.get(), q.get(), p.get(), ctx_.get()));
}

bool BigCurve::isPoint(const EC_POINT* p, const EC_POINT* q)
{
    const int c = EC_POINT_cmp(group_.get(), p, q, ctx_.get());
    if (c < 0) {
        ERR_clear_error();
        throw BigCurveError("big number operation failed");
    }
    return c == 0;
}

}  // namespace korvex
