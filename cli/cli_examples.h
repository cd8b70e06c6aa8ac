// The items whose example values do not run on their own: in the window the
// user types the data (or runs sm2-keygen first) before "StartCalc". For
// korvex-cli, what such an example still needs, so that --example can say it
// in one line instead of failing with the item's length message. A test runs
// every item's example and holds this list to what the examples really do.
#pragma once

#include <string_view>

namespace korvex {

// "" when the item's example runs on its own; else what it still needs,
// as options to give (one line, no line end).
std::string_view exampleNeeds(std::string_view alias);

}  // namespace korvex
