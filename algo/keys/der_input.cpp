/*
 * Turns the text of a key or certificate field into DER bytes and records which form it came in.
 * readDerInput tries the forms in a fixed order, PEM, hex, the path of an existing file, then
 * base64, and the first that fits wins; text that looks like PEM, or names something on disk, is
 * not tried as a later form when reading it fails. readRsaComponents is a separate entry that
 * fills the RSA numbers of a Key from name = hex lines. Both use parseLooseHex for their hex.
 */
#include "algo/keys/der_input.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "algo/asn1/pem.h"
#include "algo/keys/key_codec.h"
#include "platform/codepage.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "text/hex_digits.h"
#include "text/hex_text.h"

namespace korvex::keys {
namespace {

bool isAscii(std::u16string_view text)
{
    for (const char16_t c : text)
        if (c > 0x7f)
            return false;
    return true;
}

// Casts each unit to one byte, so it is exact only for text that isAscii has accepted: U+0141
// would come out as "A".
std::string narrow(std::u16string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (const char16_t c : text)
        s.push_back(static_cast<char>(c));
    return s;
}

// Nothing in input changes on a fault. The encrypted flag is only passed on; the body is not
// decrypted here.
bool fromPem(std::string_view text, DerInput& input, std::string& error)
{
    asn1::PemBlock block;
    const asn1::PemFault fault = asn1::parsePem(text, block);
    if (fault != asn1::PemFault::None) {
        error = "PEM: " + std::string(asn1::pemFaultText(fault));
        return false;
    }
    input.label = block.label;
    input.encrypted = block.encrypted;
    input.der = platform::SecretBytes(std::move(block.der));
    return true;
}

}  // namespace

std::string_view sourceName(DerInput::Source source)
{
    switch (source) {
    case DerInput::Source::Hex:
        return "hex";
    case DerInput::Source::Base64:
        return "base64";
    case DerInput::Source::Pem:
        return "PEM";
    case DerInput::Source::File:
        return "file";
    case DerInput::Source::FilePem:
        return "PEM file";
    }
    // Reached only by a value outside the enum.
    return "";
}

// Pairs digits through `high`, which holds the first digit of a byte and is -1 between bytes.
// "30:0A" gives 30 0A, while "3 0" fails because the space falls inside a byte. On false, out may
// still hold the bytes read so far.
bool parseLooseHex(std::u16string_view text, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::u16string t = trim(text);
    // Room for every byte at once: growing would leave the first ones (a
    // key's) behind in the block given back.
    out.reserve(t.size() / 2);
    std::u16string_view v = t;
    // One prefix is taken off, at the very start; in "0x30 0x82" the second x is no digit and the
    // whole text is refused.
    if (v.size() >= 2 && v[0] == u'0' && (v[1] == u'x' || v[1] == u'X'))
        v.remove_prefix(2);
    int high = -1;
    for (const char16_t c : v) {
        const int h = hexDigitValue(c);
        if (h < 0) {
            if (isWideSpace(c) || c == u':' || c == u',') {
                if (high >= 0)
                    return false;  // a separator inside a byte
                continue;
            }
            return false;
        }
        if (high < 0) {
            high = h;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | h));
            high = -1;
        }
    }
    // Refuses an odd digit left over ("123") and text without a single digit, such as "0x" or
    // "::".
    return high < 0 && !out.empty();
}

