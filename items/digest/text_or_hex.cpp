/*
 * Fills a secret buffer from one field, either by converting the typed text to UTF-8 here or by
 * passing the field to the reader's hex path.
 */
#include "items/digest/text_or_hex.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/codepage.h"
#include "platform/secure_wipe.h"
#include "text/field_capacity.h"
#include "text/hex_text.h"

namespace korvex {

bool readUtf8(FieldReader& r, Field f, const FieldDecl& decl, platform::SecretBytes& out)
{
    std::optional<std::u16string> typed = r.text(f, decl);
    if (!typed)
        return false;
    std::string utf8 = platform::utf16ToUtf8(*typed);
    platform::secureWipe(typed->data(), typed->size() * sizeof(char16_t));
    // The limit counts UTF-8 bytes, not typed characters, so text that fits the field can still be
    // refused once it holds multi-byte characters.
    const bool fits = utf8.size() <= static_cast<std::size_t>(kFieldCapacity);
    if (fits) {
        out.assign(utf8.size(), 0);
        std::copy(utf8.begin(), utf8.end(), out.begin());
    } else {
        r.refuse(f, decl, formatAscii("at most %d bytes of UTF-8", static_cast<int>(kFieldCapacity)),
                 formatAscii("%zu", utf8.size()));
    }
    // Runs after a refusal as well, which is why nothing returns early once the conversion is
    // done.
    platform::secureWipe(utf8.data(), utf8.size());
    return fits;
}

bool readTextOrHex(FieldReader& r, Field f, const FieldDecl& decl, bool asText, platform::SecretBytes& out)
{
    return asText ? readUtf8(r, f, decl, out) : r.secretHex(f, decl, out);
}

}  // namespace korvex
