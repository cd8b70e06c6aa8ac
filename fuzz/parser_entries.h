// The parsers under fuzzing, one entry function per target: bytes in, the
// parser run over them as a file or a field would give them, and a few
// properties checked on what it returns (a broken one aborts, so the fuzzer
// keeps the input). The libFuzzer targets call them, and so does the
// ordinary test run, which replays the stored inputs of
// fuzz/regressions/<target>/ without sanitizers or the fuzzer.
//
// Where a target has more than one way in, its first byte chooses (see each
// entry in parser_entries.cpp); the rest is the file or field itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvex::fuzz {

struct ParserTarget {
    std::string_view name;  // also the folder of its inputs under fuzz/regressions/
    void (*run)(const std::uint8_t* data, std::size_t size);
    std::size_t choiceBytes;  // leading bytes that choose the way in, not part of the file
    bool der;                 // the file is mostly DER (else text)
};

// image, image_edit, der, pem, keys, signatures, digest_name, numbers, timing, frames.
std::span<const ParserTarget> parserTargets();
// nullptr for a name that is no target.
const ParserTarget* findParserTarget(std::string_view name);

// Inputs this long are what the targets are fuzzed with (-max_len): a text
// line of 40000 Intel HEX data bytes, a certificate chain, a large RSA key.
inline constexpr std::size_t kParserMaxLen = 262144;

}  // namespace korvex::fuzz
