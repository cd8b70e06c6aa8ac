/*
 * Turns an image, given as pieces of bytes with addresses, into Intel HEX, S-record, TI-TXT,
 * binary, C array, UF2 or DfuSe output. writeImage picks the writer by format; the writer walks
 * the pieces through forEachChunk and formats into an Out, which passes large batches to the
 * caller's Sink. A writer returns an empty string or a failure text, while a failing sink is
 * remembered in Out and reported by the last flush. Several writers take pieces.back() as the
 * highest address, so pieces must be sorted and hold at least one byte each. OutputFile buffers
 * writes to a file that commit finishes.
 */
#include "algo/image/image_write.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "algo/image/image_container.h"
#include "algo/image/image_edit.h"

namespace korvex::image {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";
// Batch size of both Out and OutputFile, 1 MiB. Out sends its text on once this much has gathered,
// and OutputFile does not buffer a single write this large.
constexpr std::size_t kBatch = std::size_t{1} << 20;
// MSP430 (and MSP430X) tools read TI-TXT addresses of 16 and 20 bits.
constexpr std::uint64_t kTiTxtAddressSpace = std::uint64_t{1} << 20;

// Upper-case hex digit pairs of every byte.
struct HexPairs {
    // Two characters per byte with no terminating NUL: v[0xA5] is 'A', '5'. Copy exactly two.
    char v[256][2];
    constexpr HexPairs() : v()
    {
        for (int i = 0; i < 256; ++i) {
            v[i][0] = kDigits[i >> 4];
            v[i][1] = kDigits[i & 15];
        }
    }
};
constexpr HexPairs kPairs;

// Output text gathered in batches so the sink sees large writes; records
// are formatted straight into the batch.
class Out {
public:
    // Since advance() leaves pos_ below kBatch, a request of up to this size fits without a flush.
    static constexpr std::size_t kSlack = 4096;  // the longest piece put at once
    explicit Out(Sink& s) : sink_(s), buf_(new char[kBatch + kSlack]) {}
    // Returns space for n bytes at the end of the batch; nothing counts as written until
    // advance(). The pointer is good only until the next call that may flush, and n must not
    // exceed the whole buffer.
    char* room(std::size_t n)
    {
        if (pos_ + n > kBatch + kSlack)
            flush();
        return buf_.get() + pos_;
    }
    // n is what was really written, which may be less than what room() was asked for. Flushing
    // here, after a complete piece, keeps the slack free for the next one.
    void advance(std::size_t n)
    {
        pos_ += n;
        if (pos_ >= kBatch)
            flush();
    }
    void put(const char* p, std::size_t n)
    {
        // Too long for the slack, such as a TI-TXT line of 4096 bytes at about three characters
        // each. What is already gathered must go out first, or the output would change order.
        if (n > kSlack) {
            flush();
            if (ok_)
                ok_ = sink_.write(p, n);
            return;
        }
        std::memcpy(room(n), p, n);
        advance(n);
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
    // Once a write fails, ok_ stays false and later text is dropped. The position is reset even
    // then, so writers that go on after a failure cannot run past the buffer.
    bool flush()
    {
        if (ok_ && pos_ > 0)
            ok_ = sink_.write(buf_.get(), pos_);
        pos_ = 0;
        return ok_;
    }
    bool ok() const { return ok_; }
    bool lf = false;  // lines end in LF alone

private:
    Sink& sink_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

std::string addressTooHigh(std::uint64_t address, const char* format)
{
    char b[160];
    std::snprintf(b, sizeof b, "address 0x%" PRIX64 " is beyond the 32-bit addresses of %s", address, format);
    return b;
}

// One record: a leading text (":" or "S3"), then bytes as upper-case hex
// pairs, then CR LF (or LF), written straight into the output batch.
class RecordLine {
public:
    explicit RecordLine(Out& out) : out_(out) {}
    void begin(const char* lead)
    {
        // 600 covers the longest line: an Intel HEX record of 255 bytes takes 1 + 2 * (4 + 255 +
        // 1) + 2 = 523 characters. Nothing else may be put into the Out between begin() and end(),
        // since both would write at the same place.
        start_ = p_ = out_.room(600);
        while (*lead)
            *p_++ = *lead++;
    }
    void byte(std::uint8_t b)
    {
        std::memcpy(p_, kPairs.v[b], 2);
        p_ += 2;
    }
    void bytes(const std::uint8_t* q, std::size_t k)
    {
        for (std::size_t i = 0; i < k; ++i)
            byte(q[i]);
    }
    void end()
    {
        if (!out_.lf)
            *p_++ = '\r';
        *p_++ = '\n';
        // Only now does the record become part of the batch, with its real length rather than the
        // 600 reserved.
        out_.advance(static_cast<std::size_t>(p_ - start_));
    }

private:
    Out& out_;
    char* start_ = nullptr;
    char* p_ = nullptr;
};

// Zero in bytesPerRecord means the writer's own default. A larger value than the format can carry
// is cut to the maximum, not refused.
std::size_t perRecord(const WriteOptions& o, std::size_t fallback)
{
    const std::size_t max = maxBytesPerRecord(o.format);
    std::size_t k = o.bytesPerRecord ? o.bytesPerRecord : fallback;
    return k > max ? max : k;
}

// Intel HEX: type 04 records whenever the upper 16 address bits change, no
// record crossing a 64 KiB boundary, type 05 with the entry point last.
std::string writeHex(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    const std::size_t per = perRecord(o, 16);
    // Readers start with upper bits of zero, so data in the first 64 KiB gets no type 04 record.
    std::uint64_t upper = 0;
    RecordLine rec(out);
    std::string failure;
    auto emit = [&](std::uint64_t address, const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            // Written as a subtraction so that address + n cannot overflow. The whole chunk is
            // refused before any of it is formatted, but batches of earlier chunks may have
            // reached the sink already, so output after a failure is incomplete.
            if (address >= kAddressSpace32 || n > kAddressSpace32 - address) {
                failure = addressTooHigh(std::max(address, kAddressSpace32), "Intel HEX");
                return false;
            }
            if ((address >> 16) != upper) {
                upper = address >> 16;
                const std::uint8_t r[6] = {
                    2, 0, 0, 4, static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
                rec.begin(":");
                rec.bytes(r, 6);
                // The checksum makes all bytes of the record add up to zero modulo 256. For
                // address 0x08001234 the upper half is 0x0800, the sum is 2 + 4 + 8 + 0 = 0x0E and
                // the checksum 0xF2.
                rec.byte(static_cast<std::uint8_t>(-(2 + 4 + r[4] + r[5])));
                rec.end();
            }
            // Bytes left before the next 64 KiB boundary. At address 0xFFF8 with 16 per record,
            // room is 8: the record holds 8 bytes, and the next round starts at 0x10000 with a new
            // type 04 record.
            const std::size_t room = static_cast<std::size_t>(0x10000 - (address & 0xffff));
            const std::size_t k = std::min({n, per, room});
            const std::uint8_t head[4] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(address >> 8),
                                          static_cast<std::uint8_t>(address), 0};
            unsigned sum = head[0] + head[1] + head[2];
            rec.begin(":");
            rec.bytes(head, 4);
            for (std::size_t i = 0; i < k; ++i) {
                rec.byte(p[i]);
                sum += p[i];
            }
            rec.byte(static_cast<std::uint8_t>(-sum));
            rec.end();
            address += k;
            p += k;
            n -= k;
        }
        return out.ok();
    };
    // If emit stopped because the sink failed, failure is still empty. The caller then sees no
    // failure text here and learns of the error from Out::flush().
    if (!forEachChunk(pieces, emit))
        return failure;
    // An entry point at or above kAddressSpace32 does not fit the four address bytes, so the
    // record is left out without a failure.
    if (o.entry && *o.entry < kAddressSpace32) {
        const std::uint32_t e = static_cast<std::uint32_t>(*o.entry);
        const std::uint8_t r[8] = {4,
                                   0,
                                   0,
                                   5,
                                   static_cast<std::uint8_t>(e >> 24),
                                   static_cast<std::uint8_t>(e >> 16),
                                   static_cast<std::uint8_t>(e >> 8),
                                   static_cast<std::uint8_t>(e)};
        unsigned sum = 0;
        for (std::uint8_t b : r)
            sum += b;
        rec.begin(":");
        rec.bytes(r, 8);
        rec.byte(static_cast<std::uint8_t>(-sum));
        rec.end();
    }
    // The end record is fixed text, and the lengths 12 and 13 must match it: 11 characters plus LF
    // or CR LF.
    out.put(out.lf ? ":00000001FF\n" : ":00000001FF\r\n", out.lf ? 12 : 13);
    return "";
}

// Smallest S-record address width for an address: 0xFFFF takes 2 bytes, 0x10000 takes 3 and
// 0x1000000 takes 4.
int addressBytesFor(std::uint64_t highest)
{
    return highest <= 0xffff ? 2 : highest <= 0xffffff ? 3 : 4;
}

// S-record: S0 with the header text, S1/S2/S3 by the highest address, the
// S5/S6 count of data records, S9/S8/S7 with the entry point.
std::string writeSRec(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    std::uint64_t highest = 0;
    // With no pieces highest stays 0, so the file still gets its S0, a count of zero and an S9 (or
    // a wider end record if the entry point needs it).
    if (!pieces.empty())
        highest = pieces.back().start + pieces.back().size - 1;
    if (highest >= kAddressSpace32)
        return addressTooHigh(highest, "S-records");
    const int alen = addressBytesFor(highest);
    // The count byte covers address, data and checksum and cannot exceed 255. With 4 address bytes
    // that leaves 254 - 4 = 250 data bytes.
    const std::size_t per = std::min(perRecord(o, 32), std::size_t{254} - static_cast<std::size_t>(alen));
    RecordLine rec(out);
    // Formats one record of any type: count, address with the high byte first, data, checksum. The
    // caller must keep n + addrLen + 1 within 255, and p may be null when n is 0.
    auto record = [&](char type, int addrLen, std::uint64_t address, const std::uint8_t* p, std::size_t n) {
        const char lead[3] = {'S', type, 0};
        rec.begin(lead);
        const std::uint8_t count = static_cast<std::uint8_t>(n + static_cast<std::size_t>(addrLen) + 1);
        unsigned sum = count;
        rec.byte(count);
        for (int i = addrLen - 1; i >= 0; --i) {
            const std::uint8_t b = static_cast<std::uint8_t>(address >> (8 * i));
            rec.byte(b);
            sum += b;
        }
        for (std::size_t i = 0; i < n; ++i) {
            rec.byte(p[i]);
            sum += p[i];
        }
        // S-records use the ones' complement of the low byte of the sum, unlike the two's
        // complement in writeHex.
        rec.byte(static_cast<std::uint8_t>(~sum));
        rec.end();
    };
    // 252 header bytes plus 2 address bytes and the checksum give the largest count, 255; a longer
    // header text is cut.
    const std::size_t headerLen = std::min<std::size_t>(o.header.size(), 252);
    record('0', 2, 0, reinterpret_cast<const std::uint8_t*>(o.header.data()), headerLen);
    std::uint64_t count = 0;
    // The type digit follows the address width: 2 bytes give S1, 3 give S2 and 4 give S3. One
    // width serves all data records of the file.
    const char dataType = static_cast<char>('0' + alen - 1);
    // A record does not span two chunks, so the last one of a chunk may be short. The result is
    // not checked because a failed sink stays recorded in Out.
    forEachChunk(pieces, [&](std::uint64_t address, const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            const std::size_t k = std::min(n, per);
            record(dataType, alen, address, p, k);
            ++count;
            address += k;
            p += k;
            n -= k;
        }
        return out.ok();
    });
    // The count travels in the address field. Above 0xFFFFFF data records neither type can hold
    // it, and no count record is written.
    if (count <= 0xffff)
        record('5', 2, count, nullptr, 0);
    else if (count <= 0xffffff)
        record('6', 3, count, nullptr, 0);
    const std::uint64_t entry = o.entry && *o.entry < kAddressSpace32 ? *o.entry : 0;
    // The end record is at least as wide as the data records and grows if the entry point needs
    // it: data below 0x10000 with entry 0x08000000 gives S1 records and an S7. The type is 11
    // minus the width, so 4 gives S7 and 2 gives S9.
    const int tlen = std::max(alen, addressBytesFor(entry));
    record(static_cast<char>('0' + 11 - tlen), tlen, entry, nullptr, 0);
    return "";
}

// Pieces that touch joined into blocks (TI-TXT "@" blocks, C arrays).
template <class Fn>
void forEachBlock(const std::vector<Piece>& pieces, Fn&& fn)
{
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t j = i + 1;
        // Only exact contact joins pieces. Pieces at 0x100 (16 bytes), 0x110 (8 bytes) and 0x200
        // give two blocks, 0x100 to 0x117 and the one at 0x200. This relies on address order.
        while (j < pieces.size() && pieces[j].start == pieces[j - 1].start + pieces[j - 1].size)
            ++j;
        fn(std::vector<Piece>(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                              pieces.begin() + static_cast<std::ptrdiff_t>(j)));
        i = j;
    }
}

