/*
 * Parses "key = value" test data into records and looks values up in them. readVectorFile does the
 * parsing, and readVectorRecord adds the check for exactly one record. Problems are recorded as
 * gtest failures, not thrown, and parsing goes on after a bad line, so one run can report several.
 */
#include "support/vector_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace korvex::test {
namespace {

std::string dataPath(const std::string& name)
{
    return std::string(KORVEX_TEST_DATA_DIR) + "/" + name;
}

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

bool VectorRecord::has(std::string_view key) const
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return true;
    return false;
}

const std::string& VectorRecord::at(std::string_view key) const
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return v;
    // Static, so that the returned reference outlives the call.
    static const std::string none;
    ADD_FAILURE() << where() << ": no \"" << key << "\" in this record";
    return none;
}

std::string VectorRecord::where() const
{
    return file + ":" + std::to_string(line);
}

std::vector<VectorRecord> readVectorFile(const std::string& name)
{
    std::vector<VectorRecord> records;
    std::ifstream in(dataPath(name));
    if (!in) {
        ADD_FAILURE() << "cannot open " << dataPath(name);
        return records;
    }
    bool inRecord = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline can leave the '\r' of a CRLF line, and trimmed strips only spaces and tabs.
        // Without this, a blank line would not end its record and values would carry a stray '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only closes the open record. The next one is created by its first key line, so several
        // blank lines in a row make no empty records.
        if (trimmed(line).empty()) {
            inRecord = false;
            continue;
        }
        // Comments count only from the first column, and one inside a record does not end it.
        if (line[0] == '#')
            continue;
        // Splits at the first '=', so "a = b=c" gives key "a" and value "b=c".
        const auto eq = line.find('=');
        const std::string_view key = trimmed(std::string_view(line).substr(0, eq == std::string::npos ? 0 : eq));
        if (eq == std::string::npos || key.empty()) {
            ADD_FAILURE() << name << ":" << number << ": not a \"key = value\" line: " << line;
            continue;
        }
        if (!inRecord) {
            records.push_back({name, number, {}});
            inRecord = true;
        }
        VectorRecord& r = records.back();
        // The repeated pair is still appended, but at() returns the first match.
        if (r.has(key))
            ADD_FAILURE() << name << ":" << number << ": \"" << key << "\" given twice in one record";
        r.fields.emplace_back(std::string(key), std::string(trimmed(std::string_view(line).substr(eq + 1))));
    }
    return records;
}

VectorRecord readVectorRecord(const std::string& name)
{
    std::vector<VectorRecord> records = readVectorFile(name);
    if (records.size() != 1) {
        ADD_FAILURE() << name << ": " << records.size() << " records, one expected";
        return {};
    }
    return records[0];
}

std::string readDataFile(const std::string& name)
{
    std::ifstream in(dataPath(name), std::ios::binary);
    if (!in)
        ADD_FAILURE() << "cannot open " << dataPath(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace korvex::test
