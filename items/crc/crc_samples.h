// The sample frames of the CRC search, one a line: message hex (white space
// inside allowed), white space, CRC hex as on the wire. The checksum search
// takes its samples in the same form.
#pragma once

#include <vector>

#include "algo/crc/crc_search.h"
#include "workbench/workbench.h"

namespace korvex {

// Sample lines the search takes; the GF(2) work grows with their number.
inline constexpr std::size_t kMaxCrcSamples = 64;

// Every sample of InputA, blank lines skipped. False after the refusal
// line (a line that is not a sample, too many, too many bytes, a CRC of
// another size than the first's, no sample).
bool readCrcSamples(Workbench& wb, std::vector<crc::Sample>& out);

}  // namespace korvex
