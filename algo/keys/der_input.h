// What the key and certificate items accept in a field: PEM (any label),
// DER as hex or base64, or the path of a file holding DER or PEM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace korvex::keys {

// A file given by path is read only up to this size.
inline constexpr std::uintmax_t kMaxDerFileSize = 16 * 1024 * 1024;

struct DerInput {
    enum class Source { Hex, Base64, Pem, File, FilePem };
    Source source = Source::Hex;
    platform::SecretBytes der;  // may be a private key
    std::string label;          // PEM only
    bool encrypted = false;     // PEM with "Proc-Type: 4,ENCRYPTED"
    std::string path;           // File only, UTF-8
};

// "hex", "base64", "PEM", "file", "PEM file".
std::string_view sourceName(DerInput::Source source);

// False with one line of English in `error` (no line end). `field` is the
// field's name where a message names it ("InputA is empty"); empty where the
// caller puts the name before every message ("InputB: nothing given").
bool readDerInput(std::u16string_view text, DerInput& input, std::string& error, std::string_view field);

// Hex digits with any white space, ":" or "," between bytes (as tools
// print them); an optional 0x before the whole. False for anything else.
bool parseLooseHex(std::u16string_view text, std::vector<std::uint8_t>& out);

struct Key;
// RSA given by its components, one "name = hex" line each (n, e, d, p, q,
// dP, dQ, qInv as RFC 8017 A.1.2 names them, in any case). False when the
// text is not of this shape at all; a shape with a bad line sets `error`.
bool readRsaComponents(std::u16string_view text, Key& key, std::string& error);

}  // namespace korvex::keys
