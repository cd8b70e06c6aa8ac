// The folders the tool may write to, and the ones it must leave alone.
#pragma once

#include <filesystem>

namespace korvex::platform {

// The user's own folder for this tool's files: $XDG_DATA_HOME/korvex, by
// default ~/.local/share/korvex (macOS ~/Library/Application Support/korvex,
// Windows %LOCALAPPDATA%\Korvex). Not created here. Empty when the user's
// home cannot be found.
std::filesystem::path userDataDirectory();

// The file system root or a folder of the installed system (/usr, /bin,
// /sbin, /opt, /etc and everything below them; on Windows the system and
// program folders), after following links.
bool isSystemDirectory(const std::filesystem::path& directory);

// An existing folder this process may create files in. An empty path (an
// unknown folder) is not writable.
bool isWritableDirectory(const std::filesystem::path& directory);

// A folder a file is to be written in.
struct OutputFolder {
    std::filesystem::path path;      // empty: there is no folder to write in
    bool createWhenMissing = false;  // made on first use (the user's data folder)
};

}  // namespace korvex::platform
