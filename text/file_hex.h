// A file's bytes as hex text for an input field, so that any item can run
// over a binary file ("--A-bin PATH" in korvex-cli, "Replace with file as hex…" in
// the window).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "text/field_capacity.h"

namespace korvex {

// The most bytes a field takes this way: the largest input any item parses.
inline constexpr std::uint64_t kFieldHexCapacity = kFieldCapacity;

struct FileHex {
    bool ok = false;
    std::u16string text;  // ok: two upper-case digits a byte, nothing between
    std::u16string line;  // !ok: why, one line with its "\r\n"
};

FileHex fileAsHex(const std::filesystem::path& path, std::uint64_t capacity = kFieldHexCapacity);

}  // namespace korvex
