#include "platform/terminal.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace korvex::platform {

bool isTerminal(StandardStream stream)
{
    const int fd = stream == StandardStream::Output ? 1 : 2;
#if defined(_WIN32)
    return _isatty(fd) != 0;
#else
    return isatty(fd) != 0;
#endif
}

}  // namespace korvex::platform
