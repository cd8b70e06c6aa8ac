// Replacing a file's contents so that readers see either the old file or
// the complete new one, never a torn or empty file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace korvex::bytes {

enum class FileWriteStatus {
    Ok,
    CreateFailed,  // no file could be created beside the target, or it
                   // could not be put in place under the target's name
    WriteFailed,   // writing or closing the new file failed
};

// Writes the bytes to a new file in the target's directory and renames it
// over `target`. On any failure the new file is removed and `target` is left
// as it was.
FileWriteStatus replaceFileContents(const std::filesystem::path& target, const std::uint8_t* data, std::size_t n);

}  // namespace korvex::bytes
