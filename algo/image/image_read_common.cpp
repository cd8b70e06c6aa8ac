/*
 * Detects an image file's format from its first bytes, runs the matching reader and supplies
 * helpers the readers share. readFrom takes the format asked for or detects it, then gives binary
 * formats the Source itself, while text formats go through readText. There a byte order mark is
 * skipped, UTF-16 is decoded, and LineSplitter turns chunks into whole lines for a Reader. The
 * outcome gathers in one ReadResult: its status tells whether reading ran through, and a status
 * other than Ok leaves with an empty image. For text, the image is taken from the reader's builder
 * only after the last line and the end call.
 */
#include "algo/image/image_read_common.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace korvex::image {

using namespace read_internal;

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
    case Format::Uf2:
        return "uf2";
    case Format::DfuSe:
        return "dfu";
    case Format::McuBoot:
        return "mcuboot";
    case Format::EspApp:
        return "esp";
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
    case Format::Uf2:
        return "UF2";
    case Format::DfuSe:
        return "DfuSe";
    case Format::McuBoot:
        return "MCUboot image";
    case Format::EspApp:
        return "ESP-IDF app image";
    case Format::Unknown:
        break;
    }
    return "unknown";
}

// Blanks are dropped wherever they stand, so "S 19" is read as "s19". Lower case is made by hand
// for ASCII letters, which keeps the result independent of the locale.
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
    if (k == "uf2")
        return Format::Uf2;
    if (k == "dfu" || k == "dfuse")
        return Format::DfuSe;
    return Format::Unknown;
}

namespace {

// Bytes means that no mark was found; it says nothing about what the content is.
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
        // Three bytes cover the rest of the 16-bit range: 0x20AC becomes e2 82 ac. Halves of a
        // surrogate pair are encoded one by one, not joined into one character.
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
    // Stops before an odd last byte, which has no partner to form a unit with.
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
        // A pair must be followed by a blank or the end of the line: "12 34" passes, while "123"
        // fails at its third character.
        if (i + 1 >= l.size() || !isHexDigit(l[i]) || !isHexDigit(l[i + 1]) || (i + 2 < l.size() && !isBlank(l[i + 2])))
            return false;
        ++pairs;
        i += 2;
    }
    // A line of blanks alone has no pairs and is not data.
    return pairs > 0;
}

