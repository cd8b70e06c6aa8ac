// The firmware image items: "镜像信息" (image-info), "镜像转换"
// (image-convert), "镜像校验写入" (image-checksum), "镜像比较" (image-diff)
// and "镜像合并" (image-merge). Paths in the fields as "文件校验" takes them;
// a raw binary is given as path@address. Output files are written beside
// their target and renamed over it once complete and synced.
#pragma once

#include <cstdint>

#include "workbench/workbench.h"

namespace korvex {

// InputA image path; InputB its format (empty: found from the content);
// InputC the base address of a binary.
Outcome calcImageInfo(Workbench& wb);
// InputA input, InputB output path, InputC output format (empty: from the
// output's extension), InputD address range to keep, InputE fill byte,
// InputF address offset, InputG data bytes per record, InputH input format.
Outcome calcImageConvert(Workbench& wb);
// InputA input, InputB output path (empty: no output), InputC checksum,
// InputD range, InputE fill byte, InputF address of the value, InputG
// options (le/be, verify, word), InputH output format.
Outcome calcImageChecksum(Workbench& wb);
// InputA and InputB the two images, InputC range, InputD fill byte.
Outcome calcImageDiff(Workbench& wb);
// InputA..InputD inputs (InputD one path a line, any number), InputE output
// path, InputF output format, InputG "last" to let later inputs win overlaps.
Outcome calcImageMerge(Workbench& wb);

// InputA input, InputB output path, InputC output format (empty: from the
// extension), InputD ranges to keep, InputE fills, InputF word size (2, 4
// or 8 bytes).
Outcome calcImageByteSwap(Workbench& wb);
// InputA input, InputB output name with %d for the part's number, InputC
// output format, InputD ranges to keep, InputE fills, InputF part size.
Outcome calcImageSplit(Workbench& wb);

// The bytes of the files a run would read (what a front end weighs to run
// the item away from its window's thread).
std::uint64_t imageInfoWorkSize(const Workbench& wb);
std::uint64_t imageConvertWorkSize(const Workbench& wb);
std::uint64_t imageDiffWorkSize(const Workbench& wb);
std::uint64_t imageMergeWorkSize(const Workbench& wb);

}  // namespace korvex