std::string writeTiTxt(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    if (!pieces.empty() && pieces.back().start + pieces.back().size > kAddressSpace32)
        return addressTooHigh(pieces.back().start + pieces.back().size - 1, "TI-TXT");
    // The end is exclusive, so a last byte at 0xFFFFF still passes. The wide option lifts this
    // limit but not the 32-bit one above.
    if (!o.wideTiTxt && !pieces.empty() && pieces.back().start + pieces.back().size > kTiTxtAddressSpace) {
        char b[160];
        std::snprintf(b, sizeof b,
                      "address 0x%" PRIX64 " is beyond the 20-bit addresses MSP430 tools read from TI-TXT "
                      "(titxt wide writes it)",
                      pieces.back().start + pieces.back().size - 1);
        return b;
    }
    const std::size_t per = perRecord(o, 16);
    const char* eol = o.lf ? "\n" : "\r\n";
    std::string line;
    forEachBlock(pieces, [&](const std::vector<Piece>& block) {
        char at[32];
        // At least four digits, more when the address needs them: 0x200 is written as @0200 and
        // 0x12345 as @12345.
        const int n = std::snprintf(at, sizeof at, "@%04" PRIX64 "%s", block.front().start, eol);
        out.put(at, static_cast<std::size_t>(n));
        // Column and line live outside the chunk callback, so a line continues across chunk ends
        // and breaks only when full or when the block ends.
        std::size_t column = 0;
        forEachChunk(block, [&](std::uint64_t, const std::uint8_t* p, std::size_t k) {
            for (std::size_t i = 0; i < k; ++i) {
                if (column)
                    line += ' ';
                line += kDigits[p[i] >> 4];
                line += kDigits[p[i] & 15];
                if (++column == per) {
                    line += eol;
                    out.put(line);
                    line.clear();
                    column = 0;
                }
            }
            return out.ok();
        });
        // Finishes a partly filled last line; without it those bytes would be lost to this block
        // and turn up in the next.
        if (column) {
            line += eol;
            out.put(line);
            line.clear();
        }
    });
    out.put(o.lf ? "q\n" : "q\r\n", o.lf ? 2 : 3);
    return "";
}

