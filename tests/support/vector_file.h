// The test vector files of tests/data, one format for all of them:
//
//   # Source: the standard or paper the values come from (comment lines
//   # start with '#', anywhere in the file).
//
//   name = FIPS 197 C.1 AES-128
//   key = 000102030405060708090a0b0c0d0e0f
//   plaintext = 00112233445566778899aabbccddeeff
//
// A record is a run of "key = value" lines; blank lines separate records.
// A value runs to the end of its line with the spaces around it trimmed and
// may be empty. A key appears at most once in a record.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvex::test {

struct VectorRecord {
    std::string file;
    int line = 0;  // where the record starts
    std::vector<std::pair<std::string, std::string>> fields;

    bool has(std::string_view key) const;
    // The value of `key`; a test failure and an empty value when the record
    // has no such key.
    const std::string& at(std::string_view key) const;
    // "file:line", for failure messages.
    std::string where() const;
};

// Every record of tests/data/<name>. A file that cannot be read, a line
// that is neither comment nor "key = value", or a key given twice in a
// record is a test failure.
std::vector<VectorRecord> readVectorFile(const std::string& name);

// The one record of a file that holds a single worked example; a test
// failure when it holds another number of records.
VectorRecord readVectorRecord(const std::string& name);

// The bytes of tests/data/<name> as they stand (PEM files and the like).
std::string readDataFile(const std::string& name);

}  // namespace korvex::test
