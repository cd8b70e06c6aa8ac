// Reading firmware image files: Intel HEX (record types 00-05), Motorola
// S-record (S0-S9), TI-TXT, ELF (32/64-bit, either byte order; the allocated
// sections with contents at their load addresses, or the file bytes of each
// PT_LOAD segment when the file has no section headers), the UF2 and DfuSe
// containers (their structure listed beside the image), the MCUboot and
// ESP-IDF app images (the file's bytes at the base address, their structure
// listed and their hashes checked) and raw binary at a base address. The
// format is found from the content unless one is given;
// content that shows none is refused, never taken as raw binary. Text may
// start with a UTF-8 byte order mark or be UTF-16 with one.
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

// A file is read in chunks of this size: large enough that a read costs
// nothing beside parsing it, small beside the image it gives (the peak
// memory of a conversion is the image's data and one chunk).
inline constexpr std::size_t kReadChunk = std::size_t{1} << 20;

enum class Format { Unknown, IntelHex, SRecord, TiTxt, Elf, Binary, CArray, Uf2, DfuSe, McuBoot, EspApp };

// "hex", "srec", "titxt", "elf", "bin", "c", "uf2", "dfu".
std::string_view formatKey(Format f);
// "Intel HEX", "Motorola S-record", ...
std::string_view formatName(Format f);
// From a key above (case ignored; also "ihex", "s19", "s28", "s37", "mot",
// "txt", "binary", "dfuse"); Unknown for anything else.
Format formatFromKey(std::string_view key);

// The format the first bytes of a file show (a UTF-8 or UTF-16 byte order
// mark set aside); Unknown when no text format, ELF header or container
// magic is recognised.
// Binary is never found: raw bytes are read as such only when asked.
Format detectFormat(const std::uint8_t* head, std::size_t n);
// What the first bytes show when detectFormat finds nothing: "starts with
// bytes 1f 8b: gzip?", "starts with text \"...\"", "empty file".
std::string describeHead(const std::uint8_t* head, std::size_t n);
// Bytes of a file's start that detection looks at.
inline constexpr std::size_t kDetectHead = 4096;

struct Diagnostic {
    std::uint64_t line = 0;  // 1-based; 0: not tied to a line
    bool error = true;       // false: a note (an identical overlap, a missing end record)
    std::string text;        // "line 12: bad checksum ..." as shown
};

// Only this many diagnostics are kept; the rest are counted.
inline constexpr std::size_t kMaxDiagnostics = 200;

// An ELF section that gave image bytes.
struct ElfSection {
    std::string name;              // from the section name table, shown as read ("" when it has none)
    std::uint64_t address = 0;     // load address (LMA): where its bytes are in the image
    std::uint64_t runAddress = 0;  // sh_addr (VMA): where the program uses them
    std::uint64_t size = 0;
};
inline constexpr std::size_t kMaxListedSections = 100;

struct ReadOptions {
    Format format = Format::Unknown;  // Unknown: detect
    std::uint64_t binaryBase = 0;     // where raw binary bytes start
    // A binary that starts with an MCUboot or ESP-IDF app image's magic is
    // read as that container (image-info of a .bin file).
    bool binaryContainers = false;
    // Called with bytes read so far and the file size; false cancels.
    std::function<bool(std::uint64_t, std::uint64_t)> progress;
};

struct ReadResult {
    enum class Status {
        Ok,           // read; `errors` may still be non-zero
        OpenFailed,   // `reason` says why (no such file, a folder, ...)
        TooMuchData,  // more than kMaxDataBytes: refused whole
        Cancelled,
        Empty,         // no bytes, or only blanks: `reason` says which
        Unrecognised,  // no format found: `reason` says what the file starts with
    } status = Status::Ok;
    std::string reason;  // OpenFailed, Empty, Unrecognised
    // OpenFailed because the file was refused (None: it opened, a read failed).
    platform::OpenRefusal refusal = platform::OpenRefusal::None;
    int error = 0;  // errno of the refusal
    Format format = Format::Unknown;
    Image image;
    std::uint64_t fileSize = 0;
    std::uint64_t lines = 0;
    // Records by type: Intel HEX 00..05 at [0..5]; S-record S0..S9 at [0..9];
    // TI-TXT address blocks at [0] and data lines at [1]; ELF PT_LOAD
    // segments with file bytes at [0], sections read at [1].
    std::uint64_t recordCounts[10] = {};
    // ELF: the sections read, in file order (the first kMaxListedSections;
    // recordCounts[1] counts them all).
    std::vector<ElfSection> sections;
    // UF2 and DfuSe: the container's structure (blocks by family, flags and
    // payload sizes; targets, elements and the suffix with its CRC checked);
    // MCUboot and ESP-IDF app images: the header, TLVs or segments and each
    // stored hash checked. One line each as image-info shows it above the
    // memory map.
    std::vector<std::string> container;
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