std::string writeBinary(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    std::vector<Piece> joined;
    for (const Piece& p : pieces) {
        if (!joined.empty()) {
            const std::uint64_t end = joined.back().start + joined.back().size;
            // A gap becomes a piece without data that carries only the fill value: after a piece
            // ending at 0x10, one starting at 0x20 brings in 16 fill bytes. Nothing is added
            // before the first piece, so the file begins at its address.
            if (p.start > end)
                joined.push_back({end, p.start - end, nullptr, o.fill});
        }
        joined.push_back(p);
    }
    forEachChunk(joined, [&](std::uint64_t, const std::uint8_t* p, std::size_t n) {
        out.put(reinterpret_cast<const char*>(p), n);
        return out.ok();
    });
    return "";
}

// Makes a C identifier by testing plain ASCII ranges, free of the locale: "my-app.bin" becomes
// my_app_bin, and "2nd" becomes image_2nd. An empty name becomes "image_".
std::string cName(const std::string& name)
{
    std::string s;
    for (char c : name)
        s += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ? c : '_';
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        s = "image_" + s;
    return s;
}

std::string writeCArray(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    const std::size_t per = perRecord(o, 16);
    const std::string name = cName(o.arrayName);
    const char* eol = o.lf ? "\n" : "\r\n";
    std::size_t blocks = 0;
    std::uint64_t total = 0;
    // The blocks are counted in a first pass because the heading gives the totals and the array
    // names depend on whether there is more than one block.
    forEachBlock(pieces, [&](const std::vector<Piece>& b) {
        ++blocks;
        total += piecesBytes(b);
    });
    char text[256];
    int n = std::snprintf(text, sizeof text, "/* %" PRIu64 " bytes in %zu block%s */%s#include <stdint.h>%s", total,
                          blocks, blocks == 1 ? "" : "s", eol, eol);
    out.put(text, static_cast<std::size_t>(n));
    std::size_t index = 0;
    std::string line;
    forEachBlock(pieces, [&](const std::vector<Piece>& block) {
        const std::uint64_t size = piecesBytes(block);
        // A single block takes the plain name; several get _0, _1 and so on in address order.
        const std::string arrayName = blocks == 1 ? name : name + "_" + std::to_string(index);
        ++index;
        n = std::snprintf(text, sizeof text,
                          "%s/* address 0x%08" PRIX64 ", length %" PRIu64 " (0x%" PRIX64 ") bytes */%s"
                          "const uint8_t %.100s[] = {%s",
                          eol, block.front().start, size, size, eol, arrayName.c_str(), eol);
        out.put(text, static_cast<std::size_t>(n));
        std::uint64_t written = 0;
        std::size_t column = 0;
        forEachChunk(block, [&](std::uint64_t, const std::uint8_t* p, std::size_t k) {
            for (std::size_t i = 0; i < k; ++i) {
                line += column ? " 0x" : "    0x";
                line += kLowerDigits[p[i] >> 4];
                line += kLowerDigits[p[i] & 15];
                ++written;
                // The last byte of the array has no comma and also ends its line, even if the line
                // is not full. Counting against the block size does this across chunk ends.
                if (written < size)
                    line += ',';
                if (++column == per || written == size) {
                    line += eol;
                    out.put(line);
                    line.clear();
                    column = 0;
                }
            }
            return out.ok();
        });
        out.put(o.lf ? "};\n" : "};\r\n", o.lf ? 3 : 4);
    });
    return "";
}

