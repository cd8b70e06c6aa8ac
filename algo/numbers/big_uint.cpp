/*
 * Does exact unsigned arithmetic on a vector of 32-bit limbs, least significant first. The top
 * limb is never zero and zero itself is the empty vector; isZero, bitLength and compare rely on
 * this, so operations that can clear the top limb end in trim. Products, sums and quotients of
 * limbs go through 64-bit intermediates, whose upper half is the carry. The powers of five and ten
 * and toDecimal are built from the small in-place operations.
 */
#include "algo/numbers/big_uint.h"

#include <algorithm>

namespace korvex::numbers {

BigUint::BigUint(std::uint64_t v)
{
    while (v != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(v));
        v >>= 32;
    }
}

void BigUint::trim()
{
    while (!limbs_.empty() && limbs_.back() == 0)
        limbs_.pop_back();
}

// Counts 32 for each limb below the top one, then the used bits of the top: 2^32 is {0, 1} and
// gives 32 + 1 = 33.
std::size_t BigUint::bitLength() const
{
    if (limbs_.empty())
        return 0;
    std::size_t n = 32 * (limbs_.size() - 1);
    for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1)
        ++n;
    return n;
}

bool BigUint::bit(std::size_t i) const
{
    const std::size_t limb = i / 32;
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1U) != 0;
}

std::uint64_t BigUint::bitsFrom(std::size_t from) const
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 64; ++i)
        if (bit(from + i))
            v |= std::uint64_t{1} << i;
    return v;
}

bool BigUint::anyBelow(std::size_t n) const
{
    // Clamping to the limb count lets n lie past the top. For n = 40 limb 0 is tested whole and
    // limb 1 by its low 8 bits.
    const std::size_t whole = std::min(n / 32, limbs_.size());
    for (std::size_t i = 0; i < whole; ++i)
        if (limbs_[i] != 0)
            return true;
    if (whole < limbs_.size() && n % 32 != 0)
        return (limbs_[whole] & ((1U << (n % 32)) - 1U)) != 0;
    return false;
}

void BigUint::mulSmall(std::uint32_t m)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
        // Cannot overflow: (2^32 - 1)^2 plus a 32-bit carry stays below 2^64.
        const std::uint64_t t = std::uint64_t{limb} * m + carry;
        limb = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        limbs_.push_back(static_cast<std::uint32_t>(carry));
    // Needed for m = 0, which leaves every limb zero.
    trim();
}

void BigUint::addSmall(std::uint32_t a)
{
    std::uint64_t carry = a;
    // Stops as soon as the carry is gone, so adding 0 to zero leaves the vector empty.
    for (std::size_t i = 0; carry != 0; ++i) {
        if (i == limbs_.size())
            limbs_.push_back(0);
        const std::uint64_t t = std::uint64_t{limbs_[i]} + carry;
        limbs_[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
}

// Long division from the top limb down; d must not be 0. As rem < d, each quotient fits 32 bits.
// {0, 1} by 10 gives 0 remainder 1, then 2^32 / 10 = 429496729 remainder 6.
std::uint32_t BigUint::divSmall(std::uint32_t d)
{
    std::uint64_t rem = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        const std::uint64_t cur = (rem << 32) | limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(cur / d);
        rem = cur % d;
    }
    trim();
    return static_cast<std::uint32_t>(rem);
}

void BigUint::shiftLeft(std::size_t n)
{
    // Zero must return early, or the insert below would give it zero limbs.
    if (limbs_.empty() || n == 0)
        return;
    const std::size_t whole = n / 32;
    const unsigned part = static_cast<unsigned>(n % 32);
    // With part 0 the shift by 32 - part would be the full width of a limb, which is undefined in
    // C++.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint32_t next = limb >> (32 - part);
            limb = (limb << part) | carry;
            carry = next;
        }
        if (carry != 0)
            limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
}

void BigUint::mulPow5(std::size_t n)
{
    // 5^13 is the largest power of five below 2^32, so this takes the fewest multiplications; the
    // remaining factor is at most 5^12. For n = 30: twice 5^13, then 5^4 = 625.
    for (; n >= 13; n -= 13)
        mulSmall(1220703125U);  // 5^13
    std::uint32_t m = 1;
    for (; n > 0; --n)
        m *= 5;
    mulSmall(m);
}

void BigUint::mulPow10(std::size_t n)
{
    // 10^n = 5^n * 2^n, and the power of two is a plain shift.
    mulPow5(n);
    shiftLeft(n);
}

int BigUint::compare(const BigUint& a, const BigUint& b)
{
    if (a.limbs_.size() != b.limbs_.size())
        return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i])
            return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
}

BigUint BigUint::add(const BigUint& a, const BigUint& b)
{
    BigUint r = a.limbs_.size() >= b.limbs_.size() ? a : b;
    const BigUint& o = a.limbs_.size() >= b.limbs_.size() ? b : a;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
        const std::uint64_t t = std::uint64_t{r.limbs_[i]} + (i < o.limbs_.size() ? o.limbs_[i] : 0U) + carry;
        r.limbs_[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        r.limbs_.push_back(static_cast<std::uint32_t>(carry));
    return r;
}

// The loop covers the limbs of a and drops a final borrow, hence the need for a >= b. {0, 1} - {1}
// gives 0xFFFFFFFF with a borrow, then a zero top limb for trim to remove.
BigUint BigUint::subtract(const BigUint& a, const BigUint& b)
{
    BigUint r = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
        std::int64_t t = std::int64_t{r.limbs_[i]} - borrow - (i < b.limbs_.size() ? std::int64_t{b.limbs_[i]} : 0);
        borrow = t < 0 ? 1 : 0;
        if (t < 0)
            t += std::int64_t{1} << 32;
        r.limbs_[i] = static_cast<std::uint32_t>(t);
    }
    r.trim();
    return r;
}

std::string BigUint::toDecimal() const
{
    if (limbs_.empty())
        return "0";
    BigUint v = *this;
    std::vector<std::uint32_t> chunks;  // base 10^9, least significant first
    // 10^9 is the largest power of ten that fits a limb. The division consumes its number, so it
    // runs on a copy.
    while (!v.isZero())
        chunks.push_back(v.divSmall(1000000000U));
    std::string text = std::to_string(chunks.back());
    for (std::size_t i = chunks.size() - 1; i-- > 0;) {
        std::string part = std::to_string(chunks[i]);
        // Lower chunks need their leading zeros: 5000000007 splits into 7 and 5 and reads "5" then
        // "000000007".
        text.append(9 - part.size(), '0');
        text += part;
    }
    return text;
}

}  // namespace korvex::numbers
