// Constant time, checked by valgrind's memcheck: a program marks the key and
// the data of a primitive as undefined memory, runs it, and marks its output
// defined again before it looks at it. Memcheck then reports every branch
// taken on, and every address computed from, a value that depends on them,
// which is exactly what a timing channel needs. The programs run under
// `valgrind --error-exitcode=1` (tests/CMakeLists.txt); outside valgrind the
// marks do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <valgrind/memcheck.h>

namespace korvex::ct {

// From here on, memcheck treats the bytes as secret.
inline void secret(const void* p, std::size_t n)
{
    (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n);
}

// A result that may be looked at (a ciphertext, a tag, a verdict).
inline void publicValue(const void* p, std::size_t n)
{
    (void)VALGRIND_MAKE_MEM_DEFINED(p, n);
}

// Bytes that differ from run to run but are not secret (inputs of a check).
inline std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = 0x9e3779b9u ^ seed;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return v;
}

// The program's verdict on what it computed (outputs made public first):
// a wrong answer is a failure too, whatever valgrind says.
inline void expect(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "consttime: wrong result: %s\n", what);
        std::exit(1);
    }
}

inline bool runningOnValgrind()
{
    return RUNNING_ON_VALGRIND != 0;
}

}  // namespace korvex::ct
