// Whether the standard output streams go to a terminal.
#pragma once

namespace korvex::platform {

enum class StandardStream { Output, Error };

bool isTerminal(StandardStream stream);

}  // namespace korvex::platform
