#include "algo/image/image_read.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <utility>

#include "platform/read_file.h"

namespace korvex::image {
namespace {
#if defined(__MINGW32__)
std::string printf8(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string printf8(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif
}  // namespace

std::string_view formatKey(Format f)
{
    switch (f) {
    case Format::IntelHex:
        return "hex";
    case Format::SRecord:
        return "srec";
    case Format::TiTxt:
        return "titxt";
    case Format::Elf:
        return "elf";
    case Format::Binary:
        return "bin";
    case Format::CArray:
        return "c";
    case Format::Unknown:
        break;
    }
    return "";
}

std::string_view formatName(Format f)
{
    switch (f) {
    case Format::IntelHex:
        return "Intel HEX";
    case Format::SRecord:
        return "Motorola S-record";
    case Format::TiTxt:
        return "TI-TXT";
    case Format::Elf:
        return "ELF";
    case Format::Binary:
        return "binary";
    case Format::CArray:
        return "C array";
    case Format::Unknown:
        break;
    }
    return "unknown";
}

Format formatFromKey(std::string_view key)
{
    std::string k;
    for (char c : key)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            k += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (k == "hex" || k == "ihex" || k == "ihx")
        return Format::IntelHex;
    if (k == "srec" || k == "s19" || k == "s28" || k == "s37" || k == "mot" || k == "srecord")
        return Format::SRecord;
    if (k == "titxt" || k == "txt" || k == "ti-txt")
        return Format::TiTxt;
    if (k == "elf")
        return Format::Elf;
    if (k == "bin" || k == "binary" || k == "raw")
        return Format::Binary;
    if (k == "c" || k == "carray")
        return Format::CArray;
    return Format::Unknown;
}

namespace {

enum class Encoding { Bytes, Utf8Bom, Utf16Le, Utf16Be };

Encoding encodingOf(const std::uint8_t* head, std::size_t n)
{
    if (n >= 3 && head[0] == 0xef && head[1] == 0xbb && head[2] == 0xbf)
        return Encoding::Utf8Bom;  // an editor's byte order mark
    if (n >= 2 && head[0] == 0xff && head[1] == 0xfe)
        return Encoding::Utf16Le;  // what Windows editors save as "Unicode"
    if (n >= 2 && head[0] == 0xfe && head[1] == 0xff)
        return Encoding::Utf16Be;
    return Encoding::Bytes;
}

std::size_t bomLength(Encoding e)
{
    return e == Encoding::Utf8Bom ? 3 : e == Encoding::Bytes ? 0 : 2;
}

// One UTF-16 code unit as the text readers see it: ASCII as itself, any
// other unit as its UTF-8 bytes (which no reader takes, so the line is
// refused showing them).
void appendUnit(std::string& out, unsigned u)
{
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xe0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    }
}

// The text of the file's start with its byte order mark set aside.
std::string headText(const std::uint8_t* head, std::size_t n)
{
    const Encoding e = encodingOf(head, n);
    const std::size_t skip = bomLength(e);
    if (e == Encoding::Bytes || e == Encoding::Utf8Bom)
        return std::string(reinterpret_cast<const char*>(head) + skip, n - skip);
    std::string out;
    for (std::size_t i = skip; i + 1 < n; i += 2)
        appendUnit(out, e == Encoding::Utf16Le ? head[i] | (head[i + 1] << 8) : (head[i] << 8) | head[i + 1]);
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A line a person could have typed: printable ASCII and tabs.
bool isTextLine(std::string_view l)
{
    for (char c : l)
        if (!(c == '\t' || c == '\r' || (c >= 0x20 && c < 0x7f)))
            return false;
    return true;
}

// A line of TI-TXT data: byte pairs of hex digits between blanks.
bool isTiTxtData(std::string_view l)
{
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < l.size();) {
        if (isBlank(l[i])) {
            ++i;
            continue;
        }
        if (i + 1 >= l.size() || !isHexDigit(l[i]) || !isHexDigit(l[i + 1]) || (i + 2 < l.size() && !isBlank(l[i + 2])))
            return false;
        ++pairs;
        i += 2;
    }
    return pairs > 0;
}

// The format a record line starts, if any.
Format recordFormat(std::string_view l)
{
    if (l.empty())
        return Format::Unknown;
    if (l[0] == ':')
        return Format::IntelHex;
    if ((l[0] == 'S' || l[0] == 's') && l.size() > 1 && l[1] >= '0' && l[1] <= '9')
        return Format::SRecord;
    if (l[0] == '@')
        return Format::TiTxt;
    return Format::Unknown;
}

std::string_view withoutLeadingBlanks(std::string_view l)
{
    while (!l.empty() && isBlank(l.front()))
        l.remove_prefix(1);
    return l;
}

}  // namespace

Format detectFormat(const std::uint8_t* head, std::size_t n)
{
    if (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return Format::Elf;
    const std::string text = headText(head, n);
    std::string_view rest = text;
    bool first = true, tiTxtData = false;
    // The first line that is not blank decides; lines of text before the
    // first record (a comment an editor or script put there) let the record
    // lines after them decide, and the reader then refuses those lines.
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view l = withoutLeadingBlanks(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (l.empty())
            continue;
        if (const Format f = recordFormat(l); f != Format::Unknown)
            return f == Format::TiTxt || !tiTxtData ? f : Format::Unknown;
        if (first && isTiTxtData(l))
            tiTxtData = true;  // TI-TXT if an @address follows
        else if (!isTextLine(l))
            return Format::Unknown;
        first = false;
    }
    return Format::Unknown;
}

std::string describeHead(const std::uint8_t* head, std::size_t n)
{
    if (n == 0)
        return "empty file";
    const std::string text = headText(head, n);
    if (std::all_of(text.begin(), text.end(), isBlank))
        return n < kDetectHead ? std::string("blank file: no records")
                               : printf8("starts with more than %zu blank bytes", n - 1);
    struct Magic {
        const char* bytes;
        std::size_t n;
        const char* what;
    };
    static const Magic kMagic[] = {
        {"\x1f\x8b", 2, "gzip"},
        {"PK\x03\x04", 4, "zip"},
        {"\xfd"
         "7zXZ",
         5, "xz"},
        {"BZh", 3, "bzip2"},
        {"\x28\xb5\x2f\xfd", 4, "zstd"},
        {"7z\xbc\xaf", 4, "7-Zip"},
        {"\x89PNG", 4, "PNG"},
        {"%PDF", 4, "PDF"},
    };
    auto bytes = [&](std::size_t k) {
        std::string s = "starts with bytes";
        for (std::size_t i = 0; i < k && i < n; ++i)
            s += printf8(" %02x", head[i]);
        return s;
    };
    for (const Magic& m : kMagic)
        if (n >= m.n && std::memcmp(head, m.bytes, m.n) == 0)
            return bytes(m.n) + ": " + m.what + "?";
    std::string_view l = withoutLeadingBlanks(text);
    l = l.substr(0, l.find('\n'));
    while (!l.empty() && isBlank(l.back()))
        l.remove_suffix(1);
    if (!l.empty() && isTextLine(l)) {
        constexpr std::size_t kShown = 24;
        return "starts with text \"" + std::string(l.substr(0, kShown)) + (l.size() > kShown ? "...\"" : "\"");
    }
    return bytes(4);
}

namespace {

// The longest line a text reader takes, without its line end ("\n" or
// "\r\n"). Every line is held to it, whether it lies inside one read chunk
// or spans two.
constexpr std::size_t kMaxLine = 65536;
// Bytes one line can give: two hex digits a byte.
constexpr std::size_t kMaxRecordBytes = kMaxLine / 2 + 1;

struct HexTable {
    std::int8_t v[256];
    constexpr HexTable() : v()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = -1;
        for (int i = 0; i < 10; ++i)
            v['0' + i] = static_cast<std::int8_t>(i);
        for (int i = 0; i < 6; ++i) {
            v['a' + i] = static_cast<std::int8_t>(10 + i);
            v['A' + i] = static_cast<std::int8_t>(10 + i);
        }
    }
};
constexpr HexTable kHex;

#if defined(__MINGW32__)
std::string printf8(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
std::string printf8(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif
std::string printf8(const char* format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return std::string(buf, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

// A character as shown in a message: printable ASCII as itself, else its code.
std::string shownChar(unsigned char c)
{
    if (c >= 0x21 && c < 0x7f && c != '\'')
        return printf8("'%c'", c);
    return printf8("0x%02X", c);
}

std::string_view trimLine(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Shared by the readers: diagnostics, the builder, the record counts.
class Reader {
public:
    Reader(ReadResult& res, std::uint64_t expected) : res_(res), builder_(expected) {}
    virtual ~Reader() = default;
    virtual void line(std::string_view text, std::uint64_t no) = 0;
    virtual void end() {}

    bool stopped() const { return stopped_; }
    ImageBuilder& builder() { return builder_; }

    void error(std::uint64_t no, const std::string& text)
    {
        ++res_.errors;
        if (res_.diagnostics.size() < kMaxDiagnostics)
            res_.diagnostics.push_back({no, true, no ? printf8("line %" PRIu64 ": ", no) + text : text});
    }
    void note(std::uint64_t no, const std::string& text)
    {
        ++res_.notes;
        if (res_.diagnostics.size() < kMaxDiagnostics)
            res_.diagnostics.push_back({no, false, no ? printf8("line %" PRIu64 ": ", no) + text : text});
    }
    bool wantsText() const { return res_.diagnostics.size() < kMaxDiagnostics; }
    void lineTooLong(std::uint64_t no) { error(no, printf8("line longer than %zu characters", kMaxLine)); }

    // Bytes of one record at `address`; `limit` is the end of the address
    // space the record can reach (2^16 for S1, 2^32 for Intel HEX, ...).
    void data(std::uint64_t address, const std::uint8_t* p, std::size_t n, std::uint64_t no, std::uint64_t limit)
    {
        if (n == 0)
            return;
        if (address >= limit || n > limit - address) {
            if (wantsText())
                error(no, printf8("address overflow: %zu bytes at 0x%" PRIX64 " pass the last address 0x%" PRIX64, n,
                                  address, limit - 1));
            else
                error(no, "");
            return;
        }
        const AddOutcome out = builder_.add(address, p, n);
        switch (out.kind) {
        case AddOutcome::Added:
            break;
        case AddOutcome::IdenticalOverlap:
            if (wantsText())
                note(no, printf8("overlaps data read before at 0x%" PRIX64 " with the same bytes (accepted)",
                                 out.overlapAt));
            else
                note(no, "");
            break;
        case AddOutcome::DifferingOverlap:
            if (wantsText())
                error(no, printf8("overlapping data differs at 0x%" PRIX64 ": 0x%02X read before, 0x%02X here",
                                  out.differsAt, out.held, out.offered));
            else
                error(no, "");
            break;
        case AddOutcome::TooMuchData:
            res_.status = ReadResult::Status::TooMuchData;
            stopped_ = true;
            break;
        case AddOutcome::AddressOverflow:
            error(no, "address overflow");
            break;
        }
    }

    // Hex digit pairs of `s` into out. False after reporting a non-hex
    // character, an odd count or more pairs than `out` holds (a line the
    // splitter let through is never that long; the check keeps the buffer
    // safe whatever the caller passes).
    bool decode(std::string_view s, std::size_t column, std::span<std::uint8_t> out, std::uint64_t no)
    {
        const std::size_t pairs = s.size() / 2;
        if (pairs > out.size()) {
            lineTooLong(no);
            return false;
        }
        int bad = 0;
        for (std::size_t i = 0; i < pairs; ++i) {
            const int hi = kHex.v[static_cast<unsigned char>(s[2 * i])];
            const int lo = kHex.v[static_cast<unsigned char>(s[2 * i + 1])];
            bad |= hi | lo;
            out[i] = static_cast<std::uint8_t>((hi << 4) | (lo & 0x0f));
        }
        if (s.size() % 2)
            bad |= kHex.v[static_cast<unsigned char>(s.back())];
        if (bad < 0) {
            for (std::size_t i = 0; i < s.size(); ++i)
                if (kHex.v[static_cast<unsigned char>(s[i])] < 0) {
                    error(no, printf8("non-hex character %s in column %zu",
                                      shownChar(static_cast<unsigned char>(s[i])).c_str(), column + i));
                    return false;
                }
        }
        if (s.size() % 2) {
            error(no, "bad length: odd number of hex digits");
            return false;
        }
        return true;
    }

    // Trims `text`; false for a blank line, and for a line after the end
    // record, which is reported as `afterEnd`.
    bool recordLine(std::string_view& text, std::uint64_t no, const char* afterEnd)
    {
        text = trimLine(text);
        if (text.empty())
            return false;
        if (ended_) {
            error(no, afterEnd);
            return false;
        }
        return true;
    }

protected:
    ReadResult& res_;
    ImageBuilder builder_;
    bool stopped_ = false;
    bool ended_ = false;  // the format's end record was read
};

std::uint32_t be(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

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

// Lines out of chunks: complete lines go to the reader, the tail waits for
// the next chunk. A line longer than kMaxLine is reported once, with its
// number, and skipped; no reader ever sees one.
class LineSplitter {
public:
    explicit LineSplitter(Reader& r) : r_(r) {}
    void feed(const char* p, std::size_t n)
    {
        while (n > 0 && !r_.stopped()) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
            const std::size_t len = nl ? static_cast<std::size_t>(nl - p) : n;
            if (!skipping_) {
                const std::size_t total = carry_.size() + len;
                // One character more may wait: it may be the '\r' of "\r\n".
                const char last = len > 0 ? p[len - 1] : (carry_.empty() ? '\0' : carry_.back());
                if (total > kMaxLine + 1 || (nl && tooLong(total, last))) {
                    r_.lineTooLong(no_ + 1);
                    carry_.clear();
                    skipping_ = true;
                } else if (!carry_.empty() || !nl) {
                    carry_.append(p, len);
                }
            }
            if (!nl)
                return;
            ++no_;
            if (!skipping_) {
                if (carry_.empty())
                    r_.line(std::string_view(p, len), no_);
                else
                    r_.line(carry_, no_);
            }
            carry_.clear();
            skipping_ = false;
            p += len + 1;
            n -= len + 1;
        }
    }
    void finish()
    {
        if (!r_.stopped() && !skipping_ && !carry_.empty()) {
            ++no_;
            if (tooLong(carry_.size(), carry_.back()))
                r_.lineTooLong(no_);
            else
                r_.line(carry_, no_);
        } else if (!carry_.empty() || skipping_) {
            ++no_;
        }
        if (!r_.stopped())
            r_.end();
    }
    std::uint64_t lines() const { return no_; }

private:
    // A whole line of `total` characters ending in `last`: over the limit
    // once a closing '\r' is set aside.
    static bool tooLong(std::size_t total, char last) { return total > kMaxLine + (last == '\r' ? 1 : 0); }

    Reader& r_;
    std::string carry_;
    std::uint64_t no_ = 0;
    bool skipping_ = false;
};

// --- where the bytes come from ---------------------------------------------------

class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to n bytes at `offset`; the count read, or -1 with errno-style error.
    virtual long long readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int& error) = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::uint64_t size() const override { return n_; }
    long long readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int&) override
    {
        if (offset >= n_)
            return 0;
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, n_ - offset));
        std::memcpy(out, p_ + offset, k);
        return static_cast<long long>(k);
    }
    const std::uint8_t* data() const { return p_; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

class FileSource : public Source {
public:
    explicit FileSource(platform::ReadOnlyFile file) : file_(std::move(file)) {}
    std::uint64_t size() const override { return file_.size(); }
    long long readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int& error) override
    {
        return file_.readAt(offset, out, n, error);
    }

private:
    platform::ReadOnlyFile file_;
};

bool progressSays(const ReadOptions& o, std::uint64_t done, std::uint64_t total)
{
    return !o.progress || o.progress(done, total);
}

// UTF-16 text into the bytes the readers take, chunk by chunk (a code unit
// may span two chunks).
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big) : big_(big) {}
    std::string_view decode(const std::uint8_t* p, std::size_t n)
    {
        out_.clear();
        std::size_t i = 0;
        if (pending_ >= 0 && n > 0) {
            unit(static_cast<std::uint8_t>(pending_), p[0]);
            pending_ = -1;
            i = 1;
        }
        for (; i + 1 < n; i += 2)
            unit(p[i], p[i + 1]);
        if (i < n)
            pending_ = p[i];
        return out_;
    }
    // A last byte without its pair is shown as such to the reader.
    std::string_view finish()
    {
        out_.clear();
        if (pending_ >= 0)
            out_.push_back(static_cast<char>(0xff));
        pending_ = -1;
        return out_;
    }

private:
    void unit(std::uint8_t a, std::uint8_t b) { appendUnit(out_, big_ ? (a << 8) | b : a | (b << 8)); }
    bool big_;
    int pending_ = -1;
    std::string out_;
};

void readText(Source& src, Reader& reader, ReadResult& res, const ReadOptions& o, Encoding encoding)
{
    LineSplitter split(reader);
    const std::uint64_t skip = std::min<std::uint64_t>(bomLength(encoding), src.size());
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    Utf16Decoder decoder(encoding == Encoding::Utf16Be);
    auto* mem = dynamic_cast<MemorySource*>(&src);
    if (mem && !utf16) {
        split.feed(reinterpret_cast<const char*>(mem->data() + skip), static_cast<std::size_t>(mem->size() - skip));
    } else {
        const std::size_t chunk = mem ? std::size_t{1} << 16 : kReadChunk;
        std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[chunk]);
        std::uint64_t offset = skip;
        while (offset < src.size() && !reader.stopped()) {
            int err = 0;
            const long long r = src.readAt(offset, buf.get(), chunk, err);
            if (r < 0) {
                res.status = ReadResult::Status::OpenFailed;
                res.reason = printf8("read error at byte %" PRIu64 ": ", offset) + std::generic_category().message(err);
                return;
            }
            if (r == 0)
                break;
            if (utf16) {
                const std::string_view t = decoder.decode(buf.get(), static_cast<std::size_t>(r));
                split.feed(t.data(), t.size());
            } else {
                split.feed(reinterpret_cast<const char*>(buf.get()), static_cast<std::size_t>(r));
            }
            offset += static_cast<std::uint64_t>(r);
            if (!progressSays(o, offset, src.size())) {
                res.status = ReadResult::Status::Cancelled;
                return;
            }
        }
        if (utf16 && !reader.stopped()) {
            const std::string_view t = decoder.finish();
            split.feed(t.data(), t.size());
        }
    }
    split.finish();
    res.lines = split.lines();
}

// Copies [offset, offset + n) of the source to `address` in the image.
bool copyBytes(Source& src, std::uint64_t offset, std::uint64_t n, std::uint64_t address, Reader& reader,
               ReadResult& res, const ReadOptions& o, std::uint64_t& progressDone, std::uint64_t limit)
{
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(n, std::uint64_t{1} << 20)));
    for (std::uint64_t done = 0; done < n && !reader.stopped();) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), n - done));
        int err = 0;
        const long long r = src.readAt(offset + done, buf.data(), k, err);
        if (r < 0 || static_cast<std::size_t>(r) != k) {
            res.status = ReadResult::Status::OpenFailed;
            res.reason = r < 0 ? printf8("read error at byte %" PRIu64 ": ", offset + done) +
                                     std::generic_category().message(err)
                               : printf8("file ended at byte %" PRIu64 " while it was read", offset + done);
            return false;
        }
        reader.data(address + done, buf.data(), k, 0, limit);
        done += k;
        progressDone += k;
        if (!progressSays(o, progressDone, src.size())) {
            res.status = ReadResult::Status::Cancelled;
            return false;
        }
    }
    return true;
}

