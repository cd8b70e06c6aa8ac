#include "platform/codepage.h"

#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

namespace korvex::platform {
namespace {

// Lets the smart pointer close the converter on every return path, early error returns included.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's table for Windows code page 936 (GBK with 0x80 for the euro sign).
ConverterPtr open936()
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open("windows-936", &status));
    if (U_FAILURE(status))
        return nullptr;
    // The substitute is a single byte and is set here for both directions of use, so the length
    // count and the real conversion agree: an unmappable character adds exactly one byte to each.
    ucnv_setSubstChars(conv.get(), "?", 1, &status);
    return conv;
}

}  // namespace

std::string toCodePage936(std::u16string_view text)
{
    std::string out;
    if (text.empty())
        return out;
    ConverterPtr conv = open936();
    if (!conv)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    const auto* src = reinterpret_cast<const UChar*>(text.data());
    const auto len = static_cast<int32_t>(text.size());
    // With no buffer ICU still returns the full length, but reports U_BUFFER_OVERFLOW_ERROR. That
    // status counts as a failure for U_FAILURE, so the test below has to let it through. "A中"
    // gives 1 + 2 = 3.
    int32_t need = ucnv_fromUChars(conv.get(), nullptr, 0, src, len, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return out;
    out.resize(static_cast<std::size_t>(need));
    // ICU functions do nothing when handed a status that already holds a failure, so the overflow
    // from the sizing call must be cleared first.
    status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    ucnv_fromUChars(conv.get(), out.data(), need, src, len, &status);
    if (U_FAILURE(status))
        out.clear();
    return out;
}

std::size_t codePage936Length(std::u16string_view text)
{
    if (text.empty())
        return 0;
    ConverterPtr conv = open936();
    if (!conv)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t need = ucnv_fromUChars(conv.get(), nullptr, 0, reinterpret_cast<const UChar*>(text.data()),
                                   static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return 0;
    return static_cast<std::size_t>(need);
}

std::u16string fromCodePage936(std::string_view bytes)
{
    std::u16string out;
    if (bytes.empty())
        return out;
    ConverterPtr conv = open936();
    if (!conv)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    const auto len = static_cast<int32_t>(bytes.size());
    // Counts UTF-16 units, not bytes: 41 D6 D0 is "A中" and gives 2.
    int32_t need = ucnv_toUChars(conv.get(), nullptr, 0, bytes.data(), len, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return out;
    out.resize(static_cast<std::size_t>(need));
    status = U_ZERO_ERROR;
    ucnv_reset(conv.get());
    ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), need, bytes.data(), len, &status);
    if (U_FAILURE(status))
        out.clear();
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    if (utf8.empty())
        return out;
    UErrorCode status = U_ZERO_ERROR;
    int32_t need = 0;
    u_strFromUTF8WithSub(nullptr, 0, &need, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    out.resize(static_cast<std::size_t>(need));
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), need, nullptr, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        out.clear();
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    if (text.empty())
        return out;
    const auto* src = reinterpret_cast<const UChar*>(text.data());
    const auto len = static_cast<int32_t>(text.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t need = 0;
    // The replacement U+FFFD takes three bytes in UTF-8, so a lone surrogate adds 3 to the length,
    // while a valid surrogate pair adds 4.
    u_strToUTF8WithSub(nullptr, 0, &need, src, len, 0xFFFD, nullptr, &status);
    out.resize(static_cast<std::size_t>(need));
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), need, nullptr, src, len, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        out.clear();
    return out;
}

}  // namespace korvex::platform
