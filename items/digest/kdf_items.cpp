// The HMAC, HKDF and PBKDF2 items (field layout in kdf_items.h). Every check
// runs before Result is emptied; key material is wiped after the run.
#include "items/digest/kdf_items.h"

#include <optional>
#include <string>
#include <vector>

#include "algo/digest/digest.h"
#include "algo/digest/hmac.h"
#include "algo/digest/kdf.h"
#include "items/digest/digest_fields.h"
#include "items/digest/text_or_hex.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// The digest named in `f`, by the one spelling rule of the digest registry;
// anything else is refused with what the field takes.
std::optional<DigestKind> readDigest(FieldReader& r, const Workbench& wb, Field f)
{
    // The name is taken from `wb` while a refusal goes through `r`, so the caller must pass the
    // workbench that the reader was built on; pbkdf2WorkSize passes its scratch copy for both.
    const std::optional<DigestKind> kind = readDigestName(wb.field(f));
    if (!kind) {
        const FieldDecl& decl = fields::kDigestName;
        // Widens the rule char by char, which is right for ASCII text only.
        r.refuse(f, decl, std::u16string(decl.ruleEn.begin(), decl.ruleEn.end()), typedAsGot(wb.field(f)));
    }
    return kind;
}

// Lowers A to Z and keeps digits and punctuation: 'S' is 83, and 83 - 65 + 97 is 115, 's'.
std::u16string lowerName(DigestKind kind)
{
    std::u16string s;
    for (const char* p = digestName(kind); *p; ++p)
        s += static_cast<char16_t>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    return s;
}

// One line of a step listing, each byte as two hex digits and a space.
std::u16string valueLine(const std::u16string& name, const std::uint8_t* data, std::size_t n)
{
    return name + u" = " + hexRun(data, n, "%02x ") + u"\r\n";
}

}  // namespace

Outcome calcHmac(Workbench& wb)
{
    FieldReader r(wb);
    platform::SecretBytes message, key;
    std::optional<DigestKind> kind;
    // The chain stops at the first field that is refused, so one refusal is reported per run. The
    // test on `kind` asks whether a digest was found, not which one.
    if (!r.secretHex(Field::InputA, fields::kHexMessage, message) ||
        !r.secretHex(Field::InputB, fields::kHmacKey, key) || !(kind = readDigest(r, wb, Field::InputC)))
        return r.refusal();
    // Sized for the longest digest; only the first digestBytes(*kind) bytes are the MAC and get
    // printed.
    platform::SecretArray<kMaxDigestBytes> mac;
    hmac(*kind, key.data(), key.size(), message.data(), message.size(), mac.data());
    wb.clearResult();
    wb.appendResult(resultSection(u"hmac-" + lowerName(*kind) + u":\r\n", mac.data(), digestBytes(*kind)));
    return Outcome::Ok;
}

