// The Intel HEX reader, one record a line.
#include <cinttypes>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {
namespace {

// Intel HEX: ":" count(1) offset(2) type(1) data(count) checksum(1); the
// checksum makes the byte sum 0 mod 256. Types: 00 data, 01 end of file,
// 02 extended segment address (base = value * 16, offsets wrap at 64 KiB),
// 03 start segment address (CS:IP), 04 extended linear address (upper 16
// bits), 05 start linear address.
class HexReader : public Reader {
public:
    using Reader::Reader;
    void line(std::string_view text, std::uint64_t no) override
    {
        if (!recordLine(text, no, "record after the end-of-file record"))
            return;
        if (text[0] != ':') {
            error(no, "a record starts with ':', this line with " + shownChar(static_cast<unsigned char>(text[0])));
            return;
        }
        const std::string_view body = text.substr(1);
        std::uint8_t b[kMaxRecordBytes];
        if (!decode(body, 2, b, no))
            return;
        const std::size_t n = body.size() / 2;
        if (n < 5) {
            error(no, printf8("bad length: a record has at least 5 bytes, this one %zu", n));
            return;
        }
        const std::size_t count = b[0];
        if (n != count + 5) {
            error(no, printf8("bad length: byte count 0x%02zX needs %zu hex digits, the record has %zu", count,
                              2 * (count + 5), body.size()));
            return;
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < n; ++i)
            sum += b[i];
        const std::uint8_t expected = static_cast<std::uint8_t>(0x100 - (sum & 0xff));
        if (b[n - 1] != expected) {
            error(no, printf8("bad checksum: 0x%02X in the record, 0x%02X expected", b[n - 1], expected));
            return;
        }
        const unsigned type = b[3];
        const std::uint32_t offset = be(b + 1, 2);
        const std::uint8_t* d = b + 4;
        auto wantCount = [&](std::size_t want) {
            if (count == want)
                return true;
            error(no, printf8("bad length: a type %02X record holds %zu bytes, this one %zu", type, want, count));
            return false;
        };
        switch (type) {
        case 0:
            ++res_.recordCounts[0];
            if (segmented_ && offset + count > 0x10000) {
                // Segment addressing wraps within the 64 KiB segment.
                const std::size_t first = 0x10000 - offset;
                data(base_ + offset, d, first, no, kAddressSpace32);
                data(base_, d + first, count - first, no, kAddressSpace32);
            } else {
                data(base_ + offset, d, count, no, kAddressSpace32);
            }
            break;
        case 1:
            if (wantCount(0)) {
                ++res_.recordCounts[1];
                ended_ = true;
            }
            break;
        case 2:
            if (wantCount(2)) {
                ++res_.recordCounts[2];
                base_ = std::uint64_t{be(d, 2)} << 4;
                segmented_ = true;
            }
            break;
        case 3:
            if (wantCount(4)) {
                ++res_.recordCounts[3];
                res_.image.entry = (std::uint64_t{be(d, 2)} << 4) + be(d + 2, 2);
            }
            break;
        case 4:
            if (wantCount(2)) {
                ++res_.recordCounts[4];
                base_ = std::uint64_t{be(d, 2)} << 16;
                segmented_ = false;
            }
            break;
        case 5:
            if (wantCount(4)) {
                ++res_.recordCounts[5];
                res_.image.entry = be(d, 4);
            }
            break;
        default:
            error(no, printf8("unknown record type %02X", type));
        }
        seen_ = true;
    }
    void end() override
    {
        if (seen_ && !ended_)
            note(0, "no end-of-file record (type 01)");
    }

private:
    std::uint64_t base_ = 0;
    bool segmented_ = false;
    bool seen_ = false;
};

}  // namespace

std::unique_ptr<Reader> hexReader(ReadResult& res, std::uint64_t expected)
{
    return std::make_unique<HexReader>(res, expected);
}

}  // namespace korvex::image::read_internal
