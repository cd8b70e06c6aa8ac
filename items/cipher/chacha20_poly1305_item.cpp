// The "ChaCha20_Poly1305" item (field layout in aead_items.h). Every check
// runs before Result is emptied; the tag is checked before anything is
// decrypted, and a mismatch appends one refusal line and shows nothing else.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "algo/cipher/chacha20_poly1305.h"
#include "items/cipher/aead_items.h"
#include "items/cipher/cipher_fields.h"
#include "platform/secret.h"
#include "platform/secure_wipe.h"
#include "workbench/field_readers.h"
#include "workbench/fields.h"
#include "workbench/hex_readers.h"

namespace korvex {
namespace {

// The one-time key, each padded block Poly1305 took and the accumulator
// after it, as RFC 8439, 2.5.2 shows it: the number h in hex.
std::u16string chachaPolyListing(const ChaChaPolyTrace& t)
{
    std::u16string text = u"chacha20-poly1305 steps (RFC 8439):\r\n";
    text += u"Poly1305 key = " + hexRun(t.polyKey.data(), t.polyKey.size(), "%02x ") + u"\r\n";
    for (std::size_t i = 0; i < t.blocks.size() && i < t.accumulators.size(); ++i) {
        text += formatAscii("Block%zu = ", i + 1) + hexRun(t.blocks[i].data(), t.blocks[i].size(), "%02x ") + u"\r\n";
        Poly1305Accumulator h = t.accumulators[i];
        std::reverse(h.begin(), h.end());
        text += formatAscii("Acc%zu = ", i + 1) + hexRun(h.data(), h.size(), "%02x") + u"\r\n";
        platform::secureWipe(h.data(), h.size());
    }
    return text;
}

// The one-time key and the accumulators come from the key: wiped with the run.
struct WipedTrace : ChaChaPolyTrace {
    WipedTrace() = default;
    WipedTrace(const WipedTrace&) = delete;
    WipedTrace& operator=(const WipedTrace&) = delete;
    ~WipedTrace()
    {
        platform::secureWipe(polyKey.data(), polyKey.size());
        for (Poly1305Accumulator& h : accumulators)
            platform::secureWipe(h.data(), h.size());
    }
};

}  // namespace

Outcome calcChaCha20Poly1305(Workbench& wb)
{
    FieldReader r(wb);
    platform::SecretBytes data, key;
    std::vector<std::uint8_t> nonce, aad, tag;
    std::optional<std::size_t> direction, steps;
    if (!r.secretHex(Field::InputA, fields::kAeadData, data) || !r.secretHex(Field::InputB, fields::kChaChaKey, key) ||
        !(direction = r.choice(Field::InputC, fields::kEncryptOrDecrypt)) ||
        !r.hex(Field::InputD, fields::kChaChaNonce, nonce) ||
        !(steps = r.choice(Field::InputE, fields::kTraceSwitch)) || !r.hex(Field::InputF, fields::kAad, aad))
        return r.refusal();
    const bool encrypt = *direction == 0, listSteps = *steps == 1;
    if (encrypt) {
        tag.assign(kPoly1305TagBytes, 0);
    } else {
        if (!r.hex(Field::InputH, fields::kChaChaTag, tag))
            return r.refusal();
        if (tag.empty())
            return r.refuse(Field::InputH, fields::kChaChaTag, limitsText(fields::kChaChaTag.limits, "byte"),
                            u"nothing");
    }

    WipedTrace trace;
    ChaChaPolyTrace* traced = listSteps ? &trace : nullptr;
    const bool ok = encrypt ? chacha20Poly1305Encrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(),
                                                      data.size(), tag.data(), traced)
                            : chacha20Poly1305Decrypt(key.data(), nonce.data(), aad.data(), aad.size(), data.data(),
                                                      data.size(), tag.data(), traced);
    if (!ok) {
        // Every length was checked above (the data box holds far fewer bytes
        // than the counter allows): only a tag mismatch is left.
        return refuse(wb, u"tag err: authentication failed, nothing decrypted\r\n");
    }
    std::u16string text;
    if (encrypt) {
        text = resultSection(u"chacha20-poly1305 encrypt:\r\n", data.data(), data.size());
        text += resultSection(u"tag:\r\n", tag.data(), tag.size());
    } else {
        text = resultSection(u"chacha20-poly1305 decrypt:\r\n", data.data(), data.size());
        text += u"tag ok\r\n";
    }
    if (listSteps)
        text += chachaPolyListing(trace);
    wb.clearResult();
    wb.appendResult(text);
    return Outcome::Ok;
}

}  // namespace korvex
