// The harness's own check: a table looked up by a secret byte must be
// reported. ctest expects this program to fail under memcheck; if it passed,
// the marks would not be reaching valgrind and every other program here
// would pass for nothing.
#include "consttime/ct_check.h"

namespace {
volatile std::uint8_t sink;
std::uint8_t table[256];
}  // namespace

int main()
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i * 7);
    std::uint8_t key[16];
    std::memset(key, 0x5a, sizeof key);
    korvex::ct::secret(key, sizeof key);
    std::uint8_t acc = 0;
    for (const std::uint8_t k : key)
        acc = static_cast<std::uint8_t>(acc + table[k]);  // the address depends on the key
    korvex::ct::publicValue(&acc, 1);
    sink = acc;
    return 0;
}
