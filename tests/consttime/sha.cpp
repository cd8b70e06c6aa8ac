// SHA-1, SHA-256 and HMAC-SHA1 with the message and the key secret, on the
// SHA extensions' path and on the portable one: no branch and no address may
// depend on them. The lengths are public. The answers of both paths are
// compared (made public only for that).
#include "algo/digest/sha1.h"
#include "algo/digest/sha256_compress.h"
#include "consttime/ct_check.h"
#include "platform/cpu_features.h"

namespace {

std::vector<std::uint8_t> run(const korvex::platform::CpuFeatures& features)
{
    korvex::platform::ScopedCpuFeatures force(features);
    auto message = korvex::ct::pattern(64 * 5 + 13, 3);
    auto key = korvex::ct::pattern(90, 4);  // longer than a block: hashed first
    korvex::ct::secret(message.data(), message.size());
    korvex::ct::secret(key.data(), key.size());
    std::vector<std::uint8_t> out(20 + 32 + 20 + 20);
    korvex::sha1Digest(message.data(), message.size(), out.data());
    korvex::sha256Digest(message.data(), message.size(), out.data() + 20);
    korvex::hmacSha1(key.data(), static_cast<std::int32_t>(key.size()), message.data(),
                     static_cast<std::int32_t>(message.size()), out.data() + 52);
    korvex::hmacSha1(key.data(), 20, message.data(), 55, out.data() + 72);
    korvex::ct::publicValue(out.data(), out.size());
    return out;
}

}  // namespace

int main()
{
    const auto fast = run(korvex::platform::detectedCpuFeatures());
    const auto portable = run(korvex::platform::kPortableOnly);
    korvex::ct::expect(fast == portable, "SHA: the two paths differ");
    return 0;
}
