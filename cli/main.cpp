#include <cstdio>
#include <exception>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/cli_main.h"
#include "platform/terminal.h"

int main(int argc, char** argv)
{
    // cliMain answers every failure itself; this is the last guard, so that
    // no exception ever ends the process with an abort and a core file.
    try {
        std::ios::sync_with_stdio(true);
#if defined(_WIN32)
        // Files and pipes byte for byte: no CR LF translation.
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        korvex::CliIo io;
        io.in = &std::cin;
        io.outIsTerminal = korvex::platform::isTerminal(korvex::platform::StandardStream::Output);
        io.errIsTerminal = korvex::platform::isTerminal(korvex::platform::StandardStream::Error);
        return korvex::cliMain(argc, argv, std::cout, std::cerr, io);
    } catch (...) {
        std::fputs("korvex-cli: internal error\n", stderr);
        return 3;
    }
}
