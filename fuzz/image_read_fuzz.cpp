// libFuzzer target: the firmware image readers over bytes in memory, with
// the format found from the content or forced by the first byte, at lengths
// of real files (the CI run allows inputs of 256 KiB, lines far over the
// readers' 65536-character limit). What is read is either refused or a
// well-formed image; nothing is read or written outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "algo/image/image_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvex::image;
    if (size == 0)
        return 0;
    static const Format kFormats[] = {Format::Unknown, Format::IntelHex, Format::SRecord,
                                      Format::TiTxt,   Format::Elf,      Format::Binary};
    ReadOptions o;
    o.format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const ReadResult r = readImageBytes(data + 1, size - 1, o);
    if (!r.usable())
        return 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < r.image.segmentCount(); ++i) {
        const Segment s = r.image.segment(i);
        if (s.size == 0 || (i > 0 && s.start <= r.image.segment(i - 1).end()))
            std::abort();
        sum += s.size;
    }
    if (sum != r.image.dataBytes())
        std::abort();
    return 0;
}