class NoLines : public Reader {
public:
    using Reader::Reader;
    void line(std::string_view, std::uint64_t) override {}
};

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

std::uint64_t field(const std::uint8_t* p, int n, bool little)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= std::uint64_t{p[little ? i : n - 1 - i]} << (8 * i);
    return v;
}

struct ProgramHeader {
    std::uint32_t type = 0;
    std::uint64_t offset = 0, vaddr = 0, paddr = 0, filesz = 0, memsz = 0;
};

constexpr std::uint32_t kPtLoad = 1;
constexpr std::uint32_t kPtTls = 7;
constexpr std::uint32_t kShtNull = 0;
constexpr std::uint32_t kShtStrtab = 3;
constexpr std::uint32_t kShtNobits = 8;
constexpr std::uint64_t kShfAlloc = 0x2;
constexpr std::uint64_t kShfTls = 0x400;

// A section name as shown: printable ASCII kept, anything else '?', long
// names cut.
std::string shownName(std::string_view n)
{
    constexpr std::size_t kMax = 64;
    std::string s;
    for (std::size_t i = 0; i < n.size() && i < kMax; ++i)
        s.push_back(n[i] >= 0x20 && n[i] < 0x7f ? n[i] : '?');
    if (n.size() > kMax)
        s += "...";
    return s;
}

