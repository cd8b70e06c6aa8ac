#include <cstdio>
#include <exception>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#include <string>
#include <vector>

#include "platform/codepage.h"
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
        _setmode(_fileno(stderr), _O_BINARY);
        // A console shows the UTF-8 output as text; its own code page comes
        // back when the run ends.
        const UINT consoleCodePage = GetConsoleOutputCP();
        if (consoleCodePage != 0)
            SetConsoleOutputCP(CP_UTF8);
        // The arguments as UTF-8, as on Linux: argv holds them in the ANSI
        // code page, which cannot carry every file name or field text.
        int wideCount = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
        std::vector<std::string> utf8;
        std::vector<const char*> utf8Argv;
        if (wide) {
            for (int i = 0; i < wideCount; ++i) {
                const std::wstring w(wide[i]);
                utf8.push_back(korvex::platform::utf16ToUtf8(std::u16string(w.begin(), w.end())));
            }
            LocalFree(wide);
            for (const std::string& a : utf8)
                utf8Argv.push_back(a.c_str());
            utf8Argv.push_back(nullptr);
            argc = wideCount;
        }
        const char* const* args = wide ? utf8Argv.data() : argv;
#else
        const char* const* args = argv;
#endif
        korvex::CliIo io;
        io.in = &std::cin;
        io.outIsTerminal = korvex::platform::isTerminal(korvex::platform::StandardStream::Output);
        io.errIsTerminal = korvex::platform::isTerminal(korvex::platform::StandardStream::Error);
        const int status = korvex::cliMain(argc, args, std::cout, std::cerr, io);
#if defined(_WIN32)
        std::cout.flush();
        std::cerr.flush();
        if (consoleCodePage != 0)
            SetConsoleOutputCP(consoleCodePage);
#endif
        return status;
    } catch (...) {
        std::fputs("korvex-cli: internal error\n", stderr);
        return 3;
    }
}
