// What the key item tests share: keys made by `openssl` once per test
// program, and the values read back out of Result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/openssl_command.h"
#include "support/test_support.h"
#include "workbench/workbench.h"

namespace korvex::test {

// The hex after "label" on its line of Result, as bytes ("" when absent).
inline std::string resultValue(const std::u16string& result, const std::string& label)
{
    const std::string r = u8(result);
    std::size_t at = r.find("\n" + label);
    if (r.compare(0, label.size(), label) == 0)
        at = 0;
    else if (at != std::string::npos)
        ++at;
    else
        return "";
    const std::size_t start = at + label.size();
    const std::size_t end = r.find("\r\n", start);
    return r.substr(start, end - start);
}

// The PEM block with this label in Result, with LF line ends.
inline std::string resultPem(const std::u16string& result, const std::string& label)
{
    const std::string r = u8(result);
    const std::string begin = "-----BEGIN " + label + "-----";
    const std::string end = "-----END " + label + "-----";
    const std::size_t a = r.find(begin);
    const std::size_t b = r.find(end, a == std::string::npos ? 0 : a);
    if (a == std::string::npos || b == std::string::npos)
        return "";
    std::string pem = r.substr(a, b + end.size() - a) + "\n";
    std::string lf;
    for (char c : pem)
        if (c != '\r')
            lf.push_back(c);
    return lf;
}

inline std::string hexText(const std::vector<std::uint8_t>& bytes)
{
    return hexOf(bytes);
}

// "1234567812345678", the default ID of GM/T 0009, as hex; OpenSSL is
// given it with -pkeyopt distid.
inline constexpr const char* kSm2DefaultIdHex = "31323334353637383132333435363738";

// A window for long work: remembers the last progress it was told of, and
// says Cancel once `stop` is set.
struct ProgressWatch : WorkbenchHost {
    void messageBox(std::u16string_view) override {}
    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        last = {done, total};
        return !stop;
    }
    bool stop = false;
    std::pair<std::uint64_t, std::uint64_t> last{};
};

}  // namespace korvex::test
