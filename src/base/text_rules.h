#pragma once
// Text rules shared by the readers of outside data.

#include <string_view>

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above
// U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Removes leading and trailing Unicode White_Space characters from valid UTF-8.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);