// The format a record line starts, if any.
Format recordFormat(std::string_view l)
{
    if (l.empty())
        return Format::Unknown;
    if (l[0] == ':')
        return Format::IntelHex;
    // The digit is required so that ordinary words starting with S are not taken for records.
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
    // The exact binary signatures are tried before the content is looked at as text.
    if (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return Format::Elf;
    // UF2: both start magics of the first block, "UF2\n" and 0x9E5D5157.
    if (n >= 8 && std::memcmp(head, "UF2\n\x57\x51\x5d\x9e", 8) == 0)
        return Format::Uf2;
    // DfuSe: the prefix signature (a version other than 1 is refused by
    // the reader, saying so).
    if (n >= 5 && std::memcmp(head, "DfuSe", 5) == 0)
        return Format::DfuSe;
    if (const Format c = detectContainer(head, n); c != Format::Unknown)
        return c;
    // rest and the lines cut from it are views into this string, so it must stay alive and
    // unchanged through the loop.
    const std::string text = headText(head, n);
    std::string_view rest = text;
    bool first = true, tiTxtData = false;
    // The first line that is not blank decides; lines of text before the
    // first record (a comment an editor or script put there) let the record
    // lines after them decide, and the reader then refuses those lines.
    while (!rest.empty()) {
        // The head may end in the middle of a line. The piece left over is still judged, since a
        // record shows itself by its first one or two characters.
        const std::size_t nl = rest.find('\n');
        std::string_view l = withoutLeadingBlanks(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (l.empty())
            continue;
        // When the first line was TI-TXT data, only an '@' line confirms it: "12 34" followed by
        // "@F000" is TI-TXT, but "12 34" followed by a ':' line stays Unknown.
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
    // A file holding nothing but a byte order mark has empty text and counts as blank too. When
    // the head is full, the file may go on after it, so the message claims only what was seen.
    if (std::all_of(text.begin(), text.end(), isBlank))
        return n < kDetectHead ? std::string("blank file: no records")
                               : printf8("starts with more than %zu blank bytes", n - 1);
    struct Magic {
        const char* bytes;
        std::size_t n;
        const char* what;
    };
    // The xz signature is split into two literals because a hex escape takes as many hex digits as
    // follow, and the '7' would become part of it.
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
    // Shows four bytes, or fewer when the head is shorter than that.
    return bytes(4);
}

namespace read_internal {

std::string printf8(const char* format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    // vsnprintf returns the length the full text would have had, so the result is cut to the 511
    // characters that fit. A negative return, an encoding error, gives an empty string.
    const int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return std::string(buf, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

// A character as shown in a message: printable ASCII as itself, else its code.
std::string shownChar(unsigned char c)
{
    // Starts above the space, which would be hard to see between quotes. The quote character
    // itself is shown as its code for the same reason.
    if (c >= 0x21 && c < 0x7f && c != '\'')
        return printf8("'%c'", c);
    return printf8("0x%02X", c);
}

// The result is a view into the caller's text and lasts no longer than it.
std::string_view trimLine(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// n may be at most 4, as further bytes would push the first ones out of the 32 bits. The bytes 12
// 34 give 0x1234 here and 0x3412 from le.
std::uint32_t be(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

std::uint32_t le(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

namespace {

bool progressSays(const ReadOptions& o, std::uint64_t done, std::uint64_t total)
{
    // Without a callback the answer is to go on; false means the caller cancelled.
    return !o.progress || o.progress(done, total);
}

}  // namespace

// Copies [offset, offset + n) of the source to `address` in the image.
bool copyBytes(Source& src, std::uint64_t offset, std::uint64_t n, std::uint64_t address, Reader& reader,
               ReadResult& res, const ReadOptions& o, std::uint64_t& progressDone, std::uint64_t limit)
{
    // Holds at most 1 MiB however large the range is. With n at 0 the buffer is empty, the loop
    // does not run and the result is true.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(n, std::uint64_t{1} << 20)));
    for (std::uint64_t done = 0; done < n && !reader.stopped();) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), n - done));
        int err = 0;
        const long long r = src.readAt(offset + done, buf.data(), k, err);
        // Less than asked for is a failure here, as k stays within the range the caller gave: the
        // source ended before that range did. On failure the status and reason are already set for
        // the caller.
        if (r < 0 || static_cast<std::size_t>(r) != k) {
            res.status = ReadResult::Status::OpenFailed;
            res.reason = r < 0 ? printf8("read error at byte %" PRIu64 ": ", offset + done) +
                                     std::generic_category().message(err)
                               : printf8("file ended at byte %" PRIu64 " while it was read", offset + done);
            return false;
        }
        reader.data(address + done, buf.data(), k, 0, limit);
        done += k;
        // The count belongs to the caller and grows over several calls, so that progress over many
        // ranges adds up.
        progressDone += k;
        if (!progressSays(o, progressDone, src.size())) {
            res.status = ReadResult::Status::Cancelled;
            return false;
        }
    }
    // Also reached when the reader stopped early, so true does not mean that n bytes were copied.
    // A caller has to ask stopped() as well, as readBinary does.
    return true;
}

namespace {

// Lines out of chunks: complete lines go to the reader, the tail waits for
// the next chunk. A line longer than kMaxLine is reported once, with its
// number, and skipped; no reader ever sees one.
class LineSplitter {
public:
    explicit LineSplitter(Reader& r) : r_(r) {}
    // Chunks may be cut anywhere, even between '\r' and '\n'. A line given to the reader is a view
    // into p or carry_ and is valid only during that call, because carry_ is cleared and the
    // caller may reuse its buffer.
    void feed(const char* p, std::size_t n)
    {
        while (n > 0 && !r_.stopped()) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
            const std::size_t len = nl ? static_cast<std::size_t>(nl - p) : n;
            if (!skipping_) {
                const std::size_t total = carry_.size() + len;
                // One character more may wait: it may be the '\r' of "\r\n".
                const char last = len > 0 ? p[len - 1] : (carry_.empty() ? '\0' : carry_.back());
                // Without a newline, kMaxLine + 1 characters may still turn out to be a
                // full-length line plus '\r', so only more than that is refused at once. With the
                // newline in hand, tooLong decides exactly. This bounds carry_ even when a file
                // has no newlines.
                if (total > kMaxLine + 1 || (nl && tooLong(total, last))) {
                    // no_ goes up at the newline, so the line being collected is no_ + 1.
                    r_.lineTooLong(no_ + 1);
                    carry_.clear();
                    skipping_ = true;
                } else if (!carry_.empty() || !nl) {
                    // Copying happens only when a line spans chunks. A line complete within p is
                    // passed on straight from there.
                    carry_.append(p, len);
                }
            }
            if (!nl)
                return;
            // Skipped lines are counted too, which keeps the numbers of later lines right.
            ++no_;
            if (!skipping_) {
                if (carry_.empty())
                    r_.line(std::string_view(p, len), no_);
                else
                    r_.line(carry_, no_);
            }
            carry_.clear();
            // The newline ends the overlong line, and the next one is read normally.
            skipping_ = false;
            p += len + 1;
            n -= len + 1;
        }
    }
    // Call once after the last chunk. A last line without a newline is still delivered, while text
    // ending in a newline adds no extra line.
    void finish()
    {
        if (!r_.stopped() && !skipping_ && !carry_.empty()) {
            ++no_;
            if (tooLong(carry_.size(), carry_.back()))
                r_.lineTooLong(no_);
            else
                r_.line(carry_, no_);
        } else if (!carry_.empty() || skipping_) {
            // An overlong last line was already reported, and a stopped reader takes no more
            // lines; here the line is only counted.
            ++no_;
        }
        // A reader that stopped early gets no end call.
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

// Only points at the bytes, which must stay valid while the source is in use.
class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::uint64_t size() const override { return n_; }
    long long readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int&) override
    {
        // Reading at or past the end gives 0 bytes, not an error. The check also keeps n_ - offset
        // below from wrapping.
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

// UTF-16 text into the bytes the readers take, chunk by chunk (a code unit
// may span two chunks).
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool big) : big_(big) {}
    // The view returned points into out_ and lasts until the next decode or finish call.
    std::string_view decode(const std::uint8_t* p, std::size_t n)
    {
        out_.clear();
        std::size_t i = 0;
        // The byte left from the chunk before is the first half of a unit. With chunks 3a and 00
        // 0d 00 in little-endian order, the first call gives nothing and the second gives ':' and
        // '\r'.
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
    // -1 means that no byte waits. It is an int because 0 is a byte that may well be waiting.
    int pending_ = -1;
    std::string out_;
};

void readText(Source& src, Reader& reader, ReadResult& res, const ReadOptions& o, Encoding encoding)
{
    LineSplitter split(reader);
    const std::uint64_t skip = std::min<std::uint64_t>(bomLength(encoding), src.size());
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    Utf16Decoder decoder(encoding == Encoding::Utf16Be);
    // Bytes already in memory that need no decoding are fed in one go, without a buffer and
    // without progress calls.
    auto* mem = dynamic_cast<MemorySource*>(&src);
    if (mem && !utf16) {
        split.feed(reinterpret_cast<const char*>(mem->data() + skip), static_cast<std::size_t>(mem->size() - skip));
    } else {
        const std::size_t chunk = mem ? std::size_t{1} << 16 : kReadChunk;
        // Left uninitialised on purpose: readAt fills it, and only the r bytes it reports are
        // used.
        std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[chunk]);
        std::uint64_t offset = skip;
        while (offset < src.size() && !reader.stopped()) {
            int err = 0;
            const long long r = src.readAt(offset, buf.get(), chunk, err);
            // Returning here skips split.finish, so the reader gets no end call for a file that
            // was not read through. The same holds for a cancel below.
            if (r < 0) {
                res.status = ReadResult::Status::OpenFailed;
                res.reason = printf8("read error at byte %" PRIu64 ": ", offset) + std::generic_category().message(err);
                return;
            }
            // Nothing more to read although size() promised it; the text is taken to end here.
            if (r == 0)
                break;
            if (utf16) {
                const std::string_view t = decoder.decode(buf.get(), static_cast<std::size_t>(r));
                split.feed(t.data(), t.size());
            } else {
                split.feed(reinterpret_cast<const char*>(buf.get()), static_cast<std::size_t>(r));
            }
            // Advances by what was read, so a short read is continued and not treated as a fault.
            offset += static_cast<std::uint64_t>(r);
            if (!progressSays(o, offset, src.size())) {
                res.status = ReadResult::Status::Cancelled;
                return;
            }
        }
        // Must come before split.finish, since a leftover byte still belongs to the last line.
        if (utf16 && !reader.stopped()) {
            const std::string_view t = decoder.finish();
            split.feed(t.data(), t.size());
        }
    }
    split.finish();
    res.lines = split.lines();
}

}  // namespace

ReadResult readFrom(Source& src, const std::uint8_t* head, std::size_t headLen, const ReadOptions& o)
{
    ReadResult res;
    res.fileSize = src.size();
    // A format asked for is used without checking that the content shows it; the reader then meets
    // whatever is there.
    res.format = o.format == Format::Unknown ? detectFormat(head, headLen) : o.format;
    if (o.format == Format::Unknown && res.format == Format::Unknown) {
        // Refused, never read as raw binary: a text file that is not quite
        // one of the formats, a compressed one, random bytes.
        res.reason = describeHead(head, headLen);
        const std::string text = headText(head, headLen);
        // A head that fills kDetectHead may be followed by more than blanks, so such a file is
        // Unrecognised and not Empty.
        const bool blank = std::all_of(text.begin(), text.end(), isBlank) && headLen < kDetectHead;
        res.status = blank ? ReadResult::Status::Empty : ReadResult::Status::Unrecognised;
        return res;
    }
    switch (res.format) {
    case Format::Binary:
    case Format::CArray:  // written only; read as bytes
        res.format = Format::Binary;
        // Container signatures in a file asked for as binary count only when the caller opted in;
        // otherwise the bytes are taken raw.
        if (o.binaryContainers && detectContainer(head, headLen) != Format::Unknown) {
            res.format = detectContainer(head, headLen);
            readContainer(src, res, o);
            break;
        }
        readBinary(src, res, o);
        break;
    case Format::McuBoot:
    case Format::EspApp:
        readContainer(src, res, o);
        break;
    case Format::Elf:
        readElf(src, res, o);
        break;
    case Format::Uf2:
        readUf2(src, res, o);
        break;
    case Format::DfuSe:
        readDfuSe(src, res, o);
        break;
    case Format::IntelHex:
    case Format::SRecord:
    case Format::TiTxt: {
        // Each data byte takes at least two characters.
        const std::uint64_t expected = src.size() / 2;
        std::unique_ptr<Reader> r;
        if (res.format == Format::IntelHex)
            r = hexReader(res, expected);
        else if (res.format == Format::SRecord)
            r = sRecReader(res, expected);
        else
            r = tiTxtReader(res, expected);
        readText(src, *r, res, o, encodingOf(head, headLen));
        if (res.status == ReadResult::Status::Ok) {
            // Assigning the finished image replaces the whole of res.image, so the entry address
            // and header already stored there are set aside and put back.
            std::optional<std::uint64_t> entry = res.image.entry;
            std::string header = std::move(res.image.header);
            res.image = r->builder().finish();
            res.image.entry = entry;
            res.image.header = std::move(header);
        }
        break;
    }
    // An undetected format has already returned above; the case is here so that the switch names
    // each format.
    case Format::Unknown:
        break;
    }
    // Drops whatever was read before a failure or cancel. Faults counted in errors leave the
    // status at Ok and the image in place, so callers must ask usable().
    if (res.status != ReadResult::Status::Ok)
        res.image = Image();
    return res;
}

}  // namespace read_internal

ReadResult readImageBytes(const std::uint8_t* data, std::size_t n, const ReadOptions& options)
{
    MemorySource src(data, n);
    // Detection is given at most kDetectHead bytes, while the reader works on the whole source.
    // src lives only for this call.
    return readFrom(src, data, std::min<std::size_t>(n, kDetectHead), options);
}

}  // namespace korvex::image
