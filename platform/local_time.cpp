#include "platform/local_time.h"

namespace korvex::platform {

std::optional<std::tm> localTime(std::time_t t)
{
    std::tm local{};
#if defined(_WIN32)
    // The C11 Annex K argument order of the Microsoft C library.
    if (localtime_s(&local, &t) != 0)
        return std::nullopt;
#else
    if (localtime_r(&t, &local) == nullptr)
        return std::nullopt;
#endif
    return local;
}

}  // namespace korvex::platform
