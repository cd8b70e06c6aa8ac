// What the image file readers share: the limits of a text line, the hex
// digit table, the diagnostics and builder every reader writes to, where the
// bytes come from, and the readers of each format as the dispatch starts
// them. Internal to algo/image; the interface is image_read.h.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "algo/image/image.h"
#include "algo/image/image_read.h"

namespace korvex::image::read_internal {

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

// A character as shown in a message: printable ASCII as itself, else its code.
std::string shownChar(unsigned char c);
std::string_view trimLine(std::string_view s);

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

std::uint32_t be(const std::uint8_t* p, int n);
std::uint32_t le(const std::uint8_t* p, int n);

// --- where the bytes come from ---------------------------------------------------

class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to n bytes at `offset`; the count read, or -1 with errno-style error.
    virtual long long readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int& error) = 0;
};

// Copies [offset, offset + n) of the source to `address` in the image.
bool copyBytes(Source& src, std::uint64_t offset, std::uint64_t n, std::uint64_t address, Reader& reader,
               ReadResult& res, const ReadOptions& o, std::uint64_t& progressDone, std::uint64_t limit);

class NoLines : public Reader {
public:
    using Reader::Reader;
    void line(std::string_view, std::uint64_t) override {}
};

// The readers of each format, one file each.
std::unique_ptr<Reader> hexReader(ReadResult& res, std::uint64_t expected);
std::unique_ptr<Reader> sRecReader(ReadResult& res, std::uint64_t expected);
std::unique_ptr<Reader> tiTxtReader(ReadResult& res, std::uint64_t expected);
void readBinary(Source& src, ReadResult& res, const ReadOptions& o);
void readElf(Source& src, ReadResult& res, const ReadOptions& o);
void readUf2(Source& src, ReadResult& res, const ReadOptions& o);
void readDfuSe(Source& src, ReadResult& res, const ReadOptions& o);
// The MCUboot and ESP-IDF containers (container_read.cpp): the file's bytes
// at the base address, as flashed, with the container's structure checked.
Format detectContainer(const std::uint8_t* head, std::size_t n);
void readContainer(Source& src, ReadResult& res, const ReadOptions& o);

// The format found or given, read from `src`; `head` holds its first bytes.
ReadResult readFrom(Source& src, const std::uint8_t* head, std::size_t headLen, const ReadOptions& o);

}  // namespace korvex::image::read_internal
