/*
 * Entry point of the windowed program: a version or help request among the arguments is answered
 * on stdout and ends the process, and otherwise the whole command line goes to the application
 * object.
 */
#include <cstdio>
#include <cstring>

#include "app/korvex_app.h"
#include "korvex_version.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kHelp = "Usage: korvex [--version | --help] [Qt options such as -geometry WxH+X+Y]\n"
                              "\n"
                              "Opens the Korvex window: choose a category under Menu and an item under Item,\n"
                              "then press \"StartCalc\" (or Ctrl+Enter, F5). Ctrl+F finds an item by a part\n"
                              "of its name, its alias or a keyword (\"modbus\", \"elf\", \"sha256\").\n"
                              "The same items run headless with korvex-cli (korvex-cli --help).\n";

}  // namespace

int main(int argc, char** argv)
{
    // Answered before any window or display connection exists, so that they
    // work over ssh and in scripts, as korvex-cli's do.
    for (int i = 1; i < argc; ++i) {
        const bool version = std::strcmp(argv[i], "--version") == 0;
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        // Other arguments are passed over, not rejected, so "-geometry 800x600 --help" still
        // prints the help at i = 3. The first match wins: "--help --version" prints only the help.
        if (!version && !help)
            continue;
        // Kept ahead of the first write to stdout.
        korvex::platform::useParentConsole();
        if (version)
            std::printf("korvex %s\n", KORVEX_VERSION);
        else
            std::fputs(kHelp, stdout);
        return 0;
    }
    korvex::CKorvexApp app(argc, argv);
    app.InitInstance();
    return 0;
}
