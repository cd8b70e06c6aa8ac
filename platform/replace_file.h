// Replacing a file's contents safely: the new bytes go to a new file beside
// the target, reach the disk, and only then take the target's name, so that
// readers (and a machine that loses power) see the old file or the whole new
// one, never a torn or empty file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace korvex::platform {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // a file never committed is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the new file beside `target` under a name no other run uses
    // (never opening an existing file). 0, or the errno value.
    int open(const std::filesystem::path& target);

    // Appends all n bytes. 0, or the first error, which every later call
    // returns again.
    int write(const void* p, std::size_t n);

    // Where commit() stopped.
    enum class Stage {
        Done,
        Write,   // writing, syncing or closing the new file
        Rename,  // putting it in place under the target's name
    };
    struct Outcome {
        Stage failed = Stage::Done;
        std::error_code error;
    };
    // Syncs and closes the new file, renames it over the target and syncs
    // the folder. Before the rename, a failure removes the new file and
    // leaves the target as it was.
    Outcome commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace korvex::platform