class ElfReader {
public:
    ElfReader(Source& src, ReadResult& res, const ReadOptions& o) : src_(src), res_(res), o_(o), r_(res, 0) {}

    // ELF (System V ABI, generic ABI 4.1). What a programmer gets is what
    // the linker put in sections: every allocated section with contents
    // (SHF_ALLOC, not SHT_NOBITS, not empty) at its load address. Bytes of a
    // PT_LOAD segment outside them (the ELF and program headers of a file
    // linked with large pages, alignment padding) are not the program's and
    // stay gaps. Only a file without section headers is read by segments.
    void run()
    {
        if (!header())
            return;
        if (type_ == 1) {  // ET_REL
            r_.error(0, "ELF header: a relocatable object (ET_REL): its sections have no addresses yet; link it first");
            return;
        }
        if (!programHeaders())
            return;
        res_.image.entry = entry_;
        if (shoff_ == 0 && shnum_ == 0)
            segments();
        else
            sections();
        if (!r_.stopped() && res_.status == ReadResult::Status::Ok) {
            std::optional<std::uint64_t> e = res_.image.entry;
            res_.image = r_.builder().finish();
            res_.image.entry = e;
        }
    }

private:
    std::uint64_t get(const std::uint8_t* p, int n) const { return field(p, n, little_); }

