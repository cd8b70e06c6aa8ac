// The wrap and unwrap of "AES密钥封装" over algo/cipher/key_wrap. Every check
// runs before Result is emptied; an unwrap whose integrity check fails adds
// one refusal line and shows nothing of what W^-1 gave.
#include "items/cipher/key_wrap_items.h"

#include <optional>
#include <string>

#include "algo/cipher/aes.h"
#include "algo/cipher/key_wrap.h"
#include "items/cipher/cipher_fields.h"
#include "platform/secret.h"
#include "text/hex_text.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"

namespace korvex {
namespace {

// Formats one 64-bit half of a 16-byte step entry, so b must have 8 readable bytes.
std::u16string half(const std::uint8_t* b)
{
    return hexRun(b, 8, "%02x ");
}

// One line a step: "t = 1: A = ..  R1 = ..".
std::u16string stepLines(const KeyWrapTrace& trace, bool unwrap)
{
    std::u16string text;
    const std::size_t n = trace.n;
    // Each recorded step takes 16 bytes, A first and then the register that step changed.
    const std::size_t steps = trace.steps.size() / 16;
    for (std::size_t k = 0; k < steps; ++k) {
        // W runs t = 1 .. 6n; W^-1 the same steps backwards.
        const std::size_t t = unwrap ? 6 * n - k : k + 1;
        // Registers count from 1 and repeat every n steps. With n = 2, t = 3 gives (3 - 1) % 2 + 1
        // = R1, and an unwrap starts at t = 12 with R2. The modulus needs n above 0, so the caller
        // handles n = 0 itself.
        const std::size_t i = (t - 1) % n + 1;
        const std::uint8_t* b = trace.steps.data() + 16 * k;
        text += formatAscii("t = %zu: A = ", t);
        text += half(b);
        text += formatAscii(" R%zu = ", i);
        text += half(b + 8);
        text += u"\r\n";
    }
    return text;
}

}  // namespace

Outcome calcAesKeyWrap(Workbench& wb)
{
    FieldReader r(wb);
    platform::SecretBytes data, kek;
    std::optional<std::size_t> direction, variant, trace;
    // The chain stops at the first field refused, and past it all three optionals hold a value.
    if (!r.secretHex(Field::InputA, fields::kKeyWrapData, data) || !r.secretHex(Field::InputB, fields::kAesKey, kek) ||
        !(direction = r.choice(Field::InputC, fields::kKeyWrapDirection)) ||
        !(variant = r.choice(Field::InputD, fields::kKeyWrapVariant)) ||
        !(trace = r.choice(Field::InputE, fields::kTraceSwitch)))
        return r.refusal();
    // Choices come back as indexes in declaration order, not as the typed text: a typed "1" for
    // the direction is index 0, wrap. An empty variant counts as KW.
    const bool wrap = *direction == 0, padded = *variant == 1, listSteps = *trace == 1;
    // The lengths each variant takes (RFC 3394 2, RFC 5649 4).
    if (wrap && !padded && (data.size() < 16 || data.size() % 8 != 0))
        return r.refuse(Field::InputA, fields::kKeyWrapData,
                        u"a key of at least 16 bytes, a multiple of 8 (KWP pads any length)",
                        formatAscii("%zu bytes", data.size()));
    // Wrapping adds 8 bytes to the key data, after padding for KWP. KW starts at 16 bytes, hence
    // 24; KWP pads even one byte to 8, hence 16.
    const std::size_t least = padded ? 16 : 24;
    if (!wrap && (data.size() < least || data.size() % 8 != 0))
        return r.refuse(Field::InputA, fields::kKeyWrapData,
                        formatAscii("a wrapped key of at least %zu bytes, a multiple of 8", least),
                        formatAscii("%zu bytes", data.size()));

    AesKey aes;
    aesSetKey(aes, kek.data(), kek.size());
    platform::SecretBytes out;
    KeyWrapTrace steps;
    // The same pointer goes to whichever of the four calls runs; it is null when no listing was
    // asked for.
    KeyWrapTrace* t = listSteps ? &steps : nullptr;
    KeyWrapStatus status = KeyWrapStatus::BadLength;
    // Wrapping runs AES forwards and unwrapping runs its inverse, both from the one key set above.
    // Swapping the two adapters would break the unwrap.
    if (wrap)
        status = padded ? aesKwpWrap(blockCipherOf(aes), data, out, t) : aesKwWrap(blockCipherOf(aes), data, out, t);
    else
        status = padded ? aesKwpUnwrap(inverseBlockCipherOf(aes), data, out, t)
                        : aesKwUnwrap(inverseBlockCipherOf(aes), data, out, t);
    // A wrong KEK, altered data or the wrong variant all end here, so the line cannot say which it
    // was.
    if (status == KeyWrapStatus::IntegrityFailed)
        return refuse(wb,
                      u"integrity check err: the wrapped key does not unwrap under this KEK, nothing unwrapped\r\n");
    if (status != KeyWrapStatus::Ok)  // every length was checked above
        return refuse(wb, u"key wrap failed\r\n");

    // The KEK's length in bits names the cipher: 16 bytes give "aes-128 kw".
    const std::u16string name = formatAscii("aes-%d %s", static_cast<int>(8 * kek.size()), padded ? "kwp" : "kw");
    wb.clearResult();
    wb.appendResult(resultSection(name + (wrap ? u" wrap:\r\n" : u" unwrap:\r\n"), out.data(), out.size()));
    if (!wrap)
        wb.appendResult(padded ? u"integrity check ok (AIV, length and padding)\r\n" : u"integrity check ok (IV)\r\n");
    if (listSteps) {
        std::u16string text = padded ? u"aes kwp steps (RFC 5649):\r\n" : u"aes kw steps (RFC 3394):\r\n";
        // Key data of 1 to 8 bytes under KWP, such as the 7-byte RFC 5649 example, has no steps to
        // list. KW never gets here, as it needs at least two 8-byte halves.
        if (steps.n == 0) {
            // KWP of a single block: one AES block over AIV || P.
            text += wrap ? u"one block: C = AES(KEK, AIV || P)\r\n" : u"one block: AIV || P = AES-1(KEK, C)\r\n";
        } else {
            text += stepLines(steps, !wrap);
        }
        wb.appendResult(text);
    }
    return Outcome::Ok;
}

}  // namespace korvex
