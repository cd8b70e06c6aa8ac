/*
 * Converts between typed decimals, the bit patterns of the binary formats and their text forms.
 * parseDecimal produces a Decimal, roundToFormat turns it into bits, and exactValue with plainText
 * leads back to decimal digits. Functions that read a bit pattern start from decompose and branch
 * on its class. shortestText closes the circle: it prints candidates from the widened value and
 * accepts the first that parseDecimal and roundToFormat bring back to the same bits. The functions
 * share no mutable state, so they can be called in any order.
 */
#include "algo/numbers/ieee.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace korvex::numbers {
namespace {

// The sign sits directly above the exponent and fraction fields: bit 15 for f16, bit 63 for f64.
std::uint64_t signBit(const FloatFormat& f)
{
    return std::uint64_t{1} << (f.expBits + f.fracBits);
}

std::uint64_t infinityBits(const FloatFormat& f, bool negative)
{
    return (negative ? signBit(f) : 0) | (std::uint64_t{f.expAllOnes()} << f.fracBits);
}

std::size_t decimalDigitCount(const BigUint& n)
{
    return n.isZero() ? 1 : n.toDecimal().size();
}

// For a character outside the accepted ranges v is left as it was, so callers use v only after a
// true result.
bool digitValue(char c, int base, int& v)
{
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return false;
    return v < base;
}

// Only `a` is folded to lower case, so `b` has to be given in lower case already.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i])
            return false;
    }
    return true;
}

}  // namespace

std::uint64_t widenToDouble(const FloatFormat& f, std::uint64_t bits)
{
    const FloatParts p = decompose(f, bits);
    const std::uint64_t sign = p.negative ? std::uint64_t{1} << 63 : 0;
    // Shifting by the difference in width aligns the fractions at their top bit, so a NaN's quiet
    // bit lands on the quiet bit of binary64. For f32 the shift is 52 - 23 = 29.
    const int shift = kDouble.fracBits - f.fracBits;
    switch (p.cls) {
    case FloatClass::Zero:
        return sign;
    case FloatClass::Infinity:
        return sign | (std::uint64_t{0x7FF} << 52);
    case FloatClass::QuietNan:
    case FloatClass::SignallingNan:
        return sign | (std::uint64_t{0x7FF} << 52) | (p.fraction << shift);
    case FloatClass::Normal:
        // The exponent changes from one bias to the other: 1.0 in f32 stores 127, and 127 - 127 +
        // 1023 = 1023.
        return sign |
               (static_cast<std::uint64_t>(static_cast<std::int64_t>(p.biasedExponent) - f.bias() + 1023) << 52) |
               (p.fraction << shift);
    case FloatClass::Subnormal:
        break;
    }
    // No shift means the source is binary64 itself, whose subnormals have no normal form to move
    // to.
    if (shift == 0)
        return bits;  // a binary64 subnormal
    // Normal in binary64: shift the leading 1 up to the implicit place.
    std::uint64_t m = p.fraction;
    std::int64_t exponent = 1 - f.bias();
    // The loop ends because a subnormal's fraction is nonzero. For f16 bits 0x0001 it shifts ten
    // times, taking the exponent from -14 to -24; the leading 1 is then masked off and 999 is
    // stored as the exponent.
    while ((m & (std::uint64_t{1} << f.fracBits)) == 0) {
        m <<= 1;
        --exponent;
    }
    return sign | (static_cast<std::uint64_t>(exponent + 1023) << 52) | ((m & f.fracMask()) << shift);
}

FloatParts decompose(const FloatFormat& f, std::uint64_t bits)
{
    FloatParts p;
    p.negative = (bits & signBit(f)) != 0;
    p.biasedExponent = static_cast<std::uint32_t>((bits >> f.fracBits) & f.expAllOnes());
    p.fraction = bits & f.fracMask();
    // The top fraction bit separates quiet from signalling NaNs. f32 bits 0x7FC00001 have it set,
    // so they are quiet with payload 1.
    const std::uint64_t quiet = std::uint64_t{1} << (f.fracBits - 1);
    if (p.biasedExponent == f.expAllOnes()) {
        if (p.fraction == 0) {
            p.cls = FloatClass::Infinity;
        } else {
            p.cls = (p.fraction & quiet) != 0 ? FloatClass::QuietNan : FloatClass::SignallingNan;
            p.payload = p.fraction & ~quiet;
        }
    } else if (p.biasedExponent == 0) {
        p.cls = p.fraction == 0 ? FloatClass::Zero : FloatClass::Subnormal;
    } else {
        p.cls = FloatClass::Normal;
    }
    return p;
}