bool readDerInput(std::u16string_view text, DerInput& input, std::string& error, std::string_view field)
{
    const std::u16string t = trim(text);
    if (t.empty()) {
        error = field.empty() ? std::string("nothing given") : std::string(field) + " is empty";
        return false;
    }
    // PEM is final once recognised: a damaged block reports its own fault instead of falling
    // through to the general message at the end.
    if (isAscii(t) && asn1::looksLikePem(narrow(t))) {
        input.source = DerInput::Source::Pem;
        return fromPem(narrow(t), input, error);
    }
    // Hex goes before paths and base64, since text such as "cafe" could be all three. A file of
    // that name can still be reached as "./cafe".
    if (parseLooseHex(t, input.der)) {
        input.source = DerInput::Source::Hex;
        return true;
    }
    // One line that names a regular file: its bytes, DER or PEM.
    if (t.find(u'\n') == std::u16string::npos) {
        // With an error_code, exists reports trouble as false instead of throwing, and the text
        // goes on to the base64 test.
        std::error_code ec;
        const std::optional<std::filesystem::path> named = platform::pathFromText(t);
        // Text that names nothing on disk may still be base64; whatever is
        // there goes to the file opener, which refuses a folder, device or FIFO.
        if (named && std::filesystem::exists(*named, ec)) {
            // Set before the file is opened, because the messages below use it; it therefore stays
            // set on failure, and for a PEM file too.
            input.path = platform::utf16ToUtf8(t);
            platform::ReadOnlyFile file(*named);
            if (!file.isOpen()) {
                error = platform::utf16ToUtf8(platform::refusalLine(file.refusal(), file.error(), t));
                return false;
            }
            // Tested before the buffer is allocated, so an oversized file costs no memory. A file
            // of exactly 16 MiB still passes.
            if (file.size() > kMaxDerFileSize) {
                error = "file larger than 16 MiB: " + input.path;
                return false;
            }
            // Into memory that wipes itself: the file may hold a private key.
            platform::SecretBytes bytes(static_cast<std::size_t>(file.size()));
            int readError = 0;
            // A short count is a failure too, as when the file shrinks after its size was taken.
            if (file.read(bytes.data(), bytes.size(), readError) != static_cast<long long>(bytes.size())) {
                error = "cannot read file " + input.path;
                return false;
            }
            // Nothing read (an empty file, or one such as /proc's that
            // gives its size as 0) is no DER; its callers index the first byte.
            if (bytes.empty()) {
                error = "file is empty: " + input.path;
                return false;
            }
            const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (asn1::looksLikePem(contents)) {
                input.source = DerInput::Source::FilePem;
                return fromPem(contents, input, error);
            }
            input.source = DerInput::Source::File;
            input.der.assign(bytes.begin(), bytes.end());
            return true;
        }
    }
    // Base64 comes last because a path can be spelled in its alphabet: "keys/dev" is eight valid
    // characters, and an existing file of that name must win.
    if (isAscii(t) && asn1::decodeBase64Strict(narrow(t), input.der)) {
        input.source = DerInput::Source::Base64;
        return true;
    }
    error =
        (field.empty() ? std::string() : std::string(field) + " is ") + "not hex, base64, PEM or the path of a file";
    return false;
}

// True means only that the text has this shape, so the caller must look at error as well. Key
// fields set before a bad line stay set.
bool readRsaComponents(std::u16string_view text, Key& key, std::string& error)
{
    const std::u16string t = trim(text);
    const std::size_t eq = t.find(u'=');
    if (eq == std::u16string::npos || trim(t.substr(0, eq)).empty() || trim(t.substr(0, eq)).size() > 4)
        return false;
    const std::u16string first = toLowerAscii(trim(t.substr(0, eq)));
    // The list must open with n or e. This keeps padded base64, which also contains "=", from
    // being taken for a component list.
    if (first != u"n" && first != u"e")
        return false;
    std::size_t at = 0;
    while (at < t.size()) {
        std::size_t end = t.find(u'\n', at);
        if (end == std::u16string::npos)
            end = t.size();
        const std::u16string line = trim(t.substr(at, end - at));
        at = end + 1;
        if (line.empty())
            continue;
        const std::size_t e = line.find(u'=');
        const std::u16string name = e == std::u16string::npos ? u"" : toLowerAscii(trim(line.substr(0, e)));
        platform::SecretBytes v;
        // A line without "=" and a name with nothing after it both end here, as parseLooseHex
        // refuses text without digits.
        if (e == std::u16string::npos || !parseLooseHex(line.substr(e + 1), v)) {
            error = "RSA components: each line is name = hex";
            return true;
        }
        // The leading zeros are skipped, not erased: erasing would shift
        // the value down and leave its last bytes past the end, unwiped.
        std::size_t zeros = 0;
        // Stops one byte short of the end so that zero keeps a byte: 00 00 becomes 00, and 00 C3
        // 5D becomes C3 5D.
        while (zeros + 1 < v.size() && v[zeros] == 0)
            ++zeros;
        const auto from = v.begin() + static_cast<std::ptrdiff_t>(zeros);
        // Names may come in any order after the first, and a repeated name overwrites the earlier
        // value. The loop does not notice a component that was left out.
        if (name == u"n")
            key.rsa.n.assign(from, v.end());
        else if (name == u"e")
            key.rsa.e.assign(from, v.end());
        else if (name == u"d")
            key.rsa.d.assign(from, v.end());
        else if (name == u"p")
            key.rsa.p.assign(from, v.end());
        else if (name == u"q")
            key.rsa.q.assign(from, v.end());
        else if (name == u"dp")
            key.rsa.dp.assign(from, v.end());
        else if (name == u"dq")
            key.rsa.dq.assign(from, v.end());
        else if (name == u"qinv")
            key.rsa.qinv.assign(from, v.end());
        else {
            error = "RSA components: names are n, e, d, p, q, dP, dQ, qInv";
            return true;
        }
    }
    rsaFromComponents(key, error);
    return true;
}

}  // namespace korvex::keys
