// Framing of byte streams on serial lines, both directions:
// - COBS (Cheshire and Baker, "Consistent Overhead Byte Stuffing", 1999):
//   each frame encoded without zero bytes and ended by 0x00;
// - SLIP (RFC 1055): END 0xC0 around the frame, 0xC0 sent as DB DC and 0xDB
//   as DB DD;
// - HDLC-like byte stuffing (RFC 1662 4.2): flag 0x7E around the frame,
//   0x7D followed by the byte XOR 0x20 for an escaped byte; the encoder
//   escapes 0x7E and 0x7D only;
// - a start byte, a length field of 1 or 2 bytes counting the payload, the
//   payload, then the check bytes.
// The check (a CRC or a checksum) is the caller's: the splitter returns
// each frame's unstuffed bytes with the check still at their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvex::frames {

enum class Framing { Cobs, Slip, Hdlc, Length };

struct Layout {
    Framing framing = Framing::Cobs;
    // Length framing: the start byte, the length field's size and order,
    // and the check bytes that follow the payload (not counted by the
    // length field).
    std::uint8_t start = 0;
    int lengthBytes = 1;  // 1 or 2
    bool lengthBigEndian = true;
    std::size_t checkBytes = 0;
};

enum class Fault {
    None,
    Unterminated,  // the stream ends inside the frame: no closing delimiter
    CobsOverrun,   // a COBS code points past the frame's end
    BadEscape,     // an escape followed by a byte it does not escape
    EscapeAtEnd,   // an escape as the frame's last byte (HDLC: 7D 7E aborts)
    NotStart,      // bytes before a start byte (Length framing)
    ShortLength,   // the stream ends inside the length field or the frame
};

struct Frame {
    // Of its first byte in the stream: after the opening delimiter, the
    // start byte itself for Length framing.
    std::size_t offset = 0;
    std::size_t size = 0;             // bytes of the stream it takes from there, closing delimiter included
    std::vector<std::uint8_t> bytes;  // unstuffed: payload then check bytes
    Fault fault = Fault::None;
    std::uint8_t badByte = 0;  // for BadEscape
};

// The frames of a stream in order, broken ones with their fault. Empty
// frames between two delimiters are skipped (SLIP and HDLC senders open
// each frame with one).
std::vector<Frame> split(const Layout& layout, std::span<const std::uint8_t> stream);

// The stuffed frame for `body` (payload with its check appended), with its
// delimiters; for Length framing `payloadBytes` is what the length field
// says. False when the payload does not fit the length field.
bool encode(const Layout& layout, std::span<const std::uint8_t> body, std::size_t payloadBytes,
            std::vector<std::uint8_t>& out);

}  // namespace korvex::frames
