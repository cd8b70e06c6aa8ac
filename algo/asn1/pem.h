// PEM armour (RFC 7468): "-----BEGIN label-----", base64 lines, "-----END
// label-----", with any label. The RFC 1421 headers an encrypted legacy key
// carries ("Proc-Type: 4,ENCRYPTED", "DEK-Info: ...") are recognised so that
// such a key can be refused by name; nothing here decrypts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::asn1 {

enum class PemFault {
    None,
    NoBegin,        // no "-----BEGIN ...-----" line
    NoEnd,          // no matching "-----END ...-----" line
    LabelMismatch,  // END names another label than BEGIN
    BadBase64,      // a character outside the alphabet, misplaced "=", or a length not a multiple of 4
    Empty,          // no data between the lines
};

struct PemBlock {
    std::string label;
    std::vector<std::uint8_t> der;
    // RFC 1421 headers were present ("Proc-Type: 4,ENCRYPTED" among them
    // sets `encrypted`).
    bool hasHeaders = false;
    bool encrypted = false;
};

std::string_view pemFaultText(PemFault fault);

// True when the text holds a BEGIN line (so it is meant as PEM at all).
bool looksLikePem(std::string_view text);

// The first PEM block of `text` (text before it is ignored, as mail and
// tool output put comments there).
PemFault parsePem(std::string_view text, PemBlock& block);

// Strict base64 (RFC 4648 section 4) with white space ignored: the alphabet,
// at most two "=" at the very end, a multiple of 4 characters, and the pad
// bits zero. False for anything else.
bool decodeBase64Strict(std::string_view text, std::vector<std::uint8_t>& out);

// The armour with lines of 64 characters, each ending in `lineEnd`.
std::string writePem(std::string_view label, std::span<const std::uint8_t> der, std::string_view lineEnd = "\n");

}  // namespace korvex::asn1
