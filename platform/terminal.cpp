/*
 * Tells whether a standard stream is a terminal and, on Windows, joins unset output streams to the
 * parent process's console.
 */
#include "platform/terminal.h"

#if defined(_WIN32)
#include <cstdio>
#include <io.h>
#include <windows.h>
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

void useParentConsole()
{
#if defined(_WIN32)
    const auto unset = [](DWORD which) {
        const HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    // Both are read before AttachConsole, which may itself change the standard handles; each later
    // decides whether its stream is reopened.
    const bool out = unset(STD_OUTPUT_HANDLE);
    const bool err = unset(STD_ERROR_HANDLE);
    if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (out)
        std::freopen("CONOUT$", "w", stdout);
    if (err)
        std::freopen("CONOUT$", "w", stderr);
#endif
}

}  // namespace korvex::platform
