// Whether the standard output streams go to a terminal.
#pragma once

namespace korvex::platform {

enum class StandardStream { Output, Error };

bool isTerminal(StandardStream stream);

// A window program started from a console writes to that console: on
// Windows such a program gets no console of its own, so standard output and
// error are joined to the parent's console when they go nowhere else
// (redirected output stays redirected). Nothing to do elsewhere.
void useParentConsole();

}  // namespace korvex::platform