// Stores the low n bytes of v, lowest byte first, whatever the byte order of the machine: 0x1234
// with n = 2 gives 34 12. Higher bytes are dropped, so callers check ranges beforehand.
void putLe(std::uint8_t* p, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// UF2: a block for every 256-byte-aligned run of addresses holding data,
// payload 256 at the run's start; bytes of the run the image does not hold
// are 0x00, as the common converters write them.
std::string writeUf2(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    constexpr std::uint64_t kPayload = 256;
    if (pieces.empty())
        return "";
    const std::uint64_t top = pieces.back().start + (pieces.back().size - 1);
    if (top >= kAddressSpace32)
        return addressTooHigh(top, "UF2");
    // Every block carries the total number of blocks, so it is worked out before the first is
    // written. last is the final run of the previous piece, and its start value matches no real
    // run.
    std::uint64_t count = 0, last = UINT64_MAX;
    for (const Piece& p : pieces) {
        const std::uint64_t first = p.start / kPayload, end = (p.start + p.size - 1) / kPayload;
        // A run shared with the previous piece counts once. Pieces at 0x10 (16 bytes) and 0x80
        // (256 bytes) touch run 0 and then runs 0 to 1, so the count is 1 + 2 - 1 = 2.
        count += end - first + 1 - (first == last ? 1 : 0);
        last = end;
    }
    const std::uint32_t flags = (o.uf2Family ? 0x00002000u : 0u) | (o.uf2NotMainFlash ? 0x00000001u : 0u);
    std::uint8_t block[512];
    std::uint64_t current = UINT64_MAX, number = 0;
    // Fills in the fields around the payload and puts out the block for the run in current. It
    // must run before current changes, as the block's address is taken from it.
    auto emit = [&]() {
        putLe(block, 0x0A324655u, 4);
        putLe(block + 4, 0x9E5D5157u, 4);
        putLe(block + 8, flags, 4);
        putLe(block + 12, current * kPayload, 4);
        putLe(block + 16, kPayload, 4);
        putLe(block + 20, number++, 4);
        putLe(block + 24, count, 4);
        putLe(block + 28, o.uf2Family.value_or(0), 4);
        putLe(block + 508, 0x0AB16F30u, 4);
        out.put(reinterpret_cast<const char*>(block), sizeof block);
    };
    forEachChunk(pieces, [&](std::uint64_t address, const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            // The data has left the run being filled, so that block is complete. Clearing the new
            // one gives zeros for bytes the image lacks, and pieces sharing a run land in the same
            // block.
            if (address / kPayload != current) {
                if (current != UINT64_MAX)
                    emit();
                current = address / kPayload;
                std::memset(block, 0, sizeof block);
            }
            const std::size_t at = static_cast<std::size_t>(address % kPayload);
            // Stops at the end of the run: 0x20 bytes at 0x1F0 put 0x10 bytes at offset 0xF0, and
            // the rest starts run 0x200.
            const std::size_t k = std::min<std::size_t>(n, kPayload - at);
            std::memcpy(block + 32 + at, p, k);
            address += k;
            p += k;
            n -= k;
        }
        return out.ok();
    });
    // The loop emits a block only when the next run begins, so the last one is still waiting here.
    if (current != UINT64_MAX)
        emit();
    return "";
}

