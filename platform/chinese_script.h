// Mapping of Chinese text between Traditional and Simplified characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvex::platform {

// Traditional to Simplified characters. Characters without a mapping (ASCII,
// punctuation, characters that are the same in both scripts) stay as they
// are. The result may differ in length from the input. std::nullopt when the
// mapping is unavailable.
std::optional<std::u16string> toSimplifiedChinese(std::u16string_view text);

// Simplified to Traditional characters, likewise.
std::optional<std::u16string> toTraditionalChinese(std::u16string_view text);

}  // namespace korvex::platform