Outcome calcHkdf(Workbench& wb)
{
    FieldReader r(wb);
    platform::SecretBytes ikm, info;
    std::vector<std::uint8_t> salt;
    std::optional<std::size_t> infoFormat, trace;
    std::optional<DigestKind> kind;
    std::optional<std::uint64_t> length;
    // InputG is read before InputC because it decides how info is parsed. choice() gives the
    // position in the list, not the typed digit, so 0 stands for "1", text.
    if (!r.secretHex(Field::InputA, fields::kHkdfIkm, ikm) || !r.hex(Field::InputB, fields::kHkdfSalt, salt) ||
        !(infoFormat = r.choice(Field::InputG, fields::kHkdfInfoFormat)) ||
        !readTextOrHex(r, Field::InputC, fields::kHkdfInfo, *infoFormat == 0, info) ||
        !(kind = readDigest(r, wb, Field::InputD)) || !(length = r.number(Field::InputE, fields::kHkdfLength)))
        return r.refusal();
    // The bound depends on the digest, so the declaration could not hold it: for SHA-256 it is 255
    // * 32 = 8160 bytes, for SHA-1 255 * 20 = 5100.
    const std::size_t maxLength = hkdfMaxOutput(*kind);
    if (*length > maxLength)
        return r.refuse(Field::InputE, fields::kHkdfLength,
                        formatAscii("1 to %u for %s", static_cast<unsigned>(maxLength), digestName(*kind)),
                        formatAscii("%llu", static_cast<unsigned long long>(*length)));
    if (!(trace = r.choice(Field::InputF, fields::kTraceSwitch)))
        return r.refusal();
    const bool listSteps = *trace == 1;

    platform::SecretArray<kMaxDigestBytes> prk;
    platform::SecretBytes okm(static_cast<std::size_t>(*length));
    std::vector<std::vector<std::uint8_t>> blocks;
    // Extract condenses the salt and IKM into a PRK of one digest length, and expand stretches
    // that to L bytes. The length was held to hkdfMaxOutput above, so the result of the expand
    // call is not looked at. The T(i) blocks are collected only when the listing was asked for.
    hkdfExtract(*kind, salt.data(), salt.size(), ikm.data(), ikm.size(), prk.data());
    (void)hkdfExpand(*kind, prk.data(), digestBytes(*kind), info.data(), info.size(), okm.data(), okm.size(),
                     listSteps ? &blocks : nullptr);
    wb.clearResult();
    wb.appendResult(resultSection(u"hkdf-" + lowerName(*kind) + u" okm:\r\n", okm.data(), okm.size()));
    if (listSteps) {
        std::u16string text = u"hkdf steps (RFC 5869):\r\n";
        text += valueLine(u"PRK", prk.data(), digestBytes(*kind));
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // The RFC counts blocks from 1, so blocks[0] is shown as T(1).
            text += valueLine(formatAscii("T(%u)", static_cast<unsigned>(i + 1)), blocks[i].data(), blocks[i].size());
            // The blocks are plain vectors that do not wipe themselves, and together they contain
            // the OKM, so each is wiped once its line is written.
            platform::secureWipe(blocks[i].data(), blocks[i].size());
        }
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

namespace {

// The checked part of the input that sets the amount of work; calcPbkdf2 and pbkdf2WorkSize both
// get it from readPbkdf2Request, so the announced work and the run cannot differ in how they read
// it.
struct Pbkdf2Request {
    DigestKind kind;
    std::uint32_t iterations;
    std::size_t length;
};

// The digest, iteration count and key length, each checked.
std::optional<Pbkdf2Request> readPbkdf2Request(FieldReader& r, const Workbench& wb)
{
    std::optional<DigestKind> kind;
    std::optional<std::uint64_t> iterations, length;
    if (!(kind = readDigest(r, wb, Field::InputC)) ||
        !(iterations = r.number(Field::InputD, fields::kPbkdf2Iterations)) ||
        !(length = r.number(Field::InputE, fields::kPbkdf2Length)))
        return std::nullopt;
    // Both casts are lossless: the field limits are 10000000 iterations and 1024 bytes.
    return Pbkdf2Request{*kind, static_cast<std::uint32_t>(*iterations), static_cast<std::size_t>(*length)};
}

}  // namespace

std::uint64_t pbkdf2WorkSize(const Workbench& wb)
{
    // The same reading, on a scratch copy of the three fields, so that
    // weighing the work appends nothing.
    Workbench scratch;
    // These are the fields readPbkdf2Request reads; if it comes to read another, that one must be
    // copied here too.
    for (const Field f : {Field::InputC, Field::InputD, Field::InputE})
        scratch.setField(f, wb.field(f));
    FieldReader r(scratch);
    const std::optional<Pbkdf2Request> q = readPbkdf2Request(r, scratch);
    if (!q)
        return 0;
    // Rounds up to whole blocks: 32 bytes over SHA-1 are (32 + 20 - 1) / 20 = 2. With 4096
    // iterations and 64-byte digest blocks the work is 2 * 4096 * 2 * 64 = 1048576 bytes. The sum
    // is 64-bit because large requests pass 32 bits.
    const std::uint64_t blocks = (q->length + digestBytes(q->kind) - 1) / digestBytes(q->kind);
    return blocks * q->iterations * 2 * digestBlockBytes(q->kind);
}

Outcome calcPbkdf2(Workbench& wb)
{
    FieldReader reader(wb);
    platform::SecretBytes password, salt;
    std::optional<std::size_t> format, steps;
    // In this function `r` is the request and `reader` the field reader, unlike in the items
    // above.
    std::optional<Pbkdf2Request> r;
    if (!(format = reader.choice(Field::InputG, fields::kPbkdf2Format)) ||
        !readTextOrHex(reader, Field::InputA, fields::kPbkdf2Password, *format == 0, password) ||
        !readTextOrHex(reader, Field::InputB, fields::kPbkdf2Salt, *format == 0, salt) ||
        !(r = readPbkdf2Request(reader, wb)) || !(steps = reader.choice(Field::InputF, fields::kTraceSwitch)))
        return reader.refusal();
    const bool listSteps = *steps == 1;

    // The key and the first block's U1 and U2 wipe themselves, a cancelled
    // run included.
    platform::SecretBytes dk(r->length);
    Pbkdf2Trace trace;
    // Work is counted in the bytes workSize announced: two blocks per iteration.
    const std::uint64_t unit = 2 * digestBlockBytes(r->kind);
    // The lambda scales done and total alike by `unit`, and hands the answer of wb.progress back
    // to pbkdf2, which is how a cancel reaches the loop.
    const platform::RunEnd end =
        pbkdf2(r->kind, password.data(), password.size(), salt.data(), salt.size(), r->iterations, dk.data(), dk.size(),
               listSteps ? &trace : nullptr,
               [&wb, unit](std::uint64_t d, std::uint64_t t) { return wb.progress(d * unit, t * unit); });
    if (end != platform::RunEnd::Done) {
        // The request was checked above: a run that did not end stopped on
        // the user's word.
        return refuse(wb, kCancelledLine);
    }
    // Emptied only now, after the long run, so the cancelled path above never gets here.
    wb.clearResult();
    wb.appendResult(resultSection(u"pbkdf2-hmac-" + lowerName(r->kind) + u" dk:\r\n", dk.data(), dk.size()));
    if (listSteps) {
        std::u16string text = u"pbkdf2 steps (RFC 8018), first block:\r\n";
        text += valueLine(u"U1", trace.u1.data(), trace.u1.size());
        // With an iteration count of 1 there is no U2, and its line is left out.
        if (!trace.u2.empty())
            text += valueLine(u"U2", trace.u2.data(), trace.u2.size());
        text += formatAscii("c = %u\r\n", static_cast<unsigned>(r->iterations));
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

}  // namespace korvex
