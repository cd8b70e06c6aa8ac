// Traditional/Simplified mapping through ICU's "Hant-Hans" and "Hans-Hant"
// transliterators. Building a transliterator parses its rule set and takes
// tens of milliseconds, so each is built once, on first use, and kept for the
// life of the process. A transliterator is not safe for concurrent use, so
// each use holds a lock.
#include "platform/chinese_script.h"

#include <memory>
#include <mutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace korvex::platform {
namespace {

class ScriptMapper {
public:
    explicit ScriptMapper(const char* id)
    {
        UErrorCode status = U_ZERO_ERROR;
        translit_.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            translit_.reset();
    }

    std::optional<std::u16string> map(std::u16string_view text)
    {
        if (!translit_)
            return std::nullopt;
        if (text.empty())
            return std::u16string();
        icu::UnicodeString work(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
        if (work.isBogus())
            return std::nullopt;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            translit_->transliterate(work);
        }
        if (work.isBogus())
            return std::nullopt;
        return std::u16string(reinterpret_cast<const char16_t*>(work.getBuffer()),
                              static_cast<std::size_t>(work.length()));
    }

private:
    std::unique_ptr<icu::Transliterator> translit_;
    std::mutex mutex_;
};

}  // namespace

std::optional<std::u16string> toSimplifiedChinese(std::u16string_view text)
{
    static ScriptMapper mapper("Hant-Hans");
    return mapper.map(text);
}

std::optional<std::u16string> toTraditionalChinese(std::u16string_view text)
{
    static ScriptMapper mapper("Hans-Hant");
    return mapper.map(text);
}

}  // namespace korvex::platform
