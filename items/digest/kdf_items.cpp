// The HMAC, HKDF and PBKDF2 items (field layout in kdf_items.h). Every check
// runs before Result is emptied; key material is wiped after the run.
#include "items/digest/kdf_items.h"

#include <optional>
#include <string>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/digest/hmac.h"
#include "algo/digest/kdf.h"
#include "platform/codepage.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

constexpr std::uint32_t kMaxIterations = 10000000;
constexpr std::size_t kMaxPbkdf2Bytes = 1024;

// A field's bytes, wiped when the run ends.
struct Secret {
    platform::SecretBytes bytes = platform::SecretBytes(kFieldCapacity);
    std::int32_t length = 0;
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return static_cast<std::size_t>(length); }
};

bool readHex(Workbench& wb, Field field, Secret& out)
{
    return hexStringToBytes(wb, field, out.bytes.data(), kFieldCapacity, out.length);
}

// A field as UTF-8 text, as typed (line breaks are the CR LF the field holds).
bool readText(Workbench& wb, Field field, Secret& out, const char16_t* refusal)
{
    std::string utf8 = platform::utf16ToUtf8(wb.field(field));
    if (utf8.size() > static_cast<std::size_t>(kFieldCapacity)) {
        platform::secureWipe(utf8.data(), utf8.size());
        wb.appendRefusal(refusal);
        return false;
    }
    std::copy(utf8.begin(), utf8.end(), out.bytes.begin());
    out.length = static_cast<std::int32_t>(utf8.size());
    platform::secureWipe(utf8.data(), utf8.size());
    return true;
}

std::optional<DigestKind> readDigest(Workbench& wb, Field field, const char16_t* fieldName)
{
    const std::optional<DigestKind> kind = readDigestName(wb.field(field));
    if (!kind)
        wb.appendResult(std::u16string(fieldName) + u" digest err: MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, "
                                                    u"SHA3-256, SHA3-384, SHA3-512 or BLAKE2b512\r\n");
    return kind;
}

// Decimal digits only, at most `max`; nullopt for anything else (no sign,
// no spaces, no leading "+").
std::optional<std::uint64_t> readCount(const std::u16string& text, std::uint64_t max)
{
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t v = 0;
    for (const char16_t ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        v = 10 * v + static_cast<std::uint64_t>(ch - u'0');
    }
    if (v == 0 || v > max)
        return std::nullopt;
    return v;
}

// InputG: "1" text, "2" hex.
std::optional<bool> readTextChoice(Workbench& wb)
{
    const std::u16string& g = wb.field(Field::InputG);
    if (g == u"1")
        return true;
    if (g == u"2")
        return false;
    wb.appendRefusal(u"InputG format err: 1 text, 2 hex\r\n");
    return std::nullopt;
}

std::u16string lowerName(DigestKind kind)
{
    std::u16string s;
    for (const char* p = digestName(kind); *p; ++p)
        s += static_cast<char16_t>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    return s;
}

std::u16string valueLine(const std::u16string& name, const std::uint8_t* data, std::size_t n)
{
    return name + u" = " + hexRun(data, n, "%02x ") + u"\r\n";
}

}  // namespace

Outcome calcHmac(Workbench& wb)
{
    Secret message, key;
    if (!readHex(wb, Field::InputA, message) || !readHex(wb, Field::InputB, key))
        return Outcome::Failed;
    const std::optional<DigestKind> kind = readDigest(wb, Field::InputC, u"InputC");
    if (!kind)
        return Outcome::Failed;
    platform::SecretArray<kMaxDigestBytes> mac;
    hmac(*kind, key.data(), key.size(), message.data(), message.size(), mac.data());
    wb.clearResult();
    wb.appendResult(resultSection(u"hmac-" + lowerName(*kind) + u":\r\n", mac.data(), digestBytes(*kind)));
    return Outcome::Ok;
}

