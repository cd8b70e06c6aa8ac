// The annex values of GB/T 38635.2-2020 from tests/data, by name.
#pragma once

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/vector_file.h"

namespace korvex::test {

// Loads the annex file's one record into a map on first use, from which values are served by name
// as text or bytes. The map is a function-local static, so the file is read once per run and
// references into it stay valid until the program ends.
inline const std::map<std::string, std::string>& sm9Annex()
{
    static const std::map<std::string, std::string> values = [] {
        std::map<std::string, std::string> m;
        for (const auto& [name, value] : readVectorRecord("sm9_gbt38635_annexes.txt").fields)
            m[name] = value;
        return m;
    }();
    return values;
}

// Upper-case hex of a named value.
inline const std::string& annexHex(const std::string& name)
{
    const auto it = sm9Annex().find(name);
    // A misspelt name throws, so the test stops here instead of comparing against an empty value.
    if (it == sm9Annex().end())
        throw std::runtime_error("no annex value " + name);
    return it->second;
}

inline std::vector<std::uint8_t> annexBytes(const std::string& name)
{
    return bytesFromHex(annexHex(name));
}

inline std::string upperHex(const std::uint8_t* data, std::size_t n)
{
    std::string s = hexOf(data, n);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace korvex::test