std::string_view className(FloatClass c)
{
    switch (c) {
    case FloatClass::Normal:
        return "normal";
    case FloatClass::Subnormal:
        return "subnormal";
    case FloatClass::Zero:
        return "zero";
    case FloatClass::Infinity:
        return "infinity";
    case FloatClass::QuietNan:
        return "quiet NaN";
    case FloatClass::SignallingNan:
        return "signalling NaN";
    }
    return "";
}

// Divides the digits by ten once for each decimal place and stops at the first remainder. "1.50e1"
// is held as 150 x 10^-1 and leaves no remainder, so it is whole; "1.5" leaves 5 and is not.
bool Decimal::isInteger() const
{
    if (kind != Kind::Finite)
        return false;
    if (exp10 >= 0 || digits.isZero())
        return true;
    BigUint n = digits;
    for (std::int64_t i = 0; i < -exp10; ++i)
        if (n.divSmall(10) != 0)
            return false;
    return true;
}

// Digits are gathered into one integer while the point is merely counted, so nothing is rounded
// here. "-12.5e3" becomes digits 125 with exp10 = 3 - 1 = 2 and the negative flag set.
std::optional<Decimal> parseDecimal(std::string_view text)
{
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    Decimal d;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        d.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (equalsNoCase(text, "inf") || equalsNoCase(text, "infinity")) {
        d.kind = Decimal::Kind::Infinity;
        return d;
    }
    if (equalsNoCase(text, "nan")) {
        d.kind = Decimal::Kind::Nan;
        return d;
    }
    int v = 0;
    // A bare "0x" does not enter this branch; the decimal loop below reads its 0, stops at the x
    // and rejects it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        if (text.size() > kMaxDigits)
            return std::nullopt;
        for (char c : text) {
            if (!digitValue(c, 16, v))
                return std::nullopt;
            d.digits.mulSmall(16);
            d.digits.addSmall(static_cast<std::uint32_t>(v));
        }
        return d;
    }
    std::size_t digits = 0, fraction = 0;
    bool point = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second point is not taken here, fails digitValue and ends the loop, after which the
        // exponent check refuses it.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!digitValue(c, 10, v))
            break;
        // Leading zeros and fraction digits count towards the limit too, which bounds the size of
        // the big integer.
        if (++digits > kMaxDigits)
            return std::nullopt;
        if (point)
            ++fraction;
        d.digits.mulSmall(10);
        d.digits.addSmall(static_cast<std::uint32_t>(v));
    }
    // At least one digit is needed on either side of the point: ".5" and "5." pass, "." and "e5"
    // do not.
    if (digits == 0)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            if (!digitValue(text[i], 10, v))
                return std::nullopt;
            exponent = exponent * 10 + v;
            // Checking after each digit keeps the accumulator at 10009 or less, so a long run of
            // exponent digits cannot overflow it.
            if (exponent > kMaxExponent)
                return std::nullopt;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    d.exp10 = exponent - static_cast<std::int64_t>(fraction);
    return d;
}

