// PEM armour, RFC 7468 (textual encodings of PKIX structures) and the
// RFC 1421 encapsulated headers of legacy encrypted keys.
#include "algo/asn1/pem.h"

#include <algorithm>

#include "algo/codec/base64.h"
#include "platform/secret.h"

namespace korvex::asn1 {
namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

// Compares with fixed ASCII characters, so neither the locale nor a negative char value changes
// the result.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Gives the 6-bit value 0..63, or -1 for anything else. '=' is also -1, so the caller has to let
// padding through itself.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The label of a "-----BEGIN x-----" / "-----END x-----" line starting at
// `at`; `next` is where the line ends. False when the line is not one.
bool armourLine(std::string_view text, std::size_t at, std::string_view prefix, std::string& label, std::size_t& next)
{
    // `at` may not exceed the text's size, or substr throws; both loops in parsePem pass a
    // position that find returned.
    if (text.substr(at, prefix.size()) != prefix)
        return false;
    const std::size_t start = at + prefix.size();
    const std::size_t close = text.find(kDashes, start);
    const std::size_t eol = text.find('\n', start);
    // The closing dashes must be on the same line. When no newline follows at all, the dashes
    // suffice, so the last line of a text needs no line end.
    if (close == std::string_view::npos || (eol != std::string_view::npos && close > eol))
        return false;
    label.assign(text.substr(start, close - start));
    // `next` is just behind the dashes, not behind the newline, so the body parsePem cuts out
    // begins with whatever is left of the BEGIN line.
    next = close + kDashes.size();
    return true;
}

}  // namespace

std::string_view pemFaultText(PemFault fault)
{
    switch (fault) {
    case PemFault::None:
        return "no fault";
    case PemFault::NoBegin:
        return "no -----BEGIN line";
    case PemFault::NoEnd:
        return "no -----END line";
    case PemFault::LabelMismatch:
        return "END label differs from BEGIN label";
    case PemFault::BadBase64:
        return "bad base64 between BEGIN and END";
    case PemFault::Empty:
        return "no data between BEGIN and END";
    }
    return "unknown fault";
}

bool looksLikePem(std::string_view text)
{
    return text.find(kBegin) != std::string_view::npos;
}

bool decodeBase64Strict(std::string_view text, std::vector<std::uint8_t>& out)
{
    // Emptied first, so each refusal below leaves `out` empty.
    out.clear();
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (isSpace(c))
            continue;
        if (base64Value(c) < 0 && c != '=')
            return false;
        clean.push_back(c);
    }
    // The upper limit keeps the size within std::int32_t for the cast below. Text with nothing but
    // white space is refused here too.
    if (clean.empty() || clean.size() % 4 != 0 || clean.size() > 0x7ffffff0u)
        return false;
    std::size_t pad = 0;
    while (pad < clean.size() && clean[clean.size() - 1 - pad] == '=')
        ++pad;
    // The first '=' has to be where the trailing run starts: "AB=C" has no trailing run but a '='
    // at 2, and is refused. With at most two pads in four or more characters, the index below
    // stays in range.
    if (pad > 2 || clean.find('=') != (pad == 0 ? std::string::npos : clean.size() - pad))
        return false;
    // Unused bits of the last group must be zero, so one text means one value.
    if (pad > 0) {
        // "QQ==" passes: Q is 16 and its low four bits are zero. "QR==" is refused, because R is
        // 17 and would decode to the same byte.
        const int last = base64Value(clean[clean.size() - 1 - pad]);
        if ((pad == 1 && (last & 0x03) != 0) || (pad == 2 && (last & 0x0f) != 0))
            return false;
    }
    const auto n = static_cast<std::int32_t>(clean.size());
    out.resize(static_cast<std::size_t>(base64DecodeBufferSize(n)));
    std::int32_t length = 0;
    // A true return means failure here.
    if (base64Decode(reinterpret_cast<const std::uint8_t*>(clean.data()), n, out.data(), length)) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(length));
    return true;
}