    bool header()
    {
        std::uint8_t h[64] = {};
        int err = 0;
        const long long got = src_.readAt(0, h, sizeof h, err);
        if (got < 16 || h[0] != 0x7f || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') {
            r_.error(0, "ELF header: not an ELF file");
            return false;
        }
        is64_ = h[4] == 2;
        little_ = h[5] == 1;
        if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) {
            r_.error(0, printf8("ELF header: unknown class %u or byte order %u", h[4], h[5]));
            return false;
        }
        if (got < (is64_ ? 64 : 52)) {
            r_.error(0, "ELF header: the file ends inside the header");
            return false;
        }
        type_ = static_cast<unsigned>(get(h + 16, 2));
        entry_ = is64_ ? get(h + 24, 8) : get(h + 24, 4);
        phoff_ = is64_ ? get(h + 32, 8) : get(h + 28, 4);
        shoff_ = is64_ ? get(h + 40, 8) : get(h + 32, 4);
        phentsize_ = static_cast<unsigned>(get(h + (is64_ ? 54 : 42), 2));
        phnum_ = static_cast<unsigned>(get(h + (is64_ ? 56 : 44), 2));
        shentsize_ = static_cast<unsigned>(get(h + (is64_ ? 58 : 46), 2));
        shnum_ = get(h + (is64_ ? 60 : 48), 2);
        shstrndx_ = get(h + (is64_ ? 62 : 50), 2);
        limit_ = is64_ ? UINT64_MAX : kAddressSpace32;
        return true;
    }

    bool programHeaders()
    {
        const unsigned need = is64_ ? 56 : 32;
        if (phnum_ == 0xffff) {
            r_.error(0, "ELF header: more than 65534 program headers");
            return false;
        }
        if (phnum_ > 0 && phentsize_ < need) {
            r_.error(0, printf8("ELF header: program header size %u, at least %u expected", phentsize_, need));
            return false;
        }
        ph_.reserve(phnum_);
        for (unsigned i = 0; i < phnum_; ++i) {
            const std::uint64_t at = phoff_ + std::uint64_t{i} * phentsize_;
            std::uint8_t p[56] = {};
            int err = 0;
            if (phoff_ > src_.size() || at + need > src_.size() || src_.readAt(at, p, need, err) != need) {
                r_.error(0, printf8("ELF program header %u: beyond the end of the file", i));
                return false;
            }
            ProgramHeader h;
            h.type = static_cast<std::uint32_t>(get(p, 4));
            h.offset = is64_ ? get(p + 8, 8) : get(p + 4, 4);
            h.vaddr = is64_ ? get(p + 16, 8) : get(p + 8, 4);
            h.paddr = is64_ ? get(p + 24, 8) : get(p + 12, 4);
            h.filesz = is64_ ? get(p + 32, 8) : get(p + 16, 4);
            h.memsz = is64_ ? get(p + 40, 8) : get(p + 20, 4);
            ph_.push_back(h);
        }
        return true;
    }

    // Bytes of the file put at `address`; what goes wrong with them (an
    // overlap) is told as `what`'s.
    bool load(std::uint64_t offset, std::uint64_t n, std::uint64_t address, const std::string& what)
    {
        if (n > kMaxDataBytes || r_.builder().dataBytes() + n > kMaxDataBytes) {
            res_.status = ReadResult::Status::TooMuchData;
            return false;
        }
        if (offset > src_.size() || n > src_.size() - offset) {
            r_.error(0, what + printf8(": its %" PRIu64 " bytes at file offset 0x%" PRIX64 " pass the end of the file",
                                       n, offset));
            return true;
        }
        if (address >= limit_ || n > limit_ - address) {
            r_.error(0, what + printf8(": address overflow: %" PRIu64 " bytes at 0x%" PRIX64, n, address));
            return true;
        }
        const std::size_t before = res_.diagnostics.size();
        if (!copyBytes(src_, offset, n, address, r_, res_, o_, done_, limit_))
            return false;
        for (std::size_t k = before; k < res_.diagnostics.size(); ++k)
            res_.diagnostics[k].text = what + ": " + res_.diagnostics[k].text;
        return true;
    }

    // The file bytes of each PT_LOAD program header at its physical address;
    // the rest of a segment (p_memsz beyond p_filesz) is zeroed at run time
    // and holds nothing to program.
    void segments()
    {
        for (unsigned i = 0; i < ph_.size() && !r_.stopped(); ++i) {
            const ProgramHeader& h = ph_[i];
            if (h.type != kPtLoad || h.filesz == 0)
                continue;
            ++res_.recordCounts[0];
            if (!load(h.offset, h.filesz, h.paddr, printf8("ELF program header %u", i)))
                return;
        }
    }

    // The load address of an allocated section with contents, as the GNU
    // tools give it: within the segment whose file bytes and addresses hold
    // it, at the segment's physical address plus the section's place in the
    // segment's file bytes (a segment may pack sections of several run
    // addresses one after the other); else, and when every p_paddr is 0 (some
    // linkers leave them so), its own address.
    std::uint64_t loadAddress(std::uint64_t flags, std::uint64_t addr, std::uint64_t offset, std::uint64_t size) const
    {
        bool anyPaddr = false;
        for (const ProgramHeader& h : ph_)
            anyPaddr |= h.paddr != 0;
        if (!anyPaddr)
            return addr;
        const std::uint32_t want = (flags & kShfTls) ? kPtTls : kPtLoad;
        for (const ProgramHeader& h : ph_) {
            if (h.type != want || offset < h.offset || addr < h.vaddr)
                continue;
            const std::uint64_t inFile = offset - h.offset, inMemory = addr - h.vaddr;
            if (inFile <= h.filesz && size <= h.filesz - inFile && inMemory <= h.memsz && size <= h.memsz - inMemory)
                return h.paddr + inFile;
        }
        return addr;
    }

    struct SectionHeader {
        std::uint64_t name = 0, type = 0, flags = 0, addr = 0, offset = 0, size = 0, link = 0;
    };

    bool sectionHeader(std::uint64_t i, SectionHeader& s)
    {
        const unsigned need = is64_ ? 64 : 40;
        // The table is read in blocks: a file may have many thousands. An
        // entry larger than a block is read alone (only its first bytes mean
        // anything).
        const std::uint64_t perBlock = std::max<std::uint64_t>(1, sizeof block_ / shentsize_);
        const std::uint64_t first = i / perBlock * perBlock;
        if (!blockValid_ || first != blockFirst_) {
            const std::uint64_t n =
                perBlock == 1 ? need : std::min<std::uint64_t>(perBlock, count_ - first) * shentsize_;
            int err = 0;
            if (src_.readAt(shoff_ + first * shentsize_, block_, static_cast<std::size_t>(n), err) !=
                static_cast<long long>(n)) {
                res_.status = ReadResult::Status::OpenFailed;
                res_.reason = printf8("read error at byte %" PRIu64, shoff_ + first * shentsize_);
                return false;
            }
            blockFirst_ = first;
            blockValid_ = true;
        }
        const std::uint8_t* p = block_ + (i - first) * shentsize_;
        s.name = get(p, 4);
        s.type = get(p + 4, 4);
        s.flags = is64_ ? get(p + 8, 8) : get(p + 8, 4);
        s.addr = is64_ ? get(p + 16, 8) : get(p + 12, 4);
        s.offset = is64_ ? get(p + 24, 8) : get(p + 16, 4);
        s.size = is64_ ? get(p + 32, 8) : get(p + 20, 4);
        s.link = is64_ ? get(p + 40, 4) : get(p + 24, 4);
        return true;
    }

    // Faults of the section header table refuse the file: its sections
    // cannot be trusted, and its segments hold bytes no section does.
    void sections()
    {
        const unsigned need = is64_ ? 64 : 40;
        if (shoff_ == 0) {
            r_.error(0, printf8("ELF header: %" PRIu64 " section headers at file offset 0", shnum_));
            return;
        }
        if (shentsize_ < need) {
            r_.error(0, printf8("ELF header: section header size %u, at least %u expected", shentsize_, need));
            return;
        }
        if (shoff_ > src_.size() || src_.size() - shoff_ < shentsize_) {
            r_.error(0, printf8("ELF header: the section headers at file offset 0x%" PRIX64 " pass the end of the file",
                                shoff_));
            return;
        }
        count_ = 1;
        SectionHeader zero;
        if (!sectionHeader(0, zero))
            return;
        // More than 0xff00 sections: the count and the name table's index
        // are kept in section 0 (generic ABI, "Extended Section Indexes").
        count_ = shnum_ != 0 ? shnum_ : zero.size;
        if (shstrndx_ == 0xffff)
            shstrndx_ = zero.link;
        blockValid_ = false;
        if (count_ == 0) {
            r_.error(0, "ELF header: section headers without a count");
            return;
        }
        if (count_ > (src_.size() - shoff_) / shentsize_) {
            r_.error(0, printf8("ELF header: %" PRIu64 " section headers of %u bytes at file offset 0x%" PRIX64
                                " pass the end of the file",
                                count_, shentsize_, shoff_));
            return;
        }
        std::string names;
        bool haveNames = false;
        if (shstrndx_ != 0) {
            if (shstrndx_ >= count_) {
                r_.error(0, printf8("ELF header: section name table %" PRIu64 ", but the file has %" PRIu64 " sections",
                                    shstrndx_, count_));
                return;
            }
            SectionHeader t;
            if (!sectionHeader(shstrndx_, t))
                return;
            if (t.type != kShtStrtab) {
                r_.error(0, printf8("ELF section %" PRIu64 ": the section name table is of type %" PRIu64
                                    ", not SHT_STRTAB",
                                    shstrndx_, t.type));
                return;
            }
            if (t.offset > src_.size() || t.size > src_.size() - t.offset || t.size > kMaxDataBytes) {
                r_.error(0, printf8("ELF section %" PRIu64 ": the section name table's %" PRIu64
                                    " bytes at file offset 0x%" PRIX64 " pass the end of the file",
                                    shstrndx_, t.size, t.offset));
                return;
            }
            names.resize(static_cast<std::size_t>(t.size));
            int err = 0;
            if (t.size > 0 && src_.readAt(t.offset, reinterpret_cast<std::uint8_t*>(names.data()), names.size(), err) !=
                                  static_cast<long long>(names.size())) {
                res_.status = ReadResult::Status::OpenFailed;
                res_.reason = printf8("read error at byte %" PRIu64, t.offset);
                return;
            }
            haveNames = true;
        }
        for (std::uint64_t i = 1; i < count_ && !r_.stopped(); ++i) {
            SectionHeader s;
            if (!sectionHeader(i, s))
                return;
            std::string name;
            if (haveNames) {
                if (s.name >= names.size()) {
                    r_.error(0, printf8("ELF section %" PRIu64 ": name at 0x%" PRIX64
                                        " outside the section name table of %zu bytes",
                                        i, s.name, names.size()));
                    continue;
                }
                const std::size_t from = static_cast<std::size_t>(s.name);
                const std::size_t end = names.find('\0', from);
                if (end == std::string::npos) {
                    r_.error(
                        0, printf8("ELF section %" PRIu64 ": its name runs past the end of the section name table", i));
                    continue;
                }
                name = shownName(std::string_view(names).substr(from, end - from));
            }
            const std::string what = printf8("ELF section %" PRIu64, i) + (name.empty() ? "" : " (" + name + ")");
            const bool contents = s.type != kShtNull && s.type != kShtNobits && s.size > 0;
            if (contents && (s.offset > src_.size() || s.size > src_.size() - s.offset)) {
                r_.error(0,
                         what + printf8(": its %" PRIu64 " bytes at file offset 0x%" PRIX64 " pass the end of the file",
                                        s.size, s.offset));
                continue;
            }
            if (!contents || !(s.flags & kShfAlloc))
                continue;
            const std::uint64_t lma = loadAddress(s.flags, s.addr, s.offset, s.size);
            ++res_.recordCounts[1];
            if (res_.sections.size() < kMaxListedSections)
                res_.sections.push_back({name, lma, s.addr, s.size});
            if (!load(s.offset, s.size, lma, what))
                return;
        }
        for (const ProgramHeader& h : ph_)
            if (h.type == kPtLoad && h.filesz > 0)
                ++res_.recordCounts[0];
    }

    Source& src_;
    ReadResult& res_;
    const ReadOptions& o_;
    NoLines r_;
    bool is64_ = false, little_ = true;
    unsigned type_ = 0, phentsize_ = 0, phnum_ = 0, shentsize_ = 0;
    std::uint64_t entry_ = 0, phoff_ = 0, shoff_ = 0, shnum_ = 0, shstrndx_ = 0, limit_ = 0;
    std::uint64_t count_ = 0;
    std::vector<ProgramHeader> ph_;
    std::uint64_t done_ = 0;  // bytes copied, for the progress
    std::uint8_t block_[16384];
    std::uint64_t blockFirst_ = 0;
    bool blockValid_ = false;
};

