// The TI-TXT reader: address lines, data lines, the end mark.
#include <cinttypes>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "algo/image/image_read_common.h"

namespace korvex::image::read_internal {
namespace {

// TI-TXT: "@ADDR" starts a block, lines of hex bytes separated by spaces
// follow, "q" ends the file.
class TiTxtReader : public Reader {
public:
    using Reader::Reader;
    void line(std::string_view text, std::uint64_t no) override
    {
        if (!recordLine(text, no, "text after the end mark 'q'"))
            return;
        if (text == "q" || text == "Q") {
            ended_ = true;
            return;
        }
        if (text[0] == '@') {
            const std::string_view digits = trimLine(text.substr(1));
            if (digits.empty()) {
                error(no, "bad length: no address after '@'");
                return;
            }
            std::uint64_t v = 0;
            for (std::size_t i = 0; i < digits.size(); ++i) {
                const int d = kHex.v[static_cast<unsigned char>(digits[i])];
                if (d < 0) {
                    error(no, printf8("non-hex character %s in column %zu",
                                      shownChar(static_cast<unsigned char>(digits[i])).c_str(),
                                      static_cast<std::size_t>(digits.data() - text.data()) + i + 1));
                    return;
                }
                v = (v << 4) | static_cast<unsigned>(d);
                if (v >= kAddressSpace32) {
                    error(no, "address overflow: the address passes 0xFFFFFFFF");
                    return;
                }
            }
            ++res_.recordCounts[0];
            address_ = v;
            haveAddress_ = true;
            return;
        }
        if (!haveAddress_) {
            error(no, "data before the first @address");
            return;
        }
        std::uint8_t b[kMaxRecordBytes];
        std::size_t n = 0;
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == ' ' || text[i] == '\t') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t')
                ++j;
            const std::string_view tok = text.substr(i, j - i);
            for (std::size_t k = 0; k < tok.size(); ++k)
                if (kHex.v[static_cast<unsigned char>(tok[k])] < 0) {
                    error(no, printf8("non-hex character %s in column %zu",
                                      shownChar(static_cast<unsigned char>(tok[k])).c_str(), i + k + 1));
                    return;
                }
            if (tok.size() != 2) {
                error(no, printf8("bad length: %zu hex digits in column %zu, a byte has 2", tok.size(), i + 1));
                return;
            }
            if (n == sizeof b) {
                lineTooLong(no);
                return;
            }
            b[n++] = static_cast<std::uint8_t>((kHex.v[static_cast<unsigned char>(tok[0])] << 4) |
                                               kHex.v[static_cast<unsigned char>(tok[1])]);
            i = j;
        }
        ++res_.recordCounts[1];
        data(address_, b, n, no, kAddressSpace32);
        address_ += n;
    }
    void end() override
    {
        if (haveAddress_ && !ended_)
            note(0, "no end mark 'q'");
    }

private:
    std::uint64_t address_ = 0;
    bool haveAddress_ = false;
};

}  // namespace

std::unique_ptr<Reader> tiTxtReader(ReadResult& res, std::uint64_t expected)
{
    return std::make_unique<TiTxtReader>(res, expected);
}

}  // namespace korvex::image::read_internal
