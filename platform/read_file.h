// Reading a whole file that the user named, without trusting what it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvex::platform {

struct FileRead {
    bool ok = false;
    std::string bytes;   // the contents when ok
    std::string reason;  // why not, as one short phrase, when not ok
};

// The contents of a regular file of at most `limit` bytes. A folder, device,
// FIFO or socket is refused before any byte is read (a FIFO never blocks the
// caller, /dev/zero never fills memory), as is a file over the limit, also
// one that grows past it while being read.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit);

// The path a field's text names; nullopt for text no file name can be (a
// lone surrogate has no UTF-8 form, and the conversion would throw).
std::optional<std::filesystem::path> pathFromText(std::u16string_view text);

// Reads n bytes from an open file into out, fewer where the file ends first,
// going on after an interrupted read. The count read, or -1 with `error` set
// to the errno value.
long long readFully(int fd, void* out, std::size_t n, int& error);

// The same from byte `offset` of the file. Linux leaves the file position
// alone; Windows moves it.
long long readFullyAt(int fd, std::uint64_t offset, void* out, std::size_t n, int& error);

// The system's text for an errno value.
std::string systemErrorText(int error);

// The reason given for data over `limit` bytes.
std::string overLimitReason(std::size_t limit);

}  // namespace korvex::platform
