// The SHA3 and BLAKE2 items (field layout in sha3_blake2_items.h). Every
// check runs before Result is emptied, and the answer with its listing goes
// out in one append.
#include "items/digest/sha3_blake2_items.h"

#include <cinttypes>
#include <optional>
#include <string>
#include <vector>

#include "algo/digest/blake2.h"
#include "algo/digest/sha3.h"
#include "items/digest/digest_fields.h"
#include "items/digest/text_or_hex.h"
#include "platform/secret.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// Indexed by the position of the choice in fields::kSha3Variant, so the order must match:
// "SHAKE128" is position 4 and picks Shake128.
constexpr Sha3Kind kSha3Kinds[] = {Sha3Kind::Sha3_224, Sha3Kind::Sha3_256, Sha3Kind::Sha3_384,
                                   Sha3Kind::Sha3_512, Sha3Kind::Shake128, Sha3Kind::Shake256};

// "sha3-256", "shake128": the choice as typed, in lower case.
std::u16string lowerCase(std::u16string_view name)
{
    std::u16string s(name);
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

// The state as FIPS 202, 3.1.2 names its lanes, A[x,y] at byte 8 (x + 5y),
// each lane as the 64-bit word it holds.
std::u16string laneListing(std::u16string_view name, const Sha3Trace& state)
{
    std::u16string text = lowerCase(name) + u" state after absorbing (FIPS 202), lanes A[x,y]:\r\n";
    // x runs fastest, so the 25 lines follow the order of the lanes in memory.
    for (std::size_t y = 0; y < 5; ++y)
        for (std::size_t x = 0; x < 5; ++x) {
            // Lane A[1,2], for instance, starts at byte 8 * (1 + 5 * 2) = 88.
            const std::uint8_t* bytes = state.data() + 8 * (x + 5 * y);
            std::uint64_t lane = 0;
            // Lanes are stored low byte first, so the bytes are taken from 7 down to 0: 01
            // followed by seven 00 gives 0000000000000001. The test comes before the decrement,
            // which ends the loop at 0 without the unsigned index wrapping.
            for (std::size_t i = 8; i-- > 0;)
                lane = lane << 8 | bytes[i];
            text += formatAscii("A[%zu,%zu] = %016" PRIx64 "\r\n", x, y, lane);
        }
    return text;
}

}  // namespace

Outcome calcSha3(Workbench& wb)
{
    FieldReader r(wb);
    platform::SecretBytes data;
    std::optional<std::size_t> format, variant, trace;
    // Starts as a present 0, not as empty: for the SHA3 variants no length is read, and the
    // dereference below still needs a value.
    std::optional<std::uint64_t> length = 0;
    if (!(format = r.choice(Field::InputG, fields::kSha3DataFormat)) ||
        !readTextOrHex(r, Field::InputA, fields::kSha3Data, *format == 0, data) ||
        !(variant = r.choice(Field::InputB, fields::kSha3Variant)))
        return r.refusal();
    const Sha3Kind kind = kSha3Kinds[*variant];
    // A digest size of 0 marks the two SHAKE kinds, whose output length is chosen by the user.
    const bool shake = sha3DigestBytes(kind) == 0;
    // The test is for a refused field, not for a length of 0: an empty InputC yields 0 and passes.
    if ((shake && !(length = r.number(Field::InputC, fields::kShakeLength))) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)))
        return r.refusal();
    std::size_t outBytes = static_cast<std::size_t>(*length);
    if (shake && outBytes == 0)
        outBytes = kind == Sha3Kind::Shake128 ? 32 : 64;

    // Filled by sha3 only when its address is passed, and listed under the same condition.
    Sha3Trace state{};
    const std::vector<std::uint8_t> out =
        sha3(kind, {data.data(), data.size()}, outBytes, *trace == 1 ? &state : nullptr);
    // The declared spelling of the choice, the same text the heading and the listing are named by.
    const std::u16string_view name = fields::kSha3Variant.choices[*variant].value;
    std::u16string text = resultSection(lowerCase(name) + u":\r\n", out.data(), out.size());
    if (*trace == 1)
        text += laneListing(name, state);
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

Outcome calcBlake2(Workbench& wb)
{
    FieldReader r(wb);
    std::vector<std::uint8_t> data;
    platform::SecretBytes key;
    std::optional<std::size_t> variant;
    std::optional<std::uint64_t> length;
    if (!r.hex(Field::InputA, fields::kHexDataOrEmpty, data) ||
        !(variant = r.choice(Field::InputB, fields::kBlake2Variant)) ||
        !(length = r.number(Field::InputC, fields::kBlake2Length)) ||
        !r.secretHex(Field::InputD, fields::kBlake2Key, key))
        return r.refusal();
    // Position 0 of kBlake2Variant is BLAKE2b; reordering the choices would swap the two
    // algorithms.
    const bool b = *variant == 0;
    const std::size_t most = b ? kBlake2bMaxBytes : kBlake2sMaxBytes;
    // The message names BLAKE2s alone because the field's own limit of 64 has already stopped a
    // longer length for BLAKE2b. A length of 48 gets here and is refused for BLAKE2s.
    if (*length > most)
        return r.refuse(Field::InputC, fields::kBlake2Length, u"1 to 32 for BLAKE2s", formatAscii("%" PRIu64, *length));
    if (key.size() > most)
        return r.refuse(Field::InputD, fields::kBlake2Key, u"at most 32 bytes for BLAKE2s",
                        formatAscii("%zu", key.size()));
    const std::size_t outBytes = *length == 0 ? most : static_cast<std::size_t>(*length);

    // Sized for the larger variant and shared by both branches; only the first outBytes bytes are
    // printed.
    platform::SecretArray<kBlake2bMaxBytes> digest;
    if (b) {
        // The length goes in at the start because BLAKE2 mixes it, with the key length, into the
        // initial state: a 32-byte BLAKE2b digest is not the front of the 64-byte one. Both were
        // checked above, so the result of the start call is dropped.
        Blake2bState s;
        (void)blake2bStart(s, outBytes, key.data(), key.size());
        blake2bFeed(s, data.data(), data.size());
        blake2bFinish(s, digest.data());
    } else {
        Blake2sState s;
        (void)blake2sStart(s, outBytes, key.data(), key.size());
        blake2sFeed(s, data.data(), data.size());
        blake2sFinish(s, digest.data());
    }
    // The heading counts bits: 32 bytes of BLAKE2s show as "blake2s-256".
    std::u16string header = formatAscii("blake2%c-%zu", b ? 'b' : 's', 8 * outBytes);
    header += key.empty() ? u":\r\n" : u" keyed:\r\n";
    wb.clearResult();
    wb.appendResult(resultSection(header, digest.data(), outBytes));
    return Outcome::Ok;
}

}  // namespace korvex