// Passes bytes on and keeps the DFU suffix CRC of them.
class CrcSink : public Sink {
public:
    explicit CrcSink(Sink& inner) : inner_(inner) {}
    bool write(const char* p, std::size_t n) override
    {
        crc = dfuCrcUpdate(crc, reinterpret_cast<const std::uint8_t*>(p), n);
        return inner_.write(p, n);
    }
    // The running CRC of the bytes handed to write(). It lags behind a batching Out in front of it
    // until that Out is flushed.
    std::uint32_t crc = kDfuCrcStart;

private:
    Sink& inner_;
};

// DfuSe: the prefix, a target per range asked (or one), an element per run
// of touching pieces, the suffix up to its CRC. The image size written is
// the file length without the suffix, as the format's own tools write it.
std::string writeDfuSe(Out& out, const std::vector<Piece>& pieces, const WriteOptions& o)
{
    std::vector<std::vector<Piece>> targets;
    if (o.dfuTargets.empty())
        targets.push_back(pieces);
    else
        for (const Range& r : o.dfuTargets)
            targets.push_back(cropPieces(pieces, {r}));
    // The prefix stores the number of targets in one byte.
    if (targets.size() > 255)
        return "more than 255 DfuSe targets";
    // Starts with the 11-byte prefix and the 16-byte suffix. Sizes stand ahead of the data in the
    // file, so this pass finds them all, and any failure is returned before a byte is put out.
    std::uint64_t total = 11 + 16;
    std::vector<std::uint64_t> sizes;
    for (const std::vector<Piece>& t : targets) {
        std::uint64_t size = 0;
        std::string fault;
        forEachBlock(t, [&](const std::vector<Piece>& b) {
            const std::uint64_t n = piecesBytes(b), end = b.front().start + n;
            if (end > kAddressSpace32 && fault.empty())
                fault = addressTooHigh(end - 1, "DfuSe");
            size += 8 + n;
        });
        if (!fault.empty())
            return fault;
        if (size > 0xffffffffu)
            return "a DfuSe target holds more than 4 GiB";
        sizes.push_back(size);
        // Each target adds its 274-byte header. One target with one 1000-byte element has size 8 +
        // 1000 = 1008, so total is 27 + 274 + 1008 = 1309 and the prefix stores 1293.
        total += 274 + size;
    }
    std::uint8_t prefix[11] = {'D', 'f', 'u', 'S', 'e', 1};
    putLe(prefix + 6, total - 16, 4);
    prefix[10] = static_cast<std::uint8_t>(targets.size());
    out.put(reinterpret_cast<const char*>(prefix), sizeof prefix);
    for (std::size_t t = 0; t < targets.size(); ++t) {
        // A target whose range holds no data is still written, with zero size and no elements, so
        // the numbering follows o.dfuTargets.
        std::uint8_t h[274] = {'T', 'a', 'r', 'g', 'e', 't', static_cast<std::uint8_t>(t)};
        std::size_t elements = 0;
        forEachBlock(targets[t], [&](const std::vector<Piece>&) { ++elements; });
        if (!o.dfuTargetName.empty()) {
            putLe(h + 7, 1, 4);
            // Up to 254 characters: the zeroed prefix keeps the NUL after them.
            std::copy_n(o.dfuTargetName.begin(), std::min<std::size_t>(o.dfuTargetName.size(), 254), h + 11);
        }
        putLe(h + 266, sizes[t], 4);
        putLe(h + 270, elements, 4);
        out.put(reinterpret_cast<const char*>(h), sizeof h);
        forEachBlock(targets[t], [&](const std::vector<Piece>& b) {
            std::uint8_t eh[8];
            putLe(eh, b.front().start, 4);
            putLe(eh + 4, piecesBytes(b), 4);
            out.put(reinterpret_cast<const char*>(eh), sizeof eh);
            forEachChunk(b, [&](std::uint64_t, const std::uint8_t* p, std::size_t n) {
                out.put(reinterpret_cast<const char*>(p), n);
                return out.ok();
            });
        });
    }
    // Twelve of the 16 suffix bytes; writeImage adds the four CRC bytes, which cannot be part of
    // what they cover.
    std::uint8_t suffix[12] = {};
    putLe(suffix, o.dfuDevice, 2);
    putLe(suffix + 2, o.dfuProduct, 2);
    putLe(suffix + 4, o.dfuVendor, 2);
    putLe(suffix + 6, 0x011A, 2);
    suffix[8] = 'U';
    suffix[9] = 'F';
    suffix[10] = 'D';
    suffix[11] = 16;
    out.put(reinterpret_cast<const char*>(suffix), sizeof suffix);
    return "";
}

}  // namespace

