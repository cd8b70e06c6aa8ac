// base-n: bytes to Base32, Base58, Base58Check, Ascii85, Z85 or Base16 text
// and back.
#include <optional>
#include <string>
#include <vector>

#include "algo/numbers/base_n.h"
#include "items/numbers/numbers_fields.h"
#include "items/numbers/numbers_items.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"

namespace korvex {
namespace {

// Widens char by char without decoding, so it suits ASCII text only.
std::u16string ascii(std::string_view s)
{
    return {s.begin(), s.end()};
}

// Indexed by the position of the choice in fields::kBaseEncoding, so the two lists must keep the
// same order and length.
constexpr numbers::BaseEncoding kEncodings[] = {numbers::BaseEncoding::Base32,  numbers::BaseEncoding::Base32Hex,
                                                numbers::BaseEncoding::Base58,  numbers::BaseEncoding::Base58Check,
                                                numbers::BaseEncoding::Ascii85, numbers::BaseEncoding::Z85,
                                                numbers::BaseEncoding::Base16};

}  // namespace

Outcome calcBaseN(Workbench& wb)
{
    FieldReader r(wb);
    std::optional<std::size_t> encoding, direction;
    // The || stops at the first field that is refused, so direction is not read after a bad
    // encoding, and both hold a value once this test is passed.
    if (!(encoding = r.choice(Field::InputB, fields::kBaseEncoding)) ||
        !(direction = r.choice(Field::InputC, fields::kBaseDirection)))
        return r.refusal();
    const numbers::BaseEncoding e = kEncodings[*encoding];
    // The choice's text is narrowed unit by unit for use in messages, which relies on its being
    // ASCII.
    const std::string name(fields::kBaseEncoding.choices[*encoding].value.begin(),
                           fields::kBaseEncoding.choices[*encoding].value.end());
    const bool base58 = e == numbers::BaseEncoding::Base58 || e == numbers::BaseEncoding::Base58Check;
    if (*direction == 0) {
        std::vector<std::uint8_t> data;
        if (!r.hex(Field::InputA, fields::kBaseData, data))
            return r.refusal();
        // Base58 treats the input as one large number instead of converting fixed groups, and here
        // it has a length limit of its own. The limit counts the bytes typed, for Base58Check too.
        if (base58 && data.size() > numbers::kBase58MaxBytes)
            return r.refuse(Field::InputA, fields::kBaseData,
                            ascii("at most " + std::to_string(numbers::kBase58MaxBytes) + " bytes for " + name),
                            ascii(std::to_string(data.size())));
        // Z85 turns each 4 bytes into 5 characters and has no padding: 8 bytes give 10 characters,
        // while 6 bytes are refused.
        if (e == numbers::BaseEncoding::Z85 && data.size() % 4 != 0)
            return r.refuse(Field::InputA, fields::kBaseData, u"a multiple of 4 bytes for z85",
                            ascii(std::to_string(data.size())));
        const std::string text = numbers::encodeBase(e, data);
        wb.clearResult();
        wb.appendResult(
            std::string_view(name + ", " + std::to_string(text.size()) + " characters:\r\n" + text + "\r\n"));
        return Outcome::Ok;
    }
    const std::u16string& typed = wb.field(Field::InputA);
    std::string text;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // This must come before the cast below, which would keep just the low byte: U+0141 would
        // turn into 0x41, a plain 'A', and decode as if typed. The position reported counts from
        // 1.
        if (typed[i] >= 0x80)
            return r.refuse(Field::InputA, fields::kBaseData, ascii(name + " characters"),
                            u"'" + std::u16string(1, typed[i]) + u"' (character " + ascii(std::to_string(i + 1)) +
                                u")");
        text += static_cast<char>(typed[i]);
    }
    numbers::BaseFault fault;
    const std::optional<std::vector<std::uint8_t>> bytes = numbers::decodeBase(e, text, fault);
    // The fault is read only when decoding failed; its two texts say what is accepted and what was
    // found.
    if (!bytes)
        return r.refuse(Field::InputA, fields::kBaseData, ascii(fault.takes), ascii(fault.got));
    wb.clearResult();
    // The note on the checksum is added to each successful Base58Check decode, so it relies on
    // decodeBase failing when the checksum differs.
    wb.appendResult(resultSection(
        ascii(name + " decoded, " + std::to_string(bytes->size()) + (bytes->size() == 1 ? " byte" : " bytes") +
              (e == numbers::BaseEncoding::Base58Check ? ", checksum matches" : "") + ":\r\n"),
        bytes->data(), bytes->size()));
    return Outcome::Ok;
}

}  // namespace korvex
