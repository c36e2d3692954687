#pragma once
// UTF-8 and UTF-16, in one place. Text inside the program is UTF-8; Windows speaks UTF-16, and
// `to_wide` / `to_utf8` are the crossings at every Win32 call.
//
// Malformed input never stops a conversion: each maximal ill-formed subsequence (a bad byte, or
// the start of a sequence cut short) becomes one U+FFFD, as the Unicode Standard recommends,
// and so does each unpaired surrogate in UTF-16. Well-formed means: no overlong forms, no
// encoded surrogates, nothing above U+10FFFF, nothing cut short. A byte-order mark is an
// ordinary character (U+FEFF) here; whoever reads a format decides what it means.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char32_t replacement_character = U'\uFFFD';

// --- UTF-8 ---

// Code points of UTF-8 text.
[[nodiscard]] std::u32string decode_utf8(std::string_view text);

// Whether the bytes are well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Whether a code point has the Unicode White_Space property.
[[nodiscard]] bool is_unicode_space(char32_t code_point);

// Removes leading and trailing White_Space characters. Text that is not well-formed is trimmed
// only up to its first malformed sequence, from either end.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

// Appends one code point; a surrogate or a value above U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// --- UTF-16 ---

// Appends one code point (two units beyond the basic plane); a surrogate or a value above
// U+10FFFF appends U+FFFD.
void append_utf16(std::u16string& out, char32_t code_point);

// Code points of UTF-16 text.
[[nodiscard]] std::u32string decode_utf16(std::u16string_view text);

// Whether every surrogate in the text is part of a pair.
[[nodiscard]] bool is_valid_utf16(std::u16string_view text);

[[nodiscard]] std::u16string utf8_to_utf16(std::string_view text);
[[nodiscard]] std::string utf16_to_utf8(std::u16string_view text);

// UTF-16 little-endian bytes, as the registry stores strings (no NUL is added).
[[nodiscard]] std::vector<std::uint8_t> utf16le_bytes(std::u16string_view text);
// The units of UTF-16LE bytes; an odd last byte belongs to no unit and is dropped.
[[nodiscard]] std::u16string utf16_from_le_bytes(std::span<const std::uint8_t> bytes);

// --- The crossings to Win32, where wchar_t holds UTF-16 ---

[[nodiscard]] std::wstring to_wide(std::string_view utf8);
[[nodiscard]] std::string to_utf8(std::wstring_view wide);