// Largest data count for one record or text line. 255 fills the one-byte length of Intel HEX, and
// 250 leaves room in the S-record count for four address bytes and the checksum.
std::size_t maxBytesPerRecord(Format f)
{
    switch (f) {
    case Format::IntelHex:
        return 255;
    case Format::SRecord:
        return 250;
    default:
        return 4096;
    }
}

// Returns an empty string on success. After any failure the sink may already hold part of the
// output, so the caller should discard it.
std::string writeImage(Sink& sink, const std::vector<Piece>& pieces, const WriteOptions& options)
{
    Out out(sink);
    out.lf = options.lf;
    std::string failure;
    switch (options.format) {
    case Format::IntelHex:
        failure = writeHex(out, pieces, options);
        break;
    case Format::SRecord:
        failure = writeSRec(out, pieces, options);
        break;
    case Format::TiTxt:
        failure = writeTiTxt(out, pieces, options);
        break;
    case Format::Binary:
        failure = writeBinary(out, pieces, options);
        break;
    case Format::CArray:
        failure = writeCArray(out, pieces, options);
        break;
    case Format::Uf2:
        failure = writeUf2(out, pieces, options);
        break;
    case Format::DfuSe: {
        // The suffix CRC covers every byte before it: they pass through a
        // sink that keeps it, and the CRC goes straight to the file.
        CrcSink crcSink(sink);
        Out dfu(crcSink);
        failure = writeDfuSe(dfu, pieces, options);
        // The CRC is complete only after this flush, since until then the last bytes sit in the
        // batch and have not passed through crcSink.
        if (failure.empty() && !dfu.flush())
            return "write failed";
        if (failure.empty()) {
            std::uint8_t crc[4];
            putLe(crc, crcSink.crc, 4);
            if (!sink.write(reinterpret_cast<const char*>(crc), 4))
                return "write failed";
        }
        break;
    }
    default:
        return "this format is read only";
    }
    if (!failure.empty())
        return failure;
    // For DfuSe this Out stayed empty, and the flush passes without writing. For the other formats
    // it sends the last batch and reports a sink failure from any earlier point.
    if (!out.flush())
        return "write failed";
    return "";
}

