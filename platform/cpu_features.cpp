#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#endif

namespace korvex::platform {
namespace {

CpuFeatures detect()
{
    CpuFeatures f;
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0)
        return f;
    const unsigned maxLeaf = a;
    __cpuid(1, a, b, c, d);
    f.ssse3 = (c >> 9) & 1;
    f.sse41 = (c >> 19) & 1;
    f.aesni = (c >> 25) & 1;
    f.pclmul = (c >> 1) & 1;
    const bool osxsave = (c >> 27) & 1;
    const bool avx = (c >> 28) & 1;
    bool ymmSaved = false;
    if (osxsave && avx) {
        unsigned lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        ymmSaved = (lo & 0x6) == 0x6;  // the OS saves XMM and YMM state
    }
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.avx2 = ymmSaved && ((b >> 5) & 1);
        f.shani = (b >> 29) & 1;
        f.vaes = f.avx2 && ((c >> 9) & 1);
        f.vpclmul = f.avx2 && ((c >> 10) & 1);
        f.gfni = (c >> 8) & 1;
    }
#endif
    return f;
}

CpuFeatures& inForce()
{
    static CpuFeatures features = detectedCpuFeatures();
    return features;
}

CpuFeatures both(const CpuFeatures& a, const CpuFeatures& b)
{
    CpuFeatures f;
    f.ssse3 = a.ssse3 && b.ssse3;
    f.sse41 = a.sse41 && b.sse41;
    f.avx2 = a.avx2 && b.avx2;
    f.aesni = a.aesni && b.aesni;
    f.pclmul = a.pclmul && b.pclmul;
    f.vaes = a.vaes && b.vaes;
    f.vpclmul = a.vpclmul && b.vpclmul;
    f.shani = a.shani && b.shani;
    f.gfni = a.gfni && b.gfni;
    return f;
}

}  // namespace

const CpuFeatures& detectedCpuFeatures()
{
    static const CpuFeatures features = detect();
    return features;
}

const CpuFeatures& cpuFeatures()
{
    return inForce();
}

ScopedCpuFeatures::ScopedCpuFeatures(const CpuFeatures& features) : saved_(inForce())
{
    inForce() = both(features, detectedCpuFeatures());
}

ScopedCpuFeatures::~ScopedCpuFeatures()
{
    inForce() = saved_;
}

}  // namespace korvex::platform