// Brings the value to a single big integer, works out how many of its low bits lie below the
// format's last place, drops them and rounds once. Rounding a single time from the full
// information matters: going through an intermediate precision could turn a near-tie into a false
// tie.
Rounded roundToFormat(const FloatFormat& f, const Decimal& d)
{
    Rounded r;
    const std::uint64_t sign = d.negative ? signBit(f) : 0;
    if (d.kind == Decimal::Kind::Nan) {
        // A NaN needs a nonzero fraction, otherwise the pattern would be infinity; setting the top
        // bit makes it quiet, 0x7E00 for f16.
        r.bits = sign | infinityBits(f, false) | (std::uint64_t{1} << (f.fracBits - 1));
        return r;
    }
    if (d.kind == Decimal::Kind::Infinity) {
        r.bits = infinityBits(f, d.negative);
        return r;
    }
    if (d.digits.isZero()) {
        r.bits = sign;
        return r;
    }
    // The value lies in [10^(m10-1), 10^m10): far outside every format's
    // range it is infinity or zero at once.
    const std::int64_t m10 = d.exp10 + static_cast<std::int64_t>(decimalDigitCount(d.digits));
    // Values here are at least 10^320, while the largest finite binary64 is about 1.8 x 10^308.
    if (m10 > 320) {
        r.bits = infinityBits(f, d.negative);
        r.inexact = r.overflow = true;
        return r;
    }
    if (m10 < -340) {
        r.bits = sign;
        r.inexact = true;
        return r;
    }
    // The value as q x 2^-s, q's lost low part noted as sticky. 1250 bits of
    // scale keep every bit down to half the smallest binary64 subnormal.
    BigUint q = d.digits;
    std::size_t s = 0;
    bool sticky = false;
    if (d.exp10 >= 0) {
        q.mulPow10(static_cast<std::size_t>(d.exp10));
    } else {
        s = 1250;
        q.shiftLeft(s);
        std::size_t k = static_cast<std::size_t>(-d.exp10);
        // Repeated floor divisions give the same quotient as one division by the whole power of
        // ten, and sticky records whether any step left a remainder. 10^9 is the largest power of
        // ten that fits in 32 bits.
        for (; k >= 9; k -= 9)
            sticky |= q.divSmall(1000000000U) != 0;
        std::uint32_t rest = 1;
        for (; k > 0; --k)
            rest *= 10;
        if (rest > 1)
            sticky |= q.divSmall(rest) != 0;
    }
    // The significand counts the implicit leading 1, so p is 24 for f32 and 53 for f64.
    const int p = f.fracBits + 1;
    const std::int64_t emin = 1 - f.bias();
    const std::int64_t length = static_cast<std::int64_t>(q.bitLength());
    const std::int64_t scale = static_cast<std::int64_t>(s);
    // Low bits of q dropped: below the p-bit significand, or below the
    // subnormals' last bit 2^(emin-p+1), whichever is higher.
    std::int64_t drop = length - p;
    // Near the bottom of the range the last place is fixed, 2^-149 for f32, so more bits are
    // dropped and mant keeps fewer than p bits.
    if (emin - p + 1 + scale > drop)
        drop = emin - p + 1 + scale;
    std::uint64_t mant = 0;
    // This happens only with s = 0, where q is an exact whole number of at most p bits, so the
    // left shift loses nothing and inexact stays false.
    if (drop <= 0) {
        mant = q.bitsFrom(0) << (-drop);
    } else {
        const auto low = static_cast<std::size_t>(drop);
        mant = q.bitsFrom(low);
        const bool half = q.bit(low - 1);
        const bool rest = sticky || q.anyBelow(low - 1);
        r.inexact = half || rest;
        // Above half rounds up, and an exact half rounds up only from an odd mant. 16777217 in f32
        // drops one bit, which is a tie on the even mant 2^23, so it stays 16777216.
        if (half && (rest || (mant & 1U) != 0))
            ++mant;
    }
    std::int64_t lowExponent = drop - scale;  // the weight of mant's last bit
    // Rounding up can carry into one bit too many. 65520 in f16 is 2047.5 units of 32 and rounds
    // to 2048, which becomes 1024 with lowExponent 6; the biased exponent is then 6 + 10 + 15 =
    // 31, which means infinity.
    if (mant == (std::uint64_t{1} << p)) {
        mant >>= 1;
        ++lowExponent;
    }
    // The implicit bit decides the encoding. A subnormal that rounds up to 2^(p-1) also comes this
    // way and gets biased exponent 1, the smallest normal number.
    if (mant >= (std::uint64_t{1} << (p - 1))) {
        const std::int64_t biased = lowExponent + p - 1 + f.bias();
        if (biased >= static_cast<std::int64_t>(f.expAllOnes())) {
            r.bits = infinityBits(f, d.negative);
            r.overflow = r.inexact = true;
            return r;
        }
        r.bits = sign | (static_cast<std::uint64_t>(biased) << f.fracBits) | (mant & f.fracMask());
    } else {
        r.bits = sign | mant;  // subnormal or zero
    }
    return r;
}

// Reads the value as m x 2^exponent. A negative power of two becomes a multiplication by 5^k over
// 10^k, so no digit is lost: 0.5 in f16 is 1024 x 2^-11, giving n = 1024 x 5^11 with scale 11.
ExactDecimal exactValue(const FloatFormat& f, std::uint64_t bits)
{
    const FloatParts p = decompose(f, bits);
    ExactDecimal e;
    e.negative = p.negative;
    std::uint64_t m = p.fraction;
    // Zero and subnormals have no implicit 1 and use the exponent of the smallest normals, hence 1
    // and not the stored 0.
    std::int64_t exponent = 1 - f.bias() - f.fracBits;
    if (p.cls == FloatClass::Normal) {
        m |= std::uint64_t{1} << f.fracBits;
        exponent = static_cast<std::int64_t>(p.biasedExponent) - f.bias() - f.fracBits;
    }
    e.n = BigUint(m);
    if (exponent >= 0) {
        e.n.shiftLeft(static_cast<std::size_t>(exponent));
    } else {
        e.n.mulPow5(static_cast<std::size_t>(-exponent));
        e.scale = static_cast<std::size_t>(-exponent);
    }
    return e;
}