// --- the output file --------------------------------------------------------------

std::string OutputFile::open(const std::filesystem::path& target)
{
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec))
        return "a folder, not a file";
    if (const std::error_code error = file_.open(target))
        return error.message();
    open_ = true;
    buffer_.reserve(kBatch);
    return "";
}

bool OutputFile::flush()
{
    // The buffer is emptied even when the write fails, so the same bytes are not tried again.
    const bool ok = file_.write(buffer_.data(), buffer_.size()) == 0;
    buffer_.clear();
    return ok;
}

bool OutputFile::write(const char* p, std::size_t n)
{
    if (!open_)
        return false;
    // Buffered bytes go out before a write that would overfill the buffer. A write of kBatch or
    // more therefore finds the buffer empty below and can go straight to the file without changing
    // the order.
    if (buffer_.size() + n > kBatch && !flush())
        return false;
    if (n >= kBatch)
        return file_.write(p, n) == 0;
    buffer_.append(p, n);
    return true;
}

std::string OutputFile::commit()
{
    if (!open_)
        return "not open";
    flush();
    // Closed whatever the outcome: later writes return false and a second commit returns "not
    // open".
    open_ = false;
    const platform::ReplacingFile::Outcome done = file_.commit();
    return done.failed == platform::ReplacingFile::Stage::Done ? "" : done.error.message();
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    // Finds the same file behind different names, such as links, but needs files that exist. For
    // an output not yet created, the comparison of resolved paths below decides, and an error
    // there counts as different.
    if (std::filesystem::equivalent(a, b, ec) && !ec)
        return true;
    const auto na = std::filesystem::weakly_canonical(a, ec);
    if (ec)
        return false;
    const auto nb = std::filesystem::weakly_canonical(b, ec);
    return !ec && na == nb;
}

}  // namespace korvex::image