// Takes the first well-formed BEGIN line and the first well-formed END line after it. The block is
// reset at the start, but a fault found later can leave its label and header flags filled in.
PemFault parsePem(std::string_view text, PemBlock& block)
{
    block = PemBlock{};
    std::size_t at = 0;
    std::size_t bodyStart = 0;
    for (;;) {
        at = text.find(kBegin, at);
        if (at == std::string_view::npos)
            return PemFault::NoBegin;
        if (armourLine(text, at, kBegin, block.label, bodyStart))
            break;
        // A BEGIN without closing dashes on its line is passed over, and the search resumes one
        // character further.
        ++at;
    }
    std::size_t endAt = bodyStart;
    std::string endLabel;
    std::size_t after = 0;
    for (;;) {
        endAt = text.find(kEnd, endAt);
        if (endAt == std::string_view::npos)
            return PemFault::NoEnd;
        if (armourLine(text, endAt, kEnd, endLabel, after))
            break;
        ++endAt;
    }
    // A mismatch ends the parse; no later END line is tried.
    if (endLabel != block.label)
        return PemFault::LabelMismatch;

    std::string_view body = text.substr(bodyStart, endAt - bodyStart);
    // RFC 1421 headers: "Name: value" lines, then an empty line.
    if (body.find(':') != std::string_view::npos) {
        // A colon is outside the base64 alphabet, so one anywhere in the body means headers. Both
        // flags are set before any decoding and can be read even when a fault is returned.
        block.hasHeaders = true;
        block.encrypted = body.find("ENCRYPTED") != std::string_view::npos;
        std::size_t blank = body.find("\n\n");
        std::size_t skip = 2;
        // The earlier of the two kinds of empty line wins. npos is the largest size_t, so the
        // comparison also holds when no "\n\n" was found.
        if (const std::size_t crlf = body.find("\r\n\r\n"); crlf != std::string_view::npos && crlf < blank) {
            blank = crlf;
            skip = 4;
        }
        if (blank == std::string_view::npos)
            return PemFault::BadBase64;
        body = body.substr(blank + skip);
    }
    bool onlySpace = true;
    for (const char c : body)
        onlySpace = onlySpace && isSpace(c);
    // Tested before decoding, because decodeBase64Strict also refuses empty text and the fault
    // would come out as BadBase64.
    if (onlySpace)
        return PemFault::Empty;
    if (!decodeBase64Strict(body, block.der))
        return PemFault::BadBase64;
    return PemFault::None;
}

std::string writePem(std::string_view label, std::span<const std::uint8_t> der, std::string_view lineEnd)
{
    // The text is sized once and the base64 wiped: the DER may be a private
    // key, and a string that grew would give back blocks holding its start.
    const std::size_t b64Size = 4 * ((der.size() + 2) / 3);
    // Rounded up: 48 bytes give 64 characters on one line, 49 bytes give 68 on two.
    const std::size_t lines = (b64Size + 63) / 64;
    std::string out;
    out.reserve(kBegin.size() + kEnd.size() + 2 * (label.size() + kDashes.size()) + b64Size +
                (lines + 2) * lineEnd.size());
    out.append(kBegin).append(label).append(kDashes).append(lineEnd);
    if (!der.empty()) {
        std::int32_t length = 0;
        const auto n = static_cast<std::int32_t>(der.size());
        platform::SecretBytes b64(b64Size + 1);  // may be a private key's
        // `length` goes in as the buffer's size; after the call the loop takes it as the number of
        // characters to write.
        length = static_cast<std::int32_t>(b64.size());
        base64Encode(der.data(), n, b64.data(), length);
        for (std::int32_t i = 0; i < length; i += 64) {
            out.append(reinterpret_cast<const char*>(b64.data()) + i,
                       static_cast<std::size_t>(std::min(64, length - i)));
            out += lineEnd;
        }
    }
    // Empty `der` gives just the two armour lines, which parsePem reports as Empty when `lineEnd`
    // is white space.
    out.append(kEnd).append(label).append(kDashes).append(lineEnd);
    return out;
}

}  // namespace korvex::asn1
