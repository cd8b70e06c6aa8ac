/*
 * Cuts a byte stream into frames and builds the stuffed bytes of one frame, for the framing the
 * layout names. split hands the stream to one of three scanners: COBS, a shared one for the two
 * escape-based framings, and length-prefixed. Damage is recorded as a fault in the frame
 * concerned, and scanning resumes at the next boundary unless the stream is cut short. encode goes
 * the other way, into the caller's vector. No state survives a call, and check bytes pass through
 * uncompared.
 */
#include "algo/checksum/frames.h"

namespace korvex::frames {
namespace {

constexpr std::uint8_t kSlipEnd = 0xc0, kSlipEsc = 0xdb, kSlipEscEnd = 0xdc, kSlipEscEsc = 0xdd;
constexpr std::uint8_t kFlag = 0x7e, kEscape = 0x7d, kFlip = 0x20;

// COBS decoding of one frame without its closing zero.
void cobsDecode(std::span<const std::uint8_t> piece, Frame& f)
{
    // The caller cuts the piece at zero bytes, so each code is at least 1 and i advances on each
    // turn. 02 11 02 22 decodes to 11 00 22.
    std::size_t i = 0;
    while (i < piece.size()) {
        const std::size_t code = piece[i];
        // The code counts itself, so ending exactly at piece.size() is valid. In 05 11 22, 0 + 5
        // exceeds 3; groups decoded earlier stay in f.bytes.
        if (i + code > piece.size()) {
            f.fault = Fault::CobsOverrun;
            return;
        }
        f.bytes.insert(f.bytes.end(), piece.begin() + static_cast<std::ptrdiff_t>(i + 1),
                       piece.begin() + static_cast<std::ptrdiff_t>(i + code));
        i += code;
        // A group implies a zero after its bytes, except code ff (254 bytes, no zero) and the last
        // group, whose zero is not data.
        if (code != 0xff && i < piece.size())
            f.bytes.push_back(0);
    }
}

std::vector<Frame> splitCobs(std::span<const std::uint8_t> s)
{
    std::vector<Frame> out;
    std::size_t from = 0;
    while (from < s.size()) {
        std::size_t end = from;
        while (end < s.size() && s[end] != 0)
            ++end;
        if (end == from) {  // an empty frame
            ++from;
            continue;
        }
        Frame f;
        f.offset = from;
        // Without a closing zero the tail is reported undecoded, with bytes left empty.
        if (end == s.size()) {
            f.size = end - from;
            f.fault = Fault::Unterminated;
        } else {
            f.size = end - from + 1;
            cobsDecode(s.subspan(from, end - from), f);
        }
        out.push_back(std::move(f));
        from = end + 1;
    }
    return out;
}

// SLIP and HDLC alike: a delimiter, an escape and how an escaped byte reads.
std::vector<Frame> splitStuffed(std::span<const std::uint8_t> s, bool slip)
{
    const std::uint8_t delimiter = slip ? kSlipEnd : kFlag, escape = slip ? kSlipEsc : kEscape;
    std::vector<Frame> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == delimiter) {
            ++i;
            continue;
        }
        Frame f;
        f.offset = i;
        bool closed = false;
        for (; i < s.size(); ++i) {
            const std::uint8_t b = s[i];
            if (b == delimiter) {
                closed = true;
                ++i;
                break;
            }
            if (b != escape) {
                f.bytes.push_back(b);
                continue;
            }
            // The delimiter is not consumed as the escaped byte: the next turn sees it and closes
            // the frame, so the damage cannot spread into the following one.
            if (i + 1 == s.size() || s[i + 1] == delimiter) {
                if (f.fault == Fault::None)
                    f.fault = Fault::EscapeAtEnd;
                continue;
            }
            const std::uint8_t next = s[++i];
            // HDLC accepts whatever byte follows and flips bit 5, so 7d 5e gives 7e. SLIP knows
            // two codes; another byte is dropped with its escape and the scan goes on.
            if (!slip) {
                f.bytes.push_back(next ^ kFlip);
            } else if (next == kSlipEscEnd || next == kSlipEscEsc) {
                f.bytes.push_back(next == kSlipEscEnd ? kSlipEnd : kSlipEsc);
            } else if (f.fault == Fault::None) {
                f.fault = Fault::BadEscape;
                f.badByte = next;
            }
        }
        // i is already past a closing delimiter, so size includes it. Unterminated replaces an
        // earlier fault.
        f.size = i - f.offset;
        if (!closed)
            f.fault = Fault::Unterminated;
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<Frame> splitLength(const Layout& layout, std::span<const std::uint8_t> s)
{
    std::vector<Frame> out;
    std::size_t i = 0;
    const auto lengthBytes = static_cast<std::size_t>(layout.lengthBytes == 2 ? 2 : 1);
    while (i < s.size()) {
        Frame f;
        f.offset = i;
        if (s[i] != layout.start) {
            // The run up to the next start value becomes one NotStart frame with empty bytes.
            while (i < s.size() && s[i] != layout.start)
                ++i;
            f.size = i - f.offset;
            f.fault = Fault::NotStart;
            out.push_back(std::move(f));
            continue;
        }
        const std::size_t rest = s.size() - i;
        std::size_t payload = 0;
        // If the field is incomplete, payload stays 0 and the first half of the test below rejects
        // the frame. Length bytes 01 05 mean 261 big-endian and 1281 little-endian.
        if (rest >= 1 + lengthBytes) {
            payload = s[i + 1];
            if (lengthBytes == 2)
                payload = layout.lengthBigEndian ? payload << 8 | s[i + 2] : payload | std::size_t{s[i + 2]} << 8;
        }
        const std::size_t total = 1 + lengthBytes + payload + layout.checkBytes;
        // A length running past the stream turns the whole remainder into one broken frame; no
        // later start byte is looked for inside it.
        if (rest < 1 + lengthBytes || rest < total) {
            f.size = rest;
            f.fault = Fault::ShortLength;
            out.push_back(std::move(f));
            break;
        }
        const std::size_t body = i + 1 + lengthBytes;
        f.bytes.assign(s.begin() + static_cast<std::ptrdiff_t>(body),
                       s.begin() + static_cast<std::ptrdiff_t>(i + total));
        f.size = total;
        out.push_back(std::move(f));
        i += total;
    }
    return out;
}

}  // namespace

std::vector<Frame> split(const Layout& layout, std::span<const std::uint8_t> stream)
{
    switch (layout.framing) {
    case Framing::Cobs:
        return splitCobs(stream);
    case Framing::Slip:
        return splitStuffed(stream, true);
    case Framing::Hdlc:
        return splitStuffed(stream, false);
    case Framing::Length:
        return splitLength(layout, stream);
    }
    return {};
}

bool encode(const Layout& layout, std::span<const std::uint8_t> body, std::size_t payloadBytes,
            std::vector<std::uint8_t>& out)
{
    // Cleared before body is read, so body must not view out's own storage.
    out.clear();
    switch (layout.framing) {
    case Framing::Cobs: {
        // A block of 254 non-zero bytes at the very end takes no extra code.
        constexpr std::size_t kNone = SIZE_MAX;
        // Place reserved for the current group's code, filled in when the group closes; an index
        // stays valid when push_back reallocates. 11 00 22 becomes 02 11 02 22 00, and an empty
        // body 01 00.
        std::size_t codeAt = 0;
        out.push_back(0);
        std::uint8_t code = 1;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == 0) {
                out[codeAt] = code;
                codeAt = out.size();
                out.push_back(0);
                code = 1;
                continue;
            }
            out.push_back(body[i]);
            // 254 data bytes bring code from 1 to ff, the largest group. If body ends here, kNone
            // stops the write after the loop from touching a group already closed.
            if (++code == 0xff) {
                out[codeAt] = code;
                code = 1;
                codeAt = kNone;
                if (i + 1 < body.size()) {
                    codeAt = out.size();
                    out.push_back(0);
                }
            }
        }
        if (codeAt != kNone)
            out[codeAt] = code;
        out.push_back(0);
        return true;
    }
    case Framing::Slip:
        // An empty body gives just two delimiters, which split reports as no frame at all.
        out.push_back(kSlipEnd);
        for (std::uint8_t b : body) {
            if (b == kSlipEnd || b == kSlipEsc) {
                out.push_back(kSlipEsc);
                out.push_back(b == kSlipEnd ? kSlipEscEnd : kSlipEscEsc);
            } else {
                out.push_back(b);
            }
        }
        out.push_back(kSlipEnd);
        return true;
    case Framing::Hdlc:
        out.push_back(kFlag);
        for (std::uint8_t b : body) {
            if (b == kFlag || b == kEscape) {
                out.push_back(kEscape);
                out.push_back(b ^ kFlip);
            } else {
                out.push_back(b);
            }
        }
        out.push_back(kFlag);
        return true;
    case Framing::Length: {
        const bool two = layout.lengthBytes == 2;
        // payloadBytes is not compared with body.size(): for split to find the frame's end, body
        // must hold exactly payloadBytes plus layout.checkBytes bytes.
        if (payloadBytes > (two ? 0xffffu : 0xffu))
            return false;
        out.push_back(layout.start);
        if (!two) {
            out.push_back(static_cast<std::uint8_t>(payloadBytes));
        } else if (layout.lengthBigEndian) {
            out.push_back(static_cast<std::uint8_t>(payloadBytes >> 8));
            out.push_back(static_cast<std::uint8_t>(payloadBytes));
        } else {
            out.push_back(static_cast<std::uint8_t>(payloadBytes));
            out.push_back(static_cast<std::uint8_t>(payloadBytes >> 8));
        }
        out.insert(out.end(), body.begin(), body.end());
        return true;
    }
    }
    return false;
}

}  // namespace korvex::frames