Outcome calcHkdf(Workbench& wb)
{
    Secret ikm, salt, info;
    if (!readHex(wb, Field::InputA, ikm) || !readHex(wb, Field::InputB, salt))
        return Outcome::Failed;
    const std::optional<bool> infoIsText = readTextChoice(wb);
    if (!infoIsText)
        return Outcome::Failed;
    if (*infoIsText ? !readText(wb, Field::InputC, info, u"InputC len err: at most 20000 bytes\r\n")
                    : !readHex(wb, Field::InputC, info))
        return Outcome::Failed;
    const std::optional<DigestKind> kind = readDigest(wb, Field::InputD, u"InputD");
    if (!kind)
        return Outcome::Failed;
    const std::size_t maxLength = hkdfMaxOutput(*kind);
    const std::optional<std::uint64_t> length = readCount(wb.field(Field::InputE), maxLength);
    if (!length) {
        return refuse(wb, formatAscii("InputE len err: 1 to %u bytes for %s\r\n", static_cast<unsigned>(maxLength),
                                      digestName(*kind)));
    }
    const bool listSteps = wb.field(Field::InputF) == u"1";

    platform::SecretArray<kMaxDigestBytes> prk;
    platform::SecretBytes okm(static_cast<std::size_t>(*length));
    std::vector<std::vector<std::uint8_t>> blocks;
    hkdfExtract(*kind, salt.data(), salt.size(), ikm.data(), ikm.size(), prk.data());
    (void)hkdfExpand(*kind, prk.data(), digestBytes(*kind), info.data(), info.size(), okm.data(), okm.size(),
                     listSteps ? &blocks : nullptr);
    wb.clearResult();
    wb.appendResult(resultSection(u"hkdf-" + lowerName(*kind) + u" okm:\r\n", okm.data(), okm.size()));
    if (listSteps) {
        std::u16string text = u"hkdf steps (RFC 5869):\r\n";
        text += valueLine(u"PRK", prk.data(), digestBytes(*kind));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            text += valueLine(formatAscii("T(%u)", static_cast<unsigned>(i + 1)), blocks[i].data(), blocks[i].size());
            platform::secureWipe(blocks[i].data(), blocks[i].size());
        }
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

namespace {

struct Pbkdf2Request {
    DigestKind kind;
    std::uint32_t iterations;
    std::size_t length;
};

// The digest, iteration count and key length, each checked; without a
// workbench to report to (workSize) nothing is appended.
std::optional<Pbkdf2Request> readPbkdf2Request(const Workbench& wb, Workbench* report)
{
    const std::optional<DigestKind> kind = readDigestName(wb.field(Field::InputC));
    if (!kind) {
        if (report)
            report->appendResult(u"InputC digest err: MD5, SHA1, SHA224, SHA256, SHA384, SHA512, SM3, SHA3-256, "
                                 u"SHA3-384, SHA3-512 or BLAKE2b512\r\n");
        return std::nullopt;
    }
    const std::optional<std::uint64_t> iterations = readCount(wb.field(Field::InputD), kMaxIterations);
    if (!iterations) {
        if (report)
            report->appendResult(u"InputD iterations err: 1 to 10000000\r\n");
        return std::nullopt;
    }
    const std::optional<std::uint64_t> length = readCount(wb.field(Field::InputE), kMaxPbkdf2Bytes);
    if (!length) {
        if (report)
            report->appendResult(u"InputE len err: 1 to 1024 bytes\r\n");
        return std::nullopt;
    }
    return Pbkdf2Request{*kind, static_cast<std::uint32_t>(*iterations), static_cast<std::size_t>(*length)};
}

}  // namespace

std::uint64_t pbkdf2WorkSize(const Workbench& wb)
{
    const std::optional<Pbkdf2Request> r = readPbkdf2Request(wb, nullptr);
    if (!r)
        return 0;
    const std::uint64_t blocks = (r->length + digestBytes(r->kind) - 1) / digestBytes(r->kind);
    return blocks * r->iterations * 2 * digestBlockBytes(r->kind);
}

Outcome calcPbkdf2(Workbench& wb)
{
    Secret password, salt;
    const std::optional<bool> asText = readTextChoice(wb);
    if (!asText)
        return Outcome::Failed;
    if (*asText) {
        if (!readText(wb, Field::InputA, password, u"InputA len err: at most 20000 bytes\r\n") ||
            !readText(wb, Field::InputB, salt, u"InputB len err: at most 20000 bytes\r\n"))
            return Outcome::Failed;
    } else if (!readHex(wb, Field::InputA, password) || !readHex(wb, Field::InputB, salt)) {
        return Outcome::Failed;
    }
    const std::optional<Pbkdf2Request> r = readPbkdf2Request(wb, &wb);
    if (!r)
        return Outcome::Failed;
    const bool listSteps = wb.field(Field::InputF) == u"1";

    // The key and the first block's U1 and U2 wipe themselves, a cancelled
    // run included.
    platform::SecretBytes dk(r->length);
    Pbkdf2Trace trace;
    // Work is counted in the bytes workSize announced: two blocks per iteration.
    const std::uint64_t unit = 2 * digestBlockBytes(r->kind);
    const platform::RunEnd end =
        pbkdf2(r->kind, password.data(), password.size(), salt.data(), salt.size(), r->iterations, dk.data(), dk.size(),
               listSteps ? &trace : nullptr,
               [&wb, unit](std::uint64_t d, std::uint64_t t) { return wb.progress(d * unit, t * unit); });
    if (end != platform::RunEnd::Done) {
        // The request was checked above: a run that did not end stopped on
        // the user's word.
        return refuse(wb, kCancelledLine);
    }
    wb.clearResult();
    wb.appendResult(resultSection(u"pbkdf2-hmac-" + lowerName(r->kind) + u" dk:\r\n", dk.data(), dk.size()));
    if (listSteps) {
        std::u16string text = u"pbkdf2 steps (RFC 8018), first block:\r\n";
        text += valueLine(u"U1", trace.u1.data(), trace.u1.size());
        if (!trace.u2.empty())
            text += valueLine(u"U2", trace.u2.data(), trace.u2.size());
        text += formatAscii("c = %u\r\n", static_cast<unsigned>(r->iterations));
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

}  // namespace korvex
