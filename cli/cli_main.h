// korvex-cli: the headless front end over the Workbench.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace korvex {

// What cliMain knows of the process around it.
struct CliIo {
    std::istream* in = nullptr;  // standard input, read by "--X-file -"; none: refused
    bool outIsTerminal = false;  // stdout / stderr is a terminal: control
    bool errIsTerminal = false;  // characters are shown escaped there
};

// The largest file or standard input a field takes, far above what any
// item reads.
constexpr std::size_t kCliInputLimit = 16 * 1024 * 1024;

// Runs the command line; returns the process exit status: 0 when the item did
// its work, 1 when it refused its input, 2 for a usage error, an unknown item
// or an input that cannot be read, 3 when korvex-cli itself failed. Never
// throws: every failure is one line on `err`.
int cliMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const CliIo& io = {});

// UTF-8 text with its control characters (C0, DEL, C1) written as \xNN, so
// that it cannot drive a terminal. TAB, CR and LF stay when keepLineBreaks.
std::string escapeControls(std::string_view utf8, bool keepLineBreaks);

}  // namespace korvex
