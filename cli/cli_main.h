// korvex-cli: the headless front end over the Workbench.
#pragma once

#include <iosfwd>

namespace korvex {

// Runs the command line; returns the process exit status (0 once an item ran,
// 2 for a usage error or an unknown item).
int cliMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace korvex
