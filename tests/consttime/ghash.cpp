// GHASH with H and the data secret, on the carry-less multiply path and on
// the portable one: neither may branch on them or index memory with them.
// The answer of both is compared (made public only for that).
#include "algo/cipher/ghash.h"

#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

namespace {

std::vector<std::uint8_t> run(const korvex::platform::CpuFeatures& features, const std::vector<std::uint8_t>& h,
                              const std::vector<std::uint8_t>& data)
{
    korvex::platform::ScopedCpuFeatures force(features);
    std::vector<std::uint8_t> hs = h, ds = data;
    korvex::ct::secret(hs.data(), hs.size());
    korvex::ct::secret(ds.data(), ds.size());
    korvex::Ghash g(hs.data());
    // 8 blocks at once, then the rest of 1 to 7, then one by one.
    g.update(ds.data(), ds.size() / 16 - 3);
    for (std::size_t i = ds.size() / 16 - 3; i < ds.size() / 16; ++i)
        g.update(ds.data() + 16 * i, 1);
    std::vector<std::uint8_t> y(16);
    g.value(y.data());
    korvex::ct::publicValue(y.data(), y.size());
    return y;
}

}  // namespace

int main()
{
    const auto h = korvex::ct::pattern(16, 1);
    const auto data = korvex::ct::pattern(16 * 21, 2);
    const auto fast = run(korvex::platform::detectedCpuFeatures(), h, data);
    const auto portable = run(korvex::platform::kPortableOnly, h, data);
    korvex::ct::expect(fast == portable, "GHASH: the two paths differ");
    return 0;
}
