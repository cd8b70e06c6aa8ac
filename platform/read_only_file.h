// The one way a file the user named is opened for reading: regular files
// only, the type checked on the opened descriptor (the name may stand for
// something else by the time it is opened), and one wording for each reason
// a file is refused, whichever item asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvex::platform {

enum class OpenRefusal {
    None,      // open
    NotFound,  // no such file, or a folder on its path is missing
    NoPermission,
    Folder,
    NotRegular,  // a device, FIFO or socket: no fixed bytes to read
    Failed,      // any other reason; error() says which
};

// A regular file open for reading, closed on every way out. Linux opens
// with O_NONBLOCK so that a FIFO put in the file's place does not wait for a
// writer, and O_NOCTTY so that a terminal does not become the process's own;
// O_NONBLOCK is cleared again once the descriptor is known to be a regular
// file.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    explicit ReadOnlyFile(const std::filesystem::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    OpenRefusal refusal() const { return refusal_; }
    int error() const { return error_; }  // errno of Failed (and of the others where known)
    int fd() const { return fd_; }
    // The size the opened file reported (0 for the files of /proc and /sys,
    // which give their bytes only to a read).
    std::uint64_t size() const { return size_; }

    // As readFully / readFullyAt (platform/read_file.h).
    long long read(void* out, std::size_t n, int& error);
    long long readAt(std::uint64_t offset, void* out, std::size_t n, int& error);
    // 0, or the errno value.
    int seek(std::uint64_t offset);

private:
    void close();

    int fd_ = -1;
    std::uint64_t size_ = 0;
    OpenRefusal refusal_ = OpenRefusal::Failed;
    int error_ = 0;
};

// Why a file was not opened, as a short phrase: "file not found", "no
// permission to read", "a folder, not a file", "not a regular file", or for
// any other failure the system's text for `error`.
std::string refusalReason(OpenRefusal refusal, int error);

// The refusal as a line naming the file, without its line end:
// "<reason>: <path>", or "cannot open <path>: <system text>" for Failed.
std::u16string refusalLine(OpenRefusal refusal, int error, std::u16string_view shownPath);

}  // namespace korvex::platform
