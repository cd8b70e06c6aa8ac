// Writing firmware images: Intel HEX, Motorola S-record, TI-TXT, raw binary,
// a C array, UF2 and DfuSe, from the pieces of an image (image.h), and the output file
// that replaces its target only once it is complete and on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "algo/image/image.h"
#include "algo/image/image_read.h"
#include "platform/replace_file.h"

namespace korvex::image {

class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(const char* p, std::size_t n) = 0;
};

class StringSink : public Sink {
public:
    bool write(const char* p, std::size_t n) override
    {
        text.append(p, n);
        return true;
    }
    std::string text;
};

struct WriteOptions {
    Format format = Format::IntelHex;
    // Data bytes per record (per line for TI-TXT and C); 0: 16 for Intel HEX,
    // TI-TXT and C, 32 for S-record.
    std::size_t bytesPerRecord = 0;
    std::optional<std::uint64_t> entry;  // Intel HEX type 05, S7/S8/S9
    std::string header;                  // S-record S0 text
    std::string arrayName = "image";     // C array
    std::uint8_t fill = 0xff;            // binary: between pieces that do not touch
    bool lf = false;                     // text lines end in LF instead of CR LF
    // TI-TXT past 0xFFFFF: MSP430 tools read 16- and 20-bit addresses, so a
    // wider one is refused unless asked for.
    bool wideTiTxt = false;
    // UF2: the board family ID in every block (none: word 28 is 0), and the
    // "not main flash" flag.
    std::optional<std::uint32_t> uf2Family;
    bool uf2NotMainFlash = false;
    // DfuSe suffix: 0xFFFF is "any".
    std::uint16_t dfuVendor = 0xffff, dfuProduct = 0xffff, dfuDevice = 0xffff;
    // DfuSe: each range a target of its own (alternates 0, 1, ...), holding
    // the pieces inside it; empty: one target with every piece.
    std::vector<Range> dfuTargets;
    std::string dfuTargetName;  // every target's name; "": unnamed
};

// The largest bytesPerRecord each format takes (Intel HEX 255, S-record
// 250, TI-TXT and C 4096).
std::size_t maxBytesPerRecord(Format f);

// Writes `pieces` (in address order, not overlapping). "" when done, else
// the one-line reason (an address the format cannot hold, a failed write).
std::string writeImage(Sink& sink, const std::vector<Piece>& pieces, const WriteOptions& options);

// A file written beside its target under a temporary name, synced, then
// renamed over the target: readers see the old file or the whole new one.
// Destroyed before commit(), it removes the temporary file.
class OutputFile : public Sink {
public:
    OutputFile() = default;
    ~OutputFile() override = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // "" when the temporary file is open, else the reason.
    std::string open(const std::filesystem::path& target);
    bool write(const char* p, std::size_t n) override;
    // Flush, sync, rename, sync the folder. "" when done, else the reason.
    std::string commit();

private:
    bool flush();
    platform::ReplacingFile file_;
    bool open_ = false;
    std::string buffer_;
};

// Whether two paths name the same file (by identity where both exist, else
// by their absolute, normalised spelling).
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace korvex::image
