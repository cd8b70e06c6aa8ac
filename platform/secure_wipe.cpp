// Each system's own zeroing call that the optimiser may not drop: Windows
// SecureZeroMemory, C11 Annex K memset_s (macOS), explicit_bzero (glibc 2.25,
// the BSDs). Elsewhere a write through a volatile pointer does the same.
#if defined(__APPLE__)
#define __STDC_WANT_LIB_EXT1__ 1
#endif

#include "platform/secure_wipe.h"

#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace korvex::platform {

void secureWipe(void* data, std::size_t n)
{
    if (n == 0)
        return;
#if defined(_WIN32)
    SecureZeroMemory(data, n);
#elif defined(__APPLE__)
    memset_s(data, n, 0, n);
#elif defined(__GLIBC__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    explicit_bzero(data, n);
#else
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (n--)
        *p++ = 0;
#endif
}

}  // namespace korvex::platform
