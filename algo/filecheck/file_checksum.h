// Checksums of a file or of a region of it: CRC-32/ISO-HDLC, CRC-32C, MD5,
// SHA-1, SHA-256, SHA-512, SM3, SHA3-256, BLAKE2b-512 and optionally one
// catalogued CRC model, all in one pass over the bytes.
//
// The bytes are read once, in chunks of kChunkSize into a fixed ring of
// kRingSlots buffers, so memory stays the same whatever the file size. The
// caller's thread reads; a few worker threads (one per core, at most one per
// algorithm) each take the algorithm furthest behind whose next chunk is in
// the ring and feed that chunk to it. An algorithm's chunks thus go through it
// in file order, one thread at a time, while different algorithms run on
// different cores; the slowest one is never kept waiting for a thread, so the
// whole takes about as long as it alone once the others fit beside it.
// A slot is refilled when every algorithm has had its chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvex::filecheck {

inline constexpr std::size_t kChunkSize = 256 * 1024;
inline constexpr std::size_t kRingSlots = 8;

enum class Algorithm : unsigned {
    Crc32 = 1u << 0,   // CRC-32/ISO-HDLC
    Crc32c = 1u << 1,  // CRC-32/ISCSI
    Md5 = 1u << 2,
    Sha1 = 1u << 3,
    Sha256 = 1u << 4,
    Sha512 = 1u << 5,
    Sm3 = 1u << 6,
    Sha3_256 = 1u << 7,
    Blake2b512 = 1u << 8,
};
inline constexpr unsigned kAllAlgorithms = 0x1ffu;

constexpr unsigned operator|(Algorithm a, Algorithm b)
{
    return static_cast<unsigned>(a) | static_cast<unsigned>(b);
}

struct ChecksumRequest {
    std::filesystem::path path;
    std::uint64_t offset = 0;
    bool wholeRest = true;     // from `offset` to the end of the file
    std::uint64_t length = 0;  // when !wholeRest
    unsigned algorithms = kAllAlgorithms;
    std::string crcModel;  // a catalogue model name; "" for none
    // Worker threads; 0: one per core.
    unsigned threads = 0;
};

struct ChecksumValue {
    std::string name;  // "CRC-32/ISO-HDLC", "MD5", "SHA-256", ...
    bool isCrc = false;
    int width = 0;                     // CRCs: bits
    std::uint64_t crc = 0;             // CRCs
    std::vector<std::uint8_t> digest;  // digests
};

enum class ChecksumStatus {
    Ok,
    NotFound,  // no such file (or a folder on its path is missing)
    IsFolder,
    NotRegular,  // a device, pipe or socket: no fixed bytes to check
    NoPermission,
    OpenFailed,  // any other reason the file cannot be opened; see `error`
    RegionBeyondEnd,
    ReadFailed,    // a read failed midway; `error` and `failedAt` say how and where
    EndedEarly,    // the file became shorter while it was read
    UnknownModel,  // crcModel names no catalogue model
    Cancelled,
};

struct ChecksumReport {
    ChecksumStatus status = ChecksumStatus::Ok;
    std::uint64_t fileSize = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;           // bytes of the region
    std::uint64_t failedAt = 0;         // ReadFailed, EndedEarly: file offset
    int error = 0;                      // errno of OpenFailed and ReadFailed
    std::string modelName;              // the catalogue's name of crcModel
    std::vector<ChecksumValue> values;  // in the order of Algorithm, the model last
};

// Called after each chunk from the caller's thread with the bytes read so far
// and the region's length; returning false cancels the run. A file whose
// size is reported as 0 (the files of /proc and /sys) is read to the end of
// its data: its total is 0 and `done` counts every byte read from the file.
using ProgressFunction = std::function<bool(std::uint64_t done, std::uint64_t total)>;

ChecksumReport checksumFile(const ChecksumRequest& request, const ProgressFunction& progress = {});

// Where the bytes come from once the region is known: the open file, or
// anything else that reads in order.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills `n` bytes unless the data ends first; returns the count read, or
    // -1 with `error` set to an errno value.
    virtual long long read(std::uint8_t* out, std::size_t n, int& error) = 0;
};

// The checksums of the next `length` bytes of `source`, as checksumFile
// computes them after opening the file and finding the region; `report`
// comes back with status, values and, on failure, where it happened
// (counted from report.offset).
void checksumSource(ByteSource& source, const ChecksumRequest& request, ChecksumReport& report,
                    const ProgressFunction& progress = {});

}  // namespace korvex::filecheck
