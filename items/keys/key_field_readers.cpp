#include "items/keys/key_field_readers.h"

#include <string>

#include "platform/codepage.h"
#include "text/hex_text.h"

namespace korvex {
namespace {

// The line algo/keys/der_input gives text that is none of its forms.
constexpr std::string_view kNoForm = "not hex, base64, PEM or the path of a file";
constexpr std::string_view kPemFault = "PEM: ";

}  // namespace

std::u16string_view derFormsText(const FieldDecl& decl)
{
    switch (decl.kind) {
    case FieldKind::Key:
        return u"a key as hex, PEM, DER or a file's path";
    case FieldKind::Signature:
        return u"a signature as hex, base64 or a file's path";
    default:
        return u"hex, base64, PEM or a file's path";
    }
}

bool readDerField(FieldReader& r, Workbench& wb, Field f, const FieldDecl& decl, keys::DerInput& input,
                  FileLine fileLine, std::u16string_view takes)
{
    if (takes.empty())
        takes = derFormsText(decl);
    const std::u16string text = trim(wb.field(f));
    if (text.empty()) {
        r.refuse(f, decl, takes, u"nothing");
        return false;
    }
    std::string error;
    if (keys::readDerInput(text, input, error, {}))
        return true;
    if (error == kNoForm) {
        r.refuse(f, decl, takes, quotedTyped(text));
    } else if (error.starts_with(kPemFault)) {
        r.refuse(f, decl, takes, u"PEM (" + widenLatin1(std::string_view(error).substr(kPemFault.size())) + u")");
    } else {
        // A file that is there but cannot be read: its line, naming it in
        // UTF-8.
        std::u16string line = fileLine == FileLine::Named ? std::u16string(fieldName(f)) + u": " : std::u16string();
        wb.appendRefusal(line + platform::utf8ToUtf16(error) + u"\r\n");
    }
    return false;
}

std::optional<std::size_t> matchChoice(const FieldDecl& decl, std::u16string_view typed, ChoiceAlias alias)
{
    const std::u16string_view t = trimBlanks(typed);
    const std::u16string_view wanted = t.empty() && decl.optional ? decl.whenEmpty : t;
    for (std::size_t i = 0; i < decl.choices.size(); ++i)
        if (decl.choices[i].value == wanted || (wanted == decl.whenEmpty && decl.choices[i].zh == wanted))
            return i;
    if (alias != nullptr && !t.empty())
        return alias(t);
    return std::nullopt;
}

std::optional<std::size_t> readChoice(FieldReader& r, const Workbench& wb, Field f, const FieldDecl& decl,
                                      ChoiceAlias alias)
{
    if (const std::optional<std::size_t> i = matchChoice(decl, wb.field(f), alias))
        return i;
    return r.choice(f, decl);
}

bool readKeyOfDerField(FieldReader& r, Workbench& wb, Field f, const FieldDecl& decl, keys::Key& key,
                       keys::KeyForm& form, std::u16string_view prefix)
{
    keys::DerInput input;
    if (!readDerField(r, wb, f, decl, input))
        return false;
    if (input.encrypted || input.label == "ENCRYPTED PRIVATE KEY") {
        wb.appendRefusal(u"encrypted private key refused: only unencrypted keys are read\r\n");
        return false;
    }
    std::string error;
    bool ok = false;
    if (!input.label.empty()) {
        if (!keys::formOfPemLabel(input.label, form)) {
            wb.appendRefusal(widenLatin1("PEM label " + input.label + " is not a key") + u"\r\n");
            return false;
        }
        ok = keys::readDerKeyAs(form, input.der, key, error);
    } else {
        ok = keys::readDerKey(input.der, key, form, error);
    }
    if (!ok) {
        wb.appendRefusal(std::u16string(prefix) + widenLatin1(error) + u"\r\n");
        return false;
    }
    return true;
}

}  // namespace korvex