void readElf(Source& src, ReadResult& res, const ReadOptions& o)
{
    ElfReader(src, res, o).run();
}

ReadResult readFrom(Source& src, const std::uint8_t* head, std::size_t headLen, const ReadOptions& o)
{
    ReadResult res;
    res.fileSize = src.size();
    res.format = o.format == Format::Unknown ? detectFormat(head, headLen) : o.format;
    if (o.format == Format::Unknown && res.format == Format::Unknown) {
        // Refused, never read as raw binary: a text file that is not quite
        // one of the formats, a compressed one, random bytes.
        res.reason = describeHead(head, headLen);
        const std::string text = headText(head, headLen);
        const bool blank = std::all_of(text.begin(), text.end(), isBlank) && headLen < kDetectHead;
        res.status = blank ? ReadResult::Status::Empty : ReadResult::Status::Unrecognised;
        return res;
    }
    switch (res.format) {
    case Format::Binary:
    case Format::CArray:  // written only; read as bytes
        res.format = Format::Binary;
        readBinary(src, res, o);
        break;
    case Format::Elf:
        readElf(src, res, o);
        break;
    case Format::IntelHex:
    case Format::SRecord:
    case Format::TiTxt: {
        // Each data byte takes at least two characters.
        const std::uint64_t expected = src.size() / 2;
        std::unique_ptr<Reader> r;
        if (res.format == Format::IntelHex)
            r = std::make_unique<HexReader>(res, expected);
        else if (res.format == Format::SRecord)
            r = std::make_unique<SRecReader>(res, expected);
        else
            r = std::make_unique<TiTxtReader>(res, expected);
        readText(src, *r, res, o, encodingOf(head, headLen));
        if (res.status == ReadResult::Status::Ok) {
            std::optional<std::uint64_t> entry = res.image.entry;
            std::string header = std::move(res.image.header);
            res.image = r->builder().finish();
            res.image.entry = entry;
            res.image.header = std::move(header);
        }
        break;
    }
    case Format::Unknown:
        break;
    }
    if (res.status != ReadResult::Status::Ok)
        res.image = Image();
    return res;
}

}  // namespace

ReadResult readImageBytes(const std::uint8_t* data, std::size_t n, const ReadOptions& options)
{
    MemorySource src(data, n);
    return readFrom(src, data, std::min<std::size_t>(n, kDetectHead), options);
}

ReadResult readImageFile(const std::filesystem::path& path, const ReadOptions& options)
{
    platform::ReadOnlyFile file(path);
    if (!file.isOpen()) {
        ReadResult r;
        r.status = ReadResult::Status::OpenFailed;
        r.refusal = file.refusal();
        r.error = file.error();
        r.reason = platform::refusalReason(file.refusal(), file.error());
        return r;
    }
    FileSource src(std::move(file));
    std::uint8_t head[kDetectHead];
    int err = 0;
    const long long h = src.readAt(0, head, sizeof head, err);
    if (h < 0) {
        ReadResult r;
        r.status = ReadResult::Status::OpenFailed;
        r.reason = std::generic_category().message(err);
        return r;
    }
    return readFrom(src, head, static_cast<std::size_t>(h), options);
}

}  // namespace korvex::image
