// The file-check item "文件校验" (file-checksum): the CRCs and digests of a
// file or of a region of it, read once in large chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "algo/filecheck/file_checksum.h"
#include "workbench/workbench.h"

namespace korvex {

// InputA a file path; InputB an offset and InputC a length (hex with 0x, or
// decimal; empty: from the start, to the end); InputD a catalogue CRC model
// to add. Reports progress through the host per chunk and stops when asked.
Outcome calcFileChecksum(Workbench& wb);

// How many bytes calcFileChecksum would go through with the fields as they
// are (0 when it would refuse them): what a front end weighs to run it away
// from its window's thread.
std::uint64_t fileChecksumWorkSize(const Workbench& wb);

// The line calcFileChecksum appends when `report` is not Ok; `path` as the
// user gave it.
std::u16string fileCheckFailureLine(std::u16string_view path, const filecheck::ChecksumRequest& request,
                                    const filecheck::ChecksumReport& report);

}  // namespace korvex
