// Reading firmware image files: Intel HEX (record types 00-05), Motorola
// S-record (S0-S9), TI-TXT, ELF (32/64-bit, either byte order; the file bytes
// of each PT_LOAD segment at its physical address) and raw binary at a base
// address. The format is found from the content unless one is given.
//
// A text file is read in large chunks and parsed line by line; nothing but
// the data bytes is kept. Every fault is a one-line diagnostic with its line
// number (byte offset for ELF); an image with any error must not be used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "algo/image/image.h"
#include "platform/read_only_file.h"

namespace korvex::image {

enum class Format { Unknown, IntelHex, SRecord, TiTxt, Elf, Binary, CArray };

// "hex", "srec", "titxt", "elf", "bin", "c".
std::string_view formatKey(Format f);
// "Intel HEX", "Motorola S-record", ...
std::string_view formatName(Format f);
// From a key above (case ignored; also "ihex", "s19", "s28", "s37", "mot",
// "txt", "binary"); Unknown for anything else.
Format formatFromKey(std::string_view key);

// The format the first bytes of a file show; Binary when no text format or
// ELF header is recognised.
Format detectFormat(const std::uint8_t* head, std::size_t n);

struct Diagnostic {
    std::uint64_t line = 0;  // 1-based; 0: not tied to a line
    bool error = true;       // false: a note (an identical overlap, a missing end record)
    std::string text;        // "line 12: bad checksum ..." as shown
};

// Only this many diagnostics are kept; the rest are counted.
inline constexpr std::size_t kMaxDiagnostics = 200;

struct ReadOptions {
    Format format = Format::Unknown;  // Unknown: detect
    std::uint64_t binaryBase = 0;     // where raw binary bytes start
    // Called with bytes read so far and the file size; false cancels.
    std::function<bool(std::uint64_t, std::uint64_t)> progress;
};

struct ReadResult {
    enum class Status {
        Ok,           // read; `errors` may still be non-zero
        OpenFailed,   // `reason` says why (no such file, a folder, ...)
        TooMuchData,  // more than kMaxDataBytes: refused whole
        Cancelled,
    } status = Status::Ok;
    std::string reason;  // OpenFailed
    // OpenFailed because the file was refused (None: it opened, a read failed).
    platform::OpenRefusal refusal = platform::OpenRefusal::None;
    int error = 0;  // errno of the refusal
    Format format = Format::Unknown;
    Image image;
    std::uint64_t fileSize = 0;
    std::uint64_t lines = 0;
    // Records by type: Intel HEX 00..05 at [0..5]; S-record S0..S9 at [0..9];
    // TI-TXT address blocks at [0] and data lines at [1]; ELF PT_LOAD
    // segments with file bytes at [0].
    std::uint64_t recordCounts[10] = {};
    std::vector<Diagnostic> diagnostics;
    std::uint64_t errors = 0;  // all of them, also those past kMaxDiagnostics
    std::uint64_t notes = 0;
    bool usable() const { return status == Status::Ok && errors == 0; }
};

ReadResult readImageFile(const std::filesystem::path& path, const ReadOptions& options = {});
// The same over bytes in memory (tests, fuzzing).
ReadResult readImageBytes(const std::uint8_t* data, std::size_t n, const ReadOptions& options = {});
inline ReadResult readImageText(std::string_view text, const ReadOptions& options = {})
{
    return readImageBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), options);
}

}  // namespace korvex::image
