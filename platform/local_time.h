// The local calendar time, through the thread-safe form each system offers.
#pragma once

#include <ctime>
#include <optional>

namespace korvex::platform {

// `t` broken down in the local time zone; empty when the system cannot
// represent it.
std::optional<std::tm> localTime(std::time_t t);

}  // namespace korvex::platform
