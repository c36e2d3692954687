#pragma once
// The one pair of conversions between the program's UTF-8 text and Windows' UTF-16.

#include <string>
#include <string_view>

[[nodiscard]] std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string to_utf8(std::wstring_view utf16);