ExactDecimal exactValue(const Decimal& d)
{
    ExactDecimal e;
    e.negative = d.negative;
    e.n = d.digits;
    // The scale is unsigned and can only divide, so a positive exponent is multiplied into n: 125
    // x 10^2 becomes 12500 with scale 0.
    if (d.exp10 >= 0)
        e.n.mulPow10(static_cast<std::size_t>(d.exp10));
    else
        e.scale = static_cast<std::size_t>(-d.exp10);
    return e;
}

// Brings both operands to the larger scale and then adds a to the negated b as signed integers.
// For 0.5 - 0.25 the numbers become 50 and 25 at scale 2, and the result is 25 / 10^2.
ExactDecimal difference(const ExactDecimal& a, const ExactDecimal& b)
{
    ExactDecimal x = a, y = b;
    const std::size_t scale = x.scale > y.scale ? x.scale : y.scale;
    x.n.mulPow10(scale - x.scale);
    y.n.mulPow10(scale - y.scale);
    ExactDecimal r;
    r.scale = scale;
    const bool bNegated = !y.negative;  // a - b = a + (-b)
    if (x.negative == bNegated) {
        r.n = BigUint::add(x.n, y.n);
        r.negative = x.negative;
        return r;
    }
    // The smaller magnitude is taken from the larger, so the unsigned subtraction cannot go below
    // zero; the sign follows the larger operand.
    if (BigUint::compare(x.n, y.n) >= 0) {
        r.n = BigUint::subtract(x.n, y.n);
        r.negative = x.negative;
    } else {
        r.n = BigUint::subtract(y.n, x.n);
        r.negative = bNegated;
    }
    // Without this, -1 minus -1 would keep the sign of a and print as "-0".
    if (r.n.isZero())
        r.negative = false;
    return r;
}

std::string plainText(const ExactDecimal& d)
{
    std::string digits = d.n.toDecimal();
    std::size_t scale = d.scale;
    // Zeros are removed only while they belong to the fraction, so 100 with scale 0 keeps both.
    while (scale > 0 && digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    // Trimming stops at a single digit, so a zero may still have a scale, which would otherwise
    // print as "0.00".
    if (digits == "0")
        scale = 0;
    if (scale > 0) {
        // Leading zeros are added until one digit stands before the point: 25 with scale 3 becomes
        // "0025" and then "0.025".
        if (digits.size() <= scale)
            digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.size() - scale, 1, '.');
    }
    return (d.negative ? "-" : "") + digits;
}

std::string shortestText(const FloatFormat& f, std::uint64_t bits)
{
    const FloatParts p = decompose(f, bits);
    const std::string sign = p.negative ? "-" : "";
    if (p.cls == FloatClass::Infinity)
        return sign + "inf";
    if (p.cls == FloatClass::QuietNan || p.cls == FloatClass::SignallingNan)
        return "nan";
    if (p.cls == FloatClass::Zero)
        return sign + "0";
    // Every value of these formats is a binary64 value: its digits as the C
    // library rounds them (correctly, to the precision asked), checked by
    // reading them back exactly.
    double value = 0;
    {
        const std::uint64_t wide = widenToDouble(f, bits);
        std::memcpy(&value, &wide, sizeof value);
    }
    char buf[64];
    // Precision grows from one digit, so the first candidate that reads back has the fewest
    // digits. The argument is precision - 1 because %e counts the digits after the point.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
        const std::optional<Decimal> back = parseDecimal(buf);
        if (!back || roundToFormat(f, *back).bits != bits)
            continue;
        // buf is d.ddde[+-]xx: digits and a decimal exponent.
        std::string text(buf);
        const std::size_t e = text.find('e');
        // The minus sign is skipped here because `sign` is put in front again on return.
        std::string mantissa = text.substr(p.negative ? 1 : 0, e - (p.negative ? 1 : 0));
        const int exponent = std::atoi(text.c_str() + e + 1);
        std::string digits;
        for (char c : mantissa)
            if (c != '.')
                digits += c;
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        std::string out;
        // Decimal exponents from -6 to 20 are written without an exponent. In f64, 0.05 gives
        // digits "5" and exponent -2, so one zero follows "0."; 1500 gives "15" and exponent 3, so
        // two zeros are appended.
        if (exponent >= -6 && exponent < 21) {
            if (exponent < 0) {
                out = "0.";
                out.append(static_cast<std::size_t>(-exponent - 1), '0');
                out += digits;
            } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
                out = digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
            } else {
                out = digits;
                out.insert(static_cast<std::size_t>(exponent) + 1, 1, '.');
            }
        } else {
            // Appended piece by piece: GCC 12 at -O3 reports a false
            // -Wrestrict inside "literal" + std::string.
            out = digits.substr(0, 1);
            if (digits.size() > 1) {
                out += '.';
                out.append(digits, 1, std::string::npos);
            }
            out += 'e';
            out += std::to_string(exponent);
        }
        return sign + out;
    }
    return sign + plainText(exactValue(f, bits));  // not reached: 17 digits always read back
}

