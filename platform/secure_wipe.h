// Zeroing of buffers that held keys or key-dependent values.
#pragma once

#include <cstddef>

namespace korvex::platform {

// Sets n bytes at data to zero in a way the optimiser keeps, even when the
// buffer is never read again.
void secureWipe(void* data, std::size_t n);

}  // namespace korvex::platform
