// Helpers shared by the source files of the big-integer engine: digit
// access, the reservation check every growing operation makes, trimming, and
// the scoped temporaries. Not part of the engine's interface.
#pragma once

#include <algorithm>
#include <cstdint>

#include "algo/rsa/bignum.h"

namespace korvex::bignum_internal {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

inline u32 digitAt(const BigNum& a, int i)
{
    return (i >= 0 && i < a.usedDigits) ? a.digits[i] : 0u;
}

// Raises the reservation to `need` digits, or refuses when the record
// cannot hold them.
inline BnStatus reserve(BigNum& a, int need)
{
    if (need > kBnMaxDigits)
        return BnStatus::NoRoom;
    if (need > a.reservedDigits)
        a.reservedDigits = need;
    return BnStatus::Ok;
}

inline void trim(BigNum& a)
{
    while (a.usedDigits > 0 && a.digits[a.usedDigits - 1] == 0)
        --a.usedDigits;
    if (a.usedDigits == 0)
        a.negative = 0;
}

// Declares digits [0, used) written; zeroes what the old value left above.
inline void finish(BigNum& a, int oldUsed, int used, bool negative)
{
    for (int i = used; i < oldUsed; ++i)
        a.digits[i] = 0;
    a.usedDigits = used;
    a.negative = negative ? 1 : 0;
    trim(a);
}

inline int bitLength(u32 v)
{
    int n = 0;
    while (v != 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// out = (|a| >> from digits) mod beta^count; count < 0 takes every digit.
inline void sliceDigits(const BigNum& a, int from, int count, BigNum& out)
{
    const int avail = std::max(0, a.usedDigits - from);
    const int n = count < 0 ? avail : std::min(count, avail);
    const int oldUsed = out.usedDigits;
    for (int i = 0; i < n; ++i)
        out.digits[i] = a.digits[from + i];
    out.reservedDigits = std::max(out.reservedDigits, n);
    finish(out, oldUsed, n, false);
}

// A set of local records, wiped when they go out of scope.
template <int N>
struct Temps {
    BigNum n[N];
    Temps()
    {
        for (BigNum& b : n)
            bnInit(b);
    }
    ~Temps()
    {
        for (BigNum& b : n)
            bnZero(b);
    }
    Temps(const Temps&) = delete;
    Temps& operator=(const Temps&) = delete;
};

}  // namespace korvex::bignum_internal

// Returns a non-zero code of an engine operation to the caller.
#define BN_TRY(expr)                                                                                                   \
    do {                                                                                                               \
        const BnStatus rc_ = (expr);                                                                                   \
        if (rc_ != BnStatus::Ok)                                                                                       \
            return rc_;                                                                                                \
    } while (0)

// The inner loops of the comba routines. They run on plain arrays so that
// the compiler can turn the 32 x 32 -> 64 bit products into vector
// multiplies; on x86-64 a second, AVX2 build of each is chosen at load time
// where the processor has it. Not under ThreadSanitizer: the loader runs the
// choosing function before the sanitizer's run time is set up, and its
// instrumented code crashes there.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) &&                           \
    !defined(__SANITIZE_THREAD__)
#define KORVEX_BN_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KORVEX_BN_KERNEL
#endif
