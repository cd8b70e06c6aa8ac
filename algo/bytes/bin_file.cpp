/*
 * Replaces a file through platform::ReplacingFile, translating its stages into a FileWriteStatus,
 * and picks the output folder from the executable's and the user's directories.
 */
#include "algo/bytes/bin_file.h"

#include "platform/folders.h"
#include "platform/module_dir.h"
#include "platform/replace_file.h"

namespace korvex::bytes {

FileWriteResult replaceFileContents(const std::filesystem::path& target, const std::uint8_t* data, std::size_t n)
{
    platform::ReplacingFile file;
    if (const std::error_code error = file.open(target))
        return {FileWriteStatus::CreateFailed, error};
    file.write(data, n);
    // Only this outcome is examined after the write, so it decides what the caller is told.
    const platform::ReplacingFile::Outcome done = file.commit();
    switch (done.failed) {
    case platform::ReplacingFile::Stage::Done:
        return {};
    case platform::ReplacingFile::Stage::Write:
        return {FileWriteStatus::WriteFailed, done.error};
    case platform::ReplacingFile::Stage::Rename:
        // Shares the status of a failed open; only the error code can tell the two apart.
        break;
    }
    return {FileWriteStatus::CreateFailed, done.error};
}

BinDirectory chooseBinDirectory(const std::filesystem::path& executableDirectory,
                                const std::filesystem::path& userDataDirectory)
{
    // Being writable is not enough, since a privileged user can write to system folders too.
    if (platform::isWritableDirectory(executableDirectory) && !platform::isSystemDirectory(executableDirectory))
        return {executableDirectory, false};
    return {userDataDirectory, true};
}

BinDirectory binFileDirectory()
{
    return chooseBinDirectory(platform::moduleDirectoryPath(), platform::userDataDirectory());
}

}  // namespace korvex::bytes
