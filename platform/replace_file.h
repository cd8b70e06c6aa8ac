// Replacing a file's contents safely: the new bytes go to a new file beside
// the target, reach the disk, and only then take the target's name, so that
// readers (and a machine that loses power) see the old file or the whole new
// one, never a torn or empty file.
//
// A target that is no regular file (a character device such as /dev/null or
// a serial port, a FIFO, or a name for an open descriptor such as
// /dev/stdout) is written in place, as any tool that writes to a device
// does: it is never renamed over.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace korvex::platform {

// Targets that are refused rather than written (their message() is the
// line to show).
enum class ReplaceRefusal {
    FifoWithoutReader = 1,  // a FIFO nobody reads: writing would wait forever
    Socket,                 // a socket cannot be opened as a file
    BlockDevice,            // a disk or partition is not overwritten
};
const std::error_category& replaceRefusalCategory();
std::error_code make_error_code(ReplaceRefusal r);

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // a file never committed is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the new file beside `target`, unnamed where the file system
    // allows it (Linux O_TMPFILE: a killed run leaves nothing behind), else
    // under a name no other run uses (never opening an existing file); it
    // takes the permission bits of the file it will replace. Temporaries of
    // the same target left by runs that were killed are removed first. A
    // target that is a device, FIFO or descriptor name is opened for writing
    // as it is. An errno value (generic category) or a ReplaceRefusal.
    std::error_code open(const std::filesystem::path& target);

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
    // leaves the target as it was. A target written in place is closed.
    Outcome commit();

private:
    enum class Mode {
        Closed,
        Named,    // a temporary name beside the target
        Unnamed,  // O_TMPFILE in the target's folder, linked in at commit
        InPlace,  // the target itself (device, FIFO, descriptor name)
    };
    Outcome commitUnnamed();

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    int error_ = 0;
    Mode mode_ = Mode::Closed;
    bool pipe_ = false;  // a write may meet a closed reader (EPIPE)
};

}  // namespace korvex::platform

template <>
struct std::is_error_code_enum<korvex::platform::ReplaceRefusal> : std::true_type {};
