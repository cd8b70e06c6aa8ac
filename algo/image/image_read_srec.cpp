// The Motorola S-record reader, one record a line.
#include <cinttypes>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {
namespace {

// Motorola S-record: "S" type count(1) address(2/3/4) data checksum(1);
// count covers address, data and checksum; the checksum is the ones'
// complement of the byte sum of count, address and data.
class SRecReader : public Reader {
public:
    using Reader::Reader;
    void line(std::string_view text, std::uint64_t no) override
    {
        if (!recordLine(text, no, "record after the S7/S8/S9 end record"))
            return;
        if (text[0] != 'S' && text[0] != 's') {
            error(no, "a record starts with 'S', this line with " + shownChar(static_cast<unsigned char>(text[0])));
            return;
        }
        if (text.size() < 2) {
            error(no, "bad length: no record type");
            return;
        }
        const char t = text[1];
        int addrLen = 0;
        switch (t) {
        case '0':
        case '1':
        case '5':
        case '9':
            addrLen = 2;
            break;
        case '2':
        case '6':
        case '8':
            addrLen = 3;
            break;
        case '3':
        case '7':
            addrLen = 4;
            break;
        default: {
            std::string what = "unknown record type S";
            if (t > 0x20 && t < 0x7f)
                what.push_back(t);
            else
                what += ", then " + shownChar(static_cast<unsigned char>(t));
            error(no, what);
            return;
        }
        }
        const std::string_view body = text.substr(2);
        std::uint8_t b[kMaxRecordBytes];
        if (!decode(body, 3, b, no))
            return;
        const std::size_t n = body.size() / 2;
        if (n < 1 || n != std::size_t{b[0]} + 1) {
            error(no, n < 1 ? std::string("bad length: no byte count")
                            : printf8("bad length: byte count 0x%02X needs %u hex digits, the record has %zu", b[0],
                                      2u * (b[0] + 1u), body.size()));
            return;
        }
        if (b[0] < addrLen + 1) {
            error(no, printf8("bad length: byte count 0x%02X is less than the address and checksum of an S%c record",
                              b[0], t));
            return;
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < n; ++i)
            sum += b[i];
        const std::uint8_t expected = static_cast<std::uint8_t>(~sum & 0xff);
        if (b[n - 1] != expected) {
            error(no, printf8("bad checksum: 0x%02X in the record, 0x%02X expected", b[n - 1], expected));
            return;
        }
        const std::uint32_t address = be(b + 1, addrLen);
        const std::uint8_t* d = b + 1 + addrLen;
        const std::size_t len = n - 2 - static_cast<std::size_t>(addrLen);
        const int type = t - '0';
        ++res_.recordCounts[type];
        switch (type) {
        case 0:
            res_.image.header.assign(reinterpret_cast<const char*>(d), len);
            break;
        case 1:
        case 2:
        case 3:
            ++dataRecords_;
            data(address, d, len, no, std::uint64_t{1} << (8 * addrLen));
            break;
        case 5:
        case 6:
            if (address != dataRecords_)
                error(no,
                      printf8("record count %u, but %" PRIu64 " data records come before it", address, dataRecords_));
            break;
        default:  // 7, 8, 9
            res_.image.entry = address;
            ended_ = true;
        }
    }

private:
    std::uint64_t dataRecords_ = 0;
};

}  // namespace

std::unique_ptr<Reader> sRecReader(ReadResult& res, std::uint64_t expected)
{
    return std::make_unique<SRecReader>(res, expected);
}

}  // namespace korvex::image::read_internal
