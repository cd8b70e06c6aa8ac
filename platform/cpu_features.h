// What the processor offers beyond its base instruction set, read once
// (CPUID on x86-64), for the algorithms that pick a faster path at run time.
// Every path gives the same bytes; the portable one is always there.
#pragma once

namespace korvex::platform {

struct CpuFeatures {
    bool ssse3 = false;
    bool sse41 = false;
    bool avx2 = false;
    bool aesni = false;    // AESENC/AESDEC...
    bool pclmul = false;   // PCLMULQDQ, carry-less multiply
    bool vaes = false;     // AES on 256-bit vectors (with AVX2)
    bool vpclmul = false;  // PCLMULQDQ on 256-bit vectors
    bool shani = false;    // SHA-1 and SHA-256 rounds
    bool gfni = false;     // GF(2^8) affine transforms
};

// The features this process uses: what the processor has, less what a
// ScopedCpuFeatures in force has taken away.
const CpuFeatures& cpuFeatures();

// What the processor itself reports, whatever is in force.
const CpuFeatures& detectedCpuFeatures();

// For tests and benchmarks, which run every path on one machine: while an
// object lives, cpuFeatures() answers `features` (each one only if the
// processor has it too). Not for use while other threads run algorithms.
class ScopedCpuFeatures {
public:
    explicit ScopedCpuFeatures(const CpuFeatures& features);
    ~ScopedCpuFeatures();
    ScopedCpuFeatures(const ScopedCpuFeatures&) = delete;
    ScopedCpuFeatures& operator=(const ScopedCpuFeatures&) = delete;

private:
    CpuFeatures saved_;
};

// No feature at all: the portable paths.
inline constexpr CpuFeatures kPortableOnly{};

}  // namespace korvex::platform
