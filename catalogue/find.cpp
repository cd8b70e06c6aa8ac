#include "catalogue/find.h"

#include <algorithm>
#include <string>

namespace korvex {
namespace {

// One case for the letters users type: ASCII and full-width Latin (what a
// Chinese input method gives in full-width mode) fold to ASCII lower case.
char16_t fold(char16_t c)
{
    if (c >= u'Ａ' && c <= u'Ｚ')
        c = static_cast<char16_t>(c - u'Ａ' + u'a');
    else if (c >= u'ａ' && c <= u'ｚ')
        c = static_cast<char16_t>(c - u'ａ' + u'a');
    else if (c >= u'A' && c <= u'Z')
        c = static_cast<char16_t>(c - u'A' + u'a');
    return c;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\u00a0' ||
           c == u'\u3000';
}

char16_t unit(char16_t c)
{
    return c;
}
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

// `part` is already folded.
template <typename Char>
bool holds(std::basic_string_view<Char> text, std::u16string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](Char a, char16_t b) { return fold(unit(a)) == b; }) != text.end();
}

// Names and aliases are written "SHA256", "AES_GCM", "sm2-sign", "CRC-16";
// users type "sha-256", "aes gcm", "sm2sign". Compared without these
// separators, each still finds the item by its name.
bool isSeparator(char16_t c)
{
    return c == u'-' || c == u'_' || c == u' ' || c == u'/' || c == u'.';
}

template <typename Char>
std::u16string compact(std::basic_string_view<Char> text)
{
    std::u16string out;
    for (Char c : text)
        if (!isSeparator(fold(unit(c))))
            out += fold(unit(c));
    return out;
}

bool holdsByName(const CatalogueItem& item, std::u16string_view part, std::u16string_view compactPart)
{
    if (holds(item.name, part) || holds(item.alias, part))
        return true;
    return !compactPart.empty() && (compact(item.name).find(compactPart) != std::u16string::npos ||
                                    compact(item.alias).find(compactPart) != std::u16string::npos);
}

}  // namespace

std::vector<ItemMatch> findItems(std::span<const Category> categories, std::u16string_view typed)
{
    while (!typed.empty() && isSpace(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && isSpace(typed.back()))
        typed.remove_suffix(1);
    std::vector<ItemMatch> found;
    if (typed.empty())
        return found;
    std::u16string part(typed);
    std::transform(part.begin(), part.end(), part.begin(), fold);
    const std::u16string compactPart = compact(std::u16string_view(part));

    std::vector<ItemMatch> byKeyword;
    for (const Category& category : categories) {
        for (const CatalogueItem& item : category.items) {
            // Aliases are ASCII; each byte is one code unit.
            if (holdsByName(item, part, compactPart))
                found.push_back({&category, &item, false});
            else if (std::any_of(item.keywords.begin(), item.keywords.end(),
                                 [&](std::u16string_view k) { return holds(k, part); }))
                byKeyword.push_back({&category, &item, true});
        }
    }
    found.insert(found.end(), byKeyword.begin(), byKeyword.end());
    return found;
}

}  // namespace korvex
