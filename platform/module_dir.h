// The directory of the running executable, where the tool leaves the files
// it writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvex::platform {

// The full path of the running executable. Empty when it cannot be
// determined.
std::filesystem::path executablePath();

// The full path of the running executable up to, not including, its last
// path separator. Empty when the path cannot be determined.
std::filesystem::path moduleDirectoryPath();

// The same as wide text, for showing to the user.
std::u16string moduleDirectory();

// A native path as wide text. Bytes of a POSIX path that are not UTF-8 show
// as U+FFFD; the path itself is never rebuilt from this text.
std::u16string displayPath(const std::filesystem::path& path);

// A path given as UTF-8 text (a command-line argument). On Windows the text
// is taken as UTF-8, not the ANSI code page a narrow path would be read in,
// so that any name works; elsewhere the bytes are the path.
std::filesystem::path pathFromUtf8(std::string_view utf8);

}  // namespace korvex::platform
