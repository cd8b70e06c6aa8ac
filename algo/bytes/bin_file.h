// Where "hex转bin文件" puts Bin.bin, and replacing a file's contents so that
// readers see either the old file or the complete new one, never a torn or
// empty file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/folders.h"

namespace korvex::bytes {

enum class FileWriteStatus {
    Ok,
    CreateFailed,  // no file could be created beside the target, or it
                   // could not be put in place under the target's name
    WriteFailed,   // writing, syncing or closing the new file failed
};

struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Ok;
    std::error_code error;  // the system's reason when not Ok
};

// Writes the bytes to a new file in the target's directory, syncs it to
// disk, renames it over `target` and syncs the directory. On a failure
// before the rename the new file is removed and `target` is left as it was.
FileWriteResult replaceFileContents(const std::filesystem::path& target, const std::uint8_t* data, std::size_t n);

// The folder for Bin.bin.
using BinDirectory = platform::OutputFolder;

// Beside the executable when its folder is known, writable and not a system
// folder (the habit of running the tool from an unpacked folder); otherwise
// the user's data folder. Never the file system root or a system folder
// found by itself, whoever runs the tool.
BinDirectory chooseBinDirectory(const std::filesystem::path& executableDirectory,
                                const std::filesystem::path& userDataDirectory);

// The choice above for the running executable and the current user.
BinDirectory binFileDirectory();

}  // namespace korvex::bytes