std::string hexFloatText(const FloatFormat& f, std::uint64_t bits)
{
    const FloatParts p = decompose(f, bits);
    const std::string sign = p.negative ? "-" : "";
    if (p.cls == FloatClass::Infinity)
        return sign + "inf";
    if (p.cls == FloatClass::QuietNan || p.cls == FloatClass::SignallingNan)
        return "nan";
    if (p.cls == FloatClass::Zero)
        return sign + "0x0p+0";
    // The fraction is padded on the right to whole hex digits: f32 has 23 bits, so pad is 1 and 6
    // digits are printed. The outer remainder turns 4 into 0 for f64, whose 52 bits already fill
    // 13 digits.
    const int pad = (4 - f.fracBits % 4) % 4;
    const int hexDigits = (f.fracBits + pad) / 4;
    char frac[32];
    const std::uint64_t shifted = p.fraction << pad;
    std::snprintf(frac, sizeof frac, "%0*" PRIx64, hexDigits, shifted);
    // Subnormals are not normalised; they keep a leading 0 and the smallest exponent. f16 bits
    // 0x0001 become "0x0.004p-14".
    const std::int64_t exponent =
        p.cls == FloatClass::Normal ? static_cast<std::int64_t>(p.biasedExponent) - f.bias() : 1 - f.bias();
    char exp[32];
    std::snprintf(exp, sizeof exp, "p%+lld", static_cast<long long>(exponent));
    return sign + (p.cls == FloatClass::Normal ? "0x1." : "0x0.") + frac + exp;
}

// Within one sign the bit patterns are ordered by magnitude, across exponent boundaries too, so a
// neighbour is one step of the integer away. Below a negative value lies a larger magnitude, hence
// bits + 1; -infinity has nothing below it.
std::optional<std::uint64_t> nextBelow(const FloatFormat& f, std::uint64_t bits)
{
    const FloatParts p = decompose(f, bits);
    if (p.cls == FloatClass::QuietNan || p.cls == FloatClass::SignallingNan)
        return std::nullopt;
    if (p.negative)
        return p.cls == FloatClass::Infinity ? std::nullopt : std::optional<std::uint64_t>(bits + 1);
    // Subtracting 1 from +0 would wrap round. The step goes to the smallest negative subnormal and
    // passes over -0, which is the same point.
    if (p.cls == FloatClass::Zero)
        return signBit(f) | 1U;
    return bits - 1;
}

// Mirrors nextBelow: positive patterns count up and negative ones count down towards zero, so
// -infinity leads to the most negative finite value.
std::optional<std::uint64_t> nextAbove(const FloatFormat& f, std::uint64_t bits)
{
    const FloatParts p = decompose(f, bits);
    if (p.cls == FloatClass::QuietNan || p.cls == FloatClass::SignallingNan)
        return std::nullopt;
    if (!p.negative)
        return p.cls == FloatClass::Infinity ? std::nullopt : std::optional<std::uint64_t>(bits + 1);
    // Only -0 arrives here, as +0 was handled above. Its pattern minus 1 would be a NaN, so the
    // smallest positive subnormal is returned directly.
    if (p.cls == FloatClass::Zero)
        return std::uint64_t{1};
    return bits - 1;
}

}  // namespace korvex::numbers
