// Reads the plain-text vector files of tests/data: one record a line, fields
// separated by ':', '#' starts a comment line, blank lines are skipped.
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvex::test {

inline std::vector<std::vector<std::string>> readVectorFile(const std::string& name)
{
    const std::string path = std::string(KORVEX_TEST_DATA_DIR) + "/" + name;
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<std::vector<std::string>> records;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t colon = line.find(':', start);
            fields.push_back(line.substr(start, colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
        records.push_back(std::move(fields));
    }
    return records;
}

// name:value records as a map.
inline std::map<std::string, std::string> readNamedValues(const std::string& name)
{
    std::map<std::string, std::string> values;
    for (const auto& r : readVectorFile(name))
        if (r.size() == 2)
            values[r[0]] = r[1];
    return values;
}

}  // namespace korvex::test
