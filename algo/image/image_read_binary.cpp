// Raw binary: the file's bytes as they are, from the base address given.
#include <cstdint>

#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {

void readBinary(Source& src, ReadResult& res, const ReadOptions& o)
{
    NoLines r(res, src.size());
    if (src.size() > kMaxDataBytes) {
        res.status = ReadResult::Status::TooMuchData;
        return;
    }
    std::uint64_t done = 0;
    if (copyBytes(src, 0, src.size(), o.binaryBase, r, res, o, done, UINT64_MAX) && !r.stopped())
        res.image = r.builder().finish();
}

}  // namespace korvex::image::read_internal
