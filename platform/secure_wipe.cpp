#include "platform/secure_wipe.h"

#include <string.h>

namespace korvex::platform {

void secureWipe(void* data, std::size_t n)
{
    if (n != 0)
        explicit_bzero(data, n);
}

}  // namespace korvex::platform
